// Modal dialogs through DialogBoxIndirectParamA, run headless with a test procedure:
// the messages it gets and in what order, what ends the dialog and with what result, the
// script's answers, the player's mouse and keys on the dialog, and templates refused.
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/driver.h"
#include "platform/core/resources.h"
#include "platform/core/runtime.h"
#include "platform/user32/dialog_picture.h"
#include "platform/user32/dialog_view.h"
#include "platform/user32/dialog_units.h"
#include "platform/user32/modal_loop.h"
#include "support/dialog_templates.h"
#include "support/headless_platform.h"

namespace lockstep {
namespace {

// A shot's pixels as 0xRRGGBB, row by row; empty when it is no PNG that can be read.
std::vector<uint32_t> ReadShot(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = uint32_t{rgb[i * 3]} << 16 | uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
  }
  return image.width == 640 ? pixels : std::vector<uint32_t>{};
}


constexpr int kList = 1000;

struct Seen {
  UINT message;
  int id;    // WM_COMMAND: the control
  int code;  // WM_COMMAND: the notification
};

// The test procedure: records what it gets; fills the list on WM_INITDIALOG; ends the
// dialog on OK with the selection + 10 when there is one (else shows a message box and
// stays open, as the display dialog does), on Cancel with 0. WM_CLOSE is left to the
// default processing unless closeEnds is set.
struct Procedure {
  std::vector<Seen> seen;
  int lines = 3;
  LPARAM initParam = 0;
  bool closeEnds = false;
  bool endInInit = false;
  bool refuseCancel = false;
  int boxes = 0;
};
Procedure* current = nullptr;

INT_PTR CALLBACK TestProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Procedure& p = *current;
  switch (message) {
    case WM_INITDIALOG:
      p.seen.push_back({message, 0, 0});
      p.initParam = lParam;
      for (int i = 0; i < p.lines; ++i) {
        std::string line = "line " + std::to_string(i);
        SendDlgItemMessageA(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
      }
      if (p.endInInit) EndDialog(dialog, 77);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam), code = HIWORD(wParam);
      p.seen.push_back({message, id, code});
      if (id == IDOK) {
        auto selection = static_cast<int>(SendDlgItemMessageA(dialog, kList, LB_GETCURSEL, 0, 0));
        if (selection < 0) {
          ++p.boxes;
          MessageBoxA(dialog, "Choose a line", "Error", MB_ICONINFORMATION | MB_OK);
        } else {
          EndDialog(dialog, selection + 10);
        }
      } else if (id == IDCANCEL && !p.refuseCancel) {
        EndDialog(dialog, 0);
      }
      return TRUE;
    }
    case WM_CLOSE:
      p.seen.push_back({message, 0, 0});
      if (p.closeEnds) {
        EndDialog(dialog, 5);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      p.seen.push_back({message, 0, 0});
      return FALSE;
    default:
      return FALSE;
  }
}

std::vector<UINT> Messages(const Procedure& p) {
  std::vector<UINT> messages;
  for (const Seen& s : p.seen) messages.push_back(s.message);
  return messages;
}

class Dialogs : public testing::HeadlessPlatform {
 protected:
  void SetUp() override {
    HeadlessPlatform::SetUp();
    current = &procedure_;
  }
  void TearDown() override {
    current = nullptr;
    HeadlessPlatform::TearDown();
  }

  // The template as a resource of a library, as LockResource gives it.
  LPCDLGTEMPLATEA Register(const std::string& bytes, LPCSTR name = "TEST_DIALOG") {
    HMODULE library = platform::RegisterResourceLibrary("Dialogs.dll");
    platform::RegisterModuleResource(library, RT_DIALOG, name, bytes);
    HRSRC found = FindResourceA(library, name, RT_DIALOG);
    EXPECT_NE(found, nullptr);
    return static_cast<LPCDLGTEMPLATEA>(LockResource(LoadResource(library, found)));
  }

  INT_PTR Run(LPCDLGTEMPLATEA dialog, LPARAM param = 0) {
    return DialogBoxIndirectParamA(GetModuleHandleA(nullptr), dialog, nullptr, TestProc, param);
  }

  // Runs the chooser dialog under a script; standard error is kept in err_.
  INT_PTR RunScripted(const std::string& script, bool extended = false) {
    Restart(testing::WithScript(script));
    LPCDLGTEMPLATEA dialog = Register(testing::BuildTemplate(testing::ChooserPlan(extended)));
    ::testing::internal::CaptureStderr();
    INT_PTR result = Run(dialog, 1234);
    err_ = ::testing::internal::GetCapturedStderr();
    return result;
  }

  Procedure procedure_;
  std::string err_;
};

TEST_F(Dialogs, TheProcedureGetsInitDialogWithItsParameterThenTheCommandsThenDestroy) {
  EXPECT_EQ(RunScripted("at 100 answer line 2\n"), 12);
  EXPECT_EQ(procedure_.initParam, 1234);
  std::vector<UINT> expected = {WM_INITDIALOG, WM_COMMAND, WM_COMMAND, WM_DESTROY};
  EXPECT_EQ(Messages(procedure_), expected);
  // The line chosen by the answer is told as the player's choice would be (the list has
  // LBS_NOTIFY), then OK comes as its button's click.
  EXPECT_EQ(procedure_.seen[1].id, kList);
  EXPECT_EQ(procedure_.seen[1].code, LBN_SELCHANGE);
  EXPECT_EQ(procedure_.seen[2].id, IDOK);
  EXPECT_EQ(procedure_.seen[2].code, BN_CLICKED);
  EXPECT_EQ(err_, "dialog: TEST_DIALOG\n");
}

struct AnswerCase {
  const char* name;
  bool extended;
  const char* script;
  INT_PTR result;
  int boxes;           // message boxes the procedure showed
  const char* stderrText;
};

class DialogAnswers : public Dialogs, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(DialogAnswers, EndTheDialogAsTheScriptSays) {
  const AnswerCase& c = GetParam();
  EXPECT_EQ(RunScripted(c.script, c.extended), c.result);
  EXPECT_EQ(procedure_.boxes, c.boxes);
  EXPECT_EQ(err_, c.stderrText);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DialogAnswers,
    ::testing::Values(
        AnswerCase{"LineZero", false, "at 10 answer line 0\n", 10, 0, "dialog: TEST_DIALOG\n"},
        AnswerCase{"LastLineExtended", true, "at 10 answer line 2\n", 12, 0, "dialog: TEST_DIALOG\n"},
        AnswerCase{"Cancel", false, "at 10 answer cancel\n", 0, 0, "dialog: TEST_DIALOG\n"},
        // No answer at all: cancelled at once.
        AnswerCase{"NoAnswer", true, "at 10 move 5 5\n", 0, 0, "dialog: TEST_DIALOG\n"},
        // OK with nothing selected: the procedure's box (which takes the next answer, an
        // OK), the dialog stays open, and the cancel after it ends it.
        AnswerCase{"OkKeptOpenThenCancel", false, "at 10 answer ok\nat 20 answer ok\nat 30 answer cancel\n", 0, 1,
                   "dialog: TEST_DIALOG\nmessagebox: Error: Choose a line\n"},
        // ... and with nothing left after the box: cancelled.
        AnswerCase{"OkKeptOpenNothingLeft", false, "at 10 answer ok\n", 0, 1,
                   "dialog: TEST_DIALOG\nmessagebox: Error: Choose a line\n"},
        // A line the list does not have leaves none selected: the box again, then line 1.
        AnswerCase{"LineBeyondTheList", true, "at 10 answer line 3\nat 20 answer ok\nat 30 answer line 1\n", 11, 1,
                   "dialog: TEST_DIALOG\nmessagebox: Error: Choose a line\n"}),
    [](const ::testing::TestParamInfo<AnswerCase>& tested) { return std::string(tested.param.name); });

TEST_F(Dialogs, AnAnswerWaitsForItsTime) {
  Restart(testing::WithScript("at 5000 answer line 1\n"));
  LPCDLGTEMPLATEA dialog = Register(testing::BuildTemplate(testing::ChooserPlan(false)));
  DWORD before = timeGetTime();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run(dialog), 11);
  ::testing::internal::GetCapturedStderr();
  EXPECT_GE(timeGetTime() - before, 4900u);
}

TEST_F(Dialogs, ClosingWithoutHandlingIsCancelThroughTheDefaultProcessing) {
  // The procedure leaves WM_CLOSE alone: the default processing posts IDCANCEL.
  Restart({});
  LPCDLGTEMPLATEA dialog = Register(testing::BuildTemplate(testing::ChooserPlan(false)));
  struct Closer {
    static INT_PTR CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
      if (message == WM_INITDIALOG) {
        // Asked to close from inside: the cancel comes after WM_CLOSE, as posted.
        SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        current->seen.push_back({WM_NULL, 0, 0});
        return TRUE;
      }
      return TestProc(window, message, wParam, lParam);
    }
  };
  ::testing::internal::CaptureStderr();
  INT_PTR result = DialogBoxIndirectParamA(nullptr, dialog, nullptr, Closer::Proc, 0);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, 0);
  std::vector<UINT> expected = {WM_CLOSE, WM_NULL, WM_COMMAND, WM_DESTROY};
  EXPECT_EQ(Messages(procedure_), expected);
  EXPECT_EQ(procedure_.seen[2].id, IDCANCEL);
}

TEST_F(Dialogs, ADialogThatWillNotCloseIsEndedWithZero) {
  procedure_.refuseCancel = true;
  EXPECT_EQ(RunScripted("at 10 answer cancel\n"), 0);
  // The script's cancel, then the layer's own: no run ever waits on the dialog.
  std::vector<UINT> expected = {WM_INITDIALOG, WM_COMMAND, WM_COMMAND, WM_DESTROY};
  EXPECT_EQ(Messages(procedure_), expected);
  EXPECT_NE(err_.find("stays open"), std::string::npos) << err_;
}

TEST_F(Dialogs, EndDialogInInitDialogNeverShowsIt) {
  procedure_.endInInit = true;
  EXPECT_EQ(RunScripted("at 10 answer line 0\n"), 77);
  EXPECT_EQ(err_, "");
  std::vector<UINT> expected = {WM_INITDIALOG, WM_DESTROY};
  EXPECT_EQ(Messages(procedure_), expected);
}

TEST_F(Dialogs, TheControlsAreWindowsThatLiveWhileTheDialogDoes) {
  Restart({});
  LPCDLGTEMPLATEA dialog = Register(testing::BuildTemplate(testing::ChooserPlan(true)));
  static HWND list = nullptr, dialogWindow = nullptr;
  static char text[32];
  static LRESULT count = 0, length = 0, got = 0, badSelect = 0, selection = 5;
  static char dialogClass[16], listClass[16];
  static HWND found = nullptr;
  struct Reader {
    static INT_PTR CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
      if (message == WM_INITDIALOG) {
        dialogWindow = window;
        list = GetDlgItem(window, kList);
        GetClassNameA(window, dialogClass, sizeof dialogClass);
        GetClassNameA(list, listClass, sizeof listClass);
        found = FindWindowA("#32770", "Choose");
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Primary Display Driver"));
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
        count = SendMessageA(list, LB_GETCOUNT, 0, 0);
        length = SendMessageA(list, LB_GETTEXTLEN, 0, 0);
        got = SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
        SendMessageA(list, LB_SETCURSEL, 1, 0);
        badSelect = SendMessageA(list, LB_SETCURSEL, 2, 0);  // no such line: none selected
        selection = SendMessageA(list, LB_GETCURSEL, 0, 0);
        return TRUE;
      }
      return TestProc(window, message, wParam, lParam);
    }
  };
  ::testing::internal::CaptureStderr();
  DialogBoxIndirectParamA(nullptr, dialog, nullptr, Reader::Proc, 0);
  ::testing::internal::GetCapturedStderr();
  EXPECT_NE(list, nullptr);
  EXPECT_STREQ(dialogClass, "#32770");  // the system's dialog class
  EXPECT_STREQ(listClass, "ListBox");
  EXPECT_EQ(found, dialogWindow);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(length, 22);
  EXPECT_EQ(got, 22);
  EXPECT_STREQ(text, "Primary Display Driver");
  EXPECT_EQ(badSelect, LB_ERR);
  EXPECT_EQ(selection, LB_ERR);
  // Gone with the dialog.
  EXPECT_FALSE(IsWindow(list));
  EXPECT_FALSE(IsWindow(dialogWindow));
  EXPECT_FALSE(EndDialog(dialogWindow, 1));
  EXPECT_EQ(GetDlgItem(dialogWindow, kList), nullptr);
  EXPECT_EQ(SendDlgItemMessageA(dialogWindow, kList, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(Dialogs, ASortedListKeepsItsLinesInOrder) {
  Restart({});
  constexpr uint32_t kSorted = 0x50A10003;  // LBS_NOTIFY | LBS_SORT
  LPCDLGTEMPLATEA dialog = Register(testing::BuildTemplate(testing::ChooserPlan(false, kSorted)));
  static std::vector<LRESULT> at;
  static std::string order;
  at.clear();
  order.clear();
  struct Sorter {
    static INT_PTR CALLBACK Proc(HWND window, UINT message, WPARAM, LPARAM) {
      if (message != WM_INITDIALOG) return FALSE;
      for (const char* line : {"pear", "Apple", "fig"}) {
        at.push_back(SendDlgItemMessageA(window, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line)));
      }
      char text[16];
      for (int i = 0; i < 3; ++i) {
        SendDlgItemMessageA(window, kList, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        order += std::string(text) + ",";
      }
      EndDialog(window, 1);
      return TRUE;
    }
  };
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, dialog, nullptr, Sorter::Proc, 0), 1);
  EXPECT_EQ(at, (std::vector<LRESULT>{0, 0, 1}));
  EXPECT_EQ(order, "Apple,fig,pear,");
}

// A shot taken while the dialog waits for its answer shows it over the page (black here:
// no display exists yet, as when the display dialog opens at start-up).
TEST_F(Dialogs, AShotWhileItIsOpenShowsTheDialog) {
  EXPECT_EQ(RunScripted("at 100 shot open.png\nat 200 answer line 1\n"), 11);
  const std::vector<uint32_t> shot = ReadShot(PathIn("open.png"));
  ASSERT_EQ(shot.size(), 640u * 480u) << "open.png is no 640 x 480 shot";
  auto at = [&](int x, int y) { return shot[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)]; };
  int face = 0, white = 0, caption = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      uint32_t colour = at(x, y);
      face += colour == 0xC0C0C0;
      white += colour == 0xFFFFFF;
      caption += colour == 0x000080;
    }
  }
  EXPECT_GT(face, 5000) << "the dialog's face";
  EXPECT_GT(white, 5000) << "the list's well";
  EXPECT_GT(caption, 20) << "the caption bar";
  EXPECT_EQ(at(0, 0), 0u) << "the page around it";
  EXPECT_EQ(at(639, 479), 0u);
}

// A dialog opened from a dialog's procedure shows over it in a shot, and the one beneath
// stays around it.
LPCDLGTEMPLATEA askTemplate = nullptr;

INT_PTR CALLBACK AskOnOkProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    auto ask = [](HWND inner, UINT innerMessage, WPARAM innerW, LPARAM) -> INT_PTR {
      if (innerMessage != WM_COMMAND) return FALSE;
      EndDialog(inner, LOWORD(innerW) == IDOK ? 1 : 0);
      return TRUE;
    };
    EndDialog(dialog, 30 + DialogBoxIndirectParamA(nullptr, askTemplate, dialog, ask, 0));
    return TRUE;
  }
  return TestProc(dialog, message, wParam, lParam);
}

TEST_F(Dialogs, ADialogFromTheProcedureShowsOverTheDialogThatOpenedItInAShot) {
  Restart(testing::WithScript("at 100 answer ok\nat 200 shot nested.png\nat 300 answer ok\n"));
  LPCDLGTEMPLATEA chooser = Register(testing::BuildTemplate(testing::ChooserPlan(false)));
  askTemplate = Register(testing::BuildTemplate(testing::AskPlan()), "ASK");
  static platform::BoxRect outer, inner;
  platform::WatchDialogs([](platform::ModalDialog& dialog, const platform::DialogPicture& picture) {
    (dialog.Name() == "ASK" ? inner : outer) = picture.Window().frame;
  });
  ::testing::internal::CaptureStderr();
  INT_PTR result = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), chooser, nullptr, AskOnOkProc, 0);
  std::string err = ::testing::internal::GetCapturedStderr();
  platform::WatchDialogs(nullptr);
  EXPECT_EQ(result, 31);
  EXPECT_EQ(err, "dialog: TEST_DIALOG\ndialog: ASK\n");
  ASSERT_GT(inner.left, outer.left);
  ASSERT_LT(inner.bottom, outer.bottom);

  const std::vector<uint32_t> shot = ReadShot(PathIn("nested.png"));
  ASSERT_EQ(shot.size(), 640u * 480u) << "nested.png is no 640 x 480 shot";
  auto at = [&](int x, int y) { return shot[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)]; };
  int faceAround = 0, innerCaption = 0;
  for (int y = outer.top; y < outer.bottom; ++y) {
    for (int x = outer.left; x < outer.right; ++x) {
      if (!inner.Contains(x, y)) faceAround += at(x, y) == 0xC0C0C0;
    }
  }
  for (int x = inner.left + 3; x < inner.right - 24; ++x) innerCaption += at(x, inner.top + 12) == 0xFFFFFF;
  EXPECT_GT(faceAround, 3000) << "the dialog beneath";
  EXPECT_GT(innerCaption, 2) << "the caption over it";
}

// The game's own display dialog, from the resource library the build makes beside the
// program.
TEST_F(Dialogs, TheGamesDisplayDialogRunsFromItsLibrary) {
  Restart(testing::WithScript("at 100 shot device.png\nat 200 answer line 1\n"));
  HMODULE library = LoadLibraryA("Wemdor_DLL.dll");
  ASSERT_NE(library, nullptr);
  HRSRC found = FindResourceA(library, "DEVICE_DIALOG1", RT_DIALOG);
  ASSERT_NE(found, nullptr);
  HGLOBAL loaded = LoadResource(library, found);
  ::testing::internal::CaptureStderr();
  INT_PTR result = Run(static_cast<LPCDLGTEMPLATEA>(LockResource(loaded)));
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, 11);
  EXPECT_EQ(err, "dialog: DEVICE_DIALOG1\n");
  EXPECT_FALSE(ReadFile("device.png").empty());
}

// ---- Dialog units ----

struct UnitsCase {
  const char* name;
  bool setFont;
  uint16_t points;
  uint32_t faults;
  int fontPixels;  // the em height the dialog is drawn with
  int baseX, baseY;  // 0: from the font, checked loosely
};

class DialogUnitsFromTheFont : public testing::HeadlessPlatform, public ::testing::WithParamInterface<UnitsCase> {};

TEST_P(DialogUnitsFromTheFont, GiveThePixelsOfTheTemplate) {
  const UnitsCase& c = GetParam();
  Restart(testing::WithFaults(c.faults));
  platform::user32::DialogTemplate dialog;
  dialog.hasFont = c.setFont;
  dialog.pointSize = c.points;
  dialog.typeface = u"MS UI Gothic";
  platform::user32::DialogUnits units = platform::user32::UnitsFor(dialog);
  EXPECT_EQ(units.fontPixels, c.fontPixels);
  if (c.baseX) {
    EXPECT_EQ(units.baseX, c.baseX);
    EXPECT_EQ(units.baseY, c.baseY);
  } else {
    // The layer's gothic face: narrower than the em, its cell a little taller.
    EXPECT_GE(units.baseX, c.fontPixels / 3);
    EXPECT_LE(units.baseX, c.fontPixels * 2 / 3);
    EXPECT_GE(units.baseY, c.fontPixels);
    EXPECT_LE(units.baseY, c.fontPixels * 3 / 2);
  }
  EXPECT_EQ(units.lineHeight, units.baseY);
  // 4 horizontal and 8 vertical units are one base unit.
  EXPECT_EQ(units.PixelsX(40), units.baseX * 10);
  EXPECT_EQ(units.PixelsY(80), units.baseY * 10);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DialogUnitsFromTheFont,
    ::testing::Values(UnitsCase{"NinePoints", true, 9, 0, 12, 0, 0},
                      UnitsCase{"TwelvePoints", true, 12, 0, 16, 0, 0},
                      UnitsCase{"MessageFont", true, 0x7FFF, 0, 12, 0, 0},
                      // A size no dialog needs is taken as 108 points.
                      UnitsCase{"HugeSize", true, 0xFFFF, 0, 144, 0, 0},
                      UnitsCase{"NoFontLine", false, 0, 0, 16, 8, 16},
                      UnitsCase{"NoFontsAtAll", true, 9, static_cast<uint32_t>(platform::Fault::Fonts), 12, 6, 12}),
    [](const ::testing::TestParamInfo<UnitsCase>& tested) { return std::string(tested.param.name); });

// ---- Refused templates ----

TEST_F(Dialogs, ATemplateInNoResourceIsRefused) {
  std::string bytes = testing::BuildTemplate(testing::ChooserPlan(false));
  SetLastError(0);
  EXPECT_EQ(Run(reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data())), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(Run(nullptr), -1);
  EXPECT_TRUE(procedure_.seen.empty());
}

struct RefusedCase {
  const char* name;
  int cut;               // bytes cut off the end
  bool unknownClass;     // a control of a class that does not exist
  DWORD error;
};

class RefusedTemplates : public Dialogs, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedTemplates, GiveMinusOneAndTheReason) {
  const RefusedCase& c = GetParam();
  testing::TemplatePlan plan = testing::ChooserPlan(true);
  if (c.unknownClass) {
    plan.items[2].classOrdinal = 0;
    plan.items[2].className = u"RichEdit20A";
  }
  std::string bytes = testing::BuildTemplate(plan);
  bytes.resize(bytes.size() - static_cast<size_t>(c.cut));
  LPCDLGTEMPLATEA dialog = Register(bytes);
  SetLastError(0);
  ::testing::internal::CaptureStderr();
  INT_PTR result = Run(dialog);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, -1);
  EXPECT_EQ(GetLastError(), c.error);
  EXPECT_TRUE(procedure_.seen.empty());
  if (c.error == ERROR_INVALID_DATA) {
    EXPECT_NE(err.find("TEST_DIALOG is refused"), std::string::npos) << err;
  } else {
    EXPECT_NE(err.find("TEST_DIALOG cannot be shown"), std::string::npos) << err;
  }
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedTemplates,
    ::testing::Values(RefusedCase{"CutInItsLastItem", 3, false, ERROR_INVALID_DATA},
                      RefusedCase{"CutToItsHeader", 150, false, ERROR_INVALID_DATA},
                      RefusedCase{"UnknownControlClass", 0, true, ERROR_CANNOT_FIND_WND_CLASS}),
    [](const ::testing::TestParamInfo<RefusedCase>& tested) { return std::string(tested.param.name); });

TEST_F(Dialogs, AnOwnerThatIsNoWindowGivesZero) {
  LPCDLGTEMPLATEA dialog = Register(testing::BuildTemplate(testing::ChooserPlan(false)));
  int notAWindow = 0;
  SetLastError(0);
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, dialog, reinterpret_cast<HWND>(&notAWindow), TestProc, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_TRUE(procedure_.seen.empty());
}

// A template name as the resource names it: an integer one is "#n".
TEST_F(Dialogs, AnIntegerNamedTemplateIsLoggedByItsNumber) {
  Restart({});
  LPCDLGTEMPLATEA dialog = Register(testing::BuildTemplate(testing::ChooserPlan(false)), MAKEINTRESOURCEA(101));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run(dialog), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "dialog: #101\n");
}

}  // namespace
}  // namespace lockstep
