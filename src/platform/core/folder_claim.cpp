#include "platform/core/folder_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/settings.h"

namespace lockstep::platform {
namespace {

constexpr int kLastCopy = 9;

int heldLock = -1;

// The lock on one folder, taken on the folder itself so that it leaves no file behind: 1
// taken, 0 held by another run, -1 failed (with why).
int TryLock(const std::string& folder, std::string& why) {
  if (!PrepareWindowsFolder(folder, why)) return -1;
  const std::string& path = folder;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    why = "LOCKSTEP_WINDIR: " + path + ": cannot be opened (" + std::strerror(errno) + ")";
    return -1;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    heldLock = fd;
    return 1;
  }
  const int failure = errno;
  ::close(fd);
  if (failure == EWOULDBLOCK) return 0;
  why = "LOCKSTEP_WINDIR: " + path + ": cannot be locked (" + std::strerror(failure) + ")";
  return -1;
}

}  // namespace

bool ClaimWindowsFolder(const std::string& folder, std::string& claimed, std::string& error) {
  ReleaseWindowsFolder();
  for (int copy = 1; copy <= kLastCopy; ++copy) {
    const std::string candidate = copy == 1 ? folder : folder + "/Copy" + std::to_string(copy);
    const int taken = TryLock(candidate, error);
    if (taken < 0) return false;
    if (taken == 1) {
      claimed = candidate;
      return true;
    }
  }
  error = "LOCKSTEP_WINDIR: " + folder + ": " + std::to_string(kLastCopy) + " copies of the game already use it";
  return false;
}

void ReleaseWindowsFolder() {
  if (heldLock < 0) return;
  ::close(heldLock);
  heldLock = -1;
}

}  // namespace lockstep::platform
