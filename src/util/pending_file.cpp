#include "util/pending_file.h"

#include <cstdio>

#include "platform/core/hostpath.h"

namespace {

// Tries this many temporary names before giving up; one is enough unless files of
// those names are already there.
constexpr int TEMPORARY_NAME_TRIES = 100;

}  // namespace

PendingFile::~PendingFile() { Discard(); }

bool PendingFile::Open(const char* path) {
  Discard();
  if (!path || !*path) return false;
  finalPath_ = lockstep::platform::HostPath(path);
  for (int i = 0; i < TEMPORARY_NAME_TRIES && !file_; ++i) {
    temporaryPath_ = finalPath_ + ".partial" + (i ? std::to_string(i) : std::string());
    // "x": never take over a file that is already there (it may be another entry).
    file_ = std::fopen(temporaryPath_.c_str(), "wbx");
  }
  if (!file_) temporaryPath_.clear();
  failed_ = false;
  return file_ != nullptr;
}

void PendingFile::Write(const void* bytes, size_t count) {
  if (!file_ || failed_ || count == 0) return;
  if (std::fwrite(bytes, 1, count, file_) != count) failed_ = true;
}

bool PendingFile::Commit() {
  if (!file_) return false;
  bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (failed_ || !closed || std::rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0) {
    std::remove(temporaryPath_.c_str());
    temporaryPath_.clear();
    return false;
  }
  temporaryPath_.clear();
  return true;
}

void PendingFile::Discard() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporaryPath_.empty()) {
    std::remove(temporaryPath_.c_str());
    temporaryPath_.clear();
  }
}
