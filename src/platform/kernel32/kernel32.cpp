// KERNEL32: sleeping, the local time, the program's own file, directories, moving and
// deleting files, and the program's module (libraries and resources: resources.cpp).
#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/core/driver.h"
#include "platform/core/hostpath.h"
#include "platform/core/program_path.h"
#include "platform/core/runtime.h"

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

// The program's one module; its address is the instance handle WinMain receives.
struct Module {
  int unused;
} programModule;

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOENT:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:  // a folder where a file is wanted
    case ENOTEMPTY:
      return ERROR_ACCESS_DENIED;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    default:
      return ERROR_PATH_NOT_FOUND;
  }
}

// Copies text into a caller's buffer as the *A calls do: the length without the NUL when
// it fits, else the size needed with the NUL (nothing but an empty text written).
DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD size) {
  if (!buffer || size <= text.size()) {
    if (buffer && size > 0) buffer[0] = '\0';
    return static_cast<DWORD>(text.size() + 1);
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

void MakeFolder(const std::string& path) { ::mkdir(path.c_str(), 0755); }

bool IsFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.empty() ? "." : path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A file that is not there: ERROR_FILE_NOT_FOUND when its folder is, as Windows says,
// else ERROR_PATH_NOT_FOUND.
DWORD MissingFileError(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : hostPath.substr(0, slash ? slash : 1);
  return IsFolder(folder) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

DWORD FileErrorFromErrno(int error, const std::string& hostPath) {
  return error == ENOENT ? MissingFileError(hostPath) : ErrorFromErrno(error);
}

// Moves from to to unless something is there already, in one step: the kernel's
// no-replace rename, or a link and an unlink where the file system lacks it.
int RenameNoReplace(const std::string& from, const std::string& to) {
#if defined(__EMSCRIPTEN__)
  // A page's file system has neither call, and its one program is the only one that
  // writes there: nothing can come between the look and the move.
  struct stat info;
  if (::lstat(to.c_str(), &info) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from.c_str(), to.c_str());
#else
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (::link(from.c_str(), to.c_str()) != 0) return -1;
  ::unlink(from.c_str());
  return 0;
#endif
}

}  // namespace

VOID WINAPI Sleep(DWORD milliseconds) {
  if (lockstep::platform::IsStarted()) lockstep::platform::CurrentDriver().Sleep(milliseconds);
}

VOID WINAPI GetLocalTime(LPSYSTEMTIME systemTime) {
  if (!systemTime) return;
  // The coarse clock ticks every few milliseconds, as the Windows clock does, and always
  // agrees with time(): a stamp is never a second ahead of what the C runtime says.
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) now = timespec{std::time(nullptr), 0};
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  systemTime->wYear = static_cast<WORD>(local.tm_year + 1900);
  systemTime->wMonth = static_cast<WORD>(local.tm_mon + 1);
  systemTime->wDayOfWeek = static_cast<WORD>(local.tm_wday);
  systemTime->wDay = static_cast<WORD>(local.tm_mday);
  systemTime->wHour = static_cast<WORD>(local.tm_hour);
  systemTime->wMinute = static_cast<WORD>(local.tm_min);
  // A leap second (60) reads as 59: Windows counts seconds 0 to 59.
  systemTime->wSecond = static_cast<WORD>(local.tm_sec < 60 ? local.tm_sec : 59);
  systemTime->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  if (module && module != reinterpret_cast<HMODULE>(&programModule)) {
    lastError = ERROR_FILE_NOT_FOUND;
    return 0;
  }
  if (!fileName || size == 0) {
    lastError = ERROR_INSUFFICIENT_BUFFER;
    return 0;
  }
  const std::string path = lockstep::platform::ProgramPath();
  if (path.empty()) {
    lastError = ERROR_FILE_NOT_FOUND;
    return 0;
  }
  const size_t length = path.size();
  // Truncated to the buffer and terminated, with the length of what was written.
  DWORD written = static_cast<DWORD>(length) < size ? static_cast<DWORD>(length) : size - 1;
  std::memcpy(fileName, path.data(), written);
  fileName[written] = '\0';
  lastError = written < static_cast<DWORD>(length) ? ERROR_INSUFFICIENT_BUFFER : ERROR_SUCCESS;
  return written < static_cast<DWORD>(length) ? size : written;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
  if (moduleName) {
    lastError = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  return reinterpret_cast<HMODULE>(&programModule);
}

DWORD WINAPI GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
  char path[4096];
  if (!::getcwd(path, sizeof(path))) {
    lastError = ErrorFromErrno(errno);
    return 0;
  }
  return CopyOut(path, buffer, bufferLength);
}

BOOL WINAPI SetCurrentDirectoryA(LPCSTR pathName) {
  if (!pathName) {
    lastError = ERROR_PATH_NOT_FOUND;
    return FALSE;
  }
  const std::string path = lockstep::platform::HostPath(pathName);
  if (::chdir(path.c_str()) != 0) {
    int error = errno;
    // A file where the folder should be: "the directory name is invalid", as on Windows.
    struct stat info;
    bool file = error == ENOTDIR && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
    lastError = file ? ERROR_DIRECTORY : ErrorFromErrno(error);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes) {
  (void)securityAttributes;
  if (!pathName) {
    lastError = ERROR_PATH_NOT_FOUND;
    return FALSE;
  }
  if (::mkdir(lockstep::platform::HostPath(pathName).c_str(), 0755) != 0) {
    lastError = ErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags) {
  if (!existingFileName || !newFileName || (flags & ~static_cast<DWORD>(MOVEFILE_REPLACE_EXISTING)) != 0) {
    lastError = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  const std::string from = lockstep::platform::HostPath(existingFileName);
  const std::string to = lockstep::platform::HostPath(newFileName);
  struct stat source;
  if (::lstat(from.c_str(), &source) != 0) {
    lastError = FileErrorFromErrno(errno, from);
    return FALSE;
  }
  // rename(2) replaces what is there in one step: a reader sees the old file or the new.
  const bool moved = (flags & MOVEFILE_REPLACE_EXISTING) ? std::rename(from.c_str(), to.c_str()) == 0
                                                         : RenameNoReplace(from, to) == 0;
  if (!moved) {
    lastError = ErrorFromErrno(errno);  // EEXIST: ERROR_ALREADY_EXISTS; a folder: access denied
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR fileName) {
  if (!fileName) {
    lastError = ERROR_PATH_NOT_FOUND;
    return FALSE;
  }
  const std::string path = lockstep::platform::HostPath(fileName);
  // unlink(2) reports a folder as EISDIR or EPERM; Windows says access denied either way.
  if (::unlink(path.c_str()) != 0) {
    lastError = FileErrorFromErrno(errno, path);
    return FALSE;
  }
  return TRUE;
}

UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  std::string windir = lockstep::platform::IsStarted()
                           ? lockstep::platform::CurrentSettings().windowsDir
                           : std::string("/tmp/lockstep");
  while (windir.size() > 1 && windir.back() == '/') windir.pop_back();
  MakeFolder(windir);
  MakeFolder(windir + "/Temp");
  return CopyOut(windir, buffer, size);
}

DWORD WINAPI GetLastError() { return lastError; }
VOID WINAPI SetLastError(DWORD errorCode) { lastError = errorCode; }
