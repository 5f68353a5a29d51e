#include "platform/dmusic/synth.h"

#if defined(__EMSCRIPTEN__)

// The browser has no FluidSynth: the build renders every tune of Data.dat with it, as the
// performance plays them here, into Tunes/ beside the program (tools/lockstep-tunes), and
// this synthesiser plays those recordings where the song player is. The instruments are
// only accounted for, as in a synthesiser nobody hears.
#include "platform/core/audio_output.h"
#include "platform/core/program_path.h"
#include "platform/core/trace.h"
#include "platform/dmusic/tune_file.h"

namespace lockstep::platform::dmusic {
namespace {

constexpr int kAllChannels = 256;
// A tune that another takes over while it sounds fades out over this long (FluidSynth
// would release its notes each with its own envelope).
constexpr int kTakeOverFadeMs = 100;
int takeOverFadeFrames = 0;

}  // namespace

const std::vector<std::string>& SoundFontCandidates() {
  static const std::vector<std::string> none;
  return none;
}
void SetSoundFontCandidates(const std::vector<std::string>&) {}

std::unique_ptr<Synth> Synth::Create(int sampleRate, std::string& why) {
  if (sampleRate <= 0) {
    why = "no sample rate";
    return nullptr;
  }
  std::unique_ptr<Synth> made(new Synth());
  made->silent_ = !AudioIsHeard();
  std::string program = ProgramPath();
  size_t slash = program.rfind('/');
  made->folder_ = slash == std::string::npos ? std::string("./") : program.substr(0, slash + 1);
  made->holding_.assign(kAllChannels - kPlayingChannels, Held{});
  takeOverFadeFrames = sampleRate * kTakeOverFadeMs / 1000;
  return made;
}

Synth::~Synth() = default;
bool Synth::Has(int, int) const { return true; }

int Synth::Hold(const Preset& preset) {
  for (size_t i = 0; i < holding_.size(); ++i) {
    if (holding_[i].held) continue;
    holding_[i] = Held{true, preset.bank, preset.program};
    return kPlayingChannels + static_cast<int>(i);
  }
  return -1;
}

void Synth::LetGo(int channel) {
  size_t index = static_cast<size_t>(channel - kPlayingChannels);
  if (channel < kPlayingChannels || index >= holding_.size()) return;
  holding_[index] = Held{};
}

bool Synth::Holds(const Preset& preset) const {
  for (const Held& held : holding_) {
    if (held.held && held.bank == preset.bank && held.program == preset.program) return true;
  }
  return false;
}

void Synth::Send(const MidiEvent&, const std::vector<std::vector<uint8_t>>&) {}
void Synth::ResetChannels(uint32_t) {}

void Synth::ReleaseNotes() {
  // At a loop's end or the song's the recording carries on by itself; only a tune that
  // another takes over is let go here.
}

void Synth::Silence() {
  playing_.reset();
  outgoing_.reset();
}

void Synth::Cue(uint64_t tuneHash, const std::string& name) {
  if (playing_ && !playing_->Done()) {
    outgoing_ = std::move(playing_);
    outgoing_->FadeOut(takeOverFadeFrames);
  }
  playing_.reset();
  if (silent_) return;  // nobody hears it: the song player alone keeps its time
  if (!loaded_ || loadedHash_ != tuneHash) {
    loaded_.reset();
    auto tune = std::make_shared<RenderedTune>();
    std::string why;
    std::string path = folder_ + TuneFileName(tuneHash);
    if (!ReadTuneFile(path, *tune, why)) {
      TraceEvent("unrendered", name + " (" + why + ")");
      return;
    }
    loaded_ = std::move(tune);
    loadedHash_ = tuneHash;
  }
  playing_ = std::make_unique<TunePlayback>(loaded_);
}

void Synth::Follow(const SongPlayer& player) {
  if (playing_) playing_->Follow(player);
}

void Synth::Render(float* left, float* right, int frames) {
  rendered_ += frames;
  if (playing_) playing_->Render(left, right, frames);
  if (outgoing_) {
    outgoing_->Render(left, right, frames);
    if (outgoing_->Done()) outgoing_.reset();
  }
}

}  // namespace lockstep::platform::dmusic

#else

#include <fluidsynth.h>
#include <sys/stat.h>

#include <iterator>

#include "platform/core/audio_output.h"

namespace lockstep::platform::dmusic {
namespace {

constexpr int kAllChannels = 256;
constexpr int kPercussionChannel = 9;
constexpr int kPercussionBank = 128;

const char* const kDefaultSoundFonts[] = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
};

// Both outlive every synthesiser, even one released at exit.
std::vector<std::string>& Candidates() {
  static auto* paths = new std::vector<std::string>(std::begin(kDefaultSoundFonts), std::end(kDefaultSoundFonts));
  return *paths;
}

std::string& LastFluidError() {
  static auto* text = new std::string();
  return *text;
}

void KeepFluidError(int, const char* message, void*) { LastFluidError() = message ? message : ""; }

// FluidSynth would talk on standard error; its errors become our reasons instead.
void QuietFluidSynth() {
  static bool done = false;
  if (done) return;
  done = true;
  fluid_set_log_function(FLUID_PANIC, &KeepFluidError, nullptr);
  fluid_set_log_function(FLUID_ERR, &KeepFluidError, nullptr);
  fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
  fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
}

bool IsFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

const std::vector<std::string>& SoundFontCandidates() { return Candidates(); }

void SetSoundFontCandidates(const std::vector<std::string>& paths) {
  if (paths.empty()) {
    Candidates().assign(std::begin(kDefaultSoundFonts), std::end(kDefaultSoundFonts));
  } else {
    Candidates() = paths;
  }
}

std::unique_ptr<Synth> Synth::Create(int sampleRate, std::string& why) {
  QuietFluidSynth();
  std::unique_ptr<Synth> made(new Synth());
  made->settings_ = new_fluid_settings();
  if (!made->settings_) {
    why = "FluidSynth has no settings";
    return nullptr;
  }
  fluid_settings_setnum(made->settings_, "synth.sample-rate", sampleRate);
  fluid_settings_setint(made->settings_, "synth.midi-channels", kAllChannels);
  fluid_settings_setint(made->settings_, "synth.dynamic-sample-loading", 1);
  // No effects: Stop must leave silence at once, not a reverb tail.
  fluid_settings_setint(made->settings_, "synth.reverb.active", 0);
  fluid_settings_setint(made->settings_, "synth.chorus.active", 0);
  fluid_settings_setnum(made->settings_, "synth.gain", 0.3);
  // Synthesis and the instruments' samples are most of a headless run's time: when nobody
  // hears the music, only the account of what is held is kept.
  made->silent_ = !AudioIsHeard();
  if (made->silent_) {
    // It plays no note and holds its instruments on no channel of its own.
    fluid_settings_setint(made->settings_, "synth.lock-memory", 0);
    fluid_settings_setint(made->settings_, "synth.midi-channels", kPlayingChannels);
    fluid_settings_setint(made->settings_, "synth.polyphony", 1);
  }
  made->synth_ = new_fluid_synth(made->settings_);
  if (!made->synth_) {
    why = "FluidSynth cannot make a synthesiser: " + LastFluidError();
    return nullptr;
  }
  std::string tried;
  for (const std::string& path : Candidates()) {
    if (!IsFile(path)) {
      tried += (tried.empty() ? "" : ", ") + path;
      continue;
    }
    made->soundFont_ = fluid_synth_sfload(made->synth_, path.c_str(), 0);
    if (made->soundFont_ != FLUID_FAILED) break;
    tried += (tried.empty() ? "" : ", ") + path + " (" + LastFluidError() + ")";
  }
  if (made->soundFont_ == FLUID_FAILED || made->soundFont_ < 0) {
    why = "no General MIDI SoundFont (looked for " + tried + ")";
    return nullptr;
  }
  made->holding_.assign(kAllChannels - kPlayingChannels, Held{});
  // No instrument is loaded until a tune plays one.
  made->ResetChannels(0);
  return made;
}

Synth::~Synth() {
  if (synth_) delete_fluid_synth(synth_);
  if (settings_) delete_fluid_settings(settings_);
}

bool Synth::Has(int bank, int program) const {
  fluid_sfont_t* soundFont = fluid_synth_get_sfont_by_id(synth_, soundFont_);
  return soundFont && fluid_sfont_get_preset(soundFont, bank, program) != nullptr;
}

int Synth::Hold(const Preset& preset) {
  for (size_t i = 0; i < holding_.size(); ++i) {
    if (holding_[i].held) continue;
    int channel = kPlayingChannels + static_cast<int>(i);
    // As a General MIDI device does: an unknown variation falls back to the capital
    // instrument, an unknown kit to the standard one.
    const int fallbackBank = preset.bank == kPercussionBank ? kPercussionBank : 0;
    const int fallbackProgram = preset.bank == kPercussionBank ? 0 : preset.program;
    Held chosen{true, preset.bank, preset.program};
    if (silent_) {
      if (!Has(chosen.bank, chosen.program)) chosen = Held{true, fallbackBank, fallbackProgram};
      if (!Has(chosen.bank, chosen.program)) return -1;
    } else {
      bool selected =
          fluid_synth_program_select(synth_, channel, soundFont_, preset.bank, preset.program) == FLUID_OK;
      if (!selected) {
        chosen = Held{true, fallbackBank, fallbackProgram};
        selected = fluid_synth_program_select(synth_, channel, soundFont_, fallbackBank, fallbackProgram) == FLUID_OK;
      }
      if (!selected) return -1;
    }
    holding_[i] = chosen;
    return channel;
  }
  return -1;
}

void Synth::LetGo(int channel) {
  size_t index = static_cast<size_t>(channel - kPlayingChannels);
  if (channel < kPlayingChannels || index >= holding_.size() || !holding_[index].held) return;
  if (!silent_) fluid_synth_unset_program(synth_, channel);
  holding_[index] = Held{};
}

bool Synth::Holds(const Preset& preset) const {
  for (const Held& held : holding_) {
    if (held.held && held.bank == preset.bank && held.program == preset.program) return true;
  }
  return false;
}

void Synth::Send(const MidiEvent& event, const std::vector<std::vector<uint8_t>>& sysex) {
  if (silent_) return;
  if (event.status == 0xF0) {
    if (event.sysex < sysex.size() && !sysex[event.sysex].empty()) {
      const std::vector<uint8_t>& body = sysex[event.sysex];
      fluid_synth_sysex(synth_, reinterpret_cast<const char*>(body.data()), static_cast<int>(body.size()), nullptr,
                        nullptr, nullptr, 0);
    }
    return;
  }
  int channel = event.status & 0x0F;
  switch (event.status & 0xF0) {
    case 0x80:
      fluid_synth_noteoff(synth_, channel, event.data1);
      break;
    case 0x90:
      if (event.data2 == 0) {
        fluid_synth_noteoff(synth_, channel, event.data1);
      } else {
        fluid_synth_noteon(synth_, channel, event.data1, event.data2);
      }
      break;
    case 0xA0:
      fluid_synth_key_pressure(synth_, channel, event.data1, event.data2);
      break;
    case 0xB0:
      fluid_synth_cc(synth_, channel, event.data1, event.data2);
      break;
    case 0xC0:
      fluid_synth_program_change(synth_, channel, event.data1);
      break;
    case 0xD0:
      fluid_synth_channel_pressure(synth_, channel, event.data1);
      break;
    case 0xE0:
      fluid_synth_pitch_bend(synth_, channel, event.data2 << 7 | event.data1);
      break;
    default:
      break;
  }
}

void Synth::ReleaseNotes() {
  if (silent_) return;
  for (int channel = 0; channel < kPlayingChannels; ++channel) {
    fluid_synth_cc(synth_, channel, 64, 0);  // a held pedal would keep the notes sounding
    fluid_synth_all_notes_off(synth_, channel);
  }
}

void Synth::Silence() {
  if (silent_) return;
  for (int channel = 0; channel < kPlayingChannels; ++channel) fluid_synth_all_sounds_off(synth_, channel);
}

void Synth::ResetChannels(uint32_t instruments) {
  if (silent_) return;
  for (int channel = 0; channel < kPlayingChannels; ++channel) {
    fluid_synth_cc(synth_, channel, 121, 0);  // reset all controllers
    fluid_synth_cc(synth_, channel, 0, 0);
    fluid_synth_cc(synth_, channel, 7, 100);
    fluid_synth_cc(synth_, channel, 10, 64);
    if (instruments & (1u << channel)) {
      fluid_synth_program_select(synth_, channel, soundFont_, channel == kPercussionChannel ? kPercussionBank : 0, 0);
    } else {
      fluid_synth_unset_program(synth_, channel);
    }
  }
}

// FluidSynth plays the events it is sent; the place in the song is the browser's business.
void Synth::Cue(uint64_t, const std::string&) {}
void Synth::Follow(const SongPlayer&) {}

void Synth::Render(float* left, float* right, int frames) {
  rendered_ += frames;
  if (silent_) return;  // the buffers stay silent
  fluid_synth_write_float(synth_, frames, left, 0, 1, right, 0, 1);
}

}  // namespace lockstep::platform::dmusic

#endif  // __EMSCRIPTEN__
