#include "platform/fonts/scaled_font.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_map>

#include "platform/fonts/font_face_internal.h"
#include FT_OUTLINE_H

namespace lockstep::platform::fonts {
namespace {

constexpr int kDefaultCellHeight = 16;
constexpr size_t kMostGlyphs = 4096;
// FreeType's own oblique: a shear of about 12 degrees, in 16.16.
constexpr FT_Fixed kSlantShear = 0x0366A;

struct GlyphKey {
  const FontFace* face;
  int pixelsX;
  int pixelsY;
  bool embolden;
  bool slant;
  char32_t character;
  bool operator==(const GlyphKey& other) const {
    return std::tie(face, pixelsX, pixelsY, embolden, slant, character) ==
           std::tie(other.face, other.pixelsX, other.pixelsY, other.embolden, other.slant, other.character);
  }
};

struct GlyphKeyHash {
  size_t operator()(const GlyphKey& glyphKey) const {
    size_t hash = std::hash<const void*>()(glyphKey.face);
    auto mix = [&hash](size_t value) { hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2); };
    mix(static_cast<size_t>(glyphKey.pixelsX));
    mix(static_cast<size_t>(glyphKey.pixelsY));
    mix(static_cast<size_t>(glyphKey.embolden) | (static_cast<size_t>(glyphKey.slant) << 1));
    mix(glyphKey.character);
    return hash;
  }
};

std::unordered_map<GlyphKey, Glyph, GlyphKeyHash>& Glyphs() {
  static std::unordered_map<GlyphKey, Glyph, GlyphKeyHash> glyphs;
  return glyphs;
}

int Scale(int units, int pixels, int unitsPerEm) {
  return static_cast<int>(std::lround(static_cast<double>(units) * pixels / unitsPerEm));
}

// How much a made-up bold thickens the strokes, in 26.6 pixels: FreeType's own measure
// (a 24th of the em), and never less than a pixel so that small text shows it.
FT_Pos BoldStrength(int pixelsY) { return std::max<FT_Pos>(64, pixelsY * 64 / 24); }

bool Render(const ScaledFont& font, char32_t character, Glyph& glyph) {
  FT_Face face = font.face->face;
  if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(font.pixelsX), static_cast<FT_UInt>(font.pixelsY)) != 0)
    return false;
  FT_UInt index = FT_Get_Char_Index(face, character);
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  FT_Pos extra = 0;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (font.slant) {
      FT_Matrix shear{0x10000, kSlantShear, 0, 0x10000};
      FT_Outline_Transform(&slot->outline, &shear);
    }
    if (font.embolden) {
      // A made-up bold is widened only, as GDI overstrikes it sideways: it keeps the
      // glyph's height, so the glyph stays inside its cell. The left and bottom edges
      // stay where they were; the right grows.
      extra = BoldStrength(font.pixelsY);
      FT_Outline_EmboldenXY(&slot->outline, extra, 0);
    }
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return false;
  const FT_Bitmap& bitmap = slot->bitmap;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.rows = static_cast<int>(bitmap.rows);
  glyph.advance = static_cast<int>((slot->advance.x + extra + 32) >> 6);
  glyph.ink.assign(static_cast<size_t>(glyph.width) * glyph.rows, 0);
  for (int y = 0; y < glyph.rows; ++y) {
    const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
    for (int x = 0; x < glyph.width; ++x) {
      uint8_t bit = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1
                                                              : (row[x] >= 128 ? 1 : 0);
      glyph.ink[static_cast<size_t>(y) * glyph.width + x] = bit ? 0xFF : 0;
    }
  }
  return true;
}

}  // namespace

ScaledFont ScaleFont(const FontFace& face, int height, int width, bool embolden, bool slant) {
  const FaceMetrics& metrics = face.metrics;
  int cellUnits = std::max(1, metrics.ascent + metrics.descent);
  ScaledFont font;
  font.face = &face;
  font.embolden = embolden;
  font.slant = slant;
  if (height == 0) height = kDefaultCellHeight;
  if (height > 0) {
    // The cell is given: the em follows from the face's cell.
    font.height = height;
    font.ascent = Scale(metrics.ascent, height, cellUnits);
    font.descent = height - font.ascent;
    font.pixelsY = std::max(1, Scale(metrics.unitsPerEm, height, cellUnits));
  } else {
    font.pixelsY = -height;
    font.ascent = Scale(metrics.ascent, font.pixelsY, metrics.unitsPerEm);
    font.descent = Scale(metrics.descent, font.pixelsY, metrics.unitsPerEm);
    font.height = font.ascent + font.descent;
  }
  font.pixelsX = font.pixelsY;
  if (width > 0 && metrics.averageWidth > 0)
    font.pixelsX = std::max(1, Scale(metrics.unitsPerEm, width, metrics.averageWidth));
  font.underlineOffset = Scale(metrics.underlinePosition, font.pixelsY, metrics.unitsPerEm);
  font.strikeoutOffset = Scale(metrics.strikeoutPosition, font.pixelsY, metrics.unitsPerEm);
  font.lineThickness = std::max(1, Scale(metrics.underlineThickness, font.pixelsY, metrics.unitsPerEm));
  return font;
}

const Glyph* RenderGlyph(const ScaledFont& font, char32_t character) {
  GlyphKey glyphKey{font.face, font.pixelsX, font.pixelsY, font.embolden, font.slant, character};
  auto& glyphs = Glyphs();
  auto known = glyphs.find(glyphKey);
  if (known != glyphs.end()) return &known->second;
  Glyph glyph;
  if (!font.face || !Render(font, character, glyph)) return nullptr;
  if (glyphs.size() >= kMostGlyphs) glyphs.clear();
  return &glyphs.emplace(glyphKey, std::move(glyph)).first->second;
}

void ForgetGlyphs() { Glyphs().clear(); }

}  // namespace lockstep::platform::fonts
