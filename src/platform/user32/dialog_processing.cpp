// The default dialog processing (what the procedure leaves unhandled: closing is Cancel),
// and the dialog's input: the player's mouse and keys as the modal loop hands them on,
// and the script's answers. Each reaches the procedure as Windows sends it: WM_COMMAND
// from the controls and the keys, WM_CLOSE.
#include <windows.h>

#include "platform/user32/open_dialog.h"
#include "platform/user32/windows_internal.h"

namespace lockstep::platform::user32 {

LRESULT CALLBACK OpenDialog::DialogWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  OpenDialog* dialog = Of(handle);
  if (!dialog) return 0;
  INT_PTR handled = dialog->procedure_ ? dialog->procedure_(handle, message, wParam, lParam) : FALSE;
  if (handled) return handled;
  // The default dialog processing.
  switch (message) {
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(handle, WM_CLOSE, 0, 0);
      break;
    case WM_CLOSE: {
      // Closing is Cancel: its command is posted, unless a Cancel button is disabled.
      Control* cancel = dialog->ControlById(IDCANCEL);
      if (!cancel || cancel->Enabled()) {
        PostMessageA(handle, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(cancel ? cancel->handle : nullptr));
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

// What the procedure posted to the dialog meanwhile (the Cancel that closing posts)
// reaches it now; a dialog whose window is gone has ended.
void OpenDialog::Settle() {
  MSG msg;
  while (!ended_ && FindWindow(handle_) && TakeMessageFor(handle_, msg)) DispatchMessageA(&msg);
  if (!FindWindow(handle_)) End(0);
}

void OpenDialog::Command(const Control& control, int code) {
  Call(WM_COMMAND, MAKEWPARAM(control.id, code), reinterpret_cast<LPARAM>(control.handle));
}

// A command by id (Enter, Escape, the script): from its button when there is one.
void OpenDialog::CommandById(int id) {
  if (ended_) return;
  Control* control = ControlById(id);
  if (control && !control->Enabled()) return;
  Call(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control ? control->handle : nullptr));
  Settle();
}

void OpenDialog::PressDefault() {
  int index = DefaultButton();
  CommandById(index >= 0 ? controls_[static_cast<size_t>(index)].id : IDOK);
}

// The focused push button, else the first BS_DEFPUSHBUTTON, else none (Enter is IDOK).
int OpenDialog::DefaultButton() const {
  if (focus_ >= 0 && controls_[static_cast<size_t>(focus_)].IsPushButton()) return focus_;
  for (size_t i = 0; i < controls_.size(); ++i) {
    const Control& control = controls_[i];
    if (control.kind == ControlClass::Button && (control.style & 0xF) == BS_DEFPUSHBUTTON) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// The next control after from (or before it) that takes the focus, round the dialog.
int OpenDialog::NextFocus(int from, bool forward) const {
  int count = static_cast<int>(controls_.size());
  for (int step = 1; step <= count; ++step) {
    int i = from < 0 ? (forward ? step - 1 : count - step) : ((from + (forward ? step : -step)) % count + count) % count;
    if (controls_[static_cast<size_t>(i)].TakesFocus()) return i;
  }
  return -1;
}

// The topmost visible, enabled control at the point (the last one made lies on top).
int OpenDialog::ControlAt(int x, int y) const {
  for (int i = static_cast<int>(controls_.size()) - 1; i >= 0; --i) {
    const Control& control = controls_[static_cast<size_t>(i)];
    if ((control.style & WS_VISIBLE) && control.Enabled() && control.rect.Contains(x, y)) return i;
  }
  return -1;
}

void OpenDialog::MouseDown(int x, int y) {
  if (ended_) return;
  int index = ControlAt(x, y);
  if (index < 0) return;
  Control& control = controls_[static_cast<size_t>(index)];
  if (control.kind == ControlClass::ListBox) {
    focus_ = index;
    int line = LineAt(control, y);
    if (line >= 0) SelectByPlayer(control, line);
  } else if (control.IsPushButton()) {
    focus_ = index;
    pressed_ = index;
  }
  Settle();
}

void OpenDialog::MouseUp(int x, int y) {
  if (ended_) return;
  int held = pressed_;
  pressed_ = -1;
  if (held >= 0 && ControlAt(x, y) == held) Command(controls_[static_cast<size_t>(held)], BN_CLICKED);
  Settle();
}

void OpenDialog::DoubleClick(int x, int y) {
  if (ended_) return;
  int index = ControlAt(x, y);
  if (index < 0) return;
  Control& control = controls_[static_cast<size_t>(index)];
  if (control.kind != ControlClass::ListBox) {
    // A second click on a button is one more click.
    MouseDown(x, y);
    MouseUp(x, y);
    return;
  }
  int line = LineAt(control, y);
  if (line < 0) return;
  focus_ = index;
  SelectByPlayer(control, line);
  if (control.style & LBS_NOTIFY) Command(control, LBN_DBLCLK);
  Settle();
  // A double click on a line chooses it: the default button is pressed, as Enter
  // would, unless the procedure has ended the dialog on the double click itself.
  if (!ended_) PressDefault();
}

void OpenDialog::Key(uint32_t virtualKey, bool shift) {
  if (ended_) return;
  switch (virtualKey) {
    case VK_RETURN:
      PressDefault();
      return;
    case VK_ESCAPE:
      CommandById(IDCANCEL);
      return;
    case VK_TAB: {
      int next = NextFocus(focus_, !shift);
      if (next >= 0) focus_ = next;
      return;
    }
    case VK_SPACE:
      if (focus_ >= 0 && controls_[static_cast<size_t>(focus_)].IsPushButton()) {
        Command(controls_[static_cast<size_t>(focus_)], BN_CLICKED);
        Settle();
      }
      return;
    default:
      break;
  }
  if (Control* list = KeyList()) MoveSelection(*list, virtualKey);
}

void OpenDialog::Close() {
  if (ended_) return;
  Call(WM_SYSCOMMAND, SC_CLOSE, 0);
  Settle();
}

void OpenDialog::AnswerLine(int line) {
  if (ended_) return;
  for (Control& control : controls_) {
    if (control.kind != ControlClass::ListBox) continue;
    // A line the list does not have leaves none selected, as LB_SETCURSEL does.
    if (line >= 0 && line < static_cast<int>(control.lines.size())) {
      SelectByPlayer(control, line);
    } else {
      control.selection = -1;
    }
    Settle();
    break;
  }
  CommandById(IDOK);
}

void OpenDialog::AnswerOk() { CommandById(IDOK); }

void OpenDialog::AnswerCancel() { CommandById(IDCANCEL); }

}  // namespace lockstep::platform::user32
