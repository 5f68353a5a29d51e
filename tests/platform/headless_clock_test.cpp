#include <windows.h>
#include <mmsystem.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "platform/core/audio_output.h"
#include "platform/core/runtime.h"
#include "support/headless_platform.h"

namespace lockstep {
namespace {

using HeadlessClock = testing::HeadlessPlatform;

TEST_F(HeadlessClock, SleepAndRefreshWaitsMoveTheVirtualClock) {
  platform::Driver& driver = platform::CurrentDriver();
  EXPECT_EQ(timeGetTime(), 60000u);
  Sleep(250);
  EXPECT_EQ(timeGetTime(), 60250u);
  // The refreshes of a 60 Hz display fall at multiples of 1/60 s.
  driver.WaitForRefresh();
  EXPECT_EQ(driver.Microseconds(), 266667u);
  EXPECT_EQ(driver.RefreshCount(), 16u);
  driver.WaitForRefresh();
  EXPECT_EQ(driver.Microseconds(), 283334u);
  // A poll costs a millisecond, so a loop that never flips still sees time pass.
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(driver.Microseconds(), 284334u);
}

TEST_F(HeadlessClock, ClockCanStartNearTheWrap) {
  testing::HeadlessOptions options;
  options.clockStart = 0xFFFFFF00u;
  Restart(options);
  EXPECT_EQ(timeGetTime(), 0xFFFFFF00u);
  Sleep(0x100 + 5);
  EXPECT_EQ(timeGetTime(), 5u);
}

TEST_F(HeadlessClock, AudioIsRenderedInStepAndCaptured) {
  testing::HeadlessOptions options;
  options.captureAudio = true;
  Restart(options);
  int16_t level = 1000;
  std::vector<int> chunkSizes;
  platform::AudioSpec wanted, obtained;
  std::string why;
  ASSERT_TRUE(platform::OpenAudioOutput(
      wanted, obtained,
      [&](int16_t* frames, int count) {
        chunkSizes.push_back(count);
        for (int i = 0; i < count * 2; ++i) frames[i] = level;
      },
      why));
  EXPECT_EQ(obtained.sampleRate, 44100);
  Sleep(100);  // 4410 frames, in chunks of at most 512
  level = -7;
  Sleep(100);
  platform::Shutdown();

  int total = 0;
  for (int size : chunkSizes) {
    EXPECT_LE(size, 512);
    total += size;
  }
  EXPECT_EQ(total, 8820);
  std::string wav = ReadFile("capture.wav");
  ASSERT_EQ(wav.size(), 44u + 8820u * 4u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  uint32_t dataSize = 0;
  std::memcpy(&dataSize, wav.data() + 40, 4);
  EXPECT_EQ(dataSize, 8820u * 4u);
  int16_t first = 0, last = 0;
  std::memcpy(&first, wav.data() + 44, 2);
  std::memcpy(&last, wav.data() + wav.size() - 2, 2);
  EXPECT_EQ(first, 1000);
  EXPECT_EQ(last, -7);
}

// The capture is there from the start: a run that never gets a sound device leaves a
// readable WAV of no frames.
TEST_F(HeadlessClock, ACaptureWithoutASoundDeviceIsAnEmptyWave) {
  testing::HeadlessOptions options;
  options.captureAudio = true;
  options.faults = static_cast<uint32_t>(platform::Fault::SoundDevice);
  Restart(options);
  Sleep(100);
  platform::Shutdown();
  std::string wav = ReadFile("capture.wav");
  ASSERT_EQ(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  uint16_t channels = 0;
  uint32_t rate = 0, dataSize = 1;
  std::memcpy(&channels, wav.data() + 22, 2);
  std::memcpy(&rate, wav.data() + 24, 4);
  std::memcpy(&dataSize, wav.data() + 40, 4);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(rate, 44100u);
  EXPECT_EQ(dataSize, 0u);
}

TEST_F(HeadlessClock, MessageBoxWaitsForTheScriptsAnswer) {
  Restart(testing::WithScript("at 5000 answer cancel\n"));
  ::testing::internal::CaptureStderr();
  int answer = MessageBoxA(nullptr, "\x83\x5e\x83\x43\x83\x80\n\x8f\x49\x82\xed\x82\xe8", "Lockstep",
                           MB_OKCANCEL);  // "タイム\n終わり"
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, IDCANCEL);
  EXPECT_EQ(err, "messagebox: Lockstep: \xE3\x82\xBF\xE3\x82\xA4\xE3\x83\xA0\\n\xE7\xB5\x82\xE3\x82\x8F\xE3\x82\x8A\n");
  EXPECT_EQ(timeGetTime(), 60000u + 5000u);
  // With no answer left, the next box is closed with OK at once.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_OK), IDOK);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(timeGetTime(), 60000u + 5000u);
}

}  // namespace
}  // namespace lockstep
