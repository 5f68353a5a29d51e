// The message box as a dialog: its window laid out in memory as Windows lays out a
// message box (the icon, the text with its line breaks and long lines wrapped, one OK
// button), and drawn as every dialog is (user32/dialog_picture.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/user32/dialog_view.h"
#include "platform/user32/classic_look.h"
#include "platform/user32/dialog_picture.h"

namespace lockstep::platform {

// The OK button's control id, IDOK.
constexpr int kMessageBoxOk = 1;

// The box for a display of displayWidth x displayHeight: its client area fits the display,
// and lines beyond what fits are left out. lineCount: the text's lines as laid out.
DialogView MessageBoxView(const std::string& captionUtf8, const std::string& textUtf8, MessageBoxIcon icon,
                          int displayWidth, int displayHeight, size_t* lineCount = nullptr);

// A message box icon in its 32 x 32 cell at (x, y).
void DrawMessageBoxIcon(Canvas& canvas, int x, int y, MessageBoxIcon icon);

// The box over a copy of a page, as the display shows it.
class MessageBoxPicture {
 public:
  // page: 0xAARRGGBB pixels, width x height; the box is centred on it.
  MessageBoxPicture(std::vector<uint32_t> page, int width, int height, const std::string& captionUtf8,
                    const std::string& textUtf8, MessageBoxIcon icon);
  // The same for a box whose view is given (as its dialog shows it now).
  MessageBoxPicture(std::vector<uint32_t> page, int width, int height, DialogView view, size_t lineCount);

  // The page with the box over it.
  const std::vector<uint32_t>& Pixels() const { return pixels_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  const BoxRect& Frame() const { return picture_.Window().frame; }
  const BoxRect& OkButton() const { return okButton_; }
  const BoxRect& CloseButton() const { return picture_.Window().closeButton; }
  // The text's lines after wrapping, as laid out.
  size_t LineCount() const { return lineCount_; }

  // A button drawn pushed in (held by the mouse or the space bar), or not.
  void PressOk(bool pressed);
  void PressClose(bool pressed);

 private:
  void Draw();

  std::vector<uint32_t> page_;
  std::vector<uint32_t> pixels_;
  int width_ = 0;
  int height_ = 0;
  DialogView view_;
  size_t lineCount_ = 0;
  DialogPicture picture_;
  BoxRect okButton_;
  bool closePressed_ = false;
};

}  // namespace lockstep::platform
