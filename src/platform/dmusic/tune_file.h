// A rendered tune's file: one stereo Ogg Vorbis stream holding its sections one after
// another (the first pass, the loop pass and its release, a short silence, the first
// pass's release), their lengths in frames in the stream's comments. The build writes
// them (tools/lockstep-tunes); the browser's build reads the one it plays.
#pragma once
#include <string>

#include "platform/dmusic/rendered_tune.h"

namespace lockstep::platform::dmusic {

// Vorbis's quality, -0.1 to 1; see docs/web-music.md for what each costs and keeps.
bool WriteTuneFile(const std::string& hostPath, const RenderedTune& tune, float quality, std::string& why);
// False with the reason when the file is missing, is not such a file, or does not hold
// what its comments say.
bool ReadTuneFile(const std::string& hostPath, RenderedTune& tune, std::string& why);

}  // namespace lockstep::platform::dmusic
