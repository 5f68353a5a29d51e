// Where the real driver's window stands on a display: the whole screen, or a window, and
// Alt+Enter between the two, which brings a window back where the player left it.
#pragma once
#include <SDL.h>

#include <optional>

namespace lockstep::platform {

class SdlWindowPlace {
 public:
  bool Windowed() const { return windowed_; }
  void SetWindowed(bool windowed) { windowed_ = windowed; }

  // Full screen: the window leaves full screen, takes the display's place and size and
  // fills it again. A window: centred on the display. False for a display SDL cannot
  // measure (the window stays).
  bool MoveTo(SDL_Window* window, int display);
  // Alt+Enter on the display the window is on; a window that never was one takes the
  // size given (the one it would have been opened at), in the middle.
  void Toggle(SDL_Window* window, int display, int firstWidth, int firstHeight);

 private:
  // The window's place before it took the whole screen: its inside, and its frame.
  struct Place {
    int x = 0, y = 0, w = 0, h = 0;
    int top = 0, left = 0;
  };
  bool windowed_ = false;
  std::optional<Place> place_;
};

}  // namespace lockstep::platform
