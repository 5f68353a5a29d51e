#include "draw/graphics.h"

// Made before the entry point runs; start-up copies the display record into it once the
// display is up. It registers no exit step: the application object owns the display.
Graphics graphics;
