// Plays one segment's song on the synthesiser, in step with the frames the mixer asks
// for: from a start point, through a loop between two points as many times as asked
// (or without end), then on to the song's end. Runs on the audio thread.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dmusic/midi_file.h"

namespace lockstep::platform::dmusic {

class Synth;

struct PlayRange {
  int32_t start = 0;
  int32_t loopStart = 0;
  int32_t loopEnd = 0;       // equal to loopStart: no loop
  uint32_t repeats = 0;      // 0xFFFFFFFF: without end
};

class SongPlayer {
 public:
  SongPlayer(std::shared_ptr<const MidiSong> song, const PlayRange& range, int sampleRate);

  // Sends the state the song sets up before its start point (instruments, controllers).
  void Begin(Synth& synth);
  // Sends what is due now and says how many frames (at most `frames`) to render before
  // anything else is due; 0 once the song has ended.
  int Step(Synth& synth, int frames);
  void Advance(int frames);
  bool Ended() const { return ended_; }

  // Where the song is, for a player of the tune rendered ahead of time: the frame now
  // playing, and how many times the loop has started again (0 in the first pass).
  int64_t Cursor() const { return cursor_; }
  uint32_t Pass() const { return pass_; }
  // Frames still to wait before the pass now due starts (see Step).
  int64_t Waiting() const { return waiting_; }
  int64_t StartFrame() const { return startFrame_; }
  int64_t LoopStartFrame() const { return loopStartFrame_; }
  int64_t LoopEndFrame() const { return loopEndFrame_; }
  int64_t EndFrame() const { return endFrame_; }
  // Whether the loop plays at all (a loop of no length, or one ending before the start, does not).
  bool Loops() const { return loops_; }

 private:
  int64_t FrameAt(int32_t time) const;
  size_t FirstEventAt(int32_t time) const;

  std::shared_ptr<const MidiSong> song_;
  PlayRange range_;
  int sampleRate_;
  std::vector<int64_t> eventFrames_;
  int64_t loopStartFrame_ = 0;
  int64_t loopEndFrame_ = 0;
  int64_t endFrame_ = 0;
  int64_t startFrame_ = 0;
  uint32_t pass_ = 0;
  bool passStarting_ = true;
  int64_t waiting_ = 0;
  bool loops_ = false;
  int64_t cursor_ = 0;   // the song's frame now playing
  size_t next_ = 0;      // the next event to send
  uint32_t repeatsLeft_ = 0;
  bool ended_ = false;
};

}  // namespace lockstep::platform::dmusic
