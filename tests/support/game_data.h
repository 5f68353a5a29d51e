// A small game for whole-game runs: the data archive (Data.dat) that the tests write with
// the project's own archive writer, holding a picture sheet, five stages, tiny sounds and
// tunes and an ending text, each part replaceable by a test.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lockstep::testing {

// The picture sheet's colours as shots show them (0xRRGGBB). Palette index 0 is black,
// the tiles' transparent colour; index 255 is white, the font's transparent colour and
// the status strip's.
constexpr uint32_t kSheetBlack = 0x000000;
constexpr uint32_t kSheetWhite = 0xFFFFFF;
constexpr uint32_t kFloorColour = 0x306030;
constexpr uint32_t kWallColour = 0x808080;
constexpr uint32_t kWallEdgeColour = 0x505050;
constexpr uint32_t kSlowColour = 0x3050C0;
constexpr uint32_t kItemColour = 0xF0D020;
constexpr uint32_t kFastColour = 0xE08020;
constexpr uint32_t kMarkerColour = 0xC040C0;
constexpr uint32_t kGlyphColour = 0x101060;
constexpr uint32_t kTitleColour = 0x102040;
constexpr uint32_t kTitleTextColour = 0xF0F0A0;

// The walkers' eight pictures start at sheet picture 20. Each is a figure on black whose
// middle pixel (16, 16) has its own colour: down, up, left, right, two frames each.
constexpr int32_t kWalkerSprite = 20;
extern const uint32_t kWalkerColours[8];

// Tile values of the test stages (the game's own meanings: 0 floor, 2 slow, 7 item,
// 8 fast, 10 marker; 1 is a wall).
constexpr uint16_t kFloor = 0, kWall = 1, kSlow = 2, kItem = 7, kFast = 8, kMarker = 10;

struct WalkerStart {
  int sprite = kWalkerSprite;
  int column = 0;
  int row = 0;
  int dirX = 0;
  int dirY = 0;
};

struct StageData {
  std::vector<uint16_t> tiles;  // 260 cells, row-major
  int clicks = 10;
  std::vector<WalkerStart> walkers;
};

// A 20 x 13 grid walled all round, the marker in the middle at (10, 6).
std::vector<uint16_t> WalledMap();
inline void SetCell(StageData& stage, int column, int row, uint16_t value) {
  stage.tiles[static_cast<size_t>(row) * 20 + column] = value;
}

// The stage file "StageNN.mpd" and the walker file "CharPosNN.dat" of a stage.
std::string StageMapFile(const StageData& stage);
std::string WalkerFile(const StageData& stage);

// A stage that one walker clears on its first tick: it stands at (1, 1) facing the only
// item, at (2, 1).
StageData QuickClearStage();
// A roomy stage: three items, a slow and a fast tile, and walkers going every way.
StageData RoomyStage();

struct GameData {
  std::vector<StageData> stages;  // stage 1 first; up to five
  std::string ending = "THE WALKERS ARE HOME\nTHANK YOU FOR PLAYING\n";
  bool withImage = true;
  bool withSounds = true;
  bool withMusic = true;
  // Entries of the test's own, packed ahead of the game's.
  std::vector<std::pair<std::string, std::string>> firstEntries;
};

// Five roomy stages and the default ending.
GameData DefaultGameData();

// The sheet as a player's Image.bmp: 640 x 720, 8 bits, 256 colours, black at index 0 and
// white at 255. False when the picture could not be written (a test failure says why).
bool WriteSheetBmp(const std::string& path);

// Writes the whole archive at path (a host path). False with the reason in error.
bool WriteGameArchive(const std::string& path, const GameData& data, std::string& error);

}  // namespace lockstep::testing
