// The display device dialog: the DirectDraw drivers listed in a modal dialog whose
// template, "DEVICE_DIALOG1", lives in the resource library "Wemdor_DLL.dll", and the
// chosen driver's GUID handed back to Run.
#pragma once
#include <windows.h>
#include <ddraw.h>

#include <cstdint>

// One driver as DirectDraw reports it.
struct DeviceEntry {
  char driverName[256];
  char description[256];  // the text of the driver's line in the list
  GUID guid;              // 16 zero bytes for a driver reported without one (the primary)
};

constexpr int32_t DEVICE_TABLE_SIZE = 256;
// The dialog's list box and buttons, as the template names them.
constexpr int DEVICE_LIST_ID = 1000;

// Filled by each SelectDevice from entry 0; entries beyond the new count keep what they
// held. The table always keeps one spare entry after the last driver: it is the list's
// last line.
extern DeviceEntry deviceTable[DEVICE_TABLE_SIZE];
extern int32_t deviceCount;     // drivers found by the last enumeration
extern int32_t selectedDevice;  // the line last confirmed with OK
// The entries the running enumeration has appended; SelectDevice starts it at 0.
extern int32_t enumeratedDevices;

// Lists the drivers and shows the dialog. 1 with the chosen driver's GUID in *guid; 0 when
// the dialog could not be shown (logged when its template is missing) or was cancelled,
// and *guid is untouched.
int SelectDevice(HWND owner, HINSTANCE instance, GUID* guid);

// DirectDrawEnumerateA's callback: appends the driver to the table and returns 1; returns
// 0, appending nothing, once only the spare entry is left.
BOOL CALLBACK EnumDeviceCallback(GUID* guid, LPSTR description, LPSTR driverName, LPVOID context);

// The dialog's procedure: fills the list, checks the selection on OK, ends the dialog
// with 1 (chosen) or 0 (Cancel, closed).
INT_PTR CALLBACK DeviceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Shows the dialog and stores the chosen driver's GUID in *guid: 1 when a driver was
// chosen, 0 when the dialog could not be shown or was cancelled.
using DeviceDialog = int (*)(HWND owner, HINSTANCE instance, GUID* guid);

// The dialog Run shows when it is asked for one: SelectDevice, unless a test puts its own
// in. While it is empty a request for the dialog fails the way a cancelled dialog does,
// so Run never starts on a device nobody chose.
extern DeviceDialog deviceDialog;
