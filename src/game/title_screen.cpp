// The title: the picture from the bottom of ".\Image.bmp" with its tune. Escape ends the
// program; any other key or a left click starts stage 1 behind a wipe to black.
#include <windows.h>
#include <ddraw.h>
#include <dmusici.h>

#include <cstdint>

#include "audio/music_player.h"
#include "audio/sound_bank.h"
#include "draw/graphics.h"
#include "game/game_values.h"
#include "game/pictures.h"
#include "game/screens.h"
#include "shell/game_app.h"
#include "shell/input_state.h"
#include "shell/state.h"

namespace {

constexpr int32_t TITLE_PICTURE_TOP = 240;  // in ".\Image.bmp", below the tiles and the font
constexpr uint32_t WIPE_PAUSE_MS = 5;
constexpr uint32_t START_PAUSE_MS = 300;

void EnterTitle() {
  StartTune(MUSIC_TITLE, DMUS_SEG_REPEAT_INFINITE);
  graphics.CreateSurfaceWithCaps(&scratchSurface, SCREEN_WIDTH, SCREEN_HEIGHT, 0);
  graphics.LoadBitmapInto(&scratchSurface, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, ".\\Image.bmp", 0,
                          TITLE_PICTURE_TOP);
  stageNumber = 1;
  key = 0;
  stateEntered = 0;
}

// Leaves for stage 1. The left button stays as it is: the stage's entry clears it.
void StartGame() {
  soundBank.Play(SOUND_PRESS, 0);
  WipeHorizontalBars(WIPE_PAUSE_MS);
  graphics.FillSurface(graphics.display.backBuffer, 0);
  ReleaseSurface(&scratchSurface);
  score = 0;
  key = 0;
  ChangeScreen(STATE_STAGE);
  Sleep(START_PAUSE_MS);
}

}  // namespace

void TitleHandler() {
  if (stateEntered) EnterTitle();
  SetCursor(directionCursors[DIR_UP]);
  graphics.Blit(graphics.display.backBuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, scratchSurface, 0, 0,
                SCREEN_WIDTH, SCREEN_HEIGHT, DDBLT_WAIT);
  graphics.Flip();
  if (key == VK_ESCAPE) {
    PostQuitMessage(0);
    return;
  }
  if (key != 0 || leftButton) StartGame();
}
