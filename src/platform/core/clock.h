// The system's millisecond clock behind timeGetTime: up-time when the program started
// plus the driver's clock since then (virtual when headless).
#pragma once
#include <cstdint>

namespace lockstep::platform {

uint32_t SystemMilliseconds();

}  // namespace lockstep::platform
