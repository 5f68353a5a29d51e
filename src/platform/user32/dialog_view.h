// A modal dialog as its modal loop sees it: what it shows (its caption, its controls in
// the pixels of its client area) and what can be done to it (the player's mouse and keys,
// the script's answers). User32 keeps the dialogs (those from templates, and the message
// box it builds in memory), runs their one modal loop and draws them over the page
// (user32/dialog_picture.h); the drivers never see them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace lockstep::platform {

struct DialogRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// A list box's lines sit inside its edge of this many pixels.
constexpr int kListBoxEdge = 2;

// A message box's icon.
enum class MessageBoxIcon { None, Error, Question, Warning, Information };

struct DialogControlView {
  enum class Kind { PushButton, Text, Edit, ListBox, Icon, Other };
  Kind kind = Kind::Other;
  int id = 0;
  DialogRect rect;       // in the dialog's client area
  std::string textUtf8;  // a button's label, a static or edit control's text (a text's lines
                         // broken by "\n", lineHeight apart when that is set)
  bool enabled = true;
  bool focused = false;
  bool isDefault = false;  // the push button that Enter presses
  bool pressed = false;    // a push button held down by the mouse
  // A list box: its lines, the selected one (-1: none), the first one shown, and the
  // height of a line.
  std::vector<std::string> linesUtf8;
  int selection = -1;
  int topLine = 0;
  int lineHeight = 0;
  MessageBoxIcon icon = MessageBoxIcon::None;  // an icon's picture
};

struct DialogView {
  std::string captionUtf8;
  int clientWidth = 0;
  int clientHeight = 0;
  int fontPixels = 12;     // the template font's em height
  bool closeButton = true;  // the caption bar has its close button (WS_SYSMENU)
  std::vector<DialogControlView> controls;
};

class ModalDialog {
 public:
  virtual ~ModalDialog() = default;
  // The template's resource name ("DEVICE_DIALOG1"), as the headless driver logs it.
  virtual const std::string& Name() const = 0;
  virtual DialogView View() const = 0;
  // True once the procedure has ended the dialog (or the layer has given up on it).
  virtual bool Ended() const = 0;

  // The player, in client-area pixels. A press on a push button and its release on the
  // same button is a click; a press on a list box line selects it; a double click on a
  // line selects it, tells the procedure (LBN_DBLCLK) and then presses the default button.
  virtual void MouseDown(int x, int y) = 0;
  virtual void MouseMove(int, int) {}  // a button held down shows pressed only while pointed at
  virtual void MouseUp(int x, int y) = 0;
  virtual void DoubleClick(int x, int y) = 0;
  // A key pressed: arrows, Home, End, Page Up/Down move the list selection; Enter presses
  // the default button, Escape is Cancel, Tab (with shift: backwards) moves the focus,
  // Space presses the focused button.
  virtual void Key(uint32_t virtualKey, bool shift) = 0;
  virtual void KeyUp(uint32_t) {}  // a message box's OK takes the space bar on its release
  // The caption bar's close button, or the window asked to close.
  virtual void Close() = 0;

  // The script's answers: OK with the selection as it is; line N (from 0) of the first
  // list box selected, then OK; Cancel.
  virtual void AnswerOk() = 0;
  virtual void AnswerLine(int line) = 0;
  virtual void AnswerCancel() = 0;
  // Ends a dialog whose procedure will not let it close, with the result 0.
  virtual void Abandon() = 0;
};

}  // namespace lockstep::platform
