// Keyboard and mouse as the window procedure last saw them. Only WindowProc writes them;
// a handler that must act once per press clears key or leftButton itself.
//
// The name `key` is fixed, and it is global: a local or parameter called `key` anywhere
// that sees this header shadows it, which -Wshadow with warnings as errors refuses. Name
// such values for what they hold (virtualKey, colorKey, keyRange, note, ...).
#pragma once
#include <cstdint>

extern int32_t key;          // virtual-key code of the last press, 0 after any release
extern int32_t mouseX;       // pointer position of the last move, 0 to 65535
extern int32_t mouseY;
extern int32_t leftButton;   // 1 while held
extern int32_t rightButton;  // 1 while held
// Kept as the window procedure hears them, though no handler consults either: the game
// runs the same whether its window is active or how it was sized.
extern int32_t activation;   // WA_INACTIVE, WA_ACTIVE or WA_CLICKACTIVE
extern int32_t sizeType;     // the last WM_SIZE type
