// The whole game as a player meets it, run headless on a small data archive: the title,
// a stage with its map, walkers and status line, the stage-clear screen, a restart, and
// start-up without its data, picture or devices.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/resource.h>

#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "support/bmp_files.h"
#include "support/case_name.h"
#include "support/game_data.h"
#include "support/headless_platform.h"
#include "support/program_run.h"
#include "support/run_program.h"
#include "support/solved_game.h"
#include "script_times.h"

namespace lockstep::testing {
namespace {

namespace fs = std::filesystem;

class GameRun : public ProgramRun {
 protected:
  std::string Program() const { return folder_ + "/lockstep"; }
  std::string WorkFolder() const { return folder_ + "/Windows/Temp/Data"; }

  void WriteData(const GameData& data) {
    std::string error;
    ASSERT_TRUE(WriteGameArchive(Path("Data.dat"), data, error)) << error;
  }

  // As Play, with the run's trace of files opened and tunes started in "trace.txt".
  RunResult PlayTraced(const std::string& script) {
    std::ofstream(Path("script.txt")) << script;
    return RunProgram(Program(), folder_,
                      {{"LOCKSTEP_DRIVER", "headless"},
                       {"LOCKSTEP_SCRIPT", "script.txt"},
                       {"LOCKSTEP_WINDIR", folder_ + "/Windows"},
                       {"LOCKSTEP_TRACE", Path("trace.txt")}});
  }

  RunResult Play(const std::string& script, const std::string& faults = "",
                 const std::vector<std::string>& arguments = {}) {
    std::ofstream(Path("script.txt")) << script;
    return RunProgram(Program(), folder_,
                      {{"LOCKSTEP_DRIVER", "headless"},
                       {"LOCKSTEP_SCRIPT", "script.txt"},
                       {"LOCKSTEP_WINDIR", folder_ + "/Windows"},
                       {"LOCKSTEP_FAULTS", faults}},
                      arguments);
  }

  RgbPicture Shot(const std::string& name) {
    RgbPicture picture;
    EXPECT_TRUE(ReadPng(Path(name), picture)) << name << " was not taken";
    if (picture.width != 640 || picture.height != 480) {
      ADD_FAILURE() << name << " is " << picture.width << " x " << picture.height;
      picture = RgbPicture{640, 480, std::vector<uint32_t>(640 * 480, 0)};
    }
    return picture;
  }
};

// The middle of cell (column, row) of the play field.
int CellX(int column) { return 32 * column + 16; }
int CellY(int row) { return 64 + 32 * row + 16; }

int CountColour(const RgbPicture& picture, uint32_t colour, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) count += picture.At(x, y) == colour;
  }
  return count;
}

// The leftmost x at which any walker picture shows on line y, or -1.
int WalkerLeftEdge(const RgbPicture& picture, int y) {
  for (int x = 0; x < 640; ++x) {
    for (uint32_t colour : kWalkerColours) {
      if (picture.At(x, y) == colour) return x;
    }
  }
  return -1;
}

int Lines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// Standard error without the records of Error.txt, which the game's log hands on to the
// debug output ("lockstep: [<time stamp>] <message>"); records counts those.
std::string WithoutLogRecords(const std::string& errors, int* records = nullptr) {
  std::istringstream lines(errors);
  std::string rest;
  int relayed = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("lockstep: [", 0) == 0 && line.size() > 32 && line[31] == ']') {
      ++relayed;
    } else {
      rest += line + "\n";
    }
  }
  if (records) *records = relayed;
  return rest;
}

// The records of an Error.txt: two lines each.
int LogRecords(const std::string& path) { return Lines(ReadBytes(path)) / 2; }

// Leaves the stage for the title, then the title ends the program.
constexpr char kLeave[] = "at 9000 key 27\nat 9500 key 27\n";

TEST_F(GameRun, AClickOnTheTitleStartsTheFirstStage) {
  WriteData(DefaultGameData());
  RunResult run = Play(std::string("at 300 shot title.png\nat 400 click\nat 1500 shot stage.png\n") + kLeave);
  EXPECT_EQ(run.status, 255) << run.errors;

  RgbPicture title = Shot("title.png");
  EXPECT_EQ(title.At(10, 10), kTitleColour);
  EXPECT_GT(CountColour(title, kTitleTextColour, 80, 120, 560, 190), 1000) << "the title's name";

  RgbPicture stage = Shot("stage.png");
  // The map: walls all round, floor, the marker in the middle, the items, the speed tiles.
  EXPECT_EQ(stage.At(CellX(0), CellY(0)), kWallColour);
  EXPECT_EQ(stage.At(1, 64), kWallEdgeColour);
  EXPECT_EQ(stage.At(CellX(19), CellY(12)), kWallColour);
  EXPECT_EQ(stage.At(CellX(10), CellY(3)), kFloorColour);
  EXPECT_EQ(stage.At(CellX(10) - 8, CellY(6) - 8), kMarkerColour);
  EXPECT_EQ(stage.At(CellX(15), CellY(3)), kItemColour);
  EXPECT_EQ(stage.At(CellX(16), CellY(10)), kItemColour);
  EXPECT_EQ(stage.At(CellX(7), CellY(3)), kSlowColour);
  EXPECT_EQ(stage.At(CellX(12), CellY(9)), kFastColour);
  // The standing walker at (3, 6) faces down, first frame; the others are on their way.
  EXPECT_EQ(stage.At(CellX(3), CellY(6)), kWalkerColours[0]);
  EXPECT_NE(WalkerLeftEdge(stage, CellY(2)), -1) << "the walker of row 2";
  EXPECT_GT(CountColour(stage, kWalkerColours[6], 0, 64, 640, 480) +
                CountColour(stage, kWalkerColours[7], 0, 64, 640, 480),
            100)
      << "a walker going right";
  // The status line: letters and digits on the white strip, its spaces left white.
  EXPECT_EQ(stage.At(630, 5), kSheetWhite);
  EXPECT_GT(CountColour(stage, kGlyphColour, 0, 25, 220, 45), 100) << "SCORE000000";
  EXPECT_EQ(CountColour(stage, kGlyphColour, 220, 25, 240, 45), 0) << "the space after the score";
  EXPECT_GT(CountColour(stage, kGlyphColour, 240, 25, 360, 45), 50) << "TIME49";
  EXPECT_EQ(CountColour(stage, kGlyphColour, 520, 0, 640, 64), 0) << "nothing past CLICK12";
  EXPECT_EQ(CountColour(stage, kGlyphColour, 0, 46, 640, 64), 0);
}

TEST_F(GameRun, WalkersMoveOnScreenBetweenTwoShots) {
  WriteData(DefaultGameData());
  RunResult run = Play(std::string("at 400 click\nat 1500 shot a.png\nat 2000 shot b.png\n") + kLeave);
  EXPECT_EQ(run.status, 255) << run.errors;
  // The walker of row 2 goes right at 2 pixels every second 10 ms tick: one tick a frame.
  int before = WalkerLeftEdge(Shot("a.png"), CellY(2));
  int after = WalkerLeftEdge(Shot("b.png"), CellY(2));
  ASSERT_NE(before, -1);
  EXPECT_GT(after, before + 16);
  EXPECT_LT(after, before + 40);
}

TEST_F(GameRun, EscapeOnTheTitleEndsTheProgram) {
  WriteData(DefaultGameData());
  RunResult run = Play("at 300 key 27\nat 5000 shot late.png\n");
  EXPECT_EQ(run.status, 255) << run.errors;
  EXPECT_FALSE(fs::exists(Path("late.png"))) << "the program ran on after Escape";
  EXPECT_EQ(run.errors, "");
}

TEST_F(GameRun, ClearingAStageShowsTheBannerAndTheBonus) {
  GameData data = DefaultGameData();
  data.stages[0] = QuickClearStage();
  WriteData(data);
  RunResult run = Play("at 400 click\nat 1200 shot early.png\nat 6000 shot clear.png\nat 6500 key 27\nat 7000 key 27\n");
  EXPECT_EQ(run.status, 255) << run.errors;
  RgbPicture early = Shot("early.png");
  RgbPicture clear = Shot("clear.png");
  // The stage's last picture stays under the banner: the walls are still there.
  EXPECT_EQ(clear.At(CellX(0), CellY(12)), kWallColour);
  // The banner: " STAGE CLEAR" in 50-pixel letters from x 50 on y 230; the first turns
  // of the banner have not all come by the early shot.
  EXPECT_GT(CountColour(clear, kGlyphColour, 50, 230, 600, 280), 3000);
  EXPECT_GT(CountColour(clear, kGlyphColour, 550, 230, 600, 280), 100) << "the final R";
  EXPECT_EQ(CountColour(early, kGlyphColour, 550, 230, 600, 280), 0);
  // The bonus line in white under it at (180, 330), on what was floor.
  EXPECT_GT(CountColour(clear, kSheetWhite, 180, 330, 640, 362), 200) << "TIME BONUS";
  EXPECT_EQ(CountColour(early, kSheetWhite, 180, 330, 640, 362), 0);
}

// The shipped first stage, played from the clicks lockstep-solve finds for it: the stage
// clear comes. The title is clicked at 400 ms and its wipe and pause set up the stage at
// 822 ms; each scripted click lies in the middle of its window.
TEST_F(GameRun, TheShippedFirstStageIsClearedWithTheSolversClicks) {
  const std::string bin = LOCKSTEP_BIN_DIR;
  fs::copy_file(bin + "/Data.dat", Path("Data.dat"));
  const std::string unpack = bin + "/lockstep-pack extract " + Path("Data.dat") + " " + Path("stages") + " >/dev/null";
  ASSERT_EQ(std::system(unpack.c_str()), 0);
  const std::string solve = bin + "/lockstep-solve " + Path("stages") + " 1 --start 822 --script " +
                            Path("clicks.txt") + " >" + Path("solve.txt");
  ASSERT_EQ(std::system(solve.c_str()), 0) << ReadBytes(Path("solve.txt"));
  const std::string clicks = ReadBytes(Path("clicks.txt"));
  // "... cleared at frame F." in the script's first line: the frame of the last item.
  const size_t at = clicks.find("cleared at frame ");
  ASSERT_NE(at, std::string::npos) << clicks;
  const long clearFrame = std::strtol(clicks.c_str() + at + 17, nullptr, 10);
  const long clearShot = 822 + clearFrame * 1000 / 60 + 4000;
  std::ostringstream script;
  script << "at 400 click\nat 1000 shot play.png\n" << clicks << "at " << clearShot << " shot clear.png\n"
         << "at " << clearShot + 100 << " close\n";
  RunResult run = Play(script.str());
  EXPECT_EQ(run.status, 255) << run.errors;
  RgbPicture play = Shot("play.png");
  RgbPicture clear = Shot("clear.png");
  // The bonus line in white under the banner, from (180, 330): only on the clear screen.
  EXPECT_GT(CountColour(clear, kSheetWhite, 180, 330, 640, 362), 200) << "TIME BONUS\n" << script.str();
  EXPECT_LT(CountColour(play, kSheetWhite, 180, 330, 640, 362), 50);
  // The banner's band differs from the stage in play far more than two walkers could.
  int changed = 0;
  for (int y = 230; y < 280; ++y) {
    for (int x = 50; x < 600; ++x) changed += clear.At(x, y) != play.At(x, y);
  }
  EXPECT_GT(changed, 5000);
}

// The whole game on the shipped data, title to ending, from the fairest plans lockstep-solve
// finds for each stage; the game's trace shows each stage set up when the script expects.
TEST_F(GameRun, TheWholeShippedGameIsPlayedToTheEndingWithTheSolversClicks) {
  fs::copy_file(std::string(LOCKSTEP_BIN_DIR) + "/Data.dat", Path("Data.dat"));
  std::string script, error;
  std::vector<long> starts;
  ASSERT_TRUE(WholeGameScript(Path("Data.dat"), folder_, script, error, &starts)) << error;
  RunResult run = PlayTraced(script);
  EXPECT_EQ(run.status, 255) << run.errors;
  ExpectWholeGamePlayed(folder_, script);
  const std::string trace = ReadBytes(Path("trace.txt"));
  for (size_t stage = 1; stage <= starts.size(); ++stage) {
    char line[32];
    std::snprintf(line, sizeof line, " open Stage%02zu.mpd\n", stage);
    const size_t at = trace.find(line);
    ASSERT_NE(at, std::string::npos) << "stage " << stage << " was never entered";
    const long setUp = std::strtol(trace.c_str() + trace.rfind('\n', at) + 1, nullptr, 10);
    EXPECT_NEAR(setUp, starts[stage - 1], 2) << "stage " << stage;
  }
}

// Headless without a capture the music is not synthesised; nothing else may change: the
// same game gives the same shots and the same trace (files opened, tunes started, when)
// as a run that captures its sound.
TEST_F(GameRun, AWholeGameLooksTheSameWhetherItsSoundIsCapturedOrNot) {
  fs::copy_file(std::string(LOCKSTEP_BIN_DIR) + "/Data.dat", Path("Data.dat"));
  std::string script, error;
  ASSERT_TRUE(WholeGameScript(Path("Data.dat"), folder_, script, error)) << error;
  const std::vector<std::string> shots = {"clear1.png", "clear2.png", "clear3.png",
                                          "clear4.png", "clear5.png", "ending.png"};
  struct Seen {
    std::string trace;
    std::vector<std::vector<uint32_t>> shots;
  };
  auto play = [&](bool capture) {
    std::ofstream(Path("script.txt")) << script;
    for (const std::string& shot : shots) fs::remove(Path(shot));
    RunResult run = RunProgram(Program(), folder_,
                               {{"LOCKSTEP_DRIVER", "headless"},
                                {"LOCKSTEP_SCRIPT", "script.txt"},
                                {"LOCKSTEP_WINDIR", folder_ + "/Windows"},
                                {"LOCKSTEP_TRACE", Path("trace.txt")},
                                {"LOCKSTEP_AUDIO_CAPTURE", capture ? Path("capture.wav") : ""}});
    EXPECT_EQ(run.status, 255) << run.errors;
    Seen seen{ReadBytes(Path("trace.txt")), {}};
    for (const std::string& shot : shots) seen.shots.push_back(Shot(shot).pixels);
    return seen;
  };
  const Seen captured = play(true);
  ExpectWholeGamePlayed(folder_, script);
  const std::string wave = ReadBytes(Path("capture.wav"));
  ASSERT_GT(wave.size(), 44u + 4u * 44100u * 60u) << "the captured run holds less than a minute of sound";
  EXPECT_NE(wave.find_first_not_of('\0', 44), std::string::npos) << "the captured run was silent";
  fs::remove(Path("capture.wav"));
  const Seen quiet = play(false);
  EXPECT_FALSE(fs::exists(Path("capture.wav")));
  EXPECT_NE(captured.trace.find(" tune .\\Ending.mid\n"), std::string::npos) << captured.trace;
  EXPECT_EQ(quiet.trace, captured.trace);
  for (size_t i = 0; i < shots.size(); ++i) EXPECT_TRUE(quiet.shots[i] == captured.shots[i]) << shots[i] << " differs";
}

// The solver's frames are the game's: the time of the stage's set-up pass read from the
// game's trace, each click of the solver's plan pressed for its frame, and then each click
// moved to the first and last frame of its window (the stage still clears) and one frame
// beyond (it does not).
TEST_F(GameRun, TheGameSeesEachClickOnTheFrameTheSolverGivesIt) {
  GameData data = DefaultGameData();
  StageData& stage = data.stages[0];
  stage.tiles = WalledMap();
  SetCell(stage, 12, 4, kItem);  // down the walker's way at column 12 ...
  SetCell(stage, 5, 8, kItem);   // ... then left along row 8
  stage.clicks = 4;
  stage.walkers = {WalkerStart{kWalkerSprite, 1, 1, 1, 0}};
  WriteData(data);
  fs::create_directories(Path("stage"));
  std::ofstream(Path("stage/Stage01.mpd"), std::ios::binary) << StageMapFile(stage);
  std::ofstream(Path("stage/CharPos01.dat"), std::ios::binary) << WalkerFile(stage);
  const std::string solve = std::string(LOCKSTEP_BIN_DIR) + "/lockstep-solve " + Path("stage") + " 1 --json >" +
                            Path("plan.json");
  ASSERT_EQ(std::system(solve.c_str()), 0);
  const std::string json = ReadBytes(Path("plan.json"));
  struct PlannedClick {
    int frame, first, last, x, y;
  };
  std::vector<PlannedClick> plan;
  for (size_t at = json.find("{\"frame\":"); at != std::string::npos; at = json.find("{\"frame\":", at + 1)) {
    PlannedClick c{};
    char direction[8] = {};
    ASSERT_EQ(std::sscanf(json.c_str() + at, "{\"frame\":%d,\"direction\":\"%7[a-z]\",\"window\":[%d,%d]", &c.frame,
                          direction, &c.first, &c.last),
              4)
        << json;
    // The marker is at (10, 6): its corner at (320, 256).
    const std::string d = direction;
    c.x = d == "left" ? 272 : d == "right" ? 368 : 320;
    c.y = d == "up" ? 208 : d == "down" ? 304 : 256;
    plan.push_back(c);
  }
  ASSERT_EQ(plan.size(), 2u) << json;

  // When something shows in the game's trace, or -1.
  auto traced = [&](const std::string& script, const std::string& what) {
    RunResult run = PlayTraced(script);
    EXPECT_EQ(run.status, 255) << run.errors;
    const std::string trace = ReadBytes(Path("trace.txt"));
    const size_t at = trace.find(what);
    if (at == std::string::npos) return -1L;
    return std::strtol(trace.c_str() + trace.rfind('\n', at) + 1, nullptr, 10);
  };
  // Where the stage starts: its map is read on the set-up pass.
  const long setUp = traced("at 400 click\nat 2000 close\n", " open Stage01.mpd\n");
  EXPECT_EQ(setUp, 822) << "the solver's README gives this start";
  auto clears = [&](const std::vector<int>& frames) {
    std::ostringstream script;
    script << "at 400 click\n";
    long previous = -1;
    for (size_t i = 0; i < plan.size(); ++i) {
      const stage_solver::ClickTimes t = stage_solver::TimesFor(setUp, frames[i], previous);
      script << "at " << t.moveMs << " move " << plan[i].x << " " << plan[i].y << "\nat " << t.clickMs << " click\n";
      previous = t.clickMs;
    }
    script << "at 60000 close\n";
    return traced(script.str(), " tune .\\Clear.mid\n") >= 0;
  };
  EXPECT_TRUE(clears({plan[0].frame, plan[1].frame}));
  for (size_t i = 0; i < plan.size(); ++i) {
    std::vector<int> frames = {plan[0].frame, plan[1].frame};
    for (int frame : {plan[i].first, plan[i].last}) {
      frames[i] = frame;
      EXPECT_TRUE(clears(frames)) << "click " << i << " on frame " << frame;
    }
    for (int frame : {plan[i].first - 1, plan[i].last + 1}) {
      const bool neighbour = (i == 0 && frame == plan[1].frame) || (i == 1 && frame == plan[0].frame);
      if (neighbour || frame < 2) continue;  // a script's first click lands on frame 2 at the soonest
      frames[i] = frame;
      EXPECT_FALSE(clears(frames)) << "click " << i << " on frame " << frame;
    }
  }
}

// Two copies of the game with one Windows folder: while one runs, a second unpacks into a
// folder of its own beside it and leaves the first one's data as it was.
TEST_F(GameRun, ASecondCopyUnpacksIntoAFolderOfItsOwn) {
  WriteData(DefaultGameData());
  // The first copy, as far as the second can tell: its unpacked stage and its lock.
  fs::create_directories(WorkFolder());
  std::ofstream(WorkFolder() + "/Stage01.mpd") << "the first copy's stage";
  const int first = ::open((folder_ + "/Windows").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(first, 0);
  ASSERT_EQ(::flock(first, LOCK_EX | LOCK_NB), 0);
  RunResult run = PlayTraced("at 400 click\nat 1500 key 27\nat 2000 key 27\n");
  ::close(first);
  EXPECT_EQ(run.status, 255) << run.errors;
  EXPECT_EQ(ReadBytes(WorkFolder() + "/Stage01.mpd"), "the first copy's stage");
  EXPECT_TRUE(fs::is_regular_file(folder_ + "/Windows/Copy2/Temp/Data/Stage01.mpd"));
  EXPECT_NE(ReadBytes(Path("trace.txt")).find(folder_ + "/Windows/Copy2/Temp/Data"), std::string::npos);
}

TEST_F(GameRun, ARightClickRestartsTheStage) {
  GameData data = DefaultGameData();
  StageData& stage = data.stages[0];
  stage.tiles = WalledMap();
  SetCell(stage, 3, 1, kItem);
  SetCell(stage, 17, 10, kItem);
  stage.walkers = {WalkerStart{kWalkerSprite, 1, 1, 1, 0}};
  WriteData(data);
  RunResult run = Play(std::string("at 400 click\nat 2500 shot taken.png\nat 2600 rclick\nat 2800 shot again.png\n") +
                       kLeave);
  EXPECT_EQ(run.status, 255) << run.errors;
  RgbPicture taken = Shot("taken.png");
  RgbPicture again = Shot("again.png");
  EXPECT_EQ(taken.At(CellX(3), CellY(1)), kFloorColour) << "the item was taken";
  EXPECT_GT(WalkerLeftEdge(taken, CellY(1)), CellX(3));
  EXPECT_EQ(again.At(CellX(3), CellY(1)), kItemColour) << "the restart puts the item back";
  int walker = WalkerLeftEdge(again, CellY(1));
  EXPECT_GE(walker, 32 + 8);
  EXPECT_LT(walker, 64 + 8) << "the walker starts again from its first tile";
  // The clock is back at 50 (TIME50 on the status line differs from TIME48).
  EXPECT_NE(CountColour(taken, kGlyphColour, 320, 25, 360, 45), CountColour(again, kGlyphColour, 320, 25, 360, 45));
}

TEST_F(GameRun, TheLastNineSecondsCountDownInBigFigures) {
  GameData data = DefaultGameData();
  data.stages[0].tiles = WalledMap();
  data.stages[0].walkers.clear();  // nothing moves over the figures
  WriteData(data);
  // The stage starts at about 0.8 s and its clock falls once a second from 50.
  RunResult run = Play("at 400 click\nat 39000 shot ten.png\nat 42500 shot eight.png\nat 43000 key 27\nat 43500 key 27\n");
  EXPECT_EQ(run.status, 255) << run.errors;
  auto figures = [](const RgbPicture& picture) {
    int count = 0;
    for (int y = 150; y < 340; ++y) {
      for (int x = 240; x < 420; ++x) {
        uint32_t colour = picture.At(x, y);
        count += colour != kFloorColour && colour != kMarkerColour && colour != kSheetWhite;
      }
    }
    return count;
  };
  EXPECT_EQ(figures(Shot("ten.png")), 0) << "no countdown at 10 seconds";
  EXPECT_GT(figures(Shot("eight.png")), 500) << "the countdown at 8 seconds";
}

// Start-up without its data: the program still runs to the title and ends cleanly, and
// one line tells the player what became of Data.dat.
TEST_F(GameRun, AMissingArchiveIsToldAndTheProgramRunsOn) {
  RunResult run = Play("at 300 shot title.png\nat 400 click\nat 1500 shot stage.png\nat 2000 key 27\nat 2500 key 27\n");
  EXPECT_EQ(run.status, 255) << run.errors;
  // Besides it, only what the game logged (where it was when it could not load its
  // picture, in the Temp folder it did not get past).
  int relayed = 0;
  EXPECT_EQ(Lines(WithoutLogRecords(run.errors, &relayed)), 1) << run.errors;
  EXPECT_EQ(relayed, LogRecords(folder_ + "/Windows/Temp/Error.txt")) << run.errors;
  EXPECT_NE(run.errors.find("Data.dat is missing"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("looked for it in " + fs::canonical(folder_).string()), std::string::npos)
      << run.errors;
  Shot("stage.png");  // an empty stage, but a stage
}

TEST_F(GameRun, ARefusedArchiveIsToldWithItsReason) {
  std::ofstream(Path("Data.dat")) << "not an archive at all, but long enough to be read";
  RunResult run = Play("at 300 key 27\n");
  EXPECT_EQ(run.status, 255) << run.errors;
  int relayed = 0;
  EXPECT_EQ(Lines(WithoutLogRecords(run.errors, &relayed)), 1) << run.errors;
  EXPECT_EQ(relayed, LogRecords(WorkFolder() + "/Error.txt")) << run.errors;
  EXPECT_NE(run.errors.find("Data.dat in " + fs::canonical(folder_).string() + " was refused"), std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("\xE3\x83\x98\xE3\x83\x83\xE3\x83\x80\xE7\x95\xB0\xE5\xB8\xB8"),  // ヘッダ異常
            std::string::npos)
      << run.errors;
}

TEST_F(GameRun, ACutArchiveTellsWhatWasNotUnpacked) {
  WriteData(DefaultGameData());
  std::string bytes = ReadBytes(Path("Data.dat"));
  WriteBytes(Path("Data.dat"), bytes.substr(0, bytes.size() - 100));  // the tunes and the ending are cut
  RunResult run = Play("at 300 key 27\n");
  EXPECT_EQ(run.status, 255) << run.errors;
  EXPECT_EQ(Lines(run.errors), 1) << run.errors;
  EXPECT_NE(run.errors.find("entries not unpacked"), std::string::npos) << run.errors;
  EXPECT_TRUE(fs::exists(WorkFolder() + "/Image.bmp")) << "what the archive holds whole is unpacked";
}

// The regular files directly in folder (links, folders and FIFOs aside), by name.
std::map<std::string, std::string> RegularFilesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (fs::is_regular_file(entry.symlink_status())) {
      files[entry.path().filename().string()] = ReadBytes(entry.path().string());
    }
  }
  return files;
}

// What an earlier run left in the working folder is never played: after the unpack the
// folder holds this archive's entries that were written, the log, and nothing else of
// its files; an entry the archive lacks, refuses or cannot write is absent, not old.
TEST_F(GameRun, TheWorkingFolderHoldsOnlyWhatThisArchiveWrote) {
  struct Case {
    const char* what;
    bool withImage;
    size_t cutBytes;         // taken off the archive's end
    rlim_t fileSizeLimit;    // 0: none
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"an entry the newer archive lacks", false, 0, 0, {"Image.bmp"}},
      {"entries refused in a cut archive", true, 100, 0, {"Ending.dat"}},
      {"an entry that cannot be written whole", true, 0, 64 * 1024, {"Image.bmp"}},
  };
  const std::string outside = Path("outside.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameData data = DefaultGameData();
    data.withImage = c.withImage;
    WriteData(data);
    const std::string reference = Path("reference");
    fs::remove_all(reference);
    const std::string unpack = std::string(LOCKSTEP_BIN_DIR) + "/lockstep-pack extract " + Path("Data.dat") + " " +
                               reference + " >/dev/null";
    ASSERT_EQ(std::system(unpack.c_str()), 0);
    std::map<std::string, std::string> archived = RegularFilesIn(reference);
    if (c.cutBytes) {
      std::string bytes = ReadBytes(Path("Data.dat"));
      WriteBytes(Path("Data.dat"), bytes.substr(0, bytes.size() - c.cutBytes));
    }

    // An earlier run's files, a stopped unpack's leftovers, the log, and what is no file.
    fs::create_directories(WorkFolder() + "/Sub");
    for (const char* name : {"Image.bmp", "Ending.dat", "Stage09.mpd", "Image.bmp.partial", "get.wav.partial2",
                             "Sub/kept.txt"}) {
      WriteBytes(WorkFolder() + "/" + name, "old");
    }
    WriteBytes(WorkFolder() + "/Error.txt", "[2026/01/01  00:00:00]\nan earlier record\n");
    WriteBytes(outside, "outside");
    fs::remove(WorkFolder() + "/link.txt");
    fs::create_symlink(outside, WorkFolder() + "/link.txt");

    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    if (c.fileSizeLimit) {
      rlimit limited = previous;
      limited.rlim_cur = c.fileSizeLimit;
      std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the game
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    RunResult run = Play("at 300 key 27\n");
    ::setrlimit(RLIMIT_FSIZE, &previous);
    EXPECT_EQ(run.status, 255) << run.errors;

    std::map<std::string, std::string> found = RegularFilesIn(WorkFolder());
    ASSERT_EQ(found.count("Error.txt"), 1u);
    EXPECT_EQ(found["Error.txt"].rfind("[2026/01/01  00:00:00]\nan earlier record\n", 0), 0u) << "the log stays";
    found.erase("Error.txt");
    for (const auto& [name, bytes] : found) {
      if (archived.count(name) == 0) {
        ADD_FAILURE() << name << " is no entry of this archive";
        continue;
      }
      EXPECT_EQ(bytes, archived[name]) << name;
    }
    for (const std::string& name : c.absent) {
      EXPECT_EQ(found.count(name), 0u) << name << " must be absent";
      archived.erase(name);
    }
    if (c.cutBytes == 0) {
      EXPECT_EQ(found, archived) << "every other entry is unpacked";
    }
    EXPECT_FALSE(found.empty());
    EXPECT_EQ(ReadBytes(WorkFolder() + "/Sub/kept.txt"), "old");
    EXPECT_TRUE(fs::is_symlink(WorkFolder() + "/link.txt"));
    EXPECT_EQ(ReadBytes(outside), "outside");
  }
}

// An unpack stopped part way leaves its ".partial" files beside the entries; the next
// start removes them.
TEST_F(GameRun, AStoppedUnpacksLeftoversGoAtTheNextStart) {
  WriteData(DefaultGameData());
  fs::create_directories(WorkFolder());
  const char* leftovers[] = {"Image.bmp.partial", "Stage01.mpd.partial", "Title.mid.partial12", "x.partial"};
  for (const char* name : leftovers) WriteBytes(WorkFolder() + "/" + name, std::string(4096, 'h'));
  RunResult run = Play("at 300 key 27\n");
  EXPECT_EQ(run.status, 255) << run.errors;
  EXPECT_EQ(run.errors, "");
  std::map<std::string, std::string> found = RegularFilesIn(WorkFolder());
  for (const char* name : leftovers) EXPECT_EQ(found.count(name), 0u) << name << " was left";
  EXPECT_EQ(found.count("Image.bmp"), 1u);
  EXPECT_EQ(found.count("Stage01.mpd"), 1u);
}

// A close asked for while a large entry unpacks (here before the game's first pass, so it
// is waiting when the unpack starts) stops the unpack between blocks: the game ends as a
// close ends it, says nothing of unpacked entries, and leaves no half-written file.
TEST_F(GameRun, ACloseStopsTheUnpackBetweenBlocks) {
  GameData data = DefaultGameData();
  data.firstEntries = {{"Big.bin", std::string(8 << 20, 'b')}};
  WriteData(data);
  RunResult run = Play("at 0 close\n");
  EXPECT_EQ(run.status, 255) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_TRUE(RegularFilesIn(WorkFolder()).empty()) << "the big entry, its .partial and every later entry are absent";
  // Without the close the same archive unpacks whole.
  run = Play("at 300 key 27\n");
  EXPECT_EQ(run.status, 255) << run.errors;
  std::map<std::string, std::string> found = RegularFilesIn(WorkFolder());
  EXPECT_EQ(found["Big.bin"].size(), size_t{8} << 20);
  EXPECT_EQ(found.count("Ending.dat"), 1u);
}

// Files of an earlier run that cannot be removed (a folder made read-only, or immutable
// where the test runs as root) would be played as this archive's data: the game stops with
// one line instead, and status 255 as for a working folder it cannot use.
TEST_F(GameRun, StaleFilesThatCannotBeRemovedStopTheGame) {
  WriteData(DefaultGameData());
  fs::create_directories(WorkFolder());
  WriteBytes(WorkFolder() + "/Stage01.mpd", "an older stage");
  fs::permissions(WorkFolder(), fs::perms::owner_read | fs::perms::owner_exec);
  bool locked = ::access((WorkFolder() + "/probe").c_str(), F_OK) != 0 &&
                !std::ofstream(WorkFolder() + "/probe").is_open();
  bool immutable = false;
  if (!locked) {  // root writes anyway: make the folder immutable, where that is allowed
    fs::remove(WorkFolder() + "/probe");
    immutable = std::system(("chattr +i " + WorkFolder() + " 2>/dev/null").c_str()) == 0;
    locked = immutable && !std::ofstream(WorkFolder() + "/probe").is_open();
  }
  if (!locked) {
    fs::permissions(WorkFolder(), fs::perms::owner_all);
    GTEST_SKIP() << "no folder can be made that this user cannot write";
  }
  RunResult run = Play("at 300 shot title.png\n");
  if (immutable) std::system(("chattr -i " + WorkFolder()).c_str());
  fs::permissions(WorkFolder(), fs::perms::owner_all);
  EXPECT_EQ(run.status, 255) << run.errors;
  EXPECT_EQ(run.errors, "lockstep: " + folder_ + "/Windows\\Temp\\Data" +
                            ": 1 files of an earlier run cannot be removed (first Stage01.mpd); the game stops "
                            "rather than play them\n");
  EXPECT_FALSE(fs::exists(Path("title.png"))) << "the game did not go on";
  EXPECT_EQ(ReadBytes(WorkFolder() + "/Stage01.mpd"), "an older stage");
}

// Emptying the working folder never reaches through a link: the files of the folder a
// linked Temp or Temp/Data names are not the game's to remove.
TEST_F(GameRun, NoFileIsRemovedThroughALinkedFolder) {
  WriteData(DefaultGameData());
  const std::string elsewhere = Path("elsewhere");
  fs::create_directories(elsewhere + "/Data");
  WriteBytes(elsewhere + "/precious.txt", "keep");
  WriteBytes(elsewhere + "/Data/precious.txt", "keep");
  fs::create_directories(Path("Windows"));
  for (const char* link : {"Windows/Temp/Data", "Windows/Temp"}) {
    SCOPED_TRACE(link);
    fs::remove_all(Path("Windows/Temp"));
    if (std::string(link) == "Windows/Temp") {
      fs::create_directory_symlink(elsewhere, Path(link));
    } else {
      fs::create_directories(Path("Windows/Temp"));
      fs::create_directory_symlink(elsewhere, Path(link));
    }
    Play("at 300 key 27\n");
    EXPECT_EQ(ReadBytes(elsewhere + "/precious.txt"), "keep");
    EXPECT_EQ(ReadBytes(elsewhere + "/Data/precious.txt"), "keep");
  }
}

// The game writes only into folders of its own: a Windows folder, Temp or Temp/Data that
// is a link, or (where the test may make one) a folder of another user's, stops the run
// before anything is written, with status 2 and one line; the link's target is left as
// it was.
TEST_F(GameRun, AWindowsFolderThatIsALinkOrAnotherUsersIsRefused) {
  WriteData(DefaultGameData());
  const std::string elsewhere = Path("elsewhere");
  struct Case {
    const char* folder;  // below the test's folder
    bool link;           // a link to elsewhere, or a folder of another user
  };
  const Case cases[] = {{"Windows", true}, {"Windows/Temp", true}, {"Windows/Temp/Data", true},
                        {"Windows", false}, {"Windows/Temp", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + (c.link ? " a link" : " another user's"));
    fs::remove_all(Path("Windows"));
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);
    WriteBytes(elsewhere + "/precious.txt", "keep");
    const std::string folder = Path(c.folder);
    fs::create_directories(fs::path(folder).parent_path());
    if (c.link) {
      fs::create_directory_symlink(elsewhere, folder);
    } else {
      if (::geteuid() != 0) continue;  // only root can give a folder away
      fs::create_directories(folder);
      ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    }
    RunResult run = Play("at 300 key 27\n");
    EXPECT_EQ(run.status, 2) << run.errors;
    const std::string why = c.link ? "is a link" : "belongs to another user";
    EXPECT_EQ(run.errors, "lockstep: LOCKSTEP_WINDIR: " + folder + ": " + why +
                              "; the game writes only into a folder of its own\n");
    std::vector<std::string> there;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(elsewhere)) {
      there.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(there, std::vector<std::string>{"precious.txt"});
  }
}

// Data.dat is read only from a regular file of at most 64 MiB: a pipe would hold the
// start, a device or a larger file would feed it without bound. Each is refused at once,
// in one line with its reason, and the game runs on without its data.
TEST_F(GameRun, AnArchiveThatIsNoRegularFileOrTooLargeIsRefusedAtOnce) {
  struct Case {
    const char* what;
    void (*place)(const std::string& path);
    const char* why;
  };
  const Case cases[] = {
      {"a pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
       "not a regular file that can be opened"},
      {"a link to a device", [](const std::string& path) { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); },
       "not a regular file that can be opened"},
      {"larger than the cap",
       [](const std::string& path) {
         // A sound header whose one entry fills the sparse file: it costs no disk.
         const long size = (64L << 20) + 1;
         char entry[121];
         std::snprintf(entry, sizeof entry, "%-80s%020d%020ld", "Image.bmp", 0, size - 144);
         std::string header = std::string("QMV VolumeFile v.0.10001") + entry;
         for (size_t i = 24; i < 24 + 80; ++i) header[i] = header[i] == ' ' ? '\0' : header[i];
         WriteBytes(path, header);
         ASSERT_EQ(::truncate(path.c_str(), size), 0);
       },
       "larger than 64 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(Path("Data.dat"));
    c.place(Path("Data.dat"));
    RunResult run = Play("at 300 key 27\n");
    EXPECT_EQ(run.status, 255) << run.errors;
    EXPECT_EQ(WithoutLogRecords(run.errors),
              "lockstep: Data.dat in " + fs::canonical(folder_).string() + " was refused: " + c.why +
                  "; nothing was unpacked\n");
    EXPECT_FALSE(fs::exists(WorkFolder() + "/Image.bmp"));
  }
}

// A file where the working folder should be: the game says so in one line and stops,
// rather than read and write in its own folder.
TEST_F(GameRun, AWorkingFolderThatIsAFileStopsTheGameWithOneLine) {
  WriteData(DefaultGameData());
  fs::create_directories(folder_ + "/Windows/Temp");
  WriteBytes(WorkFolder(), "a file");
  RunResult run = Play("at 300 shot title.png\n" + std::string(kLeave));
  EXPECT_EQ(run.status, 255) << run.errors;
  EXPECT_EQ(run.errors, "lockstep: the game's working folder " + folder_ + "/Windows\\Temp\\Data cannot be used: " +
                            "it is a file, not a folder; the game stops\n");
  EXPECT_EQ(ReadBytes(WorkFolder()), "a file");
  EXPECT_FALSE(fs::exists(Path("Error.txt"))) << "no log in the program's folder";
  EXPECT_FALSE(fs::exists(Path("title.png"))) << "the game did not go on to its title";
}

// The Windows folder may be as long as leaves room for the game's paths below it, and
// every file is unpacked there; one character more is refused before anything starts.
TEST_F(GameRun, AWindowsFolderTooLongForTheGamesPathsIsRefused) {
  WriteData(DefaultGameData());
  std::ofstream(Path("script.txt")) << "at 300 key 27\n";
  const std::string longest = folder_ + "/" + std::string(225 - folder_.size() - 1, 'w');
  for (const std::string& windir : {longest, longest + "w"}) {
    RunResult run = RunProgram(Program(), folder_,
                               {{"LOCKSTEP_DRIVER", "headless"}, {"LOCKSTEP_SCRIPT", "script.txt"},
                                {"LOCKSTEP_WINDIR", windir}});
    if (windir == longest) {
      EXPECT_EQ(run.status, 255) << run.errors;
      EXPECT_EQ(run.errors, "");
      EXPECT_TRUE(fs::exists(windir + "/Temp/Data/Image.bmp"));
    } else {
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.errors, "lockstep: LOCKSTEP_WINDIR: " + windir +
                                ": longer than 225 characters, too long for the game's paths below it\n");
      EXPECT_FALSE(fs::exists(windir));
    }
  }
}

TEST_F(GameRun, WithoutItsPictureTheGameRunsBlank) {
  GameData data = DefaultGameData();
  data.withImage = false;
  WriteData(data);
  RunResult run = Play(std::string("at 400 click\nat 1500 shot stage.png\n") + kLeave);
  EXPECT_EQ(run.status, 255) << run.errors;
  // The stage runs with empty pictures; the status strip is still filled.
  RgbPicture stage = Shot("stage.png");
  EXPECT_EQ(CountColour(stage, kWallColour, 0, 64, 640, 480), 0);
  std::string log = ReadBytes(WorkFolder() + "/Error.txt");
  EXPECT_FALSE(log.empty()) << "the picture's failures are logged";
}

// A relative LOCKSTEP_WINDIR names a folder in the one the program was started in, also
// after the game has made its own folder current (an installed game's may not be written).
TEST_F(GameRun, ARelativeWindowsFolderIsTakenFromWhereTheProgramStarted) {
  WriteData(DefaultGameData());
  const std::string start = Path("start");
  fs::create_directory(start);
  std::ofstream(start + "/script.txt") << std::string("at 400 click\nat 1500 shot stage.png\n") + kLeave;
  RunResult run = RunProgram(Program(), start,
                             {{"LOCKSTEP_DRIVER", "headless"}, {"LOCKSTEP_SCRIPT", "script.txt"},
                              {"LOCKSTEP_WINDIR", "Windows"}});
  EXPECT_EQ(run.status, 255) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_TRUE(fs::exists(start + "/Windows/Temp/Data/Image.bmp"));
  EXPECT_TRUE(fs::exists(start + "/Windows/Temp/Data/Stage01.mpd"));
  EXPECT_FALSE(fs::exists(Path("Windows"))) << "taken from the program's folder";
  RgbPicture stage = Shot("start/stage.png");
  EXPECT_EQ(stage.At(CellX(15), CellY(3)), kItemColour);
  EXPECT_EQ(stage.At(CellX(3), CellY(6)), kWalkerColours[0]);
}

struct DeviceCase {
  const char* name;
  const char* fault;
};

class GameWithoutDevice : public GameRun, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(GameWithoutDevice, PlaysOnWithWhatItHas) {
  WriteData(DefaultGameData());
  RunResult run = Play(std::string("at 400 click\nat 1500 shot stage.png\n") + kLeave, GetParam().fault);
  EXPECT_EQ(run.status, 255) << run.errors;
  RgbPicture stage = Shot("stage.png");
  EXPECT_EQ(stage.At(CellX(15), CellY(3)), kItemColour);
  EXPECT_EQ(stage.At(CellX(3), CellY(6)), kWalkerColours[0]);
}

INSTANTIATE_TEST_SUITE_P(Faults, GameWithoutDevice,
                         ::testing::Values(DeviceCase{"NoSoundDevice", "sound-device"},
                                           DeviceCase{"NoMusicPort", "music-port"}),
                         CaseName());

// The log's texts as standard error shows them, UTF-8.
const std::string kAppFailedTold =  // アプリケーションの初期化に失敗しました。
    "\xE3\x82\xA2\xE3\x83\x97\xE3\x83\xAA\xE3\x82\xB1\xE3\x83\xBC\xE3\x82\xB7\xE3\x83\xA7\xE3\x83\xB3"
    "\xE3\x81\xAE\xE5\x88\x9D\xE6\x9C\x9F\xE5\x8C\x96\xE3\x81\xAB\xE5\xA4\xB1\xE6\x95\x97\xE3\x81\x97"
    "\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82";
const std::string kWindowFailedTold =  // ウィンドウの作成に失敗しました。
    "\xE3\x82\xA6\xE3\x82\xA3\xE3\x83\xB3\xE3\x83\x89\xE3\x82\xA6\xE3\x81\xAE\xE4\xBD\x9C\xE6\x88\x90"
    "\xE3\x81\xAB\xE5\xA4\xB1\xE6\x95\x97\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82";
const std::string kDirectDrawFailedTold =  // DirectDrawの初期化に失敗しました。
    "DirectDraw\xE3\x81\xAE\xE5\x88\x9D\xE6\x9C\x9F\xE5\x8C\x96\xE3\x81\xAB\xE5\xA4\xB1\xE6\x95\x97"
    "\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82";

struct FailedStartCase {
  const char* name;
  const char* fault;
  const char* reported;            // the platform's own line
  std::vector<std::string> told;   // the log's records after it, in order
};

class FailedStart : public GameRun, public ::testing::WithParamInterface<FailedStartCase> {};

// A start that fails ends with the game's own -1, and the player who started it reads why
// on standard error: the platform's reason, then each record the game logged, one line
// each, as in Error.txt.
TEST_P(FailedStart, TellsThePlayerWhatTheGameLogged) {
  WriteData(DefaultGameData());
  RunResult run = Play("at 300 shot title.png\n", GetParam().fault);
  EXPECT_EQ(run.status, 255) << run.errors;
  EXPECT_FALSE(fs::exists(Path("title.png"))) << "the game did not start";
  std::string expected = std::string("lockstep: ") + GetParam().reported + "\n";
  for (const std::string& message : GetParam().told) expected += "lockstep: [0000/00/00  00:00:00] " + message + "\n";
  // The time stamps as digits, so that the rest is compared as it stands.
  std::string errors = run.errors;
  for (size_t at = errors.find("lockstep: ["); at != std::string::npos; at = errors.find("lockstep: [", at + 1)) {
    for (size_t i = at + 11; i < at + 31 && i < errors.size(); ++i) {
      if (errors[i] >= '0' && errors[i] <= '9') errors[i] = '0';
    }
  }
  EXPECT_EQ(errors, expected);
  int relayed = 0;
  WithoutLogRecords(run.errors, &relayed);
  EXPECT_EQ(relayed, LogRecords(Path("Error.txt"))) << "every record, and only those";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedStart,
    ::testing::Values(
        FailedStartCase{"NoWindow", "window", "CreateWindowExA: no window (fault 'window')",
                        {kWindowFailedTold, kAppFailedTold}},
        FailedStartCase{"NoDirectDraw", "ddraw-create", "DirectDrawCreate: no display device (fault ddraw-create)",
                        {kAppFailedTold}},
        FailedStartCase{"RefusedDisplayMode", "display-mode",
                        "SetDisplayMode: the display mode was refused (fault display-mode)",
                        {kDirectDrawFailedTold, kAppFailedTold}}),
    CaseName());

struct SoundlessCase {
  const char* name;
  std::map<std::string, std::string> audio;  // how the machine has no sound
};

class GameWithoutSoundCard : public GameRun, public ::testing::WithParamInterface<SoundlessCase> {};

// The real driver where there is no sound to be had: one line says so, the audio libraries
// say nothing of their own, and the game plays on.
TEST_P(GameWithoutSoundCard, SaysSoInOneLineAndPlaysOnSilently) {
  WriteData(DefaultGameData());
  std::ofstream(Path("alsa.conf")) << "";  // ALSA with no device at all, whatever the machine has
  std::ofstream(Path("script.txt")) << "at 1500 shot title.png\nat 1700 key 27\n";
  std::map<std::string, std::string> settings = {{"LOCKSTEP_DRIVER", "sdl"},
                                                 {"LOCKSTEP_SCRIPT", "script.txt"},
                                                 {"LOCKSTEP_WINDIR", folder_ + "/Windows"},
                                                 {"SDL_VIDEODRIVER", "offscreen"},
                                                 {"ASAN_OPTIONS", "detect_leaks=0"}};
  for (const auto& [name, value] : GetParam().audio) settings[name] = value == "alsa.conf" ? Path(value) : value;
  RunResult run = RunProgram(Program(), folder_, settings);
  EXPECT_EQ(run.status, 255) << run.errors;
  EXPECT_EQ(Lines(run.errors), 1) << run.errors;
  EXPECT_EQ(run.errors.rfind("lockstep: no sound, the game plays on silently: ", 0), 0u) << run.errors;
  EXPECT_EQ(Shot("title.png").At(10, 10), kTitleColour);
}

INSTANTIATE_TEST_SUITE_P(
    Audio, GameWithoutSoundCard,
    ::testing::Values(SoundlessCase{"AlsaWithoutADevice", {{"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CONFIG_PATH", "alsa.conf"}}},
                      SoundlessCase{"AnAudioDriverSdlDoesNotHave", {{"SDL_AUDIODRIVER", "no-such-driver"}}}),
    CaseName());

// The command line is read before anything starts: no display, no settings needed.
TEST_F(GameRun, HelpFitsOneScreen) {
  std::string help;
  for (const char* argument : {"--help", "-h"}) {
    RunResult run = RunProgram(Program(), folder_, {{"LOCKSTEP_DRIVER", "no-such-driver"},
                                                    {"LOCKSTEP_WINDIR", folder_ + "/Windows"}},
                               {argument});
    EXPECT_EQ(run.status, 0) << argument << ": " << run.errors;
    EXPECT_EQ(run.errors, "") << argument;
    if (help.empty()) help = run.output;
    EXPECT_EQ(run.output, help) << argument << " says what --help says";
  }
  EXPECT_LE(Lines(help), 24);
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  for (const char* word : {"Usage: lockstep", "left click", "Right click", "Escape", "LOCKSTEP_DRIVER",
                           "LOCKSTEP_WINDOWED", "LOCKSTEP_WINDIR", "LOCKSTEP_SCRIPT", "LOCKSTEP_FAULTS",
                           "LOCKSTEP_TRACE"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  EXPECT_FALSE(fs::exists(folder_ + "/Windows")) << "nothing started";
}

TEST_F(GameRun, VersionIsPrinted) {
  RunResult run = RunProgram(Program(), folder_, {{"LOCKSTEP_DRIVER", "headless"}}, {"--version"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, std::string("lockstep ") + LOCKSTEP_VERSION + "\n");
}

TEST_F(GameRun, AnUnknownArgumentIsRefusedBeforeAnythingStarts) {
  for (std::vector<std::string> arguments : {std::vector<std::string>{"--fullscreen"},
                                             std::vector<std::string>{"--help", "stage5"}}) {
    RunResult run = RunProgram(Program(), folder_, {{"LOCKSTEP_DRIVER", "headless"},
                                                    {"LOCKSTEP_WINDIR", folder_ + "/Windows"}},
                               arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(Lines(run.errors), 1) << run.errors;
    EXPECT_NE(run.errors.find("'" + arguments.back() + "'"), std::string::npos) << run.errors;
    EXPECT_EQ(run.output, "");
    EXPECT_FALSE(fs::exists(folder_ + "/Windows")) << "nothing started";
  }
}

}  // namespace
}  // namespace lockstep::testing
