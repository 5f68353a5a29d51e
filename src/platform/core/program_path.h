// Where the program's own file is: what GetModuleFileNameA gives, and the folder its data
// and libraries are found beside.
#pragma once
#include <string>

namespace lockstep::platform {

// Where the program is taken to be when the system cannot say: a page in a browser has
// no /proc, and its file system holds the program's data (Data.dat, the libraries) in
// this file's folder.
constexpr const char* kFixedProgramPath = "/lockstep/lockstep";

// The file the self link (the system's /proc/self/exe) points at, or the fixed path when
// there is no such link. Empty when the link is there but cannot be read.
std::string ProgramPath(const char* selfLink = "/proc/self/exe");

}  // namespace lockstep::platform
