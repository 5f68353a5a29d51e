// The VolumeFile archive that carries all game data (".\Data.dat"): a fixed-width text
// header listing the entries by name and size, then the entries' bytes one after the
// other. The reader unpacks it entry by entry; see volume_writer.h for making one.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "util/volume_entry_name.h"

// The header: the magic text, the entry count as "%04d", then one directory entry per
// file (80 bytes of name, then spare and size as "%020d%020d"); the data follows.
constexpr char VOLUME_MAGIC[] = "QMV VolumeFile v.0.1";
constexpr int VOLUME_MAGIC_LENGTH = 20;
constexpr int VOLUME_COUNT_WIDTH = 4;
constexpr int VOLUME_NUMBER_WIDTH = 20;
constexpr int VOLUME_HEADER_SIZE = VOLUME_MAGIC_LENGTH + VOLUME_COUNT_WIDTH;
constexpr int VOLUME_ENTRY_SIZE = static_cast<int>(VOLUME_NAME_SIZE) + 2 * VOLUME_NUMBER_WIDTH;
constexpr int MAX_VOLUME_ENTRIES = 256;
constexpr int VOLUME_ERROR_SIZE = 256;
// The game's data is a few hundred kilobytes; a larger archive is not read at all, so
// that no entry's size can make the game take memory without bound.
constexpr long MAX_VOLUME_ARCHIVE_SIZE = 64L << 20;

// "ヘッダ異常" (bad header), the text a refused header leaves in lastError.
constexpr char VOLUME_BAD_HEADER_TEXT[] = "\x83\x77\x83\x62\x83\x5f\x88\xd9\x8f\xed";

struct VolumeEntry {
  char name[VOLUME_NAME_SIZE];  // as read: NUL-terminated and NUL-padded when sound
  int32_t spare;                // read and kept, never used
  int32_t size;                 // bytes of data; -1 when the header's number is out of range
};

// Why an entry was not unpacked.
enum VolumeRefusal {
  VOLUME_UNPACKED = 0,
  VOLUME_NO_SUCH_ENTRY,   // no entry of that name
  VOLUME_UNSAFE_NAME,     // the name could leave the target folder (volume_entry_name.h)
  VOLUME_BAD_SIZE,        // negative, or the data would lie outside the archive
  VOLUME_PATH_TOO_LONG,   // folder and name do not fit in a path text
  VOLUME_READ_FAILED,     // the archive could not be opened, its header read, or no memory
  VOLUME_WRITE_FAILED,    // the output file could not be written whole
  VOLUME_AFTER_BAD_SIZE,  // an entry before it has a bad size, so where its data starts is unknown
  VOLUME_STOPPED,         // the unpack was stopped before this entry was written whole
};

// A short English reason, for tools.
const char* VolumeRefusalText(VolumeRefusal refusal);

// Told about every entry that ExtractAll skips.
typedef void (*VolumeRefusalHandler)(const VolumeEntry& entry, VolumeRefusal refusal, void* context);

// Asked by ExtractAll between blocks of output whether to stop there (the player asked the
// game to close); context is ExtractAll's.
typedef bool (*VolumeStopCheck)(void* context);
// Output is written in blocks of this size, and the stop check asked once for every block
// written: the game's own few hundred kilobytes never ask, a large entry stops within one.
constexpr size_t VOLUME_BLOCK_SIZE = size_t{1} << 20;

// The reader: a plain record, cleared to zero by its user before use. No file stays open
// between calls.
struct VolumeFile {
  VolumeEntry entries[MAX_VOLUME_ENTRIES];
  int32_t count;
  char lastError[VOLUME_ERROR_SIZE];

  // Reads the header of archivePath. 1 when it was read; 0 when the file cannot be
  // opened or is larger than MAX_VOLUME_ARCHIVE_SIZE (nothing changes) or the header is refused (a wrong magic text or a count
  // outside 0 to 256: lastError becomes VOLUME_BAD_HEADER_TEXT, the directory stays).
  int ReadDirectory(const char* archivePath);
  // The same from an open archive, read from where it stands (its start).
  int ReadDirectory(std::FILE* archive);

  // Copies the data of the first entry named entryName (exact, case-sensitive) into a
  // file: outName, or entryName itself in the current directory when outName is null,
  // or, when randomName is non-zero, eight random capitals and ".tmp" (a new 80-byte
  // text the caller frees with delete[]). Returns that name, or null when nothing was
  // written: no such entry, a refused header or entry, or a copy that failed (which
  // leaves no file behind).
  const char* ExtractEntry(const char* archivePath, const char* entryName, const char* outName,
                           int randomName);

  // Unpacks every entry into outDir (null: the current directory), each under its own
  // name; an entry that is refused is skipped, told to onRefused when given, and the
  // rest go on. When stopCheck says stop, the entry being written is thrown away and no
  // later one is written or told. Returns 1, or 0 when the header cannot be read or
  // outDir is unusable.
  int ExtractAll(const char* archivePath, const char* outDir, VolumeRefusalHandler onRefused = nullptr,
                 void* context = nullptr, VolumeStopCheck stopCheck = nullptr);

  // Where entry index's data starts, by the sizes of the entries before it.
  int64_t DataOffset(int index) const;

  // Whether entry index's size and place fit in an archive of archiveSize bytes, and those
  // of every entry before it (their sizes place it).
  VolumeRefusal CheckEntryData(int index, int64_t archiveSize) const;

  // Reads entry index's data from an open archive, checked against the archive's size
  // before any buffer is made: VOLUME_UNPACKED, VOLUME_BAD_SIZE or VOLUME_READ_FAILED.
  VolumeRefusal ReadEntryData(std::FILE* archive, int index, std::vector<char>& data) const;

  // The index of the first entry named name, or -1.
  int FindEntry(const char* name) const;

 private:
  // How far ExtractAll has gone since it last asked whether to stop.
  struct UnpackPace {
    VolumeStopCheck stopCheck;
    void* context;
    size_t writtenSinceAsked;
  };
  const char* Extract(const char* archivePath, const char* entryName, const char* outName, int randomName,
                      VolumeRefusal& refusal, UnpackPace* pace = nullptr);
  VolumeRefusal CopyEntry(const char* archivePath, int index, const char* outName, UnpackPace* pace) const;
  VolumeRefusal CheckOwnData(int index, int64_t archiveSize) const;
};
