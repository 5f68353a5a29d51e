#include "platform/mixer/mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/audio_output.h"
#include "platform/core/runtime.h"

namespace lockstep::platform::mixer {
namespace {

constexpr int kChunkFrames = 512;  // the mix is summed in pieces of this size

void ResetTheMixer() { TheMixer().Reset(); }

int16_t Clip(int32_t value) {
  return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

int32_t MusicSample(float value) {
  float scaled = std::clamp(value, -1.0f, 1.0f) * 32767.0f;
  return static_cast<int32_t>(std::lrint(scaled));
}

}  // namespace

Mixer::Mixer()
    : sum_(static_cast<size_t>(kChunkFrames) * 2), left_(kChunkFrames), right_(kChunkFrames) {}

bool Mixer::Open(std::string& why) {
  if (open_) return true;
  if (!IsStarted()) {
    why = "the platform is not started";
    return false;
  }
  if (!failure_.empty()) {
    why = failure_;
    return false;
  }
  AudioSpec wanted;
  AudioSpec obtained;
  bool opened = OpenAudioOutput(wanted, obtained, [this](int16_t* out, int frames) { Render(out, frames); }, why);
  if (opened && (obtained.channels != 2 || obtained.sampleRate <= 0)) {
    CloseAudioOutput();
    why = "the audio device is not stereo";
    opened = false;
  }
  if (!opened) {
    // Sound effects and music both ask for the device; the player hears of it once, and
    // the system's audio libraries are not asked (nor heard) again in this run.
    failure_ = why;
    ReportFailure("no sound, the game plays on silently", why);
    RegisterResetHook(&ResetTheMixer);
    return false;
  }
  spec_ = obtained;
  open_ = true;
  heard_ = AudioIsHeard();
  RegisterResetHook(&ResetTheMixer);
  return true;
}

void Mixer::Lock() {
  if (open_) CurrentDriver().LockAudio();
}

void Mixer::Unlock() {
  if (open_) CurrentDriver().UnlockAudio();
}

void Mixer::AddVoice(Voice* voice) {
  if (std::find(voices_.begin(), voices_.end(), voice) == voices_.end()) voices_.push_back(voice);
}

void Mixer::RemoveVoice(Voice* voice) { voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end()); }

void Mixer::AddMusic(MusicSource* source) {
  if (std::find(music_.begin(), music_.end(), source) == music_.end()) music_.push_back(source);
}

void Mixer::RemoveMusic(MusicSource* source) {
  music_.erase(std::remove(music_.begin(), music_.end(), source), music_.end());
}

void Mixer::MixVoice(Voice& voice, int32_t* sum, int frames) {
  size_t count = voice.FrameCount();
  if (count == 0) {
    voice.playing = false;
    voice.position = 0;
    return;
  }
  int done = 0;
  while (done < frames && voice.playing) {
    if (voice.position >= count) voice.position = 0;
    size_t take = std::min(static_cast<size_t>(frames - done), count - voice.position);
    const int16_t* from = voice.frames.data() + voice.position * 2;
    int32_t* to = sum + static_cast<size_t>(done) * 2;
    for (size_t i = 0; i < take * 2; ++i) to[i] += from[i];
    voice.position += take;
    done += static_cast<int>(take);
    if (voice.position >= count) {
      // A sound that has played to its end starts from its beginning next time.
      voice.position = 0;
      if (!voice.looping) voice.playing = false;
    }
  }
}

void Mixer::SkipVoice(Voice& voice, int frames) {
  size_t count = voice.FrameCount();
  if (count == 0) {
    voice.playing = false;
    voice.position = 0;
    return;
  }
  if (voice.position >= count) voice.position = 0;
  size_t left = count - voice.position;
  if (static_cast<size_t>(frames) < left) {
    voice.position += static_cast<size_t>(frames);
    return;
  }
  // Played to its end: from the beginning next time, or round again when looping.
  if (voice.looping) {
    voice.position = (static_cast<size_t>(frames) - left) % count;
  } else {
    voice.position = 0;
    voice.playing = false;
  }
}

void Mixer::Render(int16_t* out, int frames) {
  while (!heard_ && frames > 0) {
    // Nobody hears the mix: each sound keeps its place and the music its time, and the
    // device gets silence. The pieces are those of a heard mix, so that sounds end alike.
    int chunk = std::min(frames, kChunkFrames);
    for (Voice* voice : voices_) {
      if (voice->playing) SkipVoice(*voice, chunk);
    }
    for (MusicSource* source : music_) {
      std::fill(left_.begin(), left_.begin() + chunk, 0.0f);
      std::fill(right_.begin(), right_.begin() + chunk, 0.0f);
      source->RenderMusic(left_.data(), right_.data(), chunk);
    }
    std::fill(out, out + chunk * 2, int16_t{0});
    out += chunk * 2;
    frames -= chunk;
  }
  while (frames > 0) {
    int chunk = std::min(frames, kChunkFrames);
    std::fill(sum_.begin(), sum_.begin() + chunk * 2, 0);
    for (Voice* voice : voices_) {
      if (voice->playing) MixVoice(*voice, sum_.data(), chunk);
    }
    for (MusicSource* source : music_) {
      std::fill(left_.begin(), left_.begin() + chunk, 0.0f);
      std::fill(right_.begin(), right_.begin() + chunk, 0.0f);
      source->RenderMusic(left_.data(), right_.data(), chunk);
      for (int i = 0; i < chunk; ++i) {
        sum_[static_cast<size_t>(i) * 2] += MusicSample(left_[static_cast<size_t>(i)]);
        sum_[static_cast<size_t>(i) * 2 + 1] += MusicSample(right_[static_cast<size_t>(i)]);
      }
    }
    for (int i = 0; i < chunk * 2; ++i) out[i] = Clip(sum_[static_cast<size_t>(i)]);
    out += chunk * 2;
    frames -= chunk;
  }
}

void Mixer::Reset() {
  if (open_) CloseAudioOutput();
  open_ = false;
  for (Voice* voice : voices_) {
    voice->detached = true;
    voice->playing = false;
    voice->position = 0;
    std::vector<int16_t>().swap(voice->frames);
  }
  voices_.clear();
  std::vector<MusicSource*> sources;
  sources.swap(music_);
  for (MusicSource* source : sources) source->DetachFromMixer();
  spec_ = AudioSpec();
  failure_.clear();
  heard_ = true;
}

Mixer& TheMixer() {
  // Never destroyed: buffers that the game releases at exit still find it.
  static Mixer* mixer = new Mixer();
  return *mixer;
}

}  // namespace lockstep::platform::mixer
