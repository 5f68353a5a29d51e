// A dialog from a template while DialogBoxIndirectParamA runs it, as the parts of the
// dialog manager share it: the window building (dialog_window.cpp), the list box control
// (list_box.cpp) and the default dialog processing with the player's and the script's
// input (dialog_processing.cpp). The dialog and each of its controls are windows, so that
// SendMessageA, IsWindow and GetDlgItem reach them.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "platform/user32/dialog_view.h"
#include "platform/user32/dialog_template.h"
#include "platform/user32/dialog_units.h"

namespace lockstep::platform::user32 {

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

class OpenDialog final : public ModalDialog {
 public:
  OpenDialog(std::string name, DLGPROC procedure) : name_(std::move(name)), procedure_(procedure) {}
  ~OpenDialog() override;

  // Makes the dialog's windows from the template; false (with the error for
  // GetLastError) for a control of a class that does not exist here.
  bool Build(const DialogTemplate& dialog, HINSTANCE instance, DWORD& error);
  // WM_INITDIALOG with the control that gets the focus; then, unless the procedure
  // ended the dialog there, the modal loop runs it. The result EndDialog gave.
  INT_PTR Run(LPARAM initParam);

  HWND Handle() const { return handle_; }
  void End(INT_PTR result) {
    if (ended_) return;
    ended_ = true;
    result_ = result;
  }
  Control* ControlById(int id);
  Control* ControlByHandle(HWND handle);
  // The open dialog whose window this is, or null.
  static OpenDialog* Of(HWND handle);
  // The open dialog that has this control, or null.
  static OpenDialog* WithControl(HWND control);

  // ---- ModalDialog ----
  const std::string& Name() const override { return name_; }
  bool Ended() const override { return ended_; }
  DialogView View() const override;
  void MouseDown(int x, int y) override;
  void MouseUp(int x, int y) override;
  void DoubleClick(int x, int y) override;
  void Key(uint32_t virtualKey, bool shift) override;
  void Close() override;
  void AnswerOk() override;
  void AnswerLine(int line) override;
  void AnswerCancel() override;
  void Abandon() override { End(0); }

  // ---- The windows' procedures ----
  // The dialog's: its procedure, then the default dialog processing.
  static LRESULT CALLBACK DialogWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ControlProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
  static LRESULT CALLBACK ListBoxProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  // The dialog procedure through the dialog's window (the default processing included).
  void Call(UINT message, WPARAM wParam, LPARAM lParam) { SendMessageA(handle_, message, wParam, lParam); }
  void Settle();
  void Command(const Control& control, int code);
  void CommandById(int id);
  void PressDefault();
  int DefaultButton() const;
  int NextFocus(int from, bool forward) const;
  int ControlAt(int x, int y) const;

  // The list box control.
  Control* KeyList();
  int VisibleLines(const Control& list) const;
  int LineAt(const Control& list, int y) const;
  void ShowLine(Control& list, int line);
  void SelectByPlayer(Control& list, int line);
  void MoveSelection(Control& list, uint32_t virtualKey);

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

}  // namespace lockstep::platform::user32
