// MessageBoxA: a dialog built in memory with one OK button, laid out as Windows lays out
// a message box (user32/message_box_picture.h) and run by the one modal loop.
#include <windows.h>

#include <string>

#include "platform/core/codepage.h"
#include "platform/core/page.h"
#include "platform/core/runtime.h"
#include "platform/user32/message_box_picture.h"
#include "platform/user32/modal_loop.h"

namespace lockstep::platform::user32 {
namespace {

// A click on OK (pressed and released on it), Enter or the space bar (on its release)
// answer OK; Escape, the close button and a close request Cancel.
class MessageBoxDialog final : public ModalDialog {
 public:
  explicit MessageBoxDialog(MessageBoxText text) : text_(std::move(text)) {}

  const std::string& Name() const override { return text_.captionUtf8; }
  bool Ended() const override { return ended_; }
  bool Cancelled() const { return cancelled_; }

  DialogView View() const override {
    DialogView view = MessageBoxView(text_.captionUtf8, text_.textUtf8, text_.icon, DisplayWidth(), DisplayHeight());
    for (DialogControlView& control : view.controls) {
      if (control.id == kMessageBoxOk) control.pressed = pressed_;
    }
    return view;
  }

  void MouseDown(int x, int y) override {
    okHeld_ = OnOk(x, y);
    pressed_ = okHeld_;
  }
  void MouseMove(int x, int y) override { pressed_ = (okHeld_ && OnOk(x, y)) || spaceHeld_; }
  void MouseUp(int x, int y) override {
    bool click = okHeld_ && OnOk(x, y);
    okHeld_ = pressed_ = false;
    if (click) End(false);
  }
  // A second click is one more click.
  void DoubleClick(int x, int y) override { MouseDown(x, y); }

  void Key(uint32_t virtualKey, bool) override {
    if (virtualKey == VK_RETURN) End(false);
    if (virtualKey == VK_ESCAPE) End(true);
    if (virtualKey == VK_SPACE) spaceHeld_ = pressed_ = true;
  }
  void KeyUp(uint32_t virtualKey) override {
    if (virtualKey == VK_SPACE && spaceHeld_) End(false);
  }

  void Close() override { End(true); }
  void AnswerOk() override { End(false); }
  void AnswerLine(int) override { End(false); }
  void AnswerCancel() override { End(true); }
  void Abandon() override { End(true); }

 private:
  bool OnOk(int x, int y) const {
    for (const DialogControlView& control : View().controls) {
      if (control.id == kMessageBoxOk) return control.rect.Contains(x, y);
    }
    return false;
  }
  void End(bool cancelled) {
    if (ended_) return;
    ended_ = true;
    cancelled_ = cancelled;
  }

  MessageBoxText text_;
  bool okHeld_ = false;
  bool spaceHeld_ = false;
  bool pressed_ = false;
  bool ended_ = false;
  bool cancelled_ = false;
};

}  // namespace
}  // namespace lockstep::platform::user32

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  namespace platform = lockstep::platform;
  (void)owner;
  if (!platform::IsStarted()) return 0;
  platform::user32::MessageBoxText said;
  // A box without a caption is titled "Error", as on Windows.
  said.captionUtf8 = caption ? platform::Cp932ToUtf8(caption) : "Error";
  said.textUtf8 = text ? platform::Cp932ToUtf8(text) : "";
  switch (type & 0xF0) {
    case MB_ICONHAND: said.icon = platform::MessageBoxIcon::Error; break;
    case MB_ICONQUESTION: said.icon = platform::MessageBoxIcon::Question; break;
    case MB_ICONEXCLAMATION: said.icon = platform::MessageBoxIcon::Warning; break;
    case MB_ICONINFORMATION: said.icon = platform::MessageBoxIcon::Information; break;
    default: break;
  }
  platform::user32::MessageBoxDialog box(said);
  platform::user32::RunModal(box, nullptr, &said);
  // A box with only an OK button answers OK however it was closed, as on Windows.
  if (box.Cancelled() && (type & 0xF) != MB_OK) return IDCANCEL;
  return IDOK;
}
