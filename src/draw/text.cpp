// Text in the system's fonts, drawn through GDI on a surface's device context.
#include <cstring>

#include "draw/graphics.h"

namespace {

struct FontKind {
  const char* face;  // code page 932
  int32_t weight;
};

// "ＭＳ Ｐゴシック", "ＭＳ Ｐ明朝", "ＭＳ ゴシック", "ＭＳ 明朝"
constexpr char kPGothic[] = "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";
constexpr char kPMincho[] = "\x82\x6c\x82\x72\x20\x82\x6f\x96\xbe\x92\xa9";
constexpr char kGothic[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
constexpr char kMincho[] = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";

constexpr FontKind kFontKinds[] = {
    {kPGothic, FW_BOLD}, {kPMincho, FW_NORMAL}, {kPMincho, FW_BOLD}, {kGothic, FW_NORMAL},
    {kGothic, FW_BOLD},  {kMincho, FW_NORMAL},  {kMincho, FW_BOLD},
};
// Every other kind, negative ones included.
constexpr FontKind kDefaultKind = {kPGothic, FW_NORMAL};

const FontKind& KindOf(int32_t kind) {
  constexpr int32_t count = sizeof kFontKinds / sizeof kFontKinds[0];
  return kind >= 0 && kind < count ? kFontKinds[kind] : kDefaultKind;
}

}  // namespace

int Graphics::DrawText(LPDIRECTDRAWSURFACE surface, const char* text, int32_t x, int32_t y,
                       int32_t height, COLORREF colour, int32_t kind) {
  const FontKind& font = KindOf(kind);
  return DrawTextWithFont(surface, text, colour, 1, 0, x, y, height, 0, font.weight, 0, 0, font.face);
}

int Graphics::DrawTextWithFont(LPDIRECTDRAWSURFACE surface, const char* text, COLORREF colour,
                               int32_t transparent, COLORREF background, int32_t x, int32_t y,
                               int32_t height, int32_t orientation, int32_t weight, int32_t italic,
                               int32_t underline, const char* face) {
  if (surface == nullptr || text == nullptr) return 0;
  HFONT font = CreateFontA(height, 0, 0, orientation, weight, static_cast<DWORD>(italic),
                           static_cast<DWORD>(underline), 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_ROMAN, face);
  if (font == nullptr) return 0;
  HDC dc = nullptr;
  if (FAILED(surface->GetDC(&dc)) || dc == nullptr) {
    DeleteObject(font);
    return 0;
  }
  SelectObject(dc, font);
  if (transparent != 0) {
    SetBkMode(dc, TRANSPARENT);
  } else {
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, background);
  }
  SetTextColor(dc, colour);
  TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
  surface->ReleaseDC(dc);
  DeleteObject(font);
  return 1;
}
