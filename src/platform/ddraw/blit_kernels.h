// The pixel work behind Blt and BltFast on 8-bit surfaces: fills, opaque and keyed copies.
// Plain memory in, plain memory out: the surfaces, rectangles and clipping are settled by
// the caller, and source and destination never overlap here.
#pragma once
#include <cstddef>
#include <cstdint>

namespace lockstep::ddraw {

// A source colour key at 8 bits per pixel: values low..high (inclusive, low <= high) are
// not written.
struct KeyRange {
  uint8_t low;
  uint8_t high;
};

void FillPixels(uint8_t* dest, ptrdiff_t destPitch, int width, int height, uint8_t value);

void CopyPixels(uint8_t* dest, ptrdiff_t destPitch, const uint8_t* source, ptrdiff_t sourcePitch,
                int width, int height);

void CopyRowKeyed(uint8_t* dest, const uint8_t* source, int width, KeyRange key);

void CopyPixelsKeyed(uint8_t* dest, ptrdiff_t destPitch, const uint8_t* source,
                     ptrdiff_t sourcePitch, int width, int height, KeyRange key);

}  // namespace lockstep::ddraw
