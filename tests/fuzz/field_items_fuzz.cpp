// The save block "tezfielditem": a stored block of any size set, then items added, found, moved and
// deleted as the field does, and the block read back.
#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "game/field/qujFieldItem.h"
#include "game/field/qujItemObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  fuzz::ConsoleInput in(data, size);
  if (!in.ok()) return 0;
  qujItemObjectTaskInit();
  qujFieldItemStartUp();
  qujSetSaveFieldItem(in.bytes(), static_cast<int32_t>(size));
  int32_t sum = 0;
  for (int32_t i = 0; i < QUJ_FIELD_ITEM_MAX; i++) {
    const QUJFIELDITEM* r = qujGetFieldItem(i);
    sum += r->model + qujFindFieldItem(r->itemObject);
    qujMoveFieldItem(r->itemObject, i, i);
  }
  for (int32_t i = 0; i < 12; i++) qujAddFieldItem(-1, 22, i, i, 438 + i);
  for (int32_t i = 11; i >= -1; i--) qujDeleteFieldItem(i);
  int32_t stored = 0;
  qujGetSaveFieldItem(&stored);
  return sum + stored == 0x7fffffff ? 1 : 0;
}
