// What the sound costs, in seconds of work per second of audio as a share of one core:
// the DirectSound mix of N sound buffers playing at once, the music synthesiser alone on
// a busy tune, and eight sounds with the tune (against a budget of 5% of one core); and
// bringing the music up (the SoundFont load, against a budget of 100 ms).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <windows.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/music_player.h"
#include "audio/sound_bank.h"
#include "platform/core/runtime.h"
#include "platform/mixer/mixer.h"

namespace {

constexpr int kRate = 44100;

void Put(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
void PutBig(std::string& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void WriteFile(const std::string& name, const std::string& bytes) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (!file) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// One second of a tone, 22050 Hz mono 16-bit: the device converts it on load.
std::string Tone(int period) {
  std::string samples;
  for (int i = 0; i < 22050; ++i) Put(samples, static_cast<uint16_t>((i % period) < period / 2 ? 3000 : -3000), 2);
  std::string out = "RIFF";
  Put(out, 36 + static_cast<uint32_t>(samples.size()), 4);
  out += "WAVEfmt ";
  Put(out, 16, 4);
  Put(out, 1, 2);
  Put(out, 1, 2);
  Put(out, 22050, 4);
  Put(out, 44100, 4);
  Put(out, 2, 2);
  Put(out, 16, 2);
  out += "data";
  Put(out, static_cast<uint32_t>(samples.size()), 4);
  return out + samples;
}

// A busy tune: four instruments, a chord on every beat and a running line of sixteenths.
std::string Tune() {
  std::string track;
  const int programs[] = {0, 19, 33, 48};
  for (int channel = 0; channel < 4; ++channel) track += std::string{0, static_cast<char>(0xC0 | channel), static_cast<char>(programs[channel])};
  for (int step = 0; step < 64; ++step) {
    int note = 60 + (step * 5) % 12;
    track += std::string{0, static_cast<char>(0x90), static_cast<char>(note), 90};
    if (step % 4 == 0) {
      for (int channel = 1; channel < 4; ++channel) track += std::string{0, static_cast<char>(0x90 | channel), static_cast<char>(48 + channel * 4), 70};
      track += std::string{0, static_cast<char>(0x99), 36, 100};
    }
    track += std::string{24, static_cast<char>(0x80), static_cast<char>(note), 0};
    if (step % 4 == 3) {
      for (int channel = 1; channel < 4; ++channel) track += std::string{0, static_cast<char>(0x80 | channel), static_cast<char>(48 + channel * 4), 0};
    }
  }
  track += std::string("\x00\xFF\x2F\x00", 4);
  std::string out = "MThd";
  PutBig(out, 6, 4);
  PutBig(out, 0, 2);
  PutBig(out, 1, 2);
  PutBig(out, 96, 2);
  out += "MTrk";
  PutBig(out, static_cast<uint32_t>(track.size()), 4);
  return out + track;
}

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

class HeadlessRun {
 public:
  HeadlessRun() {
    char cwd[4096];
    previous_ = ::getcwd(cwd, sizeof(cwd)) ? cwd : "/";
    folder_ = "/tmp/lockstep-audio-bench-" + std::to_string(::getpid());
    if (std::system(("mkdir -p '" + folder_ + "'").c_str()) != 0 || ::chdir(folder_.c_str()) != 0) std::abort();
    lockstep::platform::Settings settings;
    settings.driver = "headless";
    settings.windowsDir = folder_ + "/Windows";
    // A capture makes the music heard: headless without one, no tune is synthesised.
    settings.audioCapture = folder_ + "/capture.wav";
    std::string error;
    if (!lockstep::platform::Startup(settings, error)) std::abort();
  }
  ~HeadlessRun() {
    lockstep::platform::Shutdown();
    if (::chdir(previous_.c_str()) != 0) std::fprintf(stderr, "cannot go back to %s\n", previous_.c_str());
    if (std::system(("rm -rf '" + folder_ + "'").c_str()) != 0) std::fprintf(stderr, "cannot remove %s\n", folder_.c_str());
  }

 private:
  std::string folder_;
  std::string previous_;
};

// Mixes one second of audio a benchmark iteration: `voices` looping sounds, and the tune
// when `withTune`.
void Mix(benchmark::State& state, int voices, bool withTune, const char* label) {
  HeadlessRun run;
  WriteFile("Tune.mid", Tune());
  {
    SoundBank bank;
    MusicPlayer player;
    if (bank.Init(reinterpret_cast<HWND>(1)) != 1 || (withTune && player.Init(bank.directSound) != 1)) {
      state.SkipWithError("no sound device or no music");
      return;
    }
    for (uint32_t slot = 0; slot < static_cast<uint32_t>(voices); ++slot) {
      std::string name = "sound" + std::to_string(slot) + ".wav";
      WriteFile(name, Tone(20 + static_cast<int>(slot) * 7));
      bank.Load(slot, name.c_str());
      bank.Play(slot, 1);
    }
    if (withTune) {
      player.Load(0, "Tune.mid");
      player.Play(0, 0, 0, DMUS_SEG_REPEAT_INFINITE);
    }
    std::vector<int16_t> out(512 * 2);
    lockstep::platform::mixer::Mixer& mixer = lockstep::platform::mixer::TheMixer();
    double seconds = 0;
    long loud = 0;
    for (auto _ : state) {
      // The mixing thread's own CPU time: on a shared machine the wall clock also counts
      // the time it waited for a core.
      const double start = ThreadSeconds();
      // One second of audio, in the device's buffers.
      for (int done = 0; done < kRate; done += 512) {
        mixer.Render(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
      }
      seconds += ThreadSeconds() - start;
      for (int16_t sample : out) loud += sample != 0;
    }
    // A mix of silence would cost nothing and prove nothing.
    if (loud == 0) state.SkipWithError("the mix was silent: nothing played");
    // Seconds of mixing per second of audio, as a share of one core.
    state.counters["core_percent"] = 100.0 * seconds / static_cast<double>(state.iterations());
    state.SetLabel(label);
  }
}

void BM_MixEightSoundsAndATune(benchmark::State& state) { Mix(state, 8, true, "budget: under 5% of one core"); }
BENCHMARK(BM_MixEightSoundsAndATune)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MixVoices(benchmark::State& state) {
  Mix(state, static_cast<int>(state.range(0)), false, "sound buffers only");
}
BENCHMARK(BM_MixVoices)->ArgName("voices")->Arg(1)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MusicSynthesis(benchmark::State& state) { Mix(state, 0, true, "the tune alone"); }
BENCHMARK(BM_MusicSynthesis)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MusicStartUp(benchmark::State& state) {
  HeadlessRun run;
  for (auto _ : state) {
    MusicPlayer player;
    if (player.Init(nullptr) != 1) {
      state.SkipWithError("no music");
      break;
    }
    state.PauseTiming();
    player.Close();
    state.ResumeTiming();
  }
  state.SetLabel("budget: under 100 ms");
}
BENCHMARK(BM_MusicStartUp)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
