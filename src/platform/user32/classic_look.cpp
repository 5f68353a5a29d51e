#include "platform/user32/classic_look.h"

#include <algorithm>
#include <cmath>

#include "platform/fonts/face_lookup.h"

namespace lockstep::platform {

std::u32string DecodeUtf8(const std::string& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    int extra = byte < 0x80 ? 0 : (byte >> 5) == 6 ? 1 : (byte >> 4) == 14 ? 2 : (byte >> 3) == 30 ? 3 : -1;
    char32_t value = extra == 0 ? byte : extra == 1 ? byte & 0x1F : extra == 2 ? byte & 0x0F : byte & 0x07;
    bool ok = extra >= 0;
    for (int k = 1; ok && k <= extra; ++k) {
      if (i + static_cast<size_t>(k) >= text.size()) {
        ok = false;
        break;
      }
      auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) ok = false;
      value = value << 6 | (next & 0x3F);
    }
    if (!ok) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(value);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

std::optional<fonts::ScaledFont> BoxFont(bool bold, int pixels) {
  fonts::FaceQuery query;
  query.family = "IPAPGothic";
  query.generic = fonts::Generic::Sans;
  query.japanese = true;
  fonts::FaceFile file;
  std::string why;
  if (!fonts::FindFace(query, file, why)) return std::nullopt;
  fonts::FontFace* face = fonts::OpenFace(file.path, file.index, why);
  if (!face) return std::nullopt;
  return fonts::ScaleFont(*face, -pixels, 0, bold, false);
}

int Advance(const std::optional<fonts::ScaledFont>& font, char32_t character) {
  if (!font) return 0;
  const fonts::Glyph* glyph = fonts::RenderGlyph(*font, character);
  return glyph ? glyph->advance : 0;
}

int TextWidth(const std::optional<fonts::ScaledFont>& font, const std::u32string& text) {
  int width = 0;
  for (char32_t character : text) width += Advance(font, character);
  return width;
}

void DrawButton(Canvas& canvas, const BoxRect& r, bool isDefault, bool pressed) {
  canvas.Fill(r, kFace);
  BoxRect inner = r;
  if (isDefault) {
    canvas.Edge(r, kDarkShadow, kDarkShadow);
    inner = BoxRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  if (pressed) {
    canvas.Edge(inner, kShadow, kShadow);
    return;
  }
  canvas.Edge(inner, kHighlight, kDarkShadow);
  canvas.Edge(BoxRect{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1}, kFace, kShadow);
}

void DrawFocus(Canvas& canvas, const BoxRect& r) {
  for (int x = r.left; x < r.right; x += 2) {
    canvas.Plot(x, r.top, kText);
    canvas.Plot(x, r.bottom - 1, kText);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    canvas.Plot(r.left, y, kText);
    canvas.Plot(r.right - 1, y, kText);
  }
}

WindowFrame FrameAround(const BoxRect& frame) {
  WindowFrame window;
  window.frame = frame;
  window.captionBar = BoxRect{frame.left + kBoxBorder, frame.top + kBoxBorder, frame.right - kBoxBorder,
                              frame.top + kBoxBorder + kCaptionHeight};
  window.closeButton = BoxRect{window.captionBar.right - 2 - 16, window.captionBar.top + 2, window.captionBar.right - 2,
                               window.captionBar.top + 2 + 14};
  return window;
}

void DrawWindowFrame(Canvas& canvas, const WindowFrame& window, const std::u32string& caption,
                     const std::optional<fonts::ScaledFont>& captionFont, bool closePressed) {
  // The window frame: two raised edges around the dialog face.
  canvas.Fill(window.frame, kFace);
  canvas.Edge(window.frame, kFace, kDarkShadow);
  canvas.Edge(BoxRect{window.frame.left + 1, window.frame.top + 1, window.frame.right - 1, window.frame.bottom - 1}, kHighlight, kShadow);

  // The caption bar, shaded from dark to light blue, with the caption and the close button.
  int barWidth = std::max(1, window.captionBar.right - window.captionBar.left - 1);
  for (int x = window.captionBar.left; x < window.captionBar.right; ++x) {
    double t = static_cast<double>(x - window.captionBar.left) / barWidth;
    auto channel = [&](int shift) {
      double a = (kCaptionLeft >> shift) & 0xFF, b = (kCaptionRight >> shift) & 0xFF;
      return static_cast<uint32_t>(std::lround(a + (b - a) * t)) << shift;
    };
    canvas.Fill(x, window.captionBar.top, x + 1, window.captionBar.bottom, 0xFF000000u | channel(16) | channel(8) | channel(0));
  }
  if (captionFont) {
    int top = window.captionBar.top + (kCaptionHeight - captionFont->height) / 2;
    int right = window.hasCloseButton ? window.closeButton.left - 2 : window.captionBar.right - 2;
    canvas.Text(captionFont, window.captionBar.left + 3, top, caption, kCaptionText, right);
  }
  if (!window.hasCloseButton) return;
  DrawButton(canvas, window.closeButton, false, closePressed);
  int shift = closePressed ? 1 : 0;
  double cx = window.closeButton.left + 7.5 + shift, cy = window.closeButton.top + 6.5 + shift;
  for (int i = -3; i <= 3; ++i) {
    for (int thick = 0; thick < 2; ++thick) {
      canvas.Plot(static_cast<int>(cx + i) + thick, static_cast<int>(cy + i), kText);
      canvas.Plot(static_cast<int>(cx - i) + thick, static_cast<int>(cy + i), kText);
    }
  }
}

}  // namespace lockstep::platform
