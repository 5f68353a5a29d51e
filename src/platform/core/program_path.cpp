#include "platform/core/program_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

// Under node the system's self link is node's own file: the program is the script node
// runs. Null in a page.
EM_JS(char*, NodeScriptPath, (), {
  if (!ENVIRONMENT_IS_NODE) return 0;
  return allocateUTF8(require('path').resolve(process.argv[1]));
});
#endif

namespace lockstep::platform {

std::string ProgramPath(const char* selfLink) {
#if defined(__EMSCRIPTEN__)
  if (char* script = NodeScriptPath()) {
    std::string path = script;
    std::free(script);
    return path;
  }
  (void)selfLink;
  return kFixedProgramPath;  // a page: its file system's /proc has no such link
#else
  char path[4096];
  const ssize_t length = ::readlink(selfLink, path, sizeof(path) - 1);
  if (length >= 0) return std::string(path, static_cast<size_t>(length));
  // No such link at all (rather than one that cannot be read): a system without /proc.
  struct stat info;
  if (errno == ENOENT && ::lstat(selfLink, &info) != 0 && errno == ENOENT) return kFixedProgramPath;
  return {};
#endif
}

}  // namespace lockstep::platform
