// The stage's rules with their effects, on the headless display: the cursor, the click
// with its sound or its warning, the clock and the loss, the paced walker tick with its
// sounds, repaints and the clear, and a restart.
#include "game/walker_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "audio/sound_bank.h"
#include "draw/graphics.h"
#include "draw/support/display_fixture.h"
#include "game/pictures.h"
#include "game/screens.h"
#include "game/stage_files.h"
#include "game/support/place_walker.h"
#include "platform/core/page.h"
#include "platform/core/resources.h"
#include "shell/game_app.h"
#include "shell/input_state.h"
#include "shell/state.h"
#include "util/interval_timer.h"
#include "util/path_helpers.h"

namespace {

void NoScreen() {}

// A short PCM sound, so that a played slot can be seen playing.
std::string WaveFile() {
  const uint32_t samples = 2205;  // 100 ms at 22050 Hz, 8-bit mono
  std::string bytes = "RIFF";
  auto u32 = [&bytes](uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  auto u16 = [&bytes](uint16_t value) {
    bytes.push_back(static_cast<char>(value & 0xFF));
    bytes.push_back(static_cast<char>(value >> 8));
  };
  u32(36 + samples);
  bytes += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(22050);
  u32(22050);
  u16(1);
  u16(8);
  bytes += "data";
  u32(samples);
  for (uint32_t i = 0; i < samples; ++i) bytes.push_back(static_cast<char>(i % 20 < 10 ? 0x30 : 0xD0));
  return bytes;
}

void WriteDataFile(const char* name, const std::string& bytes) {
  std::FILE* file = OpenDataFile(name, "wb");
  ASSERT_NE(file, nullptr) << name;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

bool Playing(uint32_t slot) {
  DWORD status = 0;
  return soundBank.buffers[slot] != nullptr &&
         SUCCEEDED(soundBank.buffers[slot]->GetStatus(&status)) && (status & DSBSTATUS_PLAYING);
}

class StageRulesTest : public draw_test::DisplayFixture {
 protected:
  void SetUp() override {
    draw_test::DisplayFixture::SetUp();
    gameApp.SetHandler(STATE_STAGE, NoScreen);  // refused when the screens are linked: fine
    gameApp.SetHandler(STATE_CLEAR, NoScreen);
    gameApp.SetHandler(STATE_GAMEOVER, NoScreen);
    gameApp.currentState = STATE_STAGE;
    stateEntered = 0;
    leftButton = 0;
    rightButton = 0;
    score = 0;
    timeLeft = STAGE_SECONDS;
    std::memset(&stageMap, 0, sizeof stageMap);
    ResetStageEntry();
    itemsLeft = 10;
    CheckInterval(0, INTERVAL_RESET_ALL);

    WriteDataFile("get.wav", WaveFile());
    WriteDataFile("cursor.wav", WaveFile());
    ASSERT_EQ(soundBank.Init(reinterpret_cast<HWND>(1)), 1);
    ASSERT_EQ(soundBank.Load(SOUND_GET, "get.wav"), 1);
    ASSERT_EQ(soundBank.Load(SOUND_CURSOR, "cursor.wav"), 1);

    for (int32_t i = 0; i < TILE_PICTURES; ++i) ASSERT_EQ(graphics.CreateSurface(&TileSheet[i], 32, 32), 1);
    draw_test::Paint(TileSheet[TILE_FLOOR], [](int, int) { return uint8_t{4}; });
    ASSERT_EQ(graphics.CreateSurface(&stageSurface, 640, 480), 1);
    graphics.FillSurface(stageSurface, 9);
  }

  void TearDown() override {
    for (LPDIRECTDRAWSURFACE& picture : TileSheet) ReleaseSurface(&picture);
    ReleaseSurface(&stageSurface);
    for (IDirectSoundBuffer*& buffer : soundBank.buffers) {
      if (buffer != nullptr) buffer->Release();
      buffer = nullptr;
    }
    if (soundBank.primaryBuffer != nullptr) soundBank.primaryBuffer->Release();
    soundBank.primaryBuffer = nullptr;
    if (soundBank.directSound != nullptr) soundBank.directSound->Release();
    soundBank.directSound = nullptr;
    for (HCURSOR& cursor : directionCursors) cursor = nullptr;
    draw_test::DisplayFixture::TearDown();
  }
};

TEST_F(StageRulesTest, CursorFollowsThePointersSideOfTheMarker) {
  // A plain black 32 x 32 cursor under the program's own module.
  const lockstep::platform::PointerImage image{32, 32, 0, 0, std::vector<uint32_t>(32 * 32, 0xFF000000)};
  HMODULE program = GetModuleHandleA(nullptr);
  for (int id = 0; id < 4; ++id) {
    ASSERT_TRUE(lockstep::platform::RegisterCursorResource(program, 9103 + id, image));
    directionCursors[id] = LoadCursorA(program, MAKEINTRESOURCEA(9103 + id));
    ASSERT_NE(directionCursors[id], nullptr);
  }
  markerX = 320;
  markerY = 224;
  struct Pointer {
    int32_t x, y, direction;
  };
  for (const Pointer& pointer : {Pointer{330, 214, DIR_UP}, Pointer{320, 224, DIR_DOWN},
                                 Pointer{100, 230, DIR_LEFT}, Pointer{321, 224, DIR_RIGHT}}) {
    mouseX = pointer.x;
    mouseY = pointer.y;
    UpdateDirectionCursor();
    EXPECT_EQ(cursorDirection, pointer.direction) << pointer.x << "," << pointer.y;
    EXPECT_EQ(SetCursor(directionCursors[0]), directionCursors[pointer.direction])
        << "the hand of the direction is shown";
  }
}

TEST_F(StageRulesTest, AClickSpendsOneTurnsEveryWalkerAndSounds) {
  Place(0, 3, 3, 1, 0);
  Place(4, 6, 6, 0, 1);
  clicksLeft = 2;
  cursorDirection = DIR_LEFT;
  ApplyClickRule();
  EXPECT_EQ(clicksLeft, 2) << "no click: nothing";
  EXPECT_FALSE(Playing(SOUND_CURSOR));

  leftButton = 1;
  ApplyClickRule();
  EXPECT_EQ(leftButton, 0) << "a held button counts once";
  EXPECT_EQ(clicksLeft, 1);
  EXPECT_TRUE(Playing(SOUND_CURSOR));
  for (int32_t index : {0, 4}) {
    EXPECT_EQ(walkerTable[index].nextDirX, -1);
    EXPECT_EQ(walkerTable[index].nextDirY, 0);
    EXPECT_EQ(walkerTable[index].dirX, index == 0 ? 1 : 0) << "taken at the next tile";
  }
  EXPECT_EQ(walkerTable[1].nextDirX, 0) << "empty records are left alone";

  ApplyClickRule();
  EXPECT_EQ(clicksLeft, 1) << "the button was consumed";
}

TEST_F(StageRulesTest, AClickSoundsEvenWithoutWalkers) {
  clicksLeft = 1;
  leftButton = 1;
  ApplyClickRule();
  EXPECT_EQ(clicksLeft, 0);
  EXPECT_TRUE(Playing(SOUND_CURSOR));
}

TEST_F(StageRulesTest, NoClicksLeftWarnsAndChangesNothingElse) {
  Place(0, 3, 3, 1, 0);
  walkerTable[0].offsetX = 6;
  clicksLeft = 0;
  cursorDirection = DIR_UP;
  leftButton = 1;
  Walker before[MAX_WALKERS];
  std::memcpy(before, walkerTable, sizeof before);
  const StageMap mapBefore = stageMap;
  ::testing::internal::CaptureStderr();
  ApplyClickRule();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("messagebox: \xe3\x83\xa1\xe3\x83\x83\xe3\x82\xbb\xe3\x83\xbc\xe3\x82\xb8: "
                      "\xe6\xae\x8b\xe3\x82\x8a\xe3\x82\xaf\xe3\x83\xaa\xe3\x83\x83\xe3\x82\xaf"
                      "\xe5\x9b\x9e\xe6\x95\xb0\xe3\x81\x8c\xe3\x81\x82\xe3\x82\x8a\xe3\x81\xbe"
                      "\xe3\x81\x9b\xe3\x82\x93\xe3\x80\x82"),
            std::string::npos)
      << said;  // "メッセージ: 残りクリック回数がありません。"
  EXPECT_NE(said.find("\xe7\xa7\xbb\xe5\x8b\x95\xe3\x81\xa7\xe3\x81\x8d\xe3\x81\xbe\xe3\x81\x9b"
                      "\xe3\x82\x93\xe3\x80\x82"),
            std::string::npos)
      << said;  // "移動できません。"
  EXPECT_NE(said.find("\xe5\x8f\xb3\xe3\x82\xaf\xe3\x83\xaa\xe3\x83\x83\xe3\x82\xaf\xe3\x81\xa7"
                      "\xe3\x82\x84\xe3\x82\x8a\xe7\x9b\xb4\xe3\x81\x97\xe3\x81\xa6\xe3\x81\x8f"
                      "\xe3\x81\xa0\xe3\x81\x95\xe3\x81\x84\xe3\x80\x82"),
            std::string::npos)
      << said;  // "右クリックでやり直してください。"
  EXPECT_EQ(leftButton, 0) << "the click is consumed";
  EXPECT_EQ(clicksLeft, 0);
  EXPECT_EQ(timeLeft, STAGE_SECONDS);
  EXPECT_EQ(std::memcmp(before, walkerTable, sizeof before), 0);
  EXPECT_EQ(std::memcmp(&mapBefore, &stageMap, sizeof stageMap), 0);
  EXPECT_FALSE(Playing(SOUND_CURSOR));
  EXPECT_EQ(gameApp.currentState, STATE_STAGE);
  EXPECT_EQ(stateEntered, 0);
}

TEST_F(StageRulesTest, TheClockCountsFiftyToZeroAndLosesOneTickLater) {
  Sleep(999);
  ApplyClockRule();
  EXPECT_EQ(timeLeft, 50) << "not a second yet";
  for (int32_t shown = 49; shown >= 0; --shown) {
    Sleep(1000);
    ApplyClockRule();
    ApplyClockRule();  // once per second, however often asked
    ASSERT_EQ(timeLeft, shown);
    ASSERT_EQ(gameApp.currentState, STATE_STAGE) << "at " << shown;
    ASSERT_EQ(stateEntered, 0);
  }
  Sleep(1000);
  ApplyClockRule();
  EXPECT_EQ(timeLeft, -1);
  EXPECT_EQ(gameApp.currentState, STATE_GAMEOVER);
  EXPECT_EQ(stateEntered, 1);
}

TEST_F(StageRulesTest, WalkerTicksComeEvery10Milliseconds) {
  Place(0, 3, 3, 1, 0);
  Sleep(10);
  StepWalkers();  // tick 1: waits
  StepWalkers();  // too soon
  Sleep(9);
  StepWalkers();
  EXPECT_EQ(walkerTable[0].offsetX, 0);
  Sleep(1);
  StepWalkers();  // tick 2: moves
  EXPECT_EQ(walkerTable[0].offsetX, 2);
  Sleep(100);
  StepWalkers();  // late: one tick, not ten
  StepWalkers();
  EXPECT_EQ(walkerTable[0].offsetX, 2);
  Sleep(10);
  StepWalkers();
  EXPECT_EQ(walkerTable[0].offsetX, 4);
}

TEST_F(StageRulesTest, ATakenItemSoundsAndIsRepaintedWithFloor) {
  Place(0, 3, 3, 1, 0);
  stageMap.tiles[3 * MAP_COLUMNS + 4] = TILE_ITEM;
  itemsLeft = 1;
  for (int tick = 0; tick < 2; ++tick) {
    Sleep(10);
    StepWalkers();
  }
  EXPECT_EQ(score, 100);
  EXPECT_EQ(itemsLeft, 0);
  EXPECT_TRUE(Playing(SOUND_GET));
  const draw_test::Picture picture = draw_test::ReadPicture(stageSurface);
  EXPECT_EQ(picture.At(4 * 32, 64 + 3 * 32), 4);
  EXPECT_EQ(picture.At(4 * 32 + 31, 64 + 3 * 32 + 31), 4);
  EXPECT_EQ(picture.At(3 * 32 + 31, 64 + 3 * 32), 9);
  EXPECT_EQ(gameApp.currentState, STATE_STAGE);
  EXPECT_EQ(stateEntered, 0);
}

TEST_F(StageRulesTest, TheLastItemClearsTheStage) {
  Place(0, 3, 3, 1, 0);
  stageMap.tiles[3 * MAP_COLUMNS + 4] = TILE_ITEM;
  itemsLeft = 0;
  for (int tick = 0; tick < 2; ++tick) {
    Sleep(10);
    StepWalkers();
  }
  EXPECT_EQ(gameApp.currentState, STATE_CLEAR);
  EXPECT_EQ(stateEntered, 1);
  EXPECT_TRUE(Playing(SOUND_GET));
  EXPECT_EQ(draw_test::ReadPicture(stageSurface).At(4 * 32 + 5, 64 + 3 * 32 + 5), 4);
  EXPECT_EQ(walkerTable[0].offsetX, 0);
}

// The clock loses the stage and, later in the same pass, the walkers take the last item:
// the clear stands.
TEST_F(StageRulesTest, AClearInThePassOfTheLossStands) {
  Place(0, 3, 3, 1, 0);
  walkerTable[0].stepWait = 0;
  stageMap.tiles[3 * MAP_COLUMNS + 4] = TILE_ITEM;
  itemsLeft = 0;
  timeLeft = 0;
  Sleep(1000);
  ApplyClockRule();
  ASSERT_EQ(gameApp.currentState, STATE_GAMEOVER);
  StepWalkers();
  EXPECT_EQ(gameApp.currentState, STATE_CLEAR);
  EXPECT_EQ(stateEntered, 1);
  EXPECT_EQ(timeLeft, -1) << "what the stage-clear screen gets to see";
}

// A restart reads both files again: the items come back, the walkers start over and the
// score keeps what the abandoned attempt earned.
TEST_F(StageRulesTest, RestartKeepsTheScoreAndPutsTheItemsBack) {
  std::string map(789, '\0');
  map.resize(1309, '\0');
  const int items[3] = {3 * MAP_COLUMNS + 4, 3 * MAP_COLUMNS + 5, 3 * MAP_COLUMNS + 6};
  for (int cell : items) map[789 + 2 * static_cast<size_t>(cell)] = TILE_ITEM;
  map[789 + 2 * (5 * MAP_COLUMNS + 10)] = TILE_MARKER;
  WriteDataFile("Stage02.mpd", map);
  WriteDataFile("CharPos02.dat", "0005\n0021\n0003\n0003\n0001\n0000\n\n");
  stageNumber = 2;
  ResetStageEntry();
  ASSERT_EQ(ReadStageMap(), 1);
  ASSERT_EQ(ReadWalkers(), 1);
  ASSERT_EQ(itemsLeft, 2);
  clicksLeft = 3;  // two clicks spent
  while (walkerTable[0].column < 6) WalkerTick();
  ASSERT_EQ(score, 300);
  ASSERT_EQ(itemsLeft, -1);

  ResetStageEntry();
  ASSERT_EQ(ReadStageMap(), 1);
  ASSERT_EQ(ReadWalkers(), 1);
  EXPECT_EQ(score, 300);
  for (int cell : items) EXPECT_EQ(stageMap.tiles[cell], TILE_ITEM) << cell;
  EXPECT_EQ(itemsLeft, 2);
  EXPECT_EQ(clicksLeft, 5);
  EXPECT_EQ(walkerTable[0].column, 3);
  EXPECT_EQ(walkerTable[0].offsetX, 0);
  EXPECT_EQ(walkerTable[0].stepWait, 1);
}

}  // namespace
