// WINMM's millisecond clock: the system's up-time, from the driver's clock.
#include <mmsystem.h>

#include "platform/core/clock.h"

DWORD WINAPI timeGetTime() { return lockstep::platform::SystemMilliseconds(); }
