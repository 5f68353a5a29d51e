// The rules of stage play: walkers step tile by tile, clicks turn them all, the clock
// runs down. The core (WalkerTick, GiveDirection, DirectionFromPointer) touches only the
// stage's data, so the stage solver replays attempts through it without a display; the
// rest wraps it with the timers, sounds, cursor and screen changes of a real stage.
#pragma once
#include <cstdint>

#include "game/game_values.h"

// What one walker tick did.
struct TickResult {
  int32_t itemsTaken;             // cells taken in this tick, in walker order
  int32_t takenCells[MAX_WALKERS];  // their indices into stageMap.tiles
  int32_t cleared;                // 1 when the last item was taken: the tick ended there
};

// One walker tick over the whole table: moves, turns, speed changes and items. Taken items
// are set to floor and scored; nothing is drawn or played.
TickResult WalkerTick();
// The same tick on other tables than the stage's own (count records from walkers), so
// that a search can keep many copies of a stage at once.
TickResult WalkerTickOn(Walker* walkers, int32_t count, StageMap& map, int32_t& items, int32_t& points);

// Every used walker's pending direction becomes (dx, dy).
void SetNextDirection(int32_t dx, int32_t dy);
void SetNextDirectionOn(Walker* walkers, int32_t count, int32_t dx, int32_t dy);
// SetNextDirection with a direction code's vector.
void GiveDirection(int32_t direction);
void GiveDirectionTo(Walker* walkers, int32_t count, int32_t direction);

// The direction code that a pointer at (x, y) selects relative to the marker corner.
int32_t DirectionFromPointer(int32_t x, int32_t y);

// The stage's rules with their effects, in the order the stage screen calls them:
// The cursor: cursorDirection from the pointer, and its hand shown.
void UpdateDirectionCursor();
// A left click spends a click and turns the walkers, or warns that none are left.
void ApplyClickRule();
// The one-second clock; a tick that finds no time left loses the stage.
void ApplyClockRule();
// The walker tick when 10 ms have passed: sounds, repaints and the stage clear.
void StepWalkers();
