// What the text and mosaic effects cost on the headless display, per call once the
// first has run: the stage's countdown digit, the stage-clear bonus line, the ending's
// mosaic at its coarsest; and, for the bitmaps, loading the whole picture sheet.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/headless_display.h"

namespace {

// The display as start-up leaves it, with a palette of 256 distinct colours taken from
// a picture file as start-up takes it from ".\Image.bmp".
class Display : public lockstep::bench::HeadlessDisplay {
 public:
  explicit Display(benchmark::State& state) : HeadlessDisplay(state) {
    if (!Ok()) return;
    if (!WritePicture(kPicture, 8) || !WritePicture(kTrueColourPicture, 24) ||
        !graphics.SetPaletteFromBitmap(graphics.display.primary, kPicture, nullptr)) {
      state.SkipWithError("no picture");
      Fail();
    }
  }
  ~Display() {
    if (surface != nullptr) surface->Release();
    std::remove(kPicture);
    std::remove(kTrueColourPicture);
  }

  static constexpr const char* kPicture = "/tmp/lockstep-bench-picture.bmp";
  static constexpr const char* kTrueColourPicture = "/tmp/lockstep-bench-picture24.bmp";
  LPDIRECTDRAWSURFACE surface = nullptr;

 private:
  // A 640 x 480 bottom-up BMP of 8 bits (colour i: red i, green 255 - i, blue 3i) or 24.
  static bool WritePicture(const char* path, int bits) {
    int stride = 640 * bits / 8;
    uint32_t tableSize = bits == 8 ? 1024 : 0;
    uint32_t offset = 54 + tableSize, size = offset + static_cast<uint32_t>(stride) * 480;
    std::vector<uint8_t> file(size, 0);
    auto put32 = [&file](size_t at, uint32_t value) {
      for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, size);
    put32(10, offset);
    put32(14, 40);
    put32(18, 640);
    put32(22, 480);
    file[26] = 1;
    file[28] = static_cast<uint8_t>(bits);
    for (uint32_t i = 0; i < tableSize / 4; ++i) {
      file[54 + 4 * i] = static_cast<uint8_t>(3 * i);
      file[55 + 4 * i] = static_cast<uint8_t>(255 - i);
      file[56 + 4 * i] = static_cast<uint8_t>(i);
    }
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        uint8_t index = static_cast<uint8_t>((x / 8 + y / 8 * 5) & 0xFF);
        uint8_t* pixel = &file[offset + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * bits / 8];
        if (bits == 8) {
          pixel[0] = index;
        } else {
          pixel[0] = static_cast<uint8_t>(3 * index + 1);
          pixel[1] = static_cast<uint8_t>(255 - index);
          pixel[2] = index;
        }
      }
    }
    std::FILE* out = std::fopen(path, "wb");
    if (!out) return false;
    bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && written;
  }
};

void BM_CountdownDigit(benchmark::State& state) {
  Display display(state);
  if (!display.Ok()) return;
  char digit[2] = {'9', 0};
  graphics.DrawText(graphics.display.backBuffer, digit, 280, 160, 170, 0x0000FF, 1);
  int frame = 0;
  for (auto _ : state) {
    digit[0] = static_cast<char>('0' + frame++ % 10);
    benchmark::DoNotOptimize(graphics.DrawText(graphics.display.backBuffer, digit, 280, 160, 170, 0x0000FF, 1));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CountdownDigit)->Unit(benchmark::kMicrosecond);

void BM_BonusLine(benchmark::State& state) {
  Display display(state);
  if (!display.Ok()) return;
  char line[32];
  std::snprintf(line, sizeof line, "TIME BONUS:%06d", 12500);
  graphics.DrawText(graphics.display.backBuffer, line, 180, 330, 30, 0xFFFFFF, 3);
  for (auto _ : state) {
    benchmark::DoNotOptimize(graphics.DrawText(graphics.display.backBuffer, line, 180, 330, 30, 0xFFFFFF, 3));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BonusLine)->Unit(benchmark::kMicrosecond);

void BM_MosaicLevel20(benchmark::State& state) {
  Display display(state);
  if (!display.Ok()) return;
  graphics.MosaicSurface(graphics.display.backBuffer, 20);
  for (auto _ : state) graphics.MosaicSurface(graphics.display.backBuffer, 20);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MosaicLevel20)->Unit(benchmark::kMicrosecond);

// The title picture: a whole 640 x 480 load, through GDI, into a surface that exists.
void BM_LoadWholePicture(benchmark::State& state) {
  Display display(state);
  if (!display.Ok()) return;
  const char* file = state.range(0) == 8 ? Display::kPicture : Display::kTrueColourPicture;
  graphics.CreateSurface(&display.surface, 640, 480);
  graphics.LoadBitmapInto(&display.surface, 0, 0, 640, 480, file, 0, 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(graphics.LoadBitmapInto(&display.surface, 0, 0, 640, 480, file, 0, 0));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadWholePicture)->ArgName("bits")->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
