#include "soak_report.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace monkey {
namespace {

// The file name part of a Windows or host path, in capitals, for matching.
std::string NamePart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

int ScreenOfTune(const std::string& name) {
  if (name == "TITLE.MID") return SCREEN_TITLE;
  if (name == "CLEAR.MID") return SCREEN_CLEAR;
  if (name == "GAMEOVER.MID") return SCREEN_GAMEOVER;
  if (name == "ENDING.MID") return SCREEN_ENDING;
  return -1;  // the stage tune is the same on every stage: the map tells the stage
}

int ScreenOfFile(const std::string& name) {
  // "STAGE01.MPD" .. "STAGE05.MPD"
  if (name.size() == 11 && name.compare(0, 5, "STAGE") == 0 && name.compare(7, 4, ".MPD") == 0 &&
      std::isdigit(static_cast<unsigned char>(name[5])) && std::isdigit(static_cast<unsigned char>(name[6]))) {
    const int stage = (name[5] - '0') * 10 + (name[6] - '0');
    if (stage >= 1 && stage <= 5) return SCREEN_STAGE1 + stage - 1;
  }
  return -1;
}

bool ReadTime(const std::string& word, int64_t& value) {
  if (word.empty() || !std::isdigit(static_cast<unsigned char>(word[0]))) return false;
  char* end = nullptr;
  value = std::strtoll(word.c_str(), &end, 10);
  return *end == '\0';
}

}  // namespace

const char* ScreenName(int screen) {
  static const char* const kNames[SCREEN_COUNT] = {"title",   "stage 1",     "stage 2",  "stage 3", "stage 4",
                                                   "stage 5", "stage clear", "game over", "ending"};
  return screen >= 0 && screen < SCREEN_COUNT ? kNames[screen] : "?";
}

void ReadTrace(const std::string& trace, SoakReport& report) {
  std::istringstream lines(trace);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    std::istringstream words(line);
    std::string time;
    std::string what;
    words >> time >> what;
    std::string name;
    std::getline(words, name);
    if (!name.empty() && name[0] == ' ') name.erase(0, 1);
    int64_t ms = 0;
    if (!ReadTime(time, ms) || (what != "open" && what != "tune") || name.empty()) {
      report.malformed.push_back(line);
      continue;
    }
    report.lastEventMs = std::max(report.lastEventMs, ms);
    const int screen = what == "tune" ? ScreenOfTune(NamePart(name)) : ScreenOfFile(NamePart(name));
    if (screen >= 0) ++report.visits[screen];
  }
}

void ReadErrors(const std::string& errors, SoakReport& report) {
  std::istringstream lines(errors);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("heap: ", 0) == 0) {
      std::istringstream words(line.substr(6));
      std::string time;
      std::string bytes;
      words >> time >> bytes;
      int64_t ms = 0;
      int64_t count = 0;
      if (ReadTime(time, ms) && ReadTime(bytes, count)) {
        report.heap.push_back({ms, static_cast<uint64_t>(count)});
        report.lastEventMs = std::max(report.lastEventMs, ms);
        continue;
      }
    }
    // AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer open their reports so.
    if (line.find("ERROR: AddressSanitizer") != std::string::npos ||
        line.find("ERROR: LeakSanitizer") != std::string::npos ||
        line.find("WARNING: AddressSanitizer") != std::string::npos || line.find("runtime error:") != std::string::npos) {
      report.sanitizerLines.push_back(line);
    }
  }
}

Verdict Judge(const SoakReport& report, int minVisits, int64_t settleMs) {
  Verdict verdict;
  for (int screen = 0; screen < SCREEN_COUNT; ++screen) {
    if (report.visits[screen] < minVisits) {
      verdict.reasons.push_back(std::string(ScreenName(screen)) + " visited " + std::to_string(report.visits[screen]) +
                                " times, fewer than " + std::to_string(minVisits));
    }
  }
  for (const std::string& line : report.sanitizerLines) verdict.reasons.push_back("sanitizer: " + line);
  if (!report.malformed.empty()) verdict.reasons.push_back("trace line not understood: " + report.malformed.front());
  const HeapSample* first = nullptr;
  int settled = 0;
  for (const HeapSample& sample : report.heap) {
    if (sample.timeMs < settleMs) continue;
    ++settled;
    if (!first) {
      first = &sample;
    } else if (sample.bytes != first->bytes) {
      const long long change = static_cast<long long>(sample.bytes) - static_cast<long long>(first->bytes);
      verdict.reasons.push_back("heap at " + std::to_string(sample.timeMs) + " ms: " + std::to_string(sample.bytes) +
                                " bytes, " + (change > 0 ? "+" : "") + std::to_string(change) + " since " +
                                std::to_string(first->timeMs) + " ms");
    }
  }
  if (settled < 2) {
    verdict.reasons.push_back("only " + std::to_string(settled) + " heap sample(s) from " + std::to_string(settleMs) +
                              " ms on; two at least are needed");
  }
  verdict.passed = verdict.reasons.empty();
  return verdict;
}

std::string Describe(const SoakReport& report, int64_t settleMs) {
  std::ostringstream out;
  out << "virtual time: " << report.lastEventMs << " ms (" << static_cast<double>(report.lastEventMs) / 3600000.0
      << " h)\n";
  out << "visits:";
  for (int screen = 0; screen < SCREEN_COUNT; ++screen) out << (screen ? ", " : " ") << ScreenName(screen) << " " << report.visits[screen];
  out << "\n";
  out << "heap samples (ms: bytes), settled from " << settleMs << " ms:\n";
  for (const HeapSample& sample : report.heap) {
    out << "  " << sample.timeMs << ": " << sample.bytes << (sample.timeMs >= settleMs ? "" : " (settling)") << "\n";
  }
  out << "sanitizer reports: " << report.sanitizerLines.size() << "\n";
  return out.str();
}

}  // namespace monkey
