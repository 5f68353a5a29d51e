// A lower bound on the clicks a board still needs. A walker turns only at a tile and at
// most once for each click (walls turn it back for nothing), so the clicks that bring some
// walker next to an item, counted on the map alone, are never more than a plan needs; the
// bound is the largest of these over the items still on the map. Time, speed and the other
// walkers are left out, which keeps it a bound.
#pragma once
#include <cstdint>
#include <vector>

#include "board.h"

namespace stage_solver {

class ClickBound {
 public:
  explicit ClickBound(const Stage& stage);

  // At least this many clicks are needed; the count stops as soon as it passes `budget`.
  int32_t ClicksNeeded(const Board& board, int32_t budget) const;

  static constexpr uint8_t kUnreachable = 255;

 private:
  // A node is a walker standing on a cell facing one of the four directions, or none.
  static constexpr int32_t kFacings = 5;
  static int32_t Node(int32_t cell, int32_t facing) { return cell * kFacings + facing; }
  int32_t WalkerNode(const Walker& w) const;
  void Measure(const Stage& stage, int32_t from);

  std::vector<int32_t> itemCells_;
  std::vector<uint8_t> clicks_;  // [node * items + item]
};

}  // namespace stage_solver
