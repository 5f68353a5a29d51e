// The real driver's run as the world outside ends it: a signal, the X server gone, the
// window killed by another client; and Alt+Enter, from which the window comes back where
// it was. The demo runs on SDL's off-screen video, or on an Xvfb server of the test's own
// where X is needed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "support/case_name.h"
#include "support/headless_platform.h"
#include "support/run_program.h"
#include "support/xvfb.h"

namespace lockstep::testing {
namespace {

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

class RealDriver : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = MakeTempFolder(); }
  void TearDown() override {
    StopXvfb();
    RemoveFolder(folder_);
  }

  std::map<std::string, std::string> OffScreen(const std::string& script = "") {
    if (!script.empty()) std::ofstream(folder_ + "/script.txt") << script;
    return {{"LOCKSTEP_DRIVER", "sdl"},
            {"LOCKSTEP_SCRIPT", script.empty() ? "" : "script.txt"},
            {"LOCKSTEP_WINDIR", folder_ + "/Windows"},
            {"SDL_VIDEODRIVER", "offscreen"},
            {"SDL_AUDIODRIVER", "dummy"},
            {"ASAN_OPTIONS", "detect_leaks=0"}};
  }

  // An X server of the test's own, 1024 x 768, with no window manager.
  bool StartXvfb() { return xvfb_.Start(1024, 768); }
  void StopXvfb() { xvfb_.Stop(); }
  std::map<std::string, std::string> OnXvfb() {
    std::map<std::string, std::string> settings = OffScreen();
    settings["SDL_VIDEODRIVER"] = "";
    settings["WAYLAND_DISPLAY"] = "";
    settings["DISPLAY"] = xvfb_.Display();
    return settings;
  }
  // Runs an X client on the test's server; its standard output.
  std::string X(const std::string& command) { return xvfb_.Client(command); }
  // The window's place as X has it: "WxH" and "X,Y".
  std::string Geometry() { return WindowLine("Geometry: "); }
  std::string Position() {
    std::string line = WindowLine("Position: ");
    return line.substr(0, line.find(' '));
  }
  std::string Place() { return Geometry() + "+" + Position(); }
  std::string WindowLine(const std::string& label) {
    std::string out = X("xdotool search --sync --name '^Lockstep$' getwindowgeometry");
    size_t at = out.find(label);
    if (at == std::string::npos) return out;
    at += label.size();
    return out.substr(at, out.find('\n', at) - at);
  }

  std::string folder_;
  XvfbServer xvfb_;
};

struct SignalCase {
  const char* name;
  int signal;
  const char* script;
};

class RealDriverSignals : public RealDriver, public ::testing::WithParamInterface<SignalCase> {};

// Ended by a signal, the program closes as its close button would have it, cleans up and
// ends by that same signal (a shell reports 128 + the signal), at once and silently.
TEST_P(RealDriverSignals, EndTheRunCleanlyAndAtOnce) {
  // The shot tells that the program runs its loop (or, after M, its message box's).
  RunningProgram running =
      StartProgram("lockstep-demo", folder_, OffScreen(std::string(GetParam().script) + "at 600 shot running.png\n"));
  ASSERT_GT(running.pid, 0);
  ASSERT_TRUE(WaitFor([&] { return Exists(folder_ + "/running.png"); }));
  SleepMs(100);
  ::kill(running.pid, GetParam().signal);
  // By itself: not by the watchdog seconds later, which would say so on standard error.
  RunResult run = FinishProgram(running, 15000);
  EXPECT_EQ(run.signal, GetParam().signal) << "status " << run.status << ": " << run.errors;
  EXPECT_EQ(run.errors, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, RealDriverSignals,
    ::testing::Values(SignalCase{"Sigterm", SIGTERM, ""}, SignalCase{"Sigint", SIGINT, ""},
                      // The demo's M opens the game's message box, which waits for a person.
                      SignalCase{"SigtermWhileAMessageBoxIsOpen", SIGTERM, "at 300 key 77\n"}),
    CaseName());

TEST_F(RealDriver, TheXServerGoneEndsTheRunWithOneLine) {
  if (!StartXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  RunningProgram running = StartProgram("lockstep-demo", folder_, OnXvfb());
  ASSERT_GT(running.pid, 0);
  if (Installed("xdotool")) {
    X("xdotool search --sync --name '^Lockstep$'");
  } else {
    SleepMs(1500);
  }
  StopXvfb();
  // Ending by itself, with status 1 and its line, is the point: the kill at 15 s would end
  // it by a signal. No time bound, which a loaded machine would break.
  RunResult run = FinishProgram(running, 15000);
  EXPECT_EQ(run.status, 1) << "signal " << run.signal;
  EXPECT_EQ(run.errors, "lockstep: display: the connection to the X server was lost\n");
}

TEST_F(RealDriver, TheWindowKilledByAnotherClientEndsTheRunWithOneLine) {
  if (!Installed("xdotool") || !StartXvfb()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  RunningProgram running = StartProgram("lockstep-demo", folder_, OnXvfb());
  ASSERT_GT(running.pid, 0);
  X("xdotool search --sync --name '^Lockstep$' windowkill");
  RunResult run = FinishProgram(running, 15000);
  EXPECT_EQ(run.status, 1) << "signal " << run.signal;
  EXPECT_EQ(run.errors, "lockstep: display: the connection to the X server was lost\n");
}

TEST_F(RealDriver, AltEnterWithoutAWindowManagerGoesBackToTheWholeScreen) {
  if (!Installed("xdotool") || !StartXvfb()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  RunningProgram running = StartProgram("lockstep-demo", folder_, OnXvfb());
  ASSERT_GT(running.pid, 0);
  EXPECT_TRUE(WaitFor([&] { return Geometry() == "1024x768"; })) << Geometry();
  X("xdotool search --sync --name '^Lockstep$' key --window %1 alt+Return");
  // A window at scale 1 on a 1024 x 768 screen, then the whole screen again.
  EXPECT_TRUE(WaitFor([&] { return Geometry() == "640x480"; })) << Geometry();
  X("xdotool search --sync --name '^Lockstep$' key --window %1 alt+Return");
  EXPECT_TRUE(WaitFor([&] { return Geometry() == "1024x768"; })) << Geometry();
  // Alt+F4 reaches the demo's window procedure as a system key; DefWindowProcA closes.
  X("xdotool search --sync --name '^Lockstep$' key --window %1 alt+F4");
  RunResult run = FinishProgram(running, 5000);
  EXPECT_EQ(run.status, 255) << run.errors;
}

// Where a window manager keeps the window, it comes back from the whole screen where the
// player left it; without one the window's place as X has it is the place the driver asked
// SDL for.
TEST_F(RealDriver, AltEnterTwiceBringsTheWindowBackWhereItWas) {
  if (!Installed("xdotool") || !StartXvfb()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  std::map<std::string, std::string> settings = OnXvfb();
  settings["LOCKSTEP_WINDOWED"] = "1";
  RunningProgram running = StartProgram("lockstep-demo", folder_, settings);
  ASSERT_GT(running.pid, 0);
  EXPECT_TRUE(WaitFor([&] { return Place() == "640x480+192,144"; })) << Place() << ": centred at first";
  // Moved and made larger, as a player would with the mouse.
  X("xdotool search --sync --name '^Lockstep$' windowmove --sync %1 100 60 windowsize --sync %1 700 520");
  EXPECT_TRUE(WaitFor([&] { return Place() == "700x520+100,60"; })) << Place();
  for (int round = 0; round < 2; ++round) {
    X("xdotool search --sync --name '^Lockstep$' key --window %1 alt+Return");
    EXPECT_TRUE(WaitFor([&] { return Place() == "1024x768+0,0"; })) << Place() << ": the whole screen";
    X("xdotool search --sync --name '^Lockstep$' key --window %1 alt+Return");
    EXPECT_TRUE(WaitFor([&] { return Place() == "700x520+100,60"; })) << Place() << ": back in round " << round;
  }
  X("xdotool search --sync --name '^Lockstep$' key --window %1 alt+F4");
  RunResult run = FinishProgram(running, 5000);
  EXPECT_EQ(run.status, 255) << run.errors;
}

// The same under a window manager, which frames the window: it comes back with its title
// bar where it was, not lower by a title bar each time. Runs where openbox is installed.
TEST_F(RealDriver, UnderAWindowManagerAltEnterBringsTheFramedWindowBackWhereItWas) {
  if (!Installed("xdotool") || !Installed("xprop") || !Installed("openbox") || !StartXvfb()) {
    GTEST_SKIP() << "Xvfb, xdotool, xprop or openbox is not installed";
  }
  X("sh -c 'openbox --sm-disable >/dev/null 2>&1 &'");
  // A window manager starting on a machine busy with the rest of the suite has taken over
  // ten seconds; asked after less often, so that the asking adds little to the load.
  ASSERT_TRUE(WaitFor([&] { return X("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos; },
                      30000, 200))
      << "openbox did not start";
  std::map<std::string, std::string> settings = OnXvfb();
  settings["LOCKSTEP_WINDOWED"] = "1";
  RunningProgram running = StartProgram("lockstep-demo", folder_, settings);
  ASSERT_GT(running.pid, 0);
  ASSERT_TRUE(WaitFor([&] { return Geometry() == "640x480"; })) << Place();
  X("xdotool search --sync --name '^Lockstep$' windowmove --sync %1 300 200");
  std::string placed;
  ASSERT_TRUE(WaitFor([&] {
    std::string before = Place();
    SleepMs(200);  // settled: the manager has framed and moved it
    placed = Place();
    return placed == before && placed.rfind("640x480+", 0) == 0;
  }));
  for (int round = 0; round < 3; ++round) {
    X("xdotool search --sync --name '^Lockstep$' key --window %1 alt+Return");
    EXPECT_TRUE(WaitFor([&] { return Place() == "1024x768+0,0"; })) << Place() << ": the whole screen";
    X("xdotool search --sync --name '^Lockstep$' key --window %1 alt+Return");
    EXPECT_TRUE(WaitFor([&] { return Place() == placed; })) << Place() << " in round " << round << ", not "
                                                                   << placed;
  }
  X("xdotool search --sync --name '^Lockstep$' key --window %1 alt+F4");
  RunResult run = FinishProgram(running, 5000);
  EXPECT_EQ(run.status, 255) << run.errors;
}

// Started on the whole screen, the window that Alt+Enter makes has no place of its own
// yet: it is centred on the screen, never put in the corner under a title bar.
TEST_F(RealDriver, AltEnterFromTheWholeScreenCentresTheWindow) {
  if (!Installed("xdotool") || !StartXvfb()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  RunningProgram running = StartProgram("lockstep-demo", folder_, OnXvfb());
  ASSERT_GT(running.pid, 0);
  EXPECT_TRUE(WaitFor([&] { return Place() == "1024x768+0,0"; })) << Place();
  X("xdotool search --sync --name '^Lockstep$' key --window %1 alt+Return");
  EXPECT_TRUE(WaitFor([&] { return Place() == "640x480+192,144"; })) << Place();
  X("xdotool search --sync --name '^Lockstep$' key --window %1 alt+F4");
  RunResult run = FinishProgram(running, 5000);
  EXPECT_EQ(run.status, 255) << run.errors;
}

// The display device dialog on the real driver: shown in a window of its own before the
// game's, answered by the script; the display's own driver then gets the game's window,
// full screen on that display (the first and only one here).
TEST_F(RealDriver, TheChosenDisplaysDriverGetsTheGamesWindow) {
  if (!Installed("xdotool") || !StartXvfb()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  // Escape well after the shot: the window is measured once the shot is there, and a
  // loaded machine (the sanitizers' build on two busy cores) can still be starting the
  // game then; an Escape before the title is up would be lost.
  std::ofstream(folder_ + "/script.txt") << "at 300 answer line 1\nat 2500 shot title.png\nat 8000 key 27\n";
  std::map<std::string, std::string> settings = OnXvfb();
  settings["LOCKSTEP_SCRIPT"] = "script.txt";
  RunningProgram running = StartProgram("lockstep", folder_, settings, {"--choose-display"});
  ASSERT_GT(running.pid, 0);
  EXPECT_TRUE(WaitFor([&] { return Exists(folder_ + "/title.png"); })) << "the game did not start";
  EXPECT_EQ(Geometry(), "1024x768") << "the whole of the display";
  RunResult run = FinishProgram(running, 20000);
  EXPECT_EQ(run.status, 255) << run.errors;
  EXPECT_FALSE(Exists(folder_ + "/Error.txt"));
}

// The display device dialog, drawn over the display by the modal loop, shows the same on
// the screen whichever way the driver takes to the window: its own scaling into the
// window's surface (Xvfb's choice) and SDL's GL renderer, read back from the X server.
TEST_F(RealDriver, TheDisplayDialogShowsTheSamePixelsOnBothRenderers) {
  if (!Installed("xdotool") || !Installed("import") || !StartXvfb()) {
    GTEST_SKIP() << "Xvfb, xdotool or ImageMagick's import is not installed";
  }
  std::map<std::string, RgbPicture> seen;
  for (const char* renderer : {"software", "gl"}) {
    SCOPED_TRACE(renderer);
    std::map<std::string, std::string> settings = OnXvfb();
    settings["LOCKSTEP_RENDERER"] = renderer;
    RunningProgram running = StartProgram("lockstep", folder_, settings, {"--choose-display"});
    ASSERT_GT(running.pid, 0);
    // The dialog stands still: two screenshots alike, with more than the black of an
    // empty display, are what it shows.
    const std::string file = folder_ + "/" + renderer + ".png";
    RgbPicture last;
    bool shown = WaitFor(
        [&] {
          X("import -silent -window root " + file);
          RgbPicture screen;
          if (!ReadPng(file, screen)) return false;
          size_t lit = 0;
          for (uint32_t pixel : screen.pixels) lit += (pixel & 0xFFFFFF) != 0 ? 1 : 0;
          bool same = lit > 10000 && screen.width == last.width && screen.pixels == last.pixels;
          last = std::move(screen);
          return same;
        },
        60000, 200);
    EXPECT_TRUE(shown) << "no still picture of the dialog (" << file << ")";
    seen[renderer] = last;
    X("xdotool key Escape");  // cancelled: the program ends
    RunResult run = FinishProgram(running, 30000);
    EXPECT_EQ(run.signal, 0) << run.errors;
    EXPECT_EQ(run.status, 255) << run.errors;
  }
  const RgbPicture& own = seen["software"];
  const RgbPicture& gl = seen["gl"];
  ASSERT_EQ(own.width, 1024);
  ASSERT_EQ(own.height, 768);
  ASSERT_EQ(gl.width, own.width);
  ASSERT_EQ(gl.height, own.height);
  size_t differ = 0, first = own.pixels.size();
  for (size_t i = 0; i < own.pixels.size(); ++i) {
    if ((own.pixels[i] & 0xFFFFFF) == (gl.pixels[i] & 0xFFFFFF)) continue;
    if (differ++ == 0) first = i;
  }
  EXPECT_EQ(differ, 0u) << "first at " << first % 1024 << "," << first / 1024;
}

}  // namespace
}  // namespace lockstep::testing
