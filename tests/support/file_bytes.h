// A file's bytes, and a file made of bytes: the one pair every suite's helpers use.
#pragma once
#include <string>

namespace lockstep::testing {

// The bytes of a host file, or "<missing>" when it cannot be opened (no file's bytes
// look like that, so a test that expected a file says so).
std::string ReadBytes(const std::string& path);

// Writes bytes to a host file, replacing it; false when it cannot.
bool WriteBytes(const std::string& path, const std::string& bytes);

}  // namespace lockstep::testing
