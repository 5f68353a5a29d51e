// The stage solver: the fewest clicks that clear a stage before its clock runs out, proved
// with the game's own walker tick, and of the plans with that many clicks the fairest one
// for a person to play.
//
// Frames. The stage's walker tick runs once per frame of the 60 Hz display. Frame 0 is the
// stage's set-up pass: it ticks, but a click seen on it is lost (the set-up clears the
// button). Frame f is the f-th pass after it; a click seen on that pass turns the walkers
// before that frame's tick.
//
// Moments. A pending direction is only taken by a walker that stands exactly on a tile
// when its move is due. Between two such moments every click is the same click, and of
// several clicks only the last one counts, so the search branches only at moments: a click
// "at" a moment stands for a click on any frame after the moment before it, up to it.
//
// Par. Iterative deepening on the number of clicks. A state (the walker table and the
// items still on the map) shown hopeless at a frame with some clicks to spend is hopeless
// at any later frame with no more clicks; those facts are kept in one table that every
// search thread shares, and a lower bound on the clicks still needed (a walker turns at
// most once a click) cuts the rest. No plan with fewer clicks than the par clears.
//
// Windows. A click's window is the range of frames on which that click, the others kept
// on theirs, still clears the stage with the same clicks. Of all plans at par the fairest
// is the one whose narrowest window is widest, then the one that clears soonest.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/game_values.h"

namespace stage_solver {

// The clock takes a second each 60 or 61 frames from frame 0 and loses the stage on its
// 51st tick, never before frame 3000; the solver keeps a few frames of that for safety.
constexpr int32_t FRAMES_PER_SECOND = 60;
constexpr int32_t LOSS_FRAME = STAGE_SECONDS * FRAMES_PER_SECOND;
constexpr int32_t SAFETY_FRAMES = 6;
constexpr int32_t LAST_CLEAR_FRAME = LOSS_FRAME - SAFETY_FRAMES;

struct Click {
  int32_t frame = 0;        // the pass that sees it
  int32_t direction = 0;    // DIR_UP .. DIR_RIGHT
  int32_t firstFrame = 0;   // its window: seen on any pass from here ...
  int32_t lastFrame = 0;    // ... to here, the others kept, the stage still clears
  int32_t Width() const { return lastFrame - firstFrame + 1; }
};

struct Solution {
  bool cleared = false;
  int32_t clicksAllowed = 0;   // the walker file's allowance
  int32_t par = 0;             // the fewest clicks that clear it
  int32_t clearFrame = 0;      // the frame whose walker tick takes the last item, played as clicks says
  std::vector<Click> clicks;   // the fairest plan at par, each click in the middle of its window
  int64_t plansAtPar = 0;      // distinct plans (clicks at moments) with par clicks ...
  bool plansCounted = false;   // ... all of them, or only the first planLimit
  int64_t statesVisited = 0;   // moments at which the search branched or pruned
  double proofSeconds = 0;     // finding the par and every plan with it
  double choiceSeconds = 0;    // measuring their windows for the fairest
  bool directions[4] = {};     // the directions a pointer on the screen can pick

  // The narrowest window of the plan, in frames (0 without clicks).
  int32_t NarrowestWindow() const;
  // The seconds the status line shows when the last item is taken (the clock's seconds
  // counted as 60 frames, the most it can have taken by then).
  int32_t SecondsLeft() const;
};

struct Options {
  int32_t maxClicks = -1;      // the allowance when negative
  int32_t threads = 0;         // the machine's cores when 0
  int64_t planLimit = 200000;  // plans at par collected (and counted) at most
  bool fairest = true;         // false: the par and the first plan found, no windows
  bool progress = false;       // a line on standard error for each number of clicks tried
};

// Loads the two stage files into the game's tables; false when one cannot be opened.
bool LoadStage(const std::string& mapPath, const std::string& walkerPath);

// Searches the loaded stage (the game's tables are left as they were).
Solution Solve(const Options& options = {});

// Plays the loaded stage with clicks seen on the given frames (in order; a click on frame
// 0 is lost, as in the game): the frame of the clear, or -1 when it does not come by
// LAST_CLEAR_FRAME.
int32_t Replay(const std::vector<Click>& clicks);

// A pointer position that picks `direction` with the loaded marker; false if none on the
// 640 x 480 screen does (the marker at the screen's edge).
bool PointerFor(int32_t direction, int32_t& x, int32_t& y);

}  // namespace stage_solver
