// A short soak: the monkey's script of a few virtual minutes played by the whole program,
// headless, on a small game of five stages that each want two clicks. Every screen comes,
// the monkey's idea of where the game is holds (each planned return to the title, ending
// and game over happens, and no other), and the heap is the same at every sample.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "monkey.h"
#include "soak_report.h"
#include "support/game_data.h"
#include "support/headless_platform.h"
#include "support/program_run.h"
#include "support/run_program.h"

namespace lockstep::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A walker standing in the top-left corner and one item on row 3: a click sends it right
// along row 1, a second one down the item's column as it passes. Two clicks are allowed,
// so random clicking hardly ever clears it and the monkey's clears come from the solver.
StageData TwoClickStage(int itemColumn) {
  StageData stage;
  stage.tiles = WalledMap();
  SetCell(stage, itemColumn, 3, kItem);
  stage.walkers = {WalkerStart{kWalkerSprite, 1, 1, 0, 0}};
  stage.clicks = 2;
  return stage;
}

class ShortSoak : public ProgramRun {};

TEST_F(ShortSoak, EveryScreenComesAndTheHeapStaysTheSame) {
  GameData data;
  for (int column : {6, 9, 12, 14, 17}) data.stages.push_back(TwoClickStage(column));
  std::string error;
  ASSERT_TRUE(WriteGameArchive(Path("Data.dat"), data, error)) << error;

  // The solver's clicks for each stage, as the long soak gets them for the shipped stages.
  fs::create_directories(Path("stages"));
  monkey::Plan plan;
  for (int stage = 1; stage <= 5; ++stage) {
    char name[32];
    std::snprintf(name, sizeof name, "stages/Stage%02d.mpd", stage);
    WriteAll(Path(name), StageMapFile(data.stages[static_cast<size_t>(stage - 1)]));
    std::snprintf(name, sizeof name, "stages/CharPos%02d.dat", stage);
    WriteAll(Path(name), WalkerFile(data.stages[static_cast<size_t>(stage - 1)]));
    const std::string clicks = Path("stage" + std::to_string(stage) + ".txt");
    RunResult solved = RunProgram("lockstep-solve", folder_, {},
                                  {Path("stages"), std::to_string(stage), "--script", clicks});
    ASSERT_EQ(solved.status, 0) << solved.output << solved.errors;
    ASSERT_TRUE(monkey::ReadStagePlan(ReadAll(clicks), plan.stages[stage - 1], error)) << error;
    ASSERT_EQ(plan.stages[stage - 1].clicks.size(), 2u) << solved.output;
  }
  plan.seed = 20261218;
  plan.lengthMs = 4 * 60000;
  monkey::Tally tally;
  WriteAll(Path("script.txt"), monkey::WriteScript(plan, tally));

  RunResult run = RunProgram(Path("lockstep"), folder_,
                             {{"LOCKSTEP_DRIVER", "headless"},
                              {"LOCKSTEP_SCRIPT", "script.txt"},
                              {"LOCKSTEP_TRACE", "trace.txt"},
                              {"LOCKSTEP_WINDIR", folder_ + "/Windows"},
                              // glibc counts the small blocks its thread caches keep after a
                              // free as in use; without them the figure is the live heap.
                              {"GLIBC_TUNABLES", "glibc.malloc.tcache_count=0"}});
  EXPECT_EQ(run.status, 255) << run.errors;

  monkey::SoakReport report;
  monkey::ReadTrace(ReadAll(Path("trace.txt")), report);
  monkey::ReadErrors(run.errors, report);
  const monkey::Verdict verdict = monkey::Judge(report, 1, 0);
  for (const std::string& reason : verdict.reasons) ADD_FAILURE() << reason;
  EXPECT_TRUE(verdict.passed) << monkey::Describe(report, 0);

  // The script was written blind; the run shows that its idea of the game held.
  EXPECT_EQ(report.visits[monkey::SCREEN_TITLE], tally.titles);
  EXPECT_EQ(report.visits[monkey::SCREEN_ENDING], tally.endings);
  EXPECT_EQ(report.visits[monkey::SCREEN_GAMEOVER], tally.gameOvers);
  EXPECT_GE(report.visits[monkey::SCREEN_CLEAR], tally.clears);
  EXPECT_EQ(static_cast<int>(report.heap.size()), tally.heapSamples);
  EXPECT_GE(tally.endings, 2);
}

}  // namespace
}  // namespace lockstep::testing
