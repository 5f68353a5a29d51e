// What the drivers show and the screenshots save: the visible page of the display with
// the palette in force, and the pointer's picture.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <resource_picture.h>

namespace lockstep::platform {

struct Rgb {
  uint8_t r, g, b;
};

struct VisiblePage {
  const uint8_t* pixels = nullptr;  // 8-bit palette indices
  int pitch = 0;
  int width = 0;
  int height = 0;
  Rgb palette[256] = {};
};

// The display's visible page, or false when no display exists yet. DirectDraw provides it.
using VisiblePageProvider = bool (*)(VisiblePage& page);
void SetVisiblePageProvider(VisiblePageProvider provider);
bool GetVisiblePage(VisiblePage& page);

// The page's pixels as 0xAARRGGBB, opaque, its palette applied; width x height, row by row.
std::vector<uint32_t> PageArgb(const VisiblePage& page);
// The same a row at a time, for those who keep a picture of their own: the palette as
// opaque 0xAARRGGBB colours, and rows y0 to y1 (inclusive) of the page into out, whose
// rows are the page's width apart.
void PaletteArgb(const VisiblePage& page, uint32_t (&colours)[256]);
void PageRowsArgb(const VisiblePage& page, const uint32_t (&colours)[256], int y0, int y1, uint32_t* out);

// The display mode size, for pointer coordinates and screenshots (640 x 480 until set).
void SetDisplaySize(int width, int height);
int DisplayWidth();
int DisplayHeight();

// A pointer picture (PointerImage) is the one the program's resources draw, declared
// with them in <resource_picture.h>.

// What a modal dialog shows over the page while it is open: drawn onto the page's pixels
// (0xAARRGGBB, width x height). Shots save the page with it. Empty: nothing.
using PageOverlay = std::function<void(std::vector<uint32_t>& argb, int width, int height)>;
void SetPageOverlay(PageOverlay overlay);
bool HasPageOverlay();

// The display as it shows now, width x height 0xAARRGGBB pixels: the visible page with
// its palette (black where there is none of that size) and the overlay over it.
std::vector<uint32_t> DisplayPicture(int width, int height);

// Writes the visible page (palette applied, any overlay drawn over it) as an 8-bit RGB
// PNG; false with a reason.
bool SaveVisiblePagePng(const char* hostPath, std::string& error);

}  // namespace lockstep::platform
