// The character registry and the character task (see qujChara.h).
#include "game/field/qujChara.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/field/qujDebug.h"
#include "game/field/qujField.h"
#include "game/field/qujMap.h"
#include "game/field/qujObject.h"
#include "game/field/qujPlayer.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoTask.h"
#include "gxo/GxoVariant.h"
#include "gxo/gxo3d/Gxo3DDebug.h"
#include "gxo/gxo3d/Gxo3DMath.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/gxo3d/Gxo3DShadow.h"
#include "gxo/gxo3d/Gxo3DTexAnim.h"
#include "gxo/kmGameImport.h"
#include "k5w/K5WCollisionQuery.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kEpsilon = 1.1920929e-7f;
constexpr int32_t kMotionField = kGxoObjNameField;  // bytes of a motion name in a list
// The same group number is used for entering and releasing, so only one folder archive can be held
// at a time.
constexpr int32_t kArchiveGroup = 4;
constexpr char kPlayerFolder[] = "disc0:/PSP_GAME/USRDIR/data/chara/c001/";

// Record 0 is the spare record (slot -1); slot i is record i + 1.
QUJCHARACTER records[QUJ_CHARA_MAX + 1];
// 1 lets characters collide. The task init sets it for the plain field modes only; in other modes
// it keeps its last value.
uint8_t collisionSwitch = 1;

// Every access goes through here. A slot outside the range lands on the spare record, so a caller
// holding -1 reads defaults and its writes reach no real character.
QUJCHARACTER& C(qujCharaID slot) {
  if (slot < -1 || slot >= QUJ_CHARA_MAX) slot = -1;
  return records[slot + 1];
}

// Clears a record to its defaults, which also marks the slot as free. Size, collided flag and user
// flag survive. Nothing is released here: object and shadow must have been dealt with before.
void Reset(QUJCHARACTER& c) {
  const float size = c.size;
  const uint8_t collided = c.collided;
  const uint8_t userFlag = c.userFlag;
  std::memset(static_cast<void*>(&c), 0, sizeof c);
  c.size = size;
  c.collided = collided;
  c.userFlag = userFlag;
  c.obj = -1;
  c.targetPos = c.pos = c.targetRot = c.rot = {0.0f, 0.0f, 0.0f, 1.0f};
  c.targetScale = c.scale = {1.0f, 1.0f, 1.0f, 1.0f};
  // Must not stay at the cleared value, because 0 selects the body sphere table.
  c.bodySphere = -1;
  c.shadow = -1;
  c.blinkAnim = c.blinkTexture = -1;
  c.talkAnim = c.talkTexture = -1;
  // World units per update, degrees per update and scale per update, in this order.
  c.moveSpeed = 4.0f;
  c.turnSpeed = 12.0f;
  c.scaleSpeed = 0.1f;
  c.visible = 1;
  c.groundFollow = 1;
}

// The id alone is not enough: the object may have been released through the 3D layer while the
// record still holds its number.
bool HasObject(const QUJCHARACTER& c) { return c.obj >= 0 && Gxo3DIsObjUsed(c.obj); }

// Brings an angle into the range from -pi to pi by whole turns.
float Wrap(float a) {
  while (a > kPi) a -= 2.0f * kPi;
  while (a < -kPi) a += 2.0f * kPi;
  return a;
}

float Len3(const K5WVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float Dot3(const K5WVector& a, const K5WVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
K5WVector Sub3(const K5WVector& a, const K5WVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
K5WVector Along(const K5WVector& o, const K5WVector& u, float t) {
  return {o.x + u.x * t, o.y + u.y * t, o.z + u.z * t, o.w};
}

// Steps a value toward its target by step, never past it.
float StepToward(float value, float target, float step) {
  if (value < target) return std::fmin(value + step, target);
  if (value > target) return std::fmax(value - step, target);
  return value;
}

// The motion name list of a row as 15-byte fields ended by an empty one.
void MotionList(const QUJMODELINFO* row, char (*names)[kMotionField], int32_t max) {
  // Copies up to the first empty name, in browser mode one name only. The array needs one row more
  // than max, because the end row is written even after a full list.
  int32_t n = 0;
  const int32_t limit = GxoIsBrowserMode() ? 1 : max;
  for (; n < limit && n < QUJ_MODEL_MOTION_MAX; n++) {
    const char* m = row->motion[n];
    if (m == nullptr || m[0] == '\0') break;
    std::strncpy(names[n], m, kMotionField);
  }
  // The all-zero row is what ends the list for the motion loader.
  std::memset(names[n], 0, kMotionField);
}

// Loads the folder's archive (folder without its last '/' + ".cto") as archive group 4 when the model
// is neither in a loaded archive nor cached; returns the loaded block, none otherwise.
void* LoadFolderArchive(const char* folder, const char* model, int32_t id, uint8_t variant) {
  char path[160];
  std::snprintf(path, sizeof path, "%s%s", folder, model);
  // Nothing to load when the model can already be had. The empty result also tells the release
  // below that there is no archive to drop.
  if (GxoFindCTList(path) >= 0 || Gxo3DIsModelCached(id, variant)) return nullptr;
  // A folder of one character or none has no name left once its last slash is cut.
  const size_t len = std::strlen(folder);
  if (len < 2) return nullptr;
  // A folder ending in "chara/c001/" gives the archive "chara/c001.cto".
  std::snprintf(path, sizeof path, "%.*s.cto", static_cast<int>(len - 1), folder);
  void* archive = GxoLoadFile(path, GXO_MEM_SECTION, 0);
  if (archive != nullptr) GxoEntryCTList(archive, kArchiveGroup);
  return archive;
}

// Accepts the null that the loader returns when it loaded nothing. The list entry goes before its
// memory, so that no entry outlives the block.
void ReleaseFolderArchive(void* archive) {
  if (archive == nullptr) return;
  GxoReleaseCTList(kArchiveGroup);
  GxoFree(archive);
}

// The player's body row of the texture animation table, by the player's sex.
void SetPlayerTexAnimRow() {
  QUJCHARATEXANIMINFO& row = qujCharaTexAnimTable[0];
  const bool boy = kmwemGetPlayerSex() == 0;
  std::snprintf(row.folder, sizeof row.folder, "%s", kPlayerFolder);
  row.blink.frames = 2;
  std::snprintf(row.blink.frame[0], sizeof row.blink.frame[0], "%s", boy ? "c901_t10.gim" : "c001_t10.gim");
  std::snprintf(row.blink.frame[1], sizeof row.blink.frame[1], "%s", boy ? "c901_t01.gim" : "c001_t01.gim");
  row.blink.slot = 0;
}

int32_t LoadTexAnim(const char* folder, const QUJCHARATEXANIM& anim, int32_t type, int32_t section) {
  const char* names[2] = {anim.frame[0], anim.frame[1]};
  // A row gives two frame names at most, so a larger count is cut to 2.
  const int32_t count = anim.frames < 2 ? anim.frames : 2;
  return Gxo3DEntryTexAnimNames(folder, names, count, type, section);
}

// ---- the mesh sweep's contacts ----

struct Contact {
  bool found;
  K5WVector point;  // local; w orders the contacts
  K5WVector normal;
  uint16_t attribute;
  int32_t code;
};
// Contacts with code 3 are kept apart from the others, because the sweep derives the depth of the
// two kinds differently.
struct Contacts {
  Contact face, other;
};

int qujCharaMeshContact(K5WCollisionQuery* q, int code, const K5WCollisionTriangle* triangle, const K5WVector*,
                        const K5WVector* normal, const K5WVector* point) {
  auto* kept = static_cast<Contacts*>(q->user);
  // Each kind keeps the contact with the smallest w. On equal values the first one stays.
  Contact& c = (code & 0xffff) == 3 ? kept->face : kept->other;
  if (!c.found || point->w < c.point.w) {
    c.found = true;
    c.point = *point;
    c.normal = {normal->x, normal->y, normal->z, 0.0f};
    c.attribute = triangle->extra;
    c.code = code;
  }
  return 1;
}

// The engine's query of one shape through every collision group of the object.
Contacts QueryMesh(int32_t object, const K5WRay& shape, bool sweep) {
  Contacts kept{};
  GXOOBJECT* o = Gxo3DGetObject(object);
  // An object without collision data gives an empty result, which the sweep treats as no contact.
  if (o == nullptr || o->collision == nullptr) return kept;
  K5WCollisionQuery q{};
  q.collision = o->collision;
  // Parts are mapped to nodes only when the object has node matrices; otherwise the object's
  // matrix alone places them.
  q.nodeMatrices = o->nodeWorld ? Gxo3DCalcNodeMatrices(o) : nullptr;
  q.partToNode = q.nodeMatrices ? o->groupMap : nullptr;
  q.allGroups = 1;
  q.onTriangle = qujCharaMeshContact;
  q.user = &kept;
  const K5WMatrix* world = Gxo3DCalcObjMatrix(o);
  if (sweep)
    K5WCollision__QuerySweptSphere(&q, &shape, world);
  else
    K5WCollision__QuerySphere(&q, &shape, world);
  return kept;
}

// A contact's normal (normalised) and point in the world.
void PlaceContact(int32_t object, const Contact& c, K5WVector* n, K5WVector* p) {
  GXOOBJECT* o = Gxo3DGetObject(object);
  const K5WMatrix* world = Gxo3DCalcObjMatrix(o);
  K5WMatrix m = *world;
  // When the part belongs to a node, that node's matrix has to be applied before the object's. A
  // part mapped to 0xFFFF belongs to none.
  const int32_t part = c.code >> 16;
  if (o->groupMap && o->nodeWorld && part < o->groupMapCount && o->groupMap[part] != 0xFFFF) {
    const int32_t node = o->groupMap[part];
    if (node < o->nodeCount) K5WMatrix__Multiply(&m, world, Gxo3DGetNodeMatrix(o, node));
  }
  K5WVector nl = c.normal;
  // With w = 0 the translation does not reach the normal. Scaling can still change its length,
  // hence the division below; a zero normal stays zero.
  nl.w = 0.0f;
  K5WVector nw;
  K5WMatrix__TransformVector(&nw, &m, &nl);
  const float len = Len3(nw);
  *n = len > 0.0f ? K5WVector{nw.x / len, nw.y / len, nw.z / len, 0.0f} : K5WVector{0.0f, 0.0f, 0.0f, 0.0f};
  K5WVector pl = c.point;
  // The w held the ordering value until now. It must be 1 for the point to be moved by the
  // translation.
  pl.w = 1.0f;
  K5WMatrix__TransformVector(p, &m, &pl);
}

// Turns a face contact's w, a share of the radius, into a signed depth along the normal. It is
// positive when movement and contact direction have the same sign against the normal: w = 0.9 with
// r = 20 gives 18.
float FaceDepth(float un, float uv, float w, float r) {
  if (un >= 0.0f) return (uv < 0.0f ? -w : w) * r;
  return (uv < 0.0f ? w : -w) * r;
}

}  // namespace

// ---- lifetime and lookup ----

void qujCharaStartUp() {
  for (QUJCHARACTER& c : records) {
    // Cleared before the reset, because the reset would carry size, collided and user flag over.
    std::memset(static_cast<void*>(&c), 0, sizeof c);
    Reset(c);
  }
  collisionSwitch = 1;
}

// The result is never null; for a slot out of range it is the spare record.
QUJCHARACTER* qujCharaGet(qujCharaID slot) { return &C(slot); }

qujCharaID qujCharaRegist(const QUJMODELINFO* row, int32_t type, int32_t section) {
  return qujCharaRegistEx(row, type, section, 0);
}

qujCharaID qujCharaRegistEx(const QUJMODELINFO* row, int32_t type, int32_t section, int32_t variant) {
  return qujCharaRegistSex(row, type, section, variant, kmwemGetPlayerSex());
}

// Loads in a fixed order: archive, object, motions, texture animations, shadow, and only then is
// the archive let go, since the loads before it may read from it. A null row gives -1.
qujCharaID qujCharaRegistSex(const QUJMODELINFO* row, int32_t type, int32_t section, int32_t variant, int32_t sex) {
  if (row == nullptr) return -1;
  char folder[128];
  std::snprintf(folder, sizeof folder, "%s", row->folder);
  SetPlayerTexAnimRow();
  // For sex 0 the first "girl" in the folder becomes "boy", so "girl01/" turns into "boy01/". The
  // rest is copied aside first because source and target overlap.
  if (sex == 0) {
    if (char* girl = std::strstr(folder, "girl")) {
      char rest[128];
      std::snprintf(rest, sizeof rest, "%s", girl + 4);
      std::snprintf(girl, sizeof folder - static_cast<size_t>(girl - folder), "boy%s", rest);
    }
  }
  static char names[QUJ_MODEL_MOTION_MAX + 1][kMotionField];
  MotionList(row, names, QUJ_MODEL_MOTION_MAX);
  GxoPrintf("[quj Character] Regist %s%s\n", folder, row->model);
  void* archive = LoadFolderArchive(folder, row->model, row->id, static_cast<uint8_t>(variant));
  const int32_t obj = Gxo3DCreateObjectEx(row->model, folder, row->id, type, section, 0, static_cast<uint8_t>(variant));
  // Variant 2 has no motions of its own here: it loads those of variant 0.
  if (obj >= 0)
    Gxo3DLoadObjMotionsEx(obj, names[0], folder, type, section, static_cast<uint8_t>(variant == 2 ? 0 : variant));
  const qujCharaID slot = qujCharaFindFreeSlot();
  QUJCHARACTER& c = C(slot);
  // The slot may have been used before, so the record starts from the defaults and the fields are
  // filled afterwards.
  Reset(c);
  c.used = 1;
  c.obj = obj;
  c.size = static_cast<float>(row->size);
  const int32_t ta = qujCharaTexAnimFind(row->id);
  // The animations need an object to be shown on. A row may have a blink, a talk animation or
  // both; a count of 0 leaves its id at -1.
  if (ta >= 0 && obj >= 0) {
    const QUJCHARATEXANIMINFO& info = qujCharaTexAnimTable[ta];
    c.blinkTexture = info.blink.slot;
    if (info.blink.frames > 0) {
      c.blinkAnim = LoadTexAnim(info.folder, info.blink, type, section);
      c.blinkEnabled = 1;
    }
    c.talkTexture = info.talk.slot;
    if (info.talk.frames > 0) {
      c.talkAnim = LoadTexAnim(info.folder, info.talk, type, section);
      qujCharaSetTalkAnim(slot, 1);
    }
  }
  // Shadows exist only outdoors. A model with shadow size 0 gets none, and the id then stays at
  // -1.
  if (!qujIsIndoorMap()) {
    const float shadow = qujCharaInfoGetShadowSize(row->id);
    if (shadow > 0.0f) {
      c.shadow = Gxo3DCreateShadow();
      if (c.shadow >= 0) {
        Gxo3DSetShadowSize(c.shadow, shadow);
        Gxo3DSetShadowOffset(c.shadow, -1.0f);
      }
    }
  }
  if (obj >= 0) Gxo3DSetObjRender(obj, 0);
  ReleaseFolderArchive(archive);
  return slot;
}

// Releases object and shadow before the reset, which wipes their ids. On a slot without either it
// just resets the record.
int32_t qujCharaRelease(qujCharaID slot) {
  QUJCHARACTER& c = C(slot);
  if (HasObject(c)) Gxo3DReleaseObjectID(c.obj);
  if (c.shadow >= 0) Gxo3DResetShadow(c.shadow);
  Reset(c);
  return 1;
}

int32_t qujCharaRelease2(qujCharaID slot) { return qujCharaRelease(slot); }

// A record without an object can go at once; otherwise the 3D layer decides whether the object is
// free.
int32_t qujCharaCanRelease(qujCharaID slot) {
  const QUJCHARACTER& c = C(slot);
  return !HasObject(c) || Gxo3DIsObjectFree(c.obj) ? 1 : 0;
}

// The flag has to reach the object and both animations as well: a kept record with a dropped
// object would be left without its model. qujCharaTaskInit resets the records that do not have it.
void qujCharaSetKeep(qujCharaID slot, uint8_t keep) {
  QUJCHARACTER& c = C(slot);
  c.keep = keep;
  if (HasObject(c)) Gxo3DSetObjKeep(c.obj, keep);
  if (c.blinkAnim >= 0) Gxo3DSetTexAnimKeep(c.blinkAnim, keep);
  if (c.talkAnim >= 0) Gxo3DSetTexAnimKeep(c.talkAnim, keep);
}

uint8_t qujCharaIsUsed(qujCharaID slot) { return C(slot).used; }

// Only looks; the slot counts as taken once its used flag is set, so two searches in a row give
// the same one. In browser mode slot 0 is the only one offered.
qujCharaID qujCharaFindFreeSlot() {
  const int32_t slots = GxoIsBrowserMode() ? 1 : QUJ_CHARA_MAX;
  for (qujCharaID i = 0; i < slots; i++)
    if (!C(i).used) return i;
  GxoPrintf("[QUJCHARACTER] QUJCHARACTER BUFFER OVER!!\nERROR!!!!!!!!!\n");
  return -1;
}

int32_t qujCharaGetModel(qujCharaID slot) { return C(slot).obj; }

int32_t qujCharaGetModelId(qujCharaID slot) {
  const QUJCHARACTER& c = C(slot);
  return HasObject(c) ? Gxo3DGetObjUserID(c.obj) : -1;
}

int32_t qujCharaGetUserID(qujCharaID slot) { return Gxo3DGetObjUserID(C(slot).obj); }

// Gives the lowest slot in use when several share the model. A search for -1 finds a used slot
// that has no object.
qujCharaID qujCharaFindByModel(qujModelID model) {
  for (qujCharaID i = 0; i < QUJ_CHARA_MAX; i++)
    if (C(i).used && qujCharaGetModelId(i) == model) return i;
  return -1;
}

// Compares whole cells, so a character anywhere within the cell is found. Hidden ones and models
// outside the list are passed over.
qujCharaID qujCharaFindNpcAtCell(int32_t x, int32_t z) {
  static constexpr int32_t kResidents[] = {259, 261, 262, 263, 264, 265, 266, 276, 277, 282, 283,
                                           284, 295, 297, 299, 300, 301, 302, 319, 320, 321};
  for (qujCharaID i = 0; i < QUJ_CHARA_MAX; i++) {
    const QUJCHARACTER& c = C(i);
    if (!c.used || !c.visible) continue;
    const int32_t model = qujCharaGetModelId(i);
    bool resident = false;
    for (int32_t r : kResidents) resident = resident || r == model;
    if (!resident) continue;
    int32_t cx, cz;
    qujWorldToGrid(&c.pos, &cx, &cz);
    if (cx == x && cz == z) return i;
  }
  return -1;
}

// The folder comes from the model's row, so the file is looked for beside the model. Without an
// object, a row or a file name nothing happens.
void qujCharaLoadMotion(qujCharaID slot, int32_t m, const char* file, int32_t type, int32_t section) {
  const QUJCHARACTER& c = C(slot);
  const QUJMODELINFO* row = qujGetModelInfo(qujCharaGetModelId(slot));
  if (!HasObject(c) || row == nullptr || file == nullptr) return;
  Gxo3DLoadObjMotion(c.obj, file, row->folder, m, type, section);
}

void qujCharaLoadMotionByModel(qujModelID model, int32_t m, const char* file, int32_t type, int32_t section) {
  const qujCharaID slot = qujCharaFindByModel(model);
  if (slot >= 0) qujCharaLoadMotion(slot, m, file, type, section);
}

// ---- transforms ----

void qujCharaMoveTo(qujCharaID slot, const K5WVector* pos) {
  // Sets only the goal; the task walks there step by step and clears the flag on arrival.
  C(slot).targetPos = *pos;
  C(slot).moving = 1;
}
// Puts the character at a new start and lets it walk to the target it already has.
void qujCharaMoveFrom(qujCharaID slot, const K5WVector* pos) {
  C(slot).pos = *pos;
  C(slot).moving = 1;
}
void qujCharaSetPos(qujCharaID slot, const K5WVector* pos) {
  // Copied first, because the caller may pass a pointer into this very record.
  const K5WVector p = *pos;
  C(slot).pos = C(slot).targetPos = p;
}
// Also moves the 3D object at once, for callers that cannot wait for the next character task.
void qujCharaSetPosNow(qujCharaID slot, const K5WVector* pos) {
  qujCharaSetPos(slot, pos);
  if (HasObject(C(slot))) Gxo3DSetObjTrs(C(slot).obj, pos);
}
// Makes the present position the target. A set moving flag is cleared by the next step, which
// finds the character arrived.
void qujCharaHold(qujCharaID slot) {
  const K5WVector p = C(slot).pos;
  qujCharaSetPos(slot, &p);
}
void qujCharaTurnTo(qujCharaID slot, const K5WVector* rot) {
  C(slot).targetRot = *rot;
  C(slot).turning = 1;
}
void qujCharaSetRot(qujCharaID slot, const K5WVector* rot) {
  const K5WVector r = *rot;
  C(slot).rot = C(slot).targetRot = r;
}
void qujCharaSetRotNow(qujCharaID slot, const K5WVector* rot) {
  qujCharaSetRot(slot, rot);
  if (HasObject(C(slot))) Gxo3DSetObjRot(C(slot).obj, rot);
}

namespace {
float HeadingTo(const QUJCHARACTER& c, const K5WVector* point) {
  // Measured from the point to the character, so heading 0 faces toward negative z: a character at
  // z = 100 facing the origin gets atan2(0, 100) = 0.
  return Wrap(std::atan2(c.pos.x - point->x, c.pos.z - point->z));
}
}  // namespace

// Turns gradually at the turn speed, while qujCharaFacePoint below sets the rotation directly.
// Both return the heading in radians.
float qujCharaTurnToPoint(qujCharaID slot, const K5WVector* point) {
  const float h = HeadingTo(C(slot), point);
  const K5WVector rot = {0.0f, h, 0.0f, 0.0f};
  qujCharaTurnTo(slot, &rot);
  return h;
}
float qujCharaFacePoint(qujCharaID slot, const K5WVector* point) {
  const float h = HeadingTo(C(slot), point);
  const K5WVector rot = {0.0f, h, 0.0f, 0.0f};
  qujCharaSetRot(slot, &rot);
  return h;
}
void qujCharaScaleTo(qujCharaID slot, const K5WVector* scale) {
  C(slot).targetScale = *scale;
  C(slot).scaling = 1;
}
void qujCharaSetScale(qujCharaID slot, const K5WVector* scale) {
  const K5WVector s = *scale;
  C(slot).scale = C(slot).targetScale = s;
}
void qujCharaSetScaleNow(qujCharaID slot, const K5WVector* scale) {
  qujCharaSetScale(slot, scale);
  if (HasObject(C(slot))) Gxo3DSetObjScl(C(slot).obj, scale);
}
// Halts where the character is; the targets remain stored.
void qujCharaStop(qujCharaID slot) { C(slot).moving = C(slot).turning = C(slot).scaling = 0; }
void qujCharaSetMoveSpeed(qujCharaID slot, float speed) { C(slot).moveSpeed = speed; }
void qujCharaSetTurnSpeed(qujCharaID slot, float speed) { C(slot).turnSpeed = speed; }
void qujCharaSetScaleSpeed(qujCharaID slot, float speed) { C(slot).scaleSpeed = speed; }
void qujCharaGetPos(qujCharaID slot, K5WVector* out) { *out = C(slot).pos; }
void qujCharaGetTargetPos(qujCharaID slot, K5WVector* out) { *out = C(slot).targetPos; }
void qujCharaGetRot(qujCharaID slot, K5WVector* out) { *out = C(slot).rot; }
void qujCharaGetTargetRot(qujCharaID slot, K5WVector* out) { *out = C(slot).targetRot; }
void qujCharaGetScale(qujCharaID slot, K5WVector* out) { *out = C(slot).scale; }
void qujCharaGetTargetScale(qujCharaID slot, K5WVector* out) { *out = C(slot).targetScale; }
uint8_t qujCharaIsMoving(qujCharaID slot) { return C(slot).moving; }
uint8_t qujCharaIsTurning(qujCharaID slot) { return C(slot).turning; }
uint8_t qujCharaIsScaling(qujCharaID slot) { return C(slot).scaling; }
uint8_t qujCharaIsCollided(qujCharaID slot) { return C(slot).collided; }
void qujCharaSetGroundFollow(qujCharaID slot, uint8_t on) { C(slot).groundFollow = on; }
uint8_t qujCharaGetGroundFollow(qujCharaID slot) { return C(slot).groundFollow; }
void qujCharaSetNoUpdate(qujCharaID slot, uint8_t on) { C(slot).noUpdate = on; }
void qujCharaSetVisible(qujCharaID slot, uint8_t visible) {
  C(slot).visible = visible;
  if (HasObject(C(slot))) Gxo3DSetObjVisible(C(slot).obj, visible);
}
uint8_t qujCharaIsVisible(qujCharaID slot) { return C(slot).visible; }
void qujCharaSetUserFlag(qujCharaID slot, uint8_t flag) { C(slot).userFlag = flag; }
uint8_t qujCharaGetUserFlag(qujCharaID slot) { return C(slot).userFlag; }
void qujCharaSetAlpha(qujCharaID slot, float alpha) {
  if (HasObject(C(slot))) Gxo3DSetObjAlpha(C(slot).obj, alpha);
}
float qujCharaSetNodeAlpha(qujCharaID slot, int32_t node, float alpha) {
  const QUJCHARACTER& c = C(slot);
  // A bad node or a slot without an object gives 0. Otherwise the value returned is the one the
  // object holds after the call.
  if (!HasObject(c) || node < 0 || node >= Gxo3DGetObjNodeCount(c.obj)) return 0.0f;
  Gxo3DSetNodeAlpha(c.obj, node, alpha);
  return Gxo3DGetObject(c.obj)->alpha[node];
}
void qujCharaSetNodeVisible(qujCharaID slot, int32_t node, uint8_t on) {
  const QUJCHARACTER& c = C(slot);
  if (HasObject(c) && node >= 0 && node < Gxo3DGetObjNodeCount(c.obj)) Gxo3DSetNodeDisp(c.obj, node, on);
}
// Falls back to the character's own position when the node does not exist, so the caller gets a
// usable point in either case.
void qujCharaGetNodePos(qujCharaID slot, int32_t node, K5WVector* out) {
  const QUJCHARACTER& c = C(slot);
  if (!HasObject(c) || node < 0 || node >= Gxo3DGetObjNodeCount(c.obj)) {
    *out = c.pos;
    return;
  }
  Gxo3DGetNodePos(c.obj, node, out);
}
int32_t qujCharaGetNodeCount(qujCharaID slot) {
  const QUJCHARACTER& c = C(slot);
  return HasObject(c) ? Gxo3DGetObjNodeCount(c.obj) : 0;
}
// If just one of the nodes exists, the result lies halfway between it and the character's
// position.
void qujCharaGetBoneMidPos(qujCharaID slot, int32_t a, int32_t b, K5WVector* out) {
  K5WVector pa, pb;
  qujCharaGetNodePos(slot, a, &pa);
  qujCharaGetNodePos(slot, b, &pb);
  *out = {(pa.x + pb.x) * 0.5f, (pa.y + pb.y) * 0.5f, (pa.z + pb.z) * 0.5f, 1.0f};
}

// ---- motions ----

void qujCharaPlayMotion(qujCharaID slot, int32_t m, uint8_t loop) {
  if (HasObject(C(slot))) Gxo3DPlayObjMotionBlend(C(slot).obj, m, loop);
}
void qujCharaPlayMotionNoBlend(qujCharaID slot, int32_t m, uint8_t loop) {
  if (HasObject(C(slot))) Gxo3DPlayObjMotion(C(slot).obj, m, loop);
}
void qujCharaSetMotionFrame(qujCharaID slot, float frame) {
  if (HasObject(C(slot))) Gxo3DSetObjMotionFrame(C(slot).obj, frame);
}
float qujCharaGetMotionFrame(qujCharaID slot) {
  return HasObject(C(slot)) ? Gxo3DGetObjMotionFrame(C(slot).obj) : 0.0f;
}
void qujCharaSetMotionLoop(qujCharaID slot, uint8_t loop) {
  if (HasObject(C(slot))) Gxo3DSetObjLoop(C(slot).obj, loop);
}
uint8_t qujCharaGetMotionLoop(qujCharaID slot) { return HasObject(C(slot)) ? Gxo3DGetObjLoop(C(slot).obj) : 0; }
int32_t qujCharaGetMotion(qujCharaID slot) { return HasObject(C(slot)) ? Gxo3DGetObjMotionID(C(slot).obj) : -1; }
uint8_t qujCharaIsMotionPlaying(qujCharaID slot) { return HasObject(C(slot)) ? Gxo3DIsObjMotionPlay(C(slot).obj) : 0; }
float qujCharaGetMotionEnd(qujCharaID slot, int32_t m) {
  const QUJCHARACTER& c = C(slot);
  if (!HasObject(c) || m < 0 || m >= Gxo3DGetObjNodeLimit()) return 0.0f;
  return Gxo3DGetObjMotionEnd(c.obj, m);
}
int32_t qujCharaGetMotionNum(qujCharaID slot) { return HasObject(C(slot)) ? Gxo3DGetObjMotionNum(C(slot).obj) : 0; }
void qujCharaSetMotionNum(qujCharaID slot, int32_t n) {
  if (HasObject(C(slot))) Gxo3DSetObjMotionNum(C(slot).obj, n);
}

namespace {
// A negative table entry means the model has no such motion; the running one then goes on.
void PlayTableMotion(qujCharaID slot, int32_t motion, uint8_t loop) {
  if (motion >= 0) qujCharaPlayMotion(slot, motion, loop);
}
}  // namespace

void qujCharaPlayIdleMotion(qujCharaID slot, uint8_t loop) {
  if (!HasObject(C(slot))) return;
  PlayTableMotion(slot, qujCharaInfoGetIdleMotion(qujCharaGetModelId(slot)), loop);
}
void qujCharaPlayTalkMotion(qujCharaID slot, uint8_t loop) {
  if (!HasObject(C(slot))) return;
  PlayTableMotion(slot, qujCharaInfoGetTalkMotion(qujCharaGetModelId(slot)), loop);
}
void qujCharaPlayExtraMotion(qujCharaID slot, uint8_t loop) {
  PlayTableMotion(slot, qujCharaInfoGetExtraMotion(qujCharaGetModelId(slot)), loop);
}

// ---- texture animations ----

void qujCharaSetBlinkAnim(qujCharaID slot, uint8_t on) { C(slot).blinkEnabled = on; }
uint8_t qujCharaGetBlinkAnim(qujCharaID slot) { return C(slot).blinkEnabled; }

namespace {
void ShowBlinkFrame(qujCharaID slot, int32_t frame) {
  QUJCHARACTER& c = C(slot);
  // Switched off first, even when nothing can be shown, because the task's random blink would
  // otherwise replace the held frame.
  c.blinkEnabled = 0;
  if (c.blinkAnim < 0 || c.blinkTexture < 0 || !HasObject(c)) {
    GxoPrintf("TA RETURN\n");
    return;
  }
  Gxo3DStopTexAnim(c.blinkAnim);
  Gxo3DSetTexAnimFrame(c.obj, c.blinkTexture, c.blinkAnim, frame);
}
void ShowTalkFrame(qujCharaID slot, int32_t frame) {
  QUJCHARACTER& c = C(slot);
  if (c.talkAnim < 0) return;
  // Stops the running animation before the frame is set, so that it does not overwrite it.
  qujCharaSetTalkAnim(slot, 0);
  if (c.talkTexture >= 0 && HasObject(c)) Gxo3DSetTexAnimFrame(c.obj, c.talkTexture, c.talkAnim, frame);
}
}  // namespace

void qujCharaShowBlinkFrame1(qujCharaID slot) { ShowBlinkFrame(slot, 1); }
void qujCharaShowBlinkFrame0(qujCharaID slot) { ShowBlinkFrame(slot, 0); }

// Without an animation, a texture or an object the talking flag keeps its value, so the flag never
// claims an animation that was not started.
void qujCharaSetTalkAnim(qujCharaID slot, uint8_t on) {
  QUJCHARACTER& c = C(slot);
  if (c.talkAnim < 0 || c.talkTexture < 0 || !HasObject(c)) return;
  c.talking = on;
  if (on)
    Gxo3DPlayTexAnim(c.obj, c.talkTexture, c.talkAnim, 1, 0.2f);
  else
    Gxo3DStopTexAnim(c.talkAnim);
}
uint8_t qujCharaGetTalkAnim(qujCharaID slot) { return C(slot).talking; }
void qujCharaShowTalkFrame1(qujCharaID slot) { ShowTalkFrame(slot, 1); }
void qujCharaShowTalkFrame0(qujCharaID slot) { ShowTalkFrame(slot, 0); }

// ---- collision ----

float qujCharaGetCollisionRadius(qujCharaID slot) {
  const QUJCHARACTER& c = C(slot);
  // Slot -1 must not count as the player, even while the player has no slot.
  const bool player = slot == qujPlayerGetCharaSlot() && slot >= 0;
  if (!player && !c.visible) return 0.0f;
  // On the second island these models can be walked through, as a radius of 0 takes a character
  // out of all collision tests.
  if (!player && qujIsSecondIsland()) {
    const int32_t model = qujCharaGetModelId(slot);
    if (model == 257 || (model >= 367 && model <= 414)) return 0.0f;
  }
  // Half the model's size times its x scale: size 40 at scale 1 gives a radius of 20.
  return c.size * 0.5f * c.scale.x;
}

// Shortens the way along the unit direction u to the first character in it. On a hit, allowed
// holds the distance that remains and centreOut the position of the character that was hit;
// without one both stay as they were.
int32_t qujCharaSweepCharacters(qujCharaID self, const K5WVector* origin, const K5WVector* u, float* allowed,
                                K5WVector* centreOut, float r) {
  if (r <= 0.0f || *allowed <= kEpsilon) return 0;
  K5WVector d = {u->x * *allowed, u->y * *allowed, u->z * *allowed, 0.0f};
  int32_t result = 0;
  for (qujCharaID i = 0; i < QUJ_CHARA_MAX; i++) {
    if (i == self || !C(i).used) continue;
    const float ri = qujCharaGetCollisionRadius(i);
    if (ri <= 0.0f) continue;
    const QUJCHARACTER& other = C(i);
    K5WVector p = other.pos;
    // Levelled with the mover, so a difference in height affects neither the direction nor the
    // overlap test.
    p.y = origin->y;
    const K5WVector to = Sub3(p, *origin);
    const float c = Len3(to);
    // Characters behind the mover or exactly on its spot do not block, which lets two overlapping
    // characters walk apart.
    if (c <= kEpsilon || Dot3(*u, to) / c <= kEpsilon) continue;
    // The sum of the radii plus a gap of 0.1: two characters of radius 20 stop 40.1 apart. When
    // they are already closer, the move is cut to nothing.
    const float radius = ri + r + 0.1f;
    if (c <= radius) {
      *centreOut = other.pos;
      *allowed = 0.0f;
      return 1;
    }
    // An upright cylinder. With ri = 20 it starts 20 units below the other's position and reaches
    // 140 units up from there, to 120 above it.
    const K5WVector base = {other.pos.x, other.pos.y + ri, other.pos.z, radius};
    const K5WVector axis = {0.0f, -7.0f * ri, 0.0f, 0.0f};
    float t0 = 0.0f, t1 = 0.0f;
    if (K5WCollision__SegmentCylinder(origin, &d, &base, &axis, &t0, &t1) == 0) continue;
    // The entry point can lie before the start of the way, so it is held between 0 and 1.
    const float t = std::fmin(std::fmax(t0, 0.0f), 1.0f);
    *centreOut = other.pos;
    result = 1;
    *allowed *= t;
    if (*allowed <= kEpsilon) {
      *allowed = 0.0f;
      return 1;
    }
    // Later characters are tested against the shortened way, so the nearest one wins whatever the
    // slot order. A way of 10 hit at 0.4 leaves 4 for the rest.
    d = {u->x * *allowed, u->y * *allowed, u->z * *allowed, 0.0f};
  }
  return result;
}

// Works like the character sweep, but on the collision circles of the map objects and only in the
// horizontal plane.
int32_t qujCharaSweepObjects(const K5WVector* origin, const K5WVector* u, float* allowed, K5WVector* centreOut,
                             float r) {
  if (r <= 0.0f || *allowed <= kEpsilon) return 0;
  K5WVector d = {u->x * *allowed, 0.0f, u->z * *allowed, 0.0f};
  int32_t result = 0;
  for (int32_t i = 0; i < QUJ_OBJECT_MAX; i++) {
    K5WVector pos;
    const float ri = qujObjectGetCollisionCircle(i, &pos);
    // A radius of 0 marks an object that does not block, or an empty place.
    if (ri <= 0.0f) continue;
    K5WVector p = pos;
    p.y = origin->y;
    const K5WVector to = Sub3(p, *origin);
    const float c = Len3(to);
    if (c <= kEpsilon || Dot3(*u, to) / c <= kEpsilon) continue;
    const float radius = ri + r + 0.1f;
    if (c <= radius) {
      *centreOut = pos;
      *allowed = 0.0f;
      return 1;
    }
    // Set at the mover's height, so that the sphere test compares the circles alone, whatever
    // height the object stands at.
    const K5WVector sphere = {p.x, p.y, p.z, radius};
    float t0 = 0.0f, t1 = 0.0f;
    if (K5WCollision__SegmentSphere(origin, &d, &sphere, &t0, &t1) == 0) continue;
    const float t = std::fmin(std::fmax(t0, 0.0f), 1.0f);
    *centreOut = pos;
    result = 1;
    *allowed *= t;
    if (*allowed <= kEpsilon) {
      *allowed = 0.0f;
      return 1;
    }
    d = {u->x * *allowed, 0.0f, u->z * *allowed, 0.0f};
  }
  return result;
}

// Tests the way against an object's mesh in up to three queries: a sweep from the start, for a
// short way another from its end, for a long way a resting sphere at the start. On contact it
// gives the shortened way, the normal and the push that qujCharaSlideWall takes off along that
// normal.
int32_t qujCharaSweepMeshOf(int32_t object, const K5WVector* origin, const K5WVector* u, float* allowed,
                            K5WVector* normalOut, float* pushOut, float r) {
  if (r <= 0.0f || *allowed <= kEpsilon || object < 0 || Gxo3DGetObjCollision(object) == nullptr) return 0;
  const K5WVector d = {u->x * *allowed, u->y * *allowed, u->z * *allowed, 0.0f};
  const K5WVector e = Along(*origin, *u, *allowed);
  const K5WRay swept = {{origin->x, origin->y, origin->z, r}, d};
  const Contacts first = QueryMesh(object, swept, true);
  for (const Contact* c : {&first.face, &first.other}) {
    if (!c->found) continue;
    K5WVector n, p;
    PlaceContact(object, *c, &n, &p);
    const float un = Dot3(*u, n);
    const K5WVector v3 = Sub3(p, *origin);
    const float v = c == &first.face ? FaceDepth(un, Dot3(*u, v3), c->point.w, r) : Dot3(n, v3);
    // The push is the overlap that remains at the end of the way. With r = 20, depth 18, way 4 and
    // un = 1 it is 20.1 - 18 + 4 = 6.1. When moving against the normal, the contact counts only if
    // the way is too short to leave the overlap: 1 unit is, 4 units are not.
    if (un >= 0.0f || -(*allowed * un) < (r + 0.1f) - v) {
      *pushOut = (r + 0.1f) - v + *allowed * un;
      *allowed = 0.0f;
      *normalOut = n;
      return 1;
    }
  }
  // A way shorter than the radius is swept once more from its end, to notice a surface just ahead.
  // If that finds nothing, the result is no contact and the last query is not run.
  if (*allowed < r) {
    const K5WRay again = {{e.x, e.y, e.z, r}, d};
    const Contacts second = QueryMesh(object, again, true);
    const Contact* c = second.face.found ? &second.face : second.other.found ? &second.other : nullptr;
    if (c == nullptr) return 0;
    K5WVector n, p;
    PlaceContact(object, *c, &n, &p);
    const float un = Dot3(*u, n);
    const K5WVector v3 = Sub3(p, e);
    const float v = c == &second.face ? FaceDepth(un, Dot3(*u, v3), c->point.w, r) : Dot3(n, v3);
    *pushOut = (r + 0.1f) - v;
    *normalOut = n;
    // Takes back as much of the way as the push needs along the direction: way 4, depth 18 from
    // the end, r = 20 and un = 1 give a push of 2.1 and leave 1.9. Dividing by un requires it to
    // be clearly above 0.
    if (un < 0.0f || std::fabs(un) <= kEpsilon || *allowed <= *pushOut / un)
      *allowed = 0.0f;
    else
      *allowed -= *pushOut / un;
    return 1;
  }
  // The direction is zero, so this asks only what the sphere touches while standing at the start.
  const K5WRay sphere = {{origin->x, origin->y, origin->z, r}, {0.0f, 0.0f, 0.0f, 0.0f}};
  const Contacts overlap = QueryMesh(object, sphere, false);
  for (const Contact* c : {&overlap.face, &overlap.other}) {
    if (!c->found) continue;
    K5WVector n, p;
    PlaceContact(object, *c, &n, &p);
    const float un = Dot3(*u, n);
    // Contacts that the mover leaves, slides along or has behind it are passed over.
    if (un <= kEpsilon || Dot3(*u, Sub3(p, *origin)) < 0.0f) continue;
    // Here w is the share of the way up to the contact: way 30 with w = 0.5 is cut to 15, and with
    // un = 1 a face gives a push of 15 + 0.1.
    float cut = *allowed * c->point.w;
    if (cut <= kEpsilon) cut = 0.0f;
    const float rest = cut == 0.0f ? *allowed : *allowed - cut;
    if (c == &overlap.face)
      *pushOut = rest * un + 0.1f;
    else
      *pushOut = rest * un + 0.1f + (r - Dot3(n, Sub3(Along(*origin, *u, cut), p)));
    *normalOut = n;
    *allowed = cut;
    return 1;
  }
  return 0;
}

// The same test against the field's wall object. A negative object id there means no contact.
int32_t qujCharaSweepMesh(const K5WVector* origin, const K5WVector* u, float* allowed, K5WVector* normalOut,
                          float* pushOut, float r) {
  return qujCharaSweepMeshOf(qujFieldGetObject(QUJ_FIELD_OBJ_WALL_COLLISION), origin, u, allowed, normalOut, pushOut,
                             r);
}

namespace {
// The displacement Q - origin as direction and length.
void SetMove(const K5WVector* origin, const K5WVector& q, K5WVector* u, float* allowed) {
  const K5WVector d = Sub3(q, *origin);
  const float len = Len3(d);
  // With no distance left there is no direction to compute, so u keeps its old value and only the
  // length becomes 0.
  if (len <= kEpsilon) {
    *allowed = 0.0f;
    return;
  }
  *allowed = len;
  *u = {d.x / len, d.y / len, d.z / len, 0.0f};
}
}  // namespace

// Replaces a blocked move by one that passes round the obstacle. The part of the remaining way
// that points into the obstacle is removed, and the rest runs along its edge.
void qujCharaSlideAround(const K5WVector* origin, K5WVector* u, float* allowed, const K5WVector* centre, float full) {
  // Acts only when the sweep shortened the way; full is its length before the sweep.
  if (full <= kEpsilon || full <= *allowed) return;
  const K5WVector contact = Along(*origin, *u, *allowed);
  K5WVector n = {contact.x - centre->x, 0.0f, contact.z - centre->z, 0.0f};
  // At the very centre there is no outward direction, so the shortened move is kept.
  if (std::fabs(n.x) <= kEpsilon && std::fabs(n.z) <= kEpsilon) return;
  const float len = Len3(n);
  n = {n.x / len, 0.0f, n.z / len, 0.0f};
  const float rest = full - *allowed;
  K5WVector q = Along(contact, *u, rest);
  K5WVector back = {-u->x * rest, 0.0f, -u->z * rest, 0.0f};
  // With u = (1, 0, 0), 10 units left and n = (-0.6, 0, 0.8), k is 6. The rest of the way then
  // becomes (6.4, 0, 4.8), which is at right angles to n.
  const float k = Dot3(n, back);
  q.x += n.x * k;
  q.z += n.z * k;
  SetMove(origin, q, u, allowed);
}

void qujCharaSlideWall(const K5WVector* origin, K5WVector* u, float* allowed, const K5WVector* n, float full,
                       float push) {
  if (full <= kEpsilon || full <= *allowed) return;
  // Takes the full move first and then backs off along the normal: a way of 4 straight at a wall
  // with push 6.1 ends 2.1 behind the start, so a depth of 18 becomes 20.1.
  K5WVector q = Along(*origin, *u, full);
  q.x -= n->x * push;
  q.y -= n->y * push;
  q.z -= n->z * push;
  SetMove(origin, q, u, allowed);
}

void qujCharaGetBodySphere(qujCharaID slot, K5WVector* out) {
  const QUJCHARACTER& c = C(slot);
  // Only index 0 selects the table. Otherwise the result is the character's position with radius
  // 0, held in w.
  if (c.bodySphere != 0 || !HasObject(c)) {
    *out = {c.pos.x, c.pos.y, c.pos.z, 0.0f};
    return;
  }
  const QUJBODYSPHERE& s = qujBodySphereTable[0];
  K5WVector off = s.offset;
  // With w = 0 the matrix turns and scales the offset without moving it; the position is added
  // afterwards.
  off.w = 0.0f;
  K5WVector turned;
  K5WMatrix__TransformVector(&turned, Gxo3DGetObjMatrix(c.obj), &off);
  *out = {c.pos.x + turned.x, c.pos.y + turned.y, c.pos.z + turned.z, s.radius};
}

void qujCharaPlaceBodySphere(qujCharaID slot) {
  K5WVector sphere;
  qujCharaGetBodySphere(slot, &sphere);
  if (C(slot).bodySphere == 0) Gxo3DEntrySphere(&sphere, sphere.w);
}

void qujCharaDebugPrint(qujCharaID slot) {
  const QUJCHARACTER& c = C(slot);
  GxoPrintfLine("ID %d", static_cast<int>(slot));
  if (!c.used) {
    GxoPrintfLine("NO USE");
    return;
  }
  const char* name = qujCharaInfoGetName(qujCharaGetModelId(slot));
  GxoPrintfLine("name %s", name ? name : "");
  auto line = [](const char* label, const K5WVector& v) {
    GxoPrintfLine("%s %2.2f %2.2f %2.2f", label, double(v.x), double(v.y), double(v.z));
  };
  line("  Trs", c.pos);
  line("ToTrs", c.targetPos);
  line("  Rot", c.rot);
  line("ToRot", c.targetRot);
  line("  Scl", c.scale);
  line("ToScl", c.targetScale);
  GxoPrintfLine("ToTrs %d", c.moving);
  GxoPrintfLine("ToRot %d", c.turning);
  GxoPrintfLine("ToScl %d", c.scaling);
  GxoPrintfLine("fVelocityTrs %2.2f", double(c.moveSpeed));
  GxoPrintfLine("fVelocityRot %2.2f", double(c.turnSpeed));
  GxoPrintfLine("fVelocityScl %2.2f", double(c.scaleSpeed));
  GxoPrintfLine("Shadow %2.2f", double(c.shadow));
  GxoPrintfLine("Visible %d", c.visible);
}

// ---- the task ----

uint8_t qujCharaGetCollisionSwitch() { return collisionSwitch; }

void qujCharaTaskInit() {
  // Runs at the start of a mode and clears the unused records and those without the keep flag.
  // Kept characters go on with their record as it is.
  for (qujCharaID i = 0; i < QUJ_CHARA_MAX; i++)
    if (!C(i).used || !C(i).keep) Reset(C(i));
  if (GxoGetMode() == KM_MODE_FIELD) collisionSwitch = 1;
  if (GxoGetMode() == KM_MODE_FIELD_PLAIN) collisionSwitch = 0;
}

void qujCharaTaskExit() {}

namespace {

void MoveStep(QUJCHARACTER& c, K5WVector& pos, const K5WVector& target) {
  // Splits the speed between x and z by direction, so that diagonal walking is no faster: 30 and
  // 40 units away at speed 5 gives steps of 3 and 4.
  const float h = std::atan2(pos.x - target.x, pos.z - target.z);
  // Within one unit the coordinate snaps to the target. The exact comparison below depends on such
  // a hit.
  if (std::fabs(pos.x - target.x) <= 1.0f) pos.x = target.x;
  pos.x = StepToward(pos.x, target.x, c.moveSpeed * std::fabs(std::sin(h)));
  if (std::fabs(pos.z - target.z) <= 1.0f) pos.z = target.z;
  pos.z = StepToward(pos.z, target.z, c.moveSpeed * std::fabs(std::cos(h)));
  // Height counts for the arrival only when the character does not follow the ground, since the
  // ground sets y otherwise.
  bool done = pos.x == target.x && pos.z == target.z;
  if (!c.groundFollow) {
    if (std::fabs(pos.y - target.y) * 180.0f / kPi <= 1.0f) pos.y = target.y;
    pos.y = StepToward(pos.y, target.y, c.moveSpeed);
    done = done && pos.y == target.y;
  }
  if (done) c.moving = 0;
}

void TurnStep(QUJCHARACTER& c, K5WVector& rot, const K5WVector& target) {
  float* r[3] = {&rot.x, &rot.y, &rot.z};
  const float t[3] = {target.x, target.y, target.z};
  bool done = true;
  for (int k = 0; k < 3; k++) {
    // Within one step of the target the angle snaps to it, so it cannot swing back and forth. From
    // 0 to 30 degrees at speed 12 it goes 12, 24, 30. The speed is in degrees, the angles in
    // radians.
    if (std::fabs(*r[k] - t[k]) * 180.0f / kPi <= c.turnSpeed) *r[k] = t[k];
    if (*r[k] != t[k]) {
      *r[k] += c.turnSpeed * kPi / 180.0f * static_cast<float>(Gxo3DTurnSign(*r[k], t[k]));
      done = false;
    }
  }
  // Cleared once all three axes have arrived in the same update.
  if (done) c.turning = 0;
}

void ScaleStep(QUJCHARACTER& c, K5WVector& s, const K5WVector& target) {
  // Each axis runs at the same speed, so axes with different distances arrive at different times;
  // the flag falls with the last.
  s.x = StepToward(s.x, target.x, c.scaleSpeed);
  s.y = StepToward(s.y, target.y, c.scaleSpeed);
  s.z = StepToward(s.z, target.z, c.scaleSpeed);
  if (s.x == target.x && s.y == target.y && s.z == target.z) c.scaling = 0;
}

void Collide(qujCharaID slot, QUJCHARACTER& c, K5WVector& pos) {
  // The record still holds the position before the step, as UpdateSlot writes back only after the
  // collision.
  const K5WVector old = c.pos;
  const K5WVector d = Sub3(pos, old);
  const float full = Len3(d);
  // A character that did not move is not tested, so standing inside another one does not push it
  // out.
  if (full <= kEpsilon) return;
  const float r = qujCharaGetCollisionRadius(slot);
  K5WVector u = {d.x / full, d.y / full, d.z / full, 0.0f};
  float allowed = full;
  K5WVector wallNormal{}, centre{};
  float push = 0.0f;
  const bool wall = qujFieldGetObject(QUJ_FIELD_OBJ_WALL_COLLISION) >= 0;
  // The three sweeps share the allowed length, so each one tests only what the earlier ones left.
  // The walls go first.
  const int32_t mesh = wall ? qujCharaSweepMesh(&old, &u, &allowed, &wallNormal, &push, r) : 0;
  const int32_t chars = qujCharaSweepCharacters(slot, &old, &u, &allowed, &centre, r);
  const int32_t objs = qujCharaSweepObjects(&old, &u, &allowed, &centre, r);
  if (!(mesh || chars || objs)) return;
  c.collided = 1;
  // A hit on a character or object decides the slide even when a wall was hit too. The centre is
  // that of the last sweep with a hit, so an object takes precedence over a character.
  if (chars || objs)
    qujCharaSlideAround(&old, &u, &allowed, &centre, full);
  else
    qujCharaSlideWall(&old, &u, &allowed, &wallNormal, full, push);
  // The slide leads in a new direction that has not been tested yet, so all sweeps run again. They
  // can only shorten it now; there is no second slide.
  if (wall) qujCharaSweepMesh(&old, &u, &allowed, &wallNormal, &push, r);
  qujCharaSweepCharacters(slot, &old, &u, &allowed, &centre, r);
  qujCharaSweepObjects(&old, &u, &allowed, &centre, r);
  pos = Along(old, u, allowed);
  pos.w = 1.0f;
}

void UpdateSlot(qujCharaID slot, QUJCHARACTER& c) {
  // Works on copies and stores them at the end, because Collide needs the old position in the
  // record while the new one is being formed.
  K5WVector pos = c.pos, target = c.targetPos, rot = c.rot, targetRot = c.targetRot;
  K5WVector scale = c.scale, targetScale = c.targetScale;
  pos.w = rot.w = scale.w = 1.0f;
  // Both angles are brought into one range before they are compared in TurnStep; otherwise equal
  // directions a full turn apart would count as different.
  Gxo3DWrapAngles(&rot, &rot);
  Gxo3DWrapAngles(&targetRot, &targetRot);
  if (c.moving) MoveStep(c, pos, target);
  if (c.turning) TurnStep(c, rot, targetRot);
  if (c.scaling) ScaleStep(c, scale, targetScale);
  // Cleared at every update, so the flag speaks of the latest step only.
  c.collided = 0;
  const bool colliding = collisionSwitch == 1 && c.size > 0.0f;
  // Walls and characters stop the move only while the field's debugFlag is set as well. A size of
  // 0 exempts a character.
  if (colliding && qujFieldGetState()->debugFlag) Collide(slot, c, pos);
  const int32_t ground = qujFieldGetObject(QUJ_FIELD_OBJ_GROUND_COLLISION);
  // Comes after the collision, so that the height is taken under the position finally reached. As
  // y grows downward, taking off 2 lifts the character slightly above the ground.
  if (c.groundFollow && ground >= 0) {
    K5WVector hit;
    Gxo3DGetObjCollisionY(ground, &hit, &pos);
    pos.y = hit.y;
    if (colliding) pos.y -= 2.0f;
  }
  c.pos = pos;
  c.targetPos = target;
  c.rot = rot;
  c.targetRot = targetRot;
  c.scale = scale;
  c.targetScale = targetScale;
  // The object receives the same values as the record, so that drawing and game logic agree within
  // the frame.
  if (HasObject(c)) {
    Gxo3DSetObjTrs(c.obj, &pos);
    Gxo3DSetObjRot(c.obj, &rot);
    Gxo3DSetObjScl(c.obj, &scale);
  }
  if (qujDebugIsCollisionDisp()) Gxo3DEntrySphere(&pos, qujCharaGetCollisionRadius(slot));
  if (!qujIsIndoorMap() && c.shadow >= 0) {
    Gxo3DSetShadowOffset(c.shadow, -1.0f);
    Gxo3DSetShadowPos(c.shadow, &pos);
    Gxo3DSetShadowDisp(c.shadow, c.visible);
  }
}

}  // namespace

void qujCharaTaskFrame() {
  if (GxoGetMode() == KM_MODE_STAFFROLL) return;
  // In slot order: a later character collides with the position an earlier one has already reached
  // in this frame.
  for (qujCharaID i = 0; i < QUJ_CHARA_MAX; i++) {
    QUJCHARACTER& c = C(i);
    if (!c.used) continue;
    if (!c.noUpdate) UpdateSlot(i, c);
    // On map 5 the characters still move, but blinking, the stopping of talk animations and the
    // signboard lift are left out.
    if (kmwemGetPlayerMapID() == 5) continue;
    // A chance of 1 in 48 per frame makes each character blink at irregular times, on average once
    // in 48 frames.
    if (c.blinkAnim >= 0 && c.blinkEnabled && HasObject(c) && rand() % 48 == 0)
      Gxo3DPlayTexAnim(c.obj, c.blinkTexture, c.blinkAnim, 0, 0.3f);
    if (c.talkAnim >= 0 && !c.talking) Gxo3DStopTexAnim(c.talkAnim);
    if (!c.noUpdate) {
      int32_t cx, cz;
      qujWorldToGrid(&c.pos, &cx, &cz);
      if (qujObjectFindSignboardAtCell(cx, cz) >= 0) {
        // Lifts a character that stands on a signboard's cell. For one that follows the ground,
        // the next update takes y from the ground again, so the lift does not add up. The object
        // has already been placed by UpdateSlot and must be moved again.
        c.pos.y -= 4.3f;
        if (HasObject(c)) Gxo3DSetObjTrs(c.obj, &c.pos);
      }
    }
  }
}
