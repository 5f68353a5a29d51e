#include "shell/state.h"

int32_t stateEntered = 0;
