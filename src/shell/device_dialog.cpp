#include "shell/device_dialog.h"

DeviceDialog deviceDialog = nullptr;
