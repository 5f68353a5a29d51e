#include "platform/mixer/mixer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mixer/pcm_convert.h"

namespace lockstep::testing {
namespace {

using platform::mixer::Mixer;
using platform::mixer::MusicSource;
using platform::mixer::Voice;

Voice Constant(int16_t value, size_t frames) {
  Voice voice;
  voice.frames.assign(frames * 2, value);
  voice.playing = true;
  voice.looping = true;
  return voice;
}

std::vector<int16_t> Render(Mixer& mixer, int frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 12345);
  mixer.Render(out.data(), frames);
  return out;
}

TEST(Mixer, SumsPlayingVoicesWithClipping) {
  Mixer mixer;
  Voice loud = Constant(30000, 8);
  Voice quiet = Constant(-1000, 8);
  Voice low = Constant(-30000, 8);
  Voice stopped = Constant(7, 8);
  stopped.playing = false;
  for (Voice* voice : {&loud, &quiet, &stopped}) mixer.AddVoice(voice);
  std::vector<int16_t> out = Render(mixer, 4);
  EXPECT_EQ(out[0], 29000);
  mixer.AddVoice(&low);
  mixer.RemoveVoice(&quiet);
  loud.frames.assign(16, 30000);
  Voice second = Constant(30000, 8);
  mixer.AddVoice(&second);
  out = Render(mixer, 2);
  EXPECT_EQ(out[0], 30000);  // 30000 + 30000 - 30000
  low.playing = false;
  out = Render(mixer, 2);
  EXPECT_EQ(out[0], INT16_MAX);
  loud.frames.assign(16, -30000);
  second.frames.assign(16, -30000);
  out = Render(mixer, 2);
  EXPECT_EQ(out[0], INT16_MIN);
}

TEST(Mixer, OnceOnlyVoiceEndsAndRewinds) {
  Mixer mixer;
  Voice voice = Constant(100, 5);
  voice.looping = false;
  mixer.AddVoice(&voice);
  std::vector<int16_t> out = Render(mixer, 8);
  for (int frame = 0; frame < 8; ++frame) EXPECT_EQ(out[static_cast<size_t>(frame) * 2], frame < 5 ? 100 : 0) << frame;
  EXPECT_FALSE(voice.playing);
  EXPECT_EQ(voice.position, 0u);
}

TEST(Mixer, LoopingVoiceWrapsWithoutAGap) {
  Mixer mixer;
  Voice voice = Constant(0, 3);
  for (size_t frame = 0; frame < 3; ++frame) voice.frames[frame * 2] = voice.frames[frame * 2 + 1] = static_cast<int16_t>(frame + 1);
  mixer.AddVoice(&voice);
  std::vector<int16_t> out = Render(mixer, 1000);  // past one internal chunk
  for (size_t frame = 0; frame < 1000; ++frame) ASSERT_EQ(out[frame * 2], static_cast<int16_t>(frame % 3 + 1)) << frame;
  EXPECT_TRUE(voice.playing);
}

class FixedMusic : public MusicSource {
 public:
  void RenderMusic(float* left, float* right, int frames) override {
    for (int i = 0; i < frames; ++i) {
      left[i] = 0.5f;
      right[i] = -2.0f;  // past full scale: clipped
    }
    rendered += frames;
  }
  void DetachFromMixer() override { detached = true; }
  int rendered = 0;
  bool detached = false;
};

TEST(Mixer, AddsMusicAndLetsGoOfEverythingAtReset) {
  Mixer mixer;
  FixedMusic music;
  Voice voice = Constant(1000, 100);
  mixer.AddMusic(&music);
  mixer.AddVoice(&voice);
  std::vector<int16_t> out = Render(mixer, 700);
  EXPECT_EQ(music.rendered, 700);
  EXPECT_EQ(out[0], 1000 + 16384);
  EXPECT_EQ(out[1], 1000 - 32767);
  mixer.Reset();
  EXPECT_TRUE(music.detached);
  EXPECT_TRUE(voice.detached);
  EXPECT_FALSE(voice.playing);
  out = Render(mixer, 4);
  EXPECT_EQ(out, std::vector<int16_t>(8, 0));
}

TEST(PcmConvert, TurnsEveryFormatIntoDeviceStereo) {
  using platform::mixer::ConvertToDevice;
  using platform::mixer::PcmFormat;
  struct Case {
    PcmFormat format;
    std::vector<uint8_t> frame;  // one frame, repeated
    int expectLeft;
    int expectRight;
  } cases[] = {
      {{16, 2, 44100}, {0x10, 0x27, 0xF0, 0xD8}, 10000, -10000},
      {{16, 1, 44100}, {0x10, 0x27}, 10000, 10000},
      {{8, 1, 44100}, {0xC0}, 16384, 16384},
      {{8, 2, 22050}, {0x80, 0x40}, 0, -16384},
      {{16, 1, 11025}, {0x00, 0xC0}, -16384, -16384},
  };
  for (const Case& c : cases) {
    int frames = 2000;
    std::vector<uint8_t> bytes;
    for (int i = 0; i < frames; ++i) bytes.insert(bytes.end(), c.frame.begin(), c.frame.end());
    bytes.push_back(0x55);  // a partial frame is left out
    std::vector<int16_t> out;
    std::string why;
    ASSERT_TRUE(ConvertToDevice(c.format, bytes.data(), bytes.size(), 44100, out, why)) << why;
    size_t expectFrames = platform::mixer::DeviceFrameCount(static_cast<size_t>(frames), c.format.sampleRate, 44100);
    EXPECT_NEAR(static_cast<double>(out.size() / 2), static_cast<double>(expectFrames), expectFrames * 0.01 + 2)
        << c.format.bitsPerSample << " bits, " << c.format.channels << " channels, " << c.format.sampleRate;
    size_t middle = out.size() / 4 * 2;  // away from the resampler's edges
    EXPECT_NEAR(out[middle], c.expectLeft, 40) << c.format.sampleRate;
    EXPECT_NEAR(out[middle + 1], c.expectRight, 40) << c.format.sampleRate;
  }
}

TEST(PcmConvert, ASoundOfOneFrameIsNoTrouble) {
  // Found by the fuzzer: a resampled single frame may come out as nothing at all.
  const uint8_t frame[4] = {0x00, 0x40, 0x00, 0xC0};
  for (int rate : {100, 22050, 44100, 200000}) {
    std::vector<int16_t> out;
    std::string why;
    EXPECT_TRUE(platform::mixer::ConvertToDevice({16, 2, rate}, frame, sizeof(frame), 44100, out, why)) << rate;
    EXPECT_LE(out.size(), 2u * 442) << rate;
    EXPECT_EQ(out.size() % 2, 0u) << rate;
  }
}

}  // namespace
}  // namespace lockstep::testing
