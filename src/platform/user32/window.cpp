// Window classes and windows. The first window is the one the driver shows.
#include <strings.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/driver.h"
#include "platform/core/runtime.h"
#include "platform/user32/windows_internal.h"

namespace lockstep::platform::user32 {
namespace {

struct ClassKey {
  std::string name;  // ASCII letter case folded: class names are not case-sensitive
  HINSTANCE instance;
  bool operator<(const ClassKey& other) const {
    return name != other.name ? name < other.name : instance < other.instance;
  }
};

std::map<ClassKey, WNDCLASSA> classes;
std::vector<std::unique_ptr<Window>> windows;
ATOM nextAtom = 0xC000;
bool driverWindowOpen = false;

std::string Fold(LPCSTR name) {
  std::string folded = name ? name : "";
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

HWND HandleOf(Window* window) { return reinterpret_cast<HWND>(window); }

}  // namespace

bool DriverWindowOpen() { return driverWindowOpen; }

namespace {

void ResetWindows() {
  if (driverWindowOpen && lockstep::platform::IsStarted()) lockstep::platform::CurrentDriver().CloseWindow();
  driverWindowOpen = false;
  windows.clear();
  classes.clear();
  ResetQueue();
}

}  // namespace

Window* FindWindow(HWND handle) {
  for (const auto& window : windows) {
    if (HandleOf(window.get()) == handle) return window.get();
  }
  return nullptr;
}

HWND MainWindow() {
  for (const auto& window : windows) {
    if (!window->dialog && !window->parent) return HandleOf(window.get());
  }
  return nullptr;
}

HWND AddWindow(std::unique_ptr<Window> window) {
  HWND handle = HandleOf(window.get());
  windows.push_back(std::move(window));
  return handle;
}

}  // namespace lockstep::platform::user32

using lockstep::platform::user32::Window;

ATOM WINAPI RegisterClassA(const WNDCLASSA* wndClass) {
  using namespace lockstep::platform::user32;
  if (!wndClass || !wndClass->lpszClassName || !wndClass->lpfnWndProc || IS_INTRESOURCE(wndClass->lpszClassName)) {
    return 0;
  }
  lockstep::platform::RegisterResetHook(ResetWindows);
  ClassKey classKey{Fold(wndClass->lpszClassName), wndClass->hInstance};
  if (classes.count(classKey)) return 0;  // ERROR_CLASS_ALREADY_EXISTS
  classes[classKey] = *wndClass;
  return nextAtom++;
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
  using namespace lockstep::platform::user32;
  if (!className || IS_INTRESOURCE(className)) return FALSE;
  auto found = classes.find(ClassKey{Fold(className), instance});
  if (found == classes.end()) return FALSE;
  for (const auto& window : windows) {
    if (Fold(window->className.c_str()) == found->first.name && window->instance == instance) return FALSE;
  }
  classes.erase(found);
  return TRUE;
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  using namespace lockstep::platform::user32;
  namespace platform = lockstep::platform;
  (void)x, (void)y, (void)parent, (void)menu, (void)param;
  if (platform::FaultActive(platform::Fault::Window)) {
    platform::ReportFailure("CreateWindowExA", "no window (fault 'window')");
    return nullptr;
  }
  if (!className || IS_INTRESOURCE(className)) return nullptr;
  auto found = classes.find(ClassKey{Fold(className), instance});
  if (found == classes.end()) {
    platform::ReportFailure("CreateWindowExA", std::string("no window class '") + className + "'");
    return nullptr;
  }
  if (!MainWindow() && platform::IsStarted()) {
    std::string why;
    if (!platform::CurrentDriver().OpenWindow(width, height, why)) {
      platform::ReportFailure("CreateWindowExA", why);
      return nullptr;
    }
    driverWindowOpen = true;
    // The class icon becomes the window's (the system's own icon: the driver's default).
    if (const platform::PointerImage* icon = PictureOf(found->second.hIcon)) {
      platform::CurrentDriver().SetWindowIcon(icon);
    }
  }
  auto window = std::make_unique<Window>();
  window->procedure = found->second.lpfnWndProc;
  window->className = className;
  window->title = windowName ? windowName : "";
  window->instance = instance;
  window->style = style;
  window->exStyle = exStyle & ~DWORD{WS_EX_TOPMOST};
  window->topmost = (exStyle & WS_EX_TOPMOST) != 0;
  window->width = width;
  window->height = height;
  HWND handle = reinterpret_cast<HWND>(window.get());
  windows.push_back(std::move(window));
  if (SendMessageA(handle, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
  return handle;
}

BOOL WINAPI ShowWindow(HWND handle, int command) {
  using namespace lockstep::platform::user32;
  Window* window = FindWindow(handle);
  if (!window) return FALSE;
  BOOL wasVisible = window->visible ? TRUE : FALSE;
  window->visible = command != SW_HIDE;
  if (handle == MainWindow() && lockstep::platform::IsStarted()) {
    lockstep::platform::CurrentDriver().ShowWindow(window->visible);
  }
  if (window->visible && !window->everShown) {
    // A window shown for the first time is sized and becomes the active one.
    window->everShown = true;
    SendMessageA(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(window->width, window->height));
    SendMessageA(handle, WM_ACTIVATE, WA_ACTIVE, 0);
  }
  return wasVisible;
}

BOOL WINAPI SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  using namespace lockstep::platform::user32;
  (void)x, (void)y;
  Window* window = FindWindow(handle);
  if (!window) return FALSE;
  if (insertAfter == HWND_TOPMOST) window->topmost = true;
  if (insertAfter == HWND_NOTOPMOST) window->topmost = false;
  if (!(flags & SWP_NOSIZE)) {
    window->width = cx;
    window->height = cy;
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(handle, SW_SHOW);
  return TRUE;
}

BOOL WINAPI DestroyWindow(HWND handle) {
  using namespace lockstep::platform::user32;
  if (!FindWindow(handle)) return FALSE;
  bool wasMain = handle == MainWindow();
  SendMessageA(handle, WM_DESTROY, 0, 0);
  ForgetMessagesFor(handle);
  for (auto it = windows.begin(); it != windows.end(); ++it) {
    if (reinterpret_cast<HWND>(it->get()) == handle) {
      windows.erase(it);
      break;
    }
  }
  if (wasMain && driverWindowOpen && lockstep::platform::IsStarted()) {
    lockstep::platform::CurrentDriver().CloseWindow();
    driverWindowOpen = false;
  }
  return TRUE;
}

BOOL WINAPI IsWindow(HWND handle) { return lockstep::platform::user32::FindWindow(handle) ? TRUE : FALSE; }

BOOL WINAPI IsWindowVisible(HWND handle) {
  const Window* window = lockstep::platform::user32::FindWindow(handle);
  return window && window->visible ? TRUE : FALSE;
}

// The styles as Windows keeps them: WS_VISIBLE follows ShowWindow, WS_EX_TOPMOST follows
// SetWindowPos.
LONG WINAPI GetWindowLongA(HWND handle, int index) {
  const Window* window = lockstep::platform::user32::FindWindow(handle);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWL_STYLE:
      return static_cast<LONG>((window->style & ~DWORD{WS_VISIBLE}) | (window->visible ? DWORD{WS_VISIBLE} : 0));
    case GWL_EXSTYLE:
      return static_cast<LONG>(window->exStyle | (window->topmost ? DWORD{WS_EX_TOPMOST} : 0));
    default:
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

int WINAPI GetClassNameA(HWND handle, LPSTR className, int size) {
  const Window* window = lockstep::platform::user32::FindWindow(handle);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!className || size <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Cut to fit, always terminated; the count leaves the terminator out.
  size_t length = std::min(window->className.size(), static_cast<size_t>(size - 1));
  window->className.copy(className, length);
  className[length] = '\0';
  return static_cast<int>(length);
}

BOOL WINAPI GetClientRect(HWND handle, LPRECT rect) {
  const Window* window = lockstep::platform::user32::FindWindow(handle);
  if (!window || !rect) {
    SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = RECT{0, 0, window->width, window->height};
  return TRUE;
}

// The first top-level window of the class (any, when null) and title (any, when null);
// class names match whatever their letter case. Classes named by their atom are not kept.
HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName) {
  using namespace lockstep::platform::user32;
  if (className && IS_INTRESOURCE(className)) return nullptr;
  for (const auto& window : windows) {
    if (className && Fold(className) != Fold(window->className.c_str())) continue;
    if (windowName && window->title != windowName) continue;
    return HandleOf(window.get());
  }
  return nullptr;
}

namespace lockstep::platform::user32 {
namespace {

// The system keys' default handling: Alt+F4 asks the window to close, through the system
// command as on Windows; every other system key (Alt alone, F10, Alt+Enter) does nothing.
void DefaultSystemKey(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  constexpr LPARAM kAltDown = static_cast<LPARAM>(1u << 29);
  if (message == WM_SYSKEYDOWN && wParam == VK_F4 && (lParam & kAltDown) && (lParam & 0x40000000) == 0) {
    SendMessageA(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) SendMessageA(handle, WM_CLOSE, 0, 0);
}

}  // namespace
}  // namespace lockstep::platform::user32

LRESULT WINAPI DefWindowProcA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) DestroyWindow(handle);
  lockstep::platform::user32::DefaultSystemKey(handle, message, wParam, lParam);
  return 0;
}
