// The one modal loop of message boxes and dialogs, headless: a close request or a quit
// while a box or dialog waits for its answer ends it there and then, and is left for the
// program's own loop, as that loop would have taken it with nothing open; the script's
// keys meanwhile reach the box as a player's would.
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/core/resources.h"
#include "support/case_name.h"
#include "support/dialog_templates.h"
#include "support/headless_platform.h"

namespace lockstep {
namespace {

LRESULT CALLBACK KeepOpenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) return 0;  // the test takes it from the queue itself
  return DefWindowProcA(window, message, wParam, lParam);
}

// OK ends the chooser with 1, Cancel (what closing it comes to) with 0.
INT_PTR CALLBACK OkOrCancelProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 0);
    return TRUE;
  }
  return FALSE;
}

struct EndCase {
  const char* name;
  bool dialog;   // else a message box
  bool quit;     // PostQuitMessage before it opens; else the script's close at 1000 ms
  INT_PTR ended;  // what it gives when ended so; the answer at 5000 ms would give OK
  bool programWindow = true;  // else a dialog before the program has a window (the
                              // display dialog at start-up): the close reaches the dialog
};

class ModalLoopEnds : public testing::HeadlessPlatform, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ModalLoopEnds, OnACloseRequestOrAQuitAndLeavesItForTheProgram) {
  const EndCase& c = GetParam();
  Restart(testing::WithScript(c.quit ? "at 5000 answer ok\n" : "at 1000 close\nat 5000 answer ok\n"));
  WNDCLASSA wc{};
  wc.lpfnWndProc = KeepOpenProc;
  wc.lpszClassName = "ModalLoopTest";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND window = c.programWindow ? CreateWindowExA(0, "ModalLoopTest", "Lockstep", WS_POPUP, 0, 0, 640, 480, nullptr,
                                                 nullptr, nullptr, nullptr)
                                 : nullptr;
  ASSERT_EQ(window != nullptr, c.programWindow);
  HMODULE library = platform::RegisterResourceLibrary("ModalLoop.dll");
  platform::RegisterModuleResource(library, RT_DIALOG, "CHOOSER", testing::BuildTemplate(testing::ChooserPlan(false)));
  auto chooser = static_cast<LPCDLGTEMPLATEA>(
      LockResource(LoadResource(library, FindResourceA(library, "CHOOSER", RT_DIALOG))));
  if (c.quit) PostQuitMessage(7);

  DWORD before = timeGetTime();
  ::testing::internal::CaptureStderr();
  INT_PTR result = c.dialog ? DialogBoxIndirectParamA(nullptr, chooser, window, OkOrCancelProc, 0)
                            : MessageBoxA(window, "Text", "Caption", MB_OKCANCEL);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, c.ended);
  EXPECT_EQ(err, c.dialog ? "dialog: CHOOSER\n" : "messagebox: Caption: Text\n");
  // Ended when asked, never at the answer's time.
  DWORD elapsed = timeGetTime() - before;
  if (c.quit) {
    EXPECT_LT(elapsed, 10u) << "a quit already waiting ends it at once";
  } else {
    EXPECT_GE(elapsed, 1000u);
    EXPECT_LT(elapsed, 1100u);
  }

  // What ended it is the program's next message (with no window, the close is lost as
  // any input with no window to go to is).
  MSG msg{};
  if (!c.programWindow) {
    EXPECT_EQ(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE), FALSE) << msg.message;
  } else if (c.quit) {
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.wParam, 7u);
  } else {
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_CLOSE));
    EXPECT_EQ(msg.hwnd, window);
  }
  if (window) DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(Table, ModalLoopEnds,
                         ::testing::Values(EndCase{"MessageBoxOnClose", false, false, IDCANCEL},
                                           EndCase{"MessageBoxOnQuit", false, true, IDCANCEL},
                                           EndCase{"DialogOnClose", true, false, 0},
                                           EndCase{"DialogOnQuit", true, true, 0},
                                           EndCase{"DialogBeforeTheProgramsWindowOnClose", true, false, 0, false}),
                         testing::CaseName());

struct InputCase {
  const char* name;
  bool dialog;
  const char* input;  // at 1000 ms, before the answer at 5000 ms
  const char* answer;
  INT_PTR result;
};

class ModalLoopInput : public testing::HeadlessPlatform, public ::testing::WithParamInterface<InputCase> {};

TEST_P(ModalLoopInput, ReachesTheBoxAsAPlayersWouldAndNotTheProgram) {
  const InputCase& c = GetParam();
  Restart(testing::WithScript(std::string("at 1000 ") + c.input + "\nat 5000 answer " + c.answer + "\n"));
  WNDCLASSA wc{};
  wc.lpfnWndProc = KeepOpenProc;
  wc.lpszClassName = "ModalLoopTest";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND window = CreateWindowExA(0, "ModalLoopTest", "Lockstep", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                                nullptr);
  ASSERT_NE(window, nullptr);
  HMODULE library = platform::RegisterResourceLibrary("ModalLoop.dll");
  platform::RegisterModuleResource(library, RT_DIALOG, "CHOOSER", testing::BuildTemplate(testing::ChooserPlan(false)));
  auto chooser = static_cast<LPCDLGTEMPLATEA>(
      LockResource(LoadResource(library, FindResourceA(library, "CHOOSER", RT_DIALOG))));

  DWORD before = timeGetTime();
  ::testing::internal::CaptureStderr();
  INT_PTR result = c.dialog ? DialogBoxIndirectParamA(nullptr, chooser, window, OkOrCancelProc, 0)
                            : MessageBoxA(window, "Text", "Caption", MB_OKCANCEL);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, c.result);
  DWORD elapsed = timeGetTime() - before;
  EXPECT_GE(elapsed, 1000u);
  EXPECT_LT(elapsed, 1100u) << "the answer's time came first";
  MSG msg{};
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    EXPECT_NE(msg.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_NE(msg.message, static_cast<UINT>(WM_LBUTTONDOWN));
  }
  DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(Table, ModalLoopInput,
                         ::testing::Values(InputCase{"EscapeCancelsTheBox", false, "key 27", "ok", IDCANCEL},
                                           InputCase{"EnterIsTheBoxsOk", false, "key 13", "cancel", IDOK},
                                           InputCase{"EscapeCancelsTheDialog", true, "key 27", "ok", 0},
                                           InputCase{"EnterIsTheDialogsOk", true, "key 13", "cancel", 1}),
                         testing::CaseName());

}  // namespace
}  // namespace lockstep
