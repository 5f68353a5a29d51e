// The real driver's modal message box, as a picture: drawn by the layer itself over a copy
// of the visible page, in the display's own coordinates (so it scales with the display and
// can never fall behind a full-screen window), in the look of a Windows message box:
// a caption bar with its close button, the icon, the text in the layer's Japanese fonts
// with its line breaks (and long lines wrapped), and one OK button.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/driver.h"
#include "platform/drivers/classic_look.h"

namespace lockstep::platform {

class MessageBoxPicture {
 public:
  // page: the visible page as 0xAARRGGBB pixels, width x height; the box is centred on it.
  MessageBoxPicture(std::vector<uint32_t> page, int width, int height, const std::string& captionUtf8,
                    const std::string& textUtf8, MessageBoxIcon icon);

  // The page with the box over it.
  const std::vector<uint32_t>& Pixels() const { return pixels_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  const BoxRect& Frame() const { return frame_; }
  const BoxRect& OkButton() const { return okButton_; }
  const BoxRect& CloseButton() const { return closeButton_; }
  // The text's lines after wrapping, as laid out.
  size_t LineCount() const { return lines_.size(); }

  // A button drawn pushed in (held by the mouse or the space bar), or not.
  void PressOk(bool pressed);
  void PressClose(bool pressed);

 private:
  void Layout(const std::string& captionUtf8, const std::string& textUtf8);
  void Draw();

  std::vector<uint32_t> page_;
  std::vector<uint32_t> pixels_;
  int width_ = 0;
  int height_ = 0;
  MessageBoxIcon icon_;
  std::u32string caption_;
  std::vector<std::u32string> lines_;
  int lineHeight_ = 0;
  BoxRect frame_, captionBar_, closeButton_, iconBox_, textBox_, okButton_;
  bool okPressed_ = false;
  bool closePressed_ = false;
};

}  // namespace lockstep::platform
