// The C runtime's file calls on the host: names mapped as every Windows path text is.
#include <io.h>
#include <share.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/hostpath.h"

std::FILE* _fsopen(const char* fileName, const char* mode, int) {
  return lockstep::platform::HostOpen(fileName, mode);
}

int _fileno(std::FILE* stream) { return stream ? ::fileno(stream) : -1; }

int _chsize_s(int fd, long long size) {
  if (fd < 0 || size < 0) return EINVAL;
  return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
}
