// The resources that modules carry, which a Windows program finds inside its files: one
// table for all of them (the program's cursors and icon, a resource library's dialog
// template), read through FindResourceA, LoadCursorA and LoadIconA. A resource found in
// several languages is held once: Japanese (Japan) if it is there, else another Japanese,
// else a neutral one, else the first in the file.
//
// The program fills the table with its own resources before WinMain runs, the way a
// Windows program carries a compiled .rc file: its resource sources (src/resources) are
// compiled straight into the executable and see only <resource_compiler.h>.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

#include <resource_compiler.h>

namespace lockstep::platform {

// type and name are integer resources (MAKEINTRESOURCEA) or texts; texts are matched
// without regard to letter case, and "#123" stands for the integer 123, as on Windows.
// A null module is the program's own. Registering the same resource again replaces it.
void RegisterModuleResource(HMODULE module, LPCSTR type, LPCSTR name, std::string bytes);

// A resource library that the program registers itself (no file): LoadLibraryA of its
// file name (any folder, any letter case) gives back its module handle, under which its
// resources are registered. The same name gives the same handle every time; it is found
// before any file of that name.
//
// A resource library file (a real resource-only DLL in the program's folder) needs no
// registering: LoadLibraryA reads its resources into the table under a handle of its own,
// and its last FreeLibrary takes them out again.
HMODULE RegisterResourceLibrary(const char* fileName);
// The registered library of that file name, or null.
HMODULE FindResourceLibrary(const char* fileName);

// The registered resource whose bytes hold this address (what LockResource gave, or a
// place inside it): its name as FindResourceA is given it ("DEVICE_DIALOG1", or "#101"
// for an integer name), the address's offset in it and the resource's size. False for
// an address inside no resource. Those who are handed only a pointer (a dialog template)
// learn from here how far they may read.
struct HeldResource {
  std::string name;
  size_t offset = 0;
  size_t size = 0;
};
bool FindResourceHolding(const void* address, HeldResource& held);

}  // namespace lockstep::platform
