// The emulated display's refresh: 60 times a second whatever the monitor does, so that the
// game keeps one pace on every driver. Refreshes are numbered from the driver's clock
// start; refresh n falls at n / 60 s.
#pragma once
#include <cstdint>

namespace lockstep::platform {

constexpr uint64_t kRefreshHz = 60;

// The number of the first refresh after the moment `us` (microseconds on the driver's clock).
constexpr uint64_t RefreshAfter(uint64_t us) { return us * kRefreshHz / 1000000 + 1; }

// The moment of refresh n, in whole microseconds (rounded up, so it is never early).
constexpr uint64_t RefreshMoment(uint64_t n) { return (n * 1000000 + kRefreshHz - 1) / kRefreshHz; }

}  // namespace lockstep::platform
