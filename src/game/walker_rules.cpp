// The rules of stage play. WalkerTick and the direction helpers work on the stage's data
// alone; the rules below them add the timers, sounds, cursor, message box and screen
// changes of a stage on screen.
#include "game/walker_rules.h"

#include <windows.h>

#include "audio/sound_bank.h"
#include "draw/graphics.h"
#include "game/pictures.h"
#include "game/screens.h"
#include "shell/game_app.h"
#include "shell/input_state.h"
#include "shell/state.h"
#include "util/interval_timer.h"

namespace {

// The pixels a walker moves in one move, per unit of its direction.
constexpr int32_t STEP_PIXELS = 2;

// The warning for a click with none left. "メッセージ"
constexpr char NO_CLICKS_CAPTION[] = "\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57";
// "残りクリック回数がありません。\n移動できません。\n
//  クリア不可能の場合は右クリックでやり直してください。"
constexpr char NO_CLICKS_TEXT[] =
    "\x8e\x63\x82\xe8\x83\x4e\x83\x8a\x83\x62\x83\x4e\x89\xf1\x90\x94\x82\xaa\x82\xa0\x82\xe8"
    "\x82\xdc\x82\xb9\x82\xf1\x81\x42\n"
    "\x88\xda\x93\xae\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81\x42\n"
    "\x83\x4e\x83\x8a\x83\x41\x95\x73\x89\xc2\x94\x5c\x82\xcc\x8f\xea\x8d\x87\x82\xcd\x89\x45"
    "\x83\x4e\x83\x8a\x83\x62\x83\x4e\x82\xc5\x82\xe2\x82\xe8\x92\xbc\x82\xb5\x82\xc4\x82\xad"
    "\x82\xbe\x82\xb3\x82\xa2\x81\x42";

// The value of the cell (column, row); a cell off the grid reads as a wall.
uint16_t CellAhead(const StageMap& map, int32_t column, int32_t dirX, int32_t row, int32_t dirY) {
  const int64_t aheadColumn = static_cast<int64_t>(column) + dirX;
  const int64_t aheadRow = static_cast<int64_t>(row) + dirY;
  if (aheadColumn < 0 || aheadColumn >= MAP_COLUMNS || aheadRow < 0 || aheadRow >= MAP_ROWS) {
    return TILE_MARKER;
  }
  return map.tiles[aheadRow * MAP_COLUMNS + aheadColumn];
}

void FlipToGdi() {
  if (graphics.display.ddraw != nullptr) graphics.display.ddraw->FlipToGDISurface();
}

int64_t Magnitude(int64_t value) { return value < 0 ? -value : value; }

}  // namespace

TickResult WalkerTick() { return WalkerTickOn(walkerTable, MAX_WALKERS, stageMap, itemsLeft, score); }

TickResult WalkerTickOn(Walker* walkers, int32_t count, StageMap& map, int32_t& items, int32_t& points) {
  TickResult result{};
  for (int32_t i = 0; i < count; ++i) {
    Walker& walker = walkers[i];
    if (walker.sprite == 0) continue;
    if (walker.stepWait != 0) {
      --walker.stepWait;
      continue;
    }
    // The wait after this move is the old period: a speed tile met now counts from the
    // next move on.
    walker.stepWait = walker.stepPeriod;
    if (walker.offsetX == 0 && walker.offsetY == 0) {
      if (walker.nextDirX != 0 || walker.nextDirY != 0) {
        walker.dirX = walker.nextDirX;
        walker.dirY = walker.nextDirY;
        walker.nextDirX = 0;
        walker.nextDirY = 0;
      }
      const uint16_t ahead = CellAhead(map, walker.column, walker.dirX, walker.row, walker.dirY);
      if (ahead == TILE_SLOW) {
        walker.stepPeriod = STEP_SLOW;
      } else if (ahead == TILE_FAST) {
        walker.stepPeriod = walker.stepPeriod == STEP_SLOW ? STEP_NORMAL : STEP_FAST;
      } else if (ahead == TILE_ITEM) {
        // Only a cell on the grid can hold an item.
        const int32_t cell = (walker.row + walker.dirY) * MAP_COLUMNS + walker.column + walker.dirX;
        map.tiles[cell] = TILE_FLOOR;
        result.takenCells[result.itemsTaken++] = cell;
        points += ITEM_POINTS;
        const int32_t before = items--;
        if (before <= 0) {
          result.cleared = 1;
          return result;
        }
      } else if (ahead != TILE_FLOOR) {
        walker.dirX = -walker.dirX;
        walker.dirY = -walker.dirY;
        continue;
      }
    }
    walker.offsetX += STEP_PIXELS * walker.dirX;
    walker.offsetY += STEP_PIXELS * walker.dirY;
    if (walker.offsetX >= TILE_SIZE || walker.offsetX <= -TILE_SIZE ||
        walker.offsetY >= TILE_SIZE || walker.offsetY <= -TILE_SIZE) {
      walker.offsetX = 0;
      walker.offsetY = 0;
      walker.column += walker.dirX;
      walker.row += walker.dirY;
    }
  }
  return result;
}

void SetNextDirection(int32_t dx, int32_t dy) { SetNextDirectionOn(walkerTable, MAX_WALKERS, dx, dy); }

void SetNextDirectionOn(Walker* walkers, int32_t count, int32_t dx, int32_t dy) {
  for (int32_t i = 0; i < count; ++i) {
    if (walkers[i].sprite == 0) continue;
    walkers[i].nextDirX = dx;
    walkers[i].nextDirY = dy;
  }
}

void GiveDirection(int32_t direction) { GiveDirectionTo(walkerTable, MAX_WALKERS, direction); }

void GiveDirectionTo(Walker* walkers, int32_t count, int32_t direction) {
  if (direction < DIR_UP || direction > DIR_RIGHT) return;
  SetNextDirectionOn(walkers, count, DIRECTION_VECTORS[direction][0], DIRECTION_VECTORS[direction][1]);
}

int32_t DirectionFromPointer(int32_t x, int32_t y) {
  const int64_t across = static_cast<int64_t>(x) - markerX;
  const int64_t down = static_cast<int64_t>(y) - markerY;
  if (Magnitude(across) > Magnitude(down)) return across < 0 ? DIR_LEFT : DIR_RIGHT;
  return down < 0 ? DIR_UP : DIR_DOWN;
}

void UpdateDirectionCursor() {
  cursorDirection = DirectionFromPointer(mouseX, mouseY);
  SetCursor(directionCursors[cursorDirection]);
}

void ApplyClickRule() {
  if (leftButton == 0) return;
  leftButton = 0;
  if (clicksLeft > 0) {
    --clicksLeft;
    soundBank.Play(SOUND_CURSOR, 0);
    GiveDirection(cursorDirection);
    return;
  }
  FlipToGdi();
  MessageBoxA(gameApp.hwnd, NO_CLICKS_TEXT, NO_CLICKS_CAPTION, MB_ICONWARNING);
}

void ApplyClockRule() {
  if (!CheckInterval(1000, TIMER_CLOCK)) return;
  const int32_t before = timeLeft--;
  if (before <= 0) ChangeScreen(STATE_GAMEOVER);
}

void StepWalkers() {
  if (!CheckInterval(10, TIMER_WALKER_TICK)) return;
  const TickResult tick = WalkerTick();
  for (int32_t i = 0; i < tick.itemsTaken; ++i) {
    soundBank.Play(SOUND_GET, 0);
    RepaintCell(tick.takenCells[i] % MAP_COLUMNS, tick.takenCells[i] / MAP_COLUMNS);
  }
  if (tick.cleared) {
    FlipToGdi();
    gameApp.SetState(STATE_CLEAR);
    stateEntered = 1;
  }
}
