// DirectDraw's entry points: the driver list and the DirectDraw object.
#include <ddraw.h>

#include <new>
#include <string>

#include "platform/core/codepage.h"
#include "platform/core/driver.h"
#include "platform/core/runtime.h"
#include "platform/ddraw/directdraw.h"
#include "platform/ddraw/display.h"
#include "platform/ddraw/display_drivers.h"

namespace {

// The primary display driver: no GUID, the zero GUID, or one of the two special values.
bool IsPrimaryDriver(const GUID* driver) {
  if (driver == nullptr || driver == DDCREATE_HARDWAREONLY || driver == DDCREATE_EMULATIONONLY) return true;
  const GUID none{};
  return IsEqualGUID(*driver, none);
}

// A display's name as the A interfaces speak: code page 932.
std::string AnsiName(const std::string& utf8) {
  std::string name;
  if (!lockstep::platform::ConvertText("CP932", "UTF-8", utf8.data(), utf8.size(), 1, "?", false, name)) return utf8;
  return name;
}

// The display that a driver's GUID names: 0 and up for a display's own driver, -1 for the
// primary driver, -2 for a GUID that names no driver here.
int DisplayOfDriver(const GUID* driver) {
  if (IsPrimaryDriver(driver)) return -1;
  const int display = lockstep::platform::ddraw::DisplayOfDriverGuid(*driver);
  if (display < 0 || display >= lockstep::platform::CurrentDriver().DisplayCount()) return -2;
  return display;
}

}  // namespace

// The primary driver first, without a GUID, as Windows reports it; then each display's own
// driver, named as Windows names a display's device. A callback's 0 ends the list.
HRESULT WINAPI DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, LPVOID context) {
  namespace platform = lockstep::platform;
  if (callback == nullptr) return DDERR_INVALIDPARAMS;
  char description[] = "Primary Display Driver";
  char name[] = "display";
  if (!callback(nullptr, description, name, context)) return DD_OK;
  if (!platform::IsStarted()) return DD_OK;
  platform::Driver& driver = platform::CurrentDriver();
  const int displays = driver.DisplayCount();
  for (int i = 0; i < displays; ++i) {
    GUID guid = platform::ddraw::DisplayDriverGuid(i);
    std::string shown = AnsiName(driver.DisplayName(i));
    std::string device = "\\\\.\\DISPLAY" + std::to_string(i + 1);
    if (!callback(&guid, shown.data(), device.data(), context)) break;
  }
  return DD_OK;
}

HRESULT WINAPI DirectDrawCreate(GUID* driver, LPDIRECTDRAW* directDraw, IUnknown* outer) {
  namespace platform = lockstep::platform;
  if (directDraw == nullptr) return DDERR_INVALIDPARAMS;
  *directDraw = nullptr;
  if (outer != nullptr) return DDERR_INVALIDPARAMS;
  if (!platform::IsStarted()) return DDERR_NODIRECTDRAWHW;
  if (platform::FaultActive(platform::Fault::DDrawCreate)) {
    platform::ReportFailure("DirectDrawCreate", "no display device (fault ddraw-create)");
    return DDERR_NODIRECTDRAWHW;
  }
  const int display = DisplayOfDriver(driver);
  if (display == -2) {
    platform::ReportFailure("DirectDrawCreate", "no such display driver");
    return DDERR_INVALIDDIRECTDRAWGUID;
  }
  // A display's own driver shows on that display: the window goes there.
  std::string why;
  if (display >= 0 && !platform::CurrentDriver().UseDisplay(display, why)) {
    platform::ReportFailure("DirectDrawCreate", why);
    return DDERR_INVALIDDIRECTDRAWGUID;
  }
  lockstep::platform::ddraw::DirectDraw* made = nullptr;
  try {
    made = new lockstep::platform::ddraw::DirectDraw();
  } catch (const std::bad_alloc&) {
    return DDERR_OUTOFMEMORY;
  }
  if (!lockstep::platform::ddraw::AddDirectDraw(made)) {
    made->Destroy();
    return DDERR_OUTOFMEMORY;
  }
  lockstep::platform::ddraw::ConnectDisplay();
  *directDraw = made;
  return DD_OK;
}
