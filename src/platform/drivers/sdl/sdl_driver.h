// The real driver: an SDL2 window showing the emulated display, the mouse and keyboard,
// and the default audio device.
#pragma once
#include <memory>

#include "platform/core/driver.h"

namespace lockstep::platform {

std::unique_ptr<Driver> CreateSdlDriver();

}  // namespace lockstep::platform
