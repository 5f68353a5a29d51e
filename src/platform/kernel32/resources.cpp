// FindResourceA and friends over the one table of the resources that modules carry, and
// the resource libraries that LoadLibraryA finds.
#include <windows.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <string>

#include "platform/core/resources.h"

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

}  // namespace

namespace lockstep::platform {

HMODULE RegisterResourceLibrary(const char* fileName) {
  if (HMODULE found = FindResourceLibrary(fileName)) return found;
  if (!fileName || LibraryName(fileName).empty()) return nullptr;
  Libraries().push_back(Library{LibraryName(fileName)});
  return reinterpret_cast<HMODULE>(&Libraries().back());
}

HMODULE FindResourceLibrary(const char* fileName) {
  if (!fileName) return nullptr;
  std::string name = LibraryName(fileName);
  for (Library& library : Libraries()) {
    if (library.name == name) return reinterpret_cast<HMODULE>(&library);
  }
  return nullptr;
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
