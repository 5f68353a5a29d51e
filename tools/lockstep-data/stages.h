// The stages from their readable sources: data/stages/stageNN.txt, each a 20 x 13 grid of
// characters (the legend below), the click allowance and one line per walker, turned into
// the two files the game reads, "StageNN.mpd" and "CharPosNN.dat".
//
// A stage source, blank lines and comment lines (starting with "//") skipped:
//   13 grid lines of exactly 20 characters, row 0 first;
//   "clicks N"                      the clicks allowed, 0..9999;
//   "walker SPRITE COLUMN ROW DX DY" one line per walker, at most 30: SPRITE the first
//                                   picture of a walker set (40, 48, ..., 112), the start
//                                   tile on floor inside the grid, (DX, DY) a unit vector
//                                   or 0 0 for a walker that stands until the first click.
// Grid legend (the tile value each character becomes):
//   .  0 floor        #  1 wall         s  2 slow       *  7 item       f  8 fast
//   M 10 the marker (exactly one)       B  3 stone block   R  4 red bricks
//   P  5 pillar       C  6 crate        T  9 plant      W 11 water      K 12 rock
//   H 13 hedge        X 14 metal block  a..z without f and s: 15..38    & 39
// A stage needs at least one item, exactly one marker and at least one walker.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/game_values.h"
#include "game/stage_files.h"

namespace stage_data {

// The sizes are the game's own: the files are written as its readers read them.
using ::MAP_COLUMNS;
using ::MAP_ROWS;
using ::MAX_WALKERS;
using ::STAGE_COUNT;
// The walkers' picture sets lie after the map's pictures, up to the sheet's last set.
constexpr int FIRST_WALKER_SPRITE = 40;
constexpr int LAST_WALKER_SPRITE = TILE_PICTURES - WALKER_PICTURES;
constexpr int WALKER_SET_SIZE = WALKER_PICTURES;

struct StageWalker {
  int sprite = 0, column = 0, row = 0, dirX = 0, dirY = 0;
};

struct Stage {
  uint16_t tiles[MAP_CELLS] = {};  // row-major
  int clicks = 0;
  std::vector<StageWalker> walkers;
};

// The tile value of a grid character, or -1 for a character the legend does not know.
int TileOfCharacter(char c);

// Reads a stage source text; sourceName names it in errors ("NAME:LINE: rule").
bool ParseStage(const std::string& text, const std::string& sourceName, Stage& stage, std::string& error);

// The game's two files of a stage: the map (the header, then 260 little-endian 16-bit
// cells) and the walker file ("%04d\n" clicks, then "%04d\n" x 5 and "\n" per walker).
std::vector<unsigned char> MapFile(const Stage& stage, int number);
std::vector<unsigned char> WalkerFile(const Stage& stage);

// The source of stage `number` (1..5).
std::string StageSourcePath(const std::string& dataDir, int number);

}  // namespace stage_data

// Reads <dataDir>/stages/stageNN.txt and makes its map and walker files. False with the
// file, the line and the broken rule in error (both outputs then empty).
bool MakeStageFiles(const std::string& dataDir, int stage, std::vector<unsigned char>& map,
                    std::vector<unsigned char>& walkers, std::string& error);
