// The headless platform for a fuzzer: started once, in a scratch folder that is the
// current directory, with nothing captured.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/runtime.h"

inline std::string StartFuzzPlatform(const char* name) {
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
  return folder;
}

inline void WriteFuzzFile(const char* name, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(name, "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}
