#include "platform/core/runtime.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/core/audio_output.h"
#include "platform/core/clock.h"
#include "platform/core/driver.h"
#include "platform/core/folder_claim.h"
#include "platform/core/script.h"
#include "platform/core/trace.h"

namespace lockstep::platform {
namespace {

Settings settings;
std::unique_ptr<Driver> driver;
ScriptPlayer script;
std::string startFolder;
uint32_t clockBaseMs = 0;
std::vector<ResetHook>& ResetHooks() {
  static std::vector<ResetHook> hooks;
  return hooks;
}

bool ReadScript(const std::string& path, std::string& error) {
  std::string text;
  if (!ReadScriptFile(path, text, error)) return false;
  std::vector<ScriptCommand> commands;
  if (!ParseScript(text, path, startFolder, commands, error)) return false;
  script.Load(std::move(commands));
  return true;
}

uint32_t MonotonicMilliseconds() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

}  // namespace

bool Startup(const Settings& wanted, std::string& error) {
  if (driver) Shutdown();
  settings = wanted;
  char folder[4096];
  startFolder = ::getcwd(folder, sizeof(folder)) ? folder : ".";
  script.Clear();
  if (!settings.scriptPath.empty() && !ReadScript(settings.scriptPath, error)) return false;
  if (!settings.windowsDir.empty() && !ClaimWindowsFolder(settings.windowsDir, settings.windowsDir, error)) {
    return false;
  }
  // The files the run writes are opened before any device, so that one that cannot be
  // written stops the run before anything shows or plays.
  if (!settings.tracePath.empty() && !OpenTrace(settings.tracePath, error)) {
    ReleaseWindowsFolder();
    return false;
  }
  if (!settings.audioCapture.empty() && !OpenAudioCapture(settings.audioCapture, error)) {
    CloseTrace();
    ReleaseWindowsFolder();
    return false;
  }
  driver = MakeDriver(settings.driver);
  if (!driver) {
    error = "LOCKSTEP_DRIVER: '" + settings.driver + "' is not a driver (" + DriverNames() + ")";
    CloseAudioCapture();
    CloseTrace();
    ReleaseWindowsFolder();
    return false;
  }
  clockBaseMs = driver->VirtualTime() ? settings.clockStart : MonotonicMilliseconds();
  return true;
}

void Shutdown() {
  if (!driver) return;
  std::vector<ResetHook>& hooks = ResetHooks();
  for (auto hook = hooks.rbegin(); hook != hooks.rend(); ++hook) (*hook)();
  driver.reset();
  script.Clear();
  CloseAudioCapture();
  CloseTrace();
  ReleaseWindowsFolder();
}

bool IsStarted() { return driver != nullptr; }
const Settings& CurrentSettings() { return settings; }
bool FaultActive(Fault fault) { return (settings.faults & static_cast<uint32_t>(fault)) != 0; }
Driver& CurrentDriver() { return *driver; }
ScriptPlayer& Script() { return script; }
const std::string& StartFolder() { return startFolder; }

void ReportFailure(const std::string& what, const std::string& why) {
  std::fprintf(stderr, "lockstep: %s: %s\n", what.c_str(), why.c_str());
  std::fflush(stderr);
}

void RegisterResetHook(ResetHook hook) {
  std::vector<ResetHook>& hooks = ResetHooks();
  for (ResetHook known : hooks) {
    if (known == hook) return;
  }
  hooks.push_back(hook);
}

uint32_t SystemMilliseconds() {
  if (!driver) return clockBaseMs;
  return clockBaseMs + static_cast<uint32_t>(driver->Microseconds() / 1000u);
}

}  // namespace lockstep::platform
