// The tile sheet cut from ".\Image.bmp", the walkers' pictures and the item repaint.
#include <windows.h>
#include <ddraw.h>

#include "draw/graphics.h"
#include "game/pictures.h"

LPDIRECTDRAWSURFACE TileSheet[TILE_PICTURES] = {};
LPDIRECTDRAWSURFACE stageSurface = nullptr;
LPDIRECTDRAWSURFACE scratchSurface = nullptr;

namespace {

constexpr int32_t SHEET_COLUMNS = 20;
constexpr int32_t SHEET_ROWS = 6;
constexpr int32_t SHEET_WIDTH = SHEET_COLUMNS * TILE_SIZE;
constexpr int32_t SHEET_HEIGHT = SHEET_ROWS * TILE_SIZE;

// A walker shows its second frame in the second half of the way to the next tile.
constexpr int32_t SECOND_FRAME_FROM = 16;

int32_t Magnitude(int32_t value) { return value < 0 ? -value : value; }

}  // namespace

int CutTileSheet() {
  graphics.CreateSurface(&scratchSurface, SHEET_WIDTH, SHEET_HEIGHT);
  graphics.LoadBitmapInto(&scratchSurface, 0, 0, SHEET_WIDTH, SHEET_HEIGHT, ".\\Image.bmp", 0, 0);
  for (int32_t row = 0; row < SHEET_ROWS; ++row) {
    for (int32_t column = 0; column < SHEET_COLUMNS; ++column) {
      LPDIRECTDRAWSURFACE& picture = TileSheet[row * SHEET_COLUMNS + column];
      graphics.CreateSurface(&picture, TILE_SIZE, TILE_SIZE);
      graphics.Blit(picture, 0, 0, TILE_SIZE, TILE_SIZE, scratchSurface, TILE_SIZE * column,
                    TILE_SIZE * row, TILE_SIZE * column + TILE_SIZE, TILE_SIZE * row + TILE_SIZE,
                    DDBLT_WAIT);
      graphics.SetColorKey(picture, 0, 0);
    }
  }
  ReleaseSurface(&scratchSurface);
  return 1;
}

LPDIRECTDRAWSURFACE TilePicture(uint16_t value) {
  return TileSheet[value < TILE_PICTURES ? value : 0];
}

int32_t WalkerPicture(const Walker& walker) {
  int32_t offset = 0;
  if (walker.dirX == -1) offset += 4;
  if (walker.dirX == 1) offset += 6;
  if (walker.dirY == -1) offset += 2;
  // Up and right at once would reach past the walker's eight pictures: it shows right.
  if (offset > WALKER_PICTURES - 2) offset = WALKER_PICTURES - 2;
  if (Magnitude(walker.offsetX) > SECOND_FRAME_FROM || Magnitude(walker.offsetY) > SECOND_FRAME_FROM) {
    offset += 1;
  }
  return walker.sprite + offset;
}

void DrawWalkers() {
  for (const Walker& walker : walkerTable) {
    if (walker.sprite == 0) continue;
    const int32_t picture = WalkerPicture(walker);
    if (picture < 0 || picture >= TILE_PICTURES) continue;  // not a record the reader made
    const int32_t x = walker.column * TILE_SIZE + walker.offsetX;
    const int32_t y = FIELD_TOP + walker.row * TILE_SIZE + walker.offsetY;
    graphics.Blit(graphics.display.backBuffer, x, y, x + TILE_SIZE, y + TILE_SIZE,
                  TileSheet[picture], 0, 0, TILE_SIZE, TILE_SIZE, DDBLT_WAIT | DDBLT_KEYSRC);
  }
}

void RepaintCell(int32_t column, int32_t row) {
  if (column < 0 || column >= MAP_COLUMNS || row < 0 || row >= MAP_ROWS) return;
  const int32_t x = column * TILE_SIZE;
  const int32_t y = FIELD_TOP + row * TILE_SIZE;
  graphics.Blit(stageSurface, x, y, x + TILE_SIZE, y + TILE_SIZE, TileSheet[TILE_FLOOR], 0, 0,
                TILE_SIZE, TILE_SIZE, DDBLT_WAIT);
}

void ReleaseSurface(LPDIRECTDRAWSURFACE* slot) {
  if (slot == nullptr || *slot == nullptr) return;
  (*slot)->Release();
  *slot = nullptr;
}
