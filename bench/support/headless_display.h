// What the benchmarks start from: the platform running headless and, for the drawing
// benchmarks, the display as start-up leaves it (set up by the application object and
// copied into Graphics).
#pragma once
#include <benchmark/benchmark.h>

#include <string>

#include "draw/graphics.h"
#include "platform/core/runtime.h"
#include "shell/display_setup.h"
#include "shell/game_app.h"

namespace lockstep::bench {

inline bool StartHeadless(benchmark::State& state) {
  platform::Settings settings;
  settings.driver = "headless";
  settings.windowsDir = "/tmp/lockstep-bench";
  std::string error;
  if (platform::Startup(settings, error)) return true;
  state.SkipWithError(error.c_str());
  return false;
}

class HeadlessDisplay {
 public:
  explicit HeadlessDisplay(benchmark::State& state) {
    if (!StartHeadless(state)) return;
    HWND window = nullptr;
    if (!app_.CreateAppWindow(&window, nullptr, 640, 480, 1, 0) ||
        !SetupDisplay(app_.display, window, 640, 480, 8, 0, nullptr)) {
      state.SkipWithError("no display");
      return;
    }
    app_.hwnd = window;
    graphics.display = app_.display;
    ok_ = true;
  }
  ~HeadlessDisplay() {
    graphics.display = DisplayState();
    if (app_.display.ddraw != nullptr) app_.display.ddraw->Release();
    app_.display = DisplayState();
    if (app_.hwnd != nullptr) DestroyWindow(app_.hwnd);
    app_.hwnd = nullptr;
    platform::Shutdown();
  }
  HeadlessDisplay(const HeadlessDisplay&) = delete;
  HeadlessDisplay& operator=(const HeadlessDisplay&) = delete;
  bool Ok() const { return ok_; }

 protected:
  void Fail() { ok_ = false; }

 private:
  GameApp app_;
  bool ok_ = false;
};

}  // namespace lockstep::bench
