// Numbered interval timers: the screens poll them once per pass of the main loop to pace
// clocks and animations without ever blocking.
#pragma once
#include <cstdint>

// Slots 0 to 99; slot -1 resets every slot to now.
constexpr int32_t INTERVAL_SLOTS = 100;
constexpr int32_t INTERVAL_RESET_ALL = -1;

// 1 when at least intervalMs milliseconds have passed since the slot last fired (the slot
// then fires and counts from now), else 0. A late test fires once and never catches up.
int CheckInterval(uint32_t intervalMs, int32_t slot);
