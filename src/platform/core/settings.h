// How the platform layer is set up for one run: read from the environment, as SDL reads
// SDL_VIDEODRIVER. The game itself never sees these.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace lockstep::platform {

// Platform calls that can be made to fail on purpose, to drive the game's failure paths.
enum class Fault : uint32_t {
  Window = 1u << 0,       // CreateWindowExA returns no window
  DDrawCreate = 1u << 1,  // DirectDrawCreate fails
  DisplayMode = 1u << 2,  // SetDisplayMode is refused
  NoGamma = 1u << 3,      // the primary surface offers no gamma control
  SoundDevice = 1u << 4,  // DirectSoundCreate fails
  MusicPort = 1u << 5,    // no MIDI output port can be created
  Fonts = 1u << 6,        // no font can be made
};

// The longest folder that may stand in for the Windows directory. The game's path texts
// hold 259 characters, and below the folder it forms "\Temp\Data\" and names of up to 23
// ("CharPos05.dat.partial99", a stage file while it is unpacked): 259 - 11 - 23.
constexpr size_t kMaxWindowsDirLength = 225;

struct Settings {
  std::string driver = "sdl";  // "sdl" or "headless"
  std::string scriptPath;      // input script; empty for none
  std::string windowsDir;      // stands in for the Windows directory; always absolute
  std::string audioCapture;    // WAV file that receives the mixer's output; empty for none
  std::string tracePath;       // file that receives the run's trace (files opened, tunes); empty for none
  uint32_t faults = 0;         // Fault bits
  bool windowed = false;       // sdl: a window instead of the whole screen
  std::string renderer;        // sdl: "software", "gl", or empty to choose by the GL there is
  uint32_t clockStart = 60000; // headless: timeGetTime at program start ("system up-time")
};

// Reads LOCKSTEP_DRIVER, LOCKSTEP_SCRIPT, LOCKSTEP_WINDIR, LOCKSTEP_AUDIO_CAPTURE,
// LOCKSTEP_TRACE, LOCKSTEP_FAULTS, LOCKSTEP_WINDOWED, LOCKSTEP_RENDERER and
// LOCKSTEP_CLOCK_START. Returns false with a
// reason for a value that cannot be used, and when LOCKSTEP_WINDIR is not set and neither
// XDG_CACHE_HOME nor HOME names a folder for the default. A relative LOCKSTEP_WINDIR is
// made absolute against the current directory; a folder longer than kMaxWindowsDirLength
// is refused.
bool ReadSettingsFromEnvironment(Settings& settings, std::string& error);

// Makes the folder that stands in for the Windows directory, and its Temp folder, when
// they are missing. False, with a reason that names LOCKSTEP_WINDIR, when either is not a
// folder or cannot be written to.
bool PrepareWindowsFolder(const std::string& path, std::string& error);

// Parses a comma-separated fault list ("window,no-gamma"); false names the unknown one.
bool ParseFaults(const std::string& text, uint32_t& faults, std::string& error);

}  // namespace lockstep::platform
