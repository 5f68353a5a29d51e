#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "audio/support/audio_platform.h"
#include "dsound.h"

namespace lockstep::testing {
namespace {

class DirectSoundTest : public AudioPlatform {
 protected:
  void SetUp() override {
    AudioPlatform::SetUp();
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds_, nullptr), DS_OK);
    ASSERT_EQ(ds_->SetCooperativeLevel(Window(), DSSCL_NORMAL), DS_OK);
  }
  void TearDown() override {
    if (ds_) ds_->Release();
    AudioPlatform::TearDown();
  }
  static WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
  }
  HRESULT Create(WAVEFORMATEX* format, DWORD bytes, IDirectSoundBuffer** buffer, DWORD flags = DSBCAPS_STATIC) {
    DSBUFFERDESC description{};
    description.dwSize = sizeof(description);
    description.dwFlags = flags;
    description.dwBufferBytes = bytes;
    description.lpwfxFormat = format;
    return ds_->CreateSoundBuffer(&description, buffer, nullptr);
  }
  IDirectSound* ds_ = nullptr;
};

TEST_F(DirectSoundTest, AcceptsOnlyPlayablePcmDescriptions) {
  struct Case {
    const char* name;
    WAVEFORMATEX format;
    DWORD bytes;
    HRESULT expected;
  };
  WAVEFORMATEX adpcm = Pcm(1, 22050, 16);
  adpcm.wFormatTag = 2;
  WAVEFORMATEX misaligned = Pcm(2, 22050, 16);
  misaligned.nBlockAlign = 2;
  const Case cases[] = {
      {"8-bit mono", Pcm(1, 8000, 8), 800, DS_OK},
      {"16-bit stereo", Pcm(2, 48000, 16), 4800, DS_OK},
      {"lowest rate", Pcm(1, DSBFREQUENCY_MIN, 16), 200, DS_OK},
      {"highest rate", Pcm(1, DSBFREQUENCY_MAX, 16), 400, DS_OK},
      {"not PCM", adpcm, 100, DSERR_BADFORMAT},
      {"three channels", Pcm(3, 22050, 16), 600, DSERR_BADFORMAT},
      {"24 bits", Pcm(1, 22050, 24), 300, DSERR_BADFORMAT},
      {"rate too low", Pcm(1, DSBFREQUENCY_MIN - 1, 16), 200, DSERR_BADFORMAT},
      {"rate too high", Pcm(1, DSBFREQUENCY_MAX + 1, 16), 200, DSERR_BADFORMAT},
      {"block alignment that lies", misaligned, 400, DSERR_BADFORMAT},
      {"no samples", Pcm(1, 22050, 16), 0, DSERR_INVALIDPARAM},
      {"less than a frame", Pcm(2, 22050, 16), 3, DSERR_INVALIDPARAM},
  };
  for (Case c : cases) {
    IDirectSoundBuffer* buffer = reinterpret_cast<IDirectSoundBuffer*>(&c);
    EXPECT_EQ(Create(&c.format, c.bytes, &buffer), c.expected) << c.name;
    EXPECT_EQ(buffer == nullptr, FAILED(c.expected)) << c.name;
    if (buffer) buffer->Release();
  }
  IDirectSoundBuffer* buffer = nullptr;
  EXPECT_EQ(Create(nullptr, 100, &buffer), DSERR_INVALIDPARAM) << "no format";
  WAVEFORMATEX format = Pcm(1, 22050, 16);
  EXPECT_EQ(Create(&format, 100, &buffer, DSBCAPS_PRIMARYBUFFER), DSERR_INVALIDPARAM) << "a primary with samples";
  DSBUFFERDESC badSize{};
  badSize.dwSize = 12;
  EXPECT_EQ(ds_->CreateSoundBuffer(&badSize, &buffer, nullptr), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, PrimaryBufferOnlyStopsAndRewinds) {
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(Create(nullptr, 0, &primary, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME), DS_OK);
  void* part = nullptr;
  DWORD length = 0;
  EXPECT_EQ(primary->Lock(0, 4, &part, &length, nullptr, nullptr, 0), DSERR_PRIORITYLEVELNEEDED);
  EXPECT_EQ(primary->Stop(), DS_OK);
  EXPECT_EQ(primary->SetCurrentPosition(0), DS_OK);
  primary->Release();
}

TEST_F(DirectSoundTest, LockGivesTwoPartsAcrossTheEnd) {
  WAVEFORMATEX format = Pcm(1, 22050, 8);
  IDirectSoundBuffer* buffer = nullptr;
  ASSERT_EQ(Create(&format, 100, &buffer), DS_OK);
  struct Case {
    DWORD offset, bytes, flags;
    HRESULT expected;
    DWORD length1, length2;
  } cases[] = {
      {0, 100, 0, DS_OK, 100, 0},
      {90, 30, 0, DS_OK, 10, 20},
      {40, 0, DSBLOCK_ENTIREBUFFER, DS_OK, 60, 40},
      {100, 1, 0, DSERR_INVALIDPARAM, 0, 0},
      {0, 101, 0, DSERR_INVALIDPARAM, 0, 0},
      {0, 0, 0, DSERR_INVALIDPARAM, 0, 0},
  };
  for (const Case& c : cases) {
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD length1 = 0;
    DWORD length2 = 0;
    EXPECT_EQ(buffer->Lock(c.offset, c.bytes, &part1, &length1, &part2, &length2, c.flags), c.expected) << c.offset;
    if (FAILED(c.expected)) continue;
    EXPECT_EQ(length1, c.length1) << c.offset;
    EXPECT_EQ(length2, c.length2) << c.offset;
    EXPECT_EQ(part2 != nullptr, c.length2 > 0) << c.offset;
    if (part2) {
      EXPECT_EQ(static_cast<BYTE*>(part1) - static_cast<BYTE*>(part2), static_cast<ptrdiff_t>(c.offset));
    }
    EXPECT_EQ(buffer->Unlock(part1, length1, part2, length2), DS_OK);
  }
  // Parts that are not the buffer's own are refused.
  char foreign[16];
  EXPECT_EQ(buffer->Unlock(foreign, 16, nullptr, 0), DSERR_INVALIDPARAM);
  // Wrapping with nowhere to put the second part is refused.
  void* part1 = nullptr;
  DWORD length1 = 0;
  EXPECT_EQ(buffer->Lock(90, 30, &part1, &length1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
  buffer->Release();
}

TEST_F(DirectSoundTest, PlayGoesOnEndsByItselfAndStartsAgainFromTheBeginning) {
  WAVEFORMATEX format = Pcm(2, 44100, 16);
  IDirectSoundBuffer* buffer = nullptr;
  const DWORD frames = 4410;  // 100 ms
  ASSERT_EQ(Create(&format, frames * 4, &buffer), DS_OK);
  DWORD status = 99;
  DWORD position = 0;
  ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(buffer->Play(1, 0, 0), DSERR_INVALIDPARAM);  // reserved must be 0
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  Sleep(50);
  buffer->GetCurrentPosition(&position, nullptr);
  EXPECT_EQ(position, 2205u * 4);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);  // goes on from where it is
  Sleep(20);
  buffer->GetCurrentPosition(&position, nullptr);
  EXPECT_EQ(position, 3087u * 4);
  Sleep(40);
  buffer->GetStatus(&status);
  EXPECT_EQ(status, 0u) << "a once-only sound stops at its end";
  buffer->GetCurrentPosition(&position, nullptr);
  EXPECT_EQ(position, 0u);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  Sleep(250);
  buffer->GetStatus(&status);
  EXPECT_EQ(status, static_cast<DWORD>(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
  buffer->Stop();
  buffer->GetStatus(&status);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(buffer->SetCurrentPosition(frames * 4), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->SetCurrentPosition(400), DS_OK);
  buffer->GetCurrentPosition(&position, nullptr);
  EXPECT_EQ(position, 400u);
  buffer->Release();
}

TEST_F(DirectSoundTest, ObjectsOutlivingShutdownAreHarmless) {
  WAVEFORMATEX format = Pcm(1, 22050, 16);
  IDirectSoundBuffer* buffer = nullptr;
  ASSERT_EQ(Create(&format, 2000, &buffer), DS_OK);
  buffer->Play(0, 0, DSBPLAY_LOOPING);
  Restart(options_);  // the platform shuts down under the buffer
  DWORD status = 0;
  EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_UNINITIALIZED);
  EXPECT_EQ(buffer->GetStatus(&status), DSERR_UNINITIALIZED);
  EXPECT_EQ(buffer->Release(), 0u);
}

TEST(DirectSoundCreate, RefusesBadArgumentsAndNeedsThePlatform) {
  IDirectSound* ds = nullptr;
  EXPECT_EQ(DirectSoundCreate(nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);  // not started
  EXPECT_EQ(ds, nullptr);
}

class NoSoundDevice : public AudioPlatform {
 protected:
  NoSoundDevice() { options_.faults = static_cast<uint32_t>(platform::Fault::SoundDevice); }
};

TEST_F(NoSoundDevice, DirectSoundCreateFailsAndSaysWhy) {
  IDirectSound* ds = reinterpret_cast<IDirectSound*>(this);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ds, nullptr);
  EXPECT_NE(said.find("DirectSoundCreate"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

}  // namespace
}  // namespace lockstep::testing
