#include "platform/dmusic/rendered_tune.h"

#include <algorithm>
#include <cstdio>

#include "dmusici.h"

namespace lockstep::platform::dmusic {

PlayRange WholeTuneRange(const MidiSong& song, uint32_t repeats) {
  PlayRange range;
  range.loopEnd = song.length;
  range.repeats = repeats;
  return range;
}

uint64_t TuneHash(const uint8_t* data, size_t size) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < size; ++i) {
    hash ^= data[i];
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::string TuneFileName(uint64_t hash) {
  char name[40];
  std::snprintf(name, sizeof(name), "Tunes/%016llx.ogg", static_cast<unsigned long long>(hash));
  return name;
}

void TunePlayback::Follow(const SongPlayer& player) {
  if (done_ || player.Ended()) return;  // once ended, the release goes on from where the song left it
  const RenderedTune& tune = *tune_;
  const int64_t cursor = player.Cursor();
  const int64_t waiting = player.Waiting();
  waiting_ = 0;
  bool asRendered = player.Loops() && player.StartFrame() == 0 && player.LoopStartFrame() == 0 &&
                    player.LoopEndFrame() == player.EndFrame() && tune.range.start == 0 && tune.range.loopStart == 0;
  if (player.Pass() == 0 || !asRendered) {
    // The first pass, and all of a play without repeats; or a play with other points
    // than those rendered, which the first pass serves by position (it holds the whole
    // song from its start) and the tail after its end. The wait for the block before a
    // pass is silent here: what a pass before left sounding is in no recording.
    waiting_ = waiting;
    if (cursor < static_cast<int64_t>(Frames(tune.first))) {
      section_ = &tune.first;
      position_ = static_cast<size_t>(std::max<int64_t>(0, cursor));
    } else {
      section_ = &tune.tail;
      position_ = static_cast<size_t>(cursor - static_cast<int64_t>(Frames(tune.first)));
    }
    return;
  }
  // A loop pass, its wait for the block included; past its end only in the last pass.
  int64_t into = waiting > 0 ? tune.loopLead - waiting : tune.loopLead + cursor - player.LoopStartFrame();
  if (into < static_cast<int64_t>(Frames(tune.loop))) {
    section_ = &tune.loop;
    position_ = static_cast<size_t>(std::max<int64_t>(0, into));
  } else {
    section_ = &tune.loopTail;
    position_ = static_cast<size_t>(into - static_cast<int64_t>(Frames(tune.loop)));
  }
}

void TunePlayback::FadeOut(int frames) {
  if (fadeLeft_ > 0 && fadeLeft_ <= frames) return;
  fadeLeft_ = std::max(1, frames);
  fadeLength_ = fadeLeft_;
}

void TunePlayback::Render(float* left, float* right, int frames) {
  for (int i = 0; i < frames && !done_; ++i) {
    if (waiting_ > 0) {
      --waiting_;
      continue;
    }
    if (!section_ || position_ >= Frames(*section_)) {
      // Past a pass's end the song has ended (a looping one is followed back to the loop's
      // start before this): its release follows; past a release, the tune is over.
      const std::vector<float>* next = section_ == &tune_->first  ? &tune_->tail
                                       : section_ == &tune_->loop ? &tune_->loopTail
                                                                  : nullptr;
      if (next && !next->empty()) {
        section_ = next;
        position_ = 0;
        --i;
        continue;
      }
      done_ = true;
      break;
    }
    float gain = 1.0f;
    if (fadeLength_ > 0) {
      gain = static_cast<float>(fadeLeft_) / static_cast<float>(fadeLength_);
      if (--fadeLeft_ == 0) done_ = true;
    }
    left[i] += gain * (*section_)[position_ * 2];
    right[i] += gain * (*section_)[position_ * 2 + 1];
    ++position_;
  }
}

}  // namespace lockstep::platform::dmusic
