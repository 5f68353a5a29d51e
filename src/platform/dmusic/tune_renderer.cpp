#include "platform/dmusic/tune_renderer.h"

#if !defined(__EMSCRIPTEN__)

#include <algorithm>
#include <cmath>
#include <memory>

#include "dmusici.h"
#include "platform/dmusic/synth.h"

namespace lockstep::platform::dmusic {
namespace {

// Below this a release counts as over (a quarter of the 16-bit step).
constexpr float kSilentLevel = 1.0f / 131072.0f;
constexpr int kSilentRunMs = 50;

// One play on a fresh synthesiser, as Performance::RenderMusic drives it.
class OfflinePlay {
 public:
  OfflinePlay(std::shared_ptr<const MidiSong> song, uint32_t repeats, const TuneRenderOptions& options,
              std::unique_ptr<Synth> synth)
      : synth_(std::move(synth)),
        player_(song, WholeTuneRange(*song, repeats), options.sampleRate),
        chunk_(options.chunkFrames) {
    player_.Begin(*synth_);
  }

  const SongPlayer& Player() const { return player_; }

  // Appends `frames` frames of the play to out.
  void Render(int64_t frames, std::vector<float>& out) {
    std::vector<float> left(static_cast<size_t>(chunk_));
    std::vector<float> right(static_cast<size_t>(chunk_));
    while (frames > 0) {
      int want = static_cast<int>(std::min<int64_t>(frames, chunk_));
      std::fill(left.begin(), left.end(), 0.0f);
      std::fill(right.begin(), right.end(), 0.0f);
      int done = 0;
      while (done < want) {
        int step = player_.Step(*synth_, want - done);
        if (step == 0) break;
        synth_->Render(left.data() + done, right.data() + done, step);
        player_.Advance(step);
        done += step;
      }
      if (done < want) synth_->Render(left.data() + done, right.data() + done, want - done);
      for (int i = 0; i < want; ++i) {
        out.push_back(left[static_cast<size_t>(i)]);
        out.push_back(right[static_cast<size_t>(i)]);
      }
      frames -= want;
    }
  }

  // After the song's end: renders until the release has been silent for a while, and
  // keeps it up to its last sound.
  void RenderRelease(int sampleRate, int maxMs, std::vector<float>& out) {
    const size_t silentRun = static_cast<size_t>(sampleRate) * kSilentRunMs / 1000;
    const size_t most = static_cast<size_t>(sampleRate) * static_cast<size_t>(maxMs) / 1000;
    const size_t from = out.size();
    size_t sounding = 0;  // frames up to the last one that sounds
    for (size_t rendered = 0; rendered < most && rendered - sounding < silentRun; rendered += static_cast<size_t>(chunk_)) {
      Render(chunk_, out);
      for (size_t i = rendered; i < (out.size() - from) / 2; ++i) {
        if (std::fabs(out[from + i * 2]) >= kSilentLevel || std::fabs(out[from + i * 2 + 1]) >= kSilentLevel) sounding = i + 1;
      }
    }
    out.resize(from + sounding * 2);
  }

 private:
  std::unique_ptr<Synth> synth_;
  SongPlayer player_;
  int chunk_;
};

}  // namespace

bool RenderTune(const MidiSong& song, const TuneRenderOptions& options, RenderedTune& out, std::string& why) {
  auto shared = std::make_shared<const MidiSong>(song);
  auto synth = [&]() { return Synth::Create(options.sampleRate, why); };
  out = RenderedTune{};
  out.sampleRate = options.sampleRate;
  out.range = WholeTuneRange(song, DMUS_SEG_REPEAT_INFINITE);

  // A play without end: its first pass, then its second.
  std::unique_ptr<Synth> looping = synth();
  if (!looping) return false;
  OfflinePlay forever(shared, DMUS_SEG_REPEAT_INFINITE, options, std::move(looping));
  const SongPlayer& player = forever.Player();
  forever.Render(player.LoopEndFrame() - player.StartFrame(), out.first);
  if (player.Loops()) {
    // The loop's start waits for the synthesiser's next block, as every pass does.
    int64_t passed = static_cast<int64_t>(Frames(out.first));
    out.loopLead = static_cast<int>((Synth::kBlockFrames - passed % Synth::kBlockFrames) % Synth::kBlockFrames);
    forever.Render(out.loopLead + player.LoopEndFrame() - player.LoopStartFrame(), out.loop);
  }

  // A play once (the tail after the first pass) and one with a single repeat (after the loop pass).
  for (uint32_t repeats : {0u, 1u}) {
    if (repeats == 1 && out.loop.empty()) break;
    std::unique_ptr<Synth> made = synth();
    if (!made) return false;
    OfflinePlay play(shared, repeats, options, std::move(made));
    std::vector<float> skipped;
    int64_t before = static_cast<int64_t>(Frames(out.first) + (repeats == 1 ? Frames(out.loop) : 0));
    play.Render(before, skipped);
    play.RenderRelease(options.sampleRate, options.maxTailMs, repeats == 0 ? out.tail : out.loopTail);
  }
  return true;
}

}  // namespace lockstep::platform::dmusic

#endif  // !__EMSCRIPTEN__
