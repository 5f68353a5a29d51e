// What the game costs: one pass of the stage's and the title's handlers on the headless
// display (rules, drawing and the flip; the flip's wait is on the virtual clock, so the
// times are the CPU's; the screens after a stage are in after_stage_bench), then the
// whole program: start-up to the first title frame with the real SoundFont, and the peak
// memory of a headless game.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "draw/graphics.h"
#include "game/game_values.h"
#include "game/pictures.h"
#include "game/screens.h"
#include "platform/core/runtime.h"
#include "shell/display_setup.h"
#include "shell/game_app.h"
#include "shell/input_state.h"
#include "shell/state.h"
#include "support/frame_copy.h"
#include "support/game_data.h"
#include "support/headless_platform.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using lockstep::testing::StageData;
using lockstep::testing::WalkerStart;

// 30 walkers on an open field without items, so no pass ever ends the stage.
StageData Crowd() {
  StageData stage;
  stage.tiles = lockstep::testing::WalledMap();
  lockstep::testing::SetCell(stage, 6, 3, lockstep::testing::kSlow);
  lockstep::testing::SetCell(stage, 13, 9, lockstep::testing::kFast);
  for (int i = 0; i < 30; ++i) {
    int dx = i % 4 == 0 ? 1 : i % 4 == 1 ? -1 : 0;
    int dy = i % 4 == 2 ? 1 : i % 4 == 3 ? -1 : 0;
    stage.walkers.push_back(WalkerStart{lockstep::testing::kWalkerSprite, 1 + i % 18, 1 + i / 18 * 5 + i % 3, dx, dy});
  }
  return stage;
}

// The game as start-up leaves it, without the unpacking and without sound (the sounds
// play on their own and cost a pass nothing): the platform headless, the
// application's window and display, the pictures cut from a test sheet, the stage files
// of a crowded stage in the current folder, and the screens registered.
class Game {
 public:
  explicit Game(benchmark::State& state) {
    previous_ = fs::current_path();
    folder_ = lockstep::testing::MakeTempFolder();
    fs::current_path(folder_);
    StageData stage = Crowd();
    std::ofstream("Stage01.mpd", std::ios::binary) << lockstep::testing::StageMapFile(stage);
    std::ofstream("CharPos01.dat", std::ios::binary) << lockstep::testing::WalkerFile(stage);
    std::ofstream("Ending.dat", std::ios::binary) << "THE WALKERS ARE HOME\nTHANK YOU FOR PLAYING\n";
    if (!lockstep::testing::WriteSheetBmp(folder_ + "/Image.bmp")) {
      state.SkipWithError("no picture sheet (ImageMagick's convert)");
      return;
    }
    lockstep::platform::Settings settings;
    settings.driver = "headless";
    settings.windowsDir = folder_ + "/Windows";
    std::string error;
    if (!lockstep::platform::Startup(settings, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    if (!gameApp.CreateAppWindow(&gameApp.hwnd, nullptr, 640, 480, 1, 0) ||
        !SetupDisplay(gameApp.display, gameApp.hwnd, 640, 480, 8, 0, nullptr)) {
      state.SkipWithError("no display");
      return;
    }
    graphics.display = gameApp.display;
    graphics.SetPaletteFromBitmap(graphics.display.primary, ".\\Image.bmp", nullptr);
    graphics.CreateSurface(&stageSurface, 640, 480);
    graphics.LoadBitmapInto(&BitmapFont, 0, 0, 640, 48, ".\\Image.bmp", 0, 192);
    graphics.SetColorKey(BitmapFont, 0xFFFFFF, 0xFFFFFF);
    CutTileSheet();
    gameApp.SetHandler(STATE_TITLE, TitleHandler);
    gameApp.SetHandler(STATE_STAGE, StageHandler);
    gameApp.SetHandler(STATE_CLEAR, ClearHandler);
    gameApp.SetHandler(STATE_ENDING, EndingHandler);
    gameApp.SetHandler(STATE_GAMEOVER, GameOverHandler);
    musicAvailable = 0;
    stageNumber = 1;
    key = leftButton = rightButton = 0;
    ok_ = true;
  }
  ~Game() {
    for (LPDIRECTDRAWSURFACE& picture : TileSheet) ReleaseSurface(&picture);
    ReleaseSurface(&BitmapFont);
    ReleaseSurface(&stageSurface);
    ReleaseSurface(&scratchSurface);
    graphics.display = DisplayState();
    if (gameApp.display.ddraw != nullptr) gameApp.display.ddraw->Release();
    gameApp.display = DisplayState();
    if (gameApp.hwnd != nullptr) DestroyWindow(gameApp.hwnd);
    gameApp.hwnd = nullptr;
    lockstep::platform::Shutdown();
    fs::current_path(previous_);
    lockstep::testing::RemoveFolder(folder_);
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;
  bool Ok() const { return ok_; }

 private:
  fs::path previous_;
  std::string folder_;
  bool ok_ = false;
};

void StagePass(benchmark::State& state, int32_t secondsShown, const char* target) {
  Game game(state);
  if (!game.Ok()) return;
  stateEntered = 1;
  StageHandler();  // the stage's entry
  int walkers = 0;
  for (const Walker& walker : walkerTable) walkers += walker.sprite != 0;
  for (auto _ : state) {
    timeLeft = secondsShown;  // the clock stays where the case wants it
    StageHandler();
  }
  state.counters["walkers"] = walkers;
  state.SetLabel(target);
}

void BM_StagePass(benchmark::State& state) { StagePass(state, 40, "target: under 30 us"); }
void BM_StagePassWithCountdown(benchmark::State& state) { StagePass(state, 5, "target: under 45 us"); }
BENCHMARK(BM_StagePass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StagePassWithCountdown)->Unit(benchmark::kMicrosecond);

void BM_TitlePass(benchmark::State& state) {
  Game game(state);
  if (!game.Ok()) return;
  stateEntered = 1;
  for (auto _ : state) TitleHandler();
  state.SetLabel("a full-screen copy and the flip");
}
BENCHMARK(BM_TitlePass)->Unit(benchmark::kMicrosecond);

// The program itself, run headless from a folder of its own beside a test archive.
struct ChildRun {
  int status = -1;
  double cpuSeconds = 0;
  double wallSeconds = 0;
  long peakKilobytes = 0;
};

ChildRun RunGame(const std::string& folder, const std::string& script) {
  std::ofstream(folder + "/script.txt") << script;
  std::string program = folder + "/lockstep";
  std::string windir = "LOCKSTEP_WINDIR=" + folder + "/Windows";
  std::string scriptSetting = "LOCKSTEP_SCRIPT=" + folder + "/script.txt";
  std::vector<std::string> environment = {"LOCKSTEP_DRIVER=headless", windir, scriptSetting};
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string(*e).rfind("LOCKSTEP_", 0) != 0) environment.emplace_back(*e);
  }
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  char* argv[] = {program.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, (folder + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ChildRun run;
  auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data()) == 0) {
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakKilobytes = usage.ru_maxrss;
  }
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

class ProgramFolder {
 public:
  explicit ProgramFolder(benchmark::State& state) : folder_(lockstep::testing::MakeTempFolder()) {
    std::error_code failed;
    fs::create_hard_link(std::string(LOCKSTEP_BIN_DIR) + "/lockstep", folder_ + "/lockstep", failed);
    if (failed) fs::copy_file(std::string(LOCKSTEP_BIN_DIR) + "/lockstep", folder_ + "/lockstep", failed);
    std::string error;
    if (failed || !lockstep::testing::WriteGameArchive(folder_ + "/Data.dat", lockstep::testing::DefaultGameData(), error)) {
      state.SkipWithError(("no program or data: " + error).c_str());
      return;
    }
    ok_ = true;
  }
  ~ProgramFolder() { lockstep::testing::RemoveFolder(folder_); }
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;
  bool Ok() const { return ok_; }
  const std::string& Path() const { return folder_; }

 private:
  std::string folder_;
  bool ok_ = false;
};

// From exec to the first title frame: the run is closed as soon as the title has shown,
// so it is start-up, one title pass and the way out. The music player loads the real
// SoundFont (FluidR3 when installed).
void BM_StartupToTitle(benchmark::State& state) {
  ProgramFolder folder(state);
  if (!folder.Ok()) return;
  double wall = 0;
  for (auto _ : state) {
    ChildRun run = RunGame(folder.Path(), "at 20 shot " + folder.Path() + "/title.png\nat 20 close\n");
    if (run.status != 255 || !fs::exists(folder.Path() + "/title.png")) {
      state.SkipWithError("the program did not show its title and end");
      return;
    }
    state.SetIterationTime(run.cpuSeconds);
    wall += run.wallSeconds;
  }
  state.counters["wall_ms"] = benchmark::Counter(wall * 1000 / static_cast<double>(state.iterations()));
  state.SetLabel("CPU of the whole process; target: under 150 ms");
}
BENCHMARK(BM_StartupToTitle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A whole game headless: the title, a minute of stage play with clicks, the game-over
// screen, back to the title, Escape.
void BM_PeakMemoryOfAGame(benchmark::State& state) {
  ProgramFolder folder(state);
  if (!folder.Ok()) return;
  long peak = 0;
  for (auto _ : state) {
    ChildRun run = RunGame(folder.Path(),
                           "at 300 click\nat 2000 move 100 300\nat 2100 click\nat 5000 move 320 450\n"
                           "at 5100 click\nat 20000 rclick\nat 60000 key 32\n"
                           "at 62000 key 27\n");
    if (run.status != 255) {
      state.SkipWithError("the game did not end cleanly");
      return;
    }
    peak = std::max(peak, run.peakKilobytes);
    state.SetIterationTime(run.wallSeconds);
  }
  state.counters["peak_MB"] = benchmark::Counter(static_cast<double>(peak) / 1024.0);
  state.SetLabel("peak resident memory; target: under 64 MB");
}
BENCHMARK(BM_PeakMemoryOfAGame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
