/*
 * Asks the X server through XFIXES for the cursor now on screen and copies its size, hot spot,
 * place and pixels into a ScreenPointer. Each read opens and closes its own connection, so no
 * state is kept between polls.
 */
#include "support/screen_pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace lockstep::testing {

int ScreenPointer::OpaquePixels() const {
  int count = 0;
  // The top byte is alpha, so partly transparent pixels count too.
  for (uint32_t pixel : argb) count += (pixel >> 24) != 0;
  return count;
}

bool ReadScreenPointer(const std::string& display, ScreenPointer& pointer) {
  ::Display* server = XOpenDisplay(display.c_str());
  if (!server) return false;
  int eventBase = 0, errorBase = 0;
  bool read = false;
  if (XFixesQueryExtension(server, &eventBase, &errorBase)) {
    XFixesCursorImage* image = XFixesGetCursorImage(server);
    if (image) {
      pointer.width = image->width;
      pointer.height = image->height;
      pointer.hotX = image->xhot;
      pointer.hotY = image->yhot;
      pointer.x = image->x;
      pointer.y = image->y;
      // Filled only once an image has arrived; on false the caller's pointer is unchanged.
      pointer.argb.resize(static_cast<size_t>(image->width) * image->height);
      // Xlib hands the pixels over as longs, one 32-bit ARGB value each.
      for (size_t i = 0; i < pointer.argb.size(); ++i) pointer.argb[i] = static_cast<uint32_t>(image->pixels[i]);
      XFree(image);
      read = true;
    }
  }
  XCloseDisplay(server);
  return read;
}

}  // namespace lockstep::testing
