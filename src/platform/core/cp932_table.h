// The code page 932 table, written at build time from the build host's iconv
// (tools/lockstep-cp932): the layer's one source for Shift-JIS, on every system.
#pragma once
#include <cstddef>
#include <cstdint>

namespace lockstep::platform::cp932 {

constexpr uint16_t kNone = 0xFFFF;  // no character
constexpr unsigned kFirstLead = 0x81;
constexpr unsigned kLeadCount = 0x7C;   // 0x81 to 0xFC
constexpr unsigned kFirstTrail = 0x40;
constexpr unsigned kTrailCount = 0xC0;  // 0x40 to 0xFF

// What each byte alone decodes to, or kNone (lead bytes, and bytes that are no character).
extern const uint16_t kSingle[256];
// What each lead and trail byte decode to: [(lead - 0x81) * kTrailCount + trail - 0x40].
extern const uint16_t kPairs[kLeadCount * kTrailCount];

// The bytes each character encodes to (one byte, or lead << 8 | trail), by character.
// Several byte pairs decode to one character (the NEC and IBM rows): this is the one that
// encoding gives.
struct Encoding {
  uint16_t codePoint;
  uint16_t bytes;
};
extern const Encoding kEncodings[];
extern const size_t kEncodingCount;

}  // namespace lockstep::platform::cp932
