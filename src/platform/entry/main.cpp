// The process entry: the program reads its command line, the platform is brought up from
// the environment, then the game's WinMain runs, as on Windows. An argument, setting or
// script that cannot be used ends the run with status 2 before anything starts.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/core/runtime.h"
#include "platform/core/settings.h"
// The one thing the entry asks of the program before the platform starts, so that --help,
// --version and a refused argument need no display and no usable settings.
#include "game/command_line.h"

int main(int argc, char** argv) {
  char commandLine[1024] = "";
  int argumentsStatus = ProgramArguments(argc, argv, commandLine, sizeof(commandLine));
  if (argumentsStatus >= 0) return argumentsStatus;
  lockstep::platform::Settings settings;
  std::string error;
  if (!lockstep::platform::ReadSettingsFromEnvironment(settings, error) ||
      !lockstep::platform::Startup(settings, error)) {
    std::fprintf(stderr, "lockstep: %s\n", error.c_str());
    return 2;
  }
  int result = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
  lockstep::platform::Shutdown();
  return result;
}
