// The DirectDraw drivers there are: the primary display driver, which has no GUID and
// shows on the display the window takes, and one driver for each display the platform's
// driver sees, with a GUID of its own that stays the same from run to run.
#pragma once
#include <ddraw.h>

namespace lockstep::platform::ddraw {

// The GUID of display index's own driver.
GUID DisplayDriverGuid(int index);
// The display whose own driver has this GUID, or -1 for a GUID that names none (the
// GUID may name a display the platform's driver does not have).
int DisplayOfDriverGuid(const GUID& guid);

}  // namespace lockstep::platform::ddraw
