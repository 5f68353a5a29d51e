#include "platform/ddraw/display_drivers.h"

#include <cstdint>

namespace lockstep::platform::ddraw {
namespace {

// {6C6F636B-7374-6570-8064-73700000nnnn}: "lockstep", "dsp", then the display's number
// in the last two bytes.
constexpr GUID kFirstDisplay = {0x6C6F636B, 0x7374, 0x6570, {0x80, 0x64, 0x73, 0x70, 0x00, 0x00, 0x00, 0x00}};

}  // namespace

GUID DisplayDriverGuid(int index) {
  GUID guid = kFirstDisplay;
  const auto number = static_cast<uint32_t>(index);
  guid.Data4[6] = static_cast<BYTE>(number >> 8);
  guid.Data4[7] = static_cast<BYTE>(number);
  return guid;
}

int DisplayOfDriverGuid(const GUID& guid) {
  if (guid.Data1 != kFirstDisplay.Data1 || guid.Data2 != kFirstDisplay.Data2 || guid.Data3 != kFirstDisplay.Data3) {
    return -1;
  }
  for (int i = 0; i < 6; ++i) {
    if (guid.Data4[i] != kFirstDisplay.Data4[i]) return -1;
  }
  return guid.Data4[6] << 8 | guid.Data4[7];
}

}  // namespace lockstep::platform::ddraw
