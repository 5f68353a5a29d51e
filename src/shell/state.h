// The game's states: each screen is a handler that the main loop calls once per pass for as
// long as its state is current.
#pragma once
#include <cstdint>

using StateHandler = void (*)();

constexpr int32_t STATE_COUNT = 256;  // room in the handler table, ids 0 to 255
constexpr int32_t STATE_INIT = 0;
constexpr int32_t STATE_TITLE = 1;
constexpr int32_t STATE_STAGE = 2;
constexpr int32_t STATE_CLEAR = 3;
constexpr int32_t STATE_ENDING = 4;
constexpr int32_t STATE_GAMEOVER = 5;

// Set to 1 by whoever switches screens, next to SetState: the handler then runs its set-up
// on its next pass and clears the flag. Setting it alone restarts the current screen.
extern int32_t stateEntered;
