/*
 * Checks that a cursor picture's hot spot sits on the tip of a pointing finger. One pass finds how
 * far the opaque pixels reach along (dx, dy), a second measures the line of pixels at that reach,
 * and the hot spot is then held against that line. Each check relies on the ones before it, and
 * the first to fail words the result.
 */
#include "support/fingertip.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

namespace lockstep::testing {

namespace {

constexpr int kWidestTip = 8;  // pixels across a fingertip, at most

std::string At(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

}  // namespace

::testing::AssertionResult HotSpotOnFingertip(int width, int height, int hotX, int hotY, const ArgbAt& argb, int dx,
                                              int dy) {
  // The bounds come first, so argb is not asked about pixels outside the picture; any alpha above
  // 0 counts as opaque.
  auto opaque = [&](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height && (argb(x, y) >> 24) != 0; };
  auto rgb = [&](int x, int y) { return argb(x, y) & 0xFFFFFFu; };
  // How far a pixel reaches the way the finger points, and where it lies across that way.
  auto reach = [&](int x, int y) { return x * dx + y * dy; };
  // Expects a unit step along one axis. For a finger pointing up, (0, -1), reach is -y, so the top
  // row is farthest and across is x.
  auto across = [&](int x, int y) { return dx != 0 ? y : x; };

  int farthest = INT_MIN;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (opaque(x, y)) farthest = std::max(farthest, reach(x, y));
    }
  }
  if (farthest == INT_MIN) return ::testing::AssertionFailure() << "the picture is empty";
  int first = INT_MAX, last = INT_MIN, count = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!opaque(x, y) || reach(x, y) != farthest) continue;
      ++count;
      first = std::min(first, across(x, y));
      last = std::max(last, across(x, y));
    }
  }
  // Each position across occurs once at the farthest reach, so span and count agree only without
  // gaps: columns 3, 4 and 6 span 4 but count 3.
  if (last - first + 1 != count || count > kWidestTip) {
    return ::testing::AssertionFailure() << "the farthest pixels (" << count << " of them, from " << first << " to "
                                         << last << " across) are no single fingertip";
  }
  if (!opaque(hotX, hotY) || reach(hotX, hotY) != farthest) {
    return ::testing::AssertionFailure() << "the hot spot " << At(hotX, hotY)
                                         << " is not on the fingertip's edge, which runs from " << first << " to "
                                         << last << " across";
  }
  // Doubling avoids halves. For a tip from 3 to 6 the sum is 9, and columns 4 and 5 (8 and 10)
  // both pass; from 3 to 5 only column 4 does.
  const int middle2 = first + last;  // twice the middle
  if (std::abs(2 * across(hotX, hotY) - middle2) > 1) {
    return ::testing::AssertionFailure() << "the hot spot " << At(hotX, hotY) << " is off the middle of the tip, from "
                                         << first << " to " << last << " across";
  }
  if (rgb(hotX, hotY) != 0) return ::testing::AssertionFailure() << "the hot spot " << At(hotX, hotY) << " is not black";
  // One step back from the tip must be pure white, so a black outline two pixels thick fails here.
  if (!opaque(hotX - dx, hotY - dy) || rgb(hotX - dx, hotY - dy) != 0xFFFFFFu) {
    return ::testing::AssertionFailure() << "behind the hot spot " << At(hotX, hotY) << " lies no white finger";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace lockstep::testing
