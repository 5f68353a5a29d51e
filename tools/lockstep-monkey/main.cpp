// lockstep-monkey: writes a soak's input script, and judges what the run left.
// It is a tool of the host: its paths are host paths, taken as they stand.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "monkey.h"
#include "soak_report.h"

namespace {

constexpr int EXIT_DONE = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

constexpr const char kUsage[] =
    "usage: lockstep-monkey script CLICKS_DIR MINUTES SEED OUT\n"
    "       lockstep-monkey report TRACE ERRORS [MIN_VISITS [SETTLE_MINUTES]]\n"
    "  script  writes MINUTES (1 to 590) of virtual play as an input script OUT, the same\n"
    "          for the same SEED. CLICKS_DIR holds stage1.txt .. stage5.txt, the scripts\n"
    "          lockstep-solve writes for the five stages with --start 0.\n"
    "  report  reads a run's LOCKSTEP_TRACE file and its standard error, prints the visits\n"
    "          of each screen and the heap samples, and passes (status 0) when every screen\n"
    "          came at least MIN_VISITS times (default 1), no sanitizer reported, and the heap\n"
    "          samples from SETTLE_MINUTES on (default 0) are two or more and all equal.\n"
    "exit status: 0 done or passed, 1 failed, 2 bad arguments or unreadable files\n";

// The whole text must be a number within lowest..highest; an empty text or trailing characters are
// refused. Overflow makes strtoll return its own extreme value, which lies outside the ranges
// asked for here. The value is overwritten even on refusal, so callers use it only after true.
bool ReadNumber(const char* text, long long lowest, long long highest, long long& value) {
  char* end = nullptr;
  value = std::strtoll(text, &end, 10);
  return end != text && *end == '\0' && value >= lowest && value <= highest;
}

// An empty file counts as read and gives an empty text; only a file that cannot be opened is
// false.
bool ReadText(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

// Loads the five stage plans, has WriteScript build the whole text in memory, and only then opens
// OUT, so a bad stage file leaves OUT untouched.
int Script(int argc, char** argv) {
  long long minutes = 0;
  long long seed = 0;
  // The count is tested first, so the argv entries exist when they are read. The seed's range
  // starts at 0, which keeps its cast to unsigned exact.
  if (argc != 6 || !ReadNumber(argv[3], 1, 590, minutes) || !ReadNumber(argv[4], 0, (1LL << 62), seed)) {
    std::fputs(kUsage, stderr);
    return EXIT_USAGE;
  }
  monkey::Plan plan;
  plan.seed = static_cast<uint64_t>(seed);
  plan.lengthMs = minutes * 60000;
  for (int stage = 1; stage <= 5; ++stage) {
    const std::string path = std::string(argv[2]) + "/stage" + std::to_string(stage) + ".txt";
    std::string text;
    std::string error;
    if (!ReadText(path, text)) {
      std::fprintf(stderr, "lockstep-monkey: cannot read %s\n", path.c_str());
      return EXIT_USAGE;
    }
    // Stage files are numbered 1 to 5 and the plans 0 to 4, hence the shift by one.
    if (!monkey::ReadStagePlan(text, plan.stages[stage - 1], error)) {
      std::fprintf(stderr, "lockstep-monkey: %s: %s\n", path.c_str(), error.c_str());
      return EXIT_USAGE;
    }
  }
  // WriteScript counts what it wrote into the script, so the summary printed below tells what is
  // planned, not what a run reached.
  monkey::Tally tally;
  const std::string script = monkey::WriteScript(plan, tally);
  std::ofstream out(argv[5], std::ios::binary);
  out << script;
  // Closing flushes what is still buffered, so the stream is tested after it; a full disk may show
  // only here.
  out.close();
  if (!out) {
    std::fprintf(stderr, "lockstep-monkey: cannot write %s\n", argv[5]);
    return EXIT_USAGE;
  }
  std::printf("%s: titles %d, stages %d %d %d %d %d, clears %d, game overs %d, endings %d, heap samples %d, "
              "random events %d, escapes %d\n",
              argv[5], tally.titles, tally.stageEntries[0], tally.stageEntries[1], tally.stageEntries[2],
              tally.stageEntries[3], tally.stageEntries[4], tally.clears, tally.gameOvers, tally.endings,
              tally.heapSamples, tally.randomEvents, tally.escapes);
  return EXIT_DONE;
}

// Both texts are read into one SoakReport, which is described first and then judged, so the
// figures are printed for a failed run too.
int Report(int argc, char** argv) {
  long long minVisits = 1;
  long long settleMinutes = 0;
  // An optional number is parsed only when its argument is present; otherwise the default above
  // stands.
  if (argc < 4 || argc > 6 || (argc >= 5 && !ReadNumber(argv[4], 0, 1000000, minVisits)) ||
      (argc == 6 && !ReadNumber(argv[5], 0, 600, settleMinutes))) {
    std::fputs(kUsage, stderr);
    return EXIT_USAGE;
  }
  std::string trace;
  std::string errors;
  if (!ReadText(argv[2], trace) || !ReadText(argv[3], errors)) {
    std::fprintf(stderr, "lockstep-monkey: cannot read %s or %s\n", argv[2], argv[3]);
    return EXIT_USAGE;
  }
  monkey::SoakReport report;
  monkey::ReadTrace(trace, report);
  monkey::ReadErrors(errors, report);
  // Minutes become the milliseconds that Describe and Judge both take: 10 gives 600000.
  const int64_t settleMs = settleMinutes * 60000;
  std::fputs(monkey::Describe(report, settleMs).c_str(), stdout);
  // The limit of 1000000 on the visits makes the narrowing to int lossless.
  const monkey::Verdict verdict = monkey::Judge(report, static_cast<int>(minVisits), settleMs);
  for (const std::string& reason : verdict.reasons) std::printf("FAIL: %s\n", reason.c_str());
  std::puts(verdict.passed ? "PASS" : "FAIL");
  return verdict.passed ? EXIT_DONE : EXIT_FAILED;
}

}  // namespace

int main(int argc, char** argv) {
  // Without arguments the command is empty, matches nothing below and ends in the usage text with
  // status 2.
  const std::string command = argc >= 2 ? argv[1] : "";
  if (command == "--help") {
    std::fputs(kUsage, stdout);
    return EXIT_DONE;
  }
  if (command == "script") return Script(argc, argv);
  if (command == "report") return Report(argc, argv);
  std::fputs(kUsage, stderr);
  return EXIT_USAGE;
}
