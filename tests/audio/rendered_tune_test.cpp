// The tunes rendered for the browser against FluidSynth playing the same song live, both
// offline at 44,100 Hz: what the browser plays where the song player is must be what the
// native synthesiser would have made there, loop seams and releases included.
#include "platform/dmusic/rendered_tune.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/support/audio_files.h"
#include "dmusici.h"
#include "platform/dmusic/midi_file.h"
#include "platform/dmusic/synth.h"
#include "platform/dmusic/tune_renderer.h"
#if defined(LOCKSTEP_TUNE_FILES)
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dmusic/tune_file.h"
#include "support/file_bytes.h"
#endif

namespace lockstep::testing {
namespace {

using platform::dmusic::Frames;
using platform::dmusic::MidiSong;
using platform::dmusic::RenderedTune;
using platform::dmusic::SongPlayer;
using platform::dmusic::Synth;
using platform::dmusic::TunePlayback;

constexpr int kRate = 44100;
constexpr int kPiano = 0;
constexpr int kStrings = 48;  // a long release, which carries over the loop's seam

// Four seconds at 120 beats a minute (176,400 frames, not a whole number of the
// synthesiser's blocks), notes on ticks that fall between blocks, the last notes lasting to
// the end, so that their release sounds into the next pass (and is over before the one
// after it).
std::shared_ptr<const MidiSong> Fixture() {
  std::string bytes = MidiWriter()
                          .Tempo(0, 500000)
                          .Program(0, 0, kPiano)
                          .Program(0, 1, kStrings)
                          .NoteOn(0, 0, 60)
                          .NoteOn(0, 9, 36)
                          .NoteOff(37, 0, 60)
                          .NoteOn(41, 0, 64, 90)
                          .NoteOn(96, 1, 55, 80)
                          .NoteOff(150, 0, 64)
                          .NoteOn(193, 9, 38)
                          .NoteOn(250, 0, 67, 110)
                          .NoteOff(500, 0, 67)
                          .NoteOn(577, 0, 72, 70)
                          .NoteOff(768, 0, 72)
                          .NoteOff(768, 1, 55)
                          .File(768);
  auto song = std::make_shared<MidiSong>();
  std::string why;
  EXPECT_TRUE(platform::dmusic::ReadMidiFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), *song, why))
      << why;
  return song;
}

std::unique_ptr<Synth> MakeSynth() {
  std::string why;
  std::unique_ptr<Synth> synth = Synth::Create(kRate, why);
  EXPECT_TRUE(synth) << why;
  return synth;
}

// Plays the song from its start as Performance::RenderMusic does, in stretches of the
// sizes given in turn, after the synthesiser has played `lead` frames (so that the tune
// starts anywhere in its block). With a rendering, that is played where the song is and
// the synthesiser is only asked for the time; without one, the synthesiser is heard.
std::vector<float> Play(const std::shared_ptr<const MidiSong>& song, uint32_t repeats, int lead, size_t frames,
                        const std::vector<int>& stretches, const std::shared_ptr<const RenderedTune>& rendering) {
  std::unique_ptr<Synth> synth = MakeSynth();
  if (!synth) return {};
  std::vector<float> left(4096), right(4096), scratchLeft(4096), scratchRight(4096), out;
  if (lead > 0) synth->Render(left.data(), right.data(), lead);
  SongPlayer player(song, platform::dmusic::WholeTuneRange(*song, repeats), kRate);
  player.Begin(*synth);
  std::unique_ptr<TunePlayback> playback = rendering ? std::make_unique<TunePlayback>(rendering) : nullptr;
  auto render = [&](int at, int count) {
    if (playback) {
      synth->Render(scratchLeft.data(), scratchRight.data(), count);
      playback->Render(left.data() + at, right.data() + at, count);
    } else {
      synth->Render(left.data() + at, right.data() + at, count);
    }
  };
  for (size_t stretch = 0; out.size() / 2 < frames; ++stretch) {
    int want = static_cast<int>(std::min<size_t>(static_cast<size_t>(stretches[stretch % stretches.size()]),
                                                  frames - out.size() / 2));
    std::fill(left.begin(), left.end(), 0.0f);
    std::fill(right.begin(), right.end(), 0.0f);
    int done = 0;
    while (done < want) {
      int step = player.Step(*synth, want - done);
      if (step == 0) break;
      if (playback) playback->Follow(player);
      render(done, step);
      player.Advance(step);
      done += step;
    }
    if (done < want) render(done, want - done);
    for (int i = 0; i < want; ++i) {
      out.push_back(left[static_cast<size_t>(i)]);
      out.push_back(right[static_cast<size_t>(i)]);
    }
  }
  return out;
}

struct Difference {
  float most = 0;
  size_t at = 0;  // the frame
};

Difference Compare(const std::vector<float>& a, const std::vector<float>& b) {
  Difference found;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    float d = std::fabs(a[i] - b[i]);
    if (d > found.most) found = Difference{d, i / 2};
  }
  return found;
}

float Peak(const std::vector<float>& samples, size_t fromFrame, size_t toFrame) {
  float peak = 0;
  for (size_t i = fromFrame * 2; i < std::min(samples.size(), toFrame * 2); ++i) peak = std::max(peak, std::fabs(samples[i]));
  return peak;
}

class RenderedTuneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    song_ = Fixture();
    auto tune = std::make_shared<RenderedTune>();
    std::string why;
    ASSERT_TRUE(platform::dmusic::RenderTune(*song_, {}, *tune, why)) << why;
    tune_ = tune;
  }
  std::shared_ptr<const MidiSong> song_;
  std::shared_ptr<const RenderedTune> tune_;
};

// Each case: how the tune is played, where in the synthesiser's block it starts, and the
// mixer's stretches (which must not matter).
struct PlayCase {
  const char* name;
  uint32_t repeats;
  int lead;
  std::vector<int> stretches;
  double seconds;  // how long both are compared
};

class RenderedTunePlays : public RenderedTuneTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(RenderedTunePlays, AsTheSynthesiserPlaysThem) {
  const PlayCase& play = GetParam();
  const size_t frames = static_cast<size_t>(play.seconds * kRate);
  std::vector<float> live = Play(song_, play.repeats, play.lead, frames, play.stretches, nullptr);
  std::vector<float> rendered = Play(song_, play.repeats, play.lead, frames, play.stretches, tune_);
  ASSERT_EQ(live.size(), frames * 2);
  ASSERT_EQ(rendered.size(), frames * 2);
  ASSERT_GT(Peak(live, 0, frames), 0.01f) << "the fixture makes no sound";
  // The first pass and the loop pass are what FluidSynth makes there, to float rounding;
  // FluidSynth's third and later passes differ from its second by a trace (under -60 dBFS
  // where a note starts), which a pass of the loop played a frame off would far exceed.
  const size_t twoPasses = std::min(frames, Frames(tune_->first) + Frames(tune_->loop));
  std::vector<float> liveStart(live.begin(), live.begin() + static_cast<ptrdiff_t>(twoPasses * 2));
  std::vector<float> renderedStart(rendered.begin(), rendered.begin() + static_cast<ptrdiff_t>(twoPasses * 2));
  Difference start = Compare(liveStart, renderedStart);
  EXPECT_LT(start.most, 1e-5f) << "at frame " << start.at << " (" << start.at * 1000.0 / kRate << " ms)";
  Difference whole = Compare(live, rendered);
  EXPECT_LT(whole.most, 1e-3f) << "at frame " << whole.at << " (" << whole.at * 1000.0 / kRate << " ms) of "
                               << frames;
}

INSTANTIATE_TEST_SUITE_P(
    Plays, RenderedTunePlays,
    ::testing::Values(PlayCase{"LoopingOnABlock", DMUS_SEG_REPEAT_INFINITE, 0, {512}, 16.5},
                      PlayCase{"LoopingBetweenBlocks", DMUS_SEG_REPEAT_INFINITE, 37, {300, 7, 1024, 64}, 16.5},
                      PlayCase{"Once", 0, 5, {512, 133}, 8.0},
                      PlayCase{"RepeatedTwice", 2, 63, {441}, 17.0}),
    [](const ::testing::TestParamInfo<PlayCase>& played) { return std::string(played.param.name); });

TEST_F(RenderedTuneTest, TheLoopPassCarriesTheReleaseOverTheSeam) {
  // The strings' release sounds at the loop pass's start, which a pass rendered on its
  // own would lack; and it is gone from the first pass's start.
  const size_t pass = Frames(tune_->first);
  ASSERT_EQ(Frames(tune_->loop), static_cast<size_t>(tune_->loopLead) + pass);
  EXPECT_EQ((pass + static_cast<size_t>(tune_->loopLead)) % Synth::kBlockFrames, 0u);
  EXPECT_GT(Peak(tune_->loop, 0, static_cast<size_t>(tune_->loopLead) + 10), 0.001f);
  EXPECT_LT(Peak(tune_->first, 0, 10), 0.001f);
  // A release follows a play that ends, and dies away.
  ASSERT_GT(Frames(tune_->tail), 0u);
  EXPECT_GT(Peak(tune_->tail, 0, 100), 0.001f);
  EXPECT_LT(Peak(tune_->tail, Frames(tune_->tail) - 100, Frames(tune_->tail)), 0.001f);
}

TEST_F(RenderedTuneTest, APlayFromAnotherStartPointFollowsTheSongByPosition) {
  // Points other than those rendered are served from the first pass where the song is.
  MidiSong song = *song_;
  platform::dmusic::PlayRange range;
  range.start = 2 * platform::dmusic::kMusicTimePerQuarter;  // a second in
  range.loopEnd = song.length;
  std::unique_ptr<Synth> synth = MakeSynth();
  ASSERT_TRUE(synth);
  SongPlayer player(song_, range, kRate);
  player.Begin(*synth);
  TunePlayback playback(tune_);
  std::vector<float> left(256, 0.0f), right(256, 0.0f), scratch(256);
  int step = player.Step(*synth, 256);
  ASSERT_GT(step, 0);
  playback.Follow(player);
  playback.Render(left.data(), right.data(), step);
  const size_t from = static_cast<size_t>(player.StartFrame());
  ASSERT_EQ(player.StartFrame(), kRate);
  const int waited = static_cast<int>(player.Waiting());
  ASSERT_LT(waited, step);
  for (int i = waited; i < step; ++i) {
    ASSERT_EQ(left[static_cast<size_t>(i)], tune_->first[(from + static_cast<size_t>(i - waited)) * 2]) << i;
  }
}

TEST_F(RenderedTuneTest, ATuneTakenOverFadesOutAndEnds) {
  std::unique_ptr<Synth> synth = MakeSynth();
  ASSERT_TRUE(synth);
  SongPlayer player(song_, platform::dmusic::WholeTuneRange(*song_, DMUS_SEG_REPEAT_INFINITE), kRate);
  player.Begin(*synth);
  // Half a second in, where the fixture sounds.
  TunePlayback playback(tune_);
  std::vector<float> left(kRate, 0.0f), right(kRate, 0.0f);
  for (int done = 0; done < kRate / 2;) {
    int step = player.Step(*synth, kRate / 2 - done);
    synth->Render(left.data(), right.data(), step);
    player.Advance(step);
    done += step;
  }
  ASSERT_EQ(player.Cursor(), kRate / 2);
  playback.Follow(player);
  std::fill(left.begin(), left.end(), 0.0f);
  std::fill(right.begin(), right.end(), 0.0f);
  const int fade = 1000;
  playback.FadeOut(fade);
  playback.Render(left.data(), right.data(), 2 * fade);
  EXPECT_TRUE(playback.Done());
  const size_t at = static_cast<size_t>(kRate / 2);
  EXPECT_EQ(left[0], tune_->first[at * 2]) << "a fade starts at full level";
  EXPECT_NEAR(left[fade / 2], 0.5f * tune_->first[(at + fade / 2) * 2], 1e-6f);
  for (int i = fade; i < 2 * fade; ++i) ASSERT_EQ(left[static_cast<size_t>(i)], 0.0f) << i;
}

TEST(TuneNames, AreTheMidiFilesFnv1aHashes) {
  struct Case {
    const char* bytes;
    const char* file;
  };
  // FNV-1a's published 64-bit values.
  for (const Case& known : {Case{"", "Tunes/cbf29ce484222325.ogg"}, Case{"a", "Tunes/af63dc4c8601ec8c.ogg"},
                            Case{"foobar", "Tunes/85944171f73967e8.ogg"}}) {
    std::string bytes = known.bytes;
    EXPECT_EQ(platform::dmusic::TuneFileName(
                  platform::dmusic::TuneHash(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())),
              known.file);
  }
}

#if defined(LOCKSTEP_TUNE_FILES)
class TuneFileTest : public RenderedTuneTest {
 protected:
  void SetUp() override {
    RenderedTuneTest::SetUp();
    char folder[] = "/tmp/lockstep-tune-file-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string Path(const char* name) const { return folder_ + "/" + name; }
  std::string folder_;
};

TEST_F(TuneFileTest, KeepsItsSectionsAndSoundsAlike) {
  std::string why;
  ASSERT_TRUE(platform::dmusic::WriteTuneFile(Path("tune.ogg"), *tune_, 0.1f, why)) << why;
  RenderedTune read;
  ASSERT_TRUE(platform::dmusic::ReadTuneFile(Path("tune.ogg"), read, why)) << why;
  EXPECT_EQ(read.sampleRate, kRate);
  EXPECT_EQ(read.loopLead, tune_->loopLead);
  EXPECT_EQ(read.range.loopEnd, tune_->range.loopEnd);
  const std::pair<const std::vector<float>*, const std::vector<float>*> sections[] = {
      {&tune_->first, &read.first}, {&tune_->loop, &read.loop}, {&tune_->loopTail, &read.loopTail},
      {&tune_->tail, &read.tail}};
  for (const auto& [original, decoded] : sections) {
    ASSERT_EQ(decoded->size(), original->size());
    double both = 0, was = 0, is = 0;
    for (size_t i = 0; i < original->size(); ++i) {
      both += (*original)[i] * (*decoded)[i];
      was += (*original)[i] * (*original)[i];
      is += (*decoded)[i] * (*decoded)[i];
    }
    EXPECT_GT(both / std::sqrt(was * is), 0.95);
  }
}

TEST_F(TuneFileTest, ADamagedOrForeignFileIsRefusedWithAReason) {
  std::string why;
  ASSERT_TRUE(platform::dmusic::WriteTuneFile(Path("tune.ogg"), *tune_, 0.1f, why)) << why;
  std::string whole = ReadBytes(Path("tune.ogg"));
  WriteBytes(Path("cut.ogg"), whole.substr(0, whole.size() / 2));
  WriteBytes(Path("text.ogg"), "not a tune at all");
  struct Case {
    const char* file;
    const char* reason;
  };
  for (const Case& bad : {Case{"cut.ogg", "cut short"}, Case{"text.ogg", "not an Ogg Vorbis file"},
                          Case{"missing.ogg", "cannot be read"}}) {
    RenderedTune read;
    why.clear();
    EXPECT_FALSE(platform::dmusic::ReadTuneFile(Path(bad.file), read, why)) << bad.file;
    EXPECT_NE(why.find(bad.reason), std::string::npos) << bad.file << ": " << why;
  }
}
#endif

}  // namespace
}  // namespace lockstep::testing
