// The stage's data and the game values that every screen shares: the grid and its tile
// values, the walkers, and plain program-lifetime counters.
#pragma once
#include <cstdint>

// The screen: the display mode, and every full-screen picture and surface.
constexpr int32_t SCREEN_WIDTH = 640;
constexpr int32_t SCREEN_HEIGHT = 480;

// The play field: 20 x 13 cells of 32 x 32 pixels below the 64-pixel status strip.
constexpr int32_t MAP_COLUMNS = 20;
constexpr int32_t MAP_ROWS = 13;
constexpr int32_t MAP_CELLS = MAP_COLUMNS * MAP_ROWS;
constexpr int32_t TILE_SIZE = 32;
constexpr int32_t FIELD_TOP = 64;
constexpr int32_t MAX_WALKERS = 30;
// Pictures in the tile sheet; a tile value and a walker's picture number both index it.
constexpr int32_t TILE_PICTURES = 120;
// A walker's pictures: two frames for each of down, up, left and right.
constexpr int32_t WALKER_PICTURES = 8;

// Tile values the rules know; every other non-zero value blocks.
constexpr uint16_t TILE_FLOOR = 0;
constexpr uint16_t TILE_SLOW = 2;
constexpr uint16_t TILE_ITEM = 7;
constexpr uint16_t TILE_FAST = 8;
constexpr uint16_t TILE_MARKER = 10;

// Direction codes; y points down the screen.
constexpr int32_t DIR_UP = 0;
constexpr int32_t DIR_DOWN = 1;
constexpr int32_t DIR_LEFT = 2;
constexpr int32_t DIR_RIGHT = 3;
// Each direction code's unit vector (x, y).
constexpr int32_t DIRECTION_VECTORS[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};

// Walker speeds: ticks skipped after each 2-pixel move.
constexpr int32_t STEP_FAST = 0;
constexpr int32_t STEP_NORMAL = 1;
constexpr int32_t STEP_SLOW = 3;

constexpr int32_t STAGE_COUNT = 5;
constexpr int32_t STAGE_SECONDS = 50;  // the stage's time at each entry

// The interval timers' slots (CheckInterval). The clock's slot also paces the stage-clear
// letters and the ending's mosaic: those screens never run beside the stage, and nobody
// resets the slot between them.
constexpr int32_t TIMER_CLOCK = 0;
constexpr int32_t TIMER_ENDING_LINE = 1;
constexpr int32_t TIMER_WALKER_TICK = 2;
constexpr int32_t ITEM_POINTS = 100;
constexpr int32_t BONUS_PER_SECOND = 500;

struct Walker {
  int32_t sprite;      // first of its eight tile-sheet pictures; 0 marks an empty record
  int32_t column;      // the tile it stands on or is leaving
  int32_t row;
  int32_t offsetX;     // pixels away from that tile: a multiple of 2, -30 to 30
  int32_t offsetY;
  int32_t dirX;        // current direction, -1, 0 or +1 each
  int32_t dirY;
  int32_t nextDirX;    // pending direction from a click; (0, 0) for none
  int32_t nextDirY;
  int32_t stepWait;    // ticks still to skip before the next move
  int32_t stepPeriod;  // ticks to skip after each move: STEP_FAST, STEP_NORMAL or STEP_SLOW
};

// The grid, row-major: cell (c, r) is tiles[r * MAP_COLUMNS + c].
struct StageMap {
  uint16_t tiles[MAP_CELLS];
};

extern StageMap stageMap;
extern Walker walkerTable[MAX_WALKERS];

extern int32_t stageNumber;      // 1 to 5; picks the stage files
extern int32_t clicksLeft;       // never below 0
extern int32_t itemsLeft;        // items on the map minus one
extern int32_t markerX;          // top-left corner of the marker cell, in pixels
extern int32_t markerY;
extern int32_t score;
extern int32_t timeLeft;         // seconds; STAGE_SECONDS at each stage entry
extern int32_t cursorDirection;  // DIR_UP .. DIR_RIGHT: what a click would give
extern int32_t musicAvailable;   // 1 when the music player came up
