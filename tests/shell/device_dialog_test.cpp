// The display device dialog: the table the driver list fills, the dialog run from the
// resource library's template and answered by the script, and Run with the dialog.
#include "shell/device_dialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/game_app.h"
#include "shell/support/shell_fixture.h"

namespace {

using lockstep::testing::WithScript;
using shell_test::ShellTest;

// The message box "正確に選択して下さい", caption "エラー", as the headless driver tells it.
const std::string kChooseProperlyBox =
    "messagebox: \xe3\x82\xa8\xe3\x83\xa9\xe3\x83\xbc: \xe6\xad\xa3\xe7\xa2\xba\xe3\x81\xab\xe9\x81\xb8"
    "\xe6\x8a\x9e\xe3\x81\x97\xe3\x81\xa6\xe4\xb8\x8b\xe3\x81\x95\xe3\x81\x84\n";

bool IsZero(const void* bytes, size_t size) {
  const auto* at = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < size; ++i) {
    if (at[i] != 0) return false;
  }
  return true;
}

bool AllBytesAre(const void* bytes, size_t size, unsigned char value) {
  const auto* at = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < size; ++i) {
    if (at[i] != value) return false;
  }
  return true;
}

class DeviceTableTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    std::memset(deviceTable, 0, sizeof deviceTable);
    deviceCount = 0;
    selectedDevice = 0;
    enumeratedDevices = 0;
  }
  void TearDown() override {
    std::memset(deviceTable, 0, sizeof deviceTable);
    deviceCount = 0;
    selectedDevice = 0;
    enumeratedDevices = 0;
    ShellTest::TearDown();
  }
};

TEST_F(DeviceTableTest, TwoDriversFillTwoEntriesAndTheThirdStaysEmpty) {
  // Whatever the primary driver's entry held before, its GUID becomes 16 zero bytes.
  std::memset(&deviceTable[0].guid, 0xAB, sizeof(GUID));
  ASSERT_EQ(DirectDrawEnumerateA(EnumDeviceCallback, nullptr), DD_OK);
  ASSERT_EQ(enumeratedDevices, 2) << "the primary driver and the headless display's";

  EXPECT_STREQ(deviceTable[0].description, "Primary Display Driver");
  EXPECT_STREQ(deviceTable[0].driverName, "display");
  EXPECT_TRUE(IsZero(&deviceTable[0].guid, sizeof(GUID))) << "reported without a GUID";

  EXPECT_STREQ(deviceTable[1].description, "Headless Display");
  EXPECT_STREQ(deviceTable[1].driverName, "\\\\.\\DISPLAY1");
  EXPECT_FALSE(IsZero(&deviceTable[1].guid, sizeof(GUID)));

  EXPECT_TRUE(IsZero(&deviceTable[2], sizeof(DeviceEntry))) << "the list's last line";
}

TEST_F(DeviceTableTest, TheEnumerationEndsWhileOneSpareEntryIsLeft) {
  std::memset(&deviceTable[DEVICE_TABLE_SIZE - 1], 0x5A, sizeof(DeviceEntry));
  char description[] = "driver";
  char name[] = "name";
  std::vector<BOOL> answers;
  for (int i = 0; i < 300; ++i) {
    GUID guid{static_cast<DWORD>(i + 1), 0, 0, {}};
    answers.push_back(EnumDeviceCallback(&guid, description, name, nullptr));
  }
  EXPECT_EQ(enumeratedDevices, DEVICE_TABLE_SIZE - 1);
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(answers[static_cast<size_t>(i)], i < DEVICE_TABLE_SIZE - 1 ? TRUE : FALSE) << "call " << i;
  }
  EXPECT_EQ(deviceTable[DEVICE_TABLE_SIZE - 2].guid.Data1, static_cast<DWORD>(DEVICE_TABLE_SIZE - 1));
  EXPECT_TRUE(AllBytesAre(&deviceTable[DEVICE_TABLE_SIZE - 1], sizeof(DeviceEntry), 0x5A))
      << "the spare entry is never written";
}

struct NameCase {
  const char* name;
  std::string given;
  size_t keptBytes;
};

// A name longer than its field is cut to 255 bytes, never through a double-byte character.
TEST_F(DeviceTableTest, LongNamesAreCutBetweenCharacters) {
  const std::string hiragana = "\x82\xa0";  // one double-byte character
  const NameCase cases[] = {
      {"short", "Primary", 7},
      {"exactly 255", std::string(255, 'a'), 255},
      {"longer", std::string(300, 'a'), 255},
      {"a double-byte character would end at byte 256", std::string(254, 'a') + hiragana, 254},
      {"a double-byte character ends at byte 255", std::string(253, 'a') + hiragana + "b", 255},
      {"a lead byte at the very end", "ab\x82", 3},
  };
  for (const NameCase& c : cases) {
    enumeratedDevices = 0;
    std::string description = c.given;
    std::string name = c.given;
    ASSERT_EQ(EnumDeviceCallback(nullptr, description.data(), name.data(), nullptr), TRUE) << c.name;
    EXPECT_EQ(std::string(deviceTable[0].description), c.given.substr(0, c.keptBytes)) << c.name;
    EXPECT_EQ(std::string(deviceTable[0].driverName), c.given.substr(0, c.keptBytes)) << c.name;
  }
}

// The dialog itself, from Wemdor_DLL.dll beside the test program, answered by the script.
struct DialogCase {
  const char* name;
  const char* script;
  int result;
  int line;  // the line whose entry's GUID comes back; -1 when the caller's GUID is untouched
  int boxes;  // "正確に選択して下さい" boxes shown
};

class DeviceDialogTest : public DeviceTableTest {};

TEST_F(DeviceDialogTest, TheChosenLinesGuidComesBack) {
  const DialogCase cases[] = {
      {"the primary driver", "at 0 answer line 0\n", 1, 0, 0},
      {"the display's driver", "at 0 answer line 1\n", 1, 1, 0},
      {"the empty last line", "at 0 answer line 2\n", 1, 2, 0},
      {"cancel", "at 0 answer cancel\n", 0, -1, 0},
      {"OK without a selection, then nothing", "at 0 answer ok\n", 0, -1, 1},
      {"OK without a selection, then a line", "at 0 answer ok\nat 10 answer ok\nat 20 answer line 1\n", 1, 1, 1},
      {"a line the list does not have", "at 0 answer line 3\n", 0, -1, 1},
  };
  for (const DialogCase& c : cases) {
    Restart(WithScript(c.script));
    std::remove(PathIn("Error.txt").c_str());
    GUID chosen;
    std::memset(&chosen, 0xCD, sizeof chosen);
    ::testing::internal::CaptureStderr();
    const int result = SelectDevice(nullptr, nullptr, &chosen);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.result) << c.name << "\n" << said;
    EXPECT_EQ(deviceCount, 2) << c.name;
    if (c.line >= 0) {
      EXPECT_EQ(selectedDevice, c.line) << c.name;
      EXPECT_EQ(std::memcmp(&chosen, &deviceTable[c.line].guid, sizeof chosen), 0) << c.name;
    } else {
      EXPECT_TRUE(AllBytesAre(&chosen, sizeof chosen, 0xCD)) << c.name << ": the caller's GUID is untouched";
    }
    if (c.line == 0 || c.line == 2) {
      EXPECT_TRUE(IsZero(&chosen, sizeof chosen)) << c.name << ": a driver without a GUID";
    }
    EXPECT_NE(said.find("dialog: DEVICE_DIALOG1\n"), std::string::npos) << c.name << "\n" << said;
    size_t boxes = 0;
    for (size_t at = said.find(kChooseProperlyBox); at != std::string::npos; at = said.find(kChooseProperlyBox, at + 1)) {
      ++boxes;
    }
    EXPECT_EQ(boxes, static_cast<size_t>(c.boxes)) << c.name << "\n" << said;
    EXPECT_TRUE(LoggedMessages().empty()) << c.name << ": a shown dialog logs nothing";
  }
}

// Run with the dialog: a chosen display's driver is the one the display is set up on; a
// cancelled dialog fails Run with its line alone.
TEST_F(DeviceDialogTest, RunStartsOnTheChosenDriverOrFails) {
  Restart(WithScript("at 0 answer line 1\n"));
  GameApp chosen;
  chosen.SetHandler(STATE_INIT, [] { PostQuitMessage(0); });
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(chosen.Run(nullptr, 640, 480, 8, 1, 0), 1);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("display: Headless Display\n"), std::string::npos) << said;
  EXPECT_TRUE(LoggedMessages().empty());

  Restart(WithScript("at 0 answer cancel\n"));
  GameApp cancelled;
  cancelled.SetHandler(STATE_INIT, [] { ADD_FAILURE() << "the loop must not start"; });
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(cancelled.Run(nullptr, 640, 480, 8, 1, 0), 0);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(LoggedMessages(), std::vector<std::string>{shell_test::kAppFailed});
  EXPECT_EQ(cancelled.hwnd, nullptr);
  EXPECT_EQ(FindWindowA(nullptr, nullptr), nullptr);
}

}  // namespace
