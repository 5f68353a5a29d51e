// A modal dialog or message box as the layer draws it over the page, in the classic
// Windows look (user32/classic_look.h): centred on the display, its caption bar and
// close button, and its controls at the places its template (or the box's layout) gives
// them. The modal loop (user32/modal_loop.h) draws every open one through the page
// overlay, which the real driver shows and the shots save, and finds from it what the
// player points at.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/user32/dialog_view.h"
#include "platform/user32/classic_look.h"

namespace lockstep::platform {

class DialogPicture {
 public:
  DialogPicture(DialogView view, int displayWidth, int displayHeight);

  // Draws the dialog onto a picture of the display (displayWidth x displayHeight).
  void DrawOver(std::vector<uint32_t>& argb) const;
  void PressClose(bool pressed) { closePressed_ = pressed; }

  const WindowFrame& Window() const { return window_; }
  // Where the client area begins on the display: a point there is (x - left, y - top)
  // to the dialog.
  int ClientLeft() const { return clientLeft_; }
  int ClientTop() const { return clientTop_; }

 private:
  DialogView view_;
  int width_;
  int height_;
  WindowFrame window_;
  int clientLeft_ = 0;
  int clientTop_ = 0;
  bool closePressed_ = false;
};

}  // namespace lockstep::platform
