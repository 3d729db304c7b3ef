// The field grid and its placement and attribute tables.
#include "game/state/qujGrid.h"

#include <cstring>

namespace {

// Keeps the current map's placed models in one grid and its two per-cell value tables beside it.
// Cell operations reach the grid through cellAt and the tables through tableIndex, which count
// rows differently, so an index from one must not be used in the other. Static storage starts as
// model 0, not -1, so kmqujGridClearAll has to run before cells read as empty.
QUJGRIDCELL qujFieldGrid[QUJ_GRID_CELLS];
int16_t qujPutStatMap[QUJ_GRID_CELLS];
int16_t qujAttrMap[QUJ_GRID_CELLS];

// Cells outside the grid (room doors lie at z -1 and -2) are never written or read.
QUJGRIDCELL* cellAt(int32_t x, int32_t z) {
  if ((uint32_t)x >= QUJ_GRID_SIZE || (uint32_t)z >= QUJ_GRID_SIZE) return nullptr;
  return &qujFieldGrid[x * QUJ_GRID_SIZE + z];
}

// The table entry of cell (x, z): row 25 - z of the file, column x; none outside the table.
int32_t tableIndex(int32_t x, int32_t z) {
  // x is tested by itself because x = 40 would otherwise land on column 0 of the next row.
  if ((uint32_t)x >= QUJ_GRID_SIZE) return -1;
  // Cell (3, 5) is entry 20 * 40 + 3 = 803. Rows 0-39 cover z 25 down to -14, so z 26-39 lie in
  // the grid but have no entry. The 64-bit arithmetic keeps an extreme z from overflowing.
  const int64_t i = (int64_t)(25 - (int64_t)z) * QUJ_GRID_SIZE + x;
  return i >= 0 && i < QUJ_GRID_CELLS ? (int32_t)i : -1;
}

void loadTable(int16_t* table, const void* data, int32_t size) {
  const int32_t n = size < 0 ? 0 : size < (int32_t)sizeof qujPutStatMap ? size : (int32_t)sizeof qujPutStatMap;
  std::memset(table, 0, sizeof qujPutStatMap);
  std::memcpy(table, data, (size_t)n);
}

}  // namespace

void kmqujGridSetCell(int32_t map, int32_t x, int32_t z, int16_t model, int16_t rotation, int16_t scaleXZ,
                      int16_t scaleY) {
  (void)map;
  QUJGRIDCELL* c = cellAt(x, z);
  if (!c) return;
  c->model = model;
  c->rotation = rotation;
  c->scaleXZ = scaleXZ;
  c->scaleY = scaleY;
}

void kmqujGridClearCell(int32_t map, int32_t x, int32_t z) { kmqujGridSetCell(map, x, z, -1, 0, 0, 0); }

int32_t kmqujGridGetModel(int32_t map, int32_t x, int32_t z) {
  (void)map;
  const QUJGRIDCELL* c = cellAt(x, z);
  return c ? c->model : -1;
}

void kmqujGridClearAll() {
  for (int32_t x = 0; x < QUJ_GRID_SIZE; x++)
    for (int32_t z = 0; z < QUJ_GRID_SIZE; z++) kmqujGridClearCell(0, x, z);
}

const QUJGRIDCELL* kmqujGridGetCell(int32_t x, int32_t z) { return cellAt(x, z); }

int32_t kmqujGridCanPut(int32_t map, int32_t x, int32_t z) {
  // Only the table decides; whether a model already stands in the cell is not looked at.
  const int16_t v = kmqujGridGetPutStat(map, x, z);
  return v == 1 || v == 10 || v == 11 ? 1 : 0;
}

int16_t kmqujGridGetPutStat(int32_t map, int32_t x, int32_t z) {
  (void)map;
  const int32_t i = tableIndex(x, z);
  return i < 0 ? 0 : qujPutStatMap[i];
}

void kmqujGridSetPutStat(int32_t map, int32_t x, int32_t z, int16_t value) {
  (void)map;
  const int32_t i = tableIndex(x, z);
  if (i >= 0) qujPutStatMap[i] = value;
}

int16_t kmqujGridGetAttr(int32_t map, int32_t x, int32_t z) {
  (void)map;
  const int32_t i = tableIndex(x, z);
  return i < 0 ? 0 : qujAttrMap[i];
}

void kmqujGridSetAttr(int32_t map, int32_t x, int32_t z, int16_t value) {
  (void)map;
  const int32_t i = tableIndex(x, z);
  if (i >= 0) qujAttrMap[i] = value;
}

void kmqujGridLoadPutStat(const void* data, int32_t size) { loadTable(qujPutStatMap, data, size); }
void kmqujGridLoadAttr(const void* data, int32_t size) { loadTable(qujAttrMap, data, size); }
