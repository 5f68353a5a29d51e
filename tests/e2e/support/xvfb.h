// An X server of a test's own (Debian's Xvfb) and the X clients that act on it, for the
// runs of the real driver on a real display: xdotool moves the pointer and types, as a
// person would, and ImageMagick's import takes the screenshots.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>
#include <thread>

namespace lockstep::testing {

// True when the program is on the PATH.
bool Installed(const char* program);

// Polls until done() holds, at most timeoutMs (a loaded machine starts programs slowly).
template <typename Done>
bool WaitFor(Done done, int timeoutMs = 10000, int pollMs = 20) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
  }
  return done();
}

class XvfbServer {
 public:
  XvfbServer() = default;
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  ~XvfbServer() { Stop(); }

  // Starts a server with one screen of width x height at 24 bits and no window manager,
  // on a display number no other server holds; false when none could be started.
  bool Start(int width, int height);
  // Ends the server (nothing when it is not running).
  void Stop();
  bool Running() const { return pid_ > 0; }
  // ":N", for DISPLAY.
  const std::string& Display() const { return display_; }

  // Runs an X client (a shell command line) on this server, at most timeoutSeconds; its
  // standard output.
  std::string Client(const std::string& command, int timeoutSeconds = 20) const;

 private:
  std::string display_;
  pid_t pid_ = -1;
};

}  // namespace lockstep::testing
