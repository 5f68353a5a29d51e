// The DirectDraw driver list: the primary display driver without a GUID, then one driver
// per display with a GUID that stays the same, and DirectDrawCreate on each of them.
#include "ddraw_fixture.h"

#include <string>
#include <vector>

#include "platform/core/driver.h"
#include "platform/core/runtime.h"
#include "platform/ddraw/display_drivers.h"

namespace lockstep::testing {
namespace {

struct Reported {
  bool hasGuid;
  GUID guid;
  std::string description;
  std::string name;
};

struct Listing {
  std::vector<Reported> drivers;
  size_t stopAfter = SIZE_MAX;  // the callback answers 0 once it has seen this many
};

BOOL CALLBACK Record(GUID* guid, LPSTR description, LPSTR name, LPVOID context) {
  auto* listing = static_cast<Listing*>(context);
  listing->drivers.push_back(Reported{guid != nullptr, guid != nullptr ? *guid : GUID{}, description, name});
  return listing->drivers.size() < listing->stopAfter ? TRUE : FALSE;
}

std::vector<Reported> ListDrivers() {
  Listing listing;
  EXPECT_EQ(DirectDrawEnumerateA(Record, &listing), DD_OK);
  return listing.drivers;
}

using DriverListTest = HeadlessPlatform;

TEST_F(DriverListTest, ThePrimaryDriverComesFirstWithoutAGuidThenTheDisplaysOwn) {
  const std::vector<Reported> drivers = ListDrivers();
  ASSERT_EQ(drivers.size(), 2u) << "the primary driver and the headless display's";
  EXPECT_FALSE(drivers[0].hasGuid);
  EXPECT_EQ(drivers[0].description, "Primary Display Driver");
  EXPECT_EQ(drivers[0].name, "display");
  EXPECT_TRUE(drivers[1].hasGuid);
  EXPECT_FALSE(IsEqualGUID(drivers[1].guid, GUID{})) << "a display's driver has a GUID of its own";
  EXPECT_EQ(drivers[1].description, "Headless Display");
  EXPECT_EQ(drivers[1].name, "\\\\.\\DISPLAY1");
  EXPECT_EQ(DirectDrawEnumerateA(nullptr, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(DriverListTest, EveryListingGivesTheSameGuids) {
  const std::vector<Reported> first = ListDrivers();
  Restart(options_);
  const std::vector<Reported> again = ListDrivers();
  ASSERT_EQ(first.size(), again.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].hasGuid, again[i].hasGuid) << i;
    EXPECT_TRUE(IsEqualGUID(first[i].guid, again[i].guid)) << i;
  }
}

TEST_F(DriverListTest, ACallbackThatAnswersZeroEndsTheList) {
  Listing listing;
  listing.stopAfter = 1;
  ASSERT_EQ(DirectDrawEnumerateA(Record, &listing), DD_OK);
  EXPECT_EQ(listing.drivers.size(), 1u);
}

TEST_F(DriverListTest, TheDisplaysOwnDriverOpensAndTakesThatDisplay) {
  const std::vector<Reported> drivers = ListDrivers();
  ASSERT_EQ(drivers.size(), 2u);
  GUID chosen = drivers[1].guid;
  LPDIRECTDRAW other = nullptr;
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(DirectDrawCreate(&chosen, &other, nullptr), DD_OK);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "display: Headless Display\n");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK) << "a working DirectDraw object";
  other->Release();
}

TEST_F(DriverListTest, ThePrimaryDriverLeavesTheWindowWhereItIs) {
  GUID zero{};
  for (GUID* primary : {static_cast<GUID*>(nullptr), &zero}) {
    LPDIRECTDRAW other = nullptr;
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(DirectDrawCreate(primary, &other, nullptr), DD_OK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "no display is chosen";
    other->Release();
  }
}

TEST_F(DriverListTest, AGuidOfADisplayThatIsNotThereIsRefused) {
  // The second display's driver would have this GUID; the headless driver has one display.
  GUID missing = platform::ddraw::DisplayDriverGuid(1);
  LPDIRECTDRAW other = reinterpret_cast<LPDIRECTDRAW>(1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(DirectDrawCreate(&missing, &other, nullptr), DDERR_INVALIDDIRECTDRAWGUID);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("DirectDrawCreate"), std::string::npos) << said;
  EXPECT_EQ(said.find("display: "), std::string::npos) << "no display was taken: " << said;
  EXPECT_EQ(other, nullptr);

  std::string why;
  EXPECT_FALSE(platform::CurrentDriver().UseDisplay(1, why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(platform::CurrentDriver().DisplayName(1), "");
}

TEST(DisplayDriverGuids, NameTheirDisplayAndNoOther) {
  for (int display : {0, 1, 2, 255, 256, 65535}) {
    EXPECT_EQ(platform::ddraw::DisplayOfDriverGuid(platform::ddraw::DisplayDriverGuid(display)), display);
  }
  EXPECT_FALSE(IsEqualGUID(platform::ddraw::DisplayDriverGuid(0), platform::ddraw::DisplayDriverGuid(256)));
  // A GUID that differs anywhere outside the display's number names no display.
  for (size_t byte = 0; byte < sizeof(GUID) - 2; ++byte) {
    GUID other = platform::ddraw::DisplayDriverGuid(0);
    reinterpret_cast<unsigned char*>(&other)[byte] ^= 0x01;
    EXPECT_EQ(platform::ddraw::DisplayOfDriverGuid(other), -1) << "byte " << byte;
  }
  EXPECT_EQ(platform::ddraw::DisplayOfDriverGuid(GUID{}), -1);
}

TEST(DirectDrawWithoutPlatform, ListsOnlyThePrimaryDriver) {
  Listing listing;
  ASSERT_EQ(DirectDrawEnumerateA(Record, &listing), DD_OK);
  ASSERT_EQ(listing.drivers.size(), 1u);
  EXPECT_FALSE(listing.drivers[0].hasGuid);
}

}  // namespace
}  // namespace lockstep::testing
