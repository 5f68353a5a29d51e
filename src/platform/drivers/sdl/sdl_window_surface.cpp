#include "platform/drivers/sdl/sdl_window_surface.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace lockstep::platform {

SDL_Rect DisplayTarget(int outWidth, int outHeight, int width, int height) {
  if (outWidth <= 0 || outHeight <= 0 || width <= 0 || height <= 0) return SDL_Rect{0, 0, 0, 0};
  double fit = std::min(static_cast<double>(outWidth) / width, static_cast<double>(outHeight) / height);
  double scale = fit >= 1.0 ? static_cast<int>(fit) : fit;
  int w = static_cast<int>(width * scale);
  int h = static_cast<int>(height * scale);
  return SDL_Rect{(outWidth - w) / 2, (outHeight - h) / 2, w, h};
}

namespace {

// A colour 0xAARRGGBB in a format of 8 bits a channel, or in the same order already.
struct Channels {
  bool same = true;
  int r = 16, g = 8, b = 0;
  uint32_t alpha = 0;
  explicit Channels(const SDL_PixelFormat& format)
      : same(format.Rshift == 16 && format.Gshift == 8 && format.Bshift == 0),
        r(format.Rshift),
        g(format.Gshift),
        b(format.Bshift),
        alpha(format.Amask) {}
  uint32_t operator()(uint32_t argb) const {
    if (same) return (argb & 0x00FFFFFFu) | alpha;
    return (argb >> 16 & 0xFFu) << r | (argb >> 8 & 0xFFu) << g | (argb & 0xFFu) << b | alpha;
  }
};

}  // namespace

RowBand ScaleRows(const ShownFrame& frame, RowBand band, const SDL_Rect& target, const SDL_PixelFormat& format,
                  void* pixels, int pitch) {
  const int width = frame.Width(), height = frame.Height();
  if (band.Empty() || width <= 0 || height <= 0 || target.w <= 0 || target.h <= 0) return RowBand{};
  const Channels channels(format);
  // The output rows whose nearest source row (y * height / h) lies in the band.
  const int64_t w = target.w, h = target.h;
  const int outFirst = static_cast<int>((band.first * h + height - 1) / height);
  const int outEnd = static_cast<int>(std::min<int64_t>(((band.last + 1) * h + height - 1) / height, h));
  const bool whole = target.w % width == 0;
  const int step = target.w / width;
  std::vector<int> columns;
  if (!whole) {
    columns.resize(static_cast<size_t>(target.w));
    for (int x = 0; x < target.w; ++x) columns[static_cast<size_t>(x)] = static_cast<int>(x * int64_t{width} / w);
  }
  auto* base = static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(target.x) * 4;
  int lastSource = -1;
  const uint32_t* lastOut = nullptr;
  for (int y = outFirst; y < outEnd; ++y) {
    const int source = static_cast<int>(y * int64_t{height} / h);
    auto* out = reinterpret_cast<uint32_t*>(base + static_cast<ptrdiff_t>(target.y + y) * pitch);
    if (source == lastSource) {
      std::memcpy(out, lastOut, static_cast<size_t>(target.w) * 4);  // the same source row, once more
      continue;
    }
    const uint32_t* in = frame.Row(source);
    if (whole) {
      uint32_t* at = out;
      for (int x = 0; x < width; ++x) {
        const uint32_t colour = channels(in[x]);
        for (int i = 0; i < step; ++i) *at++ = colour;
      }
    } else {
      for (int x = 0; x < target.w; ++x) out[x] = channels(in[columns[static_cast<size_t>(x)]]);
    }
    lastSource = source;
    lastOut = out;
  }
  return outFirst < outEnd ? RowBand{outFirst, outEnd - 1} : RowBand{};
}

bool SdlWindowSurface::Open(SDL_Window* window) {
  window_ = window;
  surface_ = nullptr;
  fresh_ = true;
  SDL_Surface* surface = Surface();
  if (!surface) return false;
  if (surface->format->BytesPerPixel != 4) {
    SDL_SetError("the window's surface has %d bits a pixel, not 32", surface->format->BitsPerPixel);
    return false;
  }
  return true;
}

// SDL makes the window a new surface after a resize; what the old one showed is gone.
SDL_Surface* SdlWindowSurface::Surface() {
  if (!window_) return nullptr;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return nullptr;
  if (surface != surface_ || surface->w != width_ || surface->h != height_) fresh_ = true;
  surface_ = surface;
  width_ = surface->w;
  height_ = surface->h;
  return surface;
}

SDL_Rect SdlWindowSurface::Target(int width, int height) const {
  int outWidth = 0, outHeight = 0;
  if (window_) SDL_GetWindowSizeInPixels(window_, &outWidth, &outHeight);
  return DisplayTarget(outWidth, outHeight, width, height);
}

void SdlWindowSurface::Show(const ShownFrame& frame, RowBand band) {
  SDL_Surface* surface = Surface();
  if (!surface || surface->format->BytesPerPixel != 4 || frame.Width() <= 0) return;
  const SDL_Rect target = DisplayTarget(surface->w, surface->h, frame.Width(), frame.Height());
  const bool fresh = fresh_;
  if (fresh) band = RowBand{0, frame.Height() - 1};
  if (band.Empty()) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  if (fresh) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  RowBand rows = ScaleRows(frame, band, target, *surface->format, surface->pixels, surface->pitch);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (fresh) {
    if (SDL_UpdateWindowSurface(window_) == 0) fresh_ = false;
  } else if (!rows.Empty()) {
    SDL_Rect changed{target.x, target.y + rows.first, target.w, rows.Rows()};
    SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
  }
}

}  // namespace lockstep::platform
