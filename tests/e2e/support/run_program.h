// Runs one of the built programs as a player would start it, with the harness settings
// in its environment, and reads back what it left: exit status, standard error, PNGs.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/pictures.h"

namespace lockstep::testing {

struct RunResult {
  int status = -1;  // the exit status, 0 to 255; -1 when the program could not run
  std::string errors;  // what it wrote on standard error
  std::string output;  // what it wrote on standard output
  int signal = 0;   // the signal that ended it, if one did
  int64_t elapsedMs = 0;  // from FinishProgram's call to the end
};

// Runs bin/<program> in folder with the environment plus the given settings (an empty
// value takes the variable out).
RunResult RunProgram(const std::string& program, const std::string& folder,
                     const std::map<std::string, std::string>& settings);
// The same with command-line arguments; a program name that holds a '/' is a path of its
// own (a copy of a program beside its own data, say) rather than one in bin/.
RunResult RunProgram(const std::string& program, const std::string& folder,
                     const std::map<std::string, std::string>& settings,
                     const std::vector<std::string>& arguments);

// A link to (or, across file systems, a copy of) bin/<program> in folder, so that the run
// finds its own Data.dat beside it; false with why when neither can be made.
bool PlaceProgramIn(const std::string& folder, const std::string& program, std::string& why);
// The end of a run's folder: removed, unless LOCKSTEP_KEEP_RUNS is set, which keeps it to
// look at (and says where).
void KeepOrRemoveRunFolder(const std::string& folder);

// The same, in two steps, for a test that acts on the program while it runs. A program
// still running after limitSeconds ends by SIGALRM, so that no run can hang a test.
struct RunningProgram {
  int pid = -1;
  std::string errorsFile;
  std::string outputFile;
};
RunningProgram StartProgram(const std::string& program, const std::string& folder,
                            const std::map<std::string, std::string>& settings,
                            const std::vector<std::string>& arguments = {}, int limitSeconds = 60);
// Waits for the end at most timeoutMs; a program still running then is killed (SIGKILL)
// and the result says so (signal 9). elapsedMs counts from this call.
RunResult FinishProgram(const RunningProgram& running, int timeoutMs);

// A screenshot, false when the file is not a PNG that can be read.
bool ReadPng(const std::string& path, RgbPicture& picture);

}  // namespace lockstep::testing
