#include "platform/ddraw/display.h"

#include <algorithm>
#include <new>
#include <vector>

#include "platform/core/driver.h"
#include "platform/core/page.h"
#include "platform/core/runtime.h"
#include "platform/ddraw/directdraw.h"
#include "platform/ddraw/palette.h"
#include "platform/ddraw/surface.h"

namespace lockstep::platform::ddraw {
namespace {

struct DisplayState {
  std::vector<DirectDraw*> objects;
  DirectDraw* exclusiveOwner = nullptr;
  DirectDraw* modeChangedBy = nullptr;
  DisplayMode before{640, 480, 8};  // the mode to go back to
  Surface* primary = nullptr;
  const uint8_t* gdiPage = nullptr;
};

DisplayState& State() {
  static DisplayState state;
  return state;
}

const PALETTEENTRY* GreyRamp() {
  static const auto* ramp = [] {
    static PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i) {
      const auto level = static_cast<BYTE>(i);
      entries[i] = PALETTEENTRY{level, level, level, 0};
    }
    return entries;
  }();
  return ramp;
}

bool ProvideVisiblePage(platform::VisiblePage& page) {
  const Surface* primary = State().primary;
  if (primary == nullptr) return false;
  page.pixels = primary->Pixels();
  page.pitch = static_cast<int>(primary->Pitch());
  page.width = primary->Width();
  page.height = primary->Height();
  const PALETTEENTRY* entries = DisplayPalette();
  for (int i = 0; i < 256; ++i) page.palette[i] = primary->Gamma().Apply(entries[i]);
  return true;
}

// Shutdown: every DirectDraw object goes, with all it made, and the display is as new.
void ResetDisplay() {
  DisplayState& state = State();
  // Each one gives back the mode it set and leaves the list.
  while (!state.objects.empty()) state.objects.back()->Destroy();
  platform::SetVisiblePageProvider(nullptr);
  state.objects.clear();
  state.objects.shrink_to_fit();
  state.exclusiveOwner = nullptr;
  state.modeChangedBy = nullptr;
  state.primary = nullptr;
  state.gdiPage = nullptr;
}

}  // namespace

void ConnectDisplay() {
  platform::RegisterResetHook(ResetDisplay);
  platform::SetVisiblePageProvider(ProvideVisiblePage);
}

bool AddDirectDraw(DirectDraw* directDraw) {
  try {
    State().objects.push_back(directDraw);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void RemoveDirectDraw(DirectDraw* directDraw) {
  std::vector<DirectDraw*>& objects = State().objects;
  objects.erase(std::remove(objects.begin(), objects.end(), directDraw), objects.end());
}

DirectDraw* ExclusiveOwner() { return State().exclusiveOwner; }
void SetExclusiveOwner(DirectDraw* directDraw) { State().exclusiveOwner = directDraw; }

DisplayMode CurrentMode() {
  // The emulated display has 8 bits per pixel in every mode.
  return DisplayMode{platform::DisplayWidth(), platform::DisplayHeight(), 8};
}

bool ChangeMode(DirectDraw* by, int width, int height, std::string& why) {
  DisplayState& state = State();
  if (!platform::IsStarted()) {
    why = "the platform is not running";
    return false;
  }
  if (!platform::CurrentDriver().SetDisplayMode(width, height, 8, why)) return false;
  if (state.modeChangedBy == nullptr) state.before = CurrentMode();
  state.modeChangedBy = by;
  platform::SetDisplaySize(width, height);
  return true;
}

void RestoreMode(DirectDraw* by) {
  DisplayState& state = State();
  if (state.modeChangedBy == nullptr || state.modeChangedBy != by) return;
  state.modeChangedBy = nullptr;
  std::string why;
  if (platform::IsStarted() &&
      !platform::CurrentDriver().SetDisplayMode(state.before.width, state.before.height,
                                                state.before.bitsPerPixel, why)) {
    platform::ReportFailure("RestoreDisplayMode", why);
  }
  platform::SetDisplaySize(state.before.width, state.before.height);
}

Surface* PrimarySurface() { return State().primary; }

void SetPrimarySurface(Surface* primary) {
  State().primary = primary;
  State().gdiPage = primary->Pixels();
}

void ForgetPrimarySurface(Surface* primary) {
  DisplayState& state = State();
  if (state.primary != primary) return;
  state.primary = nullptr;
  state.gdiPage = nullptr;
}

const uint8_t* GdiPage() { return State().gdiPage; }

const PALETTEENTRY* DisplayPalette() {
  const Surface* primary = State().primary;
  if (primary != nullptr && primary->AttachedPalette() != nullptr) return primary->AttachedPalette()->Entries();
  return GreyRamp();
}

void WaitForRefresh() {
  if (platform::IsStarted()) platform::CurrentDriver().WaitForRefresh();
}

void WaitForFlip() {
  if (platform::IsStarted()) platform::CurrentDriver().WaitForFlip();
}

void PresentDisplay() {
  if (platform::IsStarted()) platform::CurrentDriver().Present();
}

}  // namespace lockstep::platform::ddraw
