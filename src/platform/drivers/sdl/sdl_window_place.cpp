#include "platform/drivers/sdl/sdl_window_place.h"

namespace lockstep::platform {

bool SdlWindowPlace::MoveTo(SDL_Window* window, int display) {
  SDL_Rect bounds;
  SDL_DisplayMode desktop;
  if (SDL_GetDisplayBounds(display, &bounds) != 0 || SDL_GetDesktopDisplayMode(display, &desktop) != 0) return false;
  place_.reset();  // a place on the display the window has left
  if (windowed_) {
    int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    SDL_SetWindowPosition(window, centred, centred);
  } else {
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, desktop.w, desktop.h);
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  return true;
}

void SdlWindowPlace::Toggle(SDL_Window* window, int display, int firstWidth, int firstHeight) {
  windowed_ = !windowed_;
  if (!windowed_) {
    // Where the player left the window, to put it back there: the moves and the sizes
    // below would otherwise leave it in the display's corner, under a window manager
    // with its title bar off the screen.
    Place place;
    SDL_GetWindowPosition(window, &place.x, &place.y);
    SDL_GetWindowSize(window, &place.w, &place.h);
    SDL_GetWindowBordersSize(window, &place.top, &place.left, nullptr, nullptr);
    place_ = place;
  }
  SDL_DisplayMode desktop;
  SDL_Rect bounds;
  if (!windowed_ && SDL_GetDesktopDisplayMode(display, &desktop) == 0 && SDL_GetDisplayBounds(display, &bounds) == 0) {
    // Back at the desktop's size first: where no window manager takes the window full
    // screen, it would otherwise keep its windowed size at the desktop's scale. The
    // display is the one the window is on.
    SDL_SetWindowResizable(window, SDL_FALSE);
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, desktop.w, desktop.h);
  }
  SDL_SetWindowFullscreen(window, windowed_ ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (!windowed_) return;
  SDL_SetWindowResizable(window, SDL_TRUE);
  if (place_) {
    // SDL places the window by its inside and takes the frame off by the borders it
    // knows; just out of full screen it knows none yet, so the frame (title bar and
    // edges) is taken off here, or the window would come back lower by a title bar.
    int top = 0, left = 0;
    SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr);
    SDL_SetWindowSize(window, place_->w, place_->h);
    SDL_SetWindowPosition(window, place_->x - place_->left + left, place_->y - place_->top + top);
  } else {
    int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    SDL_SetWindowSize(window, firstWidth, firstHeight);
    SDL_SetWindowPosition(window, centred, centred);
  }
}

}  // namespace lockstep::platform
