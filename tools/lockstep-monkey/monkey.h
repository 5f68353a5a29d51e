// The monkey: an input script for a soak. Random pointer moves, left and right clicks and
// keys (Escape rarer), mixed with purposeful play from the stage solver's clicks, so that
// every screen comes round many times: the title, each of the five stages, the
// stage-clear screen, game over and the ending.
//
// The script is written blind: it cannot see the screen. It keeps to what it can be sure
// of from the game's rules and timings: Escape is sent only where the game cannot be on
// the title (where it would end the program), only moves reach the screens that a key
// or click would leave, and the solver's clicks are kept clear of random input.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace monkey {

// One stage's winning clicks, as lockstep-solve writes them with --start 0: times from
// the stage's first pass.
struct StageClick {
  int64_t moveMs = 0;   // the pointer goes to (x, y) ...
  int64_t clickMs = 0;  // ... and clicks there
  int x = 0;
  int y = 0;
};
struct StagePlan {
  std::vector<StageClick> clicks;
  int64_t clearMs = 0;  // when the last item is taken, from the stage's first pass
};

// Reads lockstep-solve's script for one stage ("at T move X Y" then "at T click" per
// click, the clear frame in its first comment). False with a reason when it is not one.
bool ReadStagePlan(const std::string& text, StagePlan& plan, std::string& error);

struct Plan {
  StagePlan stages[5];
  uint64_t seed = 1;
  int64_t lengthMs = 0;         // the script's virtual length
  int64_t heapEveryMs = 0;      // 0: a heap sample on every return to the title from the ending
};

// What the script sets out to do, counted while writing it.
struct Tally {
  int titles = 0;
  int stageEntries[5] = {};  // purposeful and random entries, restarts not counted
  int clears = 0;
  int endings = 0;
  int gameOvers = 0;
  int heapSamples = 0;
  int randomEvents = 0;
  int escapes = 0;
};

// The whole script, lines in time order. Equal plans give equal scripts.
std::string WriteScript(const Plan& plan, Tally& tally);

}  // namespace monkey
