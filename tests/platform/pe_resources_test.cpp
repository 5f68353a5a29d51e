// The PE resource reader on test_library.dll, which the resource compiler and linker of
// binutils-mingw-w64 made from tests/platform/test_library.rc, and on copies of it that
// are cut short or lie about where things are. Every copy is a heap block of exactly its
// own size, so a read past its end is caught under AddressSanitizer.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/little_endian.h"
#include "platform/kernel32/pe_resources.h"
#include "support/case_name.h"

namespace lockstep {
namespace {

using platform::PeResource;
using platform::PeResourceId;
using platform::PeResourceSection;
using platform::ReadLittle16;
using platform::ReadLittle32;
using platform::WriteLittle16;
using platform::WriteLittle32;
using Bytes = std::vector<uint8_t>;

// A file beside the test program (the build puts the libraries there).
Bytes ReadBeside(const std::string& name) {
  char path[4096];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
  std::string folder(path, length);
  folder.erase(folder.find_last_of('/') + 1);
  Bytes bytes;
  if (std::FILE* file = std::fopen((folder + name).c_str(), "rb")) {
    uint8_t block[4096];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof(block), file)) > 0) bytes.insert(bytes.end(), block, block + got);
    std::fclose(file);
  }
  return bytes;
}

const Bytes& TestLibrary() {
  static const Bytes bytes = ReadBeside("test_library.dll");
  return bytes;
}

PeResourceSection Read(const Bytes& bytes) {
  // A block of exactly the file's size: nothing after it may be read.
  std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() ? bytes.size() : 1]);
  if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
  return platform::ReadPeResources(exact.get(), bytes.size());
}

bool Is(const PeResourceId& id, uint16_t integer) { return id.isInteger && id.integer == integer; }
bool Is(const PeResourceId& id, const char16_t* text) { return !id.isInteger && id.text == text; }

template <class Type, class Name>
const PeResource* Find(const PeResourceSection& section, Type type, Name name, uint16_t language) {
  for (const PeResource& resource : section.resources) {
    if (Is(resource.type, type) && Is(resource.name, name) && resource.language == language) return &resource;
  }
  return nullptr;
}

std::string BytesOf(const Bytes& file, const PeResource& resource) {
  return std::string(reinterpret_cast<const char*>(file.data()) + resource.offset, resource.size);
}

TEST(PeResources, ReadsEveryResourceOfALibraryTheStandardToolsMade) {
  const Bytes& file = TestLibrary();
  ASSERT_GT(file.size(), 512u) << "test_library.dll is not beside the tests";
  PeResourceSection section = Read(file);
  ASSERT_TRUE(section.ok) << section.error;
  EXPECT_EQ(section.resources.size(), 8u);

  const PeResource* blob = Find(section, 10, u"BLOB", 0);
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(BytesOf(file, *blob), std::string("abc\0\x34\x12", 6));
  const PeResource* level = Find(section, u"LEVEL", u"FIRST", 0);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(BytesOf(file, *level), "level one");
  // One resource in two languages: both are there, each with its own bytes.
  const PeResource* english = Find(section, 10, 7, 0x0409);
  const PeResource* japanese = Find(section, 10, 7, 0x0411);
  ASSERT_NE(english, nullptr);
  ASSERT_NE(japanese, nullptr);
  EXPECT_EQ(BytesOf(file, *english), "english");
  EXPECT_EQ(BytesOf(file, *japanese), "japanese");

  // The old dialog layout starts with its style, the extended one with version 1 and 0xFFFF.
  const PeResource* numbered = Find(section, 5, 101, 0);
  ASSERT_NE(numbered, nullptr);
  ASSERT_GE(numbered->size, 18u);
  EXPECT_EQ(ReadLittle32(file.data() + numbered->offset), 0x80C00000u);
  const PeResource* named = Find(section, 5, u"TEST_DIALOG", 0x0411);
  ASSERT_NE(named, nullptr);
  ASSERT_GE(named->size, 26u);
  EXPECT_EQ(ReadLittle16(file.data() + named->offset), 1u);
  EXPECT_EQ(ReadLittle16(file.data() + named->offset + 2), 0xFFFFu);

  // String table block 1 holds strings 0 to 15: 0 is empty, 1 is "first" (counted UTF-16).
  const PeResource* strings = Find(section, 6, 1, 0);
  ASSERT_NE(strings, nullptr);
  ASSERT_GE(strings->size, 14u);
  const uint8_t* block = file.data() + strings->offset;
  EXPECT_EQ(ReadLittle16(block), 0u);
  EXPECT_EQ(ReadLittle16(block + 2), 5u);
  EXPECT_EQ(ReadLittle16(block + 4), u'f');
  EXPECT_NE(Find(section, 6, 2, 0), nullptr);  // string 17's block
}

TEST(PeResources, ReadsTheGamesResourceLibrary) {
  Bytes file = ReadBeside("Wemdor_DLL.dll");
  PeResourceSection section = Read(file);
  ASSERT_TRUE(section.ok) << section.error;
  EXPECT_NE(Find(section, 5, u"DEVICE_DIALOG1", 0x0411), nullptr);
}

// Where the test library keeps things, found the way the reader finds them.
struct Layout {
  size_t peHeader;
  size_t sectionTable;
  size_t resources;      // file offset of the root directory
  size_t typeEntry;      // the root's first entry
  size_t nameDirectory;  // where it leads
  size_t dataEntry;      // the first resource's data entry
  size_t nameString;     // the counted text of the first type's name
};

Layout LayoutOf(const Bytes& file) {
  Layout at{};
  at.peHeader = ReadLittle32(&file[0x3C]);
  at.sectionTable = at.peHeader + 24 + ReadLittle16(&file[at.peHeader + 20]);
  at.resources = ReadLittle32(&file[at.sectionTable + 20]);  // .rsrc is the one section
  at.typeEntry = at.resources + 16;
  at.nameString = at.resources + (ReadLittle32(&file[at.typeEntry]) & 0x7FFFFFFF);
  at.nameDirectory = at.resources + (ReadLittle32(&file[at.typeEntry + 4]) & 0x7FFFFFFF);
  size_t languageDirectory = at.resources + (ReadLittle32(&file[at.nameDirectory + 16 + 4]) & 0x7FFFFFFF);
  at.dataEntry = at.resources + ReadLittle32(&file[languageDirectory + 16 + 4]);
  return at;
}

// The file offsets of the language entries below the directory at offset (in the
// resource section), depth levels down: each entry's second half names its data entry.
void CollectLanguageEntries(const Bytes& file, size_t resources, size_t offset, int depth, std::vector<size_t>& out) {
  const size_t at = resources + offset;
  const size_t entries = ReadLittle16(&file[at + 12]) + ReadLittle16(&file[at + 14]);
  for (size_t i = 0; i < entries; ++i) {
    const size_t entry = at + 16 + 8 * i;
    if (depth == 0) {
      out.push_back(entry);
    } else {
      CollectLanguageEntries(file, resources, ReadLittle32(&file[entry + 4]) & 0x7FFFFFFF, depth - 1, out);
    }
  }
}

// Every resource pointed at the bytes of the first, made as large as its section allows:
// each alone fits, together they claim more bytes than the file has.
void EveryResourceOnTheSameLargeBytes(Bytes& file, const Layout& at) {
  const uint32_t sectionAddress = ReadLittle32(&file[at.sectionTable + 12]);
  const uint32_t sectionSize =
      std::min(ReadLittle32(&file[at.sectionTable + 8]), ReadLittle32(&file[at.sectionTable + 16]));
  WriteLittle32(&file[at.dataEntry + 4], sectionAddress + sectionSize - ReadLittle32(&file[at.dataEntry]));
  std::vector<size_t> languages;
  CollectLanguageEntries(file, at.resources, 0, 2, languages);
  for (size_t entry : languages) WriteLittle32(&file[entry + 4], static_cast<uint32_t>(at.dataEntry - at.resources));
}

struct LyingCase {
  std::string name;
  std::function<void(Bytes&, const Layout&)> lie;
  std::string reason;  // a part of the error that says what is wrong
};

class PeResourcesRefuse : public ::testing::TestWithParam<LyingCase> {};

TEST_P(PeResourcesRefuse, ALyingCopy) {
  Bytes file = TestLibrary();
  ASSERT_GT(file.size(), 512u);
  const Layout at = LayoutOf(file);
  ASSERT_EQ(ReadLittle32(&file[at.typeEntry]) >> 31, 1u);  // the first type has a name
  GetParam().lie(file, at);
  PeResourceSection section = Read(file);
  EXPECT_FALSE(section.ok);
  EXPECT_TRUE(section.resources.empty());
  EXPECT_NE(section.error.find(GetParam().reason), std::string::npos) << section.error;
}

INSTANTIATE_TEST_SUITE_P(
    PeResources, PeResourcesRefuse,
    ::testing::Values(
        LyingCase{"NoMzHeader", [](Bytes& f, const Layout&) { f[0] = 'Z'; }, "no MZ header"},
        LyingCase{"PeHeaderPastTheEnd",
                  [](Bytes& f, const Layout&) { WriteLittle32(&f[0x3C], static_cast<uint32_t>(f.size() - 8)); },
                  "PE header lies past the end"},
        LyingCase{"PeHeaderFarPastTheEnd", [](Bytes& f, const Layout&) { WriteLittle32(&f[0x3C], 0xFFFFFFF0u); },
                  "PE header lies past the end"},
        LyingCase{"NoPeSignature", [](Bytes& f, const Layout& at) { f[at.peHeader + 1] = 'X'; }, "no PE signature"},
        LyingCase{"NeitherPe32NorPe32Plus",
                  [](Bytes& f, const Layout& at) { WriteLittle16(&f[at.peHeader + 24], 0x107); },
                  "neither PE32 nor PE32+"},
        LyingCase{"OptionalHeaderPastTheEnd",
                  [](Bytes& f, const Layout& at) { WriteLittle16(&f[at.peHeader + 20], 0xFFFF); },
                  "optional header runs past the end"},
        LyingCase{"MoreDataDirectoriesThanTheHeaderHolds",
                  [](Bytes& f, const Layout& at) { WriteLittle32(&f[at.peHeader + 24 + 108], 1000); },
                  "data directories run past"},
        LyingCase{"SectionTableBeyondTheFile",
                  [](Bytes& f, const Layout& at) { WriteLittle16(&f[at.peHeader + 6], 0xFFFF); },
                  "section table runs past the end"},
        LyingCase{"ResourceDirectoryInNoSection",
                  [](Bytes& f, const Layout& at) { WriteLittle32(&f[at.peHeader + 24 + 112 + 16], 0x7FFF0000u); },
                  "lies in no section"},
        LyingCase{"SectionDataPastTheEnd",
                  [](Bytes& f, const Layout& at) { WriteLittle32(&f[at.sectionTable + 20], 0xFFFFF000u); },
                  "past the end of the file"},
        LyingCase{"DirectoryOffsetPastTheEnd",
                  [](Bytes& f, const Layout& at) { WriteLittle32(&f[at.typeEntry + 4], 0x80000000u | 0x7FFFFFF0u); },
                  "directory lies outside the resource section"},
        LyingCase{"MoreEntriesThanTheSectionHolds",
                  [](Bytes& f, const Layout& at) { WriteLittle16(&f[at.nameDirectory + 14], 0xFFFF); },
                  "entries run past the resource section"},
        LyingCase{"ALoopInTheDirectoryTree",
                  [](Bytes& f, const Layout& at) { WriteLittle32(&f[at.typeEntry + 4], 0x80000000u); },
                  "reached twice"},
        LyingCase{"DataWhereADirectoryBelongs",
                  [](Bytes& f, const Layout& at) {
                    WriteLittle32(&f[at.typeEntry + 4], ReadLittle32(&f[at.typeEntry + 4]) & 0x7FFFFFFF);
                  },
                  "leads to data instead of a directory"},
        LyingCase{"DataEntryRunsPastItsSection",
                  [](Bytes& f, const Layout& at) { WriteLittle32(&f[at.dataEntry + 4], 0x10000); },
                  "runs past the end of its section"},
        LyingCase{"DataEntryInNoSection",
                  [](Bytes& f, const Layout& at) { WriteLittle32(&f[at.dataEntry], 0x00100000); },
                  "lies in no section"},
        LyingCase{"DataEntryOutsideTheSection",
                  [](Bytes& f, const Layout& at) {
                    size_t language = at.resources + (ReadLittle32(&f[at.nameDirectory + 16 + 4]) & 0x7FFFFFFF);
                    WriteLittle32(&f[language + 16 + 4], 0x7FFFFFF0u);
                  },
                  "data entry lies outside"},
        LyingCase{"NameRunsPastTheSection",
                  [](Bytes& f, const Layout& at) { WriteLittle16(&f[at.nameString], 0xFFFF); },
                  "name runs past the resource section"},
        LyingCase{"ResourcesAddingUpToMoreThanTheFile", EveryResourceOnTheSameLargeBytes,
                  "add up to more bytes than the file holds"},
        LyingCase{"NameOutsideTheSection",
                  [](Bytes& f, const Layout& at) { WriteLittle32(&f[at.typeEntry], 0x80000000u | 0x7FFFFFFFu); },
                  "name lies outside the resource section"}),
    testing::CaseName());

// Cut short anywhere, the file is refused, or (cut in the padding after its last
// resource) read as the whole file is.
TEST(PeResources, ACopyCutShortAnywhereIsRefusedOrReadWhole) {
  const Bytes& file = TestLibrary();
  ASSERT_GT(file.size(), 512u);
  PeResourceSection whole = Read(file);
  ASSERT_TRUE(whole.ok);
  size_t end = 0;  // where the last resource's bytes end
  for (const PeResource& resource : whole.resources) end = std::max(end, resource.offset + resource.size);
  for (size_t length = 0; length < file.size(); ++length) {
    PeResourceSection cut = Read(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)));
    if (length < end) {
      EXPECT_FALSE(cut.ok) << "cut at " << length;
      EXPECT_FALSE(cut.error.empty());
      continue;
    }
    ASSERT_TRUE(cut.ok) << "cut at " << length << ": " << cut.error;
    ASSERT_EQ(cut.resources.size(), whole.resources.size());
    for (size_t i = 0; i < cut.resources.size(); ++i) EXPECT_EQ(cut.resources[i].offset, whole.resources[i].offset);
  }
}

TEST(PeResources, AFileWithoutResourcesHasNone) {
  Bytes file = TestLibrary();
  const Layout at = LayoutOf(file);
  WriteLittle32(&file[at.peHeader + 24 + 112 + 16], 0);  // data directory 2: no resources
  WriteLittle32(&file[at.peHeader + 24 + 112 + 20], 0);
  PeResourceSection section = Read(file);
  EXPECT_TRUE(section.ok) << section.error;
  EXPECT_TRUE(section.resources.empty());
  EXPECT_FALSE(platform::ReadPeResources(nullptr, 0).ok);
}

}  // namespace
}  // namespace lockstep
