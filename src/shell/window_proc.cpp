#include "shell/window_proc.h"

#include <cstdint>

#include "shell/input_state.h"

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The pointer's position sits in the low 32 bits of lParam, x below y, both unsigned.
  const auto position = static_cast<uint32_t>(lParam);
  switch (message) {
    case WM_KEYDOWN:
      key = static_cast<int32_t>(wParam);
      return 1;
    case WM_KEYUP:
      key = 0;  // whichever key went up
      return 1;
    case WM_MOUSEMOVE:
      mouseX = static_cast<int32_t>(position & 0xFFFF);
      mouseY = static_cast<int32_t>(position >> 16);
      return 1;
    case WM_LBUTTONDOWN:
      leftButton = 1;
      return 1;
    case WM_LBUTTONUP:
      leftButton = 0;
      return 1;
    case WM_RBUTTONDOWN:
      rightButton = 1;
      return 1;
    case WM_RBUTTONUP:
      rightButton = 0;
      return 1;
    case WM_ACTIVATE:
      activation = static_cast<int32_t>(wParam & 0xFFFF);
      return 1;
    case WM_SIZE:
      sizeType = static_cast<int32_t>(wParam);
      return 1;
    case WM_CLOSE:
      // Only the quit message: the loop ends when it takes it, and Run destroys the window.
      PostQuitMessage(0);
      return 1;
    case WM_QUIT:
      DestroyWindow(window);
      return -1;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
