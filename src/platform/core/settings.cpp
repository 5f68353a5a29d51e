#include "platform/core/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/core/driver.h"

namespace lockstep::platform {
namespace {

struct FaultName {
  const char* name;
  Fault fault;
};

constexpr FaultName kFaultNames[] = {
    {"window", Fault::Window},           {"ddraw-create", Fault::DDrawCreate},
    {"display-mode", Fault::DisplayMode}, {"no-gamma", Fault::NoGamma},
    {"sound-device", Fault::SoundDevice}, {"music-port", Fault::MusicPort},
    {"fonts", Fault::Fonts},
};

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

const char* Env(const char* name) {
  const char* value = std::getenv(name);
  return (value && *value) ? value : nullptr;
}

// The user's own cache folder; empty when the environment names none. A relative
// XDG_CACHE_HOME is no cache folder (the XDG rule), and nothing falls back to a folder
// that other users share.
std::string DefaultWindowsDir() {
  const char* cache = Env("XDG_CACHE_HOME");
  if (cache && cache[0] == '/') return std::string(cache) + "/lockstep";
  const char* home = Env("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.cache/lockstep";
  return {};
}

// A relative folder is taken from where the program was started. The game changes the
// current directory as it starts, so a relative name read later would point elsewhere.
std::string AbsoluteFolder(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char here[4096];
  if (::getcwd(here, sizeof here) == nullptr) return path;
  std::string absolute = (std::filesystem::path(here) / path).lexically_normal().string();
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  return absolute;
}

// mkdir -p; false with the reason when path is no folder afterwards.
bool MakeFolder(const std::string& path, std::string& why) {
  int failure = 0;
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) failure = errno;
    if (slash == std::string::npos) break;
  }
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    why = std::strerror(failure ? failure : errno);
  } else if (!S_ISDIR(status.st_mode)) {
    why = "not a folder";
  } else {
    return true;
  }
  return false;
}

}  // namespace

bool ParseFaults(const std::string& text, uint32_t& faults, std::string& error) {
  uint32_t parsed = 0;
  std::stringstream list(text);
  std::string item;
  while (std::getline(list, item, ',')) {
    item = Trim(item);
    if (item.empty()) continue;
    bool known = false;
    for (const FaultName& entry : kFaultNames) {
      if (item == entry.name) {
        parsed |= static_cast<uint32_t>(entry.fault);
        known = true;
      }
    }
    if (!known) {
      error = "LOCKSTEP_FAULTS: unknown fault '" + item + "'";
      return false;
    }
  }
  faults = parsed;
  return true;
}

// The game writes only into folders of its own: through a link its data and log would
// land elsewhere (over a file of the same name there), and a folder another user owns can
// be changed under it. Why not, or empty.
std::string NotOwnFolder(const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return "is a link; the game writes only into a folder of its own";
  if (S_ISDIR(info.st_mode) && info.st_uid != ::geteuid()) {
    return "belongs to another user; the game writes only into a folder of its own";
  }
  return {};
}

bool PrepareWindowsFolder(const std::string& path, std::string& error) {
  std::string why;
  for (const std::string& folder : {path, path + "/Temp"}) {
    if (!MakeFolder(folder, why)) {
      error = "LOCKSTEP_WINDIR: " + folder + ": " + why;
      return false;
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) == 0 && !(why = NotOwnFolder(info)).empty()) {
      error = "LOCKSTEP_WINDIR: " + folder + ": " + why;
      return false;
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
      error = "LOCKSTEP_WINDIR: " + folder + ": cannot be written to (" + std::strerror(errno) + ")";
      return false;
    }
  }
  // The game makes Temp/Data itself; one already there must be as much its own.
  const std::string work = path + "/Temp/Data";
  struct stat info {};
  if (::lstat(work.c_str(), &info) == 0 && !(why = NotOwnFolder(info)).empty()) {
    error = "LOCKSTEP_WINDIR: " + work + ": " + why;
    return false;
  }
  return true;
}

bool ReadSettingsFromEnvironment(Settings& settings, std::string& error) {
  Settings read;
  if (const char* driver = Env("LOCKSTEP_DRIVER")) read.driver = driver;
  if (!IsDriverName(read.driver)) {
    error = "LOCKSTEP_DRIVER: '" + read.driver + "' is not a driver (" + DriverNames() + ")";
    return false;
  }
  if (const char* script = Env("LOCKSTEP_SCRIPT")) read.scriptPath = script;
  if (const char* windir = Env("LOCKSTEP_WINDIR")) {
    read.windowsDir = AbsoluteFolder(windir);
  } else {
    read.windowsDir = DefaultWindowsDir();
    if (read.windowsDir.empty()) {
      error = "LOCKSTEP_WINDIR: not set, and neither XDG_CACHE_HOME nor HOME names a folder to keep it in";
      return false;
    }
  }
  // A longer one would be cut in the game's path texts, and a cut path names another folder.
  if (read.windowsDir.size() > kMaxWindowsDirLength) {
    error = "LOCKSTEP_WINDIR: " + read.windowsDir + ": longer than " + std::to_string(kMaxWindowsDirLength) +
            " characters, too long for the game's paths below it";
    return false;
  }
  if (const char* capture = Env("LOCKSTEP_AUDIO_CAPTURE")) read.audioCapture = capture;
  if (const char* trace = Env("LOCKSTEP_TRACE")) read.tracePath = trace;
  if (const char* faults = Env("LOCKSTEP_FAULTS")) {
    if (!ParseFaults(faults, read.faults, error)) return false;
  }
  if (const char* windowed = Env("LOCKSTEP_WINDOWED")) {
    std::string value = windowed;
    if (value != "0" && value != "1") {
      error = "LOCKSTEP_WINDOWED: '" + value + "' is neither 0 nor 1";
      return false;
    }
    read.windowed = value == "1";
  }
  if (const char* renderer = Env("LOCKSTEP_RENDERER")) {
    std::string value = renderer;
    if (!value.empty() && value != "software" && value != "gl") {
      error = "LOCKSTEP_RENDERER: '" + value + "' is neither software nor gl";
      return false;
    }
    read.renderer = value;
  }
  if (const char* start = Env("LOCKSTEP_CLOCK_START")) {
    char* end = nullptr;
    unsigned long long value = std::strtoull(start, &end, 10);
    if (*end != '\0' || value > 0xFFFFFFFFull || start[0] == '-') {
      error = std::string("LOCKSTEP_CLOCK_START: '") + start + "' is not a 32-bit millisecond count";
      return false;
    }
    read.clockStart = static_cast<uint32_t>(value);
  }
  settings = read;
  return true;
}

}  // namespace lockstep::platform
