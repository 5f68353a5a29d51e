#include "platform/ddraw/surface.h"

#include <new>

#include "platform/core/runtime.h"
#include "platform/ddraw/clipper.h"
#include "platform/ddraw/directdraw.h"
#include "platform/ddraw/display.h"
#include "platform/ddraw/palette.h"
#include "platform/ddraw/surface_memory.h"

namespace lockstep::platform::ddraw {
namespace {

void FillPixelFormat(DDPIXELFORMAT& format) {
  format = DDPIXELFORMAT{};
  format.dwSize = sizeof(DDPIXELFORMAT);
  format.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
  format.dwRGBBitCount = 8;
}

}  // namespace

Surface* Surface::Make(DirectDraw* owner, Kind kind, int width, int height, DWORD caps) {
  Surface* surface = nullptr;
  try {
    surface = new Surface(owner, kind, width, height, caps);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!surface->pixels_.Allocate(width, height)) {
    delete surface;
    return nullptr;
  }
  return surface;
}

Surface::Surface(DirectDraw* owner, Kind kind, int width, int height, DWORD caps)
    : owner_(owner), kind_(kind), width_(width), height_(height), caps_(caps),
      references_(kind == Kind::BackBuffer ? 0 : 1), gamma_(this) {}

HRESULT STDMETHODCALLTYPE Surface::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IDirectDrawSurface)) {
    AddRef();
    *object = static_cast<IDirectDrawSurface*>(this);
    return S_OK;
  }
  // Gamma ramps belong to the display, so only the primary surface offers them.
  if (IsEqualGUID(riid, IID_IDirectDrawGammaControl) && kind_ == Kind::Primary &&
      !platform::FaultActive(platform::Fault::NoGamma)) {
    AddRef();
    *object = static_cast<IDirectDrawGammaControl*>(&gamma_);
    return S_OK;
  }
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE Surface::AddRef() { return ++references_; }

ULONG STDMETHODCALLTYPE Surface::Release() {
  // A back buffer that nobody else holds lives as long as its flipping chain.
  if (references_ == 0) return 0;
  if (--references_ > 0) return references_;
  if (frontBuffer_ == nullptr) Destroy();
  return 0;
}

void Surface::Destroy() {
  if (palette_ != nullptr) palette_->Release();
  if (clipper_ != nullptr) clipper_->Release();
  palette_ = nullptr;
  clipper_ = nullptr;
  if (backBuffer_ != nullptr) {
    // The chain ends with its primary; a back buffer still held elsewhere stays as a plain
    // surface until it is released.
    Surface* back = backBuffer_;
    backBuffer_ = nullptr;
    back->frontBuffer_ = nullptr;
    if (back->references_ == 0) back->Destroy();
  }
  if (kind_ == Kind::Primary) ForgetPrimarySurface(this);
  owner_->Forget(this);
  delete this;
}

void Surface::DropLinks() {
  palette_ = nullptr;
  clipper_ = nullptr;
  backBuffer_ = nullptr;
  frontBuffer_ = nullptr;
  if (kind_ == Kind::Primary) ForgetPrimarySurface(this);
}

void Surface::AttachBackBuffer(Surface* back) {
  backBuffer_ = back;
  back->frontBuffer_ = this;
}

void Surface::SetSourceKey(const DDCOLORKEY& colorKey) {
  key_ = colorKey;
  hasKey_ = true;
}

HRESULT STDMETHODCALLTYPE Surface::Flip(LPDIRECTDRAWSURFACE targetOverride, DWORD flags) {
  if (backBuffer_ == nullptr) return DDERR_NOTFLIPPABLE;
  if ((flags & ~DWORD{DDFLIP_WAIT}) != 0) return DDERR_INVALIDPARAMS;
  if (targetOverride != nullptr && targetOverride != static_cast<IDirectDrawSurface*>(backBuffer_)) {
    return DDERR_INVALIDPARAMS;
  }
  if (locked_ || backBuffer_->locked_) return DDERR_SURFACEBUSY;
  // The display is always ready for the next page once the last one has been shown, so
  // waiting and not waiting come to the same.
  WaitForFlip();
  TradePages(*backBuffer_);
  PresentDisplay();
  return DD_OK;
}

HRESULT STDMETHODCALLTYPE Surface::GetAttachedSurface(LPDDSCAPS caps, LPDIRECTDRAWSURFACE* surface) {
  if (caps == nullptr || surface == nullptr) return DDERR_INVALIDPARAMS;
  *surface = nullptr;
  if (backBuffer_ == nullptr || (caps->dwCaps & DDSCAPS_BACKBUFFER) == 0 ||
      (caps->dwCaps & ~backBuffer_->caps_) != 0) {
    return DDERR_NOTFOUND;
  }
  backBuffer_->AddRef();
  *surface = backBuffer_;
  return DD_OK;
}

HRESULT STDMETHODCALLTYPE Surface::GetCaps(LPDDSCAPS caps) {
  if (caps == nullptr) return DDERR_INVALIDPARAMS;
  caps->dwCaps = caps_;
  return DD_OK;
}

HRESULT STDMETHODCALLTYPE Surface::GetClipper(LPDIRECTDRAWCLIPPER* clipper) {
  if (clipper == nullptr) return DDERR_INVALIDPARAMS;
  *clipper = clipper_;
  if (clipper_ == nullptr) return DDERR_NOCLIPPERATTACHED;
  clipper_->AddRef();
  return DD_OK;
}

HRESULT STDMETHODCALLTYPE Surface::SetClipper(LPDIRECTDRAWCLIPPER clipper) {
  auto* next = static_cast<Clipper*>(clipper);
  if (next == clipper_) return DD_OK;
  // Another DirectDraw object's clipper would end with that object, under this surface.
  if (next != nullptr && next->Owner() != owner_) return DDERR_INVALIDOBJECT;
  if (next != nullptr) next->AddRef();
  if (clipper_ != nullptr) clipper_->Release();
  clipper_ = next;
  return DD_OK;
}

HRESULT STDMETHODCALLTYPE Surface::GetColorKey(DWORD flags, LPDDCOLORKEY colorKey) {
  if (colorKey == nullptr) return DDERR_INVALIDPARAMS;
  if ((flags & DDCKEY_SRCBLT) == 0) return DDERR_UNSUPPORTED;
  if (!hasKey_) return DDERR_NOCOLORKEY;
  *colorKey = key_;
  return DD_OK;
}

HRESULT STDMETHODCALLTYPE Surface::SetColorKey(DWORD flags, LPDDCOLORKEY colorKey) {
  // Only source keys take part in our blits; the game asks for nothing else.
  if ((flags & ~DWORD{DDCKEY_SRCBLT | DDCKEY_COLORSPACE}) != 0 || (flags & DDCKEY_SRCBLT) == 0) {
    return DDERR_UNSUPPORTED;
  }
  if (colorKey == nullptr) {
    hasKey_ = false;
    key_ = DDCOLORKEY{};
    return DD_OK;
  }
  SetSourceKey(*colorKey);
  return DD_OK;
}

HRESULT STDMETHODCALLTYPE Surface::GetPalette(LPDIRECTDRAWPALETTE* palette) {
  if (palette == nullptr) return DDERR_INVALIDPARAMS;
  *palette = palette_;
  if (palette_ == nullptr) return DDERR_NOPALETTEATTACHED;
  palette_->AddRef();
  return DD_OK;
}

HRESULT STDMETHODCALLTYPE Surface::SetPalette(LPDIRECTDRAWPALETTE palette) {
  auto* next = static_cast<Palette*>(palette);
  if (next == palette_) return DD_OK;
  if (next != nullptr && next->Owner() != owner_) return DDERR_INVALIDOBJECT;
  if (next != nullptr) next->AddRef();
  if (palette_ != nullptr) palette_->Release();
  palette_ = next;
  return DD_OK;
}

HRESULT STDMETHODCALLTYPE Surface::GetPixelFormat(LPDDPIXELFORMAT format) {
  if (format == nullptr || format->dwSize != sizeof(DDPIXELFORMAT)) return DDERR_INVALIDPARAMS;
  FillPixelFormat(*format);
  return DD_OK;
}

void Surface::FillDescription(DDSURFACEDESC& desc) const {
  desc = DDSURFACEDESC{};
  desc.dwSize = sizeof(DDSURFACEDESC);
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc.dwWidth = static_cast<DWORD>(width_);
  desc.dwHeight = static_cast<DWORD>(height_);
  desc.lPitch = static_cast<LONG>(Pitch());
  if (backBuffer_ != nullptr) {
    desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
  }
  if (hasKey_) {
    desc.dwFlags |= DDSD_CKSRCBLT;
    desc.ddckCKSrcBlt = key_;
  }
  FillPixelFormat(desc.ddpfPixelFormat);
  desc.ddsCaps.dwCaps = caps_;
}

HRESULT STDMETHODCALLTYPE Surface::GetSurfaceDesc(LPDDSURFACEDESC desc) {
  if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
  FillDescription(*desc);
  return DD_OK;
}

// Our surfaces live in ordinary memory: nothing can take them away.
HRESULT STDMETHODCALLTYPE Surface::IsLost() { return DD_OK; }
HRESULT STDMETHODCALLTYPE Surface::Restore() { return DD_OK; }

HRESULT STDMETHODCALLTYPE Surface::Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD, HANDLE) {
  if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
  if (locked_) return DDERR_SURFACEBUSY;
  RECT area{0, 0, width_, height_};
  if (rect != nullptr) {
    if (rect->left < 0 || rect->top < 0 || rect->right > width_ || rect->bottom > height_ ||
        rect->left >= rect->right || rect->top >= rect->bottom) {
      return DDERR_INVALIDRECT;
    }
    area = *rect;
  }
  FillDescription(*desc);
  desc->dwFlags |= DDSD_LPSURFACE;
  desc->lpSurface = Pixels() + area.top * Pitch() + area.left;
  locked_ = true;
  return DD_OK;
}

HRESULT STDMETHODCALLTYPE Surface::Unlock(LPVOID) {
  if (!locked_) return DDERR_NOTLOCKED;
  locked_ = false;
  return DD_OK;
}

HRESULT STDMETHODCALLTYPE Surface::GetDC(HDC* dc) {
  if (dc == nullptr) return DDERR_INVALIDPARAMS;
  *dc = nullptr;
  const SurfaceDcHandlers& handlers = CurrentSurfaceDcHandlers();
  if (handlers.getDc == nullptr) return DDERR_CANTCREATEDC;
  return handlers.getDc(this, dc);
}

HRESULT STDMETHODCALLTYPE Surface::ReleaseDC(HDC dc) {
  const SurfaceDcHandlers& handlers = CurrentSurfaceDcHandlers();
  if (handlers.releaseDc == nullptr) return DDERR_NODC;
  return handlers.releaseDc(this, dc);
}

}  // namespace lockstep::platform::ddraw
