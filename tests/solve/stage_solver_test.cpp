// The stage solver on small hand-made stages with known answers, as a library and as the
// lockstep-solve program, and on the five stages that ship.
#include <limits.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game_values.h"
#include "solver.h"
#include "stages.h"
#include "support/headless_platform.h"

namespace {

// Every program of the build sits in one folder.
std::string ToolPath() {
  char self[PATH_MAX] = {};
  if (::readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0) return {};
  std::string path(self);
  return path.substr(0, path.rfind('/') + 1) + "lockstep-solve";
}

std::string ReadText(const std::string& path) {
  std::string text;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return text;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, got);
  std::fclose(in);
  return text;
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One walker in a corridor that takes the coin on its way; a second coin lies at the end
// of a gallery above, reached by sending the walker up one of the two shafts and then
// along the gallery.
constexpr char kTwoClicks[] =
    "####################\n"
    "#######.....*#######\n"
    "#######.#####.######\n"
    "#######.#####.######\n"
    "#......*..........##\n"
    "###################M\n"
    "####################\n"
    "####################\n"
    "####################\n"
    "####################\n"
    "####################\n"
    "####################\n"
    "####################\n"
    "clicks 3\n"
    "walker 40 1 4 1 0\n";

// Like it, but the niche's coin is walled in: nothing reaches it.
constexpr char kWalledIn[] =
    "####################\n"
    "####*###############\n"
    "####################\n"
    "#.....*...........##\n"
    "###################M\n"
    "####################\n"
    "####################\n"
    "####################\n"
    "####################\n"
    "####################\n"
    "####################\n"
    "####################\n"
    "####################\n"
    "clicks 5\n"
    "walker 40 1 3 1 0\n";

// A coin on the walker's way: cleared without a click.
constexpr char kNoClick[] =
    "####################\n"
    "#.....*...........##\n"
    "###################M\n"
    "####################\n"
    "####################\n"
    "####################\n"
    "####################\n"
    "####################\n"
    "####################\n"
    "####################\n"
    "####################\n"
    "####################\n"
    "####################\n"
    "clicks 1\n"
    "walker 40 1 1 1 0\n";

// One walker runs right along row 3; the coin sits up a one-tile shaft at column 5. A
// lightning panel just before the shaft makes the walker fast on its first way past it
// (16 frames a tile), and mud at the far end makes it slow on its way back (64). Up at the
// shaft is the only click that clears; the soonest pass is the fast one.
constexpr char kFastOrSlow[] =
    "####################\n"
    "#####*##############\n"
    "#####.##############\n"
    "#...f..........s...#\n"
    "###################M\n"
    "####################\n"
    "####################\n"
    "####################\n"
    "####################\n"
    "####################\n"
    "####################\n"
    "####################\n"
    "####################\n"
    "clicks 3\n"
    "walker 40 1 3 1 0\n";

class StageSolverTest : public lockstep::testing::HeadlessPlatform {
 protected:
  // Writes a stage source as stage `number`'s two files into the test folder.
  void MakeStage(const std::string& source, int number) {
    stage_data::Stage stage;
    std::string error;
    ASSERT_TRUE(stage_data::ParseStage(source, "test stage", stage, error)) << error;
    char name[32];
    std::snprintf(name, sizeof name, "Stage%02d.mpd", number);
    WriteFile(PathIn(name), stage_data::MapFile(stage, number));
    std::snprintf(name, sizeof name, "CharPos%02d.dat", number);
    WriteFile(PathIn(name), stage_data::WalkerFile(stage));
  }

  stage_solver::Solution SolveStage(int number, const std::string& dir) {
    char map[32];
    char walkers[32];
    std::snprintf(map, sizeof map, "/Stage%02d.mpd", number);
    std::snprintf(walkers, sizeof walkers, "/CharPos%02d.dat", number);
    EXPECT_TRUE(stage_solver::LoadStage(dir + map, dir + walkers));
    return stage_solver::Solve();
  }

  // Runs lockstep-solve with the arguments; its output lands in `out`.
  int Run(const std::string& args) {
    const std::string command = ToolPath() + " " + args + " >" + PathIn("out.txt") + " 2>&1";
    const int status = std::system(command.c_str());
    out = ReadText(PathIn("out.txt"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string out;
};

// A click's window, played by the replay alone: seen on its first or last frame the stage
// still clears, seen a frame outside (where no neighbouring click bounds it) it does not.
void ExpectWindowsHold(const stage_solver::Solution& s) {
  ASSERT_EQ(stage_solver::Replay(s.clicks), s.clearFrame);
  for (size_t i = 0; i < s.clicks.size(); ++i) {
    const stage_solver::Click& c = s.clicks[i];
    EXPECT_LE(c.firstFrame, c.frame);
    EXPECT_GE(c.lastFrame, c.frame);
    std::vector<stage_solver::Click> moved = s.clicks;
    const int32_t below = i > 0 ? s.clicks[i - 1].frame : 0;
    const int32_t above = i + 1 < s.clicks.size() ? s.clicks[i + 1].frame : stage_solver::LAST_CLEAR_FRAME + 1;
    for (int32_t frame : {c.firstFrame, c.lastFrame}) {
      moved[i].frame = frame;
      EXPECT_GE(stage_solver::Replay(moved), 0) << "click " << i << " on frame " << frame;
    }
    if (c.firstFrame - 1 > below) {
      moved[i].frame = c.firstFrame - 1;
      EXPECT_LT(stage_solver::Replay(moved), 0) << "click " << i << " on frame " << c.firstFrame - 1;
    }
    if (c.lastFrame + 1 < above) {
      moved[i].frame = c.lastFrame + 1;
      EXPECT_LT(stage_solver::Replay(moved), 0) << "click " << i << " on frame " << c.lastFrame + 1;
    }
  }
}

TEST_F(StageSolverTest, ProvesTheParAndEachClickHoldsAcrossItsWindow) {
  MakeStage(kTwoClicks, 1);
  const stage_solver::Solution s = SolveStage(1, Folder());
  ASSERT_TRUE(s.cleared);
  EXPECT_EQ(s.par, 2);
  EXPECT_EQ(s.clicksAllowed, 3);
  EXPECT_TRUE(s.plansCounted);
  EXPECT_GE(s.plansAtPar, 2);  // up either shaft at least
  ASSERT_EQ(s.clicks.size(), 2u);
  EXPECT_EQ(s.clicks[0].direction, DIR_UP);
  // Then along the top row, at the niche's top: right, or left into the wall, which turns
  // the walker round just the same.
  EXPECT_TRUE(s.clicks[1].direction == DIR_LEFT || s.clicks[1].direction == DIR_RIGHT) << s.clicks[1].direction;
  // Up only turns the walker where a shaft opens above: a click is good for the one tile
  // of 32 frames that leads there.
  EXPECT_EQ(s.clicks[0].Width(), 32);
  ExpectWindowsHold(s);
  EXPECT_LE(s.clearFrame, stage_solver::LAST_CLEAR_FRAME);

  // With one click fewer nothing clears.
  ASSERT_TRUE(stage_solver::LoadStage(PathIn("Stage01.mpd"), PathIn("CharPos01.dat")));
  stage_solver::Options one;
  one.maxClicks = 1;
  EXPECT_FALSE(stage_solver::Solve(one).cleared);
}

TEST_F(StageSolverTest, NeedsNoClickWhenTheWayHoldsTheItems) {
  MakeStage(kNoClick, 1);
  const stage_solver::Solution s = SolveStage(1, Folder());
  ASSERT_TRUE(s.cleared);
  EXPECT_EQ(s.par, 0);
  EXPECT_TRUE(s.clicks.empty());
  EXPECT_EQ(s.plansAtPar, 1);
  // Four tiles to the coin's neighbour, from where the coin is taken: the walker stands on
  // column c with a move due on tick 1 + 32 (c - 1).
  EXPECT_EQ(s.clearFrame, 1 + 4 * 32);
  EXPECT_EQ(s.SecondsLeft(), 47);  // frame 129: the clock has ticked on frames 0, 60 and 120
}

// A single click on every frame, played: the runs of frames on which "up" clears are the
// windows of the stage's plans. The solver's is the widest of them, not the soonest.
TEST_F(StageSolverTest, TheFairestPlanHasTheWidestWindowNotTheSoonestClear) {
  MakeStage(kFastOrSlow, 1);
  const stage_solver::Solution s = SolveStage(1, Folder());
  ASSERT_TRUE(s.cleared);
  ASSERT_EQ(s.par, 1);
  ASSERT_EQ(s.clicks.size(), 1u);
  EXPECT_GE(s.plansAtPar, 2);
  ExpectWindowsHold(s);

  struct Run {
    int32_t first, last, clear;
  };
  std::vector<Run> runs;  // of "up"; "down" at the shaft turns the walker back up as well
  for (int32_t frame = 1; frame <= stage_solver::LAST_CLEAR_FRAME; ++frame) {
    const int32_t clear = stage_solver::Replay({stage_solver::Click{frame, DIR_UP}});
    if (clear < 0) continue;
    if (!runs.empty() && runs.back().last == frame - 1) {
      runs.back().last = frame;
    } else {
      runs.push_back({frame, frame, clear});
    }
  }
  ASSERT_GE(runs.size(), 2u);
  const Run soonest = runs.front();
  const Run widest = *std::max_element(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
    return a.last - a.first < b.last - b.first;
  });
  // Fast past the shaft, slow back past it.
  EXPECT_EQ(soonest.last - soonest.first + 1, 16);
  EXPECT_EQ(widest.last - widest.first + 1, 64);
  EXPECT_EQ(s.clicks[0].firstFrame, widest.first);
  EXPECT_EQ(s.clicks[0].lastFrame, widest.last);
  EXPECT_EQ(s.clicks[0].frame, (widest.first + widest.last) / 2);
  EXPECT_GT(s.clearFrame, soonest.clear);
}

TEST_F(StageSolverTest, AnswersTheSameOnOneThreadAsOnMany) {
  MakeStage(kTwoClicks, 1);
  MakeStage(kFastOrSlow, 2);
  for (int number : {1, 2}) {
    char map[32];
    char walkers[32];
    std::snprintf(map, sizeof map, "Stage%02d.mpd", number);
    std::snprintf(walkers, sizeof walkers, "CharPos%02d.dat", number);
    ASSERT_TRUE(stage_solver::LoadStage(PathIn(map), PathIn(walkers)));
    stage_solver::Options options;
    options.threads = 1;
    const stage_solver::Solution alone = stage_solver::Solve(options);
    options.threads = 8;
    const stage_solver::Solution many = stage_solver::Solve(options);
    EXPECT_EQ(alone.par, many.par);
    EXPECT_EQ(alone.plansAtPar, many.plansAtPar);
    EXPECT_EQ(alone.clearFrame, many.clearFrame);
    ASSERT_EQ(alone.clicks.size(), many.clicks.size());
    for (size_t i = 0; i < alone.clicks.size(); ++i) {
      EXPECT_EQ(alone.clicks[i].frame, many.clicks[i].frame);
      EXPECT_EQ(alone.clicks[i].direction, many.clicks[i].direction);
      EXPECT_EQ(alone.clicks[i].firstFrame, many.clicks[i].firstFrame);
      EXPECT_EQ(alone.clicks[i].lastFrame, many.clicks[i].lastFrame);
    }
  }
}

// No item (the game then counts -1 left and never clears) or no walker: the answer comes at
// once, whatever the allowance. The data builder refuses such stages; the game's files can
// still be so.
TEST_F(StageSolverTest, AStageWithoutItemsOrWalkersIsNeverCleared) {
  stage_data::Stage stage;
  std::string error;
  ASSERT_TRUE(stage_data::ParseStage(kNoClick, "test stage", stage, error)) << error;
  stage.clicks = 9999;
  stage_data::Stage noItems = stage;
  for (uint16_t& tile : noItems.tiles) tile = tile == TILE_ITEM ? TILE_FLOOR : tile;
  stage_data::Stage noWalkers = stage;
  noWalkers.walkers.clear();
  for (const stage_data::Stage& broken : {noItems, noWalkers}) {
    WriteFile(PathIn("Stage01.mpd"), stage_data::MapFile(broken, 1));
    WriteFile(PathIn("CharPos01.dat"), stage_data::WalkerFile(broken));
    const stage_solver::Solution s = SolveStage(1, Folder());
    EXPECT_FALSE(s.cleared);
    EXPECT_EQ(s.clicksAllowed, 9999);
  }
}

TEST_F(StageSolverTest, AllowanceBelowTheParCannotClear) {
  MakeStage(kTwoClicks, 1);
  ASSERT_TRUE(stage_solver::LoadStage(PathIn("Stage01.mpd"), PathIn("CharPos01.dat")));
  stage_solver::Options options;
  options.maxClicks = 1;
  EXPECT_FALSE(stage_solver::Solve(options).cleared);
}

TEST_F(StageSolverTest, ProgramExitStatuses) {
  MakeStage(kTwoClicks, 1);
  MakeStage(kWalledIn, 2);
  EXPECT_EQ(Run(Folder() + " 1 --script " + PathIn("s.txt")), 0) << out;
  EXPECT_NE(out.find("par 2"), std::string::npos) << out;
  // Each click is a pointer move to the direction's side of the marker, then the click,
  // never before the script's start even with the stage's set-up pass at 0 ms.
  const std::string text = ReadText(PathIn("s.txt"));
  size_t moves = 0;
  size_t clicks = 0;
  for (size_t at = text.find("\nat "); at != std::string::npos; at = text.find("\nat ", at + 1)) {
    const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    moves += line.find(" move ") != std::string::npos;
    clicks += line.size() > 6 && line.compare(line.size() - 6, 6, " click") == 0;
    EXPECT_GE(std::strtol(line.c_str() + 3, nullptr, 10), 0) << line;
  }
  EXPECT_EQ(moves, 2u) << text;
  EXPECT_EQ(clicks, 2u) << text;

  // The same plan as JSON, frames and windows as the library finds them.
  ASSERT_TRUE(stage_solver::LoadStage(PathIn("Stage01.mpd"), PathIn("CharPos01.dat")));
  const stage_solver::Solution s = stage_solver::Solve();
  EXPECT_EQ(Run(Folder() + " 1 --json"), 0) << out;
  std::string json = "{\"stage\":1,\"par\":2,\"allowed\":3,\"clear_frame\":" + std::to_string(s.clearFrame) +
                     ",\"seconds_left\":" + std::to_string(s.SecondsLeft()) + ",";
  EXPECT_EQ(out.rfind(json, 0), 0u) << out;
  const char* names[4] = {"up", "down", "left", "right"};
  json = "\"clicks\":[";
  for (size_t i = 0; i < s.clicks.size(); ++i) {
    const stage_solver::Click& c = s.clicks[i];
    json += std::string(i ? "," : "") + "{\"frame\":" + std::to_string(c.frame) + ",\"direction\":\"" +
            names[c.direction] + "\",\"window\":[" + std::to_string(c.firstFrame) + "," +
            std::to_string(c.lastFrame) + "]}";
  }
  EXPECT_NE(out.find(json + "]}\n"), std::string::npos) << out;

  // --play replays given clicks: the plan clears, without its second click it does not.
  const std::string plan = std::to_string(s.clicks[0].frame) + ":" + names[s.clicks[0].direction] + "," +
                           std::to_string(s.clicks[1].frame) + ":" + names[s.clicks[1].direction];
  EXPECT_EQ(Run(Folder() + " 1 --play " + plan), 0) << out;
  EXPECT_EQ(out, "cleared at frame " + std::to_string(s.clearFrame) + "\n");
  EXPECT_EQ(Run(Folder() + " 1 --play " + plan.substr(0, plan.find(','))), 1) << out;

  EXPECT_EQ(Run(Folder() + " 2"), 1) << out;
  EXPECT_NE(out.find("cannot be cleared"), std::string::npos) << out;

  const struct {
    const char* args;
    const char* why;
  } kRefused[] = {
      {"", "no arguments"},
      {"ONLY", "no stage number"},
      {"DIR 0", "stage 0"},
      {"DIR x", "stage not a number"},
      {"DIR 1 --script", "an option without its value"},
      {"DIR 1 --frobnicate 3", "an unknown option"},
      {"DIR 1 --start -5", "a negative start"},
      {"DIR 1 --threads 0", "no threads"},
      {"DIR 1 --play 10:sideways", "a direction that is none"},
      {"DIR 1 --play 40:up,20:left", "clicks out of order"},
      {"DIR 1 --play up", "a click without its frame"},
      {"DIR 3", "no such stage files"},
      {"/nonexistent/folder 1", "no such folder"},
  };
  for (const auto& c : kRefused) {
    std::string args = c.args;
    if (args.rfind("DIR", 0) == 0) args = Folder() + args.substr(3);
    EXPECT_EQ(Run(args), 2) << c.why << ": " << out;
  }
}

// The stages that ship, as a set: the par rises from 1 or 2 to 5 or more on the last,
// which is strictly the hardest; each allows its par and two clicks more; and each has a
// fair plan at par, every click with 12 frames (200 ms) to land in and 10 seconds left.
TEST_F(StageSolverTest, ShippedStagesRiseAndEachHasAFairPlan) {
  int32_t previousPar = 0;
  for (int number = 1; number <= stage_data::STAGE_COUNT; ++number) {
    std::vector<unsigned char> map;
    std::vector<unsigned char> walkers;
    std::string error;
    ASSERT_TRUE(MakeStageFiles(LOCKSTEP_GAME_DATA, number, map, walkers, error)) << error;
    char name[32];
    std::snprintf(name, sizeof name, "Stage%02d.mpd", number);
    WriteFile(PathIn(name), map);
    std::snprintf(name, sizeof name, "CharPos%02d.dat", number);
    WriteFile(PathIn(name), walkers);
    const stage_solver::Solution s = SolveStage(number, Folder());
    ASSERT_TRUE(s.cleared) << "stage " << number;
    EXPECT_EQ(s.clicksAllowed, s.par + 2) << "stage " << number;
    if (number == 1) {
      EXPECT_TRUE(s.par == 1 || s.par == 2) << "stage 1 par " << s.par;
    } else if (number == stage_data::STAGE_COUNT) {
      EXPECT_GE(s.par, 5);
      EXPECT_GT(s.par, previousPar) << "the last stage is not the hardest";
    } else {
      EXPECT_GE(s.par, previousPar) << "stage " << number;
    }
    EXPECT_GE(s.NarrowestWindow(), 12) << "stage " << number;
    EXPECT_GE(s.SecondsLeft(), 10) << "stage " << number;
    ExpectWindowsHold(s);
    previousPar = s.par;
  }
}

}  // namespace
