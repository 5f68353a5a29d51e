// What a soak run left behind, read back: the screens it went through (from the run's
// trace of files opened and tunes started), its heap samples ("heap:" lines on standard
// error) and any sanitizer report.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace monkey {

enum Screen { SCREEN_TITLE, SCREEN_STAGE1, SCREEN_STAGE2, SCREEN_STAGE3, SCREEN_STAGE4, SCREEN_STAGE5,
              SCREEN_CLEAR, SCREEN_GAMEOVER, SCREEN_ENDING, SCREEN_COUNT };
const char* ScreenName(int screen);

struct HeapSample {
  int64_t timeMs = 0;
  uint64_t bytes = 0;
};

struct SoakReport {
  int visits[SCREEN_COUNT] = {};
  int64_t lastEventMs = 0;          // the latest time the trace or a heap line names
  std::vector<HeapSample> heap;
  std::vector<std::string> sanitizerLines;  // the first line of each report
  std::vector<std::string> malformed;       // trace lines that could not be read
};

// A screen is visited when its tune starts (the title, stage clear, game over, the
// ending: each screen's set-up starts its own); stage N when "StageNN.mpd" is opened
// (each entry and restart reads the map again).
void ReadTrace(const std::string& trace, SoakReport& report);
// "heap: <ms> <bytes>" lines and sanitizer reports from standard error.
void ReadErrors(const std::string& errors, SoakReport& report);

struct Verdict {
  bool passed = false;
  std::vector<std::string> reasons;  // why not
};
// Passes when every screen was visited at least minVisits times, no sanitizer spoke, the
// trace was whole, and at least two heap samples were taken from settleMs on, all equal.
Verdict Judge(const SoakReport& report, int minVisits, int64_t settleMs);

// The figures as a few lines of text for a person.
std::string Describe(const SoakReport& report, int64_t settleMs);

}  // namespace monkey
