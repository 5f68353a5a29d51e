// The stage screen: its set-up at every entry and restart, then one frame per pass with
// the rules in their fixed order. The status line is drawn into the stage surface after
// the surface has been copied for the frame, so each frame shows the line of the pass
// before; the countdown goes on the back buffer only.
#include <windows.h>
#include <ddraw.h>
#include <dmusici.h>

#include <cstdint>

#include "audio/music_player.h"
#include "draw/graphics.h"
#include "game/game_values.h"
#include "game/pictures.h"
#include "game/screens.h"
#include "game/stage_files.h"
#include "game/walker_rules.h"
#include "shell/game_app.h"
#include "shell/input_state.h"
#include "shell/state.h"

namespace {

// The big countdown of the last nine seconds: red, in the display font.
constexpr int32_t COUNTDOWN_FROM = 10;
constexpr int32_t COUNTDOWN_X = 280;
constexpr int32_t COUNTDOWN_Y = 160;
constexpr int32_t COUNTDOWN_HEIGHT = 170;
constexpr COLORREF COUNTDOWN_COLOUR = 0x0000FF;
constexpr int32_t COUNTDOWN_FONT = 1;

// The status line: 20-pixel glyphs every 20 pixels on a white strip, whose colour is the
// bitmap font's transparent one.
constexpr DWORD STATUS_BACKGROUND = 0xFF;  // palette index 255
constexpr int32_t STATUS_GLYPH = 20;
constexpr int32_t STATUS_TOP = 25;

// The figures last drawn into the stage surface's status strip. The strip is drawn again
// only when one of them changes: nothing else draws there, so the pixels are the same as
// if it were redrawn on every pass, at a fraction of the cost (they change about once a
// second). Every stage entry draws it once more, whatever surface it finds.
bool statusDrawn = false;
int32_t drawnScore = 0;
int32_t drawnTime = 0;
int32_t drawnClicks = 0;

// The map picture into the stage surface, every cell opaque.
void DrawStageMap() {
  for (int32_t r = 0; r < MAP_ROWS; ++r) {
    int32_t y = FIELD_TOP + TILE_SIZE * r;
    for (int32_t c = 0; c < MAP_COLUMNS; ++c) {
      int32_t x = TILE_SIZE * c;
      graphics.Blit(stageSurface, x, y, x + TILE_SIZE, y + TILE_SIZE,
                    TilePicture(stageMap.tiles[r * MAP_COLUMNS + c]), 0, 0, TILE_SIZE, TILE_SIZE, DDBLT_WAIT);
    }
  }
}

// The stage's entry: its tune from the start, the clock, both files and the map picture.
void EnterStage() {
  StartTune(MUSIC_STAGE, DMUS_SEG_REPEAT_INFINITE);
  ResetStageEntry();
  timeLeft = STAGE_SECONDS;
  rightButton = 0;
  leftButton = 0;
  ReadStageMap();
  DrawStageMap();
  ReadWalkers();
  statusDrawn = false;
  key = 0;
  stateEntered = 0;
}

void DrawCountdown() {
  char text[16];
  wsprintfA(text, "%d", timeLeft);
  graphics.DrawText(graphics.display.backBuffer, text, COUNTDOWN_X, COUNTDOWN_Y, COUNTDOWN_HEIGHT,
                    COUNTDOWN_COLOUR, COUNTDOWN_FONT);
}


void DrawStatusLine() {
  if (statusDrawn && score == drawnScore && timeLeft == drawnTime && clicksLeft == drawnClicks) return;
  statusDrawn = true;
  drawnScore = score;
  drawnTime = timeLeft;
  drawnClicks = clicksLeft;
  char text[64];
  wsprintfA(text, "SCORE%06d TIME%02d CLICK%02d", score, timeLeft, clicksLeft);
  graphics.FillRect(stageSurface, 0, 0, SCREEN_WIDTH, FIELD_TOP, STATUS_BACKGROUND);
  for (int32_t i = 0; text[i] != '\0'; ++i) {
    DrawGlyph(stageSurface, STATUS_GLYPH * i, STATUS_TOP, STATUS_GLYPH, text[i]);
  }
}

}  // namespace

void StageHandler() {
  if (stateEntered) {
    EnterStage();  // no leave test on the entry's pass
  } else if (key == VK_ESCAPE) {
    ChangeScreen(STATE_TITLE);
    return;
  }
  if (rightButton) {
    // A restart: the next pass enters the stage again; nothing is drawn on this one.
    stateEntered = 1;
    return;
  }
  UpdateDirectionCursor();
  ApplyClickRule();
  graphics.Blit(graphics.display.backBuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, stageSurface, 0, 0,
                SCREEN_WIDTH, SCREEN_HEIGHT, DDBLT_WAIT);
  if (timeLeft < COUNTDOWN_FROM) DrawCountdown();
  ApplyClockRule();
  DrawStatusLine();
  StepWalkers();
  DrawWalkers();
  graphics.Flip();
}
