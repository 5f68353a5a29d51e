// LoadLibraryA on real resource-only DLLs beside the program (the build puts
// test_library.dll and the game's Wemdor_DLL.dll there): their resources found by
// FindResourceA under the library's handle, the program's folder the only one searched,
// a broken file refused, FreeLibrary taking the resources away with the last load.
#include <windows.h>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/little_endian.h"
#include "support/case_name.h"
#include "support/headless_platform.h"

namespace lockstep {
namespace {

std::string ProgramFolder() {
  char path[4096];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
  std::string folder(path, length);
  return folder.erase(folder.find_last_of('/') + 1);
}

std::string ReadBeside(const std::string& name) {
  std::string bytes;
  if (std::FILE* file = std::fopen((ProgramFolder() + name).c_str(), "rb")) {
    char block[4096];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof(block), file)) > 0) bytes.append(block, got);
    std::fclose(file);
  }
  return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::string Unique(const char* stem) { return stem + std::to_string(::getpid()) + ".dll"; }

std::string Bytes(HMODULE library, HRSRC found) {
  auto* bytes = static_cast<const char*>(LockResource(LoadResource(library, found)));
  return bytes ? std::string(bytes, SizeofResource(library, found)) : std::string();
}

struct Lookup {
  std::string name;
  LPCSTR type;
  LPCSTR resource;
  std::string bytes;  // what the resource holds, or how it starts
  bool whole;
};

class ResourceLibraryFinds : public ::testing::TestWithParam<Lookup> {};

TEST_P(ResourceLibraryFinds, EachResourceOfTheTestLibrary) {
  HMODULE library = LoadLibraryA("test_library.dll");
  ASSERT_NE(library, nullptr) << "error " << GetLastError();
  HRSRC found = FindResourceA(library, GetParam().resource, GetParam().type);
  ASSERT_NE(found, nullptr) << "error " << GetLastError();
  std::string bytes = Bytes(library, found);
  if (GetParam().whole) {
    EXPECT_EQ(bytes, GetParam().bytes);
  } else {
    EXPECT_EQ(bytes.substr(0, GetParam().bytes.size()), GetParam().bytes);
    EXPECT_GT(bytes.size(), GetParam().bytes.size());
  }
  EXPECT_EQ(FindResourceA(nullptr, GetParam().resource, GetParam().type), nullptr);  // not the program's
  EXPECT_FALSE(FreeResource(LoadResource(library, found)));
  EXPECT_TRUE(FreeLibrary(library));
}

INSTANTIATE_TEST_SUITE_P(
    ResourceLibraries, ResourceLibraryFinds,
    ::testing::Values(
        Lookup{"DataByName", RT_RCDATA, "BLOB", std::string("abc\0\x34\x12", 6), true},
        Lookup{"DataByNameInAnyCase", RT_RCDATA, "blob", std::string("abc\0\x34\x12", 6), true},
        Lookup{"OurOwnTypeByName", "LEVEL", "FIRST", "level one", true},
        Lookup{"OurOwnTypeInAnyCase", "Level", "first", "level one", true},
        Lookup{"TheJapaneseOfTwoLanguages", RT_RCDATA, MAKEINTRESOURCEA(7), "japanese", true},
        Lookup{"NumbersWrittenAsTexts", "#10", "#7", "japanese", true},
        Lookup{"AnOldDialogByNumber", RT_DIALOG, MAKEINTRESOURCEA(101), std::string("\0\0\xC0\x80", 4), false},
        Lookup{"AnOldDialogByNumberText", RT_DIALOG, "#101", std::string("\0\0\xC0\x80", 4), false},
        Lookup{"AnExtendedDialogByName", RT_DIALOG, "TEST_DIALOG", std::string("\1\0\xFF\xFF", 4), false},
        Lookup{"AStringTableBlock", RT_STRING, MAKEINTRESOURCEA(1), std::string("\0\0\5\0f\0i\0", 8), false}),
    testing::CaseName());

TEST(ResourceLibraries, WhatALibraryDoesNotHoldIsNotFound) {
  HMODULE library = LoadLibraryA("test_library.dll");
  ASSERT_NE(library, nullptr);
  SetLastError(0);
  EXPECT_EQ(FindResourceA(library, "NONE", RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(FindResourceA(library, "BLOB", RT_BITMAP), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  EXPECT_TRUE(FreeLibrary(library));
}

TEST(ResourceLibraries, TheSameLibraryStaysUntilItsLastFree) {
  HMODULE first = LoadLibraryA("test_library.dll");
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, GetModuleHandleA(nullptr));
  EXPECT_EQ(LoadLibraryA("TEST_LIBRARY.DLL"), first);  // any letter case
  EXPECT_EQ(LoadLibraryA("test_library"), first);      // ".dll" is understood
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_NE(FindResourceA(first, "BLOB", RT_RCDATA), nullptr);  // one load is left
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(FindResourceA(first, "BLOB", RT_RCDATA), nullptr);  // gone with the last
  SetLastError(0);
  EXPECT_FALSE(FreeLibrary(first));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(FreeLibrary(nullptr));
  EXPECT_TRUE(FreeLibrary(GetModuleHandleA(nullptr)));  // the program itself stays

  HMODULE again = LoadLibraryA("test_library.dll");  // and loads afresh
  ASSERT_NE(again, nullptr);
  EXPECT_NE(FindResourceA(again, "BLOB", RT_RCDATA), nullptr);
  EXPECT_TRUE(FreeLibrary(again));
}

TEST(ResourceLibraries, OnlyTheProgramsFolderIsSearched) {
  ASSERT_FALSE(ReadBeside("test_library.dll").empty());
  // A name with a folder part is not looked for, even where it names the very file.
  for (std::string name : {std::string(".\\test_library.dll"), std::string("./test_library.dll"),
                           ProgramFolder() + "test_library.dll", std::string("C:\\test_library.dll")}) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA(name.c_str()), nullptr) << name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << name;
  }
  EXPECT_EQ(LoadLibraryA(""), nullptr);
  EXPECT_EQ(LoadLibraryA(".."), nullptr);

  // Nor is the current directory.
  std::string folder = testing::MakeTempFolder();
  const std::string name = Unique("current_only_");
  WriteFile(folder + "/" + name, ReadBeside("test_library.dll"));
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof(previous)), nullptr);
  ASSERT_EQ(::chdir(folder.c_str()), 0);
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA(name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ASSERT_EQ(::chdir(previous), 0);
  testing::RemoveFolder(folder);
}

// A broken file beside the program is refused as a whole: no handle, nothing registered.
TEST(ResourceLibraries, ABrokenFileBesideTheProgramIsRefused) {
  std::string library = ReadBeside("test_library.dll");
  ASSERT_GT(library.size(), 1024u);
  struct Broken {
    const char* what;
    std::string bytes;
  };
  std::string lying = library;
  platform::WriteLittle32(reinterpret_cast<uint8_t*>(&lying[0x3C]), 0x7FFFFFF0u);  // e_lfanew past the end
  for (const Broken& broken : {Broken{"cut short", library.substr(0, library.size() / 2)}, Broken{"lying", lying},
                               Broken{"not a library", "just text"}, Broken{"empty", ""}}) {
    const std::string name = Unique("broken_");
    const std::string path = ProgramFolder() + name;
    WriteFile(path, broken.bytes);
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA(name.c_str()), nullptr) << broken.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT)) << broken.what;
    std::remove(path.c_str());
  }
}

// A library is read whole only from a regular file of at most 16 MiB: a device would
// feed it without end, a pipe would hold the start. Each refusal is told in one line.
TEST(ResourceLibraries, OnlyARegularFileWithinTheCapIsRead) {
  struct Case {
    const char* what;
    void (*place)(const std::string& path);
    const char* why;
  };
  const Case cases[] = {
      {"larger than the cap",
       [](const std::string& path) {
         WriteFile(path, "MZ");
         ASSERT_EQ(::truncate(path.c_str(), (16 << 20) + 1), 0);  // sparse: costs no disk
       },
       "larger than 16 MiB"},
      {"a link to a device", [](const std::string& path) { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); },
       "not a regular file"},
      {"a pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, "not a regular file"},
  };
  for (const Case& c : cases) {
    const std::string name = Unique("refused_");
    const std::string path = ProgramFolder() + name;
    c.place(path);
    ::testing::internal::CaptureStderr();
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA(name.c_str()), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT)) << c.what;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "lockstep: LoadLibraryA " + name + ": " + c.why + "\n")
        << c.what;
    std::remove(path.c_str());
  }

  // At the cap the file is read, and refused for what it holds.
  const std::string name = Unique("at_cap_");
  const std::string path = ProgramFolder() + name;
  WriteFile(path, "MZ");
  ASSERT_EQ(::truncate(path.c_str(), 16 << 20), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(LoadLibraryA(name.c_str()), nullptr);
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("not a resource library that can be read"), std::string::npos) << told;
  std::remove(path.c_str());
}

// The few bytes of a DLGTEMPLATEEX that tell which controls it holds: (id, class ordinal).
std::vector<std::pair<int, int>> ControlsOf(const std::string& bytes) {
  std::vector<std::pair<int, int>> controls;
  auto byte = [&](size_t offset) -> unsigned {
    return offset < bytes.size() ? static_cast<uint8_t>(bytes[offset]) : 0;
  };
  auto word = [&](size_t offset) -> unsigned { return byte(offset) | (byte(offset + 1) << 8); };
  auto dword = [&](size_t offset) -> uint32_t { return word(offset) | (word(offset + 2) << 16); };
  auto skipText = [&](size_t& offset) {  // a 0xFFFF ordinal, or a text ending in 0
    if (word(offset) == 0xFFFF) {
      offset += 4;
      return;
    }
    while (offset < bytes.size() && word(offset) != 0) offset += 2;
    offset += 2;
  };
  if (word(0) != 1 || word(2) != 0xFFFF) return controls;
  const uint32_t style = dword(12);
  const unsigned count = word(16);
  size_t offset = 26;
  skipText(offset);    // menu
  skipText(offset);    // class
  skipText(offset);    // caption
  if (style & 0x40) {  // DS_SETFONT: size, weight, italic, character set, face
    offset += 6;
    skipText(offset);
  }
  for (unsigned i = 0; i < count && offset < bytes.size(); ++i) {
    offset = (offset + 3) & ~size_t{3};
    const int id = static_cast<int>(dword(offset + 20));
    offset += 24;
    const int control = word(offset) == 0xFFFF ? static_cast<int>(word(offset + 2)) : -1;
    skipText(offset);            // class
    skipText(offset);            // text
    offset += 2 + word(offset);  // creation data
    controls.emplace_back(id, control);
  }
  return controls;
}

TEST(ResourceLibraries, TheGamesLibraryHoldsTheDeviceDialog) {
  HMODULE library = LoadLibraryA("Wemdor_DLL.dll");
  ASSERT_NE(library, nullptr) << "error " << GetLastError();
  HRSRC found = FindResourceA(library, "DEVICE_DIALOG1", RT_DIALOG);
  ASSERT_NE(found, nullptr);
  std::vector<std::pair<int, int>> controls = ControlsOf(Bytes(library, found));
  auto has = [&](int id, int control) {
    for (const auto& [shownId, shownClass] : controls) {
      if (shownId == id && shownClass == control) return true;
    }
    return false;
  };
  EXPECT_TRUE(has(1000, 0x83)) << "list box 1000";
  EXPECT_TRUE(has(1, 0x80)) << "OK button";
  EXPECT_TRUE(has(2, 0x80)) << "Cancel button";
  // The program's own module holds no dialog template.
  EXPECT_EQ(FindResourceA(nullptr, "DEVICE_DIALOG1", RT_DIALOG), nullptr);
}

}  // namespace
}  // namespace lockstep
