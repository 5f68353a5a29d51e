// Dialog units: a template measures its dialog and controls in quarters of the average
// character width and eighths of the character height of its font, the dialog's base
// units. They come from the layer's own fonts, as Windows takes them from the font the
// template names.
#pragma once
#include "platform/user32/dialog_template.h"

namespace lockstep::platform::user32 {

struct DialogUnits {
  int baseX = 8;       // the system font's, for a template without a font
  int baseY = 16;
  int fontPixels = 16;  // the font's em height
  int lineHeight = 16;  // a list box line: the font's cell height

  // Rounded to the nearest pixel, as MulDiv rounds.
  int PixelsX(int units) const { return Scale(units, baseX, 4); }
  int PixelsY(int units) const { return Scale(units, baseY, 8); }

 private:
  static int Scale(int units, int base, int divisor) {
    long long product = static_cast<long long>(units) * base;
    return static_cast<int>(product >= 0 ? (product + divisor / 2) / divisor : -((-product + divisor / 2) / divisor));
  }
};

// The base units of the template's font at 96 dots per inch: the average width of the
// letters A-Z and a-z, rounded as Windows rounds it, and the font's cell height. When no
// font can be had, they follow from the size alone (half the em wide, the em high). Sizes
// above 108 points are taken as 108.
DialogUnits UnitsFor(const DialogTemplate& dialog);

}  // namespace lockstep::platform::user32
