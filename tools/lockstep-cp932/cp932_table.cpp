// Writes the layer's code page 932 table as C++ source, read from the build host's iconv:
// every byte and byte pair that decodes, and for every character of the Basic Multilingual
// Plane the bytes iconv encodes it as. The layer converts with this table alone, so a
// system whose iconv has no CP932 (or a different one) draws the same text.
// Built and run on the build host, never linked into the game.
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned kNone = 0xFFFF;

iconv_t Open(const char* to, const char* from) {
  iconv_t converter = ::iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "lockstep-cp932: this host's iconv cannot convert %s to %s\n", from, to);
    std::exit(1);
  }
  return converter;
}

// Bytes to one UTF-16 unit; kNone unless they convert whole to exactly one unit.
unsigned Decode(iconv_t converter, const unsigned char* bytes, size_t length) {
  ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char in[4];
  std::memcpy(in, bytes, length);
  unsigned char out[8];
  char* inAt = in;
  size_t inLeft = length;
  char* outAt = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof(out);
  if (::iconv(converter, &inAt, &inLeft, &outAt, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return kNone;
  if (sizeof(out) - outLeft != 2) return kNone;
  return out[0] | (out[1] << 8);
}

// One character to its CP932 bytes as a number (one byte, or lead << 8 | trail); 0 when
// it has none. U+0000 is written by hand.
unsigned Encode(iconv_t converter, unsigned codePoint) {
  ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char in[2] = {static_cast<char>(codePoint & 0xFF), static_cast<char>(codePoint >> 8)};
  unsigned char out[8];
  char* inAt = in;
  size_t inLeft = 2;
  char* outAt = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof(out);
  if (::iconv(converter, &inAt, &inLeft, &outAt, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return 0;
  size_t written = sizeof(out) - outLeft;
  if (written == 1) return out[0];
  if (written == 2) return (out[0] << 8) | out[1];
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lockstep-cp932 OUTPUT.cpp\n");
    return 2;
  }
  iconv_t decoder = Open("UTF-16LE", "CP932");
  iconv_t encoder = Open("CP932", "UTF-16LE");

  std::vector<unsigned> single(256, kNone);
  for (unsigned byte = 0; byte < 256; ++byte) {
    const unsigned char in[1] = {static_cast<unsigned char>(byte)};
    single[byte] = Decode(decoder, in, 1);
  }
  single[0] = 0;
  // Lead bytes 0x81 to 0xFC, trail bytes 0x40 to 0xFF.
  std::vector<unsigned> pairs(0x7C * 0xC0, kNone);
  size_t pairCount = 0;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFF; ++trail) {
      const unsigned char in[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
      unsigned unit = Decode(decoder, in, 2);
      pairs[(lead - 0x81) * 0xC0 + (trail - 0x40)] = unit;
      if (unit != kNone) ++pairCount;
    }
  }
  std::vector<unsigned> encoded(0x10000, 0);
  size_t encodedCount = 0;
  for (unsigned codePoint = 1; codePoint < 0x10000; ++codePoint) {
    if (codePoint >= 0xD800 && codePoint < 0xE000) continue;
    encoded[codePoint] = Encode(encoder, codePoint);
    if (encoded[codePoint]) ++encodedCount;
  }
  ::iconv_close(decoder);
  ::iconv_close(encoder);
  if (pairCount < 7000 || encodedCount < 7000) {
    std::fprintf(stderr, "lockstep-cp932: this host's iconv knows only %zu pairs and %zu characters of CP932\n",
                 pairCount, encodedCount);
    return 1;
  }

  FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "// Written by lockstep-cp932 from the build host's iconv; not edited by hand.\n");
  std::fprintf(out, "#include \"platform/core/cp932_table.h\"\n\nnamespace lockstep::platform::cp932 {\n\n");
  std::fprintf(out, "const uint16_t kSingle[256] = {");
  for (unsigned byte = 0; byte < 256; ++byte)
    std::fprintf(out, "%s0x%04X,", byte % 12 ? " " : "\n    ", single[byte]);
  std::fprintf(out, "\n};\n\nconst uint16_t kPairs[kLeadCount * kTrailCount] = {");
  for (size_t i = 0; i < pairs.size(); ++i) std::fprintf(out, "%s0x%04X,", i % 12 ? " " : "\n    ", pairs[i]);
  std::fprintf(out, "\n};\n\nconst Encoding kEncodings[] = {");
  size_t written = 0;
  for (unsigned codePoint = 1; codePoint < 0x10000; ++codePoint) {
    if (!encoded[codePoint]) continue;
    std::fprintf(out, "%s{0x%04X, 0x%04X},", written++ % 6 ? " " : "\n    ", codePoint, encoded[codePoint]);
  }
  std::fprintf(out, "\n};\n\nconst size_t kEncodingCount = %zu;\n\n}  // namespace lockstep::platform::cp932\n", written);
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
