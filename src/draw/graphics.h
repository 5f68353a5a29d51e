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

  // Bitmaps and the palette (bitmap_loading.cpp, bitmap_palette.cpp). A region of a
  // bitmap file is drawn into the slot's surface (made when the slot is empty), every
  // colour matched to the palette in force; a failure is logged.
  int LoadBitmapInto(LPDIRECTDRAWSURFACE* slot, int32_t x, int32_t y, int32_t width,
                     int32_t height, const char* file, int32_t srcX, int32_t srcY);
  // The colour table of an 8-bit bitmap as palette entries (entries past a short table
  // are left alone).
  static int ReadBitmapPalette(const char* file, PALETTEENTRY* paletteEntries);
  // Makes or refills the palette in the slot (null: the display's) from a bitmap's colour
  // table and sets it on the surface.
  int SetPaletteFromBitmap(LPDIRECTDRAWSURFACE surface, const char* file,
                           LPDIRECTDRAWPALETTE* paletteSlot);

  // Text and the mosaic effect (text.cpp, mosaic.cpp). Text colours are 0x00BBGGRR;
  // (x, y) is the top-left corner of the text's cell and height its cell height.
  int DrawText(LPDIRECTDRAWSURFACE surface, const char* text, int32_t x, int32_t y,
               int32_t height, COLORREF colour, int32_t kind);
  int DrawTextWithFont(LPDIRECTDRAWSURFACE surface, const char* text, COLORREF colour,
                       int32_t transparent, COLORREF background, int32_t x, int32_t y,
                       int32_t height, int32_t orientation, int32_t weight, int32_t italic,
                       int32_t underline, const char* face);
  // Pixelates the rectangle into blocks of block x block pixels of one value each.
  void Mosaic(LPDIRECTDRAWSURFACE surface, int32_t left, int32_t top, int32_t right,
              int32_t bottom, int32_t block);
  void MosaicSurface(LPDIRECTDRAWSURFACE surface, int32_t level);
  // Draws `source` onto `dest` (the same size) pixelated at `level`, as a copy and then
  // MosaicSurface would, without the copy; below 2 it is the copy.
  void MosaicFrom(LPDIRECTDRAWSURFACE dest, LPDIRECTDRAWSURFACE source, int32_t level);
};

extern Graphics graphics;
