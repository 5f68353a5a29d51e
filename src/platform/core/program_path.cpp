#include "platform/core/program_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lockstep::platform {

std::string ProgramPath(const char* selfLink) {
  char path[4096];
  const ssize_t length = ::readlink(selfLink, path, sizeof(path) - 1);
  if (length >= 0) return std::string(path, static_cast<size_t>(length));
  // No such link at all (rather than one that cannot be read): a system without /proc.
  struct stat info;
  if (errno == ENOENT && ::lstat(selfLink, &info) != 0 && errno == ENOENT) return kFixedProgramPath;
  return {};
}

}  // namespace lockstep::platform
