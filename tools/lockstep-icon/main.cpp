// lockstep-icon: writes the program's icon (resource 107, 32 x 32) as a PNG of a given
// size, each of its pixels a square of whole pixels, for the desktop entry of an installed
// game. It is a tool of the host: its argument is a host path, taken as it stands.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "png_file.h"
#include "program_icon.h"

namespace {

constexpr int EXIT_DONE = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;
constexpr int ICON_ID = 107;
constexpr int LARGEST_SIZE = 1024;

constexpr char kUsage[] =
    "usage: lockstep-icon SIZE OUT.png   the game's icon as a SIZE x SIZE PNG\n"
    "       lockstep-icon --help         this text\n"
    "SIZE is a whole multiple of the icon's own 32 pixels (at most 1024), so every\n"
    "pixel of the icon becomes a square and the picture stays sharp. OUT.png is\n"
    "written whole or not at all.\n";

// A whole number from 1 to LARGEST_SIZE, or 0.
int SizeOf(const char* text) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || text[0] == '-' || text[0] == '+' || value < 1 || value > LARGEST_SIZE) return 0;
  return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return EXIT_DONE;
  }
  if (argc != 3) {
    std::fputs(kUsage, stderr);
    return EXIT_USAGE;
  }
  int size = SizeOf(argv[1]);
  if (size == 0) {
    std::fprintf(stderr, "lockstep-icon: the size '%s' is not a whole number from 1 to %d\n", argv[1], LARGEST_SIZE);
    return EXIT_USAGE;
  }
  RgbaPicture icon;
  std::string error;
  if (!ReadProgramIcon(ICON_ID, icon, error)) {
    std::fprintf(stderr, "lockstep-icon: %s\n", error.c_str());
    return EXIT_FAILED;
  }
  if (icon.width != icon.height || size % icon.width != 0) {
    std::fprintf(stderr, "lockstep-icon: %d is not a whole multiple of the icon's %d x %d\n", size, icon.width,
                 icon.height);
    return EXIT_USAGE;
  }
  if (!WriteRgbaPng(argv[2], ScaleUp(icon, size / icon.width), error)) {
    std::fprintf(stderr, "lockstep-icon: %s\n", error.c_str());
    return EXIT_FAILED;
  }
  return EXIT_DONE;
}
