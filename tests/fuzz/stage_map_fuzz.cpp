// Any bytes as a stage map file: every cell is read or floor, the items and the marker
// are counted from what was read, and walkers crossing the map never read outside it.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "fuzz_platform.h"
#include "game/game_values.h"
#include "game/pictures.h"
#include "game/stage_files.h"
#include "game/walker_rules.h"
#include "stage_limits.h"

namespace {
FuzzInputFile mapFile;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mapFile.Start("stage-map-fuzz", "Stage01.mpd");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* file = mapFile.Open(data, size, "rb");
  ResetStageEntry();
  markerX = -1;
  markerY = -1;
  if (ReadStageMapFrom(file) != 1) std::abort();
  std::fclose(file);

  int items = 0;
  int lastMarker = -1;
  for (int cell = 0; cell < MAP_CELLS; ++cell) {
    const size_t at = 789 + 2 * static_cast<size_t>(cell);
    const unsigned low = at < size ? data[at] : 0;
    const unsigned high = at + 1 < size ? data[at + 1] : 0;
    if (stageMap.tiles[cell] != static_cast<uint16_t>(low | (high << 8))) FailStage("cell", cell);
    items += stageMap.tiles[cell] == TILE_ITEM;
    if (stageMap.tiles[cell] == TILE_MARKER) lastMarker = cell;
    (void)TilePicture(stageMap.tiles[cell]);  // reads inside the sheet's table
  }
  if (itemsLeft != items - 1) FailStage("item count", items);
  if (lastMarker < 0 ? (markerX != -1 || markerY != -1)
                     : (markerX != lastMarker % MAP_COLUMNS * TILE_SIZE ||
                        markerY != FIELD_TOP + lastMarker / MAP_COLUMNS * TILE_SIZE)) {
    FailStage("marker", lastMarker);
  }

  // Walkers along every edge and through the middle, turned by the bytes.
  for (int index = 0; index < MAX_WALKERS; ++index) {
    Walker& walker = walkerTable[index];
    walker.sprite = 1 + index;
    walker.column = index % 4 == 0 ? 0 : index % 4 == 1 ? MAP_COLUMNS - 1 : (index * 3) % MAP_COLUMNS;
    walker.row = index % 4 == 2 ? 0 : index % 4 == 3 ? MAP_ROWS - 1 : index % MAP_ROWS;
    walker.dirX = index % 4 == 0 ? -1 : index % 4 == 1 ? 1 : 0;
    walker.dirY = index % 4 == 2 ? -1 : index % 4 == 3 ? 1 : 0;
  }
  itemsLeft = 1 << 20;
  for (int tick = 0; tick < 300; ++tick) {
    if (tick % 41 == 0 && size > 0) GiveDirection(data[(tick * 13) % size] % 4);
    WalkerTick();
    CheckWalkerTable();
  }
  return 0;
}
