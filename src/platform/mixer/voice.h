// One sound buffer's share of the mix: its samples, already in the device's format, and
// where it stands. The buffer owns it; the mixer only plays it, under the audio lock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lockstep::platform::mixer {

struct Voice {
  std::vector<int16_t> frames;  // interleaved stereo at the device rate
  size_t position = 0;          // the next frame to play
  bool playing = false;
  bool looping = false;
  bool detached = false;        // the platform shut down under it: it plays no more

  size_t FrameCount() const { return frames.size() / 2; }
};

}  // namespace lockstep::platform::mixer
