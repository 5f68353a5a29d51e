/*
 * Converts text one character at a time by way of its Unicode code point: DecodeOne reads it from
 * the source charset and EncodeOne appends it in the target's. ConvertText runs that loop and
 * decides what happens when either step fails. No state is kept between calls, so a character
 * split over two calls is not joined.
 */
#include "platform/core/codepage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/core/cp932_table.h"

namespace lockstep::platform {
namespace {

// The Wide cases take one wchar_t as a whole code point, which 16-bit units could not hold.
static_assert(sizeof(wchar_t) == 4, "the platform's wide characters are UTF-32");

enum class Charset { Cp932, Utf8, Utf16Le, Wide, Unknown };

// The match is exact, case included; any other spelling is Unknown.
Charset CharsetNamed(const char* name) {
  if (std::strcmp(name, "CP932") == 0) return Charset::Cp932;
  if (std::strcmp(name, "UTF-8") == 0) return Charset::Utf8;
  if (std::strcmp(name, "UTF-16LE") == 0) return Charset::Utf16Le;
  if (std::strcmp(name, "WCHAR_T") == 0) return Charset::Wide;
  return Charset::Unknown;
}

bool IsSurrogate(uint32_t codePoint) { return codePoint >= 0xD800 && codePoint < 0xE000; }

// One character from the front of bytes: its code point and how many bytes it took, or
// false when the front is no character (or only the start of one).
bool DecodeOne(Charset charset, const unsigned char* bytes, size_t left, uint32_t& codePoint, size_t& taken) {
  switch (charset) {
    case Charset::Cp932: {
      // Reads a byte before any length check, so left must be at least 1. Lead bytes hold kNone
      // here and go on to the pair lookup.
      const uint16_t alone = cp932::kSingle[bytes[0]];
      if (alone != cp932::kNone) {
        codePoint = alone;
        taken = 1;
        return true;
      }
      // These bounds keep the index inside kPairs; a trail byte needs no upper check, since 0xFF
      // is the last column.
      if (left < 2 || bytes[0] < cp932::kFirstLead || bytes[0] >= cp932::kFirstLead + cp932::kLeadCount ||
          bytes[1] < cp932::kFirstTrail)
        return false;
      // For the bytes 83 81 the index is 2 * 192 + 65 = 449.
      const uint16_t pair = cp932::kPairs[(bytes[0] - cp932::kFirstLead) * cp932::kTrailCount +
                                          (bytes[1] - cp932::kFirstTrail)];
      if (pair == cp932::kNone) return false;
      codePoint = pair;
      taken = 2;
      return true;
    }
    case Charset::Utf8: {
      const unsigned char first = bytes[0];
      size_t length = 0;
      uint32_t value = 0;
      // The smallest value that needs this length: C0 80 yields 0, below 0x80, and is refused as
      // overlong.
      uint32_t least = 0;
      if (first < 0x80) {
        codePoint = first;
        taken = 1;
        return true;
      } else if ((first & 0xE0) == 0xC0) {
        length = 2, value = first & 0x1F, least = 0x80;
      } else if ((first & 0xF0) == 0xE0) {
        length = 3, value = first & 0x0F, least = 0x800;
      } else if ((first & 0xF8) == 0xF0) {
        length = 4, value = first & 0x07, least = 0x10000;
      } else {
        return false;
      }
      if (left < length) return false;
      for (size_t i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) return false;
        // Each continuation byte adds six bits: E3 83 A1 goes 0x3, 0xC3, 0x30E1.
        value = (value << 6) | (bytes[i] & 0x3F);
      }
      // Overlong forms, surrogates and what lies past Unicode are no characters.
      if (value < least || value > 0x10FFFF || IsSurrogate(value)) return false;
      codePoint = value;
      taken = length;
      return true;
    }
    case Charset::Utf16Le: {
      if (left < 2) return false;
      const uint32_t high = bytes[0] | (bytes[1] << 8);
      if (!IsSurrogate(high)) {
        codePoint = high;
        taken = 2;
        return true;
      }
      // A low surrogate cannot come first, and a high one needs two more bytes.
      if (high >= 0xDC00 || left < 4) return false;
      const uint32_t low = bytes[2] | (bytes[3] << 8);
      if (low < 0xDC00 || low >= 0xE000) return false;
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      codePoint = 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
      taken = 4;
      return true;
    }
    case Charset::Wide: {
      if (left < sizeof(wchar_t)) return false;
      wchar_t unit;
      // Copied rather than read through a cast pointer, as the bytes may not be aligned for
      // wchar_t.
      std::memcpy(&unit, bytes, sizeof(unit));
      const uint32_t value = static_cast<uint32_t>(unit);
      if (value > 0x10FFFF || IsSurrogate(value)) return false;
      codePoint = value;
      taken = sizeof(wchar_t);
      return true;
    }
    case Charset::Unknown:
      break;
  }
  return false;
}

// Appends one character in the charset; false when the charset has no such character.
bool EncodeOne(Charset charset, uint32_t codePoint, std::string& out) {
  switch (charset) {
    case Charset::Cp932: {
      if (codePoint == 0) {
        out += '\0';
        return true;
      }
      // Table entries hold 16-bit code points, so nothing above can be found.
      if (codePoint > 0xFFFF) return false;
      const cp932::Encoding* end = cp932::kEncodings + cp932::kEncodingCount;
      // The binary search needs kEncodings sorted by ascending codePoint.
      const cp932::Encoding* found = std::lower_bound(
          cp932::kEncodings, end, codePoint,
          [](const cp932::Encoding& entry, uint32_t wanted) { return entry.codePoint < wanted; });
      if (found == end || found->codePoint != codePoint) return false;
      // A pair is stored as lead << 8 | trail, so 0x8381 goes out as 83 then 81; a value up to
      // 0xFF is a single byte.
      if (found->bytes > 0xFF) out += static_cast<char>(found->bytes >> 8);
      out += static_cast<char>(found->bytes & 0xFF);
      return true;
    }
    case Charset::Utf8:
      AppendUtf8(out, codePoint);
      return true;
    case Charset::Utf16Le: {
      auto unit = [&out](uint32_t value) {
        out += static_cast<char>(value & 0xFF);
        out += static_cast<char>(value >> 8);
      };
      if (codePoint < 0x10000) {
        unit(codePoint);
      } else {
        // The reverse of the decoding: 0x1F600 less 0x10000 is 0xF600, which splits into 0x3D and
        // 0x200, giving D83D DE00.
        unit(0xD800 + ((codePoint - 0x10000) >> 10));
        unit(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
      }
      return true;
    }
    case Charset::Wide: {
      const wchar_t unit = static_cast<wchar_t>(codePoint);
      out.append(reinterpret_cast<const char*>(&unit), sizeof(unit));
      return true;
    }
    case Charset::Unknown:
      break;
  }
  return false;
}

}  // namespace

// Text is appended to out as it converts, so a strict failure leaves what came before the bad unit
// in place.
bool ConvertText(const char* to, const char* from, const char* bytes, size_t length, size_t unit,
                 const std::string& replacement, bool strict, std::string& out) {
  const Charset target = CharsetNamed(to);
  const Charset source = CharsetNamed(from);
  if (target == Charset::Unknown || source == Charset::Unknown) return false;
  const auto* at = reinterpret_cast<const unsigned char*>(bytes);
  size_t left = length;
  while (left > 0) {
    uint32_t codePoint = 0;
    size_t taken = 0;
    // EncodeOne appends nothing when it fails, so the replacement never follows half a character.
    if (DecodeOne(source, at, left, codePoint, taken) && EncodeOne(target, codePoint, out)) {
      at += taken;
      left -= taken;
      continue;
    }
    if (strict) return false;
    out += replacement;  // a unit that does not convert: mark it and step over it
    // At least one byte, so that a unit of 0 cannot loop forever, and at most left, so that the
    // subtraction cannot wrap. The step is the unit, not the character's length: with unit 1, a
    // three-byte UTF-8 character that the target lacks yields three replacements.
    const size_t step = std::min(std::max<size_t>(unit, 1), left);
    at += step;
    left -= step;
  }
  return true;
}

std::string Cp932ToUtf8(const std::string& text) {
  std::string out;
  // With a unit of 1, the byte after a bad lead byte is decoded afresh instead of being swallowed
  // with it.
  if (!ConvertText("UTF-8", "CP932", text.data(), text.size(), 1, "\xEF\xBF\xBD", false, out)) return text;
  return out;
}

// The lead byte's high bits tell the length and each later byte carries six bits: 0x30E1 becomes
// E3 83 A1. The value is not checked here, so surrogates and values past 0x10FFFF are the caller's
// to keep out.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace lockstep::platform
