/*
 * Checks how CoCreateInstance goes from a class id to an object: through the class registry to a
 * factory, whose result comes back to the caller. The fixture starts COM before each test and
 * stops it after, so a test that stops COM itself must start it again. The refusals also check
 * that the caller's pointer is cleared.
 */
#include <gtest/gtest.h>

#include "dmusici.h"
#include "objbase.h"
#include "platform/ole32/class_registry.h"
#include "support/headless_platform.h"

namespace lockstep::testing {
namespace {

class Ole32 : public HeadlessPlatform {
 protected:
  void SetUp() override {
    HeadlessPlatform::SetUp();
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
  }
  void TearDown() override {
    CoUninitialize();
    HeadlessPlatform::TearDown();
  }
};

// A class of the test's own, served as an interface's server registers its classes.
const CLSID kTestClass = {0x5A17E3C1, 0x0B7D, 0x4E51, {0x9C, 0x2A, 0x61, 0x0E, 0x3F, 0x48, 0xD2, 0x07}};
// Tells a class that was never found (still 0) from one whose factory ran and declined (1).
int testClassMade = 0;

HRESULT MakeTestObject(REFIID, void** object) {
  ++testClassMade;
  *object = nullptr;
  // Differs from the registry's own REGDB_E_CLASSNOTREG, so the code that comes back shows who
  // refused.
  return E_NOINTERFACE;
}

TEST_F(Ole32, CoCreateInstanceMakesEachRegisteredDirectMusicClass) {
  struct Case {
    const CLSID* classId;
    const IID* iid;
  } cases[] = {{&CLSID_DirectMusicPerformance, &IID_IDirectMusicPerformance2},
               {&CLSID_DirectMusicPerformance, &IID_IDirectMusicPerformance},
               {&CLSID_DirectMusicLoader, &IID_IDirectMusicLoader}};
  for (const Case& c : cases) {
    void* object = nullptr;
    ASSERT_EQ(CoCreateInstance(*c.classId, nullptr, CLSCTX_INPROC, *c.iid, &object), S_OK);
    ASSERT_NE(object, nullptr);
    static_cast<IUnknown*>(object)->Release();
  }
  // Starts out non-null, so the null check below proves that the failed call cleared it.
  void* object = &cases;
  EXPECT_EQ(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicSegment, &object),
            E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
}

TEST_F(Ole32, CoCreateInstanceFindsAClassByItsRegistrationAlone) {
  void* object = &testClassMade;
  EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(testClassMade, 0);

  // Has to follow the first attempt, which needs the class to be still unknown.
  platform::ole32::RegisterClassFactory(kTestClass, &MakeTestObject);
  EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC, IID_IUnknown, &object), E_NOINTERFACE);
  EXPECT_EQ(testClassMade, 1);
}

TEST_F(Ole32, CoCreateInstanceRefusesWhatCOMWouldRefuse) {
  int outerObject = 0;  // never called through: the call is refused first
  LPUNKNOWN outer = reinterpret_cast<LPUNKNOWN>(&outerObject);
  struct Case {
    const char* what;
    bool initialised;
    LPUNKNOWN outer;
    DWORD context;
    HRESULT answer;
  } cases[] = {{"an outer object", true, outer, CLSCTX_INPROC, CLASS_E_NOAGGREGATION},
               {"a server out of the process", true, nullptr, 0x4, REGDB_E_CLASSNOTREG},
               {"COM not started", false, nullptr, CLSCTX_INPROC, CO_E_NOTINITIALIZED}};
  for (const Case& c : cases) {
    // Undoes the fixture's CoInitialize for this case alone; the one after the checks restores it,
    // keeping TearDown's CoUninitialize paired.
    if (!c.initialised) CoUninitialize();
    void* object = &outerObject;
    EXPECT_EQ(CoCreateInstance(CLSID_DirectMusicLoader, c.outer, c.context, IID_IDirectMusicLoader, &object), c.answer)
        << c.what;
    EXPECT_EQ(object, nullptr) << c.what;
    if (!c.initialised) {
      ASSERT_EQ(CoInitialize(nullptr), S_OK);
    }
  }
  // COM is running again here, so only the missing out pointer can be the reason for refusal.
  EXPECT_EQ(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicLoader, nullptr),
            E_POINTER);
}

}  // namespace
}  // namespace lockstep::testing
