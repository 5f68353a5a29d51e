// Any bytes as a walker start file: the reader loads what fits the stage's limits, and
// the walkers then run and turn on a busy map without leaving the grid or the tile sheet.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_platform.h"
#include "game/game_values.h"
#include "game/stage_files.h"
#include "game/walker_rules.h"
#include "stage_limits.h"

namespace {
FuzzInputFile walkerFile;

// Walls, items, speed tiles, the marker and values past the sheet, in a fixed pattern.
void BusyMap() {
  static const uint16_t kinds[] = {0, 0, 0, 0, 0, 1, 2, 7, 8, 0, 0, 10, 0, 200, 0, 0, 3, 0};
  for (int cell = 0; cell < MAP_CELLS; ++cell) {
    stageMap.tiles[cell] = kinds[(cell * 7 + cell / MAP_COLUMNS) % (sizeof kinds / sizeof kinds[0])];
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  walkerFile.Start("walker-file-fuzz", "CharPos01.dat");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* file = walkerFile.Open(data, size, "rb");
  ResetStageEntry();
  if (ReadWalkersFrom(file) != 1) std::abort();
  std::fclose(file);
  if (clicksLeft < 0) FailStage("negative click count", -1);
  CheckWalkerTable();

  BusyMap();
  itemsLeft = 1000;
  for (int tick = 0; tick < 400; ++tick) {
    if (tick % 37 == 0 && size > 0) GiveDirection(data[(tick / 37) % size] % 4);
    const TickResult result = WalkerTick();
    if (result.itemsTaken < 0 || result.itemsTaken > MAX_WALKERS) FailStage("taken count", -1);
    for (int i = 0; i < result.itemsTaken; ++i) {
      if (result.takenCells[i] < 0 || result.takenCells[i] >= MAP_CELLS) FailStage("taken cell", i);
    }
    CheckWalkerTable();
  }
  return 0;
}
