#include "shell/device_dialog.h"
#include "shell/display_setup.h"
#include "shell/game_app.h"
#include "util/error_log.h"

namespace {

// "アプリケーションの初期化に失敗しました。"
constexpr const char* kAppFailed =
    "\x83\x41\x83\x76\x83\x8a\x83\x50\x81\x5b\x83\x56\x83\x87\x83\x93\x82\xcc\x8f\x89\x8a\xfa"
    "\x89\xbb\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";

}  // namespace

int GameApp::Run(HINSTANCE instance, int32_t width, int32_t height, int32_t bitsPerPixel,
                 int32_t withDeviceDialog, int32_t windowed) {
  GUID chosen{};
  GUID* device = nullptr;  // the primary display driver
  if (withDeviceDialog) {
    if (deviceDialog == nullptr || !deviceDialog(nullptr, instance, &chosen)) return FailRun();
    device = &chosen;
  }
  if (windowed) windowStyle = WS_OVERLAPPEDWINDOW;
  if (!CreateAppWindow(&hwnd, instance, width, height, 1, 0)) return FailRun();
  if (!SetupDisplay(display, hwnd, width, height, bitsPerPixel, windowed, device)) {
    return FailRun();
  }

  for (;;) {
    MSG message{};
    if (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!GetMessageA(&message, nullptr, 0, 0)) break;  // WM_QUIT
      TranslateMessage(&message);
      if (DispatchMessageA(&message) == -1) break;
    }
    // The state's slot is filled before Run (state 0) and by SetState for every later one;
    // a program that registered nothing still handles its messages and can be closed.
    if (currentState >= 0 && currentState < STATE_COUNT && handlers[currentState] != nullptr) {
      handlers[currentState]();
    }
  }

  // The surfaces, palette, clipper and gamma control end with the DirectDraw object.
  if (display.ddraw != nullptr) {
    display.ddraw->Release();
    display.ddraw = nullptr;
  }
  if (hwnd != nullptr) DestroyWindow(hwnd);
  hwnd = nullptr;
  return 1;
}

int GameApp::FailRun() {
  ShowCursor(TRUE);
  if (hwnd != nullptr) {
    DestroyWindow(hwnd);
    hwnd = nullptr;
  }
  WriteErrorLog(kAppFailed);
  return 0;
}
