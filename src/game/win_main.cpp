// The program's entry: the application object gets its icon and the start-up screen, the
// main loop runs, and what plays on its own is stopped afterwards. The exit code is -1
// in every case.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "audio/music_player.h"
#include "audio/sound_bank.h"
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
