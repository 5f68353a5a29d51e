/*
 * Feeds the message queue from timed scripts, from posted messages and from direct key posts, and
 * checks what comes out, in which order and when. Messages dispatched to the window reach
 * RecordingProc, which adds them to the shared list seen for the tests to inspect. The virtual
 * clock starts at 60000 ms, so a script's "at 100" shows as 60100. A test with a script calls
 * Restart before MakeWindow, which registers the class, creates the window and empties the list.
 */
#include <windows.h>
#include <mmsystem.h>

#include <vector>

#include "platform/core/driver.h"
#include "platform/core/runtime.h"
#include "platform/user32/input.h"
#include "support/headless_platform.h"

namespace lockstep {
namespace {

// One call of the window procedure. The time is the clock when the procedure ran, not the time
// stamp of the message.
struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
};
// Global because the window procedure is a plain function with no access to the fixture. It
// outlives a test, so MakeWindow clears it.
std::vector<Seen> seen;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  seen.push_back({message, wParam, lParam, timeGetTime()});
  // Ends the loop with code 7, which the tests look for. Returning here keeps WM_CLOSE from
  // DefWindowProcA, whose default is to destroy the window.
  if (message == WM_CLOSE) {
    PostQuitMessage(7);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

class MessageQueueTest : public testing::HeadlessPlatform {
 protected:
  HWND MakeWindow() {
    // Cleared before the window exists, so that anything sent during creation is kept.
    seen.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "Test";
    EXPECT_NE(RegisterClassA(&wc), 0);
    HWND window = CreateWindowExA(0, "Test", nullptr, WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, wc.hInstance, nullptr);
    EXPECT_NE(window, nullptr);
    return window;
  }

  // Runs a message loop like the game's until WM_QUIT; returns the quit code.
  int RunLoop() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
  }

  // Picks the listed messages out of seen in the order they arrived, repeats included; the order
  // of the list given has no effect.
  std::vector<UINT> Messages(std::initializer_list<UINT> only) {
    std::vector<UINT> picked;
    for (const Seen& s : seen) {
      for (UINT m : only) {
        if (s.message == m) picked.push_back(m);
      }
    }
    return picked;
  }
};

TEST_F(MessageQueueTest, ScriptInputArrivesAsMessagesAtItsTime) {
  Restart(testing::WithScript("at 100 move 320 200\nat 200 click\nat 300 key 65\nat 400 close\n"));
  MakeWindow();
  EXPECT_EQ(RunLoop(), 7);
  std::vector<Seen> input;
  for (const Seen& s : seen) {
    // The range spans key, character and mouse button messages and leaves out WM_CLOSE.
    if (s.message >= WM_KEYDOWN && s.message <= WM_RBUTTONUP) input.push_back(s);
  }
  ASSERT_EQ(input.size(), 6u);  // move, down, up, keydown, char, keyup
  EXPECT_EQ(input[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(input[0].lParam, MAKELPARAM(320, 200));
  EXPECT_EQ(input[0].time, 60000u + 100u);
  EXPECT_EQ(input[1].message, WM_LBUTTONDOWN);
  // The click names no position, so it happens where the move before it left the pointer.
  EXPECT_EQ(input[1].lParam, MAKELPARAM(320, 200));
  EXPECT_EQ(input[2].message, WM_LBUTTONUP);
  // A click holds the button for 50 ms: down at 200, up at 250.
  EXPECT_EQ(input[2].time, 60000u + 250u);
  EXPECT_EQ(input[3].message, WM_KEYDOWN);
  EXPECT_EQ(input[3].wParam, 65u);
  EXPECT_EQ(input[4].message, WM_CHAR);
  // Key 65 gives a small letter, as no shift key is held.
  EXPECT_EQ(input[4].wParam, static_cast<WPARAM>('a'));
  EXPECT_EQ(input[5].message, WM_KEYUP);
  EXPECT_EQ(seen.back().message, WM_CLOSE);
}

TEST_F(MessageQueueTest, QuitComesAfterTheMessagesPostedBeforeIt) {
  HWND window = MakeWindow();
  PostMessageA(window, WM_USER + 1, 0, 0);
  PostQuitMessage(3);
  // Posted after the quit, yet still delivered before it: WM_QUIT waits until the posted messages
  // are taken.
  PostMessageA(window, WM_USER + 2, 0, 0);
  EXPECT_EQ(RunLoop(), 3);
  EXPECT_EQ(Messages({WM_USER + 1, WM_USER + 2}), (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
}

TEST_F(MessageQueueTest, PeekWithoutRemovingLeavesTheMessage) {
  HWND window = MakeWindow();
  PostMessageA(window, WM_USER, 1, 2);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, FirstShowSizesAndActivatesTheWindow) {
  HWND window = MakeWindow();
  ShowWindow(window, SW_SHOWDEFAULT);
  // The second call must add neither message. No loop runs in this test, so both messages reach
  // the procedure during ShowWindow itself.
  ShowWindow(window, SW_SHOWDEFAULT);
  ASSERT_EQ(Messages({WM_SIZE, WM_ACTIVATE}), (std::vector<UINT>{WM_SIZE, WM_ACTIVATE}));
  for (const Seen& s : seen) {
    if (s.message == WM_SIZE) {
      EXPECT_EQ(s.lParam, MAKELPARAM(640, 480));
    }
    if (s.message == WM_ACTIVATE) {
      EXPECT_EQ(s.wParam, static_cast<WPARAM>(WA_ACTIVE));
    }
  }
}

TEST_F(MessageQueueTest, HeldKeyRepeatsAndTakesOverAfterAnotherIsReleased) {
  // A held, B tapped: B's release leaves A to repeat again after the typematic delay.
  Restart(testing::WithScript("at 0 keydown 65\nat 1000 key 66\nat 3000 keyup 65\nat 3100 close\n"));
  MakeWindow();
  RunLoop();
  std::vector<Seen> downs;
  for (const Seen& s : seen) {
    if (s.message == WM_KEYDOWN || s.message == WM_KEYUP) downs.push_back(s);
  }
  ASSERT_GE(downs.size(), 4u);
  // A's first repeat comes 500 ms after the press, then one every 33 ms.
  EXPECT_EQ(downs[1].message, WM_KEYDOWN);
  EXPECT_EQ(downs[1].wParam, 65u);
  EXPECT_EQ(downs[1].time, 60000u + 500u);
  EXPECT_EQ(downs[2].time, 60000u + 533u);
  // After B goes up at 1050, the next A press comes 500 ms later.
  size_t bUp = 0;
  // Index 0 is A's press, so a bUp that is still 0 means B's release was not found.
  for (size_t i = 0; i < downs.size(); ++i) {
    if (downs[i].message == WM_KEYUP && downs[i].wParam == 66u) bUp = i;
  }
  ASSERT_GT(bUp, 0u);
  EXPECT_EQ(downs[bUp].time, 60000u + 1050u);
  ASSERT_LT(bUp + 1, downs.size());
  EXPECT_EQ(downs[bUp + 1].message, WM_KEYDOWN);
  EXPECT_EQ(downs[bUp + 1].wParam, 65u);
  // The delay starts anew at B's release: 1050 + 500 = 1550.
  EXPECT_EQ(downs[bUp + 1].time, 60000u + 1550u);
  EXPECT_EQ(downs.back().message, WM_KEYUP);
  EXPECT_EQ(downs.back().wParam, 65u);
}

TEST_F(MessageQueueTest, RepeatsTheProgramHasNotTakenAreCountedInTheWaitingMessage) {
  HWND window = MakeWindow();
  // Bit 30 of lParam says the key was already down; the low 16 bits hold the repeat count.
  constexpr LPARAM kWasDown = 0x40000000;
  for (int i = 0; i < 6; ++i) platform::PostKey('A', true);  // a press, then five repeats
  platform::PostKey('A', false);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(msg.lParam, 1);  // the press stays a message of its own
  ASSERT_TRUE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
  // Five repeats posted while none was taken arrive as one message with a count of 5.
  EXPECT_EQ(msg.lParam, kWasDown | 5);
  ASSERT_TRUE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYUP));
  EXPECT_FALSE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE));

  // Characters of repeats the program has not taken yet are counted likewise.
  platform::PostKey('B', true);
  platform::PostKey('B', true);
  platform::PostKey('B', true);
  ASSERT_TRUE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE));  // the press: "b" waits
  TranslateMessage(&msg);
  ASSERT_TRUE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE));  // two repeats: "b" x 2 waits
  EXPECT_EQ(msg.lParam, kWasDown | 2);
  TranslateMessage(&msg);
  platform::PostKey('B', true);
  platform::PostKey('B', true);
  ASSERT_TRUE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR));
  // The character of the press keeps its count of 1 and lacks the was-down bit; the two repeats'
  // characters follow in a message of their own.
  EXPECT_EQ(msg.lParam, 1);
  ASSERT_TRUE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE));  // two more repeats, while "b" x 2 waits
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR));
  EXPECT_EQ(msg.lParam, kWasDown | 2);
  ASSERT_TRUE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE));
  ASSERT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(msg.lParam, kWasDown | 2);
  platform::PostKey('B', true);
  TranslateMessage(&msg);  // joins the character waiting behind the newest repeat
  ASSERT_TRUE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
  TranslateMessage(&msg);
  ASSERT_TRUE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR));
  // Two characters from the message translated first and one from the repeat after it: 2 + 1 = 3.
  EXPECT_EQ(msg.lParam, kWasDown | 3);
  EXPECT_FALSE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, AHeldKeyNeverHoldsBackTheQuit) {
  // The game's loop takes one message a pass and draws a frame in between; a held key
  // repeats every 33 ms and every repeat brings a character too.
  Restart(testing::WithScript("at 100 keydown 65\nat 1000 close\n"));
  MakeWindow();
  int quitCode = -1;
  DWORD closed = 0;
  // The limit on passes lets the test fail instead of hanging if the quit doesn't come.
  for (int pass = 0; pass < 100000 && quitCode < 0; ++pass) {
    MSG msg;
    // The peek also reports a waiting WM_QUIT; GetMessageA then returns 0 for it.
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!GetMessageA(&msg, nullptr, 0, 0)) {
        quitCode = static_cast<int>(msg.wParam);
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      if (msg.message == WM_CLOSE) closed = timeGetTime();
    }
    // Two passes cost at least 34 ms (16 asleep and 1 for the peek, twice), while a repeat brings
    // two messages every 33 ms. Without counting repeats together the loop would fall behind.
    Sleep(16);
  }
  ASSERT_EQ(quitCode, 7) << "the loop never saw WM_QUIT";
  ASSERT_GE(closed, 60000u + 1000u);
  EXPECT_LT(closed - (60000u + 1000u), 100u);  // the close waits behind a few messages at most
  EXPECT_LT(timeGetTime() - closed, 100u);     // and the quit behind none of the key's
  LPARAM repeats = 0;
  for (const Seen& s : seen) {
    if (s.message == WM_KEYDOWN) repeats += s.lParam & 0xFFFF;
  }
  // Pressed at 100, the key first repeats at 600, which leaves 400 ms until the close: 400 / 33
  // gives at least 12 repeats.
  EXPECT_GE(repeats, (1000 - 600) / 33);  // none lost, though fewer messages came
}

TEST_F(MessageQueueTest, AnUnclosedRunIsClosedAMinuteAfterTheLastCommand) {
  Restart(testing::WithScript("at 500 move 1 1\n"));
  MakeWindow();
  RunLoop();
  ASSERT_EQ(seen.back().message, static_cast<UINT>(WM_CLOSE));
  // Clock start, plus the last command at 500, plus one minute: 120500.
  EXPECT_EQ(seen.back().time, 60000u + 500u + 60000u);
}

TEST_F(MessageQueueTest, WindowFaultRefusesTheWindow) {
  Restart(testing::WithFaults(static_cast<uint32_t>(platform::Fault::Window)));
  WNDCLASSA wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "Test";
  // The fault spares the class registration, so the null below comes from creating the window.
  ASSERT_NE(RegisterClassA(&wc), 0);
  EXPECT_EQ(CreateWindowExA(0, "Test", nullptr, WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr),
            nullptr);
}

TEST_F(MessageQueueTest, ClassesRegisterOnceAndUnregister) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "GameApp";
  EXPECT_NE(RegisterClassA(&wc), 0);
  // A name that is already registered is refused with 0.
  EXPECT_EQ(RegisterClassA(&wc), 0);
  EXPECT_TRUE(UnregisterClassA("gameapp", nullptr));  // names ignore letter case
  EXPECT_FALSE(UnregisterClassA("GameApp", nullptr));
  // Unregistering frees the name for another registration.
  EXPECT_NE(RegisterClassA(&wc), 0);
}

}  // namespace
}  // namespace lockstep
