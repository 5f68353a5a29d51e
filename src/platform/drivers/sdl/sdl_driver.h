// The real driver: an SDL2 window showing the emulated display, the mouse and keyboard,
// and the default audio device.
#pragma once
#include <functional>
#include <memory>

#include "platform/core/driver.h"
#include "platform/drivers/dialog_picture.h"
#include "platform/drivers/sdl/sdl_message_box.h"

struct SDL_Surface;

namespace lockstep::platform {

std::unique_ptr<Driver> CreateSdlDriver();

// For tests: called on every frame a message box shows, from inside the box's loop, with
// the box as shown (its picture is the whole display). Input for the box can be pushed as
// SDL events from here. An empty function stops the watching.
using MessageBoxWatcher = std::function<void(const MessageBoxPicture& box)>;
void WatchSdlMessageBoxes(MessageBoxWatcher watcher);

// For tests: called on every frame a dialog shows, from inside its loop, with the dialog
// and its picture (where its controls lie on the display). Input for it can be pushed as
// SDL events from here. An empty function stops the watching.
using DialogWatcher = std::function<void(ModalDialog& dialog, const DialogPicture& picture)>;
void WatchSdlDialogs(DialogWatcher watcher);

// A pointer or icon picture as an SDL surface (ARGB), each pixel made a square of
// scale x scale: the pointer grows with the display, nearest neighbour. The caller frees
// it; null when SDL has no memory for it.
SDL_Surface* MakePictureSurface(const PointerImage& image, int scale);

}  // namespace lockstep::platform
