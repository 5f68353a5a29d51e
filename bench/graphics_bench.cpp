// What a frame of the game costs in Graphics on the headless display: one full-screen copy,
// a status-strip fill, 26 stretched glyphs and up to 30 keyed walker sprites, then the flip.
#include <benchmark/benchmark.h>

#include <string>

#include "support/headless_display.h"

namespace {

// The display as start-up leaves it, with the surfaces a benchmark makes.
class Display : public lockstep::bench::HeadlessDisplay {
 public:
  explicit Display(benchmark::State& state) : HeadlessDisplay(state) {}
  ~Display() {
    // The base class's destructor runs after this body, so the surfaces go before whatever the
    // base tears down. A benchmark makes only the surfaces it needs, and the null test passes over
    // the rest.
    for (LPDIRECTDRAWSURFACE surface : {picture, tile, font}) {
      if (surface != nullptr) surface->Release();
    }
  }

  LPDIRECTDRAWSURFACE picture = nullptr;
  LPDIRECTDRAWSURFACE tile = nullptr;
  LPDIRECTDRAWSURFACE font = nullptr;
};

void BM_TileBlit(benchmark::State& state) {
  Display display(state);
  if (!display.Ok()) return;
  graphics.CreateSurface(&display.tile, 32, 32);
  // The argument picks the case: 0 copies every pixel, 1 also tests each against the colour key,
  // which is set only for that case.
  const DWORD flags = state.range(0) ? DDBLT_WAIT | DDBLT_KEYSRC : DDBLT_WAIT;
  if (state.range(0)) graphics.SetColorKey(display.tile, 0, 0);
  int x = 0;
  for (auto _ : state) {
    graphics.Blit(graphics.display.backBuffer, x, 96, x + 32, 128, display.tile, 0, 0, 32, 32,
                  flags);
    // The tile steps through 20 places, 0 to 608, and 608 + 32 wraps to 0, so its right edge never
    // passes 640 and no blit needs clipping.
    x = (x + 32) % 640;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TileBlit)->ArgName("keyed")->Arg(0)->Arg(1);

void BM_FullScreenCopy(benchmark::State& state) {
  Display display(state);
  if (!display.Ok()) return;
  graphics.CreateSurface(&display.picture, 640, 480);
  for (auto _ : state) {
    graphics.Blit(graphics.display.backBuffer, 0, 0, 640, 480, display.picture, 0, 0, 640, 480,
                  DDBLT_WAIT);
  }
  // Counted at one byte a pixel, 307,200 a copy.
  state.SetBytesProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_FullScreenCopy);

void BM_GlyphStretch(benchmark::State& state) {
  Display display(state);
  if (!display.Ok()) return;
  graphics.CreateSurface(&display.font, 640, 48);
  graphics.SetColorKey(display.font, 0xFFFFFF, 0xFFFFFF);
  for (auto _ : state) {
    // A 24 x 24 cell, the third in its row, is shrunk to 20 x 20, so this takes the scaling path
    // with the key test on top.
    graphics.Blit(graphics.display.backBuffer, 100, 25, 120, 45, display.font, 48, 0, 72, 24,
                  DDBLT_WAIT | DDBLT_KEYSRC);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GlyphStretch);

void BM_StageFrame(benchmark::State& state) {
  Display display(state);
  if (!display.Ok()) return;
  graphics.CreateSurface(&display.picture, 640, 480);
  graphics.CreateSurface(&display.tile, 32, 32);
  graphics.SetColorKey(display.tile, 0, 0);
  graphics.CreateSurface(&display.font, 640, 48);
  graphics.SetColorKey(display.font, 0xFFFFFF, 0xFFFFFF);
  LPDIRECTDRAWSURFACE back = graphics.display.backBuffer;
  for (auto _ : state) {
    graphics.Blit(back, 0, 0, 640, 480, display.picture, 0, 0, 640, 480, DDBLT_WAIT);
    // The fill has to follow the full-screen copy and precede the glyphs, which lie at rows 25 to
    // 45 inside this strip.
    graphics.FillRect(back, 0, 0, 640, 64, 0xFFFFFF);
    for (int glyph = 0; glyph < 26; ++glyph) {
      const int x = 20 + glyph * 20;
      // The last glyph, 25, reads columns 600 to 624 of the 640-wide font and lands at 520 to 540.
      graphics.Blit(back, x, 25, x + 20, 45, display.font, (glyph % 26) * 24, 0,
                    (glyph % 26) * 24 + 24, 24, DDBLT_WAIT | DDBLT_KEYSRC);
    }
    for (int walker = 0; walker < 30; ++walker) {
      // The remainders scatter the sprites yet keep them whole on the screen and below the strip:
      // x stays under 608 and y within 64 to 447. Walker 17 gets x = 629 % 608 = 21 and y = 64 +
      // 901 % 384 = 197.
      const int x = (walker * 37) % 608;
      const int y = 64 + (walker * 53) % 384;
      graphics.Blit(back, x, y, x + 32, y + 32, display.tile, 0, 0, 32, 32,
                    DDBLT_WAIT | DDBLT_KEYSRC);
    }
    graphics.Flip();
  }
  // An item here is a whole frame, not a blit.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StageFrame)->Unit(benchmark::kMicrosecond);

void BM_CreateSurface(benchmark::State& state) {
  Display display(state);
  if (!display.Ok()) return;
  for (auto _ : state) {
    graphics.CreateSurface(&display.picture, static_cast<int32_t>(state.range(0)),
                           static_cast<int32_t>(state.range(1)));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CreateSurface)->Args({32, 32})->Args({640, 480});

}  // namespace

BENCHMARK_MAIN();
