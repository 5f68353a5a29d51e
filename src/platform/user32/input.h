// Device and script input, turned into window messages for the main window.
#pragma once
#include <cstdint>

namespace lockstep::platform {

enum class MouseButton { Left, Right };

void PostPointerMove(int x, int y);
void PostButton(MouseButton button, bool down);
void PostKey(uint32_t virtualKey, bool down);  // a repeated press is another down
// A system key (Alt, F10, or a key pressed while Alt is held): WM_SYSKEYDOWN / WM_SYSKEYUP.
void PostSystemKey(uint32_t virtualKey, bool down, bool altDown);
void PostClose();
void PostActivation(bool active);

}  // namespace lockstep::platform
