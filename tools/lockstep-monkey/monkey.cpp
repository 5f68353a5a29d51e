#include "monkey.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

namespace monkey {
namespace {

// Timings of the game, in ms of the virtual clock (60 Hz passes).
constexpr int64_t kStartToStageMs = 422;       // a start on the title: its wipe and pause, then the stage's set-up
constexpr int64_t kClearLeaveToNextMs = 1450;  // a click on the whole clear screen: wipe, pause, next screen
constexpr int64_t kBannerWholeMs = 4500;       // the clear banner and bonus are all shown by then
constexpr int64_t kTitleSettleMs = 1000;       // the title's set-up pass is long over
constexpr int64_t kHeapAfterTitleMs = 1500;    // a heap sample this long after the title came
constexpr int64_t kStageLostMs = 51500;        // the clock's 51st second has run out by then
constexpr int64_t kGameOverWipeMs = 800;       // the game-over screen's wipe on leaving
constexpr int64_t kNextScreenMs = 100;         // a screen left at once: the next one is up by then
constexpr int64_t kQuietBeforeClickMs = 400;   // no random input this close before a solver's click ...
constexpr int64_t kQuietAfterClickMs = 120;    // ... or after it
constexpr int64_t kWholeEndingMs = 65000;       // the shipped text whole: ten lines, 5 s apart
constexpr int64_t kLongestNoiseMs = 35000;     // random play on one stage, far from its time running out
constexpr int64_t kEarliestMoveMs = -400;       // a solver's move this long before the stage at most
// The soak judges a run by each screen's visits an hour; the rarest draws (a lost stage, a
// whole game to the ending) are made to come at least this often, whatever the seed.
constexpr int64_t kRareScreenEveryMs = 10 * 60000;
constexpr int kVkEscape = 27;

// Keys that the game takes as "any key" and the layer passes on as plain keys (no Alt, no
// F10, nothing the window would act on).
constexpr int kPlainKeys[] = {8,  9,  13, 16, 17, 32, 37, 38, 39, 40, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 65, 66,
                              67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90};

struct Line {
  int64_t timeMs;
  std::string text;
};

class Writer {
 public:
  Writer(const Plan& plan, Tally& tally) : plan_(plan), tally_(tally), random_(plan.seed) {}

  std::string Write();

 private:
  int64_t Pick(int64_t low, int64_t high) {  // low..high, both included
    return low + static_cast<int64_t>(random_() % static_cast<uint64_t>(high - low + 1));
  }
  bool Chance(int percent) { return Pick(0, 99) < percent; }

  void Add(int64_t timeMs, const std::string& text) { lines_.push_back({timeMs, text}); }
  void Move(int64_t timeMs) {
    Add(timeMs, "move " + std::to_string(Pick(0, 639)) + " " + std::to_string(Pick(0, 479)));
    ++tally_.randomEvents;
  }
  int PlainKey() { return kPlainKeys[Pick(0, static_cast<int64_t>(std::size(kPlainKeys)) - 1)]; }
  void Key(int64_t timeMs) {
    Add(timeMs, "key " + std::to_string(PlainKey()));
    ++tally_.randomEvents;
  }
  void Escape(int64_t timeMs) {
    Add(timeMs, "key " + std::to_string(kVkEscape));
    ++tally_.escapes;
  }
  // Pointer moves only, from..to: for the screens a key or a click would leave.
  void Moves(int64_t from, int64_t to) {
    for (int64_t t = from + Pick(0, 300); t < to; t += Pick(80, 900)) Move(t);
  }

  int64_t TitleAct(int64_t titleMs, bool sampleHeap);
  int64_t GameAct(int64_t stageMs);
  int64_t FullGame(int64_t stageMs);
  int64_t PlayStage(int stage, int64_t stageMs);
  int64_t Noise(int stage, int64_t stageMs);
  int64_t GameOver(int64_t stageMs);

  const Plan& plan_;
  Tally& tally_;
  std::mt19937_64 random_;
  std::vector<Line> lines_;
  size_t games_ = 0;
};

// The title, come at titleMs: moves (the title ignores the right button too), then a start
// by a click or a plain key. Returns the time of the first stage's first pass.
int64_t Writer::TitleAct(int64_t titleMs, bool sampleHeap) {
  ++tally_.titles;
  int64_t t = titleMs + kTitleSettleMs;
  if (sampleHeap) {
    Add(titleMs + kHeapAfterTitleMs, "heap");
    ++tally_.heapSamples;
    t = titleMs + kHeapAfterTitleMs + 100;
  }
  const int64_t start = t + Pick(300, 3000);
  for (t += Pick(0, 200); t < start - 100; t += Pick(60, 500)) {
    if (Chance(10)) {
      Add(t, "rclick");
      ++tally_.randomEvents;
    } else {
      Move(t);
    }
  }
  if (Chance(70)) {
    Add(start, "click");
  } else {
    Add(start, "key " + std::to_string(PlainKey()));
  }
  return start + kStartToStageMs;
}

// Stage `stage` (1..5) played from the solver's clicks, with random moves and plain keys
// kept clear of them. Returns the time of the stage clear.
int64_t Writer::PlayStage(int stage, int64_t stageMs) {
  ++tally_.stageEntries[stage - 1];
  const StagePlan& sp = plan_.stages[stage - 1];
  for (const StageClick& c : sp.clicks) {
    Add(stageMs + c.moveMs, "move " + std::to_string(c.x) + " " + std::to_string(c.y));
    Add(stageMs + c.clickMs, "click");
  }
  const int64_t clearMs = stageMs + sp.clearMs;
  for (int64_t t = stageMs + Pick(100, 600); t < clearMs; t += Pick(150, 1500)) {
    bool quiet = true;
    for (const StageClick& c : sp.clicks) {
      const int64_t click = stageMs + c.clickMs;
      if (t > click - kQuietBeforeClickMs && t < click + kQuietAfterClickMs) quiet = false;
    }
    if (!quiet) continue;
    if (Chance(75)) {
      Move(t);
    } else {
      Key(t);  // the stage takes no key but Escape
    }
  }
  ++tally_.clears;
  return clearMs;
}

// Random play on a stage: moves, left clicks (on the first three stages only: a stage
// cleared by chance leads on, and a chain of such clears must never reach the ending,
// whose leaving would bring the title where Escape ends the program), right clicks that restart it, plain keys, now and then one held long
// enough to repeat; it ends with Escape, now and then early. Returns when the title is up.
int64_t Writer::Noise(int stage, int64_t stageMs) {
  ++tally_.stageEntries[stage - 1];
  const int64_t end = stageMs + Pick(5000, kLongestNoiseMs);
  int64_t t = stageMs + Pick(200, 800);
  while (t < end) {
    const int64_t r = Pick(0, 99);
    if (r < 45) {
      Move(t);
    } else if (r < 63) {
      if (stage <= 3) {
        Add(t, "click");
        ++tally_.randomEvents;
      } else {
        Move(t);
      }
    } else if (r < 70) {
      Add(t, "rclick");
      ++tally_.randomEvents;
    } else if (r < 93) {
      Key(t);
    } else if (r < 96) {
      const int vk = PlainKey();
      const int64_t up = t + Pick(550, 1500);  // held past the repeat delay
      Add(t, "keydown " + std::to_string(vk));
      Add(up, "keyup " + std::to_string(vk));
      ++tally_.randomEvents;
      t = up;
    } else if (r < 98) {
      break;  // an early Escape
    } else {
      Move(t);
    }
    t += Pick(60, 700);
  }
  Escape(t);
  return t + kNextScreenMs;
}

// A stage left alone but for moves and plain keys until its time runs out; the game-over
// screen then gets moves and, some seconds on, a key or a click. Returns when the title is up.
int64_t Writer::GameOver(int64_t stageMs) {
  for (int64_t t = stageMs + Pick(100, 600); t < stageMs + kStageLostMs - 5000; t += Pick(150, 2000)) {
    if (Chance(80)) {
      Move(t);
    } else {
      Key(t);
    }
  }
  // The first game over is watched until every letter has landed.
  const int64_t leave = stageMs + kStageLostMs + 1500 + (tally_.gameOvers == 0 ? 4000 : Pick(0, 4000));
  ++tally_.gameOvers;
  Moves(stageMs + kStageLostMs, leave - 100);
  if (Chance(50)) {
    Add(leave, "click");
  } else {
    Add(leave, "key " + std::to_string(PlainKey()));
  }
  return leave + kGameOverWipeMs;
}

// One game from stage 1: five stages to the ending, or some stages and then random play,
// a lost stage, or Escape on a stage-clear screen. Returns when the title is up.
int64_t Writer::GameAct(int64_t stageMs) {
  // The first four games are one of each kind, so that even a short script has them all,
  // the ending last: its heap sample comes after every screen has been drawn once.
  static constexpr int64_t kFirstKinds[] = {70, 50, 90, 0};  // lost, random play, clear and Escape, the ending
  const int64_t drawn = Pick(0, 99);
  int64_t kind = games_ < std::size(kFirstKinds) ? kFirstKinds[games_] : drawn;
  if (games_ >= std::size(kFirstKinds)) {
    if (tally_.gameOvers < stageMs / kRareScreenEveryMs) {
      kind = 70;
    } else if (tally_.endings < stageMs / kRareScreenEveryMs) {
      kind = 0;
    }
  }
  ++games_;
  const int last = static_cast<int>(Pick(1, 5));
  if (kind >= 40) {
    for (int stage = 1; stage < last; ++stage) {
      const int64_t clearMs = PlayStage(stage, stageMs);
      const int64_t leave = clearMs + kBannerWholeMs + Pick(0, 1500);
      Moves(clearMs, leave - 300);
      Add(leave, "click");
      stageMs = leave + kClearLeaveToNextMs;
    }
    if (kind < 65) return Noise(last, stageMs);
    if (kind < 85) {
      ++tally_.stageEntries[last - 1];
      return GameOver(stageMs);
    }
    const int64_t clearMs = PlayStage(last, stageMs);
    const int64_t escape = clearMs + Pick(300, 4000);
    Moves(clearMs, escape - 200);
    Escape(escape);
    return escape + kNextScreenMs;
  }
  return FullGame(stageMs);
}

// The five stages from the solver's clicks, then the ending, left with a click.
int64_t Writer::FullGame(int64_t stageMs) {
  for (int stage = 1; stage <= 5; ++stage) {
    const int64_t clearMs = PlayStage(stage, stageMs);
    const int64_t leave = clearMs + kBannerWholeMs + Pick(0, 1500);
    Moves(clearMs, leave - 300);
    Add(leave, "click");
    stageMs = leave + kClearLeaveToNextMs;
  }
  // The first ending is watched to its last line, so that every line has been drawn once
  // early in the run; later ones are left at any moment.
  const int64_t endingMs = stageMs;
  const int64_t watch = endingMs + (tally_.endings == 0 ? kWholeEndingMs : Pick(3000, 40000));
  ++tally_.endings;
  Moves(endingMs, watch - 200);
  Add(watch, "click");
  return watch + kNextScreenMs;
}

std::string Writer::Write() {
  // The title first comes after start-up; each game returns to it. A heap sample is
  // taken on the title after each ending, the same way each time, and the script ends
  // with one whole game, its sample, and Escape on the title.
  int64_t titleMs = 400;
  bool sample = false;
  while (titleMs < plan_.lengthMs) {
    const int64_t stageMs = TitleAct(titleMs, sample);
    const int endingsBefore = tally_.endings;
    titleMs = GameAct(stageMs);
    sample = tally_.endings != endingsBefore;
  }
  // The last game goes to the ending, so that the last sample is taken like the others
  // and there are two at least.
  titleMs = FullGame(TitleAct(titleMs, sample));
  ++tally_.titles;
  Add(titleMs + kHeapAfterTitleMs, "heap");
  ++tally_.heapSamples;
  Escape(titleMs + kHeapAfterTitleMs + 500);

  std::stable_sort(lines_.begin(), lines_.end(), [](const Line& a, const Line& b) { return a.timeMs < b.timeMs; });
  std::string out;
  char head[160];
  std::snprintf(head, sizeof head, "# lockstep-monkey: seed %llu, %lld ms of play\n",
                static_cast<unsigned long long>(plan_.seed), static_cast<long long>(lines_.back().timeMs));
  out += head;
  for (const Line& line : lines_) out += "at " + std::to_string(line.timeMs) + " " + line.text + "\n";
  return out;
}

}  // namespace

bool ReadStagePlan(const std::string& text, StagePlan& plan, std::string& error) {
  StagePlan read;
  std::istringstream lines(text);
  std::string line;
  bool cleared = false;
  bool moved = false;
  StageClick click;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    const size_t at = line.find("cleared at frame ");
    if (line.rfind("#", 0) == 0) {
      if (at != std::string::npos) {
        const long frame = std::strtol(line.c_str() + at + 17, nullptr, 10);
        read.clearMs = frame * 1000 / 60;
        cleared = frame > 0;
      }
      continue;
    }
    if (line.empty()) continue;
    std::istringstream words(line);
    std::string word;
    // A click on the stage's first frames has its move just before the first pass.
    long long timeMs = kEarliestMoveMs - 1;
    std::string verb;
    words >> word >> timeMs >> verb;
    if (word != "at" || timeMs < kEarliestMoveMs) {
      error = "line " + std::to_string(number) + ": not a script line";
      return false;
    }
    if (verb == "move") {
      if (!(words >> click.x >> click.y)) {
        error = "line " + std::to_string(number) + ": a move without its position";
        return false;
      }
      click.moveMs = timeMs;
      moved = true;
    } else if (verb == "click" && moved) {
      click.clickMs = timeMs;
      read.clicks.push_back(click);
      moved = false;
    } else {
      error = "line " + std::to_string(number) + ": expected a move and then a click";
      return false;
    }
  }
  if (!cleared) {
    error = "no \"cleared at frame\" comment: not a solved stage";
    return false;
  }
  if (read.clicks.empty() || moved) {
    error = "no clicks, or a move without its click";
    return false;
  }
  plan = read;
  return true;
}

std::string WriteScript(const Plan& plan, Tally& tally) {
  tally = Tally{};
  Writer writer(plan, tally);
  return writer.Write();
}

}  // namespace monkey
