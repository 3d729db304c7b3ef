// Field items: the last ten items put down on the island, each remembered with its map, grid cell and
// model, shown as an item object while the player is on that map, and saved in the save block
// "tezfielditem" (200 bytes: ten records of five little-endian 32-bit integers).
#pragma once

#include <cstdint>

enum { QUJ_FIELD_ITEM_MAX = 10, QUJ_FIELD_ITEM_SAVE_SIZE = 200 };

struct QUJFIELDITEM {
  int32_t itemObject;  // item object slot showing it on the current map, -1 none
  int32_t map;
  int32_t cellX, cellZ;
  int32_t model;  // -1 marks an empty record
};
static_assert(sizeof(QUJFIELDITEM) * QUJ_FIELD_ITEM_MAX == QUJ_FIELD_ITEM_SAVE_SIZE, "the saved block");

const QUJFIELDITEM* qujGetFieldItem(int32_t index);
int32_t qujGetFieldItemCount();

void qujFieldItemStartUp();
void qujAddFieldItem(int32_t itemObject, int32_t map, int32_t cellX, int32_t cellZ, int32_t model);
void qujDeleteFieldItem(int32_t index);
int32_t qujFindFieldItem(int32_t itemObject);
void qujMoveFieldItem(int32_t itemObject, int32_t cellX, int32_t cellZ);
void qujCreateFieldItemObjects();
// The save block: the records and their size (200); the setter refuses another size (the records
// keep their values) and empties records whose map, cell or model is out of range.
void* qujGetSaveFieldItem(int32_t* size);
int32_t qujSetSaveFieldItem(const void* data, int32_t size);
