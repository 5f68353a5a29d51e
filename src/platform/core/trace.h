// The run's trace (LOCKSTEP_TRACE): one line for every file the program opens and every
// tune it starts, with the time, so that a long scripted run can tell afterwards which
// screens it went through without looking at a single picture.
#pragma once
#include <string>

namespace lockstep::platform {

// Starts a trace into hostPath, emptied first. False, with a reason naming LOCKSTEP_TRACE,
// when it cannot be written.
bool OpenTrace(const std::string& hostPath, std::string& error);
void CloseTrace();

// "<ms> <what> <name>": ms since the program started, as script times count. Nothing when
// no trace is open.
void TraceEvent(const char* what, const std::string& name);

}  // namespace lockstep::platform
