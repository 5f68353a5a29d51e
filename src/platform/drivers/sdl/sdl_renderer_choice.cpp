#include "platform/drivers/sdl/sdl_renderer_choice.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

#include <cstring>

namespace lockstep::platform {

bool SoftwareGlName(const std::string& name) {
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (name.find(software) != std::string::npos) return true;
  }
  return false;
}

bool MayHaveGpuGl(SDL_Window* window) {
  const char* video = SDL_GetCurrentVideoDriver();
  if (!video) return false;
  if (std::strcmp(video, "offscreen") == 0 || std::strcmp(video, "dummy") == 0) return false;
  if (std::strcmp(video, "x11") != 0) return true;  // Wayland and the rest: the GL's name tells
#if !defined(SDL_VIDEO_DRIVER_X11)
  (void)window;
  return true;  // an SDL without X11 (the browser's) has no such window
#else
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  bool direct = false;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(info.info.x11.display, extension, &opcode, &event, &error)) direct = true;
  }
  return direct;
#endif
}

std::string CurrentGlRenderer() {
  if (!SDL_GL_GetCurrentContext()) return "";
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace lockstep::platform
