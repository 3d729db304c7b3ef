// The mini-event helpers.
#include "game/events/bixUtil.h"

#include <cmath>
#include <cstdio>
#include <iterator>

#include "game/field/qujCamera.h"
#include "game/field/qujField.h"
#include "game/field/qujIni.h"
#include "game/field/qujMap.h"
#include "game/field/qujObject.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayer.h"
#include "game/field/qujScreenFx.h"
#include "game/hobi/hobiDialog.h"
#include "game/hobi/hobiItemWin.h"
#include "game/state/qujGrid.h"
#include "game/state/wemPlayer.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/kmMain.h"

// Helpers that the mini events share: starting motions, placing the camera, testing what stands
// before the player, finding free cells, and small dialog and input checks. Camera and position
// helpers turn an offset by a rotation and then move it to an anchor. The cell searches walk the
// table below in order, centre first, then the four sides, the diagonals and the cells two away,
// so its order decides which cell is preferred. The busy bits in kmStatusFlags gate the action
// button.
const BixCellOffset kmbixNeighbourCells[kBixNeighbourCellCount] = {
    {0, 0}, {0, 1}, {1, 0}, {-1, 0}, {0, -1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}, {0, 2}, {2, 0}, {-2, 0}, {0, -2},
};

namespace {

constexpr int32_t kGridCells = 40;
// Any one of these bits is enough to make kmbixIsFree return 0.
constexpr uint32_t kBusyBits =
    KM_STATUS_FADE | KM_STATUS_MENU | KM_STATUS_MSGWIN | KM_STATUS_EVENT | KM_STATUS_MINIGAME;

// out = the offset turned by the rotation, then moved by the anchor (all four components).
void TurnAndMove(K5WVector* out, const K5WVector* rotation, const K5WVector* anchor, const K5WVector* offset) {
  K5WMatrix m;
  K5WMatrix__RotateXYZ(&m, K5WMatrix__GetIdentity(), rotation);
  K5WMatrix__Translate(&m, &m, anchor);
  K5WMatrix__TransformVector(out, &m, offset);
}

// Returns the first cell that fits and writes out only then. count is a number of table entries
// with the centre included, even when the centre is not wanted: count 5 without it tries the four
// sides, 9 adds the diagonals.
int32_t FindCell(const K5WVector* position, K5WVector* out, int32_t count, int32_t takeCentre, bool askMap) {
  int32_t cx = 0, cz = 0;
  qujWorldToGrid(position, &cx, &cz);
  const int32_t last = count < kBixNeighbourCellCount ? count : kBixNeighbourCellCount;
  for (int32_t i = takeCentre ? 0 : 1; i < last; i++) {
    const int32_t x = cx + kmbixNeighbourCells[i].dx, z = cz + kmbixNeighbourCells[i].dz;
    // a cell off the grid is no place for anything
    if (x < 0 || x >= kGridCells || z < 0 || z >= kGridCells) continue;
    if (askMap && !kmqujGridCanPut(kmwemGetPlayerMapID(), x, z)) continue;
    if (qujFindModelAtCell(x, z) != -1) continue;
    kmbixGetCellGroundPos(out, x, z);
    return 1;
  }
  return 0;
}

}  // namespace

// Starts a motion only when it differs from the current one, so calling this on each frame does
// not restart it. A different loop value alone changes nothing.
void kmbixCharaSetMotion(qujCharaID slot, int32_t motion, uint8_t loop) {
  if (qujCharaGetMotion(slot) != motion) qujCharaPlayMotion(slot, motion, loop);
}

void kmbixPlayerSetMotion(int32_t motion, uint8_t loop) {
  if (qujPlayerGetMotion() != motion) qujPlayerPlayMotion(motion, loop);
}

// The hold point is both anchor and target, so the camera keeps the same view of the hand
// whichever way the player faces. An offset of (15, 2, -50) puts the eye about 52 units away.
void kmbixCameraAtHold(const K5WVector* offset) {
  K5WVector hold{}, rot{}, eye{};
  qujPlayerGetHoldPos(&hold);
  qujPlayerGetRot(&rot);
  TurnAndMove(&eye, &rot, &hold, offset);
  qujCameraSaveType();
  qujCameraSetType(QUJ_CAMERA_PLACED);
  qujCameraSetPosTarget(&eye, &hold);
}

void kmbixPlayerLocalToWorld(K5WVector* out, const K5WVector* offset) {
  K5WVector pos{}, rot{};
  qujPlayerGetPos(&pos);
  qujPlayerGetRot(&rot);
  TurnAndMove(out, &rot, &pos, offset);
}

void kmbixCameraFromPlayer(const K5WVector* offset, const K5WVector* lookAt) {
  const int32_t type = qujCameraGetType();
  // Only a follow type is saved, so a call made from another type leaves the earlier save in
  // place.
  if (type >= QUJ_CAMERA_FOLLOW0 && type <= QUJ_CAMERA_FOLLOW2) qujCameraSaveType();
  qujCameraSetType(QUJ_CAMERA_PLACED);
  K5WVector pos{}, ground{}, rot{}, eye{};
  qujPlayerGetPos(&pos);
  Gxo3DGetObjCollisionY(qujFieldGetObject(QUJ_FIELD_OBJ_GROUND_COLLISION), &ground, &pos);
  ground.w = 1.0f;
  qujPlayerGetRot(&rot);
  // The eye is anchored to the ground under the player, not to the player's own height. The offset
  // turns with the player, while lookAt is used as a world position.
  TurnAndMove(&eye, &rot, &ground, offset);
  eye.w = 1.0f;
  const K5WVector target = *lookAt;
  qujCameraSetPosTarget(&eye, &target);
}

// Forward is local -z: d runs from the target back to the position and is compared with the turned
// +z axis. Unrotated at the origin, a target at (0, 0, -10) gives 1 and passes, while (10, 0, -5)
// gives about 0.45 and fails. The limit of 0.5 is a cone of 60 degrees to each side, height
// included.
int32_t kmbixIsInFrontOf(const K5WVector* position, const K5WVector* rotation, const K5WVector* target, float range) {
  K5WVector d{position->x - target->x, position->y - target->y, position->z - target->z, 0.0f};
  const float dd = d.x * d.x + d.y * d.y + d.z * d.z;
  // Comparing squares saves a root for distant targets. The lower bound rejects a target at the
  // same point, which has no direction and would divide by zero.
  if (dd > range * range || dd <= 0.001f) return 0;
  const float inv = 1.0f / std::sqrt(dd);
  K5WMatrix m;
  K5WMatrix__RotateXYZ(&m, K5WMatrix__GetIdentity(), rotation);
  const K5WVector z{0.0f, 0.0f, 1.0f, 1.0f};
  K5WVector f{};
  K5WMatrix__TransformVector(&f, &m, &z);
  return (d.x * f.x + d.y * f.y + d.z * f.z) * inv > 0.5f ? 1 : 0;
}

int32_t kmbixIsInFrontOfPlayer(const K5WVector* target, float range) {
  K5WVector pos{}, hold{}, rot{};
  qujPlayerGetPos(&pos);
  qujPlayerGetHoldPos(&hold);
  qujPlayerGetRot(&rot);
  // Measures from halfway between body and hand, at hand height, so range does not count from the
  // player's feet.
  const K5WVector from{(pos.x + hold.x) * 0.5f, hold.y, (pos.z + hold.z) * 0.5f, 1.0f};
  return kmbixIsInFrontOf(&from, &rot, target, range);
}

// Height is ignored, and a distance of exactly range is not near.
int32_t kmbixIsNearXZ(const K5WVector* a, const K5WVector* b, float range) {
  const float dx = a->x - b->x, dz = a->z - b->z;
  return std::sqrt(dx * dx + dz * dz) < range ? 1 : 0;
}

// Gives the quarter turn, 0-3, of the first object of this model on the cell, or -1 when there is
// none.
int32_t kmbixGetObjectFacing(int32_t x, int32_t z, int32_t model) {
  for (qujObjectID id = 0; id < QUJ_OBJECT_MAX; id++) {
    if (!qujObjectIsUsed(id) || qujObjectGetModelId(id) != model) continue;
    K5WVector pos{}, rot{};
    qujObjectGetPos(id, &pos);
    int32_t cx = 0, cz = 0;
    qujWorldToGrid(&pos, &cx, &cz);
    if (cx != x || cz != z) continue;
    qujObjectGetRot(id, &rot);
    const float degrees = rot.y * 180.0f / 3.14159265f;
    // a non-finite or huge angle has no quadrant but the first
    if (!(std::fabs(degrees) < 1.0e6f)) return 0;
    // The cast drops the fraction, so 134.9 still counts as 134 and gives 1. Adding 360 brings a
    // negative turn into range: -90 becomes 270 and gives 3.
    const int32_t a = (static_cast<int32_t>(degrees) + 360) % 360;
    if (a >= 45 && a <= 134) return 1;
    if (a >= 135 && a <= 224) return 2;
    if (a >= 225 && a <= 314) return 3;
    return 0;
  }
  return -1;
}

int32_t kmbixFindFreeCell(const K5WVector* position, K5WVector* out, int32_t count, int32_t takeCentre) {
  return FindCell(position, out, count, takeCentre, true);
}

// Looks only for objects on the cell and does not ask the map whether something may be put there,
// as kmbixFindFreeCell does.
int32_t kmbixFindEmptyCell(const K5WVector* position, K5WVector* out, int32_t count, int32_t takeCentre) {
  return FindCell(position, out, count, takeCentre, false);
}

int32_t kmbixGetCoinValue(int32_t kind) {
  constexpr int32_t kValues[] = {10, 50, 100, 500, 1000};
  return kind >= 0 && kind < static_cast<int32_t>(std::size(kValues)) ? kValues[kind] : 0;
}

void kmbixStartWipe(int32_t close) {
  // Only the low byte of close counts, so 0x100 is the same as 0.
  float colour[4];
  qujGetPresetColor(colour, 0);
  qujWipeStart(colour, (close & 0xff) ? 1 : 0, 240.0f, 136.0f, 30.0f);
}

int32_t kmbixIsActionPressed(int32_t button) { return (button & 0xff) && kmbixIsFree() ? 1 : 0; }

// Only shows the text; the money itself is not changed here. The event flag set below stays on
// after the return, so the caller has to see that it is cleared.
void kmbixShowMoneyMessage(int32_t amount) {
  char text[128];
  std::snprintf(text, sizeof text, amount > 0 ? "%dｚを得た" : "%dｚを失った", static_cast<int>(amount));
  kmhobiOpenDialog1(text);
  kmStatusFlags |= KM_STATUS_EVENT;
}

void kmbixGetCellGroundPos(K5WVector* out, int32_t x, int32_t z) {
  K5WVector centre{};
  qujGridToWorld(&centre, x, z);
  centre.w = 1.0f;
  // Starts as the cell centre, so the grid's height remains if the collision query writes nothing.
  // Only y is taken from the result.
  K5WVector ground = centre;
  Gxo3DGetObjCollisionY(qujFieldGetObject(QUJ_FIELD_OBJ_GROUND_COLLISION), &ground, &centre);
  *out = centre;
  out->y = ground.y;
}

int32_t kmbixIsFree() { return (kmStatusFlags & kBusyBits) ? 0 : 1; }

// Meant to be polled: slot is written only with the chosen answer, and both final answers close
// the window.
BixItemWinAnswer kmbixReadItemWin(int32_t* slot) {
  const int32_t stat = kmhobiGetItemWinStat();
  const uint32_t pressed = qujPadState.pressed[0];
  // Cross is tested before circle, so pressing both cancels. A window found already closed counts
  // as cancelled too.
  if (stat == HOBI_ITEMLIST_CLOSED || (stat == HOBI_ITEMLIST_OPEN && (pressed & QUJ_PAD_CROSS))) {
    kmhobiCloseItemWin();
    return BIX_ITEMWIN_CANCEL;
  }
  if (stat != HOBI_ITEMLIST_OPEN || !(pressed & QUJ_PAD_CIRCLE)) return BIX_ITEMWIN_WAIT;
  *slot = kmhobiGetItemWinSelect();
  kmhobiCloseItemWin();
  return BIX_ITEMWIN_CHOSEN;
}
