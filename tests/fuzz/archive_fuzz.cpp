// Fuzzes the archive reader with whatever bytes Data.dat may hold: the header is read
// and every entry unpacked into a folder, and one entry into the current directory by
// its own name. Beyond not crashing, nothing may land outside those two folders, and
// every file that lands there must be an entry with a sound name and the size the
// header gives it.
#include <strings.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "util/volume_file.h"
#include "util/volume_entry_name.h"

namespace fs = std::filesystem;

namespace {

std::string sandbox;  // Data.dat, Out/ (the target folder) and Cwd/ (the current directory)
std::string startFolder;  // libFuzzer's own relative paths (corpus, artifacts) start here

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "archive_fuzz: %s\n", what.c_str());
  std::abort();
}

// Whether an entry of that name, but for letter case (the host folds case as Windows
// does, so "A" and "a" unpack onto one file), has that size.
bool SizeMatchesAnEntry(const VolumeFile& volume, const std::string& name, uintmax_t size) {
  for (int i = 0; i < volume.count; ++i) {
    const VolumeEntry& entry = volume.entries[i];
    if (IsSafeEntryName(entry.name) && ::strcasecmp(entry.name, name.c_str()) == 0 &&
        entry.size >= 0 && static_cast<uintmax_t>(entry.size) == size) {
      return true;
    }
  }
  return false;
}

// Every file in folder must be one of the archive's entries; folder holds no folders.
void CheckFolder(const VolumeFile& volume, const fs::path& folder) {
  std::error_code error;
  for (const fs::directory_entry& item : fs::directory_iterator(folder, error)) {
    std::string name = item.path().filename().string();
    if (!item.is_regular_file()) Fail("not a file: " + item.path().string());
    if (!SizeMatchesAnEntry(volume, name, item.file_size())) Fail("unexpected file: " + item.path().string());
  }
}

void CheckSandbox() {
  std::error_code error;
  for (const fs::directory_entry& item : fs::directory_iterator(sandbox, error)) {
    std::string name = item.path().filename().string();
    if (name != "Data.dat" && name != "Out" && name != "Cwd") Fail("written outside: " + item.path().string());
  }
}

void Empty(const fs::path& folder) {
  std::error_code error;
  for (const fs::directory_entry& item : fs::directory_iterator(folder, error)) fs::remove_all(item.path(), error);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (fs::temp_directory_path() / "lockstep-archive-fuzz-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) Fail("no temporary folder");
  sandbox = pattern;
  std::error_code error;
  fs::create_directory(sandbox + "/Cwd", error);
  startFolder = fs::current_path(error).string();
  if (error) Fail("no current directory");
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(sandbox, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string archive = sandbox + "/Data.dat";
  std::FILE* file = std::fopen(archive.c_str(), "wb");
  if (!file) Fail("cannot write " + archive);
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);

  static auto volume = std::make_unique<VolumeFile>();
  std::memset(volume.get(), 0, sizeof(VolumeFile));
  int read = volume->ReadDirectory(archive.c_str());
  if (read && (volume->count < 0 || volume->count > MAX_VOLUME_ENTRIES)) Fail("count outside the directory");

  if (volume->ExtractAll(archive.c_str(), (sandbox + "/Out").c_str()) != read) Fail("ExtractAll disagrees");
  if (read && volume->count > 0) {
    char name[VOLUME_NAME_SIZE];
    std::memcpy(name, volume->entries[0].name, sizeof(name));
    name[sizeof(name) - 1] = '\0';
    if (::chdir((sandbox + "/Cwd").c_str()) != 0) Fail("cannot enter " + sandbox + "/Cwd");
    volume->ExtractEntry(archive.c_str(), name, nullptr, 0);
    if (::chdir(startFolder.c_str()) != 0) Fail("cannot go back to " + startFolder);
  }

  CheckSandbox();
  CheckFolder(*volume, sandbox + "/Out");
  CheckFolder(*volume, sandbox + "/Cwd");
  Empty(sandbox + "/Out");
  Empty(sandbox + "/Cwd");
  return 0;
}
