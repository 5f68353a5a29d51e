// Graphics: the one drawing object through which every screen draws. It works on a copy
// of the application's display record and owns none of the display objects; the surfaces
// it makes live in slots that its callers own.
#pragma once
#include <windows.h>
#include <ddraw.h>

#include <cstdint>

#include "draw/display_state.h"

// Surface capabilities of every off-screen surface Graphics makes.
constexpr DWORD OFFSCREEN_CAPS = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
// Fills: always waiting, always a colour fill.
constexpr DWORD FILL_FLAGS = DDBLT_WAIT | DDBLT_COLORFILL;

struct Graphics {
  DisplayState display;

  // Surfaces (graphics_surfaces.cpp). A slot is the caller's surface variable: whatever it
  // holds is released first, so after a failure it is empty. New surfaces carry the
  // display clipper and read colour 0 everywhere.
  int CreateSurface(LPDIRECTDRAWSURFACE* slot, int32_t width, int32_t height);
  int CreateSurfaceWithCaps(LPDIRECTDRAWSURFACE* slot, int32_t width, int32_t height,
                            DWORD extraCaps);
  // A surface of the source's size, with its picture when copyPicture is non-zero, and
  // with the source's colour key if it has one.
  void CloneSurface(LPDIRECTDRAWSURFACE* slot, LPDIRECTDRAWSURFACE source, int copyPicture);
  int SetColorKey(LPDIRECTDRAWSURFACE surface, DWORD low, DWORD high);
  int GetSurfaceSize(LPDIRECTDRAWSURFACE surface, int32_t* width, int32_t* height);

  // Blits and fills (graphics_blits.cpp). Rectangles are left, top, right, bottom with
  // right and bottom exclusive; differing sizes stretch. Colours are raw pixel values.
  HRESULT Blit(LPDIRECTDRAWSURFACE dest, int32_t destLeft, int32_t destTop, int32_t destRight,
               int32_t destBottom, LPDIRECTDRAWSURFACE source, int32_t srcLeft, int32_t srcTop,
               int32_t srcRight, int32_t srcBottom, DWORD flags);
  HRESULT FillSurface(LPDIRECTDRAWSURFACE surface, DWORD colour);
  HRESULT FillRect(LPDIRECTDRAWSURFACE surface, int32_t left, int32_t top, int32_t right,
                   int32_t bottom, DWORD colour);
  // The back buffer becomes the visible page, waiting for the display.
  HRESULT Flip();
};

extern Graphics graphics;
