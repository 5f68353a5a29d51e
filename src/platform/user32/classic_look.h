// The classic Windows look in which the layer draws its own modal boxes and dialogs over
// the page (the real driver shows them; the headless driver's shots save them): the
// dialog face and its 3-D edges, the caption bar with its close button, push buttons,
// the focus rectangle, and text in the layer's Japanese gothic face. Pictures are
// 0xAARRGGBB pixels in the display's own coordinates.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/fonts/scaled_font.h"

namespace lockstep::platform {

struct BoxRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The classic Windows colours of a dialog.
constexpr uint32_t kFace = 0xFFC0C0C0, kHighlight = 0xFFFFFFFF, kShadow = 0xFF808080, kDarkShadow = 0xFF000000;
constexpr uint32_t kText = 0xFF000000, kCaptionText = 0xFFFFFFFF, kWindowColour = 0xFFFFFFFF;
constexpr uint32_t kSelection = 0xFF000080, kSelectedText = 0xFFFFFFFF, kGreyText = 0xFF808080;
constexpr uint32_t kCaptionLeft = 0xFF000080, kCaptionRight = 0xFF1084D0;

// Sizes as Windows has them at 96 dots per inch with its 9-point font.
constexpr int kBoxFontPixels = 12;
constexpr int kBoxBorder = 3;
constexpr int kCaptionHeight = 18;
constexpr int kIconSize = 32;

// Decodes UTF-8 (the texts reach the drivers as code page 932 turned into UTF-8); a broken
// sequence becomes U+FFFD.
std::u32string DecodeUtf8(const std::string& text);

// The layer's Japanese gothic face at an em height of pixels; nothing when no font exists.
std::optional<fonts::ScaledFont> BoxFont(bool bold, int pixels = kBoxFontPixels);
int Advance(const std::optional<fonts::ScaledFont>& font, char32_t character);
int TextWidth(const std::optional<fonts::ScaledFont>& font, const std::u32string& text);

// Drawing on a picture, everything clipped to it.
class Canvas {
 public:
  Canvas(std::vector<uint32_t>& pixels, int width, int height) : pixels_(pixels), width_(width), height_(height) {}

  void Fill(int left, int top, int right, int bottom, uint32_t colour) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    if (left >= right || top >= bottom) return;  // off the picture, or a rectangle turned inside out
    for (int y = top; y < bottom; ++y) {
      std::fill(&pixels_[static_cast<size_t>(y) * width_ + left], &pixels_[static_cast<size_t>(y) * width_] + right,
                colour);
    }
  }
  void Fill(const BoxRect& r, uint32_t colour) { Fill(r.left, r.top, r.right, r.bottom, colour); }

  // A one-pixel edge: light on the top and left, dark on the bottom and right.
  void Edge(const BoxRect& r, uint32_t light, uint32_t dark) {
    Fill(r.left, r.top, r.right - 1, r.top + 1, light);
    Fill(r.left, r.top, r.left + 1, r.bottom - 1, light);
    Fill(r.left, r.bottom - 1, r.right, r.bottom, dark);
    Fill(r.right - 1, r.top, r.right, r.bottom, dark);
  }

  void Plot(int x, int y, uint32_t colour, double coverage = 1.0) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
    uint32_t& out = pixels_[static_cast<size_t>(y) * width_ + x];
    if (coverage >= 1.0) {
      out = colour;
      return;
    }
    auto mix = [&](int shift) {
      double a = (colour >> shift) & 0xFF, b = (out >> shift) & 0xFF;
      return static_cast<uint32_t>(std::lround(a * coverage + b * (1 - coverage))) << shift;
    };
    out = 0xFF000000u | mix(16) | mix(8) | mix(0);
  }

  // A shape given by a test on points of a 32 x 32 icon cell, smoothed by sampling each
  // pixel 4 x 4 times.
  void Shape(int originX, int originY, const std::function<bool(double, double)>& inside, uint32_t colour) {
    for (int y = 0; y < kIconSize; ++y) {
      for (int x = 0; x < kIconSize; ++x) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy) {
          for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4) ? 1 : 0;
        }
        Plot(originX + x, originY + y, colour, hits / 16.0);
      }
    }
  }

  // Text on a baseline-free top line: the glyphs' ink in one colour, no smoothing.
  int Text(const std::optional<fonts::ScaledFont>& font, int x, int top, const std::u32string& text, uint32_t colour,
           int clipRight) {
    if (!font) return x;
    int baseline = top + font->ascent;
    for (char32_t character : text) {
      const fonts::Glyph* glyph = fonts::RenderGlyph(*font, character);
      if (!glyph) continue;
      if (x + glyph->advance > clipRight) break;
      for (int row = 0; row < glyph->rows; ++row) {
        for (int column = 0; column < glyph->width; ++column) {
          if (glyph->ink[static_cast<size_t>(row) * glyph->width + column]) {
            Plot(x + glyph->left + column, baseline - glyph->top + row, colour);
          }
        }
      }
      x += glyph->advance;
    }
    return x;
  }

 private:
  std::vector<uint32_t>& pixels_;
  int width_;
  int height_;
};

// A push button's frame: the default button has a black frame; pushed in, its face shows
// a flat shadow edge (the caller moves the label one pixel down and right).
void DrawButton(Canvas& canvas, const BoxRect& r, bool isDefault, bool pressed);
// The dotted focus rectangle.
void DrawFocus(Canvas& canvas, const BoxRect& r);

// A window's frame, caption bar and close button: frame is the whole window; the caption
// bar lies inside its border, the close button at the bar's right end (when there is one).
struct WindowFrame {
  BoxRect frame, captionBar, closeButton;
  bool hasCloseButton = true;
};
WindowFrame FrameAround(const BoxRect& frame);
// Draws it with the caption in captionFont, the close button pushed in when asked.
void DrawWindowFrame(Canvas& canvas, const WindowFrame& window, const std::u32string& caption,
                     const std::optional<fonts::ScaledFont>& captionFont, bool closePressed);

}  // namespace lockstep::platform
