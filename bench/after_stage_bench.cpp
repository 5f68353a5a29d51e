// What one pass of each screen after a stage costs on the headless display, drawing and
// flip included (the headless flip does not wait for the wall clock): the stage-clear
// screen with its whole banner and the bonus line, the ending at its coarsest mosaic and
// sharp, and the game-over screen with letters landed and one falling.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/after_stage.h"
#include "game/game_values.h"
#include "game/pictures.h"
#include "game/screens.h"
#include "shell/input_state.h"
#include "shell/state.h"
#include "support/frame_copy.h"
#include "support/headless_display.h"

namespace {

// The display with the font strip and the stage's last picture in the back buffer.
class Screens : public lockstep::bench::HeadlessDisplay {
 public:
  explicit Screens(benchmark::State& state) : HeadlessDisplay(state) {
    if (!Ok()) return;
    graphics.CreateSurface(&BitmapFont, 640, 48);
    graphics.FillSurface(BitmapFont, 40);
    graphics.FillRect(BitmapFont, 12, 0, 640, 48, 0xFF);
    graphics.SetColorKey(BitmapFont, 0xFFFFFF, 0xFFFFFF);
    graphics.FillSurface(graphics.display.backBuffer, 60);
    key = 0;
    leftButton = 0;
    stateEntered = 0;
    musicAvailable = 0;
  }
  ~Screens() {
    ReleaseSurface(&scratchSurface);
    ReleaseSurface(&BitmapFont);
    if (endingFile != nullptr) std::fclose(endingFile);
    endingFile = nullptr;
    clearLetters = 0;
    lettersLanded = 0;
    fallingY = 0;
    mosaicLevel = 20;
  }
  Screens(const Screens&) = delete;
  Screens& operator=(const Screens&) = delete;
};

void BM_ClearPassWithBannerAndBonus(benchmark::State& state) {
  Screens screens(state);
  if (!screens.Ok()) return;
  clearLetters = 12;
  timeLeft = 37;
  for (auto _ : state) ClearHandler();
}
BENCHMARK(BM_ClearPassWithBannerAndBonus)->Unit(benchmark::kMicrosecond);

void BM_EndingPass(benchmark::State& state) {
  Screens screens(state);
  if (!screens.Ok()) return;
  graphics.CreateSurface(&scratchSurface, 640, 480);
  graphics.DrawText(scratchSurface, "THANK YOU FOR PLAYING", 0, 220, 20, 0x9B9B9B, 0);
  // An open text that is never at its end, so the level is not held at 0.
  endingFile = std::tmpfile();
  const int32_t level = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    mosaicLevel = level;
    EndingHandler();
  }
  state.SetLabel(level > 0 ? "mosaic" : "sharp");
}
BENCHMARK(BM_EndingPass)->Arg(20)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_GameOverPass(benchmark::State& state) {
  Screens screens(state);
  if (!screens.Ok()) return;
  graphics.CloneSurface(&scratchSurface, graphics.display.backBuffer, 1);
  for (auto _ : state) {
    lettersLanded = 4;
    fallingY = 100;
    GameOverHandler();
  }
}
BENCHMARK(BM_GameOverPass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
