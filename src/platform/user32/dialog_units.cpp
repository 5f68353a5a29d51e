#include "platform/user32/dialog_units.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/core/runtime.h"
#include "platform/fonts/face_lookup.h"
#include "platform/fonts/scaled_font.h"

namespace lockstep::platform::user32 {
namespace {

constexpr int kLargestPoints = 108;

// The dialog faces of Windows, none of them installed here, are the layer's own dialog
// face (the one its message boxes are drawn in).
bool IsWindowsDialogFace(const std::string& name) {
  std::string folded;
  for (char c : name) folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded == "ms shell dlg" || folded == "ms shell dlg 2" || folded == "ms ui gothic" ||
         folded == "ms sans serif" || folded == "tahoma" || folded == "system";
}

}  // namespace

DialogUnits UnitsFor(const DialogTemplate& dialog) {
  DialogUnits units;
  if (!dialog.hasFont) return units;
  // 0x7FFF asks for the system's message font: 9 points. A template may claim any size
  // (65535 points would take minutes to measure); letters 144 pixels high already fill a
  // third of the display, so larger sizes are taken as 108 points.
  int points = dialog.pointSize == 0x7FFF ? 9 : std::min<int>(dialog.pointSize, kLargestPoints);
  int em = std::max(1, (points * 96 + 36) / 72);
  units.fontPixels = em;
  units.baseX = std::max(1, (em + 1) / 2);
  units.baseY = em;
  units.lineHeight = em;
  if (FaultActive(Fault::Fonts)) return units;

  std::string name = Utf16ToUtf8(dialog.typeface);
  fonts::FaceQuery query;
  query.family = IsWindowsDialogFace(name) ? "IPAPGothic" : name;
  query.generic = fonts::Generic::Sans;
  query.japanese = true;
  query.weight = dialog.weight == 0 ? 400 : dialog.weight;
  query.italic = dialog.italic;
  fonts::FaceFile file;
  std::string why;
  if (!fonts::FindFace(query, file, why)) return units;
  fonts::FontFace* face = fonts::OpenFace(file.path, file.index, why);
  if (!face) return units;
  fonts::ScaledFont font = fonts::ScaleFont(*face, -em, 0, false, false);
  int total = 0;
  for (char32_t c = U'A'; c <= U'Z'; ++c) {
    const fonts::Glyph* upper = fonts::RenderGlyph(font, c);
    const fonts::Glyph* lower = fonts::RenderGlyph(font, c - U'A' + U'a');
    total += (upper ? upper->advance : 0) + (lower ? lower->advance : 0);
  }
  if (total <= 0 || font.height <= 0) return units;
  units.baseX = (total / 26 + 1) / 2;
  units.baseY = font.height;
  units.lineHeight = font.height;
  return units;
}

}  // namespace lockstep::platform::user32
