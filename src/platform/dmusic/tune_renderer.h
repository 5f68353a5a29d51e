// Renders a tune offline, with no audio device, as the performance plays it on the
// synthesiser: the same song player, the same FluidSynth at the device's rate, the same
// order of events and renders. The browser's build plays what this makes.
#pragma once
#include <string>

#include "platform/dmusic/midi_file.h"
#include "platform/dmusic/rendered_tune.h"

namespace lockstep::platform::dmusic {

struct TuneRenderOptions {
  int sampleRate = 44100;
  int chunkFrames = 512;    // the mixer's stretch; the sound does not depend on it
  int maxTailMs = 10000;    // a release still sounding this long after the end is cut
};

// The first pass, the loop pass and both releases of the song played from its start with
// the whole tune looped (see RenderedTune). False with the reason when the synthesiser
// cannot be made (no SoundFont).
bool RenderTune(const MidiSong& song, const TuneRenderOptions& options, RenderedTune& out, std::string& why);

}  // namespace lockstep::platform::dmusic
