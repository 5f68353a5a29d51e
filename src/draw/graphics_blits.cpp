#include "draw/graphics.h"

HRESULT Graphics::Blit(LPDIRECTDRAWSURFACE dest, int32_t destLeft, int32_t destTop,
                       int32_t destRight, int32_t destBottom, LPDIRECTDRAWSURFACE source,
                       int32_t srcLeft, int32_t srcTop, int32_t srcRight, int32_t srcBottom,
                       DWORD flags) {
  if (dest == nullptr) return DDERR_INVALIDOBJECT;
  RECT destRect{destLeft, destTop, destRight, destBottom};
  RECT srcRect{srcLeft, srcTop, srcRight, srcBottom};
  return dest->Blt(&destRect, source, &srcRect, flags, nullptr);
}

namespace {

HRESULT Fill(LPDIRECTDRAWSURFACE surface, LPRECT rect, DWORD colour) {
  if (surface == nullptr) return DDERR_INVALIDOBJECT;
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = colour;
  return surface->Blt(rect, nullptr, nullptr, FILL_FLAGS, &fx);
}

}  // namespace

HRESULT Graphics::FillSurface(LPDIRECTDRAWSURFACE surface, DWORD colour) {
  return Fill(surface, nullptr, colour);
}

HRESULT Graphics::FillRect(LPDIRECTDRAWSURFACE surface, int32_t left, int32_t top,
                           int32_t right, int32_t bottom, DWORD colour) {
  RECT rect{left, top, right, bottom};
  return Fill(surface, &rect, colour);
}

HRESULT Graphics::Flip() {
  if (display.primary == nullptr) return DDERR_INVALIDOBJECT;
  return display.primary->Flip(nullptr, DDFLIP_WAIT);
}
