// IDirectDrawClipper: a list of rectangles that blits onto a surface are cut to. A clipper
// bound to a window clips to the display, since our windows cover the whole display.
#pragma once
#include <ddraw.h>

#include <vector>

#include "platform/ddraw/owned_object.h"
#include "platform/ole32/com_object.h"

namespace lockstep::platform::ddraw {

class DirectDraw;

class Clipper final : public ole32::ComObject<IDirectDrawClipper>, public OwnedObject {
 public:
  explicit Clipper(DirectDraw* owner) : owner_(owner) {}
  ~Clipper() override;  // the last reference: leaves its DirectDraw object's care

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  HRESULT STDMETHODCALLTYPE GetClipList(LPRECT rect, LPRGNDATA clipList, LPDWORD size) override;
  HRESULT STDMETHODCALLTYPE GetHWnd(HWND* window) override;
  HRESULT STDMETHODCALLTYPE SetClipList(LPRGNDATA clipList, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE SetHWnd(DWORD flags, HWND window) override;

  void DropLinks() override {}
  const DirectDraw* Owner() const { return owner_; }

  // The rectangles blits are cut to; false when the clipper has neither a list nor a window.
  bool Rectangles(const RECT*& rects, size_t& count) const;
  // The rectangle of a list of one (the game's clipper: the display), else null; asked on
  // every blit, so inline.
  const RECT* OnlyListedRectangle() const {
    return window_ == nullptr && hasList_ && rects_.size() == 1 ? rects_.data() : nullptr;
  }

 private:
  DirectDraw* owner_;
  bool hasList_ = false;
  std::vector<RECT> rects_;
  HWND window_ = nullptr;
  mutable RECT windowArea_{};  // the display, as the window covers it
};

}  // namespace lockstep::platform::ddraw
