// Something that renders music into the mix (the DirectMusic performance's synthesiser).
#pragma once

namespace lockstep::platform::mixer {

class MusicSource {
 public:
  virtual ~MusicSource() = default;
  // On the audio thread: the next frames of music, one float per frame and side, about
  // -1 to 1. The buffers hold exactly `frames` values and start out zero.
  virtual void RenderMusic(float* left, float* right, int frames) = 0;
  // The platform is shutting down: stop, let go of the synthesiser, play no more.
  virtual void DetachFromMixer() = 0;
};

}  // namespace lockstep::platform::mixer
