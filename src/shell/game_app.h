// GameApp: the application object. It owns the main window and the display, holds the
// table of state handlers and runs the main loop, the only loop of the program.
#pragma once
#include <windows.h>

#include <cstdint>

#include "draw/display_state.h"
#include "shell/state.h"

struct GameApp {
  DisplayState display;  // owns the DirectDraw objects
  HWND hwnd = nullptr;
  StateHandler handlers[STATE_COUNT] = {};
  int32_t currentState = STATE_INIT;
  // Window settings a caller may change before Run; 0 or null picks the system default.
  uint32_t iconId = 0;                // class icon among the program's resources
  const char* className = nullptr;    // "GameApp"
  uint32_t cursorId = 0;              // class cursor among the program's resources
  const char* windowTitle = nullptr;  // no title
  HBRUSH backgroundBrush = nullptr;   // the stock black brush
  DWORD windowStyle = 0;              // combined with WS_POPUP

  GameApp() = default;
  // The exit step: whatever Run did not get to tear down goes with the process.
  ~GameApp();
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;

  // 1 stored; 0 for a null handler, an index outside the table or a slot already taken
  // (a registered handler is never replaced).
  int SetHandler(int32_t index, StateHandler handler);
  // 1 when index is now current; 0 for an index without a handler. The running handler
  // finishes its pass first.
  int SetState(int32_t index);

  // Window, display, main loop, tear-down. 1 after the loop ended normally, 0 when set-up
  // failed (logged). Each pass handles at most one waiting message, then calls the current
  // state's handler once; it never waits.
  int Run(HINSTANCE instance, int32_t width, int32_t height, int32_t bitsPerPixel,
          int32_t withDeviceDialog, int32_t windowed);

  // Registers the window class and makes the top-most pop-up window; *window is null on
  // failure (logged).
  int CreateAppWindow(HWND* window, HINSTANCE instance, int32_t width, int32_t height,
                      int32_t show, int32_t cursorShow);

 private:
  int FailRun();
};

extern GameApp gameApp;
