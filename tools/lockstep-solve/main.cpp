// lockstep-solve: whether stage N in DIR can be cleared before its clock runs out, with
// how few clicks, and the fairest plan with that many; optionally written as an input
// script for the game, or as JSON.
// It is a tool of the host: DIR and the script are host paths, taken as they stand.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/game_values.h"
#include "script_times.h"
#include "solver.h"

namespace {

// The status tells a stage that cannot be cleared (1) from a run that failed (2), so a calling
// script must not treat every non-zero status as a failure. A script file that cannot be written
// also gives 2.
constexpr int EXIT_CLEARED = 0;
constexpr int EXIT_NOT_CLEARED = 1;
constexpr int EXIT_USAGE = 2;

constexpr const char kUsage[] =
    "usage: lockstep-solve DIR N [--json] [--script FILE] [--start MS] [--threads T]\n"
    "  Reads stage N's \"StageNN.mpd\" and \"CharPosNN.dat\" from DIR, proves the fewest\n"
    "  clicks that clear it within 50 seconds at the 60 Hz pace of the display (the par), and\n"
    "  prints the fairest plan with that many: the one whose narrowest click window is\n"
    "  widest, then the one that clears soonest.\n"
    "  --json         prints the result as one JSON object instead\n"
    "  --script FILE  writes that plan as an input script (move and click lines)\n"
    "  --start MS     the time of the stage's set-up pass in that script (default 0)\n"
    "  --threads T    search threads (default: one for each core)\n"
    "  --plans N      collects at most N plans at par to choose from (default 200000)\n"
    "  --progress     a line on standard error for each number of clicks tried\n"
    "  --play PLAN    plays the clicks FRAME:DIRECTION,... (e.g. 17:down,161:right) instead\n"
    "                 of searching, and prints the frame of the clear or that none comes\n"
    "exit status: 0 it can be cleared, 1 it cannot, 2 bad arguments or unreadable files\n";

// Indexed by the direction number in both parsing and printing, so the order must match the
// numbers PointerFor and Board::Give take.
constexpr const char* kDirectionNames[4] = {"up", "down", "left", "right"};

// "17:down,161:right": each click's frame and direction, in order.
bool ParsePlan(const std::string& text, std::vector<stage_solver::Click>& clicks) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(at, end - at);
    const size_t colon = item.find(':');
    if (colon == std::string::npos) return false;
    stage_solver::Click c;
    char* stop = nullptr;
    const long frame = std::strtol(item.c_str(), &stop, 10);
    // The number must end right at the colon, so "17x:down" is refused. A number too large for
    // strtol comes back as the largest long and fails the range test, which also keeps the
    // narrowing below from losing anything.
    if (stop != item.c_str() + colon || frame < 0 || frame > stage_solver::LAST_CLEAR_FRAME) return false;
    // Frames must strictly rise, because the replay walks the list forward once: a click listed
    // after a later one would be skipped. "17:down,17:left" is refused.
    if (!clicks.empty() && frame <= clicks.back().frame) return false;
    c.frame = static_cast<int32_t>(frame);
    c.direction = -1;
    for (int32_t d = 0; d < 4; ++d) {
      if (item.substr(colon + 1) == kDirectionNames[d]) c.direction = d;
    }
    if (c.direction < 0) return false;
    clicks.push_back(c);
    at = end + 1;
  }
  // An empty plan is refused, so main can take a non-empty list to mean that --play was given.
  return !clicks.empty();
}

// Accepts only text that is a decimal number to its last character. On overflow strtol gives the
// nearest limit of long, which the range test refuses for the narrower ranges used here. `value`
// is written even on failure, so test the result before using it.
bool ParseNumber(const char* text, long lowest, long highest, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= lowest && value <= highest;
}

int32_t WalkerCount() {
  int32_t n = 0;
  for (const Walker& w : walkerTable) n += w.sprite != 0;
  return n;
}

bool WriteScript(const std::string& path, long start, const stage_solver::Solution& s) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) return false;
  std::fprintf(out, "# Stage clicks from lockstep-solve: %d of %d allowed, cleared at frame %d.\n", s.par,
               s.clicksAllowed, s.clearFrame);
  std::fprintf(out, "# The stage's set-up pass at %ld ms; each click in the middle of its window.\n", start);
  // -1 means no press came before, so TimesFor does not hold the first move back. With start 0, a
  // click on frame 17 is pressed at 283 - 4 = 279 ms and its move comes at 254. A next click on
  // frame 22 is pressed at 362, and its move waits until 279 + 67 = 346 instead of 337.
  long previousClick = -1;
  for (const stage_solver::Click& c : s.clicks) {
    int32_t x = 0;
    int32_t y = 0;
    // The result can be ignored: the search tries only directions for which PointerFor has already
    // returned true.
    stage_solver::PointerFor(c.direction, x, y);
    const stage_solver::ClickTimes times = stage_solver::TimesFor(start, c.frame, previousClick);
    std::fprintf(out, "# %s on frame %d (window %d to %d)\n", kDirectionNames[c.direction], c.frame, c.firstFrame,
                 c.lastFrame);
    std::fprintf(out, "at %ld move %d %d\n", times.moveMs, x, y);
    std::fprintf(out, "at %ld click\n", times.clickMs);
    previousClick = times.clickMs;
  }
  // Buffered text may reach the disk only here, so a full disk can first show as a failed close.
  return std::fclose(out) == 0;
}

// Every key is printed in either case. Without a clear, the par, frame and seconds are -1 and the
// click list is empty. When plans_counted is false, plans_at_par is only the number of plans kept.
void PrintJson(long stage, const stage_solver::Solution& s) {
  std::printf("{\"stage\":%ld,\"par\":%d,\"allowed\":%d,\"clear_frame\":%d,\"seconds_left\":%d,", stage,
              s.cleared ? s.par : -1, s.clicksAllowed, s.cleared ? s.clearFrame : -1,
              s.cleared ? s.SecondsLeft() : -1);
  std::printf("\"plans_at_par\":%lld,\"plans_counted\":%s,\"clicks\":[", static_cast<long long>(s.plansAtPar),
              s.plansCounted ? "true" : "false");
  for (size_t i = 0; i < s.clicks.size(); ++i) {
    const stage_solver::Click& c = s.clicks[i];
    std::printf("%s{\"frame\":%d,\"direction\":\"%s\",\"window\":[%d,%d]}", i == 0 ? "" : ",", c.frame,
                kDirectionNames[c.direction], c.firstFrame, c.lastFrame);
  }
  std::printf("]}\n");
}

void PrintText(long stage, const stage_solver::Solution& s, double seconds) {
  // Walkers and items come from the game's own tables, not from the solution, so the stage must
  // still be loaded when this runs.
  std::printf("stage %ld: %d walkers, %d items, %d clicks allowed\n", stage, WalkerCount(), itemsLeft + 1,
              s.clicksAllowed);
  if (!s.cleared) {
    std::printf("cannot be cleared within 50 seconds with %d clicks\n", s.clicksAllowed);
  } else {
    // Elapsed time keeps its fraction, while SecondsLeft divides whole numbers: at 60 frames a
    // second in a 50-second stage, frame 161 prints 2.68 s and 49 - 2 = 47 seconds left.
    std::printf("can be cleared: par %d, last item taken at frame %d (%.2f s), %d seconds left\n", s.par,
                s.clearFrame, s.clearFrame / static_cast<double>(stage_solver::FRAMES_PER_SECOND), s.SecondsLeft());
    if (s.plansCounted) {
      std::printf("plans at par: %lld\n", static_cast<long long>(s.plansAtPar));
    } else {
      std::printf("plans at par: more than %lld\n", static_cast<long long>(s.plansAtPar));
    }
    std::printf("the fairest plan, narrowest window %d frames:\n", s.NarrowestWindow());
    for (const stage_solver::Click& c : s.clicks) {
      std::printf("click %-5s on frame %d, window %d to %d (%d frames)\n", kDirectionNames[c.direction], c.frame,
                  c.firstFrame, c.lastFrame, c.Width());
    }
  }
  // The total is timed around the whole of Solve, so it also holds the building of the click bound
  // and the zeroing of the state table, which neither of the other two times includes.
  std::printf("proof: %lld moments in %.3f s; the fairest plan chosen in %.3f s (%.3f s in all)\n",
              static_cast<long long>(s.statesVisited), s.proofSeconds, s.choiceSeconds, seconds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::fputs(kUsage, stdout);
    return EXIT_CLEARED;
  }
  long stage = 0;
  long start = 0;
  long threads = 0;
  long planLimit = stage_solver::Options{}.planLimit;
  bool json = false;
  bool progress = false;
  std::string script;
  std::vector<stage_solver::Click> played;
  bool usable = argc >= 3 && ParseNumber(argv[2], 1, 99, stage);
  // Stops at the first bad option, so a later good one cannot set `usable` back to true.
  for (int i = 3; usable && i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--json") {
      json = true;
    } else if (option == "--progress") {
      progress = true;
    } else if (i + 1 >= argc) {
      // Every option below takes a value, and this test is what lets them read argv[++i]. A new
      // flag without a value belongs above it.
      usable = false;
    } else if (option == "--script") {
      script = argv[++i];
    } else if (option == "--start") {
      // At this ceiling the products in RefreshTime still fit a 32-bit long: 28,800,000 * 60 is
      // 1,728,000,000.
      usable = ParseNumber(argv[++i], 0, 28800000, start);
    } else if (option == "--play") {
      usable = ParsePlan(argv[++i], played);
    } else if (option == "--plans") {
      usable = ParseNumber(argv[++i], 1, 100000000, planLimit);
    } else if (option == "--threads") {
      // Zero is refused here because it stands for "not given", which the solver turns into one
      // thread for each core.
      usable = ParseNumber(argv[++i], 1, 256, threads);
    } else {
      usable = false;
    }
  }
  if (!usable) {
    std::fputs(kUsage, stderr);
    return EXIT_USAGE;
  }
  char name[32];
  const std::string dir = std::string(argv[1]) + "/";
  std::snprintf(name, sizeof name, "Stage%02ld.mpd", stage);
  // Copied out before `name` is filled again for the second file.
  const std::string mapPath = dir + name;
  std::snprintf(name, sizeof name, "CharPos%02ld.dat", stage);
  const std::string walkerPath = dir + name;
  // Fills the game's global tables, which both Replay and Solve read, so it must come before
  // either. A false result does not say which file failed to open, hence both names in the
  // message.
  if (!stage_solver::LoadStage(mapPath, walkerPath)) {
    std::fprintf(stderr, "lockstep-solve: cannot read %s or %s\n", mapPath.c_str(), walkerPath.c_str());
    return EXIT_USAGE;
  }

  // Returns before any search, so --json and --script have no effect together with --play.
  if (!played.empty()) {
    const int32_t clear = stage_solver::Replay(played);
    if (clear < 0) {
      std::printf("not cleared by frame %d\n", stage_solver::LAST_CLEAR_FRAME);
      return EXIT_NOT_CLEARED;
    }
    std::printf("cleared at frame %d\n", clear);
    return EXIT_CLEARED;
  }

  stage_solver::Options options;
  options.threads = static_cast<int32_t>(threads);
  options.planLimit = planLimit;
  options.progress = progress;
  const auto began = std::chrono::steady_clock::now();
  const stage_solver::Solution s = stage_solver::Solve(options);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  if (json) {
    PrintJson(stage, s);
  } else {
    PrintText(stage, s, seconds);
  }
  // The result is already printed by now, so a failed write changes only the exit status and adds
  // a line on standard error. Without a clear no script is written.
  if (s.cleared && !script.empty() && !WriteScript(script, start, s)) {
    std::fprintf(stderr, "lockstep-solve: cannot write %s\n", script.c_str());
    return EXIT_USAGE;
  }
  return s.cleared ? EXIT_CLEARED : EXIT_NOT_CLEARED;
}
