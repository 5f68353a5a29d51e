// What the resource compiler offers a program's resource sources (src/resources), the
// stand-in for a compiled .rc file on this system: pictures turned into cursor and icon
// resources of the program's own module, registered before WinMain runs. The Windows
// build compiles src/resources/lockstep.rc instead, from files that lockstep-resources
// writes out of the same pictures.
#pragma once
#include <windows.h>

#include <resource_picture.h>

namespace lockstep::platform {

// What a resource compiler makes of a cursor or an icon: the picture in the Windows
// resource formats, a group (RT_GROUP_CURSOR, RT_GROUP_ICON) under id with one image
// (RT_CURSOR, RT_ICON) under the same id. A cursor takes black, white and transparent
// pixels only (a monochrome cursor); an icon at most 16 colours besides transparency
// (4 bits a pixel). False, and nothing registered, for a picture that does not fit.
// The table is filled before anything loads from it: a cursor or icon once loaded stays
// as it was loaded (handles are shared), whatever is registered under its id later.
bool RegisterCursorResource(HMODULE module, int id, const PointerImage& image);
bool RegisterIconResource(HMODULE module, int id, const PointerImage& image);

// One of these at namespace scope in a resource source runs its fill function as the
// program starts, before WinMain, with the program's own module handle.
class ResourceScript {
 public:
  explicit ResourceScript(void (*fill)(HMODULE program));
};

}  // namespace lockstep::platform
