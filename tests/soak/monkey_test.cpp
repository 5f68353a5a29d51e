// The soak's monkey: the stage plans it reads from the solver, the scripts it writes (the
// layer's own parser takes them, the same seed gives the same script), and its judging of
// what a run left: the screens from the trace, heap samples and sanitizer reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "monkey.h"
#include "platform/core/script.h"
#include "soak_report.h"

namespace monkey {
namespace {

// lockstep-solve's script for a stage, as it writes them with --start 0.
constexpr char kSolved[] =
    "# Stage clicks from lockstep-solve: 2 of 4 allowed, cleared at frame 741.\n"
    "# The stage's first pass at 0 ms; each click seen in the middle of its window.\n"
    "# up: frames 1 to 1\n"
    "at -9 move 352 240\n"
    "at 8 click\n"
    "# left: frames 292 to 323\n"
    "at 5091 move 304 288\n"
    "at 5108 click\n";

TEST(StagePlan, ReadsTheSolversClicksAndClearTime) {
  StagePlan plan;
  std::string error;
  ASSERT_TRUE(ReadStagePlan(kSolved, plan, error)) << error;
  ASSERT_EQ(plan.clicks.size(), 2u);
  EXPECT_EQ(plan.clicks[0].moveMs, -9);
  EXPECT_EQ(plan.clicks[0].clickMs, 8);
  EXPECT_EQ(plan.clicks[0].x, 352);
  EXPECT_EQ(plan.clicks[0].y, 240);
  EXPECT_EQ(plan.clicks[1].clickMs, 5108);
  EXPECT_EQ(plan.clearMs, 741 * 1000 / 60);
}

TEST(StagePlan, RefusesWhatIsNotASolvedStage) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"", "no \"cleared at frame\""},
      {"at 0 move 1 2\nat 17 click\n", "no \"cleared at frame\""},
      {"# cleared at frame 90.\n", "no clicks"},
      {"# cleared at frame 90.\nat 0 move 1 2\n", "a move without its click"},
      {"# cleared at frame 90.\nat 17 click\n", "expected a move and then a click"},
      {"# cleared at frame 90.\nat 0 move 1\nat 17 click\n", "a move without its position"},
      {"# cleared at frame 90.\nat -900 move 1 2\nat 17 click\n", "not a script line"},
      {"# cleared at frame 90.\nsoon move 1 2\n", "not a script line"},
      {"# cleared at frame 90.\nat 0 shot a.png\n", "expected a move and then a click"},
  };
  for (const Case& c : cases) {
    StagePlan plan;
    std::string error;
    EXPECT_FALSE(ReadStagePlan(c.text, plan, error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " gave: " << error;
  }
}

Plan TestPlan(uint64_t seed, int64_t minutes) {
  Plan plan;
  plan.seed = seed;
  plan.lengthMs = minutes * 60000;
  for (StagePlan& stage : plan.stages) {
    std::string error;
    EXPECT_TRUE(ReadStagePlan(kSolved, stage, error)) << error;
  }
  return plan;
}

std::vector<lockstep::platform::ScriptCommand> ParseWithTheLayer(const std::string& script) {
  std::vector<lockstep::platform::ScriptCommand> commands;
  std::string error;
  EXPECT_TRUE(lockstep::platform::ParseScript(script, "monkey.txt", "/", commands, error)) << error;
  return commands;
}

TEST(MonkeyScript, IsAScriptTheLayerTakesWithItsTimesInOrder) {
  Tally tally;
  const std::string script = WriteScript(TestPlan(7, 30), tally);
  const auto commands = ParseWithTheLayer(script);  // it also refuses a time that goes back
  ASSERT_FALSE(commands.empty());
  EXPECT_GE(commands.back().timeMs, 30u * 60000u);
  EXPECT_LE(commands.back().timeMs, lockstep::platform::kScriptTimeLimitMs);
  using Kind = lockstep::platform::ScriptCommand::Kind;
  int escapes = 0;
  int keys = 0;
  int heaps = 0;
  bool rightButton = false;
  for (const auto& command : commands) {
    escapes += command.kind == Kind::KeyDown && command.virtualKey == 27;
    keys += command.kind == Kind::KeyDown && command.virtualKey != 27;
    heaps += command.kind == Kind::Heap;
    rightButton = rightButton || (command.kind == Kind::ButtonDown && command.rightButton);
    // Alt and F10 are system keys and Alt+F4 closes the window: the monkey never sends them.
    if (command.kind == Kind::KeyDown) {
      EXPECT_NE(command.virtualKey, 18u);
      EXPECT_NE(command.virtualKey, 121u);
    }
  }
  EXPECT_EQ(heaps, tally.heapSamples);
  EXPECT_GE(heaps, 2);
  EXPECT_EQ(escapes, tally.escapes);
  EXPECT_GT(escapes, 0);
  EXPECT_LT(escapes * 10, keys) << "Escape is the rare key";
  EXPECT_TRUE(rightButton);
  // The script ends with Escape on the title, after its last heap sample.
  EXPECT_EQ(commands[commands.size() - 2].kind, Kind::KeyDown);
  EXPECT_EQ(commands[commands.size() - 2].virtualKey, 27u);
}

TEST(MonkeyScript, PlansEveryScreenEvenInAShortScript) {
  Tally tally;
  WriteScript(TestPlan(3, 6), tally);
  EXPECT_GE(tally.titles, 5);
  for (int stage = 0; stage < 5; ++stage) EXPECT_GE(tally.stageEntries[stage], 2) << "stage " << stage + 1;
  EXPECT_GE(tally.clears, 10);
  EXPECT_GE(tally.gameOvers, 1);
  EXPECT_GE(tally.endings, 2);
  EXPECT_GE(tally.heapSamples, 2);
}

// The soak wants every screen five times an hour: the script plans that many whatever the
// seed, the rare ones (a lost stage, the ending) included.
TEST(MonkeyScript, PlansEachScreenFiveTimesAnHourForEverySeed) {
  for (int64_t hours : {1, 3}) {
    for (uint64_t seed = 1; seed <= 30; ++seed) {
      Tally tally;
      WriteScript(TestPlan(seed, hours * 60), tally);
      const int wanted = static_cast<int>(hours * 5);
      EXPECT_GE(tally.gameOvers, wanted) << "seed " << seed << ", " << hours << " h";
      EXPECT_GE(tally.endings, wanted) << "seed " << seed << ", " << hours << " h";
      EXPECT_GE(tally.clears, wanted) << "seed " << seed << ", " << hours << " h";
      EXPECT_GE(tally.titles, wanted) << "seed " << seed << ", " << hours << " h";
      for (int stage = 0; stage < 5; ++stage) EXPECT_GE(tally.stageEntries[stage], wanted) << "stage " << stage + 1;
    }
  }
}

TEST(MonkeyScript, TheSameSeedGivesTheSameScriptAndAnotherSeedAnother) {
  Tally tally;
  const std::string first = WriteScript(TestPlan(11, 20), tally);
  EXPECT_EQ(WriteScript(TestPlan(11, 20), tally), first);
  EXPECT_NE(WriteScript(TestPlan(12, 20), tally), first);
}

TEST(MonkeyScript, KeepsRandomInputAwayFromTheSolversClicks) {
  Tally tally;
  const std::string script = WriteScript(TestPlan(5, 10), tally);
  const auto commands = ParseWithTheLayer(script);
  using Kind = lockstep::platform::ScriptCommand::Kind;
  // Every left press at a solver click of the plan has no other input in the 400 ms before
  // it but its own move.
  int checked = 0;
  for (size_t i = 0; i < commands.size(); ++i) {
    const auto& press = commands[i];
    if (press.kind != Kind::ButtonDown || press.rightButton || i == 0) continue;
    const auto& move = commands[i - 1];
    if (move.kind != Kind::Move || press.timeMs - move.timeMs != 17) continue;
    if (!((move.x == 352 && move.y == 240) || (move.x == 304 && move.y == 288))) continue;
    ++checked;
    // Only the releases of earlier presses may come that close.
    for (size_t j = i - 1; j-- > 0 && commands[j].timeMs + 400 > press.timeMs;) {
      EXPECT_TRUE(commands[j].kind == Kind::ButtonUp || commands[j].kind == Kind::KeyUp)
          << "input at " << commands[j].timeMs << " before the click at " << press.timeMs;
    }
  }
  EXPECT_GT(checked, 10);
}

TEST(SoakReport, CountsEachScreenFromTunesAndStageMaps) {
  SoakReport report;
  ReadTrace(
      "100 open .\\Data.dat\n"
      "900 tune .\\Title.mid\n"
      "900 open .\\Image.bmp\n"
      "2000 tune .\\Stage01.mid\n"
      "2000 open Stage01.mpd\n"
      "2000 open CharPos01.dat\n"
      "9000 open stage01.MPD\n"  // a restart reads the map again
      "12000 tune .\\Clear.mid\n"
      "14000 open Stage05.mpd\n"
      "15000 open Stage06.mpd\n"  // no such stage: not counted
      "16000 tune .\\Ending.mid\n"
      "17000 tune .\\GameOver.mid\n"
      "18000 tune .\\GAMEOVER.MID\n",
      report);
  const int expected[SCREEN_COUNT] = {1, 2, 0, 0, 0, 1, 1, 2, 1};
  for (int screen = 0; screen < SCREEN_COUNT; ++screen) {
    EXPECT_EQ(report.visits[screen], expected[screen]) << ScreenName(screen);
  }
  EXPECT_EQ(report.lastEventMs, 18000);
  EXPECT_TRUE(report.malformed.empty());
}

TEST(SoakReport, KeepsTraceLinesItCannotReadAsFaults) {
  for (const char* line : {"x open a", "100 opened a", "100 open", "-5 tune .\\Title.mid"}) {
    SoakReport report;
    ReadTrace(std::string(line) + "\n", report);
    EXPECT_EQ(report.malformed.size(), 1u) << line;
  }
}

TEST(SoakReport, ReadsHeapLinesAndSanitizerReports) {
  SoakReport report;
  ReadErrors(
      "messagebox: caption: text\n"
      "heap: 1000 5000\n"
      "heap: 2000 5001\n"
      "heap: soon 12\n"
      "==42==ERROR: AddressSanitizer: heap-use-after-free on address 0x1\n"
      "src/x.cpp:3:4: runtime error: signed integer overflow\n"
      "==42==ERROR: LeakSanitizer: detected memory leaks\n",
      report);
  ASSERT_EQ(report.heap.size(), 2u);
  EXPECT_EQ(report.heap[1].timeMs, 2000);
  EXPECT_EQ(report.heap[1].bytes, 5001u);
  EXPECT_EQ(report.sanitizerLines.size(), 3u);
}

TEST(SoakReport, JudgesVisitsSanitizersAndTheSettledHeap) {
  struct Case {
    const char* name;
    std::vector<HeapSample> heap;
    int minVisits;
    int64_t settleMs;
    bool sanitizer;
    bool passes;
  };
  const Case cases[] = {
      {"steady", {{100, 7}, {200, 9}, {300, 9}, {400, 9}}, 1, 200, false, true},
      {"grows after settling", {{100, 7}, {200, 9}, {300, 9}, {400, 10}}, 1, 200, false, false},
      {"shrinks after settling", {{200, 9}, {300, 8}}, 1, 200, false, false},
      {"one sample only", {{100, 7}, {200, 9}}, 1, 200, false, false},
      {"no sample", {}, 1, 0, false, false},
      {"too few visits", {{200, 9}, {300, 9}}, 4, 200, false, false},
      {"a sanitizer spoke", {{200, 9}, {300, 9}}, 1, 200, true, false},
  };
  for (const Case& c : cases) {
    SoakReport report;
    for (int& visits : report.visits) visits = 3;
    report.heap = c.heap;
    if (c.sanitizer) report.sanitizerLines.push_back("ERROR: LeakSanitizer: detected memory leaks");
    const Verdict verdict = Judge(report, c.minVisits, c.settleMs);
    EXPECT_EQ(verdict.passed, c.passes) << c.name;
    EXPECT_EQ(verdict.reasons.empty(), c.passes) << c.name;
  }
}

TEST(SoakReport, NamesTheScreenThatWasNeverVisited) {
  SoakReport report;
  for (int& visits : report.visits) visits = 2;
  report.visits[SCREEN_GAMEOVER] = 0;
  report.heap = {{0, 5}, {1, 5}};
  const Verdict verdict = Judge(report, 1, 0);
  ASSERT_EQ(verdict.reasons.size(), 1u);
  EXPECT_NE(verdict.reasons[0].find("game over visited 0 times"), std::string::npos) << verdict.reasons[0];
}

}  // namespace
}  // namespace monkey
