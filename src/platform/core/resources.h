// The program's own resources (cursors, icons), which a Windows program carries inside
// its file: the game registers them before WinMain runs, by resource id.
#pragma once
#include "platform/core/page.h"

namespace lockstep::platform {

void RegisterCursorResource(int id, const PointerImage& image);
void RegisterIconResource(int id, const PointerImage& image);
const PointerImage* FindCursorResource(int id);
const PointerImage* FindIconResource(int id);

}  // namespace lockstep::platform
