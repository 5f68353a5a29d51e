#include "shell/input_state.h"

int32_t key = 0;
int32_t mouseX = 0;
int32_t mouseY = 0;
int32_t leftButton = 0;
int32_t rightButton = 0;
int32_t activation = 0;
int32_t sizeType = 0;
