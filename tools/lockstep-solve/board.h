// One copy of a stage as the search plays it: the used walkers in the table's order, the
// map and the item count, ticked by the game's own walker tick. Copies are cheap, so each
// branch of the search plays on its own.
#pragma once
#include <cstdint>
#include <vector>

#include "game/game_values.h"
#include "game/walker_rules.h"

namespace stage_solver {

struct Board {
  Walker walkers[MAX_WALKERS];
  int32_t count = 0;  // used walkers; empty records are left out, which changes nothing
  StageMap map{};
  int32_t items = 0;
  int32_t points = 0;

  TickResult Tick() { return WalkerTickOn(walkers, count, map, items, points); }
  void Give(int32_t direction) { GiveDirectionTo(walkers, count, direction); }

  // Some walker stands on its tile with a move due: a pending direction is taken now.
  bool TakesDirection() const {
    for (int32_t i = 0; i < count; ++i) {
      const Walker& w = walkers[i];
      if (w.stepWait == 0 && w.offsetX == 0 && w.offsetY == 0) return true;
    }
    return false;
  }

  // A click that would change nothing: every walker already holds it as pending.
  bool ChangesNothing(int32_t direction) const {
    for (int32_t i = 0; i < count; ++i) {
      const Walker& w = walkers[i];
      if (w.nextDirX != DIRECTION_VECTORS[direction][0] || w.nextDirY != DIRECTION_VECTORS[direction][1]) {
        return false;
      }
    }
    return true;
  }
};

// The stage as loaded, and what the search derives from it once.
struct Stage {
  Board start;
  std::vector<int32_t> itemCells;  // the cells that hold an item at the start
  bool directions[4] = {};         // what a pointer on the screen can pick
};

Stage StageFromGameTables();

// A 128-bit hash of what decides a board's future: each walker packed in 31 bits and the
// items still on the map (the rest of the map never changes, and the score does not count).
struct StateHash {
  uint64_t index;
  uint64_t fingerprint;
};
StateHash HashOf(const Stage& stage, const Board& board);

}  // namespace stage_solver
