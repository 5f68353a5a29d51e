// The stage-clear screen: " STAGE CLEAR" spelled one letter every 300 ms over the last
// picture of the stage, then the time bonus under it; a key or click moves on to the next
// stage, or after the fifth to the ending.
#include <windows.h>
#include <ddraw.h>

#include <cstdint>

#include "audio/music_player.h"
#include "audio/sound_bank.h"
#include "draw/graphics.h"
#include "game/after_stage.h"
#include "game/game_values.h"
#include "game/pictures.h"
#include "game/screens.h"
#include "shell/game_app.h"
#include "shell/input_state.h"
#include "shell/state.h"
#include "util/interval_timer.h"

int32_t clearLetters = 0;

namespace {

constexpr char BANNER[] = " STAGE CLEAR";
constexpr int32_t BANNER_LENGTH = sizeof BANNER - 1;  // 12, the leading space included
constexpr int32_t BANNER_GLYPH_SIZE = 50;
constexpr int32_t BANNER_TOP = 230;
constexpr uint32_t LETTER_MS = 300;
constexpr int32_t BONUS_X = 180;
constexpr int32_t BONUS_Y = 330;
constexpr int32_t BONUS_HEIGHT = 30;
constexpr COLORREF BONUS_COLOUR = 0xFFFFFF;
constexpr int32_t BONUS_FONT = 3;
constexpr uint32_t WIPE_PAUSE_MS = 20;
constexpr DWORD PAUSE_AFTER_WIPE_MS = 1000;
constexpr int32_t VK_ESCAPE_CODE = 27;

// The bonus for the seconds the stage left. The clock may have lost the stage in the very
// pass in which the last item was taken; the clear then stands with timeLeft at -1, and
// a second below nought is worth nothing rather than a penalty.
int32_t TimeBonus() { return timeLeft > 0 ? timeLeft * BONUS_PER_SECOND : 0; }

void LeaveForNextStage() {
  soundBank.Play(SOUND_PRESS, 0);
  clearLetters = 0;
  WipeVerticalBars(WIPE_PAUSE_MS);
  BlackenBothPages();
  ChangeScreen(STATE_STAGE);
  score += TimeBonus();
  Sleep(PAUSE_AFTER_WIPE_MS);
  musicPlayer.StopAll();
  const int32_t cleared = stageNumber;
  ++stageNumber;
  if (static_cast<uint32_t>(cleared) >= static_cast<uint32_t>(STAGE_COUNT)) {
    gameApp.SetState(STATE_ENDING);
  }
}

}  // namespace

void ClearHandler() {
  if (stateEntered != 0) {
    StartTune(MUSIC_CLEAR, 0);
    stateEntered = 0;
  }

  LPDIRECTDRAWSURFACE backBuffer = graphics.display.backBuffer;
  if (clearLetters >= BANNER_LENGTH) {
    char line[256];
    wsprintfA(line, "TIME BONUS:%06d", TimeBonus());
    graphics.DrawText(backBuffer, line, BONUS_X, BONUS_Y, BONUS_HEIGHT, BONUS_COLOUR, BONUS_FONT);
  }
  for (int32_t i = 0; i < clearLetters && i < BANNER_LENGTH; ++i) {
    DrawGlyph(backBuffer, BANNER_GLYPH_SIZE * i, BANNER_TOP, BANNER_GLYPH_SIZE, BANNER[i]);
  }
  graphics.Flip();

  // Tested on every pass, also once the banner is whole, so the slot keeps its rhythm.
  if (CheckInterval(LETTER_MS, TIMER_CLOCK) != 0 && clearLetters < BANNER_LENGTH) ++clearLetters;

  if (key == VK_ESCAPE_CODE) {
    clearLetters = 0;
    ChangeScreen(STATE_TITLE);
    return;
  }
  if (key == 0 && leftButton == 0) return;
  if (clearLetters < BANNER_LENGTH) {
    // A key or click while the banner is still spelled shows all of it at once.
    key = 0;
    leftButton = 0;
    clearLetters = BANNER_LENGTH;
    return;
  }
  LeaveForNextStage();
}
