// IDirectDrawSurface: a rectangle of 8-bit palettised pixels. The primary surface is the
// visible page; with a flipping chain its back buffer is drawn on and Flip trades the two
// pages' memory. Blt and BltFast live in surface_blt.cpp.
#pragma once
#include <ddraw.h>

#include "platform/ddraw/blit_kernels.h"
#include "platform/ddraw/gamma_control.h"
#include "platform/ddraw/owned_object.h"
#include "platform/ddraw/pixel_buffer.h"

namespace lockstep::platform::ddraw {

class Clipper;
class DirectDraw;
class Palette;

class Surface final : public IDirectDrawSurface, public OwnedObject {
 public:
  enum class Kind { Offscreen, Primary, BackBuffer };

  // A new surface of width x height, zeroed, with one reference (a back buffer starts with
  // none: its chain holds it). Null without memory.
  static Surface* Make(DirectDraw* owner, Kind kind, int width, int height, DWORD caps);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE Blt(LPRECT destRect, LPDIRECTDRAWSURFACE source, LPRECT sourceRect,
                                DWORD flags, LPDDBLTFX fx) override;
  HRESULT STDMETHODCALLTYPE BltFast(DWORD x, DWORD y, LPDIRECTDRAWSURFACE source,
                                    LPRECT sourceRect, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Flip(LPDIRECTDRAWSURFACE targetOverride, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE GetAttachedSurface(LPDDSCAPS caps, LPDIRECTDRAWSURFACE* surface) override;
  HRESULT STDMETHODCALLTYPE GetCaps(LPDDSCAPS caps) override;
  HRESULT STDMETHODCALLTYPE GetClipper(LPDIRECTDRAWCLIPPER* clipper) override;
  HRESULT STDMETHODCALLTYPE GetColorKey(DWORD flags, LPDDCOLORKEY colorKey) override;
  HRESULT STDMETHODCALLTYPE GetDC(HDC* dc) override;
  HRESULT STDMETHODCALLTYPE GetPalette(LPDIRECTDRAWPALETTE* palette) override;
  HRESULT STDMETHODCALLTYPE GetPixelFormat(LPDDPIXELFORMAT format) override;
  HRESULT STDMETHODCALLTYPE GetSurfaceDesc(LPDDSURFACEDESC desc) override;
  HRESULT STDMETHODCALLTYPE IsLost() override;
  HRESULT STDMETHODCALLTYPE Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event) override;
  HRESULT STDMETHODCALLTYPE ReleaseDC(HDC dc) override;
  HRESULT STDMETHODCALLTYPE Restore() override;
  HRESULT STDMETHODCALLTYPE SetClipper(LPDIRECTDRAWCLIPPER clipper) override;
  HRESULT STDMETHODCALLTYPE SetColorKey(DWORD flags, LPDDCOLORKEY colorKey) override;
  HRESULT STDMETHODCALLTYPE SetPalette(LPDIRECTDRAWPALETTE palette) override;
  HRESULT STDMETHODCALLTYPE Unlock(LPVOID surfaceData) override;

  void DropLinks() override;

  // For the rest of the layer.
  uint8_t* Pixels() const { return pixels_.Pixels(); }
  ptrdiff_t Pitch() const { return pixels_.Pitch(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  Kind GetKind() const { return kind_; }
  const Palette* AttachedPalette() const { return palette_; }
  const GammaControl& Gamma() const { return gamma_; }
  Surface* BackBuffer() const { return backBuffer_; }
  // Makes `back` this primary's back buffer, the chain holding it.
  void AttachBackBuffer(Surface* back);
  // Flip's page swap: the pixel memory of the two trades places, the objects stay.
  void TradePages(Surface& other) { pixels_.Swap(other.pixels_); }
  void SetSourceKey(const DDCOLORKEY& colorKey);

 private:
  Surface(DirectDraw* owner, Kind kind, int width, int height, DWORD caps);
  ~Surface() override = default;
  void Destroy();
  void FillDescription(DDSURFACEDESC& desc) const;
  // Where blits onto this surface may write, cut to `area`; false when the attached
  // clipper has no list.
  template <typename Piece>
  bool ForEachPiece(const RECT& area, Piece piece) const;
  // Whether blits onto `area` write all of it: it lies inside the surface and inside the
  // clipper's one rectangle, or there is no clipper.
  bool Uncut(const RECT& area) const;
  // Copies or stretches `sourceRect` of `source` onto `destRect` of this surface, cut to
  // this surface and its clipper.
  HRESULT DrawFrom(const Surface& source, const RECT& destRect, const RECT& sourceRect,
                   const KeyRange* keyRange);
  // The same where the rectangles differ in size or are cut.
  HRESULT DrawCut(const Surface& source, const RECT& destRect, const RECT& sourceRect, const KeyRange* keyRange);
  // The same from plain rows (the source's, or a copy of them).
  HRESULT DrawRows(const uint8_t* sourceOrigin, ptrdiff_t sourcePitch, const RECT& destRect, const RECT& from,
                   const KeyRange* keyRange);
  // A source that overlaps the destination on this surface, read from a copy.
  HRESULT DrawFromOverlapping(const RECT& destRect, const RECT& sourceRect, const KeyRange* keyRange);

  DirectDraw* owner_;
  Kind kind_;
  int width_;
  int height_;
  DWORD caps_;
  ULONG references_;
  PixelBuffer pixels_;
  bool locked_ = false;
  bool hasKey_ = false;
  DDCOLORKEY key_{};
  Palette* palette_ = nullptr;
  Clipper* clipper_ = nullptr;
  Surface* backBuffer_ = nullptr;   // a flipping primary's back buffer; the chain's reference
  Surface* frontBuffer_ = nullptr;  // a back buffer's primary, while the chain lasts
  GammaControl gamma_;
};

}  // namespace lockstep::platform::ddraw
