// The yardstick of a pass over the screen: one memcpy of a whole 640 x 480 page, in one
// call. A benchmark file that includes this registers it beside its own passes.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

inline void BM_FrameCopy(benchmark::State& state) {
  std::vector<uint8_t> from(640 * 480, 7), to(640 * 480);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
  state.SetLabel("one memcpy of the frame");
}
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMicrosecond);
