// The field grid of the current map (40 x 40 cells, cell (x, z) at x * 40 + z) and its two cell tables,
// placement and ground attribute (40 x 40 signed 16-bit values as the map files hold them; the value of
// cell (x, z) is entry (25 - z) * 40 + x). The first argument of the cell operations, a map id, is
// ignored: there is one current grid.
#pragma once

#include <cstdint>

enum { QUJ_GRID_SIZE = 40, QUJ_GRID_CELLS = 1600 };

// A grid cell: a field the grid operations leave alone, the model id (-1 empty), the rotation in whole
// degrees and the horizontal and vertical scale in hundredths.
struct QUJGRIDCELL {
  uint16_t user;
  int16_t model;
  int16_t rotation;
  int16_t scaleXZ;
  int16_t scaleY;
};
static_assert(sizeof(QUJGRIDCELL) == 10, "a grid cell is 10 bytes");

void kmqujGridSetCell(int32_t map, int32_t x, int32_t z, int16_t model, int16_t rotation, int16_t scaleXZ,
                      int16_t scaleY);
void kmqujGridClearCell(int32_t map, int32_t x, int32_t z);
int32_t kmqujGridGetModel(int32_t map, int32_t x, int32_t z);
void kmqujGridClearAll();
// The cell itself for the field's map builder; none outside the grid.
const QUJGRIDCELL* kmqujGridGetCell(int32_t x, int32_t z);

int32_t kmqujGridCanPut(int32_t map, int32_t x, int32_t z);
int16_t kmqujGridGetPutStat(int32_t map, int32_t x, int32_t z);
void kmqujGridSetPutStat(int32_t map, int32_t x, int32_t z, int16_t value);
int16_t kmqujGridGetAttr(int32_t map, int32_t x, int32_t z);
void kmqujGridSetAttr(int32_t map, int32_t x, int32_t z, int16_t value);
// The tables as the map files "putstat%d.bin" and "attr%d.bin" hold them (3200 bytes, 40 values a row,
// any alignment); a shorter file fills what it holds and zeroes the rest.
void kmqujGridLoadPutStat(const void* data, int32_t size);
void kmqujGridLoadAttr(const void* data, int32_t size);
