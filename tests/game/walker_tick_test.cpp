// The walker tick, the pending direction and the direction choice: the rules' core on the
// stage's data alone, no display.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "game/game_values.h"
#include "game/stage_files.h"
#include "game/walker_rules.h"
#include "game/support/place_walker.h"
#include "support/case_name.h"

namespace {

using lockstep::testing::CaseName;

constexpr uint16_t WALL = 1;

int32_t Cell(int32_t column, int32_t row) { return row * MAP_COLUMNS + column; }

// An open floor, an empty table, no score and plenty of items still to come.
class WalkerTickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&stageMap, 0, sizeof stageMap);
    ResetStageEntry();
    score = 0;
    itemsLeft = 10;
  }

  static void Set(int32_t column, int32_t row, uint16_t value) {
    stageMap.tiles[Cell(column, row)] = value;
  }

  static void Ticks(int count) {
    for (int i = 0; i < count; ++i) WalkerTick();
  }

  // The ticks (counted from 1) on which walker 0's position changed, up to `moves` of them.
  static std::vector<int> MoveTicks(int moves, int limit = 200) {
    std::vector<int> ticks;
    for (int tick = 1; tick <= limit && static_cast<int>(ticks.size()) < moves; ++tick) {
      const Walker before = walkerTable[0];
      WalkerTick();
      const Walker& after = walkerTable[0];
      if (after.offsetX != before.offsetX || after.offsetY != before.offsetY ||
          after.column != before.column || after.row != before.row) {
        ticks.push_back(tick);
      }
    }
    return ticks;
  }
};

TEST_F(WalkerTickTest, FirstMoveComesOnTheSecondTickAndATileTakes32) {
  Place(0, 5, 5, 1, 0);
  WalkerTick();
  EXPECT_EQ(walkerTable[0].offsetX, 0) << "stepWait starts at 1";
  WalkerTick();
  EXPECT_EQ(walkerTable[0].offsetX, 2);
  WalkerTick();
  EXPECT_EQ(walkerTable[0].offsetX, 2);
  Ticks(28);  // tick 31: fifteen moves
  EXPECT_EQ(walkerTable[0].column, 5);
  EXPECT_EQ(walkerTable[0].offsetX, 30);
  WalkerTick();  // tick 32: the sixteenth move arrives
  EXPECT_EQ(walkerTable[0].column, 6);
  EXPECT_EQ(walkerTable[0].offsetX, 0);
  EXPECT_EQ(walkerTable[0].row, 5);
}

TEST_F(WalkerTickTest, MovesInEveryDirectionArriveOnTheNeighbour) {
  struct Way {
    int32_t dirX, dirY, column, row;
  };
  for (const Way& way : {Way{1, 0, 6, 5}, Way{-1, 0, 4, 5}, Way{0, 1, 5, 6}, Way{0, -1, 5, 4}}) {
    ResetStageEntry();
    Place(0, 5, 5, way.dirX, way.dirY);
    Ticks(32);
    EXPECT_EQ(walkerTable[0].column, way.column) << way.dirX << "," << way.dirY;
    EXPECT_EQ(walkerTable[0].row, way.row) << way.dirX << "," << way.dirY;
    EXPECT_EQ(walkerTable[0].offsetX, 0);
    EXPECT_EQ(walkerTable[0].offsetY, 0);
  }
}

struct SpeedCase {
  std::string name;
  int32_t startPeriod;
  std::vector<uint16_t> ahead;  // the cells to the right of the walker, from column 6
  std::vector<int> moveTicks;   // the ticks of its first moves
  int32_t periodAfterTiles;     // its period once past them all
};
void PrintTo(const SpeedCase& tested, std::ostream* out) { *out << tested.name; }

class SpeedTileTest : public WalkerTickTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedTileTest, NewPeriodCountsFromTheWaitAfterTheNextMove) {
  const SpeedCase& tested = GetParam();
  Walker& walker = Place(0, 5, 5, 1, 0);
  walker.stepPeriod = tested.startPeriod;
  for (size_t i = 0; i < tested.ahead.size(); ++i) Set(6 + static_cast<int32_t>(i), 5, tested.ahead[i]);
  EXPECT_EQ(MoveTicks(static_cast<int>(tested.moveTicks.size())), tested.moveTicks);
  while (walkerTable[0].column < 6 + static_cast<int32_t>(tested.ahead.size())) WalkerTick();
  EXPECT_EQ(walkerTable[0].stepPeriod, tested.periodAfterTiles);
  for (size_t i = 0; i < tested.ahead.size(); ++i) {
    EXPECT_EQ(stageMap.tiles[Cell(6 + static_cast<int32_t>(i), 5)], tested.ahead[i])
        << "speed tiles stay on the map";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tiles, SpeedTileTest,
    ::testing::Values(
        // The first move towards the slow tile still waits 1, every later move 3.
        SpeedCase{"NormalOntoSlow", STEP_NORMAL, {TILE_SLOW}, {2, 4, 8, 12, 16}, STEP_SLOW},
        SpeedCase{"SlowOntoFastBecomesNormal", STEP_SLOW, {TILE_FAST}, {2, 6, 8, 10}, STEP_NORMAL},
        SpeedCase{"NormalOntoFast", STEP_NORMAL, {TILE_FAST}, {2, 4, 5, 6, 7}, STEP_FAST},
        SpeedCase{"FastOntoFastStaysFast", STEP_FAST, {TILE_FAST}, {2, 3, 4}, STEP_FAST},
        SpeedCase{"SlowOverTwoFastBecomesFast", STEP_SLOW, {TILE_FAST, TILE_FAST}, {2, 6},
                  STEP_FAST},
        SpeedCase{"FastOntoSlow", STEP_FAST, {TILE_SLOW}, {2, 3, 7, 11}, STEP_SLOW}),
    CaseName());

TEST_F(WalkerTickTest, ClickBetweenTilesTurnsAtTheNextTile) {
  Place(0, 5, 5, 1, 0);
  Ticks(10);  // five moves: 10 pixels on the way to column 6
  ASSERT_EQ(walkerTable[0].offsetX, 10);
  SetNextDirection(0, 1);
  Ticks(21);  // tick 31: still on the way, still going right
  EXPECT_EQ(walkerTable[0].offsetX, 30);
  EXPECT_EQ(walkerTable[0].offsetY, 0);
  EXPECT_EQ(walkerTable[0].dirX, 1);
  WalkerTick();  // tick 32: arrives
  EXPECT_EQ(walkerTable[0].column, 6);
  EXPECT_EQ(walkerTable[0].nextDirY, 1) << "still pending on arrival";
  Ticks(2);  // the next due move takes the new direction
  EXPECT_EQ(walkerTable[0].dirX, 0);
  EXPECT_EQ(walkerTable[0].dirY, 1);
  EXPECT_EQ(walkerTable[0].nextDirX, 0);
  EXPECT_EQ(walkerTable[0].nextDirY, 0);
  EXPECT_EQ(walkerTable[0].offsetY, 2);
  EXPECT_EQ(walkerTable[0].column, 6);
}

TEST_F(WalkerTickTest, ClickFacingAWallTurnsBackAndStandsOneDueMove) {
  Place(0, 5, 5, 1, 0);
  Set(6, 4, WALL);  // above the tile it is heading for
  Ticks(10);
  SetNextDirection(0, -1);
  Ticks(22);  // arrived on column 6
  ASSERT_EQ(walkerTable[0].column, 6);
  ASSERT_EQ(walkerTable[0].offsetX, 0);
  Ticks(2);  // due move: takes up, meets the wall, turns down, stays
  EXPECT_EQ(walkerTable[0].dirX, 0);
  EXPECT_EQ(walkerTable[0].dirY, 1);
  EXPECT_EQ(walkerTable[0].offsetY, 0);
  EXPECT_EQ(walkerTable[0].row, 5);
  Ticks(1);
  EXPECT_EQ(walkerTable[0].offsetY, 0) << "waits as after a move";
  Ticks(1);  // next due move goes down
  EXPECT_EQ(walkerTable[0].offsetY, 2);
}

TEST_F(WalkerTickTest, ShutInOnBothSidesTurnsWithoutMoving) {
  Place(0, 5, 5, 1, 0);
  Set(4, 5, WALL);
  Set(6, 5, TILE_MARKER);
  for (int due = 0; due < 4; ++due) {
    Ticks(2);
    EXPECT_EQ(walkerTable[0].dirX, due % 2 == 0 ? -1 : 1) << "due move " << due;
    EXPECT_EQ(walkerTable[0].offsetX, 0);
    EXPECT_EQ(walkerTable[0].column, 5);
  }
}

struct EdgeCase {
  std::string name;
  int32_t column, row, dirX, dirY;
};
void PrintTo(const EdgeCase& tested, std::ostream* out) { *out << tested.name; }

class GridEdgeTest : public WalkerTickTest, public ::testing::WithParamInterface<EdgeCase> {};

// Off the grid is a wall: at the left and right edges the neighbouring row's cell (floor
// here) is not taken for the cell ahead, and above and below nothing outside the map is read.
TEST_P(GridEdgeTest, CellBeyondTheEdgeBlocks) {
  const EdgeCase& tested = GetParam();
  Place(0, tested.column, tested.row, tested.dirX, tested.dirY);
  Ticks(2);
  EXPECT_EQ(walkerTable[0].dirX, -tested.dirX);
  EXPECT_EQ(walkerTable[0].dirY, -tested.dirY);
  EXPECT_EQ(walkerTable[0].offsetX, 0);
  EXPECT_EQ(walkerTable[0].offsetY, 0);
  Ticks(2);
  EXPECT_EQ(walkerTable[0].offsetX, -2 * tested.dirX) << "walks back in";
  EXPECT_EQ(walkerTable[0].offsetY, -2 * tested.dirY);
}

INSTANTIATE_TEST_SUITE_P(Edges, GridEdgeTest,
                         ::testing::Values(EdgeCase{"Right", 19, 5, 1, 0},
                                           EdgeCase{"Left", 0, 5, -1, 0},
                                           EdgeCase{"Top", 7, 0, 0, -1},
                                           EdgeCase{"Bottom", 7, 12, 0, 1},
                                           EdgeCase{"RightOnTheLastRow", 19, 12, 1, 0},
                                           EdgeCase{"LeftOnTheFirstRow", 0, 0, -1, 0}),
                         CaseName());

TEST_F(WalkerTickTest, EveryOtherValueBlocks) {
  for (uint16_t value : {uint16_t{1}, uint16_t{3}, TILE_MARKER, uint16_t{119}, uint16_t{120},
                         uint16_t{65535}}) {
    ResetStageEntry();
    Set(6, 5, value);
    Place(0, 5, 5, 1, 0);
    Ticks(2);
    EXPECT_EQ(walkerTable[0].dirX, -1) << "value " << value;
    EXPECT_EQ(walkerTable[0].offsetX, 0) << "value " << value;
  }
}

TEST_F(WalkerTickTest, TwoWalkersAtOneItemTheLowerIndexTakesIt) {
  Place(1, 4, 5, 1, 0);
  Place(3, 6, 5, -1, 0);
  Set(5, 5, TILE_ITEM);
  WalkerTick();
  const TickResult tick = WalkerTick();
  EXPECT_EQ(tick.itemsTaken, 1);
  EXPECT_EQ(tick.takenCells[0], Cell(5, 5));
  EXPECT_EQ(tick.cleared, 0);
  EXPECT_EQ(stageMap.tiles[Cell(5, 5)], TILE_FLOOR);
  EXPECT_EQ(score, 100);
  EXPECT_EQ(itemsLeft, 9);
  EXPECT_EQ(walkerTable[1].offsetX, 2) << "the taker moves on";
  EXPECT_EQ(walkerTable[3].offsetX, -2) << "the other finds floor and moves on";
}

TEST_F(WalkerTickTest, TheLastItemEndsTheTick) {
  itemsLeft = 0;
  Place(0, 10, 10, 1, 0);
  Place(1, 4, 5, 1, 0);  // takes the item
  Place(2, 6, 5, -1, 0);  // at the same item, but later in the table
  Place(4, 10, 2, 0, 1);
  Set(5, 5, TILE_ITEM);
  WalkerTick();
  const TickResult tick = WalkerTick();
  EXPECT_EQ(tick.cleared, 1);
  EXPECT_EQ(tick.itemsTaken, 1);
  EXPECT_EQ(tick.takenCells[0], Cell(5, 5));
  EXPECT_EQ(score, 100);
  EXPECT_EQ(itemsLeft, -1);
  EXPECT_EQ(walkerTable[0].offsetX, 2) << "earlier walkers have moved";
  EXPECT_EQ(walkerTable[1].offsetX, 0) << "the taker stays on its tile";
  EXPECT_EQ(walkerTable[1].column, 4);
  EXPECT_EQ(walkerTable[2].offsetX, 0) << "later walkers are not visited";
  EXPECT_EQ(walkerTable[2].stepWait, 0);
  EXPECT_EQ(walkerTable[4].offsetY, 0);
  EXPECT_EQ(walkerTable[4].stepWait, 0);
}

TEST_F(WalkerTickTest, ItemsTakenBeforeTheLastAreReportedInWalkerOrder) {
  itemsLeft = 1;
  Place(0, 2, 2, 1, 0);
  Place(1, 2, 8, 0, -1);
  Set(3, 2, TILE_ITEM);
  Set(2, 7, TILE_ITEM);
  WalkerTick();
  const TickResult tick = WalkerTick();
  EXPECT_EQ(tick.itemsTaken, 2);
  EXPECT_EQ(tick.takenCells[0], Cell(3, 2));
  EXPECT_EQ(tick.takenCells[1], Cell(2, 7));
  EXPECT_EQ(tick.cleared, 1);
  EXPECT_EQ(score, 200);
}

TEST_F(WalkerTickTest, AStandingWalkerExaminesItsOwnCell) {
  Place(0, 5, 5, 0, 0);
  Set(5, 5, WALL);
  Ticks(6);
  EXPECT_EQ(walkerTable[0].column, 5);
  EXPECT_EQ(walkerTable[0].offsetX, 0);
  EXPECT_EQ(walkerTable[0].dirX, 0);
  EXPECT_EQ(walkerTable[0].dirY, 0);

  Set(5, 5, TILE_ITEM);
  Ticks(2);
  EXPECT_EQ(stageMap.tiles[Cell(5, 5)], TILE_FLOOR) << "it takes the item under it";
  EXPECT_EQ(score, 100);
  EXPECT_EQ(walkerTable[0].column, 5);
  EXPECT_EQ(walkerTable[0].offsetX, 0);
  EXPECT_EQ(walkerTable[0].offsetY, 0);

  SetNextDirection(1, 0);  // a click sets it going
  Ticks(2);
  EXPECT_EQ(walkerTable[0].offsetX, 2);
}

TEST_F(WalkerTickTest, EmptyRecordsAreNeverMovedOrTurned) {
  Walker& empty = walkerTable[3];
  empty.column = 5;
  empty.row = 5;
  empty.dirX = 1;
  const Walker before = empty;
  SetNextDirection(0, 1);
  Ticks(8);
  EXPECT_EQ(std::memcmp(&before, &walkerTable[3], sizeof before), 0);
}

TEST_F(WalkerTickTest, GiveDirectionSetsEveryUsedWalkersPendingVector) {
  struct Given {
    int32_t direction, dx, dy;
  };
  Place(0, 1, 1, 0, 0);
  Place(29, 2, 2, 0, 0);
  for (const Given& given : {Given{DIR_UP, 0, -1}, Given{DIR_DOWN, 0, 1}, Given{DIR_LEFT, -1, 0},
                             Given{DIR_RIGHT, 1, 0}}) {
    GiveDirection(given.direction);
    for (int32_t index : {0, 29}) {
      EXPECT_EQ(walkerTable[index].nextDirX, given.dx) << "direction " << given.direction;
      EXPECT_EQ(walkerTable[index].nextDirY, given.dy) << "direction " << given.direction;
    }
    EXPECT_EQ(walkerTable[5].nextDirX, 0);
    EXPECT_EQ(walkerTable[5].nextDirY, 0);
  }
}

struct PointerCase {
  std::string name;
  int32_t x, y;  // relative to the marker corner
  int32_t direction;
};
void PrintTo(const PointerCase& tested, std::ostream* out) { *out << tested.name; }

class DirectionChoiceTest : public ::testing::TestWithParam<PointerCase> {};

TEST_P(DirectionChoiceTest, PointerSideOfTheMarkerCorner) {
  const PointerCase& tested = GetParam();
  markerX = 288;
  markerY = 224;
  EXPECT_EQ(DirectionFromPointer(288 + tested.x, 224 + tested.y), tested.direction);
}

INSTANTIATE_TEST_SUITE_P(
    Pointer, DirectionChoiceTest,
    ::testing::Values(PointerCase{"TieBelowRight", 5, 5, DIR_DOWN},
                      PointerCase{"TieBelowLeft", -5, 5, DIR_DOWN},
                      PointerCase{"TieAboveRight", 5, -5, DIR_UP},
                      PointerCase{"TieAboveLeft", -5, -5, DIR_UP},
                      PointerCase{"JustRight", 1, 0, DIR_RIGHT},
                      PointerCase{"JustLeft", -1, 0, DIR_LEFT},
                      PointerCase{"OnTheCorner", 0, 0, DIR_DOWN},
                      PointerCase{"TenRightTenUp", 10, -10, DIR_UP},
                      PointerCase{"FarRightSlightlyUp", 200, -199, DIR_RIGHT},
                      PointerCase{"FarLeftSlightlyDown", -200, 199, DIR_LEFT},
                      PointerCase{"StraightUp", 0, -1, DIR_UP},
                      PointerCase{"ScreenCorner", -288, -224, DIR_LEFT}),
    CaseName());

}  // namespace
