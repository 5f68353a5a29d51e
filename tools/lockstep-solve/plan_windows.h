// Plans and their windows: how far each click of a plan may move, the others kept, before
// the stage no longer clears with the same clicks.
#pragma once
#include <cstdint>
#include <vector>

#include "board.h"
#include "solver.h"

namespace stage_solver {

struct Plan {
  std::vector<Click> clicks;  // frame and direction of each, in order
  int32_t clearFrame = 0;
};

// Plays the board with each click seen on its frame: the frame of the clear, or -1 when it
// does not come by LAST_CLEAR_FRAME. A click on frame 0 is lost, as in the game.
int32_t PlayPlan(const Board& start, const std::vector<Click>& clicks);

// The window of click i: the frames between its neighbours' on which it may be seen
// instead and the stage still clears. Frames between two moments give the same stage, so
// each such run of frames is played once. firstFrame > lastFrame when the plan does not
// clear as it stands.
void FindWindow(const Board& start, std::vector<Click>& clicks, size_t i);

// The plan whose narrowest window is widest, then the one that clears soonest, of the
// given plans at par (windows measured with every click on its own frame).
Plan FairestPlan(const Board& start, const std::vector<Plan>& plans, int32_t threads);

// The plan's clicks moved, one after another, to the middle of their windows, and then
// each window measured again with the others where they now are.
std::vector<Click> PlacedInWindows(const Board& start, const Plan& plan);

}  // namespace stage_solver
