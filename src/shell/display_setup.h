// Bringing the display up for Run: the DirectDraw object, the mode, a primary surface with
// one back buffer, one clipper confining blits to the display, and the pixel format.
#pragma once
#include <windows.h>
#include <ddraw.h>

#include <cstdint>

#include "draw/display_state.h"

// 1 when everything is set up. device is a driver's GUID, or null for the primary display
// driver. On failure (after the DirectDraw object exists) one line goes to the error log
// and what was made is released.
int SetupDisplay(DisplayState& display, HWND window, int32_t width, int32_t height,
                 int32_t bitsPerPixel, int32_t windowed, GUID* device);

// A clipper of display's DirectDraw object whose clip list is (0, 0, width, height); the
// reference stays null on failure.
int SetupClipper(DisplayState& display, LPDIRECTDRAWCLIPPER* clipper, int32_t width,
                 int32_t height);

// The surface's colour masks, moved down to bit 0, and their bit positions; 0 and nothing
// changed when the format cannot be read.
int ReadPixelFormat(DisplayState& display, LPDIRECTDRAWSURFACE surface);
