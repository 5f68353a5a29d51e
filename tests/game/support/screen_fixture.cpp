#include "game/support/screen_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "audio/sound_bank.h"
#include "draw/graphics.h"
#include "game/after_stage.h"
#include "game/game_values.h"
#include "game/pictures.h"
#include "game/screens.h"
#include "platform/core/little_endian.h"
#include "platform/core/page.h"
#include "shell/game_app.h"
#include "shell/input_state.h"
#include "util/interval_timer.h"
#include "util/release.h"

namespace screen_test {

namespace {

uint8_t FontPixel(int x, int y) {
  const int n = x / 24;
  const bool digits = y >= 24;
  if ((digits && n >= 10) || (!digits && n >= 26)) return kFontJunk;
  if (x % 24 >= 12) return kFontKey;
  return static_cast<uint8_t>(digits ? 101 + n : 1 + n);
}

using lockstep::platform::PutLittle16;
using lockstep::platform::PutLittle32;

// A canonical 22050 Hz mono 16-bit WAV of a square wave.
std::string SquareWave(int ms, int amplitude) {
  const int frames = 22050 * ms / 1000;
  std::string samples;
  for (int frame = 0; frame < frames; ++frame) {
    const int value = (frame % 40) < 20 ? amplitude : -amplitude;
    PutLittle16(samples, static_cast<uint16_t>(static_cast<int16_t>(value)));
  }
  std::string out = "RIFF";
  PutLittle32(out, static_cast<uint32_t>(36 + samples.size()));
  out += "WAVEfmt ";
  PutLittle32(out, 16);
  PutLittle16(out, 1);
  PutLittle16(out, 1);
  PutLittle32(out, 22050);
  PutLittle32(out, 22050 * 2);
  PutLittle16(out, 2);
  PutLittle16(out, 16);
  out += "data";
  PutLittle32(out, static_cast<uint32_t>(samples.size()));
  return out + samples;
}

}  // namespace

void ScreenFixture::SetUp() {
  DisplayFixture::SetUp();
  if (HasFatalFailure()) return;
  DisplayState& display = graphics.display;

  PALETTEENTRY entries[256];
  for (int i = 0; i < 256; ++i) {
    entries[i] = PALETTEENTRY{static_cast<BYTE>(i * 37 % 200 + 30), static_cast<BYTE>(i * 91 % 200 + 30),
                              static_cast<BYTE>(i * 53 % 200 + 30), 0};
  }
  entries[0] = PALETTEENTRY{0, 0, 0, 0};
  entries[155] = PALETTEENTRY{155, 155, 155, 0};
  entries[255] = PALETTEENTRY{255, 255, 255, 0};
  ASSERT_EQ(display.ddraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette_, nullptr), DD_OK);
  display.primary->SetPalette(palette_);
  display.palette = palette_;

  ASSERT_EQ(graphics.CreateSurface(&BitmapFont, 640, 48), 1);
  Paint(BitmapFont, FontPixel);
  graphics.SetColorKey(BitmapFont, 0xFF, 0xFF);

  for (int i = 0; i < 6; ++i) savedHandlers_[i] = gameApp.handlers[i];
  savedState_ = gameApp.currentState;
  gameApp.handlers[STATE_TITLE] = [] {};
  gameApp.handlers[STATE_STAGE] = [] {};
  gameApp.handlers[STATE_CLEAR] = ClearHandler;
  gameApp.handlers[STATE_ENDING] = EndingHandler;
  gameApp.handlers[STATE_GAMEOVER] = GameOverHandler;

  key = 0;
  leftButton = 0;
  rightButton = 0;
  stateEntered = 1;
  score = 0;
  timeLeft = 0;
  stageNumber = 1;
  musicAvailable = 0;
  // The timers as at program start: every slot due at once.
  CheckInterval(0, -1);
  Sleep(10000);
}

void ScreenFixture::TearDown() {
  if (endingFile != nullptr) std::fclose(endingFile);
  endingFile = nullptr;
  clearLetters = 0;
  mosaicLevel = 20;
  lettersLanded = 0;
  fallingY = 0;
  ReleaseSurface(&scratchSurface);
  ReleaseSurface(&BitmapFont);
  for (IDirectSoundBuffer*& buffer : soundBank.buffers) ReleaseAndClear(buffer);
  ReleaseAndClear(soundBank.primaryBuffer);
  ReleaseAndClear(soundBank.directSound);
  for (int i = 0; i < 6; ++i) gameApp.handlers[i] = savedHandlers_[i];
  gameApp.currentState = savedState_;
  ReleaseAndClear(palette_);
  DisplayFixture::TearDown();
}

void ScreenFixture::Pass(int n) {
  for (int i = 0; i < n; ++i) gameApp.handlers[gameApp.currentState]();
}

Picture ScreenFixture::Visible() { return ReadPicture(graphics.display.primary); }
Picture ScreenFixture::Back() { return ReadPicture(graphics.display.backBuffer); }

void ScreenFixture::StartSounds() {
  std::ofstream(PathIn("press.wav"), std::ios::binary) << SquareWave(30, 3000);
  std::ofstream(PathIn("gameover.wav"), std::ios::binary) << SquareWave(30, 16000);
  ASSERT_EQ(soundBank.Init(Window()), 1);
  ASSERT_EQ(soundBank.Load(SOUND_PRESS, "press.wav"), 1);
  ASSERT_EQ(soundBank.Load(SOUND_GAMEOVER, "gameover.wav"), 1);
}

std::vector<int> ScreenFixture::LoudOnsetsMs(int threshold) const {
  const std::string data = ReadFile("capture.wav");
  std::vector<int> onsets;
  if (data.size() < 44) return onsets;
  const size_t frames = (data.size() - 44) / 4;
  size_t lastLoud = 0;
  bool any = false;
  for (size_t frame = 0; frame < frames; ++frame) {
    int loudest = 0;
    for (size_t channel = 0; channel < 2; ++channel) {
      const size_t at = 44 + frame * 4 + channel * 2;
      const auto sample = static_cast<int16_t>(static_cast<uint16_t>(
          static_cast<uint8_t>(data[at]) | static_cast<uint8_t>(data[at + 1]) << 8));
      loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    }
    if (loudest <= threshold) continue;
    // A new sound when nothing loud came for 5 ms.
    if (!any || frame - lastLoud > 44100 / 200) onsets.push_back(static_cast<int>(frame * 1000 / 44100));
    any = true;
    lastLoud = frame;
  }
  return onsets;
}

void ScreenFixture::Shot(const std::string& name) {
  const char* folder = std::getenv("LOCKSTEP_GAME_SHOTS");
  if (folder == nullptr || *folder == '\0') return;
  std::string error;
  const std::string path = std::string(folder) + "/" + name + ".png";
  if (!lockstep::platform::SaveVisiblePagePng(path.c_str(), error)) ADD_FAILURE() << error;
}

void ScreenFixture::WriteEnding(const std::string& bytes) const {
  std::ofstream(PathIn("Ending.dat"), std::ios::binary) << bytes;
}

}  // namespace screen_test
