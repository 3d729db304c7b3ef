// Co-op partner avatars: three character slots per partner and their label anchors on the screen.
#include "game/coop/qujLanAvatar.h"

#include <cmath>
#include <cstdint>

#include "game/field/qujModelInfo.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo3d/Gxo3D.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/kmGameImport.h"
#include "k5w/K5WCamera.h"
#include "k5w/K5WRenderStage.h"

// Shows each co-op partner as up to three characters, a body and two outfit parts, held in one
// slot of this table. Position, turning and speed go to the body alone, and qujLanAvatarSyncParts
// then copies the body's transform to the outfits, so it has to run after the body has moved.
// qujLanAvatarProject stores the screen place of every used avatar and of the own player's anchor,
// and the screen getters only read what it stored last. A part that could not be registered stays
// at -1 and is passed over.
qujLanAvatar qujLanAvatarTable[QUJ_LAN_AVATARS];

namespace {

constexpr int32_t kSection = 6;              // the map's memory section: every field change gives it back
constexpr int32_t kLoadMode = 2;             // character load mode of the ad-hoc partner avatars
constexpr int32_t kBoneA = 32, kBoneB = 33;  // the hands: the held item sits between them

// Rows are found by their position, which is the psychology type, so their order must not change.
struct PsyType {
  const char* name;
  int32_t body;
};

// clang-format off
const PsyType kPsyTypes[QUJ_LAN_PSY_TYPES] = {
    {"オバケ", 382},     {"ペンギン", 370}, {"ヒヨコ", 377}, {"ウシ", 379},   {"カボチャ", 384},
    {"地蔵", 385},       {"イヌ", 371},     {"ワニ", 369},   {"ブタ", 367},   {"カッパ", 381},
    {"ハムスター", 376}, {"アザラシ", 378}, {"ネコ", 374},   {"さる", 368},   {"茶碗", 383},
    {"トラ", 386},       {"パンダ", 380},   {"ウサギ", 373}, {"カエル", 375}, {"宇宙人", 372}};
// clang-format on

struct OwnAnchor {
  K5WVector pos;
  int32_t screenX, screenY;
  uint8_t inFront;
};
OwnAnchor gOwn{};

// The gate for most calls below: an index out of range and a free slot both give null, so callers
// need only one test.
qujLanAvatar* Used(int32_t index) {
  if (index < 0 || index >= QUJ_LAN_AVATARS || !qujLanAvatarTable[index].used) return nullptr;
  return &qujLanAvatarTable[index];
}

qujCharaID Register(int32_t model) {
  const QUJMODELINFO* row = qujGetModelInfo(model);
  // An unknown model costs only its own part; the rest of the avatar still works.
  if (row == nullptr) return -1;
  return qujCharaRegistEx(row, GXO_MEM_SECTION, kSection, kLoadMode);
}

void Free(qujLanAvatar& a) {
  // Zeroed handles would pass the >= 0 tests as character 0, so they are set to -1. The characters
  // themselves are not released here, and the label height goes back to 0 as well.
  a = qujLanAvatar{};
  a.body = a.upper = a.lower = -1;
}

template <typename F>
void EachPart(const qujLanAvatar& a, F f) {
  for (qujCharaID c : {a.body, a.upper, a.lower})
    if (c >= 0) f(c);
}

// Screen x and y of a world point and whether it lies in front of the camera. A float outside the
// 32-bit range, or not a number, gives 0 rather than an undefined conversion.
int32_t ToScreen(float f) {
  // 2147483648 is exact as a float while the largest 32-bit integer is not, so the upper limit is
  // tested with >= against it.
  if (!std::isfinite(f) || f <= -2147483648.0f || f >= 2147483648.0f) return 0;
  return (int32_t)f;
}

void Project(const K5WCamera* camera, const K5WVector& eye, const K5WVector& forward, const K5WVector& p, int32_t* x,
             int32_t* y, uint8_t* inFront) {
  K5WVector v, q, s;
  K5WMatrix__TransformVector(&v, K5WCamera__GetView(camera), &p);
  K5WMatrix__TransformVector(&q, K5WCamera__GetVisibleProjection(camera), &v);
  K5WMatrix__TransformVector(&s, K5WCamera__GetVisibleViewport(camera), &q);
  // The perspective division. With w = 0 it would give infinities, so the values stay undivided.
  if (s.w != 0.0f) {
    s.x /= s.w;
    s.y /= s.w;
  }
  *x = ToScreen(s.x);
  *y = ToScreen(s.y);
  // Points behind the camera also get screen coordinates from the division, so the side is tested
  // apart: the offset from the eye must reach more than 0.01 along the view direction.
  const K5WVector d{p.x - eye.x, p.y - eye.y, p.z - eye.z, 0.0f};
  *inFront = K5WVector__Dot3(&forward, &d) > 0.01f ? 1 : 0;
}

}  // namespace

const char* qujLanPsyTypeName(int32_t type) {
  return type >= 0 && type < QUJ_LAN_PSY_TYPES ? kPsyTypes[type].name : "";
}

// A type outside the table gives -1, where an index without the test would read past its end.
int32_t qujLanPsyTypeBody(int32_t type) { return type >= 0 && type < QUJ_LAN_PSY_TYPES ? kPsyTypes[type].body : -1; }

// Forgets all slots without releasing their characters, so avatars still in use have to be
// released before it.
void qujLanAvatarInit() {
  for (qujLanAvatar& a : qujLanAvatarTable) Free(a);
  gOwn = OwnAnchor{};
}

void qujLanAvatarCreate(int32_t index, int32_t body, int32_t upper, int32_t lower) {
  if (index < 0 || index >= QUJ_LAN_AVATARS) return;
  qujLanAvatar& a = qujLanAvatarTable[index];
  // Overwriting the handles of a used slot would lose its characters. This release also clears the
  // label height, so set the height after creating.
  if (a.used) qujLanAvatarRelease(index);
  // The slot counts as used even if no part can be registered; the getters then fall back to their
  // defaults.
  a.used = 1;
  a.body = Register(body);
  a.upper = Register(upper);
  a.lower = Register(lower);
  // The outfits follow the body through qujLanAvatarSyncParts, not through the character task.
  if (a.upper >= 0) qujCharaSetNoUpdate(a.upper, 1);
  if (a.lower >= 0) qujCharaSetNoUpdate(a.lower, 1);
}

// Does not ask whether the characters are ready to go: that is the question qujLanAvatarCanRelease
// answers beforehand. A second call finds the slot free and does nothing.
void qujLanAvatarRelease(int32_t index) {
  qujLanAvatar* a = Used(index);
  if (a == nullptr) return;
  EachPart(*a, [](qujCharaID c) { qujCharaRelease(c); });
  Free(*a);
  GxoPrintf("[LANNPC] delete. \n");
}

int32_t qujLanAvatarCanRelease(int32_t index) {
  const qujLanAvatar* a = Used(index);
  // A free slot has nothing to wait for, so it counts as releasable.
  if (a == nullptr) return 1;
  // One part that is not ready is enough to turn the answer to 0.
  int32_t can = 1;
  EachPart(*a, [&can](qujCharaID c) {
    if (!qujCharaCanRelease(c)) can = 0;
  });
  return can;
}

void qujLanAvatarSetVisible(int32_t index, uint8_t visible) {
  if (const qujLanAvatar* a = Used(index)) EachPart(*a, [visible](qujCharaID c) { qujCharaSetVisible(c, visible); });
}

void qujLanAvatarPlayMotion(int32_t index, int32_t motion, uint8_t loop) {
  // Unlike position and turning, a motion goes to every part, because qujLanAvatarSyncParts copies
  // only the object transform and the outfits would otherwise not move with the body.
  if (const qujLanAvatar* a = Used(index))
    EachPart(*a, [motion, loop](qujCharaID c) { qujCharaPlayMotion(c, motion, loop); });
}

uint8_t qujLanAvatarIsUsed(int32_t index) { return Used(index) ? 1 : 0; }

// Without a body the origin comes back, which looks like a real position; qujLanAvatarIsUsed tells
// whether the slot is taken.
void qujLanAvatarGetPos(int32_t index, K5WVector* out) {
  const qujLanAvatar* a = Used(index);
  if (a && a->body >= 0)
    qujCharaGetPos(a->body, out);
  else
    *out = K5WVector{0.0f, 0.0f, 0.0f, 1.0f};
}

void qujLanAvatarSetPos(int32_t index, const K5WVector* pos) {
  const qujLanAvatar* a = Used(index);
  // The outfits are left behind until the next qujLanAvatarSyncParts.
  if (a && a->body >= 0) qujCharaSetPos(a->body, pos);
}

void qujLanAvatarMoveTo(int32_t index, const K5WVector* pos) {
  const qujLanAvatar* a = Used(index);
  if (a && a->body >= 0) qujCharaMoveTo(a->body, pos);
}

void qujLanAvatarTurnTo(int32_t index, const K5WVector* rot) {
  const qujLanAvatar* a = Used(index);
  if (a && a->body >= 0) qujCharaTurnTo(a->body, rot);
}

void qujLanAvatarSetMoveSpeed(int32_t index, float speed) {
  const qujLanAvatar* a = Used(index);
  if (a && a->body >= 0) qujCharaSetMoveSpeed(a->body, speed);
}

int32_t qujLanAvatarGetMotion(int32_t index) {
  const qujLanAvatar* a = Used(index);
  return a && a->body >= 0 ? qujCharaGetMotion(a->body) : -1;
}

void qujLanAvatarGetBoneMidPos(int32_t index, K5WVector* out) {
  const qujLanAvatar* a = Used(index);
  if (a && a->body >= 0)
    qujCharaGetBoneMidPos(a->body, kBoneA, kBoneB, out);
  else
    *out = K5WVector{0.0f, 0.0f, 0.0f, 1.0f};
}

void qujLanAvatarSetLabelHeight(int32_t index, float height) {
  // Works on a free slot too, and the height survives a creation there.
  if (index >= 0 && index < QUJ_LAN_AVATARS) qujLanAvatarTable[index].labelHeight = height;
}

float qujLanAvatarGetLabelHeight(int32_t index) {
  return index >= 0 && index < QUJ_LAN_AVATARS ? qujLanAvatarTable[index].labelHeight : 0.0f;
}

int32_t qujLanAvatarGetScreenPos(int32_t index, int32_t* x, int32_t* y) {
  const qujLanAvatar* a = Used(index);
  // x and y are written in this case as well, so the caller never reads them unset.
  if (a == nullptr) {
    *x = *y = 0;
    return 0;
  }
  *x = a->screenX - QUJ_LAN_SCREEN_X0;
  *y = a->screenY - QUJ_LAN_SCREEN_Y0;
  // 0 until the first projection after creation, so a new avatar's label can be held back by this
  // result.
  return a->inFront;
}

// The point is used as it is: no label height is taken off for the own player, and its w is
// replaced at projection.
void qujLanSetOwnAnchor(const K5WVector* pos) { gOwn.pos = *pos; }

int32_t qujLanGetOwnScreenPos(int32_t* x, int32_t* y) {
  *x = gOwn.screenX - QUJ_LAN_SCREEN_X0;
  *y = gOwn.screenY - QUJ_LAN_SCREEN_Y0;
  return gOwn.inFront;
}

void qujLanAvatarSyncParts() {
  for (const qujLanAvatar& a : qujLanAvatarTable) {
    if (!a.used || a.body < 0) continue;
    const int32_t obj = qujCharaGet(a.body)->obj;
    // A character without an object has no transform to copy; its outfits keep theirs until it has
    // one.
    if (obj < 0) continue;
    K5WVector rot, trs, scl;
    Gxo3DGetObjRot(obj, &rot);
    Gxo3DGetObjTrs(obj, &trs);
    Gxo3DGetObjScl(obj, &scl);
    // Rotation, translation and scale are all copied, so each outfit's object sits exactly on the
    // body's.
    for (qujCharaID part : {a.upper, a.lower}) {
      if (part < 0) continue;
      const int32_t o = qujCharaGet(part)->obj;
      if (o < 0) continue;
      Gxo3DSetObjRot(o, &rot);
      Gxo3DSetObjTrs(o, &trs);
      Gxo3DSetObjScl(o, &scl);
    }
  }
}

void qujLanAvatarProject() {
  // Outside the field, or without a camera, nothing is computed and the getters keep giving the
  // last results.
  if (GxoGetMode() != KM_MODE_FIELD) return;
  const K5WRenderStage* stage = Gxo3DGetStage(0);
  if (stage == nullptr || stage->camera == nullptr) return;
  K5WVector eye, forward;
  Gxo3DGetCameraPos(&eye);
  Gxo3DGetCameraDir(&forward);
  for (qujLanAvatar& a : qujLanAvatarTable) {
    if (!a.used) continue;
    K5WVector p{0.0f, 0.0f, 0.0f, 1.0f};
    if (a.body >= 0) qujCharaGetPos(a.body, &p);
    p.y -= a.labelHeight;  // world y grows downward: the anchor lies above the body
    // Reading the body's position overwrote w, and the camera's translation takes full effect only
    // with w = 1.
    p.w = 1.0f;
    Project(stage->camera, eye, forward, p, &a.screenX, &a.screenY, &a.inFront);
  }
  K5WVector p = gOwn.pos;
  p.w = 1.0f;
  Project(stage->camera, eye, forward, p, &gOwn.screenX, &gOwn.screenY, &gOwn.inFront);
}
