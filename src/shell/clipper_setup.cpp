#include <cstring>

#include "shell/display_setup.h"

int SetupClipper(DisplayState& display, LPDIRECTDRAWCLIPPER* clipper, int32_t width,
                 int32_t height) {
  if (clipper == nullptr) return 0;
  *clipper = nullptr;
  if (display.ddraw == nullptr) return 0;
  if (FAILED(display.ddraw->CreateClipper(0, clipper, nullptr)) || *clipper == nullptr) {
    *clipper = nullptr;
    return 0;
  }
  // One rectangle, the display area: the clipper is never bound to the window, so every
  // surface it is attached to is cut to the display whatever the window does.
  const RECT area{0, 0, width, height};
  RGNDATAHEADER header{};
  header.dwSize = sizeof header;
  header.iType = RDH_RECTANGLES;
  header.nCount = 1;
  header.nRgnSize = sizeof area;
  header.rcBound = area;
  alignas(RGNDATA) unsigned char region[sizeof(RGNDATAHEADER) + sizeof(RECT)];
  std::memcpy(region, &header, sizeof header);
  std::memcpy(region + sizeof header, &area, sizeof area);
  if (FAILED((*clipper)->SetClipList(reinterpret_cast<LPRGNDATA>(region), 0))) {
    (*clipper)->Release();
    *clipper = nullptr;
    return 0;
  }
  return 1;
}
