// The timers are polled several times per pass of the main loop: a test must cost next to
// nothing next to a frame.
#include <benchmark/benchmark.h>

#include <string>

#include "game/game_values.h"
#include "platform/core/runtime.h"
#include "support/headless_display.h"
#include "util/interval_timer.h"

namespace {

void BM_CheckInterval(benchmark::State& state) {
  if (!lockstep::bench::StartHeadless(state)) return;
  CheckInterval(0, INTERVAL_RESET_ALL);
  int fired = 0;
  for (auto _ : state) {
    fired += CheckInterval(10, TIMER_WALKER_TICK);
    fired += CheckInterval(1000, TIMER_CLOCK);
  }
  benchmark::DoNotOptimize(fired);
  state.SetItemsProcessed(state.iterations() * 2);
  lockstep::platform::Shutdown();
}
BENCHMARK(BM_CheckInterval);

}  // namespace

BENCHMARK_MAIN();
