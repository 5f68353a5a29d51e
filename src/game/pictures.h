// The game's pictures, all cut from ".\Image.bmp": the tile sheet (map cells and walkers),
// the bitmap font, and the two working surfaces of the screens.
#pragma once
#include <windows.h>
#include <ddraw.h>

#include <cstdint>

#include "game/game_values.h"

// 120 pictures of 32 x 32, keyed on 0; picture i comes from (32 (i mod 20), 32 (i div 20)).
extern LPDIRECTDRAWSURFACE TileSheet[TILE_PICTURES];
// The 640 x 48 font strip: 'A' to 'Z' on its top row, '0' to '9' below, keyed on index 0xFF.
extern LPDIRECTDRAWSURFACE BitmapFont;
// 640 x 480: the status strip on top, the map picture below.
extern LPDIRECTDRAWSURFACE stageSurface;
// The full-screen picture of the title, ending or game-over screen; null when absent.
extern LPDIRECTDRAWSURFACE scratchSurface;

// Cuts the 120 tile pictures from the top of ".\Image.bmp". Returns 1: a picture that
// cannot be made stays empty and draws nothing, as every drawing failure stays silent,
// and a sheet that cannot be loaded is already in the error log.
int CutTileSheet();

// The tile-sheet picture that shows a map cell of this value: values past the sheet
// (above 119) show picture 0.
LPDIRECTDRAWSURFACE TilePicture(uint16_t value);

// One bitmap-font letter or digit, stretched to size x size at (x, y); any other
// character draws nothing.
void DrawGlyph(LPDIRECTDRAWSURFACE surface, int32_t x, int32_t y, int32_t size, char ch);

// The tile-sheet picture a walker shows now: its direction's pair, the second frame in
// the second half of the way.
int32_t WalkerPicture(const Walker& walker);
// Every used walker onto the back buffer, in table order.
void DrawWalkers();
// A taken item's cell on the stage surface, painted over with floor.
void RepaintCell(int32_t column, int32_t row);

// Releases a surface slot's surface and marks it absent.
void ReleaseSurface(LPDIRECTDRAWSURFACE* slot);
