#include "platform/user32/modal_loop.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/core/driver.h"
#include "platform/core/page.h"
#include "platform/core/runtime.h"
#include "platform/core/script.h"
#include "platform/user32/input.h"
#include "platform/user32/windows_internal.h"

namespace lockstep::platform {
namespace {

MessageBoxWatcher& BoxWatcher() {
  static MessageBoxWatcher watcher;
  return watcher;
}

DialogWatcher& ShownDialogWatcher() {
  static DialogWatcher watcher;
  return watcher;
}

}  // namespace

void WatchMessageBoxes(MessageBoxWatcher watcher) { BoxWatcher() = std::move(watcher); }
void WatchDialogs(DialogWatcher watcher) { ShownDialogWatcher() = std::move(watcher); }

}  // namespace lockstep::platform

namespace lockstep::platform::user32 {
namespace {

// Two presses this close in time and place are a double click, as Windows' defaults have
// it (GetDoubleClickTime, SM_CXDOUBLECLK).
constexpr DWORD kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 2;

// One open box or dialog and what the loop knows of it: the close button held by the
// mouse, and the last press (for double clicks).
struct Open {
  ModalDialog* dialog = nullptr;
  HWND window = nullptr;
  const MessageBoxText* box = nullptr;
  bool closeHeld = false;
  bool closePressed = false;
  bool lastWasPress = false;
  DWORD lastPressMs = 0;
  int lastPressX = 0, lastPressY = 0;
};

std::vector<Open*> openModals;  // innermost last

// A box or dialog line as the harness logs it: one line, breaks as "\n".
std::string OneLine(const std::string& text) {
  std::string line;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      line += "\\n";
    } else {
      line += c;
    }
  }
  return line;
}

DialogPicture PictureOf(const Open& open, int width, int height) {
  DialogPicture picture(open.dialog->View(), width, height);
  picture.PressClose(open.closePressed);
  return picture;
}

// A dialog opened from a dialog's procedure shows over the one that opened it.
void DrawOpenModals(std::vector<uint32_t>& argb, int width, int height) {
  for (const Open* open : openModals) PictureOf(*open, width, height).DrawOver(argb);
}

// The frame as the tests watch it: the innermost box or dialog as the display shows it.
void Watch(Open& open) {
  int width = DisplayWidth(), height = DisplayHeight();
  if (open.box) {
    if (!BoxWatcher()) return;
    // The box over the page and whatever is open beneath it.
    openModals.pop_back();
    std::vector<uint32_t> below = DisplayPicture(width, height);
    openModals.push_back(&open);
    size_t lines = 0;
    MessageBoxView(open.box->captionUtf8, open.box->textUtf8, open.box->icon, width, height, &lines);
    MessageBoxPicture shown(std::move(below), width, height, open.dialog->View(), lines);
    shown.PressClose(open.closePressed);
    BoxWatcher()(shown);
  } else if (ShownDialogWatcher()) {
    ShownDialogWatcher()(*open.dialog, PictureOf(open, width, height));
  }
}

void Answer(ModalDialog& dialog, const ScriptCommand& answer) {
  switch (answer.answer) {
    case ScriptCommand::Answer::Ok: dialog.AnswerOk(); break;
    case ScriptCommand::Answer::Line: dialog.AnswerLine(answer.line); break;
    case ScriptCommand::Answer::Cancel: dialog.AnswerCancel(); break;
  }
}

// Closed by a request from outside: as its close button would, and a dialog whose
// procedure will not close then is ended with 0.
void CloseFromOutside(ModalDialog& dialog) {
  dialog.Close();
  if (!dialog.Ended()) dialog.Abandon();
}

// One message of device input for the innermost box or dialog; true for a close request,
// which the loop leaves for the program once the box has gone.
bool Handle(Open& open, const MSG& msg) {
  ModalDialog& dialog = *open.dialog;
  DialogPicture picture = PictureOf(open, DisplayWidth(), DisplayHeight());
  const BoxRect& closeButton = picture.Window().closeButton;
  bool onClose = picture.Window().hasCloseButton && closeButton.Contains(msg.pt.x, msg.pt.y);
  int x = msg.pt.x - picture.ClientLeft(), y = msg.pt.y - picture.ClientTop();
  switch (msg.message) {
    case WM_CLOSE:
      CloseFromOutside(dialog);
      return true;
    case WM_LBUTTONDOWN: {
      bool twice = open.lastWasPress && msg.time - open.lastPressMs <= kDoubleClickMs &&
                   std::abs(msg.pt.x - open.lastPressX) <= kDoubleClickSlop &&
                   std::abs(msg.pt.y - open.lastPressY) <= kDoubleClickSlop;
      open.lastWasPress = !twice;  // a third press starts again
      open.lastPressMs = msg.time;
      open.lastPressX = msg.pt.x;
      open.lastPressY = msg.pt.y;
      if (onClose) {
        open.closeHeld = open.closePressed = true;
      } else if (twice) {
        dialog.DoubleClick(x, y);
      } else {
        dialog.MouseDown(x, y);
      }
      break;
    }
    case WM_MOUSEMOVE:
      open.closePressed = open.closeHeld && onClose;
      if (!open.closeHeld) dialog.MouseMove(x, y);
      break;
    case WM_LBUTTONUP:
      if (open.closeHeld) {
        open.closeHeld = open.closePressed = false;
        if (onClose) dialog.Close();
      } else {
        dialog.MouseUp(x, y);
      }
      break;
    case WM_KEYDOWN:
      dialog.Key(static_cast<uint32_t>(msg.wParam), KeyHeld(VK_SHIFT));
      break;
    case WM_KEYUP:
      dialog.KeyUp(static_cast<uint32_t>(msg.wParam));
      break;
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the box as its close button does.
      if (msg.wParam == VK_F4 && (msg.lParam & 0x20000000)) dialog.Close();
      break;
    default:
      break;  // the box's own: nothing of it reaches the program
  }
  return false;
}

// A box that nobody can answer and the script does not: a message box closes with OK,
// a dialog is cancelled, and one that will not close even then is ended with 0.
void LeaveUnanswered(ModalDialog& dialog, const Open& open, const Driver& driver) {
  if (open.box) {
    dialog.AnswerOk();
    return;
  }
  dialog.AnswerCancel();
  if (dialog.Ended()) return;
  std::fprintf(stderr, "lockstep: %s: the dialog %s stays open when cancelled; ending it with 0\n", driver.Name(),
               OneLine(dialog.Name()).c_str());
  dialog.Abandon();
}

}  // namespace

HWND InnermostModalWindow() {
  for (auto it = openModals.rbegin(); it != openModals.rend(); ++it) {
    if ((*it)->window) return (*it)->window;
  }
  return nullptr;
}

void RunModal(ModalDialog& dialog, HWND window, const MessageBoxText* box) {
  Driver& driver = CurrentDriver();
  const bool person = driver.Interactive();
  if (!person) {
    // Told on standard error, so that a scripted run shows what it was asked.
    if (box) {
      std::fprintf(stderr, "messagebox: %s: %s\n", OneLine(box->captionUtf8).c_str(), OneLine(box->textUtf8).c_str());
    } else {
      std::fprintf(stderr, "dialog: %s\n", OneLine(dialog.Name()).c_str());
    }
    std::fflush(stderr);
  }
  // Before the program has a window (the display dialog at start-up) a dialog opens one of
  // its own for the time it shows; a box with nowhere to show is told and closed with OK.
  bool ownWindow = false;
  if (person && !DriverWindowOpen()) {
    if (box) {
      std::fprintf(stderr, "messagebox: %s: %s\n", box->captionUtf8.c_str(), box->textUtf8.c_str());
      std::fflush(stderr);
      dialog.AnswerOk();
      return;
    }
    std::string why;
    if (!driver.OpenWindow(DisplayWidth(), DisplayHeight(), why)) {
      std::fprintf(stderr, "lockstep: the dialog %s cannot be shown (%s); cancelled\n", dialog.Name().c_str(),
                   why.c_str());
      dialog.AnswerCancel();
      if (!dialog.Ended()) dialog.Abandon();
      return;
    }
    ownWindow = true;
    driver.ShowWindow(true);
  }

  Open open;
  open.dialog = &dialog;
  open.window = window;
  open.box = box;
  openModals.push_back(&open);
  SetPageOverlay(DrawOpenModals);
  // The box has the system's arrow, whatever the program's pointer was.
  driver.SetPointerImage(nullptr);
  driver.ShowPointer(true);

  driver.Present();  // shown at once; then at the display's refresh while it waits

  ScriptCommand answer;
  bool answerWaiting = Script().TakeAnswer(answer);
  bool closeAsked = false;
  while (!dialog.Ended()) {
    if (answerWaiting && driver.Microseconds() >= answer.timeMs * 1000) {
      Answer(dialog, answer);
      answerWaiting = !dialog.Ended() && Script().TakeAnswer(answer);
      continue;
    }
    if (!answerWaiting && !person) {
      LeaveUnanswered(dialog, open, driver);
      break;
    }
    if (QuitWaiting()) {
      CloseFromOutside(dialog);  // the quit stays for the program's loop
      break;
    }
    Watch(open);
    driver.WaitForInput(answerWaiting ? answer.timeMs * 1000 : UINT64_MAX);
    MSG msg;
    while (!dialog.Ended() && TakeInput(msg)) closeAsked = Handle(open, msg) || closeAsked;
  }

  openModals.pop_back();
  if (openModals.empty()) SetPageOverlay(nullptr);
  if (closeAsked) PostClose();
  if (ownWindow) {
    driver.CloseWindow();
    return;
  }
  if (openModals.empty()) ShowProgramPointer();
  driver.Present();
}

}  // namespace lockstep::platform::user32
