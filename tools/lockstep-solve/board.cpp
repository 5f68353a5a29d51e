#include "board.h"

#include <cstring>

namespace stage_solver {
namespace {

uint64_t Mix(uint64_t h, uint64_t word, uint64_t multiplier) {
  h = (h ^ word) * multiplier;
  return h ^ (h >> 29);
}

uint64_t Finish(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  return h ^ (h >> 33);
}

// col 5 bits, row 4, each offset in half-pixels 5, each direction part 2, the wait and the
// period 2 each.
uint32_t Packed(const Walker& w) {
  uint32_t p = static_cast<uint32_t>(w.column & 31);
  p = (p << 4) | static_cast<uint32_t>(w.row & 15);
  p = (p << 5) | static_cast<uint32_t>((w.offsetX / 2 + 15) & 31);
  p = (p << 5) | static_cast<uint32_t>((w.offsetY / 2 + 15) & 31);
  p = (p << 2) | static_cast<uint32_t>((w.dirX + 1) & 3);
  p = (p << 2) | static_cast<uint32_t>((w.dirY + 1) & 3);
  p = (p << 2) | static_cast<uint32_t>((w.nextDirX + 1) & 3);
  p = (p << 2) | static_cast<uint32_t>((w.nextDirY + 1) & 3);
  p = (p << 2) | static_cast<uint32_t>(w.stepWait & 3);
  p = (p << 2) | static_cast<uint32_t>(w.stepPeriod & 3);
  return p;
}

}  // namespace

Stage StageFromGameTables() {
  Stage stage;
  for (const Walker& w : walkerTable) {
    if (w.sprite != 0) stage.start.walkers[stage.start.count++] = w;
  }
  stage.start.map = stageMap;
  stage.start.items = itemsLeft;
  stage.start.points = 0;
  for (int32_t cell = 0; cell < MAP_CELLS; ++cell) {
    if (stageMap.tiles[cell] == TILE_ITEM) stage.itemCells.push_back(cell);
  }
  return stage;
}

StateHash HashOf(const Stage& stage, const Board& board) {
  uint64_t a = 0x9e3779b97f4a7c15ull;
  uint64_t b = 0x243f6a8885a308d3ull;
  int32_t i = 0;
  for (; i + 1 < board.count; i += 2) {
    const uint64_t word = (uint64_t{Packed(board.walkers[i])} << 32) | Packed(board.walkers[i + 1]);
    a = Mix(a, word, 0xbf58476d1ce4e5b9ull);
    b = Mix(b, word, 0x94d049bb133111ebull);
  }
  if (i < board.count) {
    const uint64_t word = Packed(board.walkers[i]);
    a = Mix(a, word, 0xbf58476d1ce4e5b9ull);
    b = Mix(b, word, 0x94d049bb133111ebull);
  }
  uint64_t items = 0;
  int32_t bit = 0;
  for (int32_t cell : stage.itemCells) {
    if (board.map.tiles[cell] == TILE_ITEM) items |= uint64_t{1} << bit;
    if (++bit == 64) {
      a = Mix(a, items, 0xbf58476d1ce4e5b9ull);
      b = Mix(b, items, 0x94d049bb133111ebull);
      items = 0;
      bit = 0;
    }
  }
  a = Mix(a, items ^ (uint64_t(board.count) << 58), 0xbf58476d1ce4e5b9ull);
  b = Mix(b, items ^ (uint64_t(board.count) << 58), 0x94d049bb133111ebull);
  return {Finish(a), Finish(b)};
}

}  // namespace stage_solver
