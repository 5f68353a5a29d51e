// Gathers the archive's entries from their makers, in the order the game's data is listed.
#include "data_sources.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "ending.h"
#include "image_sources.h"
#include "sounds.h"
#include "stages.h"
#include "tunes.h"

namespace {

constexpr const char* kSounds[] = {"press", "get", "cursor", "gameover"};

std::string StageMapName(int stage) {
  char name[32];
  std::snprintf(name, sizeof name, "Stage%02d.mpd", stage);
  return name;
}

std::string WalkerFileName(int stage) {
  char name[32];
  std::snprintf(name, sizeof name, "CharPos%02d.dat", stage);
  return name;
}

bool ReadFile(const std::string& path, std::vector<unsigned char>& data, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  data.assign(text.begin(), text.end());
  return true;
}

uint32_t Le(const std::vector<unsigned char>& data, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | data[at + static_cast<size_t>(i)];
  return value;
}

// The game reads a sound by fixed offsets: the format at byte 20, the samples from byte 44
// to the end of the file. So the file must be a canonical PCM WAV file and nothing else.
std::string WaveFault(const std::vector<unsigned char>& wav) {
  auto text = [&wav](size_t at) { return std::string(wav.begin() + static_cast<long>(at), wav.begin() + static_cast<long>(at) + 4); };
  if (wav.size() <= 44) return "shorter than its 44-byte header and a sample";
  if (text(0) != "RIFF" || text(8) != "WAVE" || text(12) != "fmt " || text(36) != "data" || Le(wav, 16, 4) != 16)
    return "not a canonical WAV file (RIFF, WAVE, a 16-byte fmt chunk, data at byte 36)";
  if (Le(wav, 4, 4) != wav.size() - 8 || Le(wav, 40, 4) != wav.size() - 44)
    return "its length fields do not match its size: something lies after the samples";
  const uint32_t rate = Le(wav, 24, 4);
  if (Le(wav, 20, 2) != 1 || Le(wav, 22, 2) != 1 || Le(wav, 34, 2) != 16 || (rate != 22050 && rate != 44100) ||
      Le(wav, 28, 4) != rate * 2 || Le(wav, 32, 2) != 2)
    return "not 16-bit mono PCM at 22050 or 44100 Hz";
  if ((wav.size() - 44) / 2.0 / rate >= sound_data::MAX_SECONDS) return "not shorter than 0.5 s";
  return "";
}

}  // namespace

const std::vector<std::string>& DataEntryNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list{"Image.bmp"};
    for (int stage = 1; stage <= stage_data::STAGE_COUNT; ++stage) {
      list.push_back(StageMapName(stage));
      list.push_back(WalkerFileName(stage));
    }
    for (const tune_data::TuneName& tune : tune_data::kTunes) list.push_back(tune.file);
    for (const char* sound : kSounds) list.push_back(std::string(sound) + ".wav");
    list.push_back("Ending.dat");
    return list;
  }();
  return names;
}

bool MakeDataSources(const std::string& dataDir, const std::string& midiDir, std::vector<VolumeSource>& sources,
                     std::string& error) {
  sources.clear();
  auto add = [&sources](const std::string& name) -> std::vector<unsigned char>& {
    sources.push_back(VolumeSource{name, {}});
    return sources.back().data;
  };
  if (!MakeImageBmp(dataDir, add("Image.bmp"), error)) return false;
  for (int stage = 1; stage <= stage_data::STAGE_COUNT; ++stage) {
    std::vector<unsigned char> map;
    std::vector<unsigned char> walkers;
    if (!MakeStageFiles(dataDir, stage, map, walkers, error)) return false;
    if (map.size() != STAGE_MAP_HEADER_SIZE + 2u * stage_data::MAP_COLUMNS * stage_data::MAP_ROWS) {
      error = StageMapName(stage) + ": not 1309 bytes (789 of header, 260 cells of 2)";
      return false;
    }
    add(StageMapName(stage)) = std::move(map);
    add(WalkerFileName(stage)) = std::move(walkers);
  }
  for (const tune_data::TuneName& tune : tune_data::kTunes) {
    std::vector<unsigned char>& midi = add(tune.file);
    if (!ReadFile(midiDir + "/" + tune.file, midi, error)) return false;
    std::string why;
    if (!tune_data::EndTracksAtLastNote(midi, why)) {
      error = std::string(tune.file) + ": not a readable Standard MIDI File: " + why;
      return false;
    }
    if (!tune_data::CheckTune(midi, tune.file, tune.loops, error)) return false;
  }
  for (const char* sound : kSounds) {
    std::vector<unsigned char>& wav = add(std::string(sound) + ".wav");
    if (!MakeSoundWav(dataDir, sound, wav, error)) return false;
    const std::string fault = WaveFault(wav);
    if (!fault.empty()) {
      error = std::string(sound) + ".wav: " + fault;
      return false;
    }
    // Each effect must be told apart from the others by ear: no two alike.
    for (size_t other = 0; other + 1 < sources.size(); ++other) {
      if (sources[other].data == wav) {
        error = std::string(sound) + ".wav: the same sound as " + sources[other].name + ": each effect is distinct";
        return false;
      }
    }
  }
  if (!MakeEndingDat(dataDir, add("Ending.dat"), error)) return false;
  // The names are exactly the game's, in its order.
  const std::vector<std::string>& names = DataEntryNames();
  if (sources.size() != names.size()) {
    error = "the archive would hold " + std::to_string(sources.size()) + " files, not the game's " +
            std::to_string(names.size());
    return false;
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (sources[i].name != names[i]) {
      error = "entry " + std::to_string(i) + " is \"" + sources[i].name + "\", the game opens \"" + names[i] + "\"";
      return false;
    }
  }
  return true;
}
