#include "click_bound.h"

#include <algorithm>
#include <deque>

namespace stage_solver {
namespace {

constexpr int32_t kStanding = 4;

int32_t FacingOf(int32_t dx, int32_t dy) {
  for (int32_t d = 0; d < 4; ++d) {
    if (DIRECTION_VECTORS[d][0] == dx && DIRECTION_VECTORS[d][1] == dy) return d;
  }
  return kStanding;
}

// Floor, both speed tiles and items let a walker through; everything else turns it back,
// as does the edge of the grid.
bool Passable(uint16_t tile) {
  return tile == TILE_FLOOR || tile == TILE_SLOW || tile == TILE_FAST || tile == TILE_ITEM;
}

int32_t Opposite(int32_t d) { return d ^ 1; }  // up-down and left-right are pairs

}  // namespace

ClickBound::ClickBound(const Stage& stage) : itemCells_(stage.itemCells) {
  clicks_.assign(static_cast<size_t>(MAP_CELLS) * kFacings * itemCells_.size(), kUnreachable);
  if (itemCells_.empty()) return;
  for (int32_t node = 0; node < MAP_CELLS * kFacings; ++node) Measure(stage, node);
}

// A 0-1 search from one node: walking on and turning back at walls are free, a turn at a
// tile costs a click. An item counts as reached when a walker examines its cell.
void ClickBound::Measure(const Stage& stage, int32_t from) {
  const StageMap& map = stage.start.map;
  const size_t items = itemCells_.size();
  uint8_t* reach = &clicks_[static_cast<size_t>(from) * items];
  std::vector<uint8_t> cost(static_cast<size_t>(MAP_CELLS) * kFacings, kUnreachable);
  std::deque<int32_t> open;
  cost[from] = 0;
  open.push_back(from);
  auto itemAt = [&](int32_t cell, uint8_t clicks) {
    for (size_t j = 0; j < items; ++j) {
      if (itemCells_[j] == cell) reach[j] = std::min(reach[j], clicks);
    }
  };
  auto relax = [&](int32_t node, uint8_t clicks, bool front) {
    if (clicks >= cost[node]) return;
    cost[node] = clicks;
    if (front) {
      open.push_front(node);
    } else {
      open.push_back(node);
    }
  };
  while (!open.empty()) {
    const int32_t node = open.front();
    open.pop_front();
    const int32_t cell = node / kFacings;
    const int32_t facing = node % kFacings;
    const uint8_t clicks = cost[node];
    if (clicks >= kUnreachable - 1) continue;
    const int32_t column = cell % MAP_COLUMNS;
    const int32_t row = cell / MAP_COLUMNS;
    if (facing == kStanding) {
      // A standing walker examines its own cell.
      if (map.tiles[cell] == TILE_ITEM) itemAt(cell, clicks);
    } else {
      const int32_t aheadColumn = column + DIRECTION_VECTORS[facing][0];
      const int32_t aheadRow = row + DIRECTION_VECTORS[facing][1];
      const bool onGrid = aheadColumn >= 0 && aheadColumn < MAP_COLUMNS && aheadRow >= 0 && aheadRow < MAP_ROWS;
      const int32_t ahead = aheadRow * MAP_COLUMNS + aheadColumn;
      if (onGrid && Passable(map.tiles[ahead])) {
        if (map.tiles[ahead] == TILE_ITEM) itemAt(ahead, clicks);
        relax(Node(ahead, facing), clicks, true);
      } else {
        relax(Node(cell, Opposite(facing)), clicks, true);
      }
    }
    for (int32_t d = 0; d < 4; ++d) {
      if (d != facing) relax(Node(cell, d), static_cast<uint8_t>(clicks + 1), false);
    }
  }
}

// Where the walker's own way takes it next: the tile it stands on, or the one it is
// walking to, facing its pending direction if a click gave one.
int32_t ClickBound::WalkerNode(const Walker& w) const {
  int32_t column = w.column;
  int32_t row = w.row;
  if (w.offsetX != 0 || w.offsetY != 0) {
    column += w.dirX;
    row += w.dirY;
  }
  const bool pending = w.nextDirX != 0 || w.nextDirY != 0;
  const int32_t facing = pending ? FacingOf(w.nextDirX, w.nextDirY) : FacingOf(w.dirX, w.dirY);
  return Node(row * MAP_COLUMNS + column, facing);
}

int32_t ClickBound::ClicksNeeded(const Board& board, int32_t budget) const {
  const size_t items = itemCells_.size();
  if (items == 0) return 0;
  int32_t nodes[MAX_WALKERS];
  for (int32_t i = 0; i < board.count; ++i) nodes[i] = WalkerNode(board.walkers[i]);
  int32_t needed = 0;
  for (size_t j = 0; j < items; ++j) {
    if (board.map.tiles[itemCells_[j]] != TILE_ITEM) continue;
    int32_t best = kUnreachable;
    for (int32_t i = 0; i < board.count && best > needed; ++i) {
      best = std::min<int32_t>(best, clicks_[static_cast<size_t>(nodes[i]) * items + j]);
    }
    needed = std::max(needed, best);
    if (needed > budget) return needed;
  }
  return needed;
}

}  // namespace stage_solver
