// lockstep-tunes: renders every tune (".mid" entry) of a data archive as the game plays
// it, offline and with no audio device, into FOLDER/Tunes/<hash>.ogg, where the browser's
// build finds each tune by its MIDI file's bytes. A host tool: its arguments are host paths.
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/dmusic/midi_file.h"
#include "platform/dmusic/rendered_tune.h"
#include "platform/dmusic/tune_file.h"
#include "platform/dmusic/tune_renderer.h"
#include "util/volume_file.h"

namespace {

using namespace lockstep::platform::dmusic;

// Printed to standard output with status 0 for --help, to standard error with status 2 when the
// argument count or the option is wrong.
constexpr const char kUsage[] =
    "usage: lockstep-tunes ARCHIVE FOLDER [--quality Q]\n"
    "  renders each tune of ARCHIVE (Data.dat) into FOLDER/Tunes/<hash>.ogg; Q is Vorbis's\n"
    "  quality from -0.1 to 1 (default 0.1)\n"
    "exit status: 0 done, 1 a tune could not be read, rendered or written, 2 wrong arguments\n";

// Ignores case, so "SONG.MID" passes. The length test comes first because size() - 4 would wrap
// round on a shorter name, and the unsigned char cast keeps tolower defined for bytes above 127.
bool EndsWithMid(const std::string& name) {
  if (name.size() < 4) return false;
  std::string end = name.substr(name.size() - 4);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".mid";
}

// The cast comes before the division to keep the fraction: 66150 frames at a rate of 44100 give
// 1.5, not 1.
double Seconds(const std::vector<float>& section, int rate) { return static_cast<double>(Frames(section)) / rate; }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  float quality = 0.1f;
  // The option is taken only after both paths; any other count than two arguments ends in the
  // usage text.
  if (argc == 5 && std::strcmp(argv[3], "--quality") == 0) {
    char* end = nullptr;
    quality = std::strtof(argv[4], &end);
    // The range test is negated so that "nan", which strtof accepts, fails it too; *end catches
    // trailing text, as in "0.5x".
    if (!end || *end != '\0' || !(quality >= -0.1f && quality <= 1.0f)) {
      std::fprintf(stderr, "lockstep-tunes: --quality %s: not a number from -0.1 to 1\n", argv[4]);
      return 2;
    }
  } else if (argc != 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string archivePath = argv[1];
  const std::string folder = std::string(argv[2]) + "/Tunes";
  auto volume = std::make_unique<VolumeFile>();
  std::memset(volume.get(), 0, sizeof(VolumeFile));
  std::FILE* archive = std::fopen(archivePath.c_str(), "rb");
  if (!archive || !volume->ReadDirectory(archive)) {
    std::fprintf(stderr, "lockstep-tunes: %s: not a data archive that can be read\n", archivePath.c_str());
    if (archive) std::fclose(archive);
    return 1;
  }
  ::mkdir(argv[2], 0777);
  // A folder left by an earlier run is fine. The result for FOLDER itself is not looked at, since
  // a failure there that matters makes this call fail as well.
  if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "lockstep-tunes: %s: cannot be made (%s)\n", folder.c_str(), std::strerror(errno));
    std::fclose(archive);
    return 1;
  }
  int failed = 0;
  int rendered = 0;
  long totalBytes = 0;
  for (int i = 0; i < volume->count; ++i) {
    // The length is bounded by the field, so a name that fills it with no closing zero is not read
    // past its end.
    std::string name(volume->entries[i].name, strnlen(volume->entries[i].name, sizeof(volume->entries[i].name)));
    if (!EndsWithMid(name)) continue;
    std::vector<char> data;
    VolumeRefusal refusal = volume->ReadEntryData(archive, i, data);
    MidiSong song;
    std::string why;
    if (refusal != VOLUME_UNPACKED) {
      why = VolumeRefusalText(refusal);
    } else if (ReadMidiFile(reinterpret_cast<const uint8_t*>(data.data()), data.size(), song, why)) {
      RenderedTune tune;
      TuneRenderOptions options;
      uint64_t hash = TuneHash(reinterpret_cast<const uint8_t*>(data.data()), data.size());
      // Joined to FOLDER, not to `folder`, so TuneFileName has to supply the "Tunes/" part.
      std::string path = std::string(argv[2]) + "/" + TuneFileName(hash);
      if (RenderTune(song, options, tune, why) && WriteTuneFile(path, tune, quality, why)) {
        struct stat info {};
        long bytes = ::stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : 0;
        totalBytes += bytes;
        ++rendered;
        int rate = tune.sampleRate;
        std::printf("%-14s %s: first pass %.2f s, loop pass %.2f s, releases %.2f s and %.2f s, %ld bytes\n",
                    name.c_str(), TuneFileName(hash).c_str(), Seconds(tune.first, rate), Seconds(tune.loop, rate),
                    Seconds(tune.loopTail, rate), Seconds(tune.tail, rate), bytes);
        // Skips the report below, which every failed step reaches with its reason in `why`.
        continue;
      }
    }
    std::fprintf(stderr, "lockstep-tunes: %s: %s\n", name.c_str(), why.c_str());
    ++failed;
  }
  std::fclose(archive);
  std::printf("lockstep-tunes: %d tunes, %ld bytes\n", rendered, totalBytes);
  // One bad tune does not stop the others, but it still makes the status 1.
  return failed == 0 ? 0 : 1;
}
