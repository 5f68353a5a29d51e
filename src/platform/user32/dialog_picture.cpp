#include "platform/user32/dialog_picture.h"

#include <algorithm>

#include "platform/user32/message_box_picture.h"

namespace lockstep::platform {
namespace {

BoxRect ToBox(const DialogRect& r, int dx, int dy) { return BoxRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// The sunken edge of a list or edit box, around a white inside.
void DrawWell(Canvas& canvas, const BoxRect& r) {
  canvas.Fill(r, kWindowColour);
  canvas.Edge(r, kShadow, kHighlight);
  canvas.Edge(BoxRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kDarkShadow, kFace);
}

void DrawLabel(Canvas& canvas, const std::optional<fonts::ScaledFont>& font, const BoxRect& r, const std::u32string& text,
               uint32_t colour, int push) {
  int width = TextWidth(font, text);
  int height = font ? font->height : kBoxFontPixels;
  int left = r.left + std::max(2, (r.right - r.left - width) / 2) + push;
  int top = r.top + (r.bottom - r.top - height) / 2 + push;
  canvas.Text(font, left, top, text, colour, r.right - 2);
}

void DrawList(Canvas& canvas, const std::optional<fonts::ScaledFont>& font, const DialogControlView& list,
              const BoxRect& r) {
  DrawWell(canvas, r);
  int lineHeight = std::max(1, list.lineHeight);
  int inside = r.bottom - kListBoxEdge;
  for (int line = list.topLine; line < static_cast<int>(list.linesUtf8.size()); ++line) {
    int top = r.top + kListBoxEdge + (line - list.topLine) * lineHeight;
    if (top + lineHeight > inside) break;
    BoxRect row{r.left + kListBoxEdge, top, r.right - kListBoxEdge, top + lineHeight};
    bool selected = line == list.selection;
    if (selected) canvas.Fill(row, list.enabled ? kSelection : kShadow);
    uint32_t colour = !list.enabled ? kGreyText : selected ? kSelectedText : kText;
    int textTop = top + (lineHeight - (font ? font->height : lineHeight)) / 2;
    canvas.Text(font, row.left + 2, textTop, DecodeUtf8(list.linesUtf8[static_cast<size_t>(line)]), colour, row.right);
    if (selected && list.focused) DrawFocus(canvas, row);
  }
  // A focused list with nothing selected shows its focus around the first line.
  if (list.focused && list.selection < 0) {
    int top = r.top + kListBoxEdge;
    DrawFocus(canvas, BoxRect{r.left + kListBoxEdge, top, r.right - kListBoxEdge, std::min(top + lineHeight, inside)});
  }
}

}  // namespace

DialogPicture::DialogPicture(DialogView view, int displayWidth, int displayHeight)
    : view_(std::move(view)), width_(displayWidth), height_(displayHeight) {
  int frameWidth = view_.clientWidth + 2 * kBoxBorder;
  int frameHeight = view_.clientHeight + 2 * kBoxBorder + kCaptionHeight + 1;
  // Centred; a dialog larger than the display keeps its caption bar on the display.
  BoxRect frame;
  frame.left = std::max(0, (width_ - frameWidth) / 2);
  frame.top = std::max(0, (height_ - frameHeight) / 2);
  frame.right = frame.left + frameWidth;
  frame.bottom = frame.top + frameHeight;
  window_ = FrameAround(frame);
  window_.hasCloseButton = view_.closeButton;
  clientLeft_ = frame.left + kBoxBorder;
  clientTop_ = window_.captionBar.bottom + 1;
}

void DialogPicture::DrawOver(std::vector<uint32_t>& argb) const {
  argb.resize(static_cast<size_t>(width_) * height_, 0xFF000000u);
  Canvas canvas(argb, width_, height_);
  std::optional<fonts::ScaledFont> font = BoxFont(false, view_.fontPixels), captionFont = BoxFont(true);
  DrawWindowFrame(canvas, window_, DecodeUtf8(view_.captionUtf8), captionFont, closePressed_);

  for (const DialogControlView& control : view_.controls) {
    BoxRect r = ToBox(control.rect, clientLeft_, clientTop_);
    std::u32string text = DecodeUtf8(control.textUtf8);
    uint32_t colour = control.enabled ? kText : kGreyText;
    switch (control.kind) {
      case DialogControlView::Kind::PushButton: {
        DrawButton(canvas, r, control.isDefault, control.pressed);
        DrawLabel(canvas, font, r, text, colour, control.pressed ? 1 : 0);
        if (control.focused) DrawFocus(canvas, BoxRect{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4});
        break;
      }
      case DialogControlView::Kind::Text: {
        // One line under another, at the control's line height or the font's.
        int lineHeight = control.lineHeight > 0 ? control.lineHeight : (font ? font->height : kBoxFontPixels);
        int top = r.top;
        for (size_t from = 0; from <= text.size(); top += lineHeight) {
          size_t to = std::min(text.find(U'\n', from), text.size());
          canvas.Text(font, r.left, top, text.substr(from, to - from), colour, r.right);
          from = to + 1;
        }
        break;
      }
      case DialogControlView::Kind::Icon:
        DrawMessageBoxIcon(canvas, r.left, r.top, control.icon);
        break;
      case DialogControlView::Kind::Edit:
        DrawWell(canvas, r);
        canvas.Text(font, r.left + 3, r.top + 3, text, colour, r.right - 2);
        break;
      case DialogControlView::Kind::ListBox:
        DrawList(canvas, font, control, r);
        break;
      case DialogControlView::Kind::Other:
        DrawWell(canvas, r);
        break;
    }
  }
}

}  // namespace lockstep::platform
