#include "util/error_log.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

#include "util/path_helpers.h"

namespace {

constexpr const char* kLogPath = ".\\Error.txt";
constexpr size_t kBufferSize = 256;

// The local time as "YYYY/MM/DD  hh:mm:ss".
void FormatTimeStamp(char (&stamp)[kBufferSize]) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  std::tm local{};
  local.tm_year = now.wYear - 1900;
  local.tm_mon = now.wMonth - 1;
  local.tm_mday = now.wDay;
  local.tm_wday = now.wDayOfWeek;
  local.tm_hour = now.wHour;
  local.tm_min = now.wMinute;
  local.tm_sec = now.wSecond;
  if (std::strftime(stamp, sizeof stamp, "%Y/%m/%d  %H:%M:%S", &local) == 0) stamp[0] = '\0';
}

// One record, whole or not at all: a disk that fills part-way through the record would
// otherwise leave it cut, and the next record would run on from the cut. False when it
// could not be written whole.
bool WriteRecord(std::FILE* log, const char* stamp, const char* text) {
  std::setvbuf(log, nullptr, _IONBF, 0);  // what failed is known at once, nothing is left to flush
  long before = std::fseek(log, 0, SEEK_END) == 0 ? std::ftell(log) : -1;
  bool written = before >= 0 && std::fprintf(log, "[%s]\n%s\n", stamp, text) >= 0 && std::fflush(log) == 0;
  if (!written && before >= 0) CutDataFile(log, before);
  return std::fclose(log) == 0 && written;
}

// The record for a debugger, as one line: where none runs, the system shows it to the
// person who started the game, who would otherwise never look in the log. Also when the
// log cannot be opened, so that the message is not lost.
void TellDebugger(const char* stamp, const char* text) {
  std::string line = std::string("[") + stamp + "]" + (*text != '\0' ? " " : "") + text + "\n";
  OutputDebugStringA(line.c_str());
}

}  // namespace

int WriteErrorLog(const char* text) {
  std::FILE* log = OpenDataFile(kLogPath, "a");
  char stamp[kBufferSize];
  FormatTimeStamp(stamp);
  const char* message = text != nullptr ? text : "";
  TellDebugger(stamp, message);
  if (log == nullptr) return 0;
  return WriteRecord(log, stamp, message) ? 1 : 0;
}

int WriteErrorLogF(const char* format, ...) {
  std::FILE* log = OpenDataFile(kLogPath, "a");
  char stamp[kBufferSize];
  FormatTimeStamp(stamp);
  char message[kBufferSize] = "";
  if (format != nullptr) {
    std::va_list args;
    va_start(args, format);
    // Bounded: a message longer than 255 bytes is cut, never written past the buffer.
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
  }
  TellDebugger(stamp, message);
  if (log == nullptr) return 0;
  return WriteRecord(log, stamp, message) ? 1 : 0;
}
