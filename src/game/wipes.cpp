// The wipes to black between screens: 21 steps drawn straight on the visible page, bars
// 20 pixels apart growing from nothing to the whole strip, with a pause after each step.
#include <windows.h>
#include <ddraw.h>

#include "draw/graphics.h"
#include "game/game_values.h"
#include "game/screens.h"

namespace {

constexpr int32_t WIPE_STEPS = 21;  // bar sizes 0 to 20
constexpr int32_t BAR_SPACING = 20;

}  // namespace

void WipeVerticalBars(uint32_t pauseMs) {
  for (int32_t s = 0; s < WIPE_STEPS; ++s) {
    for (int32_t x = 0; x < SCREEN_WIDTH; x += BAR_SPACING) {
      graphics.FillRect(graphics.display.primary, x, 0, x + s, SCREEN_HEIGHT, 0);
    }
    Sleep(pauseMs);
  }
}

void WipeHorizontalBars(uint32_t pauseMs) {
  for (int32_t s = 0; s < WIPE_STEPS; ++s) {
    for (int32_t y = 0; y < SCREEN_HEIGHT; y += BAR_SPACING) {
      graphics.FillRect(graphics.display.primary, 0, y, SCREEN_WIDTH, y + s, 0);
    }
    Sleep(pauseMs);
  }
}
