// The one modal loop of the message boxes and dialogs, as Windows' dialog manager runs
// it: while one is open, the driver's input is taken from the message queue (where the
// driver and the script post it) and handed to the innermost box or dialog, every open
// one is drawn over the page through the page overlay, and the script's answers close
// them when they fall due. A close request (the window's close button, SIGTERM or SIGINT,
// the script's close) or a quit ends them all and is left for the program's own loop.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "platform/user32/dialog_view.h"
#include "platform/user32/dialog_picture.h"
#include "platform/user32/message_box_picture.h"

namespace lockstep::platform {

// For tests: called on every frame a message box shows, from inside its loop, with the
// box as shown (its picture is the whole display). Input for the box can be posted from
// here, as the driver would. An empty function stops the watching.
using MessageBoxWatcher = std::function<void(const MessageBoxPicture& box)>;
void WatchMessageBoxes(MessageBoxWatcher watcher);

// For tests: called on every frame a dialog shows, from inside its loop, with the dialog
// and its picture (where its controls lie on the display). An empty function stops it.
using DialogWatcher = std::function<void(ModalDialog& dialog, const DialogPicture& picture)>;
void WatchDialogs(DialogWatcher watcher);

}  // namespace lockstep::platform

namespace lockstep::platform::user32 {

// What a message box says: its caption and text (UTF-8) and its icon.
struct MessageBoxText {
  std::string captionUtf8;
  std::string textUtf8;
  MessageBoxIcon icon = MessageBoxIcon::None;
};

// Runs the dialog until it has ended. window: the dialog's own window (input goes there
// while the program has no main window), null for a message box, which box describes.
void RunModal(ModalDialog& dialog, HWND window, const MessageBoxText* box);

}  // namespace lockstep::platform::user32
