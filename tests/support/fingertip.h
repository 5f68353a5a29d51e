// Where a hand cursor's index finger ends, found from its picture alone: the outline
// pixels that reach farthest the way the finger points.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace lockstep::testing {

// A picture's pixel as 0xAARRGGBB; alpha 0 is transparent.
using ArgbAt = std::function<uint32_t(int x, int y)>;

// Succeeds when the hot spot is the black outline pixel in the middle of the fingertip:
// on the edge of opaque pixels that reach farthest along (dx, dy), which must be one short
// run (a fingertip, not a side of the hand), with the white of the finger right behind it.
::testing::AssertionResult HotSpotOnFingertip(int width, int height, int hotX, int hotY, const ArgbAt& argb, int dx,
                                              int dy);

}  // namespace lockstep::testing
