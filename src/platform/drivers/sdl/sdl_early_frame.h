// The frames of a window that SDL is still showing on a thread of its own. Taking the whole
// screen, SDL_ShowWindow maps the window and then waits up to a tenth of a second for a
// window manager to answer, where there may be none. SDL's video may not be called from
// another thread meanwhile, but Xlib may (SDL has it lock its connection for threads), and
// the X server draws into the window as soon as it is mapped. So the display is scaled into
// a buffer of the layer's own and put straight into the X window with a GC of its own,
// touching nothing of SDL's; once SDL is done, the window's surface takes over again.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/drivers/sdl/sdl_shown_frame.h"

namespace lockstep::platform {

// Shifts of red, green and blue in a 32-bit pixel of the given channel masks, as the
// window's surface would have them; false for masks that are not 8 bits each.
bool ChannelShifts(uint32_t red, uint32_t green, uint32_t blue, SDL_PixelFormat& format);

class SdlEarlyFrame {
 public:
  SdlEarlyFrame() = default;
  SdlEarlyFrame(const SdlEarlyFrame&) = delete;
  SdlEarlyFrame& operator=(const SdlEarlyFrame&) = delete;
  ~SdlEarlyFrame() { Close(); }

  // Takes the X window under window, before SDL shows it on another thread; false where
  // there is none (another window system) or its pixels are not 32-bit true colour.
  bool Open(SDL_Window* window);
  void Close();
  bool Opened() const { return opened_; }

  // The frame's band into the window; the whole window (black round the display) the
  // first time and after its size changed. False, with nothing drawn, while the window is
  // not on the screen yet: the caller keeps the frame to show whole later.
  bool Show(const ShownFrame& frame, RowBand band);

 private:
  bool opened_ = false;
  void* display_ = nullptr;  // Display*, SDL's connection
  unsigned long window_ = 0;
  void* visual_ = nullptr;  // Visual*
  int depth_ = 0;
  void* gc_ = nullptr;  // GC
  SDL_PixelFormat format_{};
  int width_ = 0;  // the window's size at the last whole frame; 0 before one
  int height_ = 0;
  std::vector<uint32_t> pixels_;
};

}  // namespace lockstep::platform
