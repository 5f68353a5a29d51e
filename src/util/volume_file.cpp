#include "util/volume_file.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "util/path_helpers.h"
#include "util/pending_file.h"

namespace {

// Larger than any 32-bit number; digits beyond it no longer change the value.
constexpr int64_t DECIMAL_CEILING = int64_t{1} << 40;

// One "%<width>d" field, read as formatted input reads it: white space skipped, then an
// optional sign and digits, at most width characters; the first character that does not
// belong is left unread. False when no digit came, as a failed conversion.
bool ReadDecimalField(std::FILE* file, int width, int64_t& value) {
  int c = std::getc(file);
  while (c != EOF && std::isspace(c)) c = std::getc(file);
  bool negative = false;
  if ((c == '+' || c == '-') && width > 0) {
    negative = c == '-';
    --width;
    c = width > 0 ? std::getc(file) : EOF;
  }
  int64_t number = 0;
  int digits = 0;
  while (c != EOF && width > 0 && std::isdigit(c)) {
    if (number < DECIMAL_CEILING) number = number * 10 + (c - '0');
    ++digits;
    --width;
    c = width > 0 ? std::getc(file) : EOF;
  }
  if (c != EOF) std::ungetc(c, file);  // EOF also stands for "not read"
  if (digits == 0) return false;
  value = negative ? -number : number;
  return true;
}

int32_t ClampToInt32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

void MakeRandomName(char* name) {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  for (int i = 0; i < 8; ++i) name[i] = static_cast<char>('A' + std::rand() % 26);
  std::memcpy(name + 8, ".tmp", sizeof(".tmp"));
}

}  // namespace

const char* VolumeRefusalText(VolumeRefusal refusal) {
  switch (refusal) {
    case VOLUME_UNPACKED:
      return "unpacked";
    case VOLUME_NO_SUCH_ENTRY:
      return "no such entry";
    case VOLUME_UNSAFE_NAME:
      return "name could leave the target folder";
    case VOLUME_BAD_SIZE:
      return "size or place outside the archive";
    case VOLUME_PATH_TOO_LONG:
      return "output path too long";
    case VOLUME_READ_FAILED:
      return "archive could not be read";
    case VOLUME_WRITE_FAILED:
      return "output file could not be written";
    case VOLUME_AFTER_BAD_SIZE:
      return "follows an entry whose size cannot be trusted";
    case VOLUME_STOPPED:
      return "unpacking was stopped";
  }
  return "unknown";
}

int VolumeFile::ReadDirectory(const char* archivePath) {
  std::FILE* file = OpenDataFile(archivePath, "rb");
  if (!file) return 0;
  long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
  if (size < 0 || size > MAX_VOLUME_ARCHIVE_SIZE || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return 0;
  }
  int read = ReadDirectory(file);
  std::fclose(file);
  return read;
}

int VolumeFile::ReadDirectory(std::FILE* file) {
  if (!file) return 0;

  char magic[VOLUME_MAGIC_LENGTH + 1] = {};
  bool good = std::fgets(magic, sizeof(magic), file) && std::strcmp(magic, VOLUME_MAGIC) == 0;
  // A header that gives no count lists nothing.
  int64_t entryCount = 0;
  if (good && !ReadDecimalField(file, VOLUME_COUNT_WIDTH, entryCount)) entryCount = 0;
  // The directory has room for 256 entries; a count beyond it is no header of ours.
  if (!good || entryCount < 0 || entryCount > MAX_VOLUME_ENTRIES) {
    std::snprintf(lastError, sizeof(lastError), "%s", VOLUME_BAD_HEADER_TEXT);
    return 0;
  }

  count = static_cast<int32_t>(entryCount);
  std::memset(entries, 0, sizeof(entries));
  // A header cut short leaves the remaining entries empty.
  for (int i = 0; i < count; ++i) {
    VolumeEntry& entry = entries[i];
    if (std::fread(entry.name, 1, sizeof(entry.name), file) != sizeof(entry.name)) continue;
    int64_t spare = 0;
    int64_t size = 0;
    if (!ReadDecimalField(file, VOLUME_NUMBER_WIDTH, spare)) continue;
    entry.spare = ClampToInt32(spare);
    if (!ReadDecimalField(file, VOLUME_NUMBER_WIDTH, size)) continue;
    // A size no 32-bit number holds cannot be trusted: it is refused like a negative one.
    entry.size = size >= 0 && size <= INT32_MAX ? static_cast<int32_t>(size) : -1;
  }
  return 1;
}

int VolumeFile::FindEntry(const char* name) const {
  if (!name) return -1;
  size_t length = std::strlen(name);
  if (length >= VOLUME_NAME_SIZE) return -1;
  for (int i = 0; i < count && i < MAX_VOLUME_ENTRIES; ++i) {
    if (std::memcmp(entries[i].name, name, length + 1) == 0) return i;
  }
  return -1;
}

int64_t VolumeFile::DataOffset(int index) const {
  int64_t offset = VOLUME_HEADER_SIZE + int64_t{count} * VOLUME_ENTRY_SIZE;
  for (int i = 0; i < index && i < MAX_VOLUME_ENTRIES; ++i) offset += entries[i].size;
  return offset;
}

VolumeRefusal VolumeFile::CheckEntryData(int index, int64_t archiveSize) const {
  if (index < 0 || index >= count || index >= MAX_VOLUME_ENTRIES) return VOLUME_NO_SUCH_ENTRY;
  VolumeRefusal own = CheckOwnData(index, archiveSize);
  if (own != VOLUME_UNPACKED) return own;
  // One size that cannot be trusted moves the data of every entry after it: what would be
  // read there is other bytes, whatever its own size says.
  for (int before = 0; before < index; ++before) {
    if (CheckOwnData(before, archiveSize) != VOLUME_UNPACKED) return VOLUME_AFTER_BAD_SIZE;
  }
  return VOLUME_UNPACKED;
}

VolumeRefusal VolumeFile::CheckOwnData(int index, int64_t archiveSize) const {
  int64_t size = entries[index].size;
  int64_t offset = DataOffset(index);
  // Sizes before it that were negative can put it back into the header.
  int64_t dataStart = DataOffset(0);
  if (size < 0 || offset < dataStart || offset > archiveSize || size > archiveSize - offset) {
    return VOLUME_BAD_SIZE;
  }
  return VOLUME_UNPACKED;
}

VolumeRefusal VolumeFile::ReadEntryData(std::FILE* archive, int index, std::vector<char>& data) const {
  int64_t archiveSize = std::fseek(archive, 0, SEEK_END) == 0 ? std::ftell(archive) : -1;
  if (archiveSize < 0) return VOLUME_READ_FAILED;
  // The size is checked against the archive before any buffer of that size is made.
  VolumeRefusal refusal = CheckEntryData(index, archiveSize);
  if (refusal != VOLUME_UNPACKED) return refusal;
  size_t size = static_cast<size_t>(entries[index].size);
  try {
    data.resize(size);
  } catch (const std::bad_alloc&) {
    return VOLUME_READ_FAILED;
  }
  bool read = std::fseek(archive, static_cast<long>(DataOffset(index)), SEEK_SET) == 0 &&
              std::fread(data.data(), 1, size, archive) == size;
  return read ? VOLUME_UNPACKED : VOLUME_READ_FAILED;
}

VolumeRefusal VolumeFile::CopyEntry(const char* archivePath, int index, const char* outName, UnpackPace* pace) const {
  std::FILE* archive = OpenDataFile(archivePath, "rb");
  if (!archive) return VOLUME_READ_FAILED;
  std::vector<char> data;
  VolumeRefusal refusal = ReadEntryData(archive, index, data);
  std::fclose(archive);
  if (refusal != VOLUME_UNPACKED) return refusal;

  PendingFile output;  // thrown away unless committed
  if (!output.Open(outName)) return VOLUME_WRITE_FAILED;
  for (size_t done = 0; done < data.size();) {
    if (pace && pace->stopCheck && pace->writtenSinceAsked >= VOLUME_BLOCK_SIZE) {
      pace->writtenSinceAsked = 0;
      if (pace->stopCheck(pace->context)) return VOLUME_STOPPED;
    }
    size_t block = std::min(VOLUME_BLOCK_SIZE, data.size() - done);
    output.Write(data.data() + done, block);
    done += block;
    if (pace) pace->writtenSinceAsked += block;
  }
  return output.Commit() ? VOLUME_UNPACKED : VOLUME_WRITE_FAILED;
}

const char* VolumeFile::Extract(const char* archivePath, const char* entryName, const char* outName,
                                int randomName, VolumeRefusal& refusal, UnpackPace* pace) {
  refusal = VOLUME_READ_FAILED;
  // The directory used is always the one just read from this archive: another archive's
  // directory would copy the wrong bytes.
  if (!archivePath || !entryName || !ReadDirectory(archivePath)) return nullptr;
  int index = FindEntry(entryName);
  if (index < 0) {
    refusal = VOLUME_NO_SUCH_ENTRY;
    return nullptr;
  }

  if (randomName) {
    char* name = new (std::nothrow) char[VOLUME_NAME_SIZE]();
    if (!name) return nullptr;
    MakeRandomName(name);
    refusal = CopyEntry(archivePath, index, name, pace);
    if (refusal == VOLUME_UNPACKED) return name;
    delete[] name;
    return nullptr;
  }
  if (!outName && !IsSafeEntryName(entryName)) {
    refusal = VOLUME_UNSAFE_NAME;
    return nullptr;
  }
  const char* name = outName ? outName : entryName;
  refusal = CopyEntry(archivePath, index, name, pace);
  return refusal == VOLUME_UNPACKED ? name : nullptr;
}

const char* VolumeFile::ExtractEntry(const char* archivePath, const char* entryName, const char* outName,
                                     int randomName) {
  VolumeRefusal refusal;
  return Extract(archivePath, entryName, outName, randomName, refusal);
}

int VolumeFile::ExtractAll(const char* archivePath, const char* outDir, VolumeRefusalHandler onRefused,
                           void* context, VolumeStopCheck stopCheck) {
  if (!ReadDirectory(archivePath)) return 0;

  char target[PATH_TEXT_SIZE] = {};
  if (outDir) {
    int length = std::snprintf(target, sizeof(target), "%s", outDir);
    if (length <= 0 || length >= PATH_TEXT_SIZE) return 0;
  } else {
    DWORD length = GetCurrentDirectoryA(sizeof(target), target);
    // A failed or cut answer must not turn into the root folder.
    if (length == 0 || length >= sizeof(target)) return 0;
  }
  size_t length = std::strlen(target);
  if (target[length - 1] != '\\') {
    if (length + 1 >= sizeof(target)) return 0;
    target[length] = '\\';
    target[length + 1] = '\0';
  }
  CreateDirectoryA(target, nullptr);

  UnpackPace pace{stopCheck, context, 0};
  for (int i = 0; i < count; ++i) {
    // Extract reads the directory again; the name is kept apart from it.
    VolumeEntry entry = entries[i];
    VolumeRefusal refusal = VOLUME_UNPACKED;
    char path[PATH_TEXT_SIZE];
    if (!IsSafeEntryName(entry.name)) {
      refusal = VOLUME_UNSAFE_NAME;
    } else {
      int written = std::snprintf(path, sizeof(path), "%s%s", target, entry.name);
      if (written < 0 || written >= PATH_TEXT_SIZE) {
        refusal = VOLUME_PATH_TOO_LONG;  // a cut path would name another file
      } else {
        Extract(archivePath, entry.name, path, 0, refusal, &pace);
      }
    }
    if (refusal == VOLUME_STOPPED) break;
    if (refusal != VOLUME_UNPACKED && onRefused) onRefused(entry, refusal, context);
  }
  return 1;
}
