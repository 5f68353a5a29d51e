// FindResourceA and friends over the one table of the resources that modules carry, and
// the resource libraries that LoadLibraryA loads: the program's registered ones, and
// resource-only DLL files from the program's own folder, whose resources are read as data
// (pe_resources.h) into the table under the library's module handle.
#include <windows.h>

#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <string>
#include <vector>

#include "platform/core/codepage.h"
#include "platform/core/hostpath.h"
#include "platform/core/resources.h"
#include "platform/core/runtime.h"
#include "platform/kernel32/pe_resources.h"

namespace {

// A resource id: an integer, or an upper-cased text.
struct ResourceId {
  bool isInteger = false;
  unsigned integer = 0;
  std::string text;

  bool operator==(const ResourceId& other) const {
    return isInteger == other.isInteger && (isInteger ? integer == other.integer : text == other.text);
  }
};

ResourceId IdOf(LPCSTR name) {
  ResourceId id;
  if (IS_INTRESOURCE(name)) {
    id.isInteger = true;
    id.integer = static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name));
    return id;
  }
  if (name[0] == '#') {
    char* end = nullptr;
    unsigned long value = std::strtoul(name + 1, &end, 10);
    if (end != name + 1 && *end == '\0' && value <= 0xFFFF) {
      id.isInteger = true;
      id.integer = static_cast<unsigned>(value);
      return id;
    }
  }
  for (const char* c = name; *c; ++c) id.text += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  return id;
}

struct Resource {
  HMODULE module;
  ResourceId type;
  ResourceId name;
  std::string bytes;
};

// A list, so that the handles (addresses of entries) stay valid as resources are added.
std::list<Resource>& Resources() {
  static std::list<Resource> resources;
  return resources;
}

HMODULE Own(HMODULE module) { return module ? module : GetModuleHandleA(nullptr); }

Resource* FindEntry(const void* handle) {
  for (Resource& resource : Resources()) {
    if (&resource == handle) return &resource;
  }
  return nullptr;
}

// A resource library's module handle points at its entry here.
struct Library {
  std::string name;  // the file name without its folder, upper-cased, ".DLL" when it has no extension
  bool fromFile = false;  // read from a file by LoadLibraryA (else registered by the program)
  unsigned loads = 0;     // a file library's LoadLibraryA calls not yet matched by FreeLibrary
  std::string fileName;   // a file library's name as it was loaded, for the messages
};

std::list<Library>& Libraries() {
  static std::list<Library> libraries;
  return libraries;
}

std::string LibraryName(const char* fileName) {
  std::string name = fileName;
  size_t slash = name.find_last_of("\\/:");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!name.empty() && name.find('.') == std::string::npos) name += ".DLL";  // as LoadLibraryA adds it
  return name;
}

Library* FindLibrary(const void* module) {
  for (Library& library : Libraries()) {
    if (&library == module) return &library;
  }
  return nullptr;
}

Library* FindLibraryNamed(const std::string& name, bool fromFile) {
  for (Library& library : Libraries()) {
    if (library.name == name && library.fromFile == fromFile) return &library;
  }
  return nullptr;
}

// A resource's type or name as the messages give it: its text, or "#<number>".
std::string ResourceText(LPCSTR id) {
  return IS_INTRESOURCE(id) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(id)) : std::string(id);
}

bool HasFolderPart(const char* fileName) { return std::string(fileName).find_first_of("\\/:") != std::string::npos; }

// The folder of the running program, as a host path ending in '/'; "" when unknown.
std::string ProgramFolder() {
  char path[MAX_PATH * 4];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
  if (length == 0 || length >= sizeof(path)) return {};
  std::string folder(path, length);
  size_t slash = folder.find_last_of('/');
  return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

// No resource library of ours comes near this; a bigger file is not read at all.
constexpr long kMaxLibraryBytes = 16L << 20;

enum class ReadResult { Read, Missing, Refused };

// The whole file. Refused (with why) for anything but a regular file (a pipe would hold
// the start, a device would feed it without end) and for a file past the cap.
ReadResult ReadFile(const std::string& hostPath, std::vector<uint8_t>& bytes, std::string& why) {
  struct stat status {};
  if (::stat(lockstep::platform::HostPath(hostPath.c_str()).c_str(), &status) != 0) return ReadResult::Missing;
  if (!S_ISREG(status.st_mode)) {
    why = "not a regular file";
    return ReadResult::Refused;
  }
  std::FILE* file = lockstep::platform::HostOpen(hostPath.c_str(), "rb");
  if (!file) {
    why = "cannot be read";
    return ReadResult::Refused;
  }
  long length = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
  if (length < 0 || length > kMaxLibraryBytes || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    why = length > kMaxLibraryBytes ? "larger than 16 MiB" : "cannot be read";
    return ReadResult::Refused;
  }
  bytes.resize(static_cast<size_t>(length));
  bool read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  std::fclose(file);
  if (!read) {
    why = "cannot be read";
    return ReadResult::Refused;
  }
  return ReadResult::Read;
}

// A type or name from the file as FindResourceA takes it: an integer resource, or the
// text in the program's code page.
std::string NarrowText(const std::u16string& text) {
  std::string utf16le;
  for (char16_t c : text) {
    utf16le += static_cast<char>(c & 0xFF);
    utf16le += static_cast<char>(c >> 8);
  }
  std::string narrow;
  lockstep::platform::ConvertText("CP932", "UTF-16LE", utf16le.data(), utf16le.size(), 2, "?", false, narrow);
  return narrow;
}

// Which of a resource's languages FindResourceA finds: Japanese (Japan) first, the game's
// own language, then any other Japanese, then a neutral one, then the first in the file.
int LanguageRank(uint16_t language) {
  if (language == 0x0411) return 0;
  if ((language & 0x3FF) == 0x11) return 1;
  if ((language & 0x3FF) == 0) return 2;
  return 3;
}

bool SameId(const lockstep::platform::PeResourceId& a, const lockstep::platform::PeResourceId& b) {
  return a.isInteger == b.isInteger && (a.isInteger ? a.integer == b.integer : a.text == b.text);
}

void RegisterFileResources(HMODULE module, const std::vector<uint8_t>& file,
                           const std::vector<lockstep::platform::PeResource>& resources) {
  std::vector<const lockstep::platform::PeResource*> chosen;
  for (const lockstep::platform::PeResource& resource : resources) {
    bool placed = false;
    for (const lockstep::platform::PeResource*& best : chosen) {
      if (!SameId(best->type, resource.type) || !SameId(best->name, resource.name)) continue;
      if (LanguageRank(resource.language) < LanguageRank(best->language)) best = &resource;
      placed = true;
      break;
    }
    if (!placed) chosen.push_back(&resource);
  }
  for (const lockstep::platform::PeResource* resource : chosen) {
    std::string type = resource->type.isInteger ? std::string() : NarrowText(resource->type.text);
    std::string name = resource->name.isInteger ? std::string() : NarrowText(resource->name.text);
    LPCSTR typeId = resource->type.isInteger ? MAKEINTRESOURCEA(resource->type.integer) : type.c_str();
    LPCSTR nameId = resource->name.isInteger ? MAKEINTRESOURCEA(resource->name.integer) : name.c_str();
    const char* bytes = reinterpret_cast<const char*>(file.data()) + resource->offset;
    lockstep::platform::RegisterModuleResource(module, typeId, nameId, std::string(bytes, resource->size));
  }
}

// Opens fileName in the program's folder and registers its resources under a new library
// handle; null (with the error set) when it is not there or cannot be read.
HMODULE LoadLibraryFile(const char* fileName, const std::string& name) {
  std::string file = fileName;
  if (file.find('.') == std::string::npos) file += ".dll";
  std::string folder = ProgramFolder();
  std::vector<uint8_t> bytes;
  std::string why;
  ReadResult read = folder.empty() ? ReadResult::Missing : ReadFile(folder + file, bytes, why);
  if (read == ReadResult::Missing) {
    // Told, as the other refusals are: without it the player learns only that the program
    // failed to start.
    lockstep::platform::ReportFailure("LoadLibraryA " + file,
                                      "not found in the program's folder " + (folder.empty() ? "(unknown)" : folder));
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  if (read == ReadResult::Refused) {
    lockstep::platform::ReportFailure("LoadLibraryA " + file, why);
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  lockstep::platform::PeResourceSection section = lockstep::platform::ReadPeResources(bytes.data(), bytes.size());
  if (!section.ok) {
    lockstep::platform::ReportFailure("LoadLibraryA " + file,
                                      "not a resource library that can be read: " + section.error);
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  Libraries().push_back(Library{name, true, 1, file});
  HMODULE module = reinterpret_cast<HMODULE>(&Libraries().back());
  try {
    RegisterFileResources(module, bytes, section.resources);
  } catch (...) {  // all or nothing: no half-registered library stays behind
    Resources().remove_if([module](const Resource& resource) { return resource.module == module; });
    Libraries().pop_back();
    throw;
  }
  return module;
}

}  // namespace

namespace lockstep::platform {

HMODULE RegisterResourceLibrary(const char* fileName) {
  if (HMODULE found = FindResourceLibrary(fileName)) return found;
  if (!fileName || LibraryName(fileName).empty()) return nullptr;
  Libraries().push_back(Library{LibraryName(fileName), false, 0, fileName});
  return reinterpret_cast<HMODULE>(&Libraries().back());
}

HMODULE FindResourceLibrary(const char* fileName) {
  if (!fileName) return nullptr;
  return reinterpret_cast<HMODULE>(FindLibraryNamed(LibraryName(fileName), false));
}

ResourceScript::ResourceScript(void (*fill)(HMODULE program)) { fill(GetModuleHandleA(nullptr)); }

void RegisterModuleResource(HMODULE module, LPCSTR type, LPCSTR name, std::string bytes) {
  Resource entry{Own(module), IdOf(type), IdOf(name), std::move(bytes)};
  for (Resource& resource : Resources()) {
    if (resource.module == entry.module && resource.type == entry.type && resource.name == entry.name) {
      resource.bytes = std::move(entry.bytes);
      return;
    }
  }
  Resources().push_back(std::move(entry));
}

}  // namespace lockstep::platform

HMODULE WINAPI LoadLibraryA(LPCSTR fileName) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    // A library the program registered itself, by its file name in any folder.
    if (HMODULE registered = lockstep::platform::FindResourceLibrary(fileName)) return registered;
    // A file only from the program's own folder: never a folder the name gives, the
    // current directory or a search path.
    const std::string name = LibraryName(fileName);
    if (HasFolderPart(fileName) || name == "." || name == "..") {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    if (Library* loaded = FindLibraryNamed(name, true)) {
      ++loaded->loads;
      return reinterpret_cast<HMODULE>(loaded);
    }
    return LoadLibraryFile(fileName, name);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

BOOL WINAPI FreeLibrary(HMODULE module) {
  if (module && module == GetModuleHandleA(nullptr)) return TRUE;  // the program stays
  Library* library = FindLibrary(module);
  if (!library) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A file library goes with its last FreeLibrary, and its resources with it; a library the
  // program registered stays.
  if (library->fromFile && --library->loads == 0) {
    Resources().remove_if([module](const Resource& resource) { return resource.module == module; });
    Libraries().remove_if([library](const Library& entry) { return &entry == library; });
  }
  return TRUE;
}

HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  if (!name || !type) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    HMODULE owner = Own(module);
    ResourceId typeId = IdOf(type), nameId = IdOf(name);
    bool typeKnown = false;
    for (Resource& resource : Resources()) {
      if (resource.module != owner || !(resource.type == typeId)) continue;
      typeKnown = true;
      if (resource.name == nameId) return reinterpret_cast<HRSRC>(&resource);
    }
    SetLastError(typeKnown ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    // A resource library is loaded for what it holds: one that lacks it is told, the
    // program's own resources are looked up freely.
    if (const Library* library = FindLibrary(owner); library && library->fromFile) {
      lockstep::platform::ReportFailure("FindResourceA " + ResourceText(name),
                                        library->fileName + " holds no such resource of type " + ResourceText(type));
    }
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
  return nullptr;
}

HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource) {
  (void)module;  // the handle names its module already
  if (!FindEntry(resource)) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return resource;
}

LPVOID WINAPI LockResource(HGLOBAL loaded) {
  Resource* entry = FindEntry(loaded);
  return entry ? entry->bytes.data() : nullptr;
}

DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource) {
  (void)module;
  Resource* entry = FindEntry(resource);
  if (!entry) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return 0;
  }
  return static_cast<DWORD>(entry->bytes.size());
}

BOOL WINAPI FreeResource(HGLOBAL loaded) {
  // Resources stay with their module; as on 32-bit Windows this does nothing and says so.
  (void)loaded;
  return FALSE;
}

namespace lockstep::platform {

bool FindResourceHolding(const void* address, HeldResource& held) {
  if (!address) return false;
  // Compared as integers: the address may belong to no resource at all.
  auto at = reinterpret_cast<uintptr_t>(address);
  for (const Resource& resource : Resources()) {
    auto begin = reinterpret_cast<uintptr_t>(resource.bytes.data());
    if (at < begin || at - begin >= resource.bytes.size()) continue;
    held.offset = at - begin;
    held.size = resource.bytes.size();
    held.name = resource.name.isInteger ? "#" + std::to_string(resource.name.integer) : resource.name.text;
    return true;
  }
  return false;
}

}  // namespace lockstep::platform
