// The main window's procedure: records input for the handlers and turns a close request
// into the quit message.
#pragma once
#include <windows.h>

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
