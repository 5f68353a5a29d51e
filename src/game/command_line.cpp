#include "game/command_line.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char CHOOSE_DISPLAY[] = "--choose-display";

// At most 24 lines of at most 80 columns: one terminal screen.
constexpr char HELP_TEXT[] =
    "Usage: lockstep [-h | --help | --version | --choose-display]\n"
    "  --choose-display: first pick the display (monitor) to play on from a list\n"
    "Every left click turns all the walkers the same way; take the last item before\n"
    "the 50 seconds run out. Five stages, then the ending.\n"
    "\n"
    "How to play\n"
    "  The pointer's side of the marker tile picks the direction, and the hand\n"
    "  shows it: a left click gives it to every walker, each turning at its next\n"
    "  tile. Clicks are counted. Walls turn walkers back, speed tiles change their\n"
    "  pace. An item is worth 100 points, each second left at the clear 500.\n"
    "  Right click: restart the stage. Escape: back to the title; on the title,\n"
    "  quit. A key or click moves on from the title and the other screens.\n"
    "\n"
    "Settings (environment)\n"
    "  LOCKSTEP_WINDOWED=1      a window, not the whole screen (Alt+Enter switches)\n"
    "  LOCKSTEP_WINDIR=DIR      the Windows folder; data unpacks to DIR/Temp/Data\n"
    "                           (default $XDG_CACHE_HOME/lockstep, ~/.cache/lockstep)\n"
    "  LOCKSTEP_DRIVER=NAME     sdl (window and sound) or headless (none, for tests)\n"
    "  LOCKSTEP_SCRIPT=FILE     timed input commands and screenshots\n"
    "  LOCKSTEP_AUDIO_CAPTURE=F a WAV file that receives everything played\n"
    "  LOCKSTEP_FAULTS=LIST     platform calls to fail on purpose (see the README)\n"
    "  LOCKSTEP_CLOCK_START=MS  headless: what the millisecond clock reads at start\n"
    "  LOCKSTEP_TRACE=FILE      a line for each file opened and tune started\n"
    "The game reads its data, Data.dat, from the program's own folder.\n";

// -h as well, as nearly every program on this system takes it.
bool IsHelp(const char* argument) { return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0; }

}  // namespace

const char* HelpText() { return HELP_TEXT; }

int ProgramArguments(int argc, char** argv, char* commandLine, int commandLineSize) {
  // Every argument is looked at before any is acted on, so a refused one stops the run
  // even after --help.
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (!IsHelp(argument) && std::strcmp(argument, "--version") != 0 && std::strcmp(argument, CHOOSE_DISPLAY) != 0) {
      std::fprintf(stderr, "lockstep: unknown argument '%s' (lockstep --help lists what it takes)\n",
                   argument);
      return 2;
    }
  }
  for (int i = 1; i < argc; ++i) {
    if (IsHelp(argv[i])) {
      std::fputs(HELP_TEXT, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("lockstep %s\n", LOCKSTEP_VERSION);
      return 0;
    }
  }
  // What is left is the display dialog's request, which WinMain gets as its command line.
  if (commandLineSize > 0) commandLine[0] = '\0';
  if (argc > 1 && commandLineSize > static_cast<int>(sizeof(CHOOSE_DISPLAY))) {
    std::memcpy(commandLine, CHOOSE_DISPLAY, sizeof(CHOOSE_DISPLAY));
  }
  return -1;
}
