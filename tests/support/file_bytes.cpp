/*
 * Moves whole files to and from strings in binary mode, so zero bytes and line endings pass
 * through unchanged and a write replaces whatever the file held.
 */
#include "support/file_bytes.h"

#include <fstream>
#include <sstream>

namespace lockstep::testing {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace lockstep::testing
