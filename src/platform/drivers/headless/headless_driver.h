// The headless driver: no window and no audio device, a virtual clock, scripted input,
// screenshots and the audio capture. Nothing waits for the wall clock.
#pragma once
#include <memory>

#include "platform/core/driver.h"

namespace lockstep::platform {

std::unique_ptr<Driver> CreateHeadlessDriver();

}  // namespace lockstep::platform
