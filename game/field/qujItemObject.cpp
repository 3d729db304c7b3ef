// The item object pool and its task (see qujItemObject.h).
#include "game/field/qujItemObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/field/qujField.h"
#include "game/field/qujFieldItem.h"
#include "game/field/qujMap.h"
#include "game/field/qujPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoVariant.h"
#include "gxo/gxo3d/Gxo3DDebug.h"
#include "gxo/gxo3d/Gxo3DObject.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int32_t kSection = 10;
constexpr int32_t kArchiveGroup = 4;
constexpr int32_t kNameField = 65;  // a motion file name of at most 64 characters
constexpr int32_t kPuzzleModel = 456;
constexpr int32_t kNearMax = 35;

// The spare record sits at index 0 and slot s at s + 1. Slots are handed out by
// qujItemObjectCreate, moved by the setters and the task frame, and freed by qujItemObjectRelease.
QUJITEMOBJECT records[QUJ_ITEM_OBJECT_MAX + 1];
// Room for a single order: a second one given before the first is carried out replaces it.
uint8_t orderPending = 0;
int32_t orderSlot = -1;

// Never fails: a slot outside 0 to 63 yields the spare record, so slot 63 is records[64] but slot
// 64 is records[0]. Callers needing a real slot must check the range themselves.
QUJITEMOBJECT& I(int32_t slot) {
  if (slot < -1 || slot >= QUJ_ITEM_OBJECT_MAX) slot = -1;
  return records[slot + 1];
}

// Leaves radius alone; qujItemObjectCreate sets it after the reset. No Gxo object is released
// here, so that must come first.
void Reset(QUJITEMOBJECT& r) {
  r.object = -1;
  r.attachment = -1;
  r.used = 0;
  r.visible = 1;
  r.gravity = 1;
  r.hidden = 0;
}

// The check before nearly every Gxo3D call: gives the object id only for a real slot whose object
// still exists, since an object can vanish while the record still names it.
int32_t Gxo(int32_t slot) {
  if (slot < 0 || slot >= QUJ_ITEM_OBJECT_MAX) return -1;
  const QUJITEMOBJECT& r = I(slot);
  return r.object >= 0 && Gxo3DIsObjUsed(r.object) ? r.object : -1;
}

// The name table, built once: runs of numbered names and the named rows.
struct NameTable {
  // One row more than the count, for the closing -1. Add does not check the bound, and the runs
  // below fill exactly 398 rows, so a new name needs a larger QUJ_ITEM_NAME_COUNT.
  QUJITEMNAME rows[QUJ_ITEM_NAME_COUNT + 1];
  int32_t n = 0;
  void Add(int32_t model, const char* name) {
    rows[n].model = model;
    std::snprintf(rows[n].name, sizeof rows[n].name, "%s", name);
    n++;
  }
  // count names "<stem><k>" from 1 (two digits when wide) on consecutive models
  int32_t Run(int32_t model, const char* stem, int32_t count, bool wide, int32_t first = 1) {
    // Returns the id after the run, so consecutive runs chain through m. first shifts only the
    // number in the name, not the model id.
    char name[36];
    for (int32_t k = 0; k < count; k++) {
      std::snprintf(name, sizeof name, wide ? "%s%02d" : "%s%d", stem, static_cast<int>(first + k));
      Add(model + k, name);
    }
    return model + count;
  }
  NameTable() {
    // Chained ids: Donguri 438 to 440, Fruits 441 to 448, Kinoko 449 to 451, then five single
    // names up to Puzzle at 456, which is kPuzzleModel. A changed count moves everything behind
    // it.
    int32_t m = Run(438, "Donguri", 3, false);
    m = Run(m, "Fruits", 8, false);
    m = Run(m, "Kinoko", 3, false);
    for (const char* name : {"FortuneGrass", "CD", "Bottle", "NewsPaper", "Puzzle"}) Add(m++, name);
    Run(0, "LuckyItem", 25, false);
    Run(482, "ExpBall", 3, false);
    Add(488, "ExpBall4");
    // Star takes 578 to 584 and the six stems 585 to 644. Wall restarts at 655, so 645 to 654 have
    // no name and do not count as items.
    m = Run(578, "Star", 7, false);
    for (const char* stem : {"Bed", "Yuka", "Closet", "Stand", "Desk", "Mirror"}) m = Run(m, stem, 10, false);
    m = Run(655, "Wall", 10, false);
    m = Run(m, "Window", 10, false);
    for (const char* name : {"Scope", "10yen", "50yen", "100yen", "500yen"}) Add(m++, name);
    Add(681, "AimaiSemi");
    // Models 682 to 705 are named Gift02 to Gift25.
    Run(682, "Gift", 24, true, 2);
    Add(706, "FishingTree");
    Add(710, "Stamp");
    Run(25, "Upper", 29, true);
    // Upper ends at 53, so 54 is left out. From 55 the chain runs without a gap to statue59 at
    // 256.
    m = Run(55, "Lower", 29, true);
    m = Run(m, "Megane", 8, true);
    for (const char* stem : {"Bed", "Floor", "Closet", "Stand", "Desk", "Mirror", "WallPaper", "Cartain"})
      m = Run(m, stem, 10, true);
    Add(m++, "AimaiSemi");
    m = Run(m, "Present", 23, true, 2);
    Add(m++, "MagicMirror");
    Run(m, "statue", 60, true, 0);
    rows[n].model = -1;
    rows[n].name[0] = '\0';
  }
};

const NameTable& Names() {
  // Built on the first call and kept, so the returned row and name pointers stay valid while the
  // program runs.
  static const NameTable table;
  return table;
}

}  // namespace

const QUJITEMNAME* qujItemNameTable() { return Names().rows; }

void qujItemObjectStartUp() { Reset(records[0]); }

QUJITEMOBJECT* qujItemObjectGet(int32_t slot) { return &I(slot); }

// Loads model and motions first, then looks for a slot. A slot is returned even if the object
// could not be created; the record then holds object -1 and the accessors treat it as having none.
int32_t qujItemObjectCreate(const QUJMODELINFO* row) {
  if (row == nullptr) return -1;
  // Fixed-width name fields back to back, passed on as one block and closed by an empty field; the
  // extra row is for that field when all motions are used. Being static, it is overwritten by the
  // next create.
  static char names[QUJ_MODEL_MOTION_MAX + 1][kGxoObjNameField];
  int32_t n = 0;
  const int32_t limit = GxoIsBrowserMode() ? 1 : QUJ_MODEL_MOTION_MAX;
  for (; n < limit; n++) {
    const char* m = row->motion[n];
    if (m == nullptr || m[0] == '\0') break;
    // motion names up to 64 characters; the object's name fields hold 15 bytes of them
    char full[kNameField];
    std::snprintf(full, sizeof full, "%s", m);
    std::memset(names[n], 0, kGxoObjNameField);
    std::memcpy(names[n], full, std::min(std::strlen(full), sizeof names[n]));
  }
  std::memset(names[n], 0, kGxoObjNameField);
  void* archive = nullptr;
  char path[160];
  std::snprintf(path, sizeof path, "%s%s", row->folder, row->model);
  // The folder's archive is loaded only if the model is neither in a listed archive nor cached.
  if (GxoFindCTList(path) < 0 && !Gxo3DIsModelCached(row->id, 1)) {
    const size_t len = std::strlen(row->folder);
    // Cuts the last character of the folder, its separator, so "item/a/" becomes "item/a.cto"; an
    // empty folder is not cut below zero.
    std::snprintf(path, sizeof path, "%.*s.cto", static_cast<int>(len > 0 ? len - 1 : 0), row->folder);
    archive = GxoLoadFile(path, GXO_MEM_SECTION, 0);
    if (archive != nullptr) GxoEntryCTList(archive, kArchiveGroup);
  }
  const int32_t object = Gxo3DCreateObjectEx(row->model, row->folder, row->id, GXO_MEM_SECTION, kSection, 1, 1);
  if (object >= 0) Gxo3DLoadObjMotionsEx(object, names[0], row->folder, GXO_MEM_SECTION, kSection, 1);
  int32_t slot = -1;
  for (int32_t i = 0; i < QUJ_ITEM_OBJECT_MAX; i++)
    if (!I(i).used) {
      slot = i;
      break;
    }
  if (slot < 0) GxoPrintf("[QUJITEMOBJECT] QUJITEMOBJECT BUFFER OVER!!\nERROR!!!!!!!!!\n");
  // On a full pool slot is still -1, and this is the spare record.
  QUJITEMOBJECT& r = I(slot);
  Reset(r);
  r.used = 1;
  r.object = object;
  r.radius = static_cast<float>(row->size);
  if (object >= 0) Gxo3DSetObjRender(object, 0);
  // The archive has to stay until both model and motions are loaded; its list group is released
  // before its memory is freed.
  if (archive != nullptr) {
    GxoReleaseCTList(kArchiveGroup);
    GxoFree(archive);
  }
  return slot;
}

// Use this when the slot may belong to a field item: qujDeleteFieldItem removes the record and
// releases the slot in turn. The test for a negative slot keeps -1 from matching a record without
// an object.
void qujItemObjectDelete(int32_t slot) {
  const int32_t record = slot >= 0 ? qujFindFieldItem(slot) : -1;
  if (record >= 0)
    qujDeleteFieldItem(record);
  else
    qujItemObjectRelease(slot);
}

// Frees the slot even if its object is already gone. A field item record naming the slot is not
// touched and would go on pointing at it.
void qujItemObjectRelease(int32_t slot) {
  if (Gxo(slot) >= 0) Gxo3DReleaseObjectID(I(slot).object);
  Reset(I(slot));
}

void qujItemObjectDeleteOrder(int32_t slot) {
  orderPending = 1;
  orderSlot = slot;
  GxoPrintf("[ItemObject] Delete Order. %d\n", static_cast<int>(slot));
}

// Returns the stored id without checking that the object still exists, unlike the accessors that
// go through Gxo.
int32_t qujItemObjectGetObject(int32_t slot) {
  if (slot < 0 || slot >= QUJ_ITEM_OBJECT_MAX) return -1;
  return I(slot).object;
}
int32_t qujItemObjectGetModelId(int32_t slot) {
  const int32_t g = Gxo(slot);
  return g >= 0 ? Gxo3DGetObjUserID(g) : -1;
}
uint8_t qujItemObjectIsUsed(int32_t slot) { return I(slot).used; }
// The flag is stored even without an object; qujItemObjectTaskFrame skips slots where it is 0, so
// they are not put on the terrain either.
void qujItemObjectSetVisibleFlag(int32_t slot, uint8_t flag) {
  I(slot).visible = flag;
  if (Gxo(slot) >= 0) Gxo3DSetObjVisible(I(slot).object, flag);
}
uint8_t kmtezItemObjectGetVisibleFlag(int32_t slot) { return I(slot).visible; }
void qujItemObjectSetGravityFlag(int32_t slot, uint8_t flag) { I(slot).gravity = flag; }
uint8_t qujItemObjectGetGravityFlag(int32_t slot) { return I(slot).gravity; }
void qujItemObjectSetHiddenFlag(int32_t slot, uint8_t flag) { I(slot).hidden = flag; }
uint8_t qujItemObjectGetHiddenFlag(int32_t slot) { return I(slot).hidden; }
// Without a live object out is not written, here and in the two getters below, so the caller
// should set it beforehand.
void qujItemObjectGetPos(int32_t slot, K5WVector* out) {
  if (Gxo(slot) >= 0) Gxo3DGetObjTrs(I(slot).object, out);
}
void qujItemObjectGetRot(int32_t slot, K5WVector* out) {
  if (Gxo(slot) >= 0) Gxo3DGetObjRot(I(slot).object, out);
}
void qujItemObjectGetScale(int32_t slot, K5WVector* out) {
  if (Gxo(slot) >= 0) Gxo3DGetObjScl(I(slot).object, out);
}
void qujItemObjectSetPos(int32_t slot, const K5WVector* pos) {
  if (Gxo(slot) >= 0) Gxo3DSetObjTrs(I(slot).object, pos);
}
void qujItemObjectSetRot(int32_t slot, const K5WVector* rot) {
  if (Gxo(slot) >= 0) Gxo3DSetObjRot(I(slot).object, rot);
}
void qujItemObjectSetScale(int32_t slot, const K5WVector* scale) {
  if (Gxo(slot) >= 0) Gxo3DSetObjScl(I(slot).object, scale);
}
void qujItemObjectFace(int32_t slot, const K5WVector* point) {
  if (Gxo(slot) < 0) return;
  K5WVector p;
  Gxo3DGetObjTrs(I(slot).object, &p);
  // The angle is that of the line from the point to the object: an object at x 1 and a point at
  // the origin on the same z give atan2(1, 0), a quarter turn. Height is ignored, and the x and z
  // rotation are set to 0.
  float h = std::atan2(p.x - point->x, p.z - point->z);
  while (h > kPi) h -= 2.0f * kPi;
  while (h < -kPi) h += 2.0f * kPi;
  const K5WVector rot = {0.0f, h, 0.0f, 1.0f};
  Gxo3DSetObjRot(I(slot).object, &rot);
}
void qujItemObjectPlayMotion(int32_t slot, int32_t motion, uint8_t loop) {
  if (Gxo(slot) >= 0) Gxo3DPlayObjMotionBlend(I(slot).object, motion, loop);
}
void qujItemObjectSetMotionFrame(int32_t slot, float frame) {
  if (Gxo(slot) >= 0) Gxo3DSetObjMotionFrame(I(slot).object, frame);
}
int32_t qujItemObjectGetMotionID(int32_t slot) { return Gxo(slot) >= 0 ? Gxo3DGetObjMotionID(I(slot).object) : -1; }
uint8_t qujItemObjectIsMotionPlay(int32_t slot) { return Gxo(slot) >= 0 ? Gxo3DIsObjMotionPlay(I(slot).object) : 0; }
float qujItemObjectGetMotionFrame(int32_t slot) {
  return Gxo(slot) >= 0 ? Gxo3DGetObjMotionFrame(I(slot).object) : 0.0f;
}
float qujItemObjectGetDebugRadius(int32_t slot) {
  if (!I(slot).visible || Gxo(slot) < 0) return 0.0f;
  K5WVector s;
  Gxo3DGetObjScl(I(slot).object, &s);
  // Only the x scale counts: size 2 at scale 1.5 gives 3, whatever y and z are.
  return I(slot).radius * s.x;
}
int32_t qujItemObjectCanRelease(int32_t slot) { return Gxo(slot) < 0 || Gxo3DIsObjectFree(I(slot).object) ? 1 : 0; }

// Looks at objects within 1.0 of the cell's centre and returns the slot of the first one that is
// an item.
int32_t qujItemObjectFindAtCell(int32_t x, int32_t z) {
  K5WVector centre;
  qujGridToWorld(&centre, x, z);
  static GxoObjID near[kGxoObjMax + 1];
  Gxo3DFindObjectsNear(&centre, near, 1.0f);
  const int32_t terrain = qujFieldGetObject(QUJ_FIELD_OBJ_TERRAIN);
  // The list ends with -1; at most its first 35 entries are looked at.
  for (int32_t k = 0; k < kNearMax && near[k] != -1; k++) {
    const GxoObjID g = near[k];
    if (g == terrain || qujPlayerOwnsObject(g)) continue;
    if (!qujIsItemModel(Gxo3DGetObjUserID(g))) continue;
    for (int32_t i = 0; i < QUJ_ITEM_OBJECT_MAX; i++)
      if (I(i).used && I(i).object == g) return i;
    // An item model outside the pool ends the search, even if a pool item follows in the list.
    return -1;
  }
  return -1;
}

// Passing -1 counts the used slots that have no live object.
int32_t qujItemObjectCount(qujModelID model) {
  int32_t n = 0;
  for (int32_t i = 0; i < QUJ_ITEM_OBJECT_MAX; i++)
    if (I(i).used && qujItemObjectGetModelId(i) == model) n++;
  return n;
}

const char* qujItemNameFind(qujModelID model) {
  // The rows are not sorted by model id, so the whole table is searched up to its closing -1.
  for (const QUJITEMNAME* r = qujItemNameTable(); r->model != -1; r++)
    if (r->model == model) return r->name;
  return nullptr;
}
int32_t qujIsItemModel(qujModelID model) { return model != -1 && qujItemNameFind(model) != nullptr; }

void qujItemObjectDebugPrint(int32_t slot) {
  const QUJITEMOBJECT& r = I(slot);
  GxoPrintfLine("ID %d", static_cast<int>(slot));
  if (!r.used) {
    GxoPrintfLine("NO USE");
    return;
  }
  const int32_t model = qujItemObjectGetModelId(slot);
  const char* name = qujItemNameFind(model);
  GxoPrintfLine("name(%d) %s ", static_cast<int>(model), name ? name : "");
  // Zeroed because the getters leave them alone when the object is gone; the lines then print
  // 0.00.
  K5WVector t{}, rot{}, s{};
  qujItemObjectGetPos(slot, &t);
  qujItemObjectGetRot(slot, &rot);
  qujItemObjectGetScale(slot, &s);
  GxoPrintfLine("  Trs %2.2f %2.2f %2.2f", double(t.x), double(t.y), double(t.z));
  GxoPrintfLine("  Rot %2.2f %2.2f %2.2f", double(rot.x), double(rot.y), double(rot.z));
  GxoPrintfLine("  Scl %2.2f %2.2f %2.2f", double(s.x), double(s.y), double(s.z));
  GxoPrintfLine("gravity %d", r.gravity);
  GxoPrintfLine("hidden %d", r.hidden);
  GxoPrintfLine("visible %d", r.visible);
}

int32_t qujIsClothModel(qujModelID model) { return model >= 490 && model <= 549; }
int32_t qujIsGlassesModel(qujModelID model) { return model >= 550 && model <= 557; }
// Covers the runs from Bed1 at 585 to Window10 at 674 in the name table, and also the unnamed ids
// 645 to 654.
int32_t qujIsFurnitureModel(qujModelID model) { return model >= 585 && model <= 674; }

void qujItemObjectTaskInit() {
  // Forgets the 64 slots without releasing their objects; the spare record is reset by
  // qujItemObjectStartUp.
  for (int32_t i = 0; i < QUJ_ITEM_OBJECT_MAX; i++) Reset(I(i));
  orderPending = 0;
  orderSlot = -1;
}

void qujItemObjectTaskExit() {}

// Carries out a pending delete order; a jigsaw piece is never deleted by one (the order is dropped).
void qujItemObjectDoDeleteOrder() {
  if (!orderPending) return;
  // A slot without a live object gives -1 here and so goes on to the delete, which frees its
  // record.
  if (qujItemObjectGetModelId(orderSlot) == kPuzzleModel) {
    GxoPrintf("[ItemObject] puzzle.\n");
  } else {
    qujItemObjectDelete(orderSlot);
    GxoPrintf("[ItemObject] Delete Order Finished. %d\n", static_cast<int>(orderSlot));
  }
  // Cleared in both cases, so an order is handled once and a dropped one is not tried again.
  orderPending = 0;
  orderSlot = -1;
}

void qujItemObjectTaskFrame() {
  const int32_t ground = qujFieldGetObject(QUJ_FIELD_OBJ_GROUND_COLLISION);
  const bool gridDebug = qujFieldGetState()->gridDebug != 0;
  for (int32_t i = 0; i < QUJ_ITEM_OBJECT_MAX; i++) {
    QUJITEMOBJECT& r = I(i);
    if (!r.used || !r.visible || Gxo(i) < 0) continue;
    K5WVector pos;
    Gxo3DGetObjTrs(r.object, &pos);
    // Only y is replaced by the ground height; x and z stay. Without a ground object, items keep
    // their height.
    if (r.gravity && ground >= 0) {
      K5WVector hit;
      Gxo3DGetObjCollisionY(ground, &hit, &pos);
      pos.y = hit.y;
      Gxo3DSetObjTrs(r.object, &pos);
    }
    if (gridDebug) Gxo3DEntrySphere(&pos, qujItemObjectGetDebugRadius(i));
  }
  // Comes after the loop, so an ordered item is still placed in this frame and no slot is freed
  // while the pool is being walked.
  qujItemObjectDoDeleteOrder();
}
