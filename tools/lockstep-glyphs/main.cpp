// lockstep-glyphs: the characters the game's texts use, gathered from its sources, as the
// list the browser build cuts the IPA faces to (tools/lockstep-glyphs/characters.txt).
// A tool of the host; its arguments are host paths.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "game_texts.h"

namespace {

constexpr const char kUsage[] =
    "usage: lockstep-glyphs SOURCE_TREE [LIST]\n"
    "  Gathers every text the game draws from the source tree (the Japanese literals of\n"
    "  src/game, shell, draw, audio and util, data/Wemdor_DLL.rc, data/Ending.txt) and\n"
    "  writes the characters they use, with printable ASCII, to LIST (standard output\n"
    "  without it), one U+XXXX a line.\n"
    "exit status: 0 written, 1 a source could not be read or a text is not code page 932,\n"
    "  or LIST could not be written, 2 wrong arguments\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // One argument sends the list to standard output and two name a file for it. The help test above
  // needs --help to stand alone, so with a second argument it is taken as a source tree.
  if (argc < 2 || argc > 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::vector<lockstep::glyphs::GameText> texts;
  std::string why;
  // Gathering comes before any output, so a source that fails leaves an earlier LIST as it was.
  if (!lockstep::glyphs::GatherGameTexts(argv[1], texts, why)) {
    std::fprintf(stderr, "lockstep-glyphs: %s\n", why.c_str());
    return 1;
  }
  const std::string list = lockstep::glyphs::CharacterList(texts);
  if (argc == 2) {
    std::fputs(list.c_str(), stdout);
    return 0;
  }
  const std::string path = argv[2];
  // The list is built under a name in the same directory, so the rename stays on one file system
  // and a reader of LIST never meets it half written.
  const std::string written = path + ".new";
  {
    // The inner block ends the stream's life, so the file is closed before it is renamed.
    std::ofstream out(written, std::ios::binary | std::ios::trunc);
    out << list;
    if (!out.flush()) {
      std::fprintf(stderr, "lockstep-glyphs: %s cannot be written\n", written.c_str());
      return 1;
    }
  }
  if (std::rename(written.c_str(), path.c_str()) != 0) {
    std::remove(written.c_str());
    std::fprintf(stderr, "lockstep-glyphs: %s cannot be replaced\n", path.c_str());
    return 1;
  }
  std::fprintf(stderr, "lockstep-glyphs: %zu texts, the list in %s\n", texts.size(), path.c_str());
  return 0;
}
