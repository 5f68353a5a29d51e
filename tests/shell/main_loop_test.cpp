#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/settings.h"
#include "shell/device_dialog.h"
#include "shell/game_app.h"
#include "shell/input_state.h"
#include "shell/support/shell_fixture.h"

namespace {

using lockstep::platform::Fault;
using shell_test::ShellTest;

// Handlers are plain functions: they reach the running application and record what they
// saw through these.
GameApp* app = nullptr;
int passes = 0;
std::vector<std::string> trace;
std::vector<int32_t> seenX;

class MainLoopTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    app = &app_;
    passes = 0;
    trace.clear();
    seenX.clear();
  }
  void TearDown() override {
    app = nullptr;
    ShellTest::TearDown();
  }
  int Run(int32_t windowed = 0) { return app_.Run(nullptr, 640, 480, 8, 0, windowed); }

  GameApp app_;
};

void PostMove(int x) { PostMessageA(app->hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, 0)); }

TEST_F(MainLoopTest, EachPassHandlesAtMostOneMessageThenRunsTheHandlerOnce) {
  app_.SetHandler(STATE_INIT, [] {
    ++passes;
    seenX.push_back(mouseX);
    if (passes == 1) {
      for (int x : {1, 2, 3}) PostMove(x);
    }
    if (passes == 6) PostQuitMessage(0);
  });
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(seenX, (std::vector<int32_t>{0, 1, 2, 3, 3, 3}))
      << "one queued move per pass; passes without a message run the handler at once";
}

TEST_F(MainLoopTest, SwitchTakesEffectOnTheNextPass) {
  app_.SetHandler(STATE_INIT, [] {
    trace.push_back("init");
    if (trace.size() == 1) {
      // Refused switches leave the same handler running.
      app->SetState(-1);
      app->SetState(STATE_ENDING);
      return;
    }
    app->SetState(STATE_TITLE);
    trace.push_back("init finished its pass");
  });
  app_.SetHandler(STATE_TITLE, [] {
    trace.push_back("title");
    PostQuitMessage(0);
  });
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(trace, (std::vector<std::string>{"init", "init", "init finished its pass", "title"}));
}

TEST_F(MainLoopTest, CloseEndsTheLoopOnceTheQueuedMessagesAreHandled) {
  app_.SetHandler(STATE_INIT, [] {
    ++passes;
    if (passes == 1) {
      PostMessageA(app->hwnd, WM_CLOSE, 0, 0);
      PostMove(7);
      PostMove(8);
    }
  });
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(passes, 4) << "the posting pass, then one pass each for the close and two moves";
  EXPECT_EQ(mouseX, 8);
  EXPECT_EQ(app_.hwnd, nullptr);
  EXPECT_EQ(FindWindowA(nullptr, nullptr), nullptr) << "Run destroys the window";
  EXPECT_EQ(app_.display.ddraw, nullptr) << "Run releases the DirectDraw object";
  EXPECT_TRUE(LoggedMessages().empty());
}

TEST_F(MainLoopTest, ScriptedInputReachesTheHandlers) {
  Restart(lockstep::testing::WithScript(
      "at 100 move 300 200\n"
      "at 150 keydown 65\n"
      "at 160 keydown 66\n"
      "at 170 keyup 66\n"
      "at 200 down left\n"
      "at 300 close\n"));
  app_.SetHandler(STATE_INIT, [] {
    const bool seen = !trace.empty();
    if (leftButton && !seen) {
      trace.push_back("left at " + std::to_string(mouseX) + "," + std::to_string(mouseY) +
                      " key " + std::to_string(key));
    }
  });
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(trace, std::vector<std::string>{"left at 300,200 key 0"});
}

TEST_F(MainLoopTest, FullScreenWindowIsATopMostPopUp) {
  app_.SetHandler(STATE_INIT, [] {
    const HWND window = app->hwnd;
    if (IsWindowVisible(window) && (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) &&
        static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) == (WS_POPUP | WS_VISIBLE) &&
        app->display.primary != nullptr && app->display.backBuffer != nullptr) {
      trace.push_back("ready");
    }
    PostQuitMessage(0);
  });
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(trace, std::vector<std::string>{"ready"});
  EXPECT_EQ(app_.windowStyle, 0u);
}

TEST_F(MainLoopTest, WindowedRunUsesAnOverlappedPopUp) {
  app_.SetHandler(STATE_INIT, [] {
    if (IsWindow(app->hwnd)) {
      trace.push_back(std::to_string(static_cast<DWORD>(GetWindowLongA(app->hwnd, GWL_STYLE)) & ~DWORD{WS_VISIBLE}));
    }
    PostQuitMessage(0);
  });
  EXPECT_EQ(Run(1), 1);
  EXPECT_EQ(trace, std::vector<std::string>{std::to_string(0x80CF0000u)});
  EXPECT_EQ(app_.windowStyle, 0x00CF0000u) << "the setting stays after Run";
}

// How Run fails: each case leaves no window, no display objects and its own log lines.
struct FailureCase {
  const char* name;
  uint32_t faults;
  int32_t withDeviceDialog;
  DeviceDialog dialog;
  std::vector<std::string> logged;
};

int DialogCancelled(HWND, HINSTANCE, GUID*) {
  ++passes;
  return 0;
}

TEST_F(MainLoopTest, FailedSetUpIsLoggedAndLeavesNothingBehind) {
  const FailureCase cases[] = {
      {"window refused", static_cast<uint32_t>(Fault::Window), 0, nullptr,
       {shell_test::kWindowFailed, shell_test::kAppFailed}},
      {"display mode refused", static_cast<uint32_t>(Fault::DisplayMode), 0, nullptr,
       {shell_test::kDisplayFailed, shell_test::kAppFailed}},
      {"no DirectDraw object", static_cast<uint32_t>(Fault::DDrawCreate), 0, nullptr,
       {shell_test::kAppFailed}},
      {"device dialog asked for but absent", 0, 1, nullptr, {shell_test::kAppFailed}},
      {"device dialog cancelled", 0, 1, DialogCancelled, {shell_test::kAppFailed}},
  };
  const DeviceDialog shown = deviceDialog;
  for (const FailureCase& c : cases) {
    Restart(lockstep::testing::WithFaults(c.faults));
    std::remove(PathIn("Error.txt").c_str());
    passes = 0;
    deviceDialog = c.dialog;
    GameApp failing;
    failing.SetHandler(STATE_INIT, [] { ADD_FAILURE() << "the loop must not start"; });
    EXPECT_EQ(failing.Run(nullptr, 640, 480, 8, c.withDeviceDialog, 0), 0) << c.name;
    deviceDialog = shown;
    EXPECT_EQ(LoggedMessages(), c.logged) << c.name;
    EXPECT_EQ(failing.hwnd, nullptr) << c.name;
    EXPECT_EQ(FindWindowA(nullptr, nullptr), nullptr) << c.name << ": a window was left";
    EXPECT_EQ(failing.display.ddraw, nullptr) << c.name;
    EXPECT_EQ(failing.display.primary, nullptr) << c.name;
    EXPECT_EQ(failing.display.clipper, nullptr) << c.name;
    if (c.dialog != nullptr) {
      EXPECT_EQ(passes, 1) << c.name << ": the dialog runs once";
    }
  }
}

}  // namespace
