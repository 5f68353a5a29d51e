// How loud the shipped game is: each effect's and each tune's peak on its own, and each
// screen's loudness (its tune with the effects it plays) in whole games played headless,
// all read from the audio capture. The figures are printed on every run.
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "audio/music_player.h"
#include "audio/sound_bank.h"
#include "audio/support/audio_platform.h"
#include "platform/dmusic/midi_file.h"
#include "support/bmp_files.h"
#include "support/program_run.h"
#include "support/run_program.h"
#include "support/solved_game.h"
#include "util/volume_file.h"

namespace lockstep::testing {
namespace {

namespace fs = std::filesystem;

constexpr double kPeakLimitDbfs = -3.0;        // every effect and every tune on its own
constexpr double kScreenPeakLimitDbfs = -3.0;  // a screen's tune and effects together
constexpr double kScreenSpreadDb = 6.0;        // the loudest screen over the quietest
constexpr int kScreenWindowMs = 5000;          // a screen's loudness: its first seconds
constexpr uint64_t kShortestVisitMs = 3000;    // a visit shorter than this is not measured

double Dbfs(double magnitude) { return magnitude > 0 ? 20.0 * std::log10(magnitude / 32768.0) : -120.0; }

// Frames are interleaved stereo; both sides count.
double PeakDbfs(const std::vector<int16_t>& frames, size_t from, size_t to) {
  to = std::min(to, frames.size() / 2);
  int peak = 0;
  for (size_t i = from * 2; i < to * 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(frames[i])));
  return Dbfs(peak);
}

double RmsDbfs(const std::vector<int16_t>& frames, size_t from, size_t to) {
  to = std::min(to, frames.size() / 2);
  if (to <= from) return -120.0;
  double sum = 0;
  for (size_t i = from * 2; i < to * 2; ++i) sum += static_cast<double>(frames[i]) * frames[i];
  return Dbfs(std::sqrt(sum / static_cast<double>((to - from) * 2)));
}

size_t FrameAt(uint64_t ms, int rate) { return static_cast<size_t>(ms * static_cast<uint64_t>(rate) / 1000); }

// A tune's length in milliseconds, through its tempo map.
uint32_t TuneMs(const std::string& file) {
  platform::dmusic::MidiSong song;
  std::string why;
  if (!platform::dmusic::ReadMidiFile(reinterpret_cast<const uint8_t*>(file.data()), file.size(), song, why)) return 0;
  double micros = 0;
  for (size_t i = 0; i < song.tempos.size(); ++i) {
    const int32_t from = song.tempos[i].time;
    const int32_t to = i + 1 < song.tempos.size() ? std::min(song.tempos[i + 1].time, song.length) : song.length;
    if (to > from) {
      micros += static_cast<double>(to - from) / platform::dmusic::kMusicTimePerQuarter * song.tempos[i].microsPerQuarter;
    }
  }
  return static_cast<uint32_t>(micros / 1000.0);
}

struct Effect {
  uint32_t slot;
  const char* file;
};
constexpr Effect kEffects[] = {
    {SOUND_PRESS, "press.wav"}, {SOUND_GET, "get.wav"}, {SOUND_CURSOR, "cursor.wav"}, {SOUND_GAMEOVER, "gameover.wav"}};

struct Tune {
  uint32_t slot;
  const char* file;
  bool loops;
};
constexpr Tune kTunes[] = {{MUSIC_TITLE, "Title.mid", true},
                           {MUSIC_GAMEOVER, "GameOver.mid", true},
                           {MUSIC_CLEAR, "Clear.mid", false},
                           {MUSIC_ENDING, "Ending.mid", true},
                           {MUSIC_STAGE, "Stage01.mid", true}};

// The built archive unpacked into the test folder, heard through the game's own sound
// bank and music player.
class ShippedLevels : public AudioPlatform {
 protected:
  void SetUp() override {
    AudioPlatform::SetUp();
    VolumeFile volume;
    ASSERT_EQ(volume.ReadDirectory(LOCKSTEP_DATA_ARCHIVE), 1) << LOCKSTEP_DATA_ARCHIVE;
    ASSERT_EQ(volume.ExtractAll(LOCKSTEP_DATA_ARCHIVE, nullptr), 1);
    ASSERT_EQ(bank_.Init(Window()), 1);
    // The capture starts with the sound device.
    opened_ = timeGetTime();
    ASSERT_EQ(player_.Init(bank_.directSound), 1);
  }
  size_t Now() const { return FrameAt(timeGetTime() - opened_, kDeviceRate); }

  SoundBank bank_;
  MusicPlayer player_;
  DWORD opened_ = 0;
};

// Each effect alone, then each tune alone over a whole pass (a looping one over its loop
// point too, where the last notes ring into the first), with silence between them.
TEST_F(ShippedLevels, EveryEffectAndEveryTunePeaksAtMinus3DbfsOrLower) {
  struct Heard {
    std::string name;
    size_t from, to;
  };
  std::vector<Heard> heard;
  for (const Effect& effect : kEffects) {
    ASSERT_EQ(bank_.Load(effect.slot, effect.file), 1) << effect.file;
    const size_t from = Now();
    bank_.Play(effect.slot, 0);
    Sleep(700);
    heard.push_back({effect.file, from, Now()});
  }
  for (const Tune& tune : kTunes) {
    const uint32_t lengthMs = TuneMs(ReadFile(tune.file));
    ASSERT_GT(lengthMs, 1000u) << tune.file;
    const std::string windowsName = std::string(".\\") + tune.file;
    ASSERT_EQ(player_.Load(tune.slot, windowsName.c_str()), 1) << tune.file;
    const size_t from = Now();
    ASSERT_EQ(player_.Play(tune.slot, 0, 0, tune.loops ? DMUS_SEG_REPEAT_INFINITE : 0), 1) << tune.file;
    Sleep(lengthMs + (tune.loops ? 3000 : 1500));
    player_.StopAll();
    heard.push_back({tune.file, from, Now()});
    Sleep(300);
  }
  const std::vector<int16_t> frames = Capture();
  ASSERT_GE(frames.size() / 2, heard.back().to);
  std::printf("Peak of each sound and tune on its own (limit %.1f dBFS):\n", kPeakLimitDbfs);
  for (const Heard& one : heard) {
    const double peak = PeakDbfs(frames, one.from, one.to);
    std::printf("  %-14s peak %6.2f dBFS   RMS %6.2f dBFS\n", one.name.c_str(), peak,
                RmsDbfs(frames, one.from, one.to));
    EXPECT_LE(peak, kPeakLimitDbfs) << one.name;
    EXPECT_GT(peak, -30.0) << one.name << " is hardly heard";
  }
  std::fflush(stdout);
}

// One visit of a screen in a run: where its tune started, and where the screen ended.
struct Visit {
  std::string screen;
  uint64_t startMs, endMs;
};

const std::map<std::string, std::string> kScreenOfTune = {
    {".\\Title.mid", "title"},       {".\\Stage01.mid", "stage"},      {".\\Clear.mid", "stage clear"},
    {".\\Ending.mid", "ending"},      {".\\GameOver.mid", "game over"},
};

// The title left alone for its first seconds, then left with its press; the first stage
// left alone until its time runs out (about 50 s later); the game-over screen with its
// nine landings.
constexpr char kTimeOutScript[] = "at 4400 click\nat 64000 close\n";

// The built program on the shipped Data.dat, as a player would hear it: every screen
// starts its own tune, and the trace says when.
class ShippedScreens : public ProgramRun {
 protected:
  void SetUp() override {
    ProgramRun::SetUp();
    if (HasFatalFailure()) return;
    fs::copy_file(LOCKSTEP_DATA_ARCHIVE, Path("Data.dat"));
  }

  // Plays the script; the visits of the screens it went through, each at most
  // kScreenWindowMs long, and the capture.
  void Play(const std::string& name, const std::string& script, std::vector<Visit>& visits,
            std::vector<int16_t>& frames) {
    std::ofstream(Path(name + ".txt")) << script;
    RunResult run = RunProgram(Path("lockstep"), folder_,
                               {{"LOCKSTEP_DRIVER", "headless"},
                                {"LOCKSTEP_SCRIPT", name + ".txt"},
                                {"LOCKSTEP_WINDIR", folder_ + "/Windows"},
                                {"LOCKSTEP_AUDIO_CAPTURE", Path(name + ".wav")},
                                {"LOCKSTEP_TRACE", Path(name + ".trace")},
                                {"LOCKSTEP_FAULTS", ""}},
                               {});
    ASSERT_EQ(run.status, 255) << run.errors;
    const std::string header = ReadBytes(Path(name + ".wav")).substr(0, 44);
    ASSERT_EQ(header.size(), 44u) << "no capture";
    ASSERT_EQ(static_cast<uint8_t>(header[24]) | static_cast<uint8_t>(header[25]) << 8, kDeviceRate);
    frames = ReadCapture(Path(name + ".wav"));
    ASSERT_FALSE(frames.empty()) << "no capture";
    // The headless clock and the capture both start with the program.
    const uint64_t endMs = frames.size() / 2 * 1000 / kDeviceRate;
    std::ifstream trace(Path(name + ".trace"));
    for (std::string line; std::getline(trace, line);) {
      std::istringstream words(line);
      uint64_t ms = 0;
      std::string kind, tune;
      if (!(words >> ms >> kind >> tune) || kind != "tune") continue;
      auto screen = kScreenOfTune.find(tune);
      ASSERT_NE(screen, kScreenOfTune.end()) << line;
      if (!visits.empty()) visits.back().endMs = std::min(visits.back().endMs, ms);
      visits.push_back({screen->second, ms, std::min(ms + kScreenWindowMs, endMs)});
    }
  }
};

TEST_F(ShippedScreens, EveryScreenIsWithin6DbOfTheOthersAndPeaksAtMinus3DbfsOrLower) {
  // The whole game from the solver's clicks: five stages, their clear screens (left with
  // a click 4.5 s after the clear, so its press sound is heard) and the ending.
  std::string whole, error;
  ASSERT_TRUE(WholeGameScript(Path("Data.dat"), folder_, whole, error)) << error;
  std::vector<Visit> visits;
  std::vector<int16_t> game;
  Play("game", whole, visits, game);
  std::vector<Visit> overVisits;
  std::vector<int16_t> over;
  Play("over", kTimeOutScript, overVisits, over);
  if (HasFatalFailure()) return;

  struct Measured {
    Visit visit;
    double rms, peak;
  };
  std::vector<Measured> measured;
  auto measure = [&measured](const std::vector<Visit>& list, const std::vector<int16_t>& frames) {
    for (const Visit& visit : list) {
      // The whole game's title is left at once, 400 ms in: too short to tell.
      if (visit.endMs - visit.startMs < kShortestVisitMs) continue;
      const size_t from = FrameAt(visit.startMs, kDeviceRate);
      const size_t to = FrameAt(visit.endMs, kDeviceRate);
      measured.push_back({visit, RmsDbfs(frames, from, to), PeakDbfs(frames, from, to)});
    }
  };
  measure(visits, game);
  measure(overVisits, over);

  std::map<std::string, int> seen;
  for (const Measured& one : measured) ++seen[one.visit.screen];
  for (const auto& [tune, screen] : kScreenOfTune) EXPECT_GT(seen[screen], 0) << "the runs never reached the " << screen;
  EXPECT_EQ(seen["stage clear"], 5);

  double loudest = -120, quietest = 0;
  std::printf("Each screen's first %d s (its tune and its effects), RMS and peak; spread limit %.1f dB:\n",
              kScreenWindowMs / 1000, kScreenSpreadDb);
  for (const Measured& one : measured) {
    std::printf("  %-12s from %7.2f s over %4.2f s   RMS %6.2f dBFS   peak %6.2f dBFS\n", one.visit.screen.c_str(),
                one.visit.startMs / 1000.0, (one.visit.endMs - one.visit.startMs) / 1000.0, one.rms, one.peak);
    loudest = std::max(loudest, one.rms);
    quietest = std::min(quietest, one.rms);
    EXPECT_LE(one.peak, kScreenPeakLimitDbfs) << one.visit.screen << " at " << one.visit.startMs << " ms";
  }
  std::printf("  spread %.2f dB (loudest %.2f, quietest %.2f dBFS)\n", loudest - quietest, loudest, quietest);
  std::fflush(stdout);
  EXPECT_LE(loudest - quietest, kScreenSpreadDb);
}

// Each letter of GAME OVER lands every 400 ms, the last about 3.6 s in; after that only
// the tune plays. Every landing must be heard over it.
TEST_F(ShippedScreens, EachGameOverLandingIsHeardOverItsTune) {
  std::vector<Visit> visits;
  std::vector<int16_t> frames;
  Play("over", kTimeOutScript, visits, frames);
  if (HasFatalFailure()) return;
  ASSERT_EQ(visits.size(), 3u);
  ASSERT_EQ(visits[2].screen, "game over");
  const uint64_t start = visits[2].startMs;
  ASSERT_GE(frames.size() / 2, FrameAt(start + 5000, kDeviceRate));
  const double tunePeak = PeakDbfs(frames, FrameAt(start + 4000, kDeviceRate), FrameAt(start + 5000, kDeviceRate));
  // Landings: runs of 10 ms steps at least 3 dB over the tune's own peak, apart by 100 ms.
  std::vector<uint64_t> landings;
  uint64_t lastLoud = 0;
  for (uint64_t ms = 0; ms < 4000; ms += 10) {
    const double peak = PeakDbfs(frames, FrameAt(start + ms, kDeviceRate), FrameAt(start + ms + 10, kDeviceRate));
    if (peak < tunePeak + 3.0) continue;
    if (landings.empty() || ms - lastLoud > 100) landings.push_back(ms);
    lastLoud = ms;
  }
  std::printf("Game over: the tune alone peaks at %.2f dBFS; landings heard 3 dB over it at", tunePeak);
  for (uint64_t ms : landings) std::printf(" %llu", static_cast<unsigned long long>(ms));
  std::printf(" ms\n");
  std::fflush(stdout);
  EXPECT_EQ(landings.size(), 9u);
}

}  // namespace
}  // namespace lockstep::testing
