/*
 * Lays out a message box as a dialog view and paints it, with its icon, over a copy of a page. The
 * layout runs from the inside out: the text is decoded and wrapped, the wrapped lines set the
 * body's size, and the body sets the client area and the button's place. Icons are painted as
 * layers of shapes, each given by a test that tells whether a point lies inside it. The picture
 * class keeps the untouched page, the view and the button states, and every change of state paints
 * the whole box again from that page.
 */
#include "platform/user32/message_box_picture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "platform/core/codepage.h"
#include "platform/fonts/face_lookup.h"
#include "platform/fonts/scaled_font.h"

namespace lockstep::platform {
namespace {

// Sizes as a Windows message box has them at 96 dots per inch with its 9-point font.
constexpr int kFontPixels = kBoxFontPixels;
constexpr int kBorder = kBoxBorder;
// Used on all four sides of the client area and again between the body and the button, so a change
// here moves every control and both client sizes.
constexpr int kMargin = 11;
constexpr int kIconGap = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
// Added to the font's height to give the distance from one text line to the next.
constexpr int kLineGap = 1;

// Splits the text at its line breaks (CR LF, LF or CR) and wraps lines wider than
// maxWidth: at the last space when there is one, else between any two characters (as
// Japanese text is wrapped).
std::vector<std::u32string> WrapLines(const std::optional<fonts::ScaledFont>& font, const std::u32string& text,
                                      int maxWidth) {
  std::vector<std::u32string> lines;
  std::u32string line;
  int width = 0;
  // Pushes the line even when it is empty, which keeps blank lines in the text.
  auto flush = [&]() {
    lines.push_back(line);
    line.clear();
    width = 0;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t character = text[i];
    if (character == U'\r' || character == U'\n') {
      // CR LF is one break: "a", CR LF, CR LF, "b" gives three lines, the middle one empty.
      if (character == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
      flush();
      continue;
    }
    // A tab is measured and kept as one space, so a line can also be broken there.
    if (character == U'\t') character = U' ';
    int advance = Advance(font, character);
    // The check for an empty line lets a character wider than maxWidth stand on a line of its own;
    // without it an empty line would be pushed first.
    if (width + advance > maxWidth && !line.empty()) {
      size_t space = line.find_last_of(U' ');
      if (character == U' ') {
        flush();
        continue;  // a space at the break is dropped
      }
      // With "ab cd" on the line and an "e" that no longer fits, the space is at 2: "ab" is
      // pushed, "cd" is carried over, and the "e" then joins it as "cde". A space at position 0
      // does not count, since breaking there would push an empty line.
      if (space != std::u32string::npos && space > 0) {
        std::u32string rest = line.substr(space + 1);
        line.resize(space);
        flush();
        line = rest;
        // flush set the width to 0, so the carried word has to be measured again.
        width = TextWidth(font, line);
      } else {
        flush();
      }
    }
    line.push_back(character);
    width += advance;
  }
  // Runs without a condition, so an empty text still yields one empty line, and a text that ends
  // in a break yields an empty last line.
  flush();
  return lines;
}

bool InCircle(double x, double y, double cx, double cy, double radius) {
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

// Which side of the line a-b the point lies on.
double Side(double x, double y, double ax, double ay, double bx, double by) {
  // A cross product: its sign tells the side, it is 0 on the line, and its size is the point's
  // distance from the line times the length of a-b. InThickLine divides that length out again.
  return (bx - ax) * (y - ay) - (by - ay) * (x - ax);
}

// p holds three corners as x, y pairs. A point is inside when it lies on the same side of all
// three edges; accepting both signs makes the order of the corners irrelevant.
bool InTriangle(double x, double y, const double (&p)[6]) {
  double a = Side(x, y, p[0], p[1], p[2], p[3]), b = Side(x, y, p[2], p[3], p[4], p[5]),
         c = Side(x, y, p[4], p[5], p[0], p[1]);
  return (a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0);
}

// The triangle moved inwards by distance on every side (a scaling about its incentre).
void Inset(const double (&p)[6], double distance, double (&out)[6]) {
  // Each length is that of the side opposite a corner: la faces the first corner, lb the second,
  // lc the third. The incentre below weights each corner by its opposite side.
  double la = std::hypot(p[2] - p[4], p[3] - p[5]), lb = std::hypot(p[0] - p[4], p[1] - p[5]),
         lc = std::hypot(p[0] - p[2], p[1] - p[3]);
  double perimeter = la + lb + lc;
  double ix = (la * p[0] + lb * p[2] + lc * p[4]) / perimeter, iy = (la * p[1] + lb * p[3] + lc * p[5]) / perimeter;
  double s = perimeter / 2;
  // The radius of the inscribed circle, by Heron's formula. It is the incentre's distance from
  // every side, so scaling by factor moves each side in by the same distance. For the warning
  // triangle it is about 8.75, and a distance of 1.6 gives a factor of about 0.82. The distance
  // has to stay below the radius, or the triangle shrinks to a point and then turns over.
  double radius = std::sqrt((s - la) * (s - lb) * (s - lc) / s);
  double factor = (radius - distance) / radius;
  for (int i = 0; i < 3; ++i) {
    out[2 * i] = ix + (p[2 * i] - ix) * factor;
    out[2 * i + 1] = iy + (p[2 * i + 1] - iy) * factor;
  }
}

// An upright bar with half circles as its ends. From x 14.2 to 17.8 and y 9 to 21.5 the radius is
// 1.8, so the sides are straight from y 10.8 to 19.7 and the caps are centred at those two
// heights.
bool InRoundedBar(double x, double y, double left, double top, double right, double bottom) {
  double radius = (right - left) / 2, cx = (left + right) / 2;
  if (y >= top + radius && y <= bottom - radius) return x >= left && x <= right;
  double cy = y < top + radius ? top + radius : bottom - radius;
  return InCircle(x, y, cx, cy, radius);
}

bool InThickLine(double x, double y, double ax, double ay, double bx, double by, double half) {
  double dx = bx - ax, dy = by - ay, length = std::hypot(dx, dy);
  // The point's place along the segment, 0 at a and 1 at b. Points outside that range are refused,
  // which cuts the ends off square.
  double t = ((x - ax) * dx + (y - ay) * dy) / (length * length);
  if (t < 0 || t > 1) return false;
  return std::fabs(Side(x, y, ax, ay, bx, by)) / length <= half;
}

// Shape coordinates are relative to the icon's cell, whose centre is (16, 16). Later shapes cover
// earlier ones, so the order of the calls matters: shadow, edge, fill, then the mark.
void DrawIcon(Canvas& canvas, int x, int y, MessageBoxIcon icon, const std::optional<fonts::ScaledFont>& questionFont) {
  constexpr uint32_t kOutline = 0xFF000000, kWhite = 0xFFFFFFFF;
  switch (icon) {
    case MessageBoxIcon::Warning: {
      // A yellow triangle with a black edge and a black exclamation mark.
      const double outer[6] = {16, 1.5, 30.5, 29, 1.5, 29};
      double inner[6];
      Inset(outer, 1.6, inner);
      canvas.Shape(x + 1, y + 1, [&](double px, double py) { return InTriangle(px, py, outer); }, 0xFF808080);
      canvas.Shape(x, y, [&](double px, double py) { return InTriangle(px, py, outer); }, kOutline);
      // The inset triangle covers all but a 1.6-pixel rim of the black one, and that rim is the
      // edge.
      canvas.Shape(x, y, [&](double px, double py) { return InTriangle(px, py, inner); }, 0xFFFFFF00);
      canvas.Shape(x, y, [](double px, double py) { return InRoundedBar(px, py, 14.2, 9, 17.8, 21.5); }, kOutline);
      canvas.Shape(x, y, [](double px, double py) { return InCircle(px, py, 16, 25, 2); }, kOutline);
      break;
    }
    case MessageBoxIcon::Information:
    case MessageBoxIcon::Question: {
      // A blue disc with a white letter.
      canvas.Shape(x + 1, y + 1, [](double px, double py) { return InCircle(px, py, 16, 16, 14.5); }, 0xFF808080);
      canvas.Shape(x, y, [](double px, double py) { return InCircle(px, py, 16, 16, 14.5); }, 0xFF000060);
      canvas.Shape(x, y, [](double px, double py) { return InCircle(px, py, 16, 16, 13.3); }, 0xFF1E50E6);
      if (icon == MessageBoxIcon::Information) {
        canvas.Shape(x, y, [](double px, double py) { return InCircle(px, py, 16, 8.5, 2.3); }, kWhite);
        // The body of the letter "i": a stem, a serif that reaches only to the left, and a foot
        // that reaches to both sides.
        canvas.Shape(x, y,
                     [](double px, double py) {
                       bool stem = px >= 14.2 && px <= 17.8 && py >= 12.5 && py <= 24.5;
                       bool serif = py >= 12.5 && py <= 14 && px >= 12.5 && px <= 17.8;
                       bool foot = py >= 23 && py <= 24.5 && px >= 12.5 && px <= 19.5;
                       return stem || serif || foot;
                     },
                     kWhite);
      } else if (questionFont) {
        std::u32string mark = U"?";
        int width = TextWidth(questionFont, mark);
        // Centres the mark by its measured width: a width of 14 starts 9 pixels into the 32-pixel
        // cell. Without a font the disc stays without a letter.
        canvas.Text(questionFont, x + (kIconSize - width) / 2, y + (kIconSize - questionFont->height) / 2, mark, kWhite,
                    x + kIconSize);
      }
      break;
    }
    case MessageBoxIcon::Error: {
      // A red disc with a white cross.
      canvas.Shape(x + 1, y + 1, [](double px, double py) { return InCircle(px, py, 16, 16, 14.5); }, 0xFF808080);
      canvas.Shape(x, y, [](double px, double py) { return InCircle(px, py, 16, 16, 14.5); }, 0xFF600000);
      canvas.Shape(x, y, [](double px, double py) { return InCircle(px, py, 16, 16, 13.3); }, 0xFFE00000);
      canvas.Shape(x, y,
                   [](double px, double py) {
                     return InThickLine(px, py, 10, 10, 22, 22, 1.8) || InThickLine(px, py, 22, 10, 10, 22, 1.8);
                   },
                   kWhite);
      break;
    }
    case MessageBoxIcon::None:
      break;
  }
}

}  // namespace

DialogView MessageBoxView(const std::string& captionUtf8, const std::string& textUtf8, MessageBoxIcon icon,
                          int displayWidth, int displayHeight, size_t* lineCount) {
  std::optional<fonts::ScaledFont> font = BoxFont(false), captionFont = BoxFont(true);
  int lineHeight = (font ? font->height : kFontPixels) + kLineGap;

  // Text wider than five eighths of the display is wrapped, as Windows does.
  int iconSpace = icon == MessageBoxIcon::None ? 0 : kIconSize + kIconGap;
  // A display 640 wide wraps at 400 pixels; the floor of 64 keeps a usable width on a very narrow
  // one.
  int maxText = std::max(displayWidth * 5 / 8, 64);
  std::vector<std::u32string> lines = WrapLines(font, DecodeUtf8(textUtf8), maxText);
  int textWidth = 0;
  for (const std::u32string& line : lines) textWidth = std::max(textWidth, TextWidth(font, line));
  // The text never runs off the display: lines beyond what fits are left out.
  int maxLines =
      std::max(1, (displayHeight - 2 * kBorder - kCaptionHeight - 3 * kMargin - kButtonHeight - 8) / lineHeight);
  // Lines are dropped from the end, and lineCount reports what is left after that. The text width
  // above was measured before the cut, so a dropped line can still widen the box.
  if (static_cast<int>(lines.size()) > maxLines) lines.resize(static_cast<size_t>(maxLines));
  int textHeight = static_cast<int>(lines.size()) * lineHeight;
  if (lineCount) *lineCount = lines.size();

  int captionWidth = TextWidth(captionFont, DecodeUtf8(captionUtf8)) + 4 + 16 + 8;
  // The widest demand wins. The button asks for 75 + 22 + 40 = 137, so a short text and caption
  // give the floor of 140. The display's limit is applied afterwards and overrides them all.
  int clientWidth = std::max({kMargin + iconSpace + textWidth + kMargin + 4, kButtonWidth + 2 * kMargin + 40,
                              captionWidth, 140});
  clientWidth = std::min(clientWidth, displayWidth - 2 * kBorder);
  int bodyHeight = std::max(icon == MessageBoxIcon::None ? 0 : kIconSize, textHeight);
  // With an icon and a text no taller than it, this is 11 + 32 + 11 + 4 + 23 + 11 = 92, and the
  // button's top is at 58. The button's top below repeats the first four terms, so the two have to
  // change together.
  int clientHeight = kMargin + bodyHeight + kMargin + 4 + kButtonHeight + kMargin;
  clientHeight = std::min(clientHeight, displayHeight - 2 * kBorder - kCaptionHeight - 1);

  DialogView view;
  view.captionUtf8 = captionUtf8;
  view.clientWidth = clientWidth;
  view.clientHeight = clientHeight;
  view.fontPixels = kFontPixels;
  view.closeButton = true;
  if (icon != MessageBoxIcon::None) {
    DialogControlView shown;
    shown.kind = DialogControlView::Kind::Icon;
    shown.icon = icon;
    shown.rect = DialogRect{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize};
    view.controls.push_back(std::move(shown));
  }
  // A text lower than the icon is centred beside it.
  DialogControlView text;
  text.kind = DialogControlView::Kind::Text;
  int textTop = kMargin + (bodyHeight - textHeight) / 2;
  text.rect = DialogRect{kMargin + iconSpace, textTop, clientWidth - kMargin, textTop + textHeight};
  text.lineHeight = lineHeight;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The wrapped lines are joined with line feeds, so the breaks chosen here travel inside the
    // control's text.
    if (i > 0) text.textUtf8 += '\n';
    for (char32_t character : lines[i]) AppendUtf8(text.textUtf8, character);
  }
  view.controls.push_back(std::move(text));
  // The OK button, the default one and focused.
  DialogControlView ok;
  ok.kind = DialogControlView::Kind::PushButton;
  // The id is how MessageBoxDialog and MessageBoxPicture find this button among the controls.
  ok.id = kMessageBoxOk;
  ok.textUtf8 = "OK";
  ok.isDefault = true;
  ok.focused = true;
  // Centred on the window with its borders, then shifted back into client coordinates. A client
  // width of 140 puts the button from 32 to 107.
  int buttonLeft = (clientWidth + 2 * kBorder - kButtonWidth) / 2 - kBorder;
  int buttonTop = kMargin + bodyHeight + kMargin + 4;
  ok.rect = DialogRect{buttonLeft, buttonTop, buttonLeft + kButtonWidth, buttonTop + kButtonHeight};
  view.controls.push_back(std::move(ok));
  return view;
}

void DrawMessageBoxIcon(Canvas& canvas, int x, int y, MessageBoxIcon icon) {
  std::optional<fonts::ScaledFont> questionFont;
  if (icon == MessageBoxIcon::Question && BoxFont(false)) {
    fonts::FaceQuery query;
    query.family = "IPAPGothic";
    query.generic = fonts::Generic::Sans;
    fonts::FaceFile file;
    std::string why;
    // If no face is found or opened, questionFont stays empty and the icon is drawn without its
    // mark.
    if (fonts::FindFace(query, file, why)) {
      if (fonts::FontFace* face = fonts::OpenFace(file.path, file.index, why)) {
        questionFont = fonts::ScaleFont(*face, -26, 0, true, false);
      }
    }
  }
  DrawIcon(canvas, x, y, icon, questionFont);
}

MessageBoxPicture::MessageBoxPicture(std::vector<uint32_t> page, int width, int height, const std::string& captionUtf8,
                                     const std::string& textUtf8, MessageBoxIcon icon)
    : MessageBoxPicture(std::move(page), width, height, MessageBoxView(captionUtf8, textUtf8, icon, width, height),
                        0) {
  // The delegated constructor has stored a count of 0; a second layout from the same arguments
  // fills in the real one.
  MessageBoxView(captionUtf8, textUtf8, icon, width, height, &lineCount_);
}

MessageBoxPicture::MessageBoxPicture(std::vector<uint32_t> page, int width, int height, DialogView view,
                                     size_t lineCount)
    : page_(std::move(page)),
      width_(width),
      height_(height),
      view_(std::move(view)),
      lineCount_(lineCount),
      picture_(view_, width, height) {
  // A page that is too short is filled up with opaque black and one that is too long is cut, so
  // the pixels match width times height.
  page_.resize(static_cast<size_t>(width_) * height_, 0xFF000000u);
  for (const DialogControlView& control : view_.controls) {
    if (control.id == kMessageBoxOk) {
      const DialogRect& r = control.rect;
      // Control rectangles are relative to the client area; adding the client's origin gives page
      // coordinates.
      okButton_ = BoxRect{r.left + picture_.ClientLeft(), r.top + picture_.ClientTop(), r.right + picture_.ClientLeft(),
                          r.bottom + picture_.ClientTop()};
    }
  }
  Draw();
}

void MessageBoxPicture::PressOk(bool pressed) {
  for (DialogControlView& control : view_.controls) {
    if (control.id == kMessageBoxOk) control.pressed = pressed;
  }
  // The button's state is part of the view, so the picture is built anew from it. The close
  // button's state lives in closePressed_, and Draw hands it to the new picture.
  picture_ = DialogPicture(view_, width_, height_);
  Draw();
}

void MessageBoxPicture::PressClose(bool pressed) {
  closePressed_ = pressed;
  Draw();
}

void MessageBoxPicture::Draw() {
  // Starting from the kept page removes the previous drawing of the box before the next one goes
  // on.
  pixels_ = page_;
  picture_.PressClose(closePressed_);
  picture_.DrawOver(pixels_);
}

}  // namespace lockstep::platform
