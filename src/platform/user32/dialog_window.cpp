// Modal dialogs from templates: DialogBoxIndirectParamA and the windows of the dialog
// and its controls made from the template, EndDialog, GetDlgItem. The dialog procedure
// gets WM_INITDIALOG here; the modal loop (modal_loop.h) then runs the dialog, shows it and
// hands it the player's input or the script's answers.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/codepage.h"
#include "platform/core/resources.h"
#include "platform/core/runtime.h"
#include "platform/user32/dialog_template.h"
#include "platform/user32/dialog_units.h"
#include "platform/user32/modal_loop.h"
#include "platform/user32/open_dialog.h"
#include "platform/user32/windows_internal.h"

namespace lockstep::platform::user32 {
namespace {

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

}  // namespace

OpenDialog::~OpenDialog() {
  // WM_DESTROY reaches the dialog first, then the controls go.
  if (handle_ && FindWindow(handle_)) DestroyWindow(handle_);
  for (Control& control : controls_) {
    if (FindWindow(control.handle)) DestroyWindow(control.handle);
  }
  openDialogs.erase(std::remove(openDialogs.begin(), openDialogs.end(), this), openDialogs.end());
}

bool OpenDialog::Build(const DialogTemplate& dialog, HINSTANCE instance, DWORD& error) {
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
  // Window titles are kept as the program's own texts are, in code page 932: the program
  // compares and reads them with the ANSI calls. What is drawn is kept in UTF-8 beside them.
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
    // The control's window text as the dialog's title is kept, in the program's code page.
    ConvertText("CP932", "UTF-8", control.textUtf8.data(), control.textUtf8.size(), 1, "?", false, child->title);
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

INT_PTR OpenDialog::Run(LPARAM initParam) {
  focus_ = NextFocus(-1, true);
  HWND first = focus_ >= 0 ? controls_[static_cast<size_t>(focus_)].handle : nullptr;
  Call(WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
  Settle();  // what the procedure posted to itself there comes first
  if (!ended_) RunModal(*this, handle_, nullptr);
  return result_;
}

Control* OpenDialog::ControlById(int id) {
  for (Control& control : controls_) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

Control* OpenDialog::ControlByHandle(HWND handle) {
  for (Control& control : controls_) {
    if (control.handle == handle) return &control;
  }
  return nullptr;
}

OpenDialog* OpenDialog::Of(HWND handle) {
  for (OpenDialog* dialog : openDialogs) {
    if (dialog->handle_ == handle) return dialog;
  }
  return nullptr;
}

DialogView OpenDialog::View() const {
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

namespace {

void ResetDialogs() {
  // Shutdown during a dialog (a test that ends the layer): the windows are gone already.
  openDialogs.clear();
}

}  // namespace

OpenDialog* OpenDialog::WithControl(HWND control) {
  for (OpenDialog* dialog : openDialogs) {
    if (dialog->ControlByHandle(control)) return dialog;
  }
  return nullptr;
}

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
