// The game-over screen: the letters of "GAME OVER" drop one by one onto the frozen last
// picture of the stage, each landing with a sound; a key or click goes back to the title.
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

int32_t lettersLanded = 0;
int32_t fallingY = 0;
int32_t gameOverGlyphSize = 50;

namespace {

constexpr char GAME_OVER[] = "GAME OVER";
constexpr int32_t GAME_OVER_LENGTH = sizeof GAME_OVER - 1;  // 9, the space included
constexpr int32_t TEXT_LEFT = 100;
constexpr int32_t LANDING_Y = 230;
constexpr int32_t FALL_STEP = 10;
constexpr uint32_t WIPE_PAUSE_MS = 30;

// Character i of the text at (x, y); past its end nothing is drawn.
void DrawCharacter(int32_t i, int32_t y) {
  if (i < 0 || i >= GAME_OVER_LENGTH) return;
  DrawGlyph(graphics.display.backBuffer, TEXT_LEFT + gameOverGlyphSize * i, y, gameOverGlyphSize,
            GAME_OVER[i]);
}

void LeaveGameOver() {
  fallingY = 0;
  lettersLanded = 0;
  soundBank.Play(SOUND_PRESS, 0);
  musicPlayer.StopAll();
  WipeHorizontalBars(WIPE_PAUSE_MS);
  ReturnToTitle();
}

}  // namespace

void GameOverHandler() {
  if (stateEntered != 0) {
    StartTune(MUSIC_GAMEOVER, DMUS_SEG_REPEAT_INFINITE);
    graphics.CloneSurface(&scratchSurface, graphics.display.backBuffer, 1);
    leftButton = 0;
    key = 0;
    stateEntered = 0;
  }

  graphics.Blit(graphics.display.backBuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, scratchSurface, 0,
                0, SCREEN_WIDTH, SCREEN_HEIGHT, DDBLT_WAIT);
  for (int32_t i = 0; i < lettersLanded; ++i) DrawCharacter(i, LANDING_Y);
  DrawCharacter(lettersLanded, fallingY);
  graphics.Flip();

  // Counted in passes: each character falls through 24 heights, 0 to 230.
  fallingY += FALL_STEP;
  if (fallingY > LANDING_Y) {
    ++lettersLanded;
    fallingY = 0;
    if (lettersLanded > GAME_OVER_LENGTH) {
      // The end of the text took its silent turn: from now on nothing falls.
      fallingY = LANDING_Y;
      lettersLanded = GAME_OVER_LENGTH + 1;
    } else {
      soundBank.Play(SOUND_GAMEOVER, 0);
    }
  }

  if (key == 0 && leftButton == 0) return;
  LeaveGameOver();
}
