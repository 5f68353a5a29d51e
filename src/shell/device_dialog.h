// Where Run finds the display-device dialog it offers on request.
#pragma once
#include <windows.h>

// Shows the dialog and stores the chosen driver's GUID in *guid: 1 when a driver was
// chosen, 0 when the dialog could not be shown or was cancelled.
using DeviceDialog = int (*)(HWND owner, HINSTANCE instance, GUID* guid);

// The dialog's own file sets this. While it is empty a request for the dialog fails the
// way a cancelled dialog does, so Run never starts on a device nobody chose.
extern DeviceDialog deviceDialog;
