// Which way the real driver draws the display: through SDL's GL renderer where the GL
// is a GPU's, else by its own scaling straight into the window's surface. A GL drawn in
// software (Mesa's llvmpipe or softpipe on a machine or X server without a GPU) scales
// the whole texture on every frame with threads of its own, many times what the
// display needs. LOCKSTEP_RENDERER=software or gl settles it for a run.
#pragma once
#include <SDL.h>

#include <string>

namespace lockstep::platform {

// True for the name a GL driver gives its renderer (GL_RENDERER) when it draws in
// software.
bool SoftwareGlName(const std::string& name);

// Whether the window can have a GL of a GPU at all, asked before any GL is made: false
// on SDL's off-screen video, and on an X server that offers no direct rendering
// (neither DRI3, DRI2 nor NVIDIA's own GLX), where Mesa can only draw in software.
bool MayHaveGpuGl(SDL_Window* window);

// The GL renderer's own name, of the GL context current now (the renderer's, just made);
// empty when no GL is current.
std::string CurrentGlRenderer();

}  // namespace lockstep::platform
