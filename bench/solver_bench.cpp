// The stage solver on the shipped stages: the proof of each stage's par (no plan with fewer
// clicks clears it, and one with par clicks does), and the whole answer with the fairest
// plan chosen. Target: every shipped stage proved in under 60 s on the development machine.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/game_values.h"
#include "solver.h"
#include "stages.h"

namespace {

// The stage's two files from data/stages, written where the solver reads them.
bool LoadShippedStage(int number) {
  std::vector<unsigned char> map;
  std::vector<unsigned char> walkers;
  std::string error;
  if (!MakeStageFiles(LOCKSTEP_GAME_DATA, number, map, walkers, error)) return false;
  const std::string folder = "/tmp/lockstep-solver-bench-" + std::to_string(number);
  std::FILE* m = std::fopen((folder + ".mpd").c_str(), "wb");
  std::FILE* w = std::fopen((folder + ".dat").c_str(), "wb");
  bool written = m != nullptr && w != nullptr && std::fwrite(map.data(), 1, map.size(), m) == map.size() &&
                 std::fwrite(walkers.data(), 1, walkers.size(), w) == walkers.size();
  if (m != nullptr) written = std::fclose(m) == 0 && written;
  if (w != nullptr) written = std::fclose(w) == 0 && written;
  const bool loaded = written && stage_solver::LoadStage(folder + ".mpd", folder + ".dat");
  std::remove((folder + ".mpd").c_str());
  std::remove((folder + ".dat").c_str());
  return loaded;
}

void Solve(benchmark::State& state, bool fairest) {
  const int number = static_cast<int>(state.range(0));
  if (!LoadShippedStage(number)) {
    state.SkipWithError("the stage's source could not be read");
    return;
  }
  stage_solver::Options options;
  options.fairest = fairest;
  if (!fairest) options.planLimit = 1;  // the proof: nothing with fewer clicks, one with par
  stage_solver::Solution s;
  for (auto _ : state) s = stage_solver::Solve(options);
  state.counters["par"] = s.par;
  state.counters["moments"] = static_cast<double>(s.statesVisited);
  state.SetLabel(fairest ? "the par and the fairest plan" : "target: proved in under 60 s");
}

void BM_ProveShippedStage(benchmark::State& state) { Solve(state, false); }
void BM_SolveShippedStage(benchmark::State& state) { Solve(state, true); }

BENCHMARK(BM_ProveShippedStage)->DenseRange(1, stage_data::STAGE_COUNT)->Iterations(1)->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_SolveShippedStage)->DenseRange(1, stage_data::STAGE_COUNT)->Iterations(1)->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
