// The headless platform for a fuzzer: started once, with nothing captured, and a
// scratch folder for the inputs (in $TMPDIR, else /tmp; removed when the fuzzer ends). `setUp` runs with the scratch folder current (the music
// player takes its search directory from there); afterwards the folder the fuzzer was
// started in is current again, so that relative corpus paths keep working.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/runtime.h"
#include "util/path_helpers.h"

template <class SetUp>
std::string StartFuzzPlatform(const char* name, SetUp setUp) {
  char started[4096];
  if (!::getcwd(started, sizeof(started))) std::abort();
  static std::string folder;
  std::error_code error;
  folder = (std::filesystem::temp_directory_path(error) / ("lockstep-" + std::string(name) + "-XXXXXX")).string();
  if (error || !::mkdtemp(folder.data()) || ::chdir(folder.c_str()) != 0) std::abort();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
  lockstep::platform::Settings settings;
  settings.driver = "headless";
  settings.windowsDir = folder + "/Windows";
  std::string why;
  if (!lockstep::platform::Startup(settings, why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::abort();
  }
  setUp();
  if (::chdir(started) != 0) std::abort();
  return folder;
}

inline void WriteFuzzFile(const char* name, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(name, "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

// A fuzzer whose input is one of the game's files: the input is written to a file of
// that name in the scratch folder before each run, as the game would find it.
class FuzzInputFile {
 public:
  // Starts the platform, from LLVMFuzzerInitialize.
  void Start(const char* fuzzer, const char* fileName) {
    path_ = StartFuzzPlatform(fuzzer, [] {}) + "/" + fileName;
  }
  const char* Path() const { return path_.c_str(); }
  // Writes the input as the file.
  void Write(const uint8_t* data, size_t size) const { WriteFuzzFile(path_.c_str(), data, size); }
  // Writes it and opens it through the game's one file door (fopen's mode); the fuzzer
  // stops when the door will not open a file just written.
  std::FILE* Open(const uint8_t* data, size_t size, const char* mode) const {
    Write(data, size);
    std::FILE* file = OpenDataFile(path_.c_str(), mode);
    if (!file) std::abort();
    return file;
  }

 private:
  std::string path_;
};
