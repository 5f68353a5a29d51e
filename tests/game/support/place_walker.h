// A walker put straight into the table, for the rules' tests: on a tile, heading one way.
#pragma once
#include <cstdint>

#include "game/game_values.h"

inline Walker& Place(int32_t index, int32_t column, int32_t row, int32_t dirX, int32_t dirY) {
  Walker& walker = walkerTable[index];
  walker.sprite = 20;
  walker.column = column;
  walker.row = row;
  walker.dirX = dirX;
  walker.dirY = dirY;
  return walker;
}
