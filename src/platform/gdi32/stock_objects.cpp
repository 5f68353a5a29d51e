// GDI's stock objects: shared, never deleted.
#include <windows.h>

namespace {

struct StockObject {
  int kind;
};
StockObject stockObjects[] = {{WHITE_BRUSH}, {LTGRAY_BRUSH}, {GRAY_BRUSH}, {DKGRAY_BRUSH}, {BLACK_BRUSH}, {NULL_BRUSH}};

}  // namespace

HGDIOBJ WINAPI GetStockObject(int object) {
  if (object < 0 || object > NULL_BRUSH) return nullptr;
  return &stockObjects[object];
}

namespace lockstep::gdi32 {

bool IsStockObject(HGDIOBJ object) {
  for (StockObject& stock : stockObjects) {
    if (object == &stock) return true;
  }
  return false;
}

}  // namespace lockstep::gdi32

BOOL WINAPI DeleteObject(HGDIOBJ object) {
  // Deleting a stock object is harmless and succeeds; other objects come with bitmaps and fonts.
  return lockstep::gdi32::IsStockObject(object) ? TRUE : FALSE;
}
