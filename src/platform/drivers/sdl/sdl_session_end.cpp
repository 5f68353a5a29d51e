#include "platform/drivers/sdl/sdl_session_end.h"

#if defined(__EMSCRIPTEN__)

namespace lockstep::platform {

// A page has no X server and gets no signals: it ends when the page is closed.
void EndOnLostDisplayConnection() {}
void InstallEndSignals() {}
int EndSignal() { return 0; }
bool TakeEndSignal() { return false; }
void EndBySignalIfAsked() {}

}  // namespace lockstep::platform

#else

#include <X11/Xlib.h>
#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace lockstep::platform {
namespace {

volatile sig_atomic_t endSignal = 0;
std::atomic<bool> endSignalTaken{false};
sem_t signalArrived;

void WriteLine(const char* line) {
  size_t length = 0;
  while (line[length]) ++length;
  ssize_t written = ::write(2, line, length);
  (void)written;
}

int OnLostDisplay(Display*) {
  WriteLine("lockstep: display: the connection to the X server was lost\n");
  ::_exit(1);
}

void EndNow(int number) {
  ::signal(number, SIG_DFL);
  ::raise(number);
}

void OnEndSignal(int number) {
  if (endSignal) {
    EndNow(number);  // the second signal
    return;
  }
  endSignal = number;
  sem_post(&signalArrived);
}

// Ends the process some seconds after the signal if it has not ended by itself by then. A
// run that ends as it should takes milliseconds; a loaded machine running the sanitizers'
// builds has taken over a second to tear down, which is no reason to cut it short.
constexpr int kWatchdogSeconds = 5;

void Watchdog() {
  while (sem_wait(&signalArrived) != 0) {
  }
  std::this_thread::sleep_for(std::chrono::seconds(kWatchdogSeconds));
  WriteLine("lockstep: the program did not end within five seconds of the signal; ending it now\n");
  EndNow(endSignal);
}

}  // namespace

void EndOnLostDisplayConnection() { XSetIOErrorHandler(OnLostDisplay); }

void InstallEndSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    sem_init(&signalArrived, 0, 0);
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::thread(Watchdog).detach();
  });
}

int EndSignal() { return endSignal; }

bool TakeEndSignal() { return endSignal && !endSignalTaken.exchange(true); }

void EndBySignalIfAsked() {
  if (endSignal) EndNow(endSignal);
}

}  // namespace lockstep::platform

#endif  // __EMSCRIPTEN__
