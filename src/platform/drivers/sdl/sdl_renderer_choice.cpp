#include "platform/drivers/sdl/sdl_renderer_choice.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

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
#if defined(__EMSCRIPTEN__)
  (void)window;  // a page's GL is the browser's WebGL: there is no X server to ask
  return true;
#else
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  // SDL's own Xlib, already loaded: the layer links no X library of its own.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return true;
  using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
  auto query = reinterpret_cast<QueryExtension>(dlsym(xlib, "XQueryExtension"));
  bool direct = true;
  if (query) {
    direct = false;
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
      int opcode = 0, event = 0, error = 0;
      if (query(info.info.x11.display, extension, &opcode, &event, &error)) direct = true;
    }
  }
  dlclose(xlib);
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
