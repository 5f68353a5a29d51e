// The platform layer's life: one driver for the run, the settings it was started with,
// the faults in force, and the one place where failures are told to the player.
#pragma once
#include <string>

#include "platform/core/settings.h"

namespace lockstep::platform {

class Driver;

// Brings the layer up with a driver chosen by the settings and loads the input script.
// On failure nothing is left running and error says why (for the player, one line).
bool Startup(const Settings& settings, std::string& error);

// Tears down everything the layer holds (windows, DirectDraw objects, audio), so that a
// test can start it again.
void Shutdown();

bool IsStarted();
const Settings& CurrentSettings();
bool FaultActive(Fault fault);
Driver& CurrentDriver();

// One line on standard error: why a window, the display or a device could not be had.
void ReportFailure(const std::string& what, const std::string& why);

// Registered by each interface (user32, ddraw, dsound, ...) so that Shutdown can reset
// its state; called in reverse order of registration.
using ResetHook = void (*)();
void RegisterResetHook(ResetHook hook);

}  // namespace lockstep::platform

namespace lockstep::platform {

class ScriptPlayer;
// The run's input script (empty when none).
ScriptPlayer& Script();
// Where the program was started: relative script paths and shots are taken from here.
const std::string& StartFolder();

}  // namespace lockstep::platform
