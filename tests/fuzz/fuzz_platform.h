// The headless platform for a fuzzer: started once, with nothing captured, and a
// scratch folder for the inputs. `setUp` runs with the scratch folder current (the music
// player takes its search directory from there); afterwards the folder the fuzzer was
// started in is current again, so that relative corpus paths keep working.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/runtime.h"

template <class SetUp>
std::string StartFuzzPlatform(const char* name, SetUp setUp) {
  char started[4096];
  if (!::getcwd(started, sizeof(started))) std::abort();
  std::string folder = "/tmp/lockstep-" + std::string(name) + "-" + std::to_string(::getpid());
  std::string make = "mkdir -p '" + folder + "'";
  if (std::system(make.c_str()) != 0 || ::chdir(folder.c_str()) != 0) std::abort();
  lockstep::platform::Settings settings;
  settings.driver = "headless";
  settings.windowsDir = folder + "/Windows";
  std::string error;
  if (!lockstep::platform::Startup(settings, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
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
