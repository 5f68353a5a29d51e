#include "platform/core/trace.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/core/driver.h"
#include "platform/core/runtime.h"

namespace lockstep::platform {
namespace {

std::FILE* trace = nullptr;

}  // namespace

bool OpenTrace(const std::string& hostPath, std::string& error) {
  CloseTrace();
  trace = std::fopen(hostPath.c_str(), "w");
  if (!trace) {
    error = "LOCKSTEP_TRACE: " + hostPath + ": cannot be written (" + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

void CloseTrace() {
  if (!trace) return;
  std::fclose(trace);
  trace = nullptr;
}

void TraceEvent(const char* what, const std::string& name) {
  if (!trace) return;
  const uint64_t ms = IsStarted() ? CurrentDriver().Microseconds() / 1000u : 0;
  std::fprintf(trace, "%" PRIu64 " %s %s\n", ms, what, name.c_str());
  // Line by line, so that a run that ends badly still shows how far it came.
  std::fflush(trace);
}

}  // namespace lockstep::platform
