// What the parts of USER32 share: the live windows and the main window's message queue.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "platform/core/page.h"

namespace lockstep::platform::user32 {

struct Window {
  WNDPROC procedure = nullptr;
  std::string className;
  std::string title;
  HINSTANCE instance = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;  // WS_EX_TOPMOST aside: that is topmost
  int width = 0;
  int height = 0;
  bool visible = false;
  bool topmost = false;
  bool everShown = false;
  // A dialog and its controls (user32/open_dialog.h) are windows too, so that every window
  // call reaches them; they never become the main window.
  bool dialog = false;
  HWND parent = nullptr;  // a control's dialog
  int controlId = 0;
};

Window* FindWindow(HWND handle);  // null for a handle that is not a live window
HWND MainWindow();                // the first live top-level window that is no dialog, or null
// Adds a window made by the dialog manager (no class, no WM_CREATE, no driver window).
HWND AddWindow(std::unique_ptr<Window> window);
// Takes the first waiting message for the window or its controls, without polling the
// driver (a dialog's own posted messages, taken while the dialog runs).
bool TakeMessageFor(HWND window, MSG& msg);
void ForgetMessagesFor(HWND handle);
// Takes the first waiting message of device input (the driver's or the script's), for
// whatever window it was posted to: a modal loop's input.
bool TakeInput(MSG& msg);
// PostQuitMessage has been called and the quit not taken yet.
bool QuitWaiting();
// The key is down, as the input posted so far has it.
bool KeyHeld(uint32_t virtualKey);
// The driver shows the program's window (made by its first top-level window).
bool DriverWindowOpen();
// The innermost dialog the modal loop runs (user32/modal_loop.cpp), or null: input goes
// to its window while the program has no main window.
HWND InnermostModalWindow();
// The pointer as the program set it (SetCursor, ShowCursor), given to the driver again.
void ShowProgramPointer();
void ResetQueue();

// The picture behind a cursor or icon handle loaded from resources; null for the system
// ones and for what is no such handle.
const platform::PointerImage* PictureOf(HICON icon);

}  // namespace lockstep::platform::user32
