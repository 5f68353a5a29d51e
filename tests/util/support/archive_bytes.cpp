#include "util/support/archive_bytes.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace lockstep::testing {

std::string EntryHeaderWithNumbers(const std::string& name, const std::string& numbers) {
  std::string entry = name.substr(0, 80);
  entry.resize(80, '\0');
  return entry + numbers;
}

std::string EntryHeader(const std::string& name, long long size, long long spare) {
  char numbers[64];
  std::snprintf(numbers, sizeof(numbers), "%020lld%020lld", spare, size);
  return EntryHeaderWithNumbers(name, numbers);
}

std::string ArchiveStart(const std::string& countField) { return "QMV VolumeFile v.0.1" + countField; }

std::string ArchiveOf(const std::vector<ArchiveFile>& files) {
  char count[8];
  std::snprintf(count, sizeof(count), "%04d", static_cast<int>(files.size()));
  std::string bytes = ArchiveStart(count);
  for (const ArchiveFile& file : files) bytes += EntryHeader(file.name, static_cast<long long>(file.data.size()));
  for (const ArchiveFile& file : files) bytes += file.data;
  return bytes;
}

std::vector<std::string> FilesUnder(const std::string& root) {
  std::vector<std::string> files;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file()) files.push_back(std::filesystem::relative(it->path(), root).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string NumberedName(const char* prefix, long number) {
  char name[96];
  std::snprintf(name, sizeof(name), "%s%ld", prefix, number);
  return name;
}

}  // namespace lockstep::testing
