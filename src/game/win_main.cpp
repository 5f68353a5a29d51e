// The program's entry: the application object gets its icon and the start-up screen, the
// main loop runs, and what plays on its own is stopped afterwards. The exit code is -1
// in every case.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/music_player.h"
#include "audio/sound_bank.h"
#include "game/command_line.h"
#include "game/game_values.h"
#include "game/screens.h"
#include "shell/game_app.h"
#include "shell/state.h"

namespace {

constexpr uint32_t PROGRAM_ICON = 107;
constexpr char CHOOSE_DISPLAY[] = "--choose-display";

}  // namespace

// The command line carries --choose-display when the player asked for the display
// device dialog: the game then starts on the display driver chosen there.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
#ifdef _WIN32
  // Windows starts WinMain on any command line: the program reads its own arguments, as
  // the entry does before WinMain on the other system. A program of the window subsystem
  // has no console of its own; started from one, it writes its answer there.
  if (GetStdHandle(STD_OUTPUT_HANDLE) == nullptr && AttachConsole(ATTACH_PARENT_PROCESS)) {
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
  }
  char ownCommandLine[1024] = "";
  const int argumentsStatus = ProgramArguments(__argc, __argv, ownCommandLine, sizeof(ownCommandLine));
  if (argumentsStatus >= 0) return argumentsStatus;
  commandLine = ownCommandLine;
#endif
  const int32_t withDeviceDialog = commandLine != nullptr && std::strstr(commandLine, CHOOSE_DISPLAY) != nullptr;
  programInstance = instance;
  gameApp.iconId = PROGRAM_ICON;
  gameApp.SetHandler(STATE_INIT, StartupHandler);
  gameApp.Run(instance, SCREEN_WIDTH, SCREEN_HEIGHT, 8, withDeviceDialog, 0);
  soundBank.StopPrimary();
  musicPlayer.StopAll();
  for (HCURSOR& cursor : directionCursors) {
    if (cursor != nullptr) DestroyCursor(cursor);
    cursor = nullptr;
  }
  return -1;
}
