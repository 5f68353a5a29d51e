/*
 * Runs Xvfb as a forked child, waits for its socket to appear, and runs X clients on it through
 * the shell. pid_ marks a server to be ended: Start sets it, and Stop terminates and reaps the
 * child, then puts it back to -1. Client relies on the display_ that Start chose, so it needs a
 * successful Start first.
 */
#include "support/xvfb.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace lockstep::testing {

bool Installed(const char* program) {
  std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

bool XvfbServer::Start(int width, int height) {
  Stop();
  if (!Installed("Xvfb")) return false;
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // A display number no other server holds (its lock file and socket are missing).
  for (int tries = 0; tries < 50; ++tries) {
    // Numbers run from 200 to 899: pid 1000 tries 500, then 507, so tests running at once tend to
    // begin apart.
    int number = 200 + (::getpid() + tries * 7) % 700;
    std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    struct stat info {};
    if (::stat(lock.c_str(), &info) == 0 || ::stat(socket.c_str(), &info) == 0) continue;
    display_ = ":" + std::to_string(number);
    pid_ = ::fork();
    if (pid_ == 0) {
      std::freopen("/dev/null", "w", stderr);
      ::execlp("Xvfb", "Xvfb", display_.c_str(), "-nolisten", "tcp", "-screen", "0", screen.c_str(),
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid_ < 0) return false;
    // A loaded machine may take a while to bring the server up.
    for (int i = 0; i < 1000; ++i) {
      if (::stat(socket.c_str(), &info) == 0) return true;
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {  // it did not start
        // The child is reaped and its pid may be reused, so it is forgotten before the Stop below
        // could signal it.
        pid_ = -1;
        break;
      }
      ::usleep(10000);
    }
    // Ends a server whose socket did not appear within about 10 seconds, before the next number is
    // tried.
    Stop();
  }
  return false;
}

void XvfbServer::Stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);  // nothing when it has already ended
  pid_ = -1;
}

std::string XvfbServer::Client(const std::string& command, int timeoutSeconds) const {
  std::string line =
      "DISPLAY=" + display_ + " timeout " + std::to_string(timeoutSeconds) + " " + command + " 2>/dev/null";
  std::FILE* pipe = ::popen(line.c_str(), "r");
  if (!pipe) return "";
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  ::pclose(pipe);
  return out;
}

}  // namespace lockstep::testing
