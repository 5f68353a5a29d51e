// lockstep-pack: makes, lists and unpacks VolumeFile archives with the game's own reader
// and its rules, so an archive that passes here unpacks the same way in the game.
//
// Exit status: 0 done; 1 the archive is refused, cannot be read, or cannot be made
// (nothing written); 2 wrong arguments; 3 some entries were refused (named on standard
// error), the others done.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "util/path_helpers.h"
#include "util/volume_file.h"
#include "util/volume_writer.h"

namespace {

constexpr int EXIT_DONE = 0;
constexpr int EXIT_REFUSED = 1;
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_ENTRIES_REFUSED = 3;

int Usage() {
  std::fprintf(stderr,
               "usage: lockstep-pack create ARCHIVE FILE...\n"
               "       lockstep-pack list ARCHIVE\n"
               "       lockstep-pack extract ARCHIVE DIR\n");
  return EXIT_USAGE;
}

void TellRefused(const VolumeEntry& entry, VolumeRefusal refusal, void* context) {
  // The name may be anything; print it bounded and with odd bytes escaped.
  std::string name;
  for (size_t i = 0; i < VOLUME_NAME_SIZE && entry.name[i]; ++i) {
    unsigned char c = static_cast<unsigned char>(entry.name[i]);
    if (c < 0x20 || c == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\x%02x", c);
      name += escaped;
    } else {
      name += static_cast<char>(c);
    }
  }
  std::fprintf(stderr, "lockstep-pack: entry \"%s\" refused: %s\n", name.c_str(), VolumeRefusalText(refusal));
  ++*static_cast<int*>(context);
}

// The reader, heap-held: it is large for a stack.
std::unique_ptr<VolumeFile> OpenArchive(const char* path) {
  std::unique_ptr<VolumeFile> volume(new VolumeFile());
  if (volume->ReadDirectory(path)) return volume;
  if (volume->lastError[0]) {
    std::fprintf(stderr, "lockstep-pack: %s: not a VolumeFile archive (bad header)\n", path);
  } else {
    std::fprintf(stderr, "lockstep-pack: %s: cannot be opened\n", path);
  }
  return nullptr;
}

int Create(const char* archive, char** files, int fileCount) {
  std::vector<VolumeSource> sources(static_cast<size_t>(fileCount));
  std::string error;
  for (int i = 0; i < fileCount; ++i) {
    if (!ReadVolumeSource(files[i], sources[static_cast<size_t>(i)], error)) {
      std::fprintf(stderr, "lockstep-pack: %s\n", error.c_str());
      return EXIT_REFUSED;
    }
  }
  if (!WriteVolumeFile(archive, sources, error)) {
    std::fprintf(stderr, "lockstep-pack: %s\n", error.c_str());
    return EXIT_REFUSED;
  }
  return EXIT_DONE;
}

int List(const char* archive) {
  std::unique_ptr<VolumeFile> volume = OpenArchive(archive);
  if (!volume) return EXIT_REFUSED;
  long archiveSize = FileSize(archive);
  int refused = 0;
  for (int i = 0; i < volume->count; ++i) {
    const VolumeEntry& entry = volume->entries[i];
    VolumeRefusal refusal =
        IsSafeEntryName(entry.name) ? volume->CheckEntryData(i, archiveSize) : VOLUME_UNSAFE_NAME;
    if (refusal != VOLUME_UNPACKED) {
      TellRefused(entry, refusal, &refused);
      continue;
    }
    std::printf("%12d  %s\n", entry.size, entry.name);
  }
  return refused ? EXIT_ENTRIES_REFUSED : EXIT_DONE;
}

int Extract(const char* archive, const char* folder) {
  std::unique_ptr<VolumeFile> volume = OpenArchive(archive);
  if (!volume) return EXIT_REFUSED;
  int refused = 0;
  if (!volume->ExtractAll(archive, folder, TellRefused, &refused)) {
    std::fprintf(stderr, "lockstep-pack: %s: cannot unpack into this folder\n", folder);
    return EXIT_REFUSED;
  }
  return refused ? EXIT_ENTRIES_REFUSED : EXIT_DONE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const char* command = argv[1];
  if (std::strcmp(command, "create") == 0) return Create(argv[2], argv + 3, argc - 3);
  if (std::strcmp(command, "list") == 0 && argc == 3) return List(argv[2]);
  if (std::strcmp(command, "extract") == 0 && argc == 4) return Extract(argv[2], argv[3]);
  return Usage();
}
