// The stage sources' reader and the writer of the game's two stage files.
#include "stages.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace stage_data {

namespace {

struct Named {
  char character;
  int tile;
};

constexpr Named kLegend[] = {
    {'.', TILE_FLOOR}, {'#', 1}, {'s', TILE_SLOW}, {'B', 3}, {'R', 4}, {'P', 5}, {'C', 6}, {'*', TILE_ITEM},
    {'f', TILE_FAST}, {'T', 9}, {'M', TILE_MARKER}, {'W', 11}, {'K', 12}, {'H', 13}, {'X', 14}, {'&', 39},
};

std::string At(const std::string& name, int line) { return name + ":" + std::to_string(line) + ": "; }

// Blank lines and comments ("//" first on the line: '#' is the wall).
bool Skipped(const std::string& line) {
  size_t first = line.find_first_not_of(" \t");
  return first == std::string::npos || line.compare(first, 2, "//") == 0;
}

// The line's words, split at spaces and tabs.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

// A whole number (an optional '-' and at most four digits), or false.
bool Number(const std::string& word, int& value) {
  size_t start = !word.empty() && word[0] == '-' ? 1 : 0;
  if (word.size() == start || word.size() - start > 4) return false;
  for (size_t i = start; i < word.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(word[i]))) return false;
  }
  value = std::stoi(word);
  return true;
}

void AppendNumber(std::vector<unsigned char>& out, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d\n", value);
  for (const char* p = text; *p; ++p) out.push_back(static_cast<unsigned char>(*p));
}

}  // namespace

int TileOfCharacter(char c) {
  for (const Named& named : kLegend) {
    if (named.character == c) return named.tile;
  }
  if (c >= 'a' && c <= 'z' && c != 'f' && c != 's') {
    int tile = 15 + (c - 'a');
    if (c > 'f') --tile;
    if (c > 's') --tile;
    return tile;
  }
  return -1;
}

bool ParseStage(const std::string& text, const std::string& sourceName, Stage& stage, std::string& error) {
  stage = Stage();
  std::istringstream in(text);
  std::string line;
  int lineNumber = 0;
  int gridRows = 0;
  bool haveClicks = false;
  int markers = 0;
  int items = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Skipped(line)) continue;
    const std::string at = At(sourceName, lineNumber);
    if (gridRows < MAP_ROWS) {
      if (line.size() != MAP_COLUMNS) {
        error = at + "grid row " + std::to_string(gridRows) + " has " + std::to_string(line.size()) +
                " characters, not 20";
        return false;
      }
      for (int column = 0; column < MAP_COLUMNS; ++column) {
        int tile = TileOfCharacter(line[static_cast<size_t>(column)]);
        if (tile < 0) {
          error = at + "unknown grid character '" + line.substr(static_cast<size_t>(column), 1) + "' in column " +
                  std::to_string(column);
          return false;
        }
        if (tile == TILE_MARKER) ++markers;
        if (tile == TILE_ITEM) ++items;
        stage.tiles[gridRows * MAP_COLUMNS + column] = static_cast<uint16_t>(tile);
      }
      ++gridRows;
      continue;
    }
    std::vector<std::string> words = Words(line);
    if (words[0] == "clicks") {
      int clicks = 0;
      if (haveClicks) {
        error = at + "a second clicks line";
        return false;
      }
      if (words.size() != 2 || !Number(words[1], clicks) || clicks < 0) {
        error = at + "clicks takes one number, 0..9999";
        return false;
      }
      stage.clicks = clicks;
      haveClicks = true;
    } else if (words[0] == "walker") {
      if (!haveClicks) {
        error = at + "the clicks line comes before the walkers";
        return false;
      }
      StageWalker walker;
      if (words.size() != 6 || !Number(words[1], walker.sprite) || !Number(words[2], walker.column) ||
          !Number(words[3], walker.row) || !Number(words[4], walker.dirX) || !Number(words[5], walker.dirY)) {
        error = at + "walker takes five numbers: sprite, column, row, dirX, dirY";
        return false;
      }
      if (stage.walkers.size() >= static_cast<size_t>(MAX_WALKERS)) {
        error = at + "more than 30 walkers";
        return false;
      }
      if (walker.sprite < FIRST_WALKER_SPRITE || walker.sprite > LAST_WALKER_SPRITE ||
          (walker.sprite - FIRST_WALKER_SPRITE) % WALKER_SET_SIZE != 0) {
        error = at + "walker sprite " + std::to_string(walker.sprite) + " is not a walker set (40, 48, ..., 112)";
        return false;
      }
      if (walker.column < 0 || walker.column >= MAP_COLUMNS || walker.row < 0 || walker.row >= MAP_ROWS) {
        error = at + "walker starts outside the 20 x 13 grid";
        return false;
      }
      if (stage.tiles[walker.row * MAP_COLUMNS + walker.column] != TILE_FLOOR) {
        error = at + "walker does not start on floor";
        return false;
      }
      int length = (walker.dirX < 0 ? -walker.dirX : walker.dirX) + (walker.dirY < 0 ? -walker.dirY : walker.dirY);
      if (length > 1) {
        error = at + "walker direction is neither a unit vector nor 0 0";
        return false;
      }
      stage.walkers.push_back(walker);
    } else {
      error = at + "expected a clicks or walker line, found \"" + words[0] + "\"";
      return false;
    }
  }
  const std::string atEnd = At(sourceName, lineNumber);
  if (gridRows < MAP_ROWS) {
    error = atEnd + "the grid has " + std::to_string(gridRows) + " rows, not 13";
  } else if (markers != 1) {
    error = atEnd + "the grid has " + std::to_string(markers) + " markers (M), not exactly one";
  } else if (items < 1) {
    error = atEnd + "the grid has no item (*)";
  } else if (!haveClicks) {
    error = atEnd + "no clicks line";
  } else if (stage.walkers.empty()) {
    error = atEnd + "no walker";
  } else {
    return true;
  }
  return false;
}

std::vector<unsigned char> MapFile(const Stage& stage, int number) {
  std::vector<unsigned char> out(STAGE_MAP_HEADER_SIZE, 0);
  char tag[64];
  int length = std::snprintf(tag, sizeof tag, "Lockstep stage %02d map\n", number);
  for (int i = 0; i < length; ++i) out[static_cast<size_t>(i)] = static_cast<unsigned char>(tag[i]);
  for (uint16_t tile : stage.tiles) {
    out.push_back(static_cast<unsigned char>(tile & 0xFF));
    out.push_back(static_cast<unsigned char>(tile >> 8));
  }
  return out;
}

std::vector<unsigned char> WalkerFile(const Stage& stage) {
  std::vector<unsigned char> out;
  AppendNumber(out, stage.clicks);
  for (const StageWalker& walker : stage.walkers) {
    AppendNumber(out, walker.sprite);
    AppendNumber(out, walker.column);
    AppendNumber(out, walker.row);
    AppendNumber(out, walker.dirX);
    AppendNumber(out, walker.dirY);
    out.push_back('\n');
  }
  return out;
}

std::string StageSourcePath(const std::string& dataDir, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "/stages/stage%02d.txt", number);
  return dataDir + name;
}

}  // namespace stage_data

bool MakeStageFiles(const std::string& dataDir, int stage, std::vector<unsigned char>& map,
                    std::vector<unsigned char>& walkers, std::string& error) {
  map.clear();
  walkers.clear();
  const std::string path = stage_data::StageSourcePath(dataDir, stage);
  if (stage < 1 || stage > stage_data::STAGE_COUNT) {
    error = path + ": there is no stage " + std::to_string(stage) + " (stages are 1..5)";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read (every stage 1..5 needs its source)";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  stage_data::Stage parsed;
  if (!stage_data::ParseStage(text.str(), path, parsed, error)) return false;
  map = stage_data::MapFile(parsed, stage);
  walkers = stage_data::WalkerFile(parsed);
  return true;
}
