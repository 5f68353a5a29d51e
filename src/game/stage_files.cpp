// The stage's two files: the map with its items and marker, and the walkers' start with
// the click count.
#include "game/stage_files.h"

#include <windows.h>

#include <cstring>

#include "game/game_values.h"
#include "util/path_helpers.h"

namespace {

// Room for "Stage%02d.mpd" or "CharPos%02d.dat" with any stage number.
constexpr size_t STAGE_FILE_NAME_SIZE = 32;

Walker EmptyWalker() {
  Walker walker{};
  walker.stepWait = 1;
  walker.stepPeriod = 1;
  return walker;
}

// A group that can be played: its eight pictures lie in the tile sheet and it starts on
// the grid. sprite 0 is an empty group and never gets this far.
bool PlayableGroup(int32_t sprite, int32_t column, int32_t row) {
  if (sprite < 0 || sprite > TILE_PICTURES - WALKER_PICTURES) return false;
  return column >= 0 && column < MAP_COLUMNS && row >= 0 && row < MAP_ROWS;
}

}  // namespace

void ResetStageEntry() {
  for (Walker& walker : walkerTable) walker = EmptyWalker();
  itemsLeft = 0;
  clicksLeft = 0;
}

int ReadStageMapFrom(std::FILE* file) {
  std::fseek(file, STAGE_MAP_HEADER_SIZE, SEEK_SET);
  for (int32_t row = 0; row < MAP_ROWS; ++row) {
    for (int32_t column = 0; column < MAP_COLUMNS; ++column) {
      // Bytes past the end of a short file read as 0.
      unsigned char bytes[2] = {0, 0};
      if (std::fread(bytes, 1, 1, file) == 1) std::fread(bytes + 1, 1, 1, file);
      const uint16_t value = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
      stageMap.tiles[row * MAP_COLUMNS + column] = value;
      if (value == TILE_ITEM) {
        ++itemsLeft;
      } else if (value == TILE_MARKER) {
        markerX = column * TILE_SIZE;
        markerY = FIELD_TOP + row * TILE_SIZE;
      }
    }
  }
  --itemsLeft;
  return 1;
}

int ReadWalkersFrom(std::FILE* file) {
  int32_t clicks = 0;
  if (std::fscanf(file, "%04d\n", &clicks) != 1) return 1;  // no count: no clicks, no walkers
  clicksLeft = clicks < 0 ? 0 : clicks;
  for (int32_t index = 0; index < MAX_WALKERS && !std::feof(file); ++index) {
    int32_t sprite = 0;
    int32_t column = 0;
    int32_t row = 0;
    int32_t dirX = 0;
    int32_t dirY = 0;
    const int scanned =
        std::fscanf(file, "%04d\n%04d\n%04d\n%04d\n%04d\n\n", &sprite, &column, &row, &dirX, &dirY);
    // A group cut short, or a character that is no number, ends the list here.
    if (scanned != 5) break;
    Walker& walker = walkerTable[index];
    walker = EmptyWalker();
    if (!PlayableGroup(sprite, column, row)) continue;  // stays an empty record
    walker.sprite = sprite;
    walker.column = column;
    walker.row = row;
    walker.dirX = dirX;
    walker.dirY = dirY;
  }
  return 1;
}

namespace {

// Opens this stage's file: "Stage%02d.mpd" or "CharPos%02d.dat" with the stage number.
std::FILE* OpenStageFile(const char* prefix, const char* extension) {
  char name[STAGE_FILE_NAME_SIZE];
  std::snprintf(name, sizeof name, "%s%02d%s", prefix, stageNumber, extension);
  return OpenDataFile(name, "rb");
}

}  // namespace

int ReadStageMap() {
  std::FILE* file = OpenStageFile("Stage", ".mpd");
  if (file == nullptr) return 0;
  ReadStageMapFrom(file);
  std::fclose(file);
  return 1;
}

int ReadWalkers() {
  std::FILE* file = OpenStageFile("CharPos", ".dat");
  if (file == nullptr) return 0;
  ReadWalkersFrom(file);
  std::fclose(file);
  return 1;
}
