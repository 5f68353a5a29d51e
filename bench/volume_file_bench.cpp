// How long start-up spends on the archive: reading a full directory, and unpacking an
// archive the size of the game's data (one picture sheet, ten stage files, five tunes,
// four sounds and the ending text, about 1 MB).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "util/volume_file.h"
#include "util/volume_writer.h"

namespace {

struct Sandbox {
  std::string folder;
  Sandbox() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lockstep-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) folder = pattern;
  }
  ~Sandbox() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

VolumeSource Source(const std::string& name, size_t size) {
  return {name, std::vector<unsigned char>(size, static_cast<unsigned char>(name.size()))};
}

std::vector<VolumeSource> GameSizedData() {
  std::vector<VolumeSource> sources = {Source("Image.bmp", 640 * 720 + 1078), Source("Ending.dat", 600)};
  for (int stage = 1; stage <= 5; ++stage) {
    sources.push_back(Source("Stage0" + std::to_string(stage) + ".mpd", 520));
    sources.push_back(Source("CharPos0" + std::to_string(stage) + ".dat", 400));
  }
  for (const char* tune : {"Title.mid", "GameOver.mid", "Clear.mid", "Ending.mid", "Stage01.mid"}) {
    sources.push_back(Source(tune, 20000));
  }
  for (const char* sound : {"press.wav", "get.wav", "cursor.wav", "gameover.wav"}) {
    sources.push_back(Source(sound, 90000));
  }
  return sources;
}

void BM_ReadFullDirectory(benchmark::State& state) {
  Sandbox sandbox;
  std::vector<VolumeSource> sources;
  for (int i = 0; i < MAX_VOLUME_ENTRIES; ++i) sources.push_back(Source("file" + std::to_string(i), 16));
  std::string archive = sandbox.folder + "/Data.dat";
  std::string error;
  if (!WriteVolumeFile(archive.c_str(), sources, error)) state.SkipWithError(error.c_str());
  auto volume = std::make_unique<VolumeFile>();
  for (auto _ : state) benchmark::DoNotOptimize(volume->ReadDirectory(archive.c_str()));
}
BENCHMARK(BM_ReadFullDirectory);

void BM_ExtractGameSizedArchive(benchmark::State& state) {
  Sandbox sandbox;
  std::string archive = sandbox.folder + "/Data.dat";
  std::string target = sandbox.folder + "/Data";
  std::string error;
  std::vector<VolumeSource> sources = GameSizedData();
  if (!WriteVolumeFile(archive.c_str(), sources, error)) state.SkipWithError(error.c_str());
  int64_t bytes = 0;
  for (const VolumeSource& source : sources) bytes += static_cast<int64_t>(source.data.size());
  auto volume = std::make_unique<VolumeFile>();
  for (auto _ : state) benchmark::DoNotOptimize(volume->ExtractAll(archive.c_str(), target.c_str()));
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ExtractGameSizedArchive)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
