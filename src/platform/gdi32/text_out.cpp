// TextOutA onto an 8-bit target: code page 932 text in the selected font, glyph pixels in
// the text colour (no smoothing), the cell filled with the background colour when the
// background mode is OPAQUE.
#include <windows.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fonts/scaled_font.h"
#include "platform/gdi32/colour_match.h"
#include "platform/gdi32/device_context.h"
#include "platform/gdi32/font_object.h"

namespace lockstep::platform::gdi32 {
namespace {

// Positions are kept in 64 bits: a far-off or very long text must not wrap around.
void FillSpan(const PixelTarget& target, int64_t left, int64_t top, int64_t right, int64_t bottom,
              uint8_t index) {
  left = std::max<int64_t>(left, 0);
  top = std::max<int64_t>(top, 0);
  right = std::min<int64_t>(right, target.width);
  bottom = std::min<int64_t>(bottom, target.height);
  if (left >= right) return;
  for (int64_t y = top; y < bottom; ++y) {
    uint8_t* row = target.pixels + y * target.pitch;
    std::fill(row + left, row + right, index);
  }
}

// One row of a glyph in the ink colour. The ink is a byte mask, so the row is drawn 16
// pixels at a time without a branch per pixel: the big countdown digits are mostly ink.
void InkRow(const uint8_t* ink, uint8_t* out, int64_t count, uint8_t index) {
  int64_t x = 0;
#ifdef __SSE2__
  const __m128i colour = _mm_set1_epi8(static_cast<char>(index));
  for (; x + 16 <= count; x += 16) {
    const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ink + x));
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_or_si128(_mm_and_si128(mask, colour), _mm_andnot_si128(mask, old)));
  }
#endif
  for (; x < count; ++x) out[x] = static_cast<uint8_t>((out[x] & ~ink[x]) | (index & ink[x]));
}

// The rows a text may paint: its cell, from the top at y down through the descent. A
// glyph that reaches past the face's Windows ascent or descent is cut there, as Windows
// cuts it, so a text never paints outside the rows its height promises.
struct CellRows {
  int64_t top;
  int64_t bottom;  // exclusive
};

void DrawGlyph(const PixelTarget& target, const fonts::Glyph& glyph, int64_t penX, int64_t baseline,
               CellRows cell, uint8_t index) {
  int64_t left = penX + glyph.left;
  int64_t top = baseline - glyph.top;
  int64_t firstRow = std::max<int64_t>({0, -top, cell.top - top});
  int64_t lastRow = std::min<int64_t>({glyph.rows, target.height - top, cell.bottom - top});
  int64_t firstColumn = std::max<int64_t>(0, -left);
  int64_t lastColumn = std::min<int64_t>(glyph.width, target.width - left);
  for (int64_t y = firstRow; y < lastRow; ++y) {
    const uint8_t* ink = glyph.ink.data() + y * glyph.width;
    uint8_t* out = target.pixels + (top + y) * target.pitch + left;
    if (firstColumn < lastColumn) InkRow(ink + firstColumn, out + firstColumn, lastColumn - firstColumn, index);
  }
}

bool DrawText(DeviceContext& context, int x, int y, const char* text, int length) {
  std::string why;
  const fonts::ScaledFont* font = context.font->Scaled(why);
  if (!font) return false;
  std::vector<wchar_t> characters;
  if (length > 0) {
    int count = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
    if (count <= 0) return false;
    characters.resize(static_cast<size_t>(count));
    MultiByteToWideChar(CP_ACP, 0, text, length, characters.data(), count);
  }

  // The cell runs from the top-left corner (x, y) across every advance.
  int64_t extent = 0;
  for (wchar_t character : characters) {
    if (const fonts::Glyph* glyph = fonts::RenderGlyph(*font, static_cast<char32_t>(character)))
      extent += glyph->advance;
  }
  const PixelTarget& target = context.Target();
  ColourMatcher& matcher = MatcherFor(target.palette);
  uint8_t ink = matcher.ForColorref(context.textColour);
  const CellRows cell{y, int64_t{y} + font->height};
  if (context.backgroundMode == OPAQUE) {
    FillSpan(target, x, cell.top, x + extent, cell.bottom, matcher.ForColorref(context.backgroundColour));
  }
  int64_t baseline = int64_t{y} + font->ascent;
  int64_t penX = x;
  for (wchar_t character : characters) {
    if (penX >= target.width) break;
    const fonts::Glyph* glyph = fonts::RenderGlyph(*font, static_cast<char32_t>(character));
    if (!glyph) continue;
    DrawGlyph(target, *glyph, penX, baseline, cell, ink);
    penX += glyph->advance;
  }
  const FontRequest& request = context.font->Request();
  auto line = [&](int64_t top) {
    FillSpan(target, x, std::max(top, cell.top), x + extent, std::min(top + font->lineThickness, cell.bottom), ink);
  };
  if (request.underline) line(baseline + font->underlineOffset);
  if (request.strikeOut) line(baseline - font->strikeoutOffset);
  return true;
}

}  // namespace
}  // namespace lockstep::platform::gdi32

BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
  using namespace lockstep::platform::gdi32;
  auto* context = Find<DeviceContext>(dc, GdiKind::DeviceContext);
  // Text is drawn on the display's pixels only, not into memory bitmaps.
  if (!context || context->IsMemory() || length < 0 || (length > 0 && !text)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Guarded(FALSE, [&]() -> BOOL { return DrawText(*context, x, y, text, length) ? TRUE : FALSE; });
}
