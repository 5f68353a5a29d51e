// KERNEL32: listing a folder (FindFirstFileA, FindNextFileA, FindClose). The whole
// listing is taken when the search starts, so a search never sees a half-changed folder.
#include <windows.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/core/hostpath.h"

namespace {

// Lists a folder's entries that match a pattern, one per call. FindFirstFileA reads the folder,
// sorts the matches into a heap-allocated Search, returns the first and gives out the Search's
// address as the handle. FindNextFileA moves that Search's index along, and FindClose frees it.
// The set of live handles is shared between threads, so its lock is held from the lookup until the
// Search has been used or deleted.
struct Search {
  std::vector<WIN32_FIND_DATAA> found;
  size_t next = 0;
};

std::mutex searchesLock;
std::set<Search*> searches;  // the live handles; anything else is refused

bool SameLetter(char a, char b) {
  // The casts matter for name bytes above 0x7F: tolower is undefined for a negative char.
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// '*' any run of characters, '?' any one; letter case ignored as Windows does.
bool Matches(const char* pattern, const char* name) {
  if (*pattern == '\0') return *name == '\0';
  if (*pattern == '*') {
    // Tries each length for the run, starting with none. For "*c" against "abc" the rest is "abc",
    // then "bc", then "c", which matches. The NUL is tried too, so a trailing '*' accepts an empty
    // rest.
    for (const char* rest = name;; ++rest) {
      if (Matches(pattern + 1, rest)) return true;
      if (*rest == '\0') return false;
    }
  }
  if (*name == '\0') return false;
  if (*pattern != '?' && !SameLetter(*pattern, *name)) return false;
  return Matches(pattern + 1, name + 1);
}

// Zero means the entry could not be examined, and FindFirstFileA then drops it. A link is
// described as a link, with the directory bit added when its target is a folder; a dangling link
// is still listed.
DWORD AttributesOf(const std::string& path) {
  struct stat own;
  if (::lstat(path.c_str(), &own) != 0) return 0;
  if (S_ISLNK(own.st_mode)) {
    struct stat target;
    bool folder = ::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
    return FILE_ATTRIBUTE_REPARSE_POINT | (folder ? FILE_ATTRIBUTE_DIRECTORY : 0);
  }
  if (S_ISDIR(own.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  if (S_ISREG(own.st_mode)) return FILE_ATTRIBUTE_ARCHIVE;
  return FILE_ATTRIBUTE_DEVICE;
}

void FillSize(const std::string& path, DWORD attributes, WIN32_FIND_DATAA& data) {
  struct stat own;
  // Only regular files carry exactly this value; for the others both size fields stay zero from
  // the caller's initialisation.
  if (attributes != FILE_ATTRIBUTE_ARCHIVE || ::lstat(path.c_str(), &own) != 0) return;
  auto size = static_cast<unsigned long long>(own.st_size);
  data.nFileSizeLow = static_cast<DWORD>(size & 0xffffffffu);
  // A 5 GiB file (0x140000000 bytes) gives high 1 and low 0x40000000.
  data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
}

}  // namespace

HANDLE WINAPI FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findData) {
  if (!fileName || !findData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string text = fileName;
  size_t cut = text.find_last_of("\\/");
  // "data\*.txt" splits into "data" and "*.txt". A separator at position 0 is kept, so the root
  // does not become an empty path.
  std::string folderText = cut == std::string::npos ? "." : text.substr(0, cut == 0 ? 1 : cut);
  std::string pattern = cut == std::string::npos ? text : text.substr(cut + 1);
  // Assigned by count: a literal here trips a false -Wrestrict of GCC 12 in the sanitizers' build.
  if (pattern == "*.*") pattern.assign(1, '*');
  if (pattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::string folder = lockstep::platform::HostPath(folderText.c_str());
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto* search = new Search();
  while (dirent* entry = ::readdir(dir)) {
    size_t length = std::strlen(entry->d_name);
    // cFileName holds MAX_PATH characters with the NUL, so longer names are left out.
    if (length >= MAX_PATH || !Matches(pattern.c_str(), entry->d_name)) continue;
    WIN32_FIND_DATAA data{};
    std::memcpy(data.cFileName, entry->d_name, length + 1);
    std::string path = folder + "/" + entry->d_name;
    data.dwFileAttributes = AttributesOf(path);
    if (data.dwFileAttributes == 0) continue;  // gone since it was listed
    FillSize(path, data.dwFileAttributes, data);
    search->found.push_back(data);
  }
  ::closedir(dir);
  // readdir promises no order; this one is by byte, so "B" comes before "a".
  std::sort(search->found.begin(), search->found.end(), [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
    return std::strcmp(a.cFileName, b.cFileName) < 0;
  });
  if (search->found.empty()) {
    delete search;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *findData = search->found[0];
  search->next = 1;
  std::lock_guard<std::mutex> hold(searchesLock);
  searches.insert(search);
  return static_cast<HANDLE>(search);
}

BOOL WINAPI FindNextFileA(HANDLE findFile, LPWIN32_FIND_DATAA findData) {
  std::lock_guard<std::mutex> hold(searchesLock);
  auto* search = static_cast<Search*>(findFile);
  // The handle is compared as a plain address and not dereferenced until it is found in the set.
  if (!findData || searches.count(search) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The index stays at the end, so further calls fail alike until FindClose.
  if (search->next >= search->found.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *findData = search->found[search->next++];
  return TRUE;
}

BOOL WINAPI FindClose(HANDLE findFile) {
  std::lock_guard<std::mutex> hold(searchesLock);
  auto* search = static_cast<Search*>(findFile);
  if (searches.erase(search) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete search;
  return TRUE;
}
