// Field items (see qujFieldItem.h).
#include "game/field/qujFieldItem.h"

#include <cstring>

#include "game/field/qujItemObject.h"
#include "game/field/qujMap.h"
#include "game/field/qujModelInfo.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"

namespace {

// Used records stay packed at the front in the order they were added, so index 0 is the oldest and
// the first empty index equals the number in use. Adding, deleting and loading all rely on this
// and keep it.
QUJFIELDITEM items[QUJ_FIELD_ITEM_MAX];
int32_t count = 0;

void Empty(QUJFIELDITEM& r) { r.itemObject = r.map = r.cellX = r.cellZ = r.model = -1; }

int32_t CountUsed() {
  int32_t n = 0;
  for (const QUJFIELDITEM& r : items)
    if (r.model != -1) n++;
  return n;
}

// A loaded record that names no map, cell or model of the game is dropped (the block comes from the
// memory stick).
bool Valid(const QUJFIELDITEM& r) {
  // Both cell axes run from 0 to 39; 40 is already outside.
  return r.model >= 0 && r.model < QUJ_MODEL_COUNT && qujIsValidMap(r.map) && r.cellX >= 0 && r.cellX < 40 &&
         r.cellZ >= 0 && r.cellZ < 40;
}

}  // namespace

const QUJFIELDITEM* qujGetFieldItem(int32_t index) {
  return index >= 0 && index < QUJ_FIELD_ITEM_MAX ? &items[index] : nullptr;
}
int32_t qujGetFieldItemCount() { return count; }

void qujFieldItemStartUp() {
  count = 0;
  for (QUJFIELDITEM& r : items) Empty(r);
}

void qujAddFieldItem(int32_t itemObject, int32_t map, int32_t cellX, int32_t cellZ, int32_t model) {
  GxoPrintf("add fielditem %d\n", static_cast<int>(itemObject));
  // Recounted from the records themselves, because the result is also the index the new record
  // goes to.
  count = CountUsed();
  if (count >= QUJ_FIELD_ITEM_MAX) {
    // The oldest record gives way together with its item object. With ten in use, 1 to 9 move down
    // to 0 to 8 and the new one lands at 9.
    qujDeleteFieldItem(0);
    count = CountUsed();
  }
  items[count] = {itemObject, map, cellX, cellZ, model};
  count++;
}

void qujDeleteFieldItem(int32_t index) {
  GxoPrintf("delete field item id %d\n", static_cast<int>(index));
  if (index < 0 || index > 9) return;
  GxoPrintf("[Field Item] DelItemModel %d\n", static_cast<int>(items[index].model));
  // Releases the slot directly. qujItemObjectDelete would find this record, which still names the
  // slot, and call back here without end.
  if (items[index].itemObject >= 0) qujItemObjectRelease(items[index].itemObject);
  // Closes the gap without changing the order: deleting 3 moves 4 to 9 down to 3 to 8, then 9 is
  // emptied.
  for (int32_t i = index; i < QUJ_FIELD_ITEM_MAX - 1; i++) items[i] = items[i + 1];
  Empty(items[QUJ_FIELD_ITEM_MAX - 1]);
  count--;
}

// Searching for -1 matches the first record that has no object, so check the slot first, as
// qujItemObjectDelete does.
int32_t qujFindFieldItem(int32_t itemObject) {
  for (int32_t i = 0; i < QUJ_FIELD_ITEM_MAX; i++)
    if (items[i].itemObject == itemObject) return i;
  return -1;
}

void qujMoveFieldItem(int32_t itemObject, int32_t cellX, int32_t cellZ) {
  GxoPrintf("move fielditem %d\n", static_cast<int>(itemObject));
  const int32_t i = qujFindFieldItem(itemObject);
  if (i < 0) return;
  items[i].cellX = cellX;
  items[i].cellZ = cellZ;
}

void qujCreateFieldItemObjects() {
  const int32_t map = kmwemGetPlayerMapID();
  for (QUJFIELDITEM& r : items) {
    // The old number is dropped without a release: after a load it is a slot number from the saved
    // session.
    r.itemObject = -1;
    if (r.model == -1 || r.map != map) continue;
    const int32_t slot = qujItemObjectCreate(qujGetModelInfo(r.model));
    // The record stays without an object, and the next call tries it again.
    if (slot < 0) continue;
    K5WVector centre;
    qujGridToWorld(&centre, r.cellX, r.cellZ);
    qujItemObjectSetPos(slot, &centre);
    r.itemObject = slot;
  }
}

void* qujGetSaveFieldItem(int32_t* size) {
  GxoPrintf("Get Save FieldItem.\n");
  *size = QUJ_FIELD_ITEM_SAVE_SIZE;
  return items;
}

int32_t qujSetSaveFieldItem(const void* data, int32_t size) {
  if (size != QUJ_FIELD_ITEM_SAVE_SIZE || data == nullptr) {
    GxoPrintf("[QUJ MAP] ERROR. %s %d %d \n ", "quj map fielditem", static_cast<int>(size), QUJ_FIELD_ITEM_SAVE_SIZE);
    return 0;
  }
  QUJFIELDITEM loaded[QUJ_FIELD_ITEM_MAX];
  std::memcpy(loaded, data, sizeof loaded);
  int32_t n = 0;
  for (QUJFIELDITEM& r : loaded) {
    if (r.model == -1) continue;
    if (!Valid(r)) {
      GxoPrintf("[Field Item] record dropped: map %d cell %d %d model %d\n", static_cast<int>(r.map),
                static_cast<int>(r.cellX), static_cast<int>(r.cellZ), static_cast<int>(r.model));
      continue;
    }
    // Valid records close up: if only 0, 2 and 5 pass, they become 0, 1 and 2.
    items[n++] = r;
  }
  for (int32_t i = n; i < QUJ_FIELD_ITEM_MAX; i++) Empty(items[i]);
  GxoPrintf("Set Save FieldItem.\n");
  return 1;
}
