// The file door's promises on Windows itself, where the C runtime differs from this
// system's: an exclusive create refuses a name that is there, a PendingFile never takes
// over a file already at its temporary name, and a folder is no data file. Built by the
// Windows build as file_door_check.exe and run under Wine by tests/e2e/wine; it works in
// the current folder and prints one line a case and "N passed, N failed".
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "util/path_helpers.h"
#include "util/pending_file.h"

namespace {

int passed = 0, failed = 0;

void Check(bool holds, const char* what) {
  std::printf("%s: %s\n", holds ? "ok" : "FAILED", what);
  (holds ? passed : failed) += 1;
}

bool Write(const char* path, const char* text) {
  std::FILE* file = OpenDataFile(path, "wb");
  if (!file) return false;
  bool written = std::fputs(text, file) >= 0;
  return std::fclose(file) == 0 && written;
}

std::string Read(const char* path) {
  std::string text;
  std::FILE* file = OpenDataFile(path, "rb");
  if (!file) return "(missing)";
  char buffer[256];
  size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, count);
  std::fclose(file);
  return text;
}

}  // namespace

int main() {
  CreateDirectoryA("Check", nullptr);
  DeleteFileA("Check\\Score.dat");
  DeleteFileA("Check\\Score.dat.partial");
  DeleteFileA("Check\\Score.dat.partial1");
  DeleteFileA("Check\\Once.dat");

  std::FILE* first = OpenDataFile("Check\\Once.dat", "wbx");
  Check(first != nullptr, "an exclusive create makes a new file");
  if (first) std::fclose(first);
  std::FILE* second = OpenDataFile("Check\\Once.dat", "wbx");
  Check(second == nullptr, "an exclusive create refuses a file that is there");
  if (second) std::fclose(second);

  Check(Write("Check\\Score.dat.partial", "someone else's"), "a file at the temporary name is written");
  {
    PendingFile file;
    Check(file.Open("Check\\Score.dat"), "a pending file opens beside a taken temporary name");
    file.Write("new", 3);
    Check(file.Commit(), "it commits");
  }
  Check(Read("Check\\Score.dat") == "new", "the committed file holds what was written");
  Check(Read("Check\\Score.dat.partial") == "someone else's", "the file at the temporary name is untouched");
  Check(GetFileAttributesA("Check\\Score.dat.partial1") == INVALID_FILE_ATTRIBUTES,
        "the pending file's own temporary name is gone");

  Check(OpenDataFile("Check", "rb") == nullptr, "a folder is not opened as a data file");

  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
