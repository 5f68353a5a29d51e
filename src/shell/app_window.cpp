#include "shell/game_app.h"
#include "shell/window_proc.h"
#include "util/error_log.h"

namespace {

// "ウィンドウの作成に失敗しました。"
constexpr const char* kWindowFailed =
    "\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45\x82\xcc\x8d\xec\x90\xac\x82\xc9\x8e\xb8\x94\x73"
    "\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";
constexpr const char* kDefaultClassName = "GameApp";

}  // namespace

int GameApp::CreateAppWindow(HWND* window, HINSTANCE instance, int32_t width, int32_t height,
                             int32_t show, int32_t cursorShow) {
  if (window != nullptr) *window = nullptr;
  WNDCLASSA windowClass{};
  windowClass.style = 0;  // no class styles: no double-click messages
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = backgroundBrush != nullptr
                                  ? backgroundBrush
                                  : static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.hCursor = cursorId != 0 ? LoadCursorA(instance, MAKEINTRESOURCEA(cursorId))
                                      : LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hIcon = iconId != 0 ? LoadIconA(instance, MAKEINTRESOURCEA(iconId))
                                  : LoadIconA(nullptr, IDI_APPLICATION);
  const char* name = className != nullptr ? className : kDefaultClassName;
  windowClass.lpszClassName = name;
  UnregisterClassA(name, instance);
  if (window == nullptr || RegisterClassA(&windowClass) == 0) {
    WriteErrorLog(kWindowFailed);
    return 0;
  }
  *window = CreateWindowExA(0, name, windowTitle, windowStyle | WS_POPUP, 0, 0, width, height,
                            nullptr, nullptr, instance, nullptr);
  if (*window == nullptr) {
    WriteErrorLog(kWindowFailed);
    return 0;
  }
  if (show) {
    ShowWindow(*window, SW_SHOWDEFAULT);
    SetWindowPos(*window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  ShowCursor(cursorShow);
  return 1;
}
