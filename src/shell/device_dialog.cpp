#include "shell/device_dialog.h"

#include <cstring>

#include "util/error_log.h"

DeviceEntry deviceTable[DEVICE_TABLE_SIZE] = {};
int32_t deviceCount = 0;
int32_t selectedDevice = 0;
int32_t enumeratedDevices = 0;
DeviceDialog deviceDialog = SelectDevice;

namespace {

// "正確に選択して下さい"
constexpr const char* kChooseProperly =
    "\x90\xb3\x8a\x6d\x82\xc9\x91\x49\x91\xf0\x82\xb5\x82\xc4\x89\xba\x82\xb3\x82\xa2";
// "エラー"
constexpr const char* kErrorCaption = "\x83\x47\x83\x89\x81\x5b";
// "ダイアログテンプレートの読み込みに失敗"
constexpr const char* kTemplateFailed =
    "\x83\x5f\x83\x43\x83\x41\x83\x8d\x83\x4f\x83\x65\x83\x93\x83\x76\x83\x8c\x81\x5b\x83\x67"
    "\x82\xcc\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94\x73";

constexpr const char* kLibraryName = "Wemdor_DLL.dll";
constexpr const char* kTemplateName = "DEVICE_DIALOG1";

// A code page 932 lead byte: the first of a two-byte character.
bool IsLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// Copies text into a field of `size` bytes, always terminated; a longer text is cut
// between characters, never through one.
void CopyText(char* field, size_t size, const char* text) {
  size_t length = 0;
  if (text != nullptr) {
    while (text[length] != '\0') {
      const size_t step = IsLeadByte(static_cast<unsigned char>(text[length])) && text[length + 1] != '\0' ? 2 : 1;
      if (length + step > size - 1) break;
      length += step;
    }
    std::memcpy(field, text, length);
  }
  field[length] = '\0';
}

}  // namespace

BOOL CALLBACK EnumDeviceCallback(GUID* guid, LPSTR description, LPSTR driverName, LPVOID) {
  // The entry after the last driver is the list's last line: a driver beyond it is not
  // listed, and the enumeration ends.
  if (enumeratedDevices >= DEVICE_TABLE_SIZE - 1) return 0;
  DeviceEntry& entry = deviceTable[enumeratedDevices];
  CopyText(entry.description, sizeof entry.description, description);
  CopyText(entry.driverName, sizeof entry.driverName, driverName);
  if (guid != nullptr) {
    std::memcpy(&entry.guid, guid, sizeof entry.guid);
  } else {
    std::memset(&entry.guid, 0, sizeof entry.guid);
  }
  ++enumeratedDevices;
  return 1;
}

INT_PTR CALLBACK DeviceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // One line per driver and one more, the entry after the last driver.
      for (int32_t i = 0; i <= deviceCount && i < DEVICE_TABLE_SIZE; ++i) {
        SendDlgItemMessageA(dialog, DEVICE_LIST_ID, LB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(deviceTable[i].description));
      }
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          selectedDevice = static_cast<int32_t>(SendDlgItemMessageA(dialog, DEVICE_LIST_ID, LB_GETCURSEL, 0, 0));
          if (selectedDevice < 0 || selectedDevice > deviceCount) {
            MessageBoxA(dialog, kChooseProperly, kErrorCaption, MB_ICONINFORMATION | MB_OK);
          } else {
            EndDialog(dialog, 1);
          }
          return 1;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return 1;
        default:
          return 1;
      }
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

int SelectDevice(HWND owner, HINSTANCE instance, GUID* guid) {
  enumeratedDevices = 0;
  DirectDrawEnumerateA(EnumDeviceCallback, nullptr);
  deviceCount = enumeratedDevices;

  // Without the library the search below looks in the program itself, which holds no
  // dialog, and fails. The library stays loaded.
  HMODULE library = LoadLibraryA(kLibraryName);
  HRSRC found = FindResourceA(library, kTemplateName, RT_DIALOG);
  HGLOBAL loaded = found != nullptr ? LoadResource(library, found) : nullptr;
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) {
    WriteErrorLog(kTemplateFailed);
    return 0;
  }
  const INT_PTR result =
      DialogBoxIndirectParamA(instance, static_cast<LPCDLGTEMPLATEA>(bytes), owner, DeviceDialogProc, 0);
  FreeResource(loaded);
  if (result == 0 || result == -1) return 0;
  if (selectedDevice < 0 || selectedDevice >= DEVICE_TABLE_SIZE) return 0;
  std::memcpy(guid, &deviceTable[selectedDevice].guid, sizeof *guid);
  return 1;
}
