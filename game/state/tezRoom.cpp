// The room furniture, the clothing and the player position records, with their save blocks.
#include "game/state/tezRoom.h"

#include <cmath>
#include <cstring>

#include "game/state/kmStateImport.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoVariant.h"

namespace {

struct qujFurniture {
  int32_t number[8];  // bed, floor, closet, stand, desk, mirror, wall, curtain
};
struct qujCloth {
  int32_t head;
  int32_t upper;
  int32_t lower;
  int32_t megane;
};
struct tezPlayerInfo {
  int32_t map;
  float x;
  float z;
};
static_assert(sizeof(qujFurniture) == 32 && sizeof(qujCloth) == 16 && sizeof(tezPlayerInfo) == 12,
              "room, clothing and position blocks");

qujFurniture qujFurnitureData;
qujCloth qujClothData;
tezPlayerInfo tezPlayerInfoData;

// Model id base of each furniture slot (the wall models follow the mirrors after a gap of ten).
constexpr int32_t kFurnitureModel[8] = {585, 595, 605, 615, 625, 635, 655, 665};
constexpr int32_t kFurnitureItem = 138;  // item of slot s, number n: 138 + 10 s + n

// Where a new game starts: map 22, cell (13, 9) of cells 39.2 units wide.
constexpr int32_t kStartMap = 22;
constexpr float kCell = 39.2f;
constexpr float kStartX = 13 * kCell + kCell / 2;
constexpr float kStartZ = 9 * kCell + kCell / 2;

int32_t setFurniture(int32_t slot, int32_t n) {
  if ((uint32_t)n > 9) return 0;
  qujFurnitureData.number[slot] = n;
  return kmwemSetPlayerFurniture(slot, kFurnitureItem + 10 * slot + n);
}

// A stored block of another size is refused with the error line, and the record takes its defaults:
// the game goes on (the console's program ended here with exit code 1, losing the rest of the load).
bool wrongSize(const char* tag, const char* name, int32_t size, int32_t want) {
  if (size == want) return false;
  GxoPrintf("[%s] ERROR. %s %d %d \n ", tag, name, size, want);
  return true;
}

float worldInGrid(float v, float fallback) {
  if (!std::isfinite(v)) return fallback;
  return v < 0.0f ? 0.0f : v > 40 * kCell ? 40 * kCell : v;
}

}  // namespace

int32_t kmqujGetFurnitureBed() { return qujFurnitureData.number[0]; }
int32_t kmqujGetFurnitureFloor() { return qujFurnitureData.number[1]; }
int32_t kmqujGetFurnitureCloset() { return qujFurnitureData.number[2]; }
int32_t kmqujGetFurnitureStand() { return qujFurnitureData.number[3]; }
int32_t kmqujGetFurnitureDesk() { return qujFurnitureData.number[4]; }
int32_t kmqujGetFurnitureMirror() { return qujFurnitureData.number[5]; }
int32_t kmqujGetFurnitureWall() { return qujFurnitureData.number[6]; }
int32_t kmqujGetFurnitureCurtain() { return qujFurnitureData.number[7]; }
int32_t kmqujGetFurnitureBedItem() { return qujFurnitureData.number[0] + kFurnitureModel[0]; }
int32_t kmqujGetFurnitureFloorItem() { return qujFurnitureData.number[1] + kFurnitureModel[1]; }
int32_t kmqujGetFurnitureClosetItem() { return qujFurnitureData.number[2] + kFurnitureModel[2]; }
int32_t kmqujGetFurnitureStandItem() { return qujFurnitureData.number[3] + kFurnitureModel[3]; }
int32_t kmqujGetFurnitureDeskItem() { return qujFurnitureData.number[4] + kFurnitureModel[4]; }
int32_t kmqujGetFurnitureMirrorItem() { return qujFurnitureData.number[5] + kFurnitureModel[5]; }
int32_t kmqujGetFurnitureWallItem() { return qujFurnitureData.number[6] + kFurnitureModel[6]; }
int32_t kmqujGetFurnitureCurtainItem() { return qujFurnitureData.number[7] + kFurnitureModel[7]; }
int32_t kmqujSetFurnitureBed(int32_t n) { return setFurniture(0, n); }
int32_t kmqujSetFurnitureFloor(int32_t n) { return setFurniture(1, n); }
int32_t kmqujSetFurnitureCloset(int32_t n) { return setFurniture(2, n); }
int32_t kmqujSetFurnitureStand(int32_t n) { return setFurniture(3, n); }
int32_t kmqujSetFurnitureDesk(int32_t n) { return setFurniture(4, n); }
int32_t kmqujSetFurnitureMirror(int32_t n) { return setFurniture(5, n); }
int32_t kmqujSetFurnitureWall(int32_t n) { return setFurniture(6, n); }
int32_t kmqujSetFurnitureCurtain(int32_t n) { return setFurniture(7, n); }

int32_t kmqujGetClothHead() { return qujClothData.head; }
int32_t kmqujGetClothUpper() { return qujClothData.upper; }
int32_t kmqujGetClothLower() { return qujClothData.lower; }
int32_t kmqujGetClothMegane() { return qujClothData.megane; }

int32_t kmqujSetClothHead(int32_t n) {
  if ((uint32_t)n > 19) return 0;
  qujClothData.head = n;
  return kmwemSetPlayerEquip(0, n + 113);
}
int32_t kmqujSetClothUpper(int32_t n) {
  if ((uint32_t)n > 29) return 0;
  qujClothData.upper = n;
  return kmwemSetPlayerEquip(1, n + 46);
}
int32_t kmqujSetClothLower(int32_t n) {
  if ((uint32_t)n > 29) return 0;
  qujClothData.lower = n;
  return kmwemSetPlayerEquip(2, n + 76);
}
int32_t kmqujSetClothMegane(int32_t n) {
  qujClothData.megane = n;
  return kmwemSetPlayerEquip(3, n < 0 ? -1 : n + 105);
}

int32_t kmqujGetClothHeadItem() { return qujClothData.head + 558; }
int32_t kmqujGetClothUpperItem() { return qujClothData.upper + 490; }
int32_t kmqujGetClothLowerItem() { return qujClothData.lower + 520; }
int32_t kmqujGetClothMeganeItem() { return qujClothData.megane < 0 ? -1 : qujClothData.megane + 550; }

void kmtezRestorePlayerInfo() {
  // The field change of kind 1 (the field mode) to the stored map, outfit kept, facing the default way;
  // the player then starts at the stored world position.
  kmStateImport().changeField(1, tezPlayerInfoData.map, -1, -1, -1, -1, -1, -1, 0.0f, 0);
  kmStateImport().playerSetStartWorldPos(tezPlayerInfoData.x, tezPlayerInfoData.z);
}

void kmqujNewChangeField() {
  GxoPrintf("[NEW CHANGE FIELD]\n");
  kmStateImport().changeField(1, kStartMap, 13, 9, -1, -1, -1, -1, 0.0f, 0);
}

int32_t kmqujIsNotFullMoon() {
  const int32_t age = kmwemGetMoonAge();
  return (age >= 0 && age <= 12) || (age >= 17 && age <= 29) ? 1 : 0;
}

void* kmqujGetSaveFurniture(int32_t* size) {
  *size = (int32_t)sizeof qujFurnitureData;
  return &qujFurnitureData;
}

void kmqujSetSaveFurniture(const void* data, int32_t size) {
  if (wrongSize("QUJ MAP", "qujFurniture", size, sizeof qujFurnitureData)) {
    qujFurnitureData = {};  // the first design of every piece
    return;
  }
  std::memcpy(&qujFurnitureData, data, sizeof qujFurnitureData);  // any alignment
  // The numbers choose model rows: one outside 0-9 is read as 0.
  for (int32_t& n : qujFurnitureData.number)
    if ((uint32_t)n > 9) n = 0;
  GxoPrintf("Set Save qujFurniture.\n");
}

void* kmqujGetSaveCloth(int32_t* size) {
  *size = (int32_t)sizeof qujClothData;
  return &qujClothData;
}

void kmqujSetSaveCloth(const void* data, int32_t size) {
  if (wrongSize("QUJ MAP", "qujCloth", size, sizeof qujClothData)) {
    qujClothData = {0, 0, 0, -1};  // the player's first outfit, no glasses
    return;
  }
  std::memcpy(&qujClothData, data, sizeof qujClothData);
  // The numbers choose model rows: out of their ranges they are read as the first outfit, and glasses
  // past the eight pairs as none.
  if ((uint32_t)qujClothData.head > 19) qujClothData.head = 0;
  if ((uint32_t)qujClothData.upper > 29) qujClothData.upper = 0;
  if ((uint32_t)qujClothData.lower > 29) qujClothData.lower = 0;
  if (qujClothData.megane > 7) qujClothData.megane = -1;
  GxoPrintf("Set Save qujCloth.\n");
}

void* kmtezGetSavePlayerInfo(int32_t* size) {
  if (GxoIsAppMode()) {
    float pos[3];
    kmStateImport().playerGetWorldPos(pos);
    tezPlayerInfoData.map = kmwemGetPlayerMapID();
    tezPlayerInfoData.x = pos[0];
    tezPlayerInfoData.z = pos[2];
  }
  *size = (int32_t)sizeof tezPlayerInfoData;
  return &tezPlayerInfoData;
}

void kmtezSetSavePlayerInfo(const void* data, int32_t size) {
  if (wrongSize("QUJ SAVE", "tezPlayerInfo", size, sizeof tezPlayerInfoData)) {
    tezPlayerInfoData = {kStartMap, kStartX, kStartZ};  // the new game's start
    return;
  }
  std::memcpy(&tezPlayerInfoData, data, sizeof tezPlayerInfoData);
  // The map id becomes the field's next map (a row of its map table) and the position the player's:
  // a map outside 0-103 sends the player to the new game's start instead, and a position off the grid
  // is brought onto it.
  if ((uint32_t)tezPlayerInfoData.map > 103) {
    GxoPrintf("[QUJ SAVE] ERROR. tezPlayerInfo map %d refused\n", tezPlayerInfoData.map);
    tezPlayerInfoData = {kStartMap, kStartX, kStartZ};
  }
  tezPlayerInfoData.x = worldInGrid(tezPlayerInfoData.x, kStartX);
  tezPlayerInfoData.z = worldInGrid(tezPlayerInfoData.z, kStartZ);
  GxoPrintf("Set Save TEZPlayerInfo.\n");
}
