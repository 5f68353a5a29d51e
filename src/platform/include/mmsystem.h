// WINMM's millisecond clock.
#pragma once
#include "windef.h"

DWORD WINAPI timeGetTime();
