#include "support/game_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "support/bmp_files.h"
#include "util/volume_writer.h"

namespace lockstep::testing {

const uint32_t kWalkerColours[8] = {0xFF4040, 0xFF9090, 0x40E040, 0x90F090,
                                    0x4070FF, 0x90B0FF, 0xE0E040, 0xF0F0C0};

namespace {

constexpr int kSheetWidth = 640;
constexpr int kSheetHeight = 720;
constexpr int kFontTop = 192;
constexpr int kTitleTop = 240;

// 5 x 7 letters and digits, for the font strip and the title.
const std::map<char, const char*>& Letters() {
  static const std::map<char, const char*> letters = {
      {'A', ".###.#...##...#######...##...##...#"}, {'B', "####.#...#####.#...##...##...#####."},
      {'C', ".#####....#....#....#....#.....####"},  {'D', "####.#...##...##...##...##...#####."},
      {'E', "######....####.#....#....#....#####"},  {'F', "######....####.#....#....#....#...."},
      {'G', ".#####....#....#..###...##...#.####"},  {'H', "#...##...#######...##...##...##...#"},
      {'I', "#####..#....#....#....#....#..#####"},  {'J', "....#....#....#....#....##...#.###."},
      {'K', "#...##..#.###..#..#.#...##...##...#"},  {'L', "#....#....#....#....#....#....#####"},
      {'M', "#...###.###.#.##...##...##...##...#"},  {'N', "#...###..##.#.##..###...##...##...#"},
      {'O', ".###.#...##...##...##...##...#.###."},  {'P', "####.#...##...#####.#....#....#...."},
      {'Q', ".###.#...##...##...##.#.##..#..##.#"},  {'R', "####.#...##...#####.#..#.#...##...#"},
      {'S', ".#####.....###.....#....#....#####."},  {'T', "#####..#....#....#....#....#....#.."},
      {'U', "#...##...##...##...##...##...#.###."},  {'V', "#...##...##...##...#.#.#..#.#...#.."},
      {'W', "#...##...##...##...##.#.###.###...#"},  {'X', "#...#.#.#...#...#.#.#...##...##...#"},
      {'Y', "#...#.#.#...#....#....#....#....#.."},  {'Z', "#####....#...#...#...#...#....#####"},
      {'0', ".###.#..###.#.###..##...##...#.###."},  {'1', "..#...##....#....#....#....#...###."},
      {'2', ".###.#...#....#...#...#...#...#####"},  {'3', "####.....#....#.###.....#....#####."},
      {'4', "#...##...##...######....#....#....#"},  {'5', "######....####.....#....#....#####."},
      {'6', ".###.#....####.#...##...##...#.###."},  {'7', "#####....#...#...#...#....#....#..."},
      {'8', ".###.#...##...#.###.#...##...#.###."},  {'9', ".###.#...##...#.####....#....#.###."},
  };
  return letters;
}

class Sheet {
 public:
  Sheet() : picture_{kSheetWidth, kSheetHeight, std::vector<uint32_t>(kSheetWidth * kSheetHeight, 0)} {}
  void Fill(int x, int y, int w, int h, uint32_t colour) {
    for (int j = y; j < y + h; ++j) {
      for (int i = x; i < x + w; ++i) picture_.pixels[static_cast<size_t>(j) * kSheetWidth + i] = colour;
    }
  }
  // A 5 x 7 character drawn with cells of scale pixels.
  void Text(int x, int y, int scale, const std::string& text, uint32_t colour) {
    for (char ch : text) {
      auto found = Letters().find(ch);
      if (found != Letters().end()) {
        for (int row = 0; row < 7; ++row) {
          for (int column = 0; column < 5; ++column) {
            if (found->second[row * 5 + column] == '#') Fill(x + column * scale, y + row * scale, scale, scale, colour);
          }
        }
      }
      x += 6 * scale;
    }
  }
  RgbPicture& Picture() { return picture_; }

 private:
  RgbPicture picture_;
};

void DrawTile(Sheet& sheet, int index, const std::vector<uint32_t>& fillers) {
  int x = 32 * (index % 20), y = 32 * (index / 20);
  switch (index) {
    case 0:
      sheet.Fill(x, y, 32, 32, kFloorColour);
      return;
    case 1:
      sheet.Fill(x, y, 32, 32, kWallEdgeColour);
      sheet.Fill(x + 2, y + 2, 28, 28, kWallColour);
      return;
    case 2:
      sheet.Fill(x, y, 32, 32, kSlowColour);
      return;
    case 7:
      sheet.Fill(x, y, 32, 32, kFloorColour);
      sheet.Fill(x + 8, y + 8, 16, 16, kItemColour);
      return;
    case 8:
      sheet.Fill(x, y, 32, 32, kFastColour);
      return;
    case 10:
      sheet.Fill(x, y, 32, 32, kMarkerColour);
      sheet.Fill(x + 14, y + 4, 4, 24, kSheetWhite);
      sheet.Fill(x + 4, y + 14, 24, 4, kSheetWhite);
      return;
    default:
      break;
  }
  if (index >= kWalkerSprite && index < kWalkerSprite + 8) {
    // A figure on black: body in its picture's colour, eyes towards its way.
    int picture = index - kWalkerSprite;
    uint32_t colour = kWalkerColours[picture];
    sheet.Fill(x + 8, y + 6, 16, 22, colour);
    sheet.Fill(x + (picture % 2 == 0 ? 8 : 14), y + 28, 4, 4, colour);  // a stepping foot
    int direction = picture / 2;  // down, up, left, right
    int eyeX = direction == 2 ? 9 : direction == 3 ? 19 : 12;
    int eyeY = direction == 1 ? 7 : 10;
    if (direction != 1) {
      sheet.Fill(x + eyeX, y + eyeY, 3, 3, kSheetWhite);
      if (direction == 0) sheet.Fill(x + eyeX + 6, y + eyeY, 3, 3, kSheetWhite);
    }
    return;
  }
  sheet.Fill(x, y, 32, 32, fillers[static_cast<size_t>(index) % fillers.size()]);
}

// 256 distinct colours: black first, white last, the named ones, then fillers.
std::vector<uint32_t> PaletteColours(std::vector<uint32_t>& fillers) {
  std::vector<uint32_t> named = {kSheetBlack,   kFloorColour,  kWallColour,      kWallEdgeColour, kSlowColour,
                                 kItemColour,   kFastColour,   kMarkerColour,    kGlyphColour,    kTitleColour,
                                 kTitleTextColour};
  named.insert(named.end(), std::begin(kWalkerColours), std::end(kWalkerColours));
  std::set<uint32_t> used(named.begin(), named.end());
  used.insert(kSheetWhite);
  std::vector<uint32_t> colours = named;
  for (uint32_t i = 0; colours.size() < 255; ++i) {
    uint32_t candidate = ((i * 7 + 3) & 0xFF) << 16 | ((i * 13 + 40) & 0xFF) << 8 | ((i * 29 + 90) & 0xFF);
    if (used.insert(candidate).second) {
      colours.push_back(candidate);
      fillers.push_back(candidate);
    }
  }
  colours.push_back(kSheetWhite);
  return colours;
}

// The converter orders the colour table as it likes: swap entries (and remap every pixel)
// so that black is index 0 and white index 255, where the game looks for them.
bool PutBlackAndWhiteInPlace(const std::string& path) {
  std::string bytes = ReadBytes(path);
  if (bytes.size() < 54 || FieldU16(bytes, 28) != 8) {
    ADD_FAILURE() << path << " is not an 8-bit bitmap";
    return false;
  }
  std::vector<uint32_t> table = ColourTable(bytes);
  if (table.size() != 256) {
    ADD_FAILURE() << path << " has " << table.size() << " colours, not 256";
    return false;
  }
  size_t tableOffset = 14 + FieldU32(bytes, 14);
  size_t dataOffset = FieldU32(bytes, 10);
  auto swap = [&](uint8_t a, uint8_t b) {
    if (a == b) return;
    for (int k = 0; k < 4; ++k) std::swap(bytes[tableOffset + a * 4u + k], bytes[tableOffset + b * 4u + k]);
    std::swap(table[a], table[b]);
    for (size_t i = dataOffset; i < dataOffset + static_cast<size_t>(kSheetWidth) * kSheetHeight; ++i) {
      uint8_t value = static_cast<uint8_t>(bytes[i]);
      if (value == a) bytes[i] = static_cast<char>(b);
      else if (value == b) bytes[i] = static_cast<char>(a);
    }
  };
  for (uint32_t i = 0; i < 256; ++i) {
    if (table[i] == kSheetBlack) {
      swap(static_cast<uint8_t>(i), 0);
      break;
    }
  }
  for (uint32_t i = 0; i < 256; ++i) {
    if (table[i] == kSheetWhite) {
      swap(static_cast<uint8_t>(i), 255);
      break;
    }
  }
  if (table[0] != kSheetBlack || table[255] != kSheetWhite) {
    ADD_FAILURE() << path << ": black or white missing from the colour table";
    return false;
  }
  WriteBytes(path, bytes);
  return true;
}

// A canonical 44-byte-header PCM WAV: 8-bit mono, 11025 Hz, a short square wave.
std::string WaveFile(int frames, int period) {
  std::string samples;
  for (int i = 0; i < frames; ++i) samples += static_cast<char>((i / (period / 2)) % 2 ? 0xA0 : 0x60);
  auto u32 = [](uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
  };
  auto u16 = [](uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; };
  return "RIFF" + u32(36 + static_cast<uint32_t>(samples.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) +
         u32(11025) + u32(11025) + u16(1) + u16(8) + "data" + u32(static_cast<uint32_t>(samples.size())) + samples;
}

// A one-track Standard MIDI File: a few notes on a piano, then the track's end.
std::string MidiFile(int firstKey) {
  std::string track;
  for (int i = 0; i < 4; ++i) {
    track += std::string{0x00, static_cast<char>(0x90), static_cast<char>(firstKey + 2 * i), 0x60};
    track += std::string{0x60, static_cast<char>(0x80), static_cast<char>(firstKey + 2 * i), 0x00};
  }
  track += std::string{0x00, static_cast<char>(0xFF), 0x2F, 0x00};
  auto u32be = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  std::string header = std::string("MThd") + u32be(6) + std::string{0, 0, 0, 1, 0, 96};
  return header + "MTrk" + u32be(static_cast<uint32_t>(track.size())) + track;
}

VolumeSource Source(const std::string& name, const std::string& bytes) {
  return VolumeSource{name, std::vector<unsigned char>(bytes.begin(), bytes.end())};
}

}  // namespace

std::vector<uint16_t> WalledMap() {
  std::vector<uint16_t> tiles(260, kFloor);
  for (int c = 0; c < 20; ++c) tiles[c] = tiles[12 * 20 + c] = kWall;
  for (int r = 0; r < 13; ++r) tiles[r * 20] = tiles[r * 20 + 19] = kWall;
  tiles[6 * 20 + 10] = kMarker;
  return tiles;
}

std::string StageMapFile(const StageData& stage) {
  std::string bytes(789, '\0');
  for (uint16_t value : stage.tiles) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
  }
  return bytes;
}

std::string WalkerFile(const StageData& stage) {
  char line[64];
  std::snprintf(line, sizeof(line), "%04d\n", stage.clicks);
  std::string text = line;
  for (const WalkerStart& w : stage.walkers) {
    std::snprintf(line, sizeof(line), "%04d\n%04d\n%04d\n%04d\n%04d\n\n", w.sprite, w.column, w.row, w.dirX, w.dirY);
    text += line;
  }
  return text;
}

StageData QuickClearStage() {
  StageData stage;
  stage.tiles = WalledMap();
  SetCell(stage, 2, 1, kItem);
  stage.walkers = {WalkerStart{kWalkerSprite, 1, 1, 1, 0}};
  return stage;
}

StageData RoomyStage() {
  StageData stage;
  stage.tiles = WalledMap();
  SetCell(stage, 15, 3, kItem);
  SetCell(stage, 4, 9, kItem);
  SetCell(stage, 16, 10, kItem);
  SetCell(stage, 7, 3, kSlow);
  SetCell(stage, 12, 9, kFast);
  for (int r = 2; r <= 4; ++r) SetCell(stage, 5, r, kWall);
  stage.clicks = 12;
  stage.walkers = {WalkerStart{kWalkerSprite, 2, 2, 1, 0}, WalkerStart{kWalkerSprite, 17, 4, -1, 0},
                   WalkerStart{kWalkerSprite, 8, 10, 0, -1}, WalkerStart{kWalkerSprite, 14, 7, 0, 1},
                   WalkerStart{kWalkerSprite, 3, 6, 0, 0}};
  return stage;
}

GameData DefaultGameData() {
  GameData data;
  for (int i = 0; i < 5; ++i) data.stages.push_back(RoomyStage());
  return data;
}

bool WriteSheetBmp(const std::string& path) {
  std::vector<uint32_t> fillers;
  std::vector<uint32_t> colours = PaletteColours(fillers);
  Sheet sheet;
  for (int i = 0; i < 120; ++i) DrawTile(sheet, i, fillers);
  // The font strip: letters, then digits, dark on white.
  sheet.Fill(0, kFontTop, kSheetWidth, 48, kSheetWhite);
  for (int i = 0; i < 26; ++i) sheet.Text(24 * i + 2, kFontTop + 2, 3, std::string(1, static_cast<char>('A' + i)), kGlyphColour);
  for (int i = 0; i < 10; ++i) sheet.Text(24 * i + 2, kFontTop + 26, 3, std::string(1, static_cast<char>('0' + i)), kGlyphColour);
  // The title, with every colour of the palette in a strip along its foot.
  sheet.Fill(0, kTitleTop, kSheetWidth, 480, kTitleColour);
  sheet.Text(80, kTitleTop + 120, 10, "LOCKSTEP", kTitleTextColour);
  sheet.Text(152, kTitleTop + 300, 4, "CLICK TO START", kSheetWhite);
  for (size_t i = 0; i < colours.size(); ++i) {
    sheet.Fill(static_cast<int>(i * 640 / colours.size()), kTitleTop + 464, 3, 16, colours[i]);
  }
  return WriteBmp(path, sheet.Picture(), BmpKind::Indexed) && PutBlackAndWhiteInPlace(path);
}

bool WriteGameArchive(const std::string& path, const GameData& data, std::string& error) {
  std::vector<VolumeSource> sources;
  for (const auto& [name, bytes] : data.firstEntries) sources.push_back(Source(name, bytes));
  if (data.withImage) {
    std::string bmp = path + ".Image.bmp";
    if (!WriteSheetBmp(bmp)) {
      error = "the picture sheet could not be written";
      return false;
    }
    sources.push_back(Source("Image.bmp", ReadBytes(bmp)));
    std::remove(bmp.c_str());
  }
  for (size_t i = 0; i < data.stages.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "Stage%02d.mpd", static_cast<int>(i + 1));
    sources.push_back(Source(name, StageMapFile(data.stages[i])));
    std::snprintf(name, sizeof(name), "CharPos%02d.dat", static_cast<int>(i + 1));
    sources.push_back(Source(name, WalkerFile(data.stages[i])));
  }
  if (data.withSounds) {
    const char* names[] = {"press.wav", "get.wav", "cursor.wav", "gameover.wav"};
    for (int i = 0; i < 4; ++i) sources.push_back(Source(names[i], WaveFile(400 + 200 * i, 10 + 4 * i)));
  }
  if (data.withMusic) {
    const char* names[] = {"Title.mid", "GameOver.mid", "Clear.mid", "Ending.mid", "Stage01.mid"};
    for (int i = 0; i < 5; ++i) sources.push_back(Source(names[i], MidiFile(60 + i)));
  }
  sources.push_back(Source("Ending.dat", data.ending));
  return WriteVolumeFile(path.c_str(), sources, error);
}

}  // namespace lockstep::testing
