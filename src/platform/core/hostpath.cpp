#include "platform/core/hostpath.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <vector>

#include "platform/core/trace.h"

namespace lockstep::platform {
namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

// The entry of folder whose name equals name but for ASCII letter case, or "".
std::string FindFolded(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  std::string found;
  while (dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::string HostPath(const char* windowsPath) {
  if (!windowsPath) return {};
  std::string path = windowsPath;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // A drive letter names the host's root: "C:/x" is "/x".
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    path = path.substr(2);
    if (path.empty() || path[0] != '/') path = "/" + path;
  }
  if (path.empty() || Exists(path)) return path;

  // Windows finds files whatever their letter case: resolve part by part.
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  std::string resolved = path[0] == '/' ? "/" : "";
  bool matching = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty()) continue;
    std::string next = resolved.empty() || resolved.back() == '/' ? resolved + part : resolved + "/" + part;
    if (matching && part != "." && part != ".." && !Exists(next)) {
      std::string folded = FindFolded(resolved, part);
      if (folded.empty()) {
        matching = false;
      } else {
        next = resolved.empty() || resolved.back() == '/' ? resolved + folded : resolved + "/" + folded;
      }
    }
    resolved = next;
  }
  if (!path.empty() && path.back() == '/' && (resolved.empty() || resolved.back() != '/')) resolved += '/';
  return resolved;
}

std::FILE* HostOpen(const char* windowsPath, const char* mode) {
  if (!windowsPath || !mode) return nullptr;
  int access = 0;
  int flags = 0;
  switch (mode[0]) {
    case 'r': access = O_RDONLY; break;
    case 'w': access = O_WRONLY; flags = O_CREAT | O_TRUNC; break;
    case 'a': access = O_WRONLY; flags = O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
  }
  std::string streamMode(1, mode[0]);
  for (const char* c = mode + 1; *c; ++c) {
    if (*c == '+') {
      access = O_RDWR;
      streamMode += '+';
    } else if (*c == 'x') {
      flags |= O_EXCL;
    }
  }
  // A write never goes through a link: the game's files are its own, never another's
  // that a link points to. Never waiting on open: a pipe with no other end would hold
  // the game for good.
  if (access != O_RDONLY) flags |= O_NOFOLLOW;
  const std::string path = HostPath(windowsPath);
  int file = ::open(path.c_str(), access | flags | O_NONBLOCK | O_CLOEXEC, 0644);
  if (file < 0) return nullptr;
  // Only a regular file: a folder Windows never opens as a file, and a pipe or a device
  // would hang the game or feed it without end.
  struct stat info;
  if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(file);
    errno = EACCES;
    return nullptr;
  }
  ::fcntl(file, F_SETFL, ::fcntl(file, F_GETFL) & ~O_NONBLOCK);
  std::FILE* stream = ::fdopen(file, streamMode.c_str());
  if (!stream) {
    ::close(file);
    return nullptr;
  }
  TraceEvent("open", windowsPath);
  return stream;
}

}  // namespace lockstep::platform
