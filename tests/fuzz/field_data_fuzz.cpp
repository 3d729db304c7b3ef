// Field data files (field%d.bin, putstat%d.bin, attr%d.bin): the grid records applied in the field
// modes, the cell tables loaded, and every cell read back, inside the grid and just outside it.
#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "game/field/qujFieldData.h"
#include "game/state/qujGrid.h"
#include "gxo/kmGameImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  fuzz::ConsoleInput in(data, size);
  if (!in.ok()) return 0;
  int32_t sum = 0;
  for (int32_t mode : {KM_MODE_FIELD, KM_MODE_FIELD_PLAIN}) {
    kmqujGridClearAll();
    qujApplyFieldData(in.bytes(), static_cast<int32_t>(size), mode);
    for (int32_t x = -2; x < 42; x++)
      for (int32_t z = -2; z < 42; z++) {
        sum += kmqujGridGetModel(0, x, z);
        if (const QUJGRIDCELL* cell = kmqujGridGetCell(x, z)) sum += cell->rotation + cell->scaleXZ + cell->scaleY;
      }
  }
  const int32_t n = size < QUJ_CELL_MAP_FILE_SIZE ? static_cast<int32_t>(size) : QUJ_CELL_MAP_FILE_SIZE;
  kmqujGridLoadPutStat(in.bytes(), n);
  kmqujGridLoadAttr(in.bytes(), n);
  for (int32_t x = -2; x < 42; x++)
    for (int32_t z = -2; z < 42; z++) sum += kmqujGridCanPut(0, x, z) + kmqujGridGetAttr(0, x, z);
  return sum == 0x7fffffff ? 1 : 0;
}
