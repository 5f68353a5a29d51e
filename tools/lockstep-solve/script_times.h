// When a script must press the button for the game to see a click on a given frame of a
// stage. The display's refreshes fall at n / 60 s on the script's clock; the stage's
// set-up pass (frame 0) runs between two of them, and frame f's pass follows the f-th
// refresh after it and polls one message then. The press comes a few milliseconds before
// that refresh, the pointer's move a little earlier, after the last click's release.
#pragma once
#include <algorithm>
#include <cstdint>

namespace stage_solver {

struct ClickTimes {
  long moveMs;
  long clickMs;
};

constexpr long kRefreshesPerSecond = 60;
constexpr long kClickLeadMs = 4;       // the press, this long before the frame's refresh
constexpr long kMoveLeadMs = 25;       // the pointer's move, this long before the press
constexpr long kReleaseMs = 50;        // a scripted click's release follows its press
constexpr long kAfterReleaseMs = 17;   // a pass for the release before the next move

// The script time of the f-th refresh after the moment setUpMs, in whole milliseconds.
inline long RefreshTime(long setUpMs, int32_t frame) {
  const long setUpRefresh = setUpMs * kRefreshesPerSecond / 1000;
  return (setUpRefresh + frame) * 1000 / kRefreshesPerSecond;
}

// setUpMs: the set-up pass's time in the script; previousClickMs: the last press, or -1.
inline ClickTimes TimesFor(long setUpMs, int32_t frame, long previousClickMs) {
  const long click = std::max(setUpMs + 1, RefreshTime(setUpMs, frame) - kClickLeadMs);
  long move = click - kMoveLeadMs;
  if (previousClickMs >= 0) move = std::max(move, previousClickMs + kReleaseMs + kAfterReleaseMs);
  move = std::clamp(move, 0L, click);
  return {move, click};
}

}  // namespace stage_solver
