#include "platform/drivers/sdl/sdl_early_frame.h"

#include <bit>

#include "platform/drivers/sdl/sdl_window_surface.h"

#if !defined(__EMSCRIPTEN__)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace lockstep::platform {

namespace {

// The shift of an 8-bit channel's mask, or -1.
int ShiftOf(uint32_t mask) {
  if (mask == 0) return -1;
  int shift = std::countr_zero(mask);
  return mask >> shift == 0xFFu ? shift : -1;
}

}  // namespace

bool ChannelShifts(uint32_t red, uint32_t green, uint32_t blue, SDL_PixelFormat& format) {
  const int r = ShiftOf(red), g = ShiftOf(green), b = ShiftOf(blue);
  if (r < 0 || g < 0 || b < 0 || (red & green) || (red & blue) || (green & blue)) return false;
  format = SDL_PixelFormat{};
  format.BitsPerPixel = 32;
  format.BytesPerPixel = 4;
  format.Rmask = red;
  format.Gmask = green;
  format.Bmask = blue;
  format.Amask = 0;
  format.Rshift = static_cast<Uint8>(r);
  format.Gshift = static_cast<Uint8>(g);
  format.Bshift = static_cast<Uint8>(b);
  return true;
}

#if defined(__EMSCRIPTEN__)

// A page's canvas is shown by the browser: SDL never waits for a window manager there.
bool SdlEarlyFrame::Open(SDL_Window*) { return false; }
bool SdlEarlyFrame::Show(const ShownFrame&, RowBand) { return false; }

#else

bool SdlEarlyFrame::Open(SDL_Window* window) {
  Close();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  XWindowAttributes attributes;
  if (!display || !XGetWindowAttributes(display, info.info.x11.window, &attributes)) return false;
  Visual* visual = attributes.visual;
  // SDL may take a direct-colour visual, whose colour map it fills as an identity: the
  // window's surface writes the same pixels into either.
  if (!visual || (visual->c_class != TrueColor && visual->c_class != DirectColor) ||
      !ChannelShifts(static_cast<uint32_t>(visual->red_mask), static_cast<uint32_t>(visual->green_mask),
                     static_cast<uint32_t>(visual->blue_mask), format_)) {
    return false;
  }
  // Only a depth the server keeps in 32 bits a pixel: the layer's scaling writes those.
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  bool whole32 = false;
  for (int i = 0; formats && i < count; ++i) {
    if (formats[i].depth == attributes.depth) whole32 = formats[i].bits_per_pixel == 32;
  }
  if (formats) XFree(formats);
  if (!whole32) return false;
  GC gc = XCreateGC(display, info.info.x11.window, 0, nullptr);
  if (!gc) return false;
  display_ = display;
  window_ = info.info.x11.window;
  visual_ = visual;
  depth_ = attributes.depth;
  gc_ = gc;
  width_ = height_ = 0;
  opened_ = true;
  return true;
}

bool SdlEarlyFrame::Show(const ShownFrame& frame, RowBand band) {
  if (!opened_ || frame.Width() <= 0 || frame.Height() <= 0) return false;
  auto* display = static_cast<Display*>(display_);
  XWindowAttributes attributes;
  // Drawing into a window that is not on the screen yet is lost.
  if (!XGetWindowAttributes(display, window_, &attributes) || attributes.map_state != IsViewable ||
      attributes.width <= 0 || attributes.height <= 0) {
    width_ = height_ = 0;
    return false;
  }
  const bool whole = attributes.width != width_ || attributes.height != height_;
  if (whole) {
    width_ = attributes.width;
    height_ = attributes.height;
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);  // black
    band = RowBand{0, frame.Height() - 1};
  }
  if (band.Empty()) return true;
  const SDL_Rect target = DisplayTarget(width_, height_, frame.Width(), frame.Height());
  const RowBand rows = ScaleRows(frame, band, target, format_, pixels_.data(), width_ * 4);
  XImage* image = XCreateImage(display, static_cast<Visual*>(visual_), static_cast<unsigned>(depth_), ZPixmap, 0,
                               reinterpret_cast<char*>(pixels_.data()), static_cast<unsigned>(width_),
                               static_cast<unsigned>(height_), 32, width_ * 4);
  if (!image) return false;
  // The pixels are in this machine's order; Xlib swaps them for a server of the other.
  image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  bool drawn = image->bits_per_pixel == 32;
  if (drawn && whole) {
    XPutImage(display, window_, static_cast<GC>(gc_), image, 0, 0, 0, 0, static_cast<unsigned>(width_),
              static_cast<unsigned>(height_));
  } else if (drawn && !rows.Empty()) {
    const int top = target.y + rows.first;
    XPutImage(display, window_, static_cast<GC>(gc_), image, target.x, top, target.x, top,
              static_cast<unsigned>(target.w), static_cast<unsigned>(rows.Rows()));
  }
  image->data = nullptr;  // the buffer is the layer's own
  XDestroyImage(image);
  XFlush(display);
  if (!drawn) width_ = height_ = 0;
  return drawn;
}

#endif  // __EMSCRIPTEN__

void SdlEarlyFrame::Close() {
#if !defined(__EMSCRIPTEN__)
  if (gc_) XFreeGC(static_cast<Display*>(display_), static_cast<GC>(gc_));
#endif
  gc_ = nullptr;
  display_ = nullptr;
  window_ = 0;
  visual_ = nullptr;
  depth_ = 0;
  format_ = SDL_PixelFormat{};
  opened_ = false;
  width_ = height_ = 0;
  std::vector<uint32_t>().swap(pixels_);  // a whole screen's worth, needed no more
}

}  // namespace lockstep::platform
