#include "platform/core/page.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace lockstep::platform {
namespace {

VisiblePageProvider pageProvider = nullptr;
int displayWidth = 640;
int displayHeight = 480;
PageOverlay& Overlay() {
  static PageOverlay overlay;
  return overlay;
}

}  // namespace

void SetVisiblePageProvider(VisiblePageProvider provider) { pageProvider = provider; }

bool GetVisiblePage(VisiblePage& page) { return pageProvider && pageProvider(page); }

void SetPageOverlay(PageOverlay overlay) { Overlay() = std::move(overlay); }

bool HasPageOverlay() { return static_cast<bool>(Overlay()); }

std::vector<uint32_t> DisplayPicture(int width, int height) {
  VisiblePage page;
  std::vector<uint32_t> picture = GetVisiblePage(page) && page.width == width && page.height == height
                                      ? PageArgb(page)
                                      : std::vector<uint32_t>(static_cast<size_t>(width) * height, 0xFF000000u);
  if (Overlay()) Overlay()(picture, width, height);
  return picture;
}

void SetDisplaySize(int width, int height) {
  displayWidth = width;
  displayHeight = height;
}
int DisplayWidth() { return displayWidth; }
int DisplayHeight() { return displayHeight; }

void PaletteArgb(const VisiblePage& page, uint32_t (&colours)[256]) {
  for (int i = 0; i < 256; ++i) {
    const Rgb& colour = page.palette[i];
    colours[i] = 0xFF000000u | uint32_t{colour.r} << 16 | uint32_t{colour.g} << 8 | colour.b;
  }
}

void PageRowsArgb(const VisiblePage& page, const uint32_t (&colours)[256], int y0, int y1, uint32_t* out) {
  const size_t width = static_cast<size_t>(page.width);
  for (int y = y0; y <= y1; ++y) {
    const uint8_t* row = page.pixels + static_cast<ptrdiff_t>(y) * page.pitch;
    uint32_t* to = out + static_cast<size_t>(y) * width;
    for (size_t x = 0; x < width; ++x) to[x] = colours[row[x]];
  }
}

std::vector<uint32_t> PageArgb(const VisiblePage& page) {
  std::vector<uint32_t> argb(static_cast<size_t>(page.width) * page.height);
  uint32_t colours[256];
  PaletteArgb(page, colours);
  PageRowsArgb(page, colours, 0, page.height - 1, argb.data());
  return argb;
}

bool SaveVisiblePagePng(const char* hostPath, std::string& error) {
  VisiblePage page;
  bool shown = GetVisiblePage(page);
  int width = shown ? page.width : displayWidth;
  int height = shown ? page.height : displayHeight;

  // Before a display exists the screen is black.
  std::vector<uint32_t> argb =
      shown ? PageArgb(page) : std::vector<uint32_t>(static_cast<size_t>(width) * height, 0xFF000000u);
  if (Overlay()) Overlay()(argb, width, height);
  std::vector<png_byte> rgb(argb.size() * 3);
  for (size_t i = 0; i < argb.size(); ++i) {
    rgb[3 * i] = static_cast<png_byte>(argb[i] >> 16);
    rgb[3 * i + 1] = static_cast<png_byte>(argb[i] >> 8);
    rgb[3 * i + 2] = static_cast<png_byte>(argb[i]);
  }

  std::FILE* file = std::fopen(hostPath, "wb");
  if (!file) {
    error = "cannot write the file";
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    error = "libpng could not start";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    error = "libpng failed while writing";
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, &rgb[static_cast<size_t>(y) * width * 3]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0) {
    error = "the file could not be completed";
    return false;
  }
  return true;
}

}  // namespace lockstep::platform
