// LoadBitmapInto: a rectangle of a bitmap file drawn into a surface through GDI, which
// matches every colour to the palette in force.
#include <climits>
#include <cstdint>

#include "draw/graphics.h"
#include "util/error_log.h"

namespace {

// "[Image] %sの読み込みに失敗しました。"
constexpr char kImageLoadFailed[] =
    "[Image] %s\x82\xcc\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc"
    "\x82\xb5\x82\xbd\x81\x42";

bool FitsInt32(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

}  // namespace

int Graphics::LoadBitmapInto(LPDIRECTDRAWSURFACE* slot, int32_t x, int32_t y, int32_t width,
                             int32_t height, const char* file, int32_t srcX, int32_t srcY) {
  if (file == nullptr || slot == nullptr) return 0;
  HBITMAP bitmap = nullptr;
  HDC surfaceDc = nullptr;
  auto fail = [&]() {
    if (surfaceDc != nullptr && *slot != nullptr) (*slot)->ReleaseDC(surfaceDc);
    if (bitmap != nullptr) DeleteObject(bitmap);
    WriteErrorLogF(kImageLoadFailed, file);
    return 0;
  };

  // A system bitmap of that name comes first, as on Windows; a file name finds none.
  bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, file, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (bitmap == nullptr) {
    bitmap = static_cast<HBITMAP>(
        LoadImageA(nullptr, file, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADFROMFILE));
  }
  if (bitmap == nullptr) return fail();

  BITMAP info{};
  GetObjectA(bitmap, sizeof info, &info);
  int64_t copyWidth = width != 0 ? width : int64_t{info.bmWidth} - srcX;
  int64_t copyHeight = height != 0 ? height : int64_t{info.bmHeight} - srcY;
  if (!FitsInt32(copyWidth) || !FitsInt32(copyHeight)) return fail();

  if (*slot == nullptr) {
    int64_t surfaceWidth = x + copyWidth, surfaceHeight = y + copyHeight;
    if (!FitsInt32(surfaceWidth) || !FitsInt32(surfaceHeight)) return fail();
    if (!CreateSurface(slot, static_cast<int32_t>(surfaceWidth), static_cast<int32_t>(surfaceHeight)))
      return fail();
  }
  if (FAILED((*slot)->GetDC(&surfaceDc)) || surfaceDc == nullptr) {
    surfaceDc = nullptr;
    return fail();
  }
  HDC memoryDc = CreateCompatibleDC(nullptr);
  if (memoryDc == nullptr) return fail();
  SelectObject(memoryDc, bitmap);

  BitBlt(surfaceDc, x, y, static_cast<int>(copyWidth), static_cast<int>(copyHeight), memoryDc, srcX,
         srcY, SRCCOPY);

  DeleteDC(memoryDc);
  (*slot)->ReleaseDC(surfaceDc);
  DeleteObject(bitmap);
  return 1;
}
