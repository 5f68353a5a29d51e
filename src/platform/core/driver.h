// The seam between the Windows stand-in and real output: one driver per run, chosen by
// LOCKSTEP_DRIVER (drivers/driver_list.cpp). The interfaces above it never know which one
// runs. A driver speaks the seam's terms: pixels and palettes (core/page.h), audio frames,
// microseconds, and the input calls of user32/input.h. A driver is device input and
// output only: the modal boxes and dialogs are user32's, drawn through the page overlay.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/page.h"

namespace lockstep::platform {

// Renders the next frames of the mix: interleaved signed 16-bit stereo at the device rate.
using AudioRenderer = std::function<void(int16_t* frames, int frameCount)>;

struct AudioSpec {
  int sampleRate = 44100;
  int channels = 2;
  int bufferFrames = 512;  // at most: a click's sound starts within about 12 ms
};

class Driver {
 public:
  virtual ~Driver() = default;
  virtual const char* Name() const = 0;

  // Time. Microseconds since the driver was made; the script's clock is this in whole
  // milliseconds. Sleep and WaitForRefresh also run the script commands that fall due
  // meanwhile.
  virtual uint64_t Microseconds() = 0;
  // True when the driver's time is its own (headless) rather than the wall clock's: the
  // system's clock then starts where the settings say (clockStart).
  virtual bool VirtualTime() const = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
  virtual void WaitForRefresh() = 0;  // until the next refresh of the 60 Hz display
  // A flip's wait: until the page flipped last has been shown, that is until the refresh
  // after the one last waited for; at once when that refresh has passed already, as a
  // flip waits only while the one before it is still pending. So a frame that took longer
  // than a refresh is not held for yet another one.
  virtual void WaitForFlip() = 0;
  virtual uint64_t RefreshCount() = 0;  // the number of the refresh last waited for
  // Called on every message poll: gathers input (the script's and the device's) into the
  // message queue. The headless clock moves on a little here.
  virtual void Poll() = 0;
  // Blocks until something can happen (input, a script command, or the closing timeout),
  // or until the driver's clock reaches untilUs.
  virtual void WaitForInput(uint64_t untilUs = UINT64_MAX) = 0;
  // True when a person may answer what the program shows (sdl); false when only the
  // script can (headless), so that a modal box the script leaves unanswered closes at once.
  virtual bool Interactive() const = 0;

  // Display. The window shows the emulated display mode; Present shows the visible page.
  virtual bool OpenWindow(int width, int height, std::string& why) = 0;
  virtual void ShowWindow(bool visible) = 0;
  virtual void CloseWindow() = 0;
  virtual bool SetDisplayMode(int width, int height, int bitsPerPixel, std::string& why) = 0;
  virtual void Present() = 0;
  virtual void ShowPointer(bool visible) = 0;
  virtual void SetPointerImage(const PointerImage* image) = 0;  // null: the system arrow
  // The window's icon (the window class's); the picture lives as long as the program.
  virtual void SetWindowIcon(const PointerImage* image) = 0;

  // The displays (monitors) the driver can show the window on, numbered from 0, the
  // first being the one the window takes unless told otherwise; 0 when it can show
  // nothing. DirectDraw reports one display driver for each of them.
  virtual int DisplayCount() = 0;
  // The display's name as the player knows it (UTF-8); "" for a number out of range.
  virtual std::string DisplayName(int index) = 0;
  // The window goes on that display: at once when it is open, else when it opens. False
  // with the reason for a display the driver does not have.
  virtual bool UseDisplay(int index, std::string& why) = 0;

  // Audio output. The renderer runs on the driver's audio thread (sdl) or in step with the
  // virtual clock (headless), between LockAudio and UnlockAudio never. The interfaces open
  // it through core/audio_output.h, which keeps the audio capture above the seam.
  virtual bool OpenAudio(const AudioSpec& wanted, AudioSpec& obtained, AudioRenderer renderer,
                         std::string& why) = 0;
  virtual void LockAudio() = 0;
  virtual void UnlockAudio() = 0;
  virtual void CloseAudio() = 0;
};

// The drivers there are (drivers/driver_list.cpp): the one with this name, or null.
std::unique_ptr<Driver> MakeDriver(const std::string& name);
bool IsDriverName(const std::string& name);
// Their names, as a refusal of any other lists them: "sdl or headless".
const char* DriverNames();

}  // namespace lockstep::platform
