// The message queue. Input from the driver and the script is posted here; sent messages
// (activation) reach the window procedure at once, inside the message call that polled.
#include <algorithm>
#include <deque>
#include <iterator>

#include "platform/core/clock.h"
#include "platform/core/driver.h"
#include "platform/user32/input.h"
#include "platform/core/runtime.h"
#include "platform/user32/windows_internal.h"

namespace lockstep::platform::user32 {
namespace {

// A waiting message, and whether it is device input (from the driver or the script) rather
// than a message the program posted.
struct Waiting {
  MSG msg;
  bool input;
};

std::deque<Waiting> queue;
bool quitPosted = false;
int quitCode = 0;
int pointerX = 0;
int pointerY = 0;
WPARAM buttonState = 0;
bool keysDown[256] = {};

// lParam of a key message: the repeat count in bits 0-15, the key's previous state in
// bit 30 (set on an auto-repeat).
constexpr LPARAM kRepeatCountMask = 0xFFFF;
constexpr LPARAM kWasDown = 0x40000000;

// The keyboard messages run from WM_KEYDOWN (0x100) to WM_SYSDEADCHAR (0x107); those with
// bit 1 set are characters (WM_CHAR, WM_DEADCHAR, WM_SYSCHAR, WM_SYSDEADCHAR), the others
// keystrokes (WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP).
bool IsKeyboardMessage(UINT message) { return message >= WM_KEYDOWN && message <= WM_KEYDOWN + 7; }
bool IsCharacterMessage(UINT message) { return IsKeyboardMessage(message) && (message & 2) != 0; }

// An auto-repeat that the program has not caught up with is counted in the waiting
// message, as Windows counts it, so that a held key never grows the queue. The repeat
// joins the newest keystroke (for a key message) or the newest keyboard message (for a
// character) when that is a repeat of the same key or character; otherwise it is posted.
bool CountInWaitingRepeat(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if ((lParam & kWasDown) == 0) return false;  // a first press is always a message of its own
  bool character = IsCharacterMessage(message);
  for (auto it = queue.rbegin(); it != queue.rend(); ++it) {
    MSG& waiting = it->msg;
    if (waiting.hwnd != window || !IsKeyboardMessage(waiting.message)) continue;
    if (!character && IsCharacterMessage(waiting.message)) continue;
    if (waiting.message != message || waiting.wParam != wParam || (waiting.lParam & kWasDown) == 0) return false;
    LPARAM count = (waiting.lParam & kRepeatCountMask) + (lParam & kRepeatCountMask);
    if (count > kRepeatCountMask) return false;
    waiting.lParam = (waiting.lParam & ~kRepeatCountMask) | count;
    return true;
  }
  return false;
}

bool Matches(const MSG& msg, HWND window, UINT low, UINT high) {
  if (window && msg.hwnd != window) return false;
  if (low == 0 && high == 0) return true;
  return msg.message >= low && msg.message <= high;
}

void Append(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool input) {
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = lockstep::platform::IsStarted() ? lockstep::platform::SystemMilliseconds() : 0;
  msg.pt = POINT{pointerX, pointerY};
  queue.push_back({msg, input});
}

void Post(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = MainWindow();
  if (!window) window = InnermostModalWindow();  // a dialog before the program's window
  if (!window) return;  // input with no window to go to is lost, as on Windows
  if (CountInWaitingRepeat(window, message, wParam, lParam)) return;
  Append(window, message, wParam, lParam, true);
}

void Poll() {
  if (lockstep::platform::IsStarted()) lockstep::platform::CurrentDriver().Poll();
}

// Takes the first matching message. A pending quit comes, as on Windows, once none of the
// messages the program posted is left, ahead of device input still waiting: a held key
// can never keep the program from ending.
bool Take(LPMSG msg, HWND window, UINT low, UINT high, bool remove) {
  auto first = queue.end();
  bool postedWaiting = false;
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!Matches(it->msg, window, low, high)) continue;
    if (first == queue.end()) first = it;
    if (!it->input) {
      postedWaiting = true;
      break;
    }
  }
  if (quitPosted && !postedWaiting) {
    *msg = MSG{};
    msg->message = WM_QUIT;
    msg->wParam = static_cast<WPARAM>(quitCode);
    if (remove) quitPosted = false;
    return true;
  }
  if (first == queue.end()) return false;
  *msg = first->msg;
  if (remove) queue.erase(first);
  return true;
}

}  // namespace

void ForgetMessagesFor(HWND handle) {
  for (auto it = queue.begin(); it != queue.end();) {
    it = it->msg.hwnd == handle ? queue.erase(it) : it + 1;
  }
}

bool TakeInput(MSG& msg) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!it->input) continue;
    msg = it->msg;
    queue.erase(it);
    return true;
  }
  return false;
}

bool QuitWaiting() { return quitPosted; }

bool KeyHeld(uint32_t virtualKey) { return keysDown[virtualKey & 0xFF]; }

bool TakeMessageFor(HWND handle, MSG& msg) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    HWND to = it->msg.hwnd;
    Window* window = FindWindow(to);
    if (to != handle && !(window && window->parent == handle)) continue;
    msg = it->msg;
    queue.erase(it);
    return true;
  }
  return false;
}

void ResetQueue() {
  queue.clear();
  quitPosted = false;
  quitCode = 0;
  pointerX = pointerY = 0;
  buttonState = 0;
  std::fill(std::begin(keysDown), std::end(keysDown), false);
}

}  // namespace lockstep::platform::user32

namespace lockstep::platform {

void PostPointerMove(int x, int y) {
  using namespace lockstep::platform::user32;
  pointerX = x;
  pointerY = y;
  Post(WM_MOUSEMOVE, buttonState, MAKELPARAM(x, y));
}

void PostButton(MouseButton button, bool down) {
  using namespace lockstep::platform::user32;
  WPARAM bit = button == MouseButton::Left ? MK_LBUTTON : MK_RBUTTON;
  buttonState = down ? (buttonState | bit) : (buttonState & ~bit);
  UINT message = button == MouseButton::Left ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP)
                                             : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
  Post(message, buttonState, MAKELPARAM(pointerX, pointerY));
}

void PostKey(uint32_t virtualKey, bool down) {
  using namespace lockstep::platform::user32;
  // lParam: repeat count 1; bit 30 the previous state; bit 31 the transition.
  bool& held = keysDown[virtualKey & 0xFF];
  LPARAM lParam = down ? (held ? kWasDown | 1 : 1) : static_cast<LPARAM>(0xC0000001u);
  held = down;
  Post(down ? WM_KEYDOWN : WM_KEYUP, virtualKey, lParam);
}

void PostSystemKey(uint32_t virtualKey, bool down, bool altDown) {
  using namespace lockstep::platform::user32;
  // lParam as for the other keys, with the context code (bit 29) set while Alt is down.
  constexpr LPARAM kAltDown = 0x20000000;
  bool& held = keysDown[virtualKey & 0xFF];
  LPARAM lParam = down ? (held ? kWasDown | 1 : 1) : static_cast<LPARAM>(0xC0000001u);
  if (altDown) lParam |= kAltDown;
  held = down;
  Post(down ? WM_SYSKEYDOWN : WM_SYSKEYUP, virtualKey, lParam);
}

void PostClose() { lockstep::platform::user32::Post(WM_CLOSE, 0, 0); }

void PostActivation(bool active) {
  HWND window = lockstep::platform::user32::MainWindow();
  if (window) SendMessageA(window, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
}

}  // namespace lockstep::platform

BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  lockstep::platform::user32::Poll();
  return lockstep::platform::user32::Take(msg, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
  using namespace lockstep::platform::user32;
  if (!msg) return -1;
  bool polled = false;
  while (!Take(msg, window, filterMin, filterMax, true)) {
    if (!lockstep::platform::IsStarted()) return -1;
    if (!polled) {
      Poll();
      polled = true;
    } else {
      lockstep::platform::CurrentDriver().WaitForInput();
    }
  }
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN) return FALSE;
  WPARAM code = msg->wParam;
  WPARAM character = 0;
  if (code >= 'A' && code <= 'Z') {
    character = code - 'A' + 'a';
  } else if ((code >= '0' && code <= '9') || code == VK_SPACE || code == VK_RETURN || code == VK_ESCAPE ||
             code == VK_BACK || code == VK_TAB) {
    character = code;
  }
  if (!character) return FALSE;
  if (!lockstep::platform::user32::CountInWaitingRepeat(msg->hwnd, WM_CHAR, character, msg->lParam)) {
    PostMessageA(msg->hwnd, WM_CHAR, character, msg->lParam);
  }
  return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  lockstep::platform::user32::Window* window = lockstep::platform::user32::FindWindow(msg->hwnd);
  if (!window || !window->procedure) return 0;
  return window->procedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace lockstep::platform::user32;
  if (window && !FindWindow(window)) return FALSE;
  Append(window, message, wParam, lParam, false);
  return TRUE;
}

LRESULT WINAPI SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  lockstep::platform::user32::Window* window = lockstep::platform::user32::FindWindow(handle);
  if (!window || !window->procedure) return 0;
  return window->procedure(handle, message, wParam, lParam);
}

VOID WINAPI PostQuitMessage(int exitCode) {
  lockstep::platform::user32::quitPosted = true;
  lockstep::platform::user32::quitCode = exitCode;
}
