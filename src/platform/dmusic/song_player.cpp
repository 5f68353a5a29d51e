#include "platform/dmusic/song_player.h"

#include <algorithm>

#include "dmusici.h"
#include "platform/dmusic/synth.h"

namespace lockstep::platform::dmusic {

SongPlayer::SongPlayer(std::shared_ptr<const MidiSong> song, const PlayRange& range, int sampleRate)
    : song_(std::move(song)), range_(range), sampleRate_(sampleRate) {
  eventFrames_.reserve(song_->events.size());
  for (const MidiEvent& event : song_->events) eventFrames_.push_back(FrameAt(event.time));
  loopStartFrame_ = FrameAt(range_.loopStart);
  loopEndFrame_ = FrameAt(range_.loopEnd);
  endFrame_ = FrameAt(song_->length);
  loops_ = loopEndFrame_ > loopStartFrame_ && range_.loopEnd > range_.start && range_.repeats != 0;
  repeatsLeft_ = loops_ ? range_.repeats : 0;
  startFrame_ = FrameAt(range_.start);
  cursor_ = startFrame_;
  next_ = FirstEventAt(range_.start);
}

int64_t SongPlayer::FrameAt(int32_t time) const {
  // Walk the tempo map: each change holds from its time to the next one's.
  long double micros = 0;
  const std::vector<TempoChange>& tempos = song_->tempos;
  for (size_t i = 0; i < tempos.size() && tempos[i].time < time; ++i) {
    int32_t until = (i + 1 < tempos.size()) ? std::min(tempos[i + 1].time, time) : time;
    micros += static_cast<long double>(until - tempos[i].time) * tempos[i].microsPerQuarter / kMusicTimePerQuarter;
  }
  return static_cast<int64_t>(micros * sampleRate_ / 1000000.0L);
}

size_t SongPlayer::FirstEventAt(int32_t time) const {
  const std::vector<MidiEvent>& events = song_->events;
  return static_cast<size_t>(std::lower_bound(events.begin(), events.end(), time,
                                              [](const MidiEvent& event, int32_t t) { return event.time < t; }) -
                             events.begin());
}

void SongPlayer::Begin(Synth& synth) {
  const std::vector<MidiEvent>& events = song_->events;
  // A channel needs General MIDI's first instrument only when it plays a note before the
  // song chooses an instrument for it (choices before the start point count).
  uint32_t chosen = 0;
  uint32_t needed = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].status == 0xF0) continue;
    uint32_t bit = 1u << (events[i].status & 0x0F);
    uint8_t kind = events[i].status & 0xF0;
    if (kind == 0xC0) chosen |= bit;
    if (kind == 0x90 && events[i].data2 > 0 && i >= next_ && !(chosen & bit)) needed |= bit;
  }
  synth.ResetChannels(needed);
  // What the song has set up by its start point holds there too; its notes do not.
  for (size_t i = 0; i < next_; ++i) {
    uint8_t kind = events[i].status & 0xF0;
    if (kind != 0x80 && kind != 0x90 && kind != 0xA0) synth.Send(events[i], song_->sysex);
  }
}

void SongPlayer::Advance(int frames) {
  int64_t waited = std::min<int64_t>(waiting_, frames);
  waiting_ -= waited;
  cursor_ += frames - waited;
}

int SongPlayer::Step(Synth& synth, int frames) {
  const std::vector<MidiEvent>& events = song_->events;
  for (;;) {
    if (ended_) return 0;
    if (passStarting_) {
      // Each pass starts on one of the synthesiser's blocks: an event sounds from the
      // block after it is sent, so a pass started between blocks would sound each note a
      // little earlier or later than the same pass started on one. Waiting for the block
      // (under 1.5 ms) makes every pass sound alike, as the tunes rendered for the browser do.
      passStarting_ = false;
      waiting_ = (Synth::kBlockFrames - synth.FramesRendered() % Synth::kBlockFrames) % Synth::kBlockFrames;
    }
    if (waiting_ > 0) return static_cast<int>(std::min<int64_t>(waiting_, frames));
    bool looping = repeatsLeft_ != 0;
    int64_t boundary = looping ? loopEndFrame_ : endFrame_;
    int32_t boundaryTime = looping ? range_.loopEnd : song_->length;
    // Events at the loop's end belong after the loop; at the song's end they still play.
    while (next_ < events.size() && eventFrames_[next_] <= cursor_ &&
           (events[next_].time < boundaryTime || (!looping && events[next_].time <= boundaryTime))) {
      synth.Send(events[next_++], song_->sysex);
    }
    if (cursor_ < boundary) {
      int64_t until = boundary;
      if (next_ < events.size() && eventFrames_[next_] < until) until = eventFrames_[next_];
      return static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(until - cursor_, frames)));
    }
    if (!looping) {
      while (next_ < events.size()) {
        uint8_t kind = events[next_].status & 0xF0;
        if (kind != 0x90) synth.Send(events[next_], song_->sysex);
        ++next_;
      }
      synth.ReleaseNotes();
      ended_ = true;
      return 0;
    }
    // The loop's end: the notes still held stop here, and the loop plays again at once.
    while (next_ < events.size() && events[next_].time <= range_.loopEnd) {
      uint8_t kind = events[next_].status & 0xF0;
      if (kind == 0x80 || (kind == 0x90 && events[next_].data2 == 0)) synth.Send(events[next_], song_->sysex);
      ++next_;
    }
    synth.ReleaseNotes();
    if (repeatsLeft_ != DMUS_SEG_REPEAT_INFINITE) --repeatsLeft_;
    cursor_ = loopStartFrame_ + (cursor_ - loopEndFrame_);
    if (pass_ != UINT32_MAX) ++pass_;
    passStarting_ = true;
    next_ = FirstEventAt(range_.loopStart);
  }
}

}  // namespace lockstep::platform::dmusic
