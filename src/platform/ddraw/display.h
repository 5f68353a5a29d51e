// The one emulated display that every DirectDraw object shares: who holds it exclusively,
// its mode, its primary surface and the page the drivers show. Registered with the
// platform on the first DirectDrawCreate; Shutdown destroys every DirectDraw object.
#pragma once
#include <ddraw.h>

#include <string>

namespace lockstep::platform::ddraw {

class DirectDraw;
class Surface;

// Hooks the visible page and the reset up (once is enough; again is harmless), and keeps
// track of the live DirectDraw objects. AddDirectDraw fails only without memory.
void ConnectDisplay();
bool AddDirectDraw(DirectDraw* directDraw);
void RemoveDirectDraw(DirectDraw* directDraw);

DirectDraw* ExclusiveOwner();
void SetExclusiveOwner(DirectDraw* directDraw);

struct DisplayMode {
  int width;
  int height;
  int bitsPerPixel;
};
DisplayMode CurrentMode();
// Tells the driver and the page of the new mode; false with the driver's reason.
bool ChangeMode(DirectDraw* by, int width, int height, std::string& why);
// Back to the mode before the first change, if `by` made it.
void RestoreMode(DirectDraw* by);

// The primary surface; its pixel memory when it is made is the page GDI draws on.
Surface* PrimarySurface();
void SetPrimarySurface(Surface* primary);
void ForgetPrimarySurface(Surface* primary);
const uint8_t* GdiPage();

// The display palette: the primary's palette, or a grey ramp while it has none.
const PALETTEENTRY* DisplayPalette();

// Through the driver, when the platform runs.
void WaitForRefresh();
void WaitForFlip();
void PresentDisplay();

}  // namespace lockstep::platform::ddraw
