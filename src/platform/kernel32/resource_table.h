// The resources a module carries, which a Windows program finds inside its files. The
// program itself carries none that FindResourceA serves; others (a resource library's
// templates, say) can be registered here by the platform.
#pragma once
#include <windows.h>

#include <string>

namespace lockstep::platform {

// type and name are integer resources (MAKEINTRESOURCEA) or texts; texts are matched
// without regard to letter case, and "#123" stands for the integer 123, as on Windows.
// A null module is the program's own. Registering the same resource again replaces it.
void RegisterModuleResource(HMODULE module, LPCSTR type, LPCSTR name, std::string bytes);

}  // namespace lockstep::platform
