// Modal dialogs from templates: DialogBoxIndirectParamA and the dialog manager behind
// it. The dialog and each of its controls are windows (so that SendMessageA, IsWindow
// and GetDlgItem reach them); the dialog procedure is called as Windows calls it
// (WM_INITDIALOG, WM_COMMAND from the controls and the keys, WM_CLOSE), and what it
// leaves unhandled gets the default dialog processing. The driver shows the dialog and
// hands it the player's input or the script's answers (core/dialog.h).
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/codepage.h"
#include "platform/core/dialog.h"
#include "platform/user32/modal_loop.h"
#include "platform/core/resources.h"
#include "platform/core/runtime.h"
#include "platform/user32/dialog_template.h"
#include "platform/user32/dialog_units.h"
#include "platform/user32/windows_internal.h"

namespace lockstep::platform::user32 {
namespace {

struct Control {
  HWND handle = nullptr;
  int id = 0;
  ControlClass kind = ControlClass::Static;
  uint32_t style = 0;
  DialogRect rect;
  std::string textUtf8;
  // A list box's lines (code page 932, as the program gave them) and its state.
  std::vector<std::string> lines;
  int selection = -1;
  int topLine = 0;

  bool IsPushButton() const { return kind == ControlClass::Button && (style & 0xF) <= BS_DEFPUSHBUTTON; }
  bool Enabled() const { return (style & WS_DISABLED) == 0; }
  bool TakesFocus() const { return (style & WS_TABSTOP) && Enabled() && (style & WS_VISIBLE); }
};

class OpenDialog;
std::vector<OpenDialog*> openDialogs;  // innermost last

// A button's label without its mnemonic marks ("&OK" shows as "OK", "&&" as "&").
std::string WithoutMnemonics(const std::string& text) {
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

class OpenDialog final : public ModalDialog {
 public:
  OpenDialog(std::string name, DLGPROC procedure) : name_(std::move(name)), procedure_(procedure) {}

  ~OpenDialog() override {
    // WM_DESTROY reaches the dialog first, then the controls go.
    if (handle_ && FindWindow(handle_)) DestroyWindow(handle_);
    for (Control& control : controls_) {
      if (FindWindow(control.handle)) DestroyWindow(control.handle);
    }
    openDialogs.erase(std::remove(openDialogs.begin(), openDialogs.end(), this), openDialogs.end());
  }

  // Makes the dialog's windows from the template; false (with the error for
  // GetLastError) for a control of a class that does not exist here.
  bool Build(const DialogTemplate& dialog, HINSTANCE instance, DWORD& error) {
    // Every class is known before any window is made: a dialog refused leaves nothing.
    ControlClass known;
    bool classesKnown = dialog.windowClass.Empty();  // only the system's dialog class exists
    for (const DialogItem& item : dialog.items) classesKnown = classesKnown && PredefinedClass(item.windowClass, known);
    if (!classesKnown) {
      error = ERROR_CANNOT_FIND_WND_CLASS;
      return false;
    }
    units_ = UnitsFor(dialog);
    auto window = std::make_unique<Window>();
    window->procedure = &OpenDialog::DialogWindowProc;
    window->className = "#32770";  // the system's dialog class
    caption_ = Utf16ToUtf8(dialog.title.text);
    // Window titles are kept as the program's own texts are, in code page 932.
    ConvertText("CP932", "UTF-8", caption_.data(), caption_.size(), 1, "?", false, window->title);
    window->instance = instance;
    window->style = dialog.style;
    window->exStyle = dialog.exStyle;
    window->width = units_.PixelsX(dialog.cx);
    window->height = units_.PixelsY(dialog.cy);
    window->dialog = true;
    closeButton_ = (dialog.style & WS_SYSMENU) != 0;
    clientWidth_ = window->width;
    clientHeight_ = window->height;
    handle_ = AddWindow(std::move(window));
    openDialogs.push_back(this);

    for (const DialogItem& item : dialog.items) {
      ControlClass kind = ControlClass::Static;
      PredefinedClass(item.windowClass, kind);
      Control control;
      control.id = static_cast<int>(item.id & 0xFFFF);
      control.kind = kind;
      control.style = item.style;
      int left = units_.PixelsX(item.x), top = units_.PixelsY(item.y);
      control.rect = DialogRect{left, top, left + units_.PixelsX(item.cx), top + units_.PixelsY(item.cy)};
      if (!item.title.isOrdinal) control.textUtf8 = Utf16ToUtf8(item.title.text);
      auto child = std::make_unique<Window>();
      child->procedure = kind == ControlClass::ListBox ? &OpenDialog::ListBoxProc : &OpenDialog::ControlProc;
      static const char* const kClassNames[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
      child->className = kClassNames[static_cast<int>(kind) - 0x80];
      child->title = control.textUtf8;
      child->instance = instance;
      child->style = item.style;
      child->exStyle = item.exStyle;
      child->width = control.rect.right - control.rect.left;
      child->height = control.rect.bottom - control.rect.top;
      child->visible = (item.style & WS_VISIBLE) != 0;
      child->parent = handle_;
      child->controlId = control.id;
      control.handle = AddWindow(std::move(child));
      controls_.push_back(std::move(control));
    }
    return true;
  }

  // WM_INITDIALOG with the control that gets the focus; then, unless the procedure
  // ended the dialog there, the modal loop runs it.
  INT_PTR Run(LPARAM initParam) {
    focus_ = NextFocus(-1, true);
    HWND first = focus_ >= 0 ? controls_[static_cast<size_t>(focus_)].handle : nullptr;
    Call(WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    Settle();  // what the procedure posted to itself there comes first
    if (!ended_) RunModal(*this, handle_, nullptr);
    return result_;
  }

  HWND Handle() const { return handle_; }
  void End(INT_PTR result) {
    if (ended_) return;
    ended_ = true;
    result_ = result;
  }

  Control* ControlById(int id) {
    for (Control& control : controls_) {
      if (control.id == id) return &control;
    }
    return nullptr;
  }
  Control* ControlByHandle(HWND handle) {
    for (Control& control : controls_) {
      if (control.handle == handle) return &control;
    }
    return nullptr;
  }

  // ---- ModalDialog ----

  const std::string& Name() const override { return name_; }
  bool Ended() const override { return ended_; }

  DialogView View() const override {
    DialogView view;
    view.captionUtf8 = caption_;
    view.clientWidth = clientWidth_;
    view.clientHeight = clientHeight_;
    view.fontPixels = units_.fontPixels;
    view.closeButton = closeButton_;
    int defaultButton = DefaultButton();
    for (size_t i = 0; i < controls_.size(); ++i) {
      const Control& control = controls_[i];
      if (!(control.style & WS_VISIBLE)) continue;
      DialogControlView shown;
      shown.id = control.id;
      shown.rect = control.rect;
      shown.enabled = control.Enabled();
      shown.focused = static_cast<int>(i) == focus_;
      switch (control.kind) {
        case ControlClass::Button:
          shown.kind = control.IsPushButton() ? DialogControlView::Kind::PushButton : DialogControlView::Kind::Other;
          shown.textUtf8 = WithoutMnemonics(control.textUtf8);
          shown.isDefault = static_cast<int>(i) == defaultButton;
          shown.pressed = static_cast<int>(i) == pressed_;
          break;
        case ControlClass::Static:
          shown.kind = DialogControlView::Kind::Text;
          shown.textUtf8 = WithoutMnemonics(control.textUtf8);
          break;
        case ControlClass::Edit:
          shown.kind = DialogControlView::Kind::Edit;
          shown.textUtf8 = control.textUtf8;
          break;
        case ControlClass::ListBox:
          shown.kind = DialogControlView::Kind::ListBox;
          for (const std::string& line : control.lines) shown.linesUtf8.push_back(Cp932ToUtf8(line));
          shown.selection = control.selection;
          shown.topLine = control.topLine;
          shown.lineHeight = units_.lineHeight;
          break;
        default:
          break;
      }
      view.controls.push_back(std::move(shown));
    }
    return view;
  }

  void MouseDown(int x, int y) override {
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

  void MouseUp(int x, int y) override {
    if (ended_) return;
    int held = pressed_;
    pressed_ = -1;
    if (held >= 0 && ControlAt(x, y) == held) Command(controls_[static_cast<size_t>(held)], BN_CLICKED);
    Settle();
  }

  void DoubleClick(int x, int y) override {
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

  void Key(uint32_t virtualKey, bool shift) override {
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
    Control* list = KeyList();
    if (!list) return;
    int count = static_cast<int>(list->lines.size());
    if (count == 0) return;
    int page = std::max(1, VisibleLines(*list) - 1);
    int at = list->selection;
    int to = at;
    switch (virtualKey) {
      case VK_UP: to = at < 0 ? 0 : at - 1; break;
      case VK_LEFT: to = at < 0 ? 0 : at - 1; break;
      case VK_DOWN: to = at + 1; break;
      case VK_RIGHT: to = at + 1; break;
      case VK_HOME: to = 0; break;
      case VK_END: to = count - 1; break;
      case VK_PRIOR: to = at < 0 ? 0 : at - page; break;
      case VK_NEXT: to = at < 0 ? 0 : at + page; break;
      default: return;
    }
    SelectByPlayer(*list, std::clamp(to, 0, count - 1));
    Settle();
  }

  void Close() override {
    if (ended_) return;
    Call(WM_SYSCOMMAND, SC_CLOSE, 0);
    Settle();
  }

  void AnswerOk() override { CommandById(IDOK); }

  void AnswerLine(int line) override {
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

  void AnswerCancel() override { CommandById(IDCANCEL); }

  void Abandon() override { End(0); }

  // ---- The windows' procedures ----

  static LRESULT CALLBACK DialogWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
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

  static LRESULT CALLBACK ControlProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

  static LRESULT CALLBACK ListBoxProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Control* list = nullptr;
    OpenDialog* owner = nullptr;
    for (OpenDialog* dialog : openDialogs) {
      if ((list = dialog->ControlByHandle(handle))) {
        owner = dialog;
        break;
      }
    }
    if (!list) return 0;
    int count = static_cast<int>(list->lines.size());
    auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
      case LB_ADDSTRING: {
        if (!lParam) return LB_ERR;
        std::string line = reinterpret_cast<LPCSTR>(lParam);
        size_t at = list->lines.size();
        if (list->style & LBS_SORT) {
          auto after = std::upper_bound(list->lines.begin(), list->lines.end(), line, LessIgnoringCase);
          at = static_cast<size_t>(after - list->lines.begin());
        }
        try {
          list->lines.insert(list->lines.begin() + static_cast<ptrdiff_t>(at), std::move(line));
        } catch (...) {
          return LB_ERRSPACE;
        }
        if (list->selection >= static_cast<int>(at)) ++list->selection;
        return static_cast<LRESULT>(at);
      }
      case LB_RESETCONTENT:
        list->lines.clear();
        list->selection = -1;
        list->topLine = 0;
        return 0;
      case LB_GETCOUNT:
        return count;
      case LB_GETCURSEL:
        return list->selection;
      case LB_SETCURSEL:
        // -1 clears the selection; so does a line the list does not have (an error).
        if (index < 0 || index >= count) {
          list->selection = -1;
          return LB_ERR;
        }
        list->selection = index;
        owner->ShowLine(*list, index);
        return index;
      case LB_GETTEXTLEN:
        if (index < 0 || index >= count) return LB_ERR;
        return static_cast<LRESULT>(list->lines[static_cast<size_t>(index)].size());
      case LB_GETTEXT: {
        if (index < 0 || index >= count || !lParam) return LB_ERR;
        const std::string& line = list->lines[static_cast<size_t>(index)];
        std::memcpy(reinterpret_cast<char*>(lParam), line.c_str(), line.size() + 1);
        return static_cast<LRESULT>(line.size());
      }
      default:
        return 0;
    }
  }

  static OpenDialog* Of(HWND handle) {
    for (OpenDialog* dialog : openDialogs) {
      if (dialog->handle_ == handle) return dialog;
    }
    return nullptr;
  }

 private:
  static bool LessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
  }

  // The dialog procedure through the dialog's window (the default processing included).
  void Call(UINT message, WPARAM wParam, LPARAM lParam) { SendMessageA(handle_, message, wParam, lParam); }

  // What the procedure posted to the dialog meanwhile (the Cancel that closing posts)
  // reaches it now; a dialog whose window is gone has ended.
  void Settle() {
    MSG msg;
    while (!ended_ && FindWindow(handle_) && TakeMessageFor(handle_, msg)) DispatchMessageA(&msg);
    if (!FindWindow(handle_)) End(0);
  }

  void Command(const Control& control, int code) {
    Call(WM_COMMAND, MAKEWPARAM(control.id, code), reinterpret_cast<LPARAM>(control.handle));
  }

  // A command by id (Enter, Escape, the script): from its button when there is one.
  void CommandById(int id) {
    if (ended_) return;
    Control* control = ControlById(id);
    if (control && !control->Enabled()) return;
    Call(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control ? control->handle : nullptr));
    Settle();
  }

  void PressDefault() {
    int index = DefaultButton();
    CommandById(index >= 0 ? controls_[static_cast<size_t>(index)].id : IDOK);
  }

  // The focused push button, else the first BS_DEFPUSHBUTTON, else none (Enter is IDOK).
  int DefaultButton() const {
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
  int NextFocus(int from, bool forward) const {
    int count = static_cast<int>(controls_.size());
    for (int step = 1; step <= count; ++step) {
      int i = from < 0 ? (forward ? step - 1 : count - step) : ((from + (forward ? step : -step)) % count + count) % count;
      if (controls_[static_cast<size_t>(i)].TakesFocus()) return i;
    }
    return -1;
  }

  // The topmost visible, enabled control at the point (the last one made lies on top).
  int ControlAt(int x, int y) const {
    for (int i = static_cast<int>(controls_.size()) - 1; i >= 0; --i) {
      const Control& control = controls_[static_cast<size_t>(i)];
      if ((control.style & WS_VISIBLE) && control.Enabled() && control.rect.Contains(x, y)) return i;
    }
    return -1;
  }

  // The list that the arrow keys move: the focused one, else the dialog's first.
  Control* KeyList() {
    if (focus_ >= 0 && controls_[static_cast<size_t>(focus_)].kind == ControlClass::ListBox) {
      return &controls_[static_cast<size_t>(focus_)];
    }
    for (Control& control : controls_) {
      if (control.kind == ControlClass::ListBox && (control.style & WS_VISIBLE) && control.Enabled()) return &control;
    }
    return nullptr;
  }

  int VisibleLines(const Control& list) const {
    int inside = list.rect.bottom - list.rect.top - 2 * kListBoxEdge;
    return std::max(1, inside / std::max(1, units_.lineHeight));
  }

  // The line under y, or -1 below the last line.
  int LineAt(const Control& list, int y) const {
    int inside = y - list.rect.top - kListBoxEdge;
    if (inside < 0) return -1;
    int line = list.topLine + inside / std::max(1, units_.lineHeight);
    return line < static_cast<int>(list.lines.size()) ? line : -1;
  }

  void ShowLine(Control& list, int line) {
    int visible = VisibleLines(list);
    if (line < list.topLine) list.topLine = line;
    if (line >= list.topLine + visible) list.topLine = line - visible + 1;
  }

  // A selection the player makes is told to a list with LBS_NOTIFY (LB_SETCURSEL's is not).
  void SelectByPlayer(Control& list, int line) {
    ShowLine(list, line);
    if (list.selection == line) return;
    list.selection = line;
    if (list.style & LBS_NOTIFY) Command(list, LBN_SELCHANGE);
  }

  std::string name_;
  DLGPROC procedure_;
  HWND handle_ = nullptr;
  DialogUnits units_;
  std::string caption_;
  bool closeButton_ = false;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  std::vector<Control> controls_;
  int focus_ = -1;
  int pressed_ = -1;
  bool ended_ = false;
  INT_PTR result_ = 0;
};

void ResetDialogs() {
  // Shutdown during a dialog (a test that ends the layer): the windows are gone already.
  openDialogs.clear();
}

}  // namespace
}  // namespace lockstep::platform::user32

using lockstep::platform::user32::OpenDialog;

INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate, HWND owner,
                                       DLGPROC dialogProc, LPARAM initParam) {
  namespace platform = lockstep::platform;
  namespace user32 = lockstep::platform::user32;
  if (owner && !user32::FindWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;  // documented: an owner that is no window gives 0, not -1
  }
  // The caller hands over only a pointer: how far the template may be read is the rest
  // of the resource it lies in. A template in no resource cannot be checked, so it is
  // never read.
  platform::HeldResource held;
  if (!dialogTemplate || !platform::FindResourceHolding(dialogTemplate, held)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  user32::DialogTemplate parsed;
  std::string why;
  if (!user32::ReadDialogTemplate(reinterpret_cast<const uint8_t*>(dialogTemplate), held.size - held.offset, parsed,
                                  why)) {
    platform::ReportFailure("DialogBoxIndirectParamA", "the template " + held.name + " is refused: " + why);
    SetLastError(ERROR_INVALID_DATA);
    return -1;
  }
  if (!platform::IsStarted()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  platform::RegisterResetHook(user32::ResetDialogs);
  try {
    auto dialog = std::make_unique<OpenDialog>(held.name, dialogProc);
    DWORD error = 0;
    if (!dialog->Build(parsed, instance, error)) {
      platform::ReportFailure("DialogBoxIndirectParamA", "the template " + held.name +
                                                             " cannot be shown: it names a control class this system lacks");
      SetLastError(error);
      return -1;
    }
    return dialog->Run(initParam);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  OpenDialog* open = OpenDialog::Of(dialog);
  if (!open) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  open->End(result);
  return TRUE;
}

HWND WINAPI GetDlgItem(HWND dialog, int id) {
  namespace user32 = lockstep::platform::user32;
  if (!user32::FindWindow(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (OpenDialog* open = OpenDialog::Of(dialog)) {
    if (auto* control = open->ControlById(id & 0xFFFF)) return control->handle;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SendMessageA(control, message, wParam, lParam) : 0;
}
