// The field camera (see qujCamera.h).
#include "game/field/qujCamera.h"

#include <cmath>

#include "game/field/qujChara.h"
#include "game/field/qujMap.h"
#include "game/field/qujPlayer.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo3d/Gxo3D.h"
#include "gxo/kmGameImport.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// The one camera record. The setters, the task functions and the getters below all work on it, so
// a setter takes effect at the next task frame unless an update is run first.
qujCameraState cam;

// Offsets from the followed character, not world points. With y growing downward, a negative y
// lies above the character.
struct Preset {
  K5WVector lookAt, eye;
};
// Indexed directly by the follow types 0-2, so the order must match the type numbers.
constexpr Preset kPresets[3] = {
    {{0, -50, 0, 0}, {0, -160, -420, 0}},
    {{0, -50, 0, 0}, {0, -10, -115, 0}},
    {{0, -50, 0, 0}, {0, -550, -250, 0}},
};

// A fixed world-space eye and view direction for one map. The task frame hands them out without
// storing them in the camera record.
struct RoomCamera {
  int32_t map;
  K5WVector eye, dir;
};
constexpr RoomCamera kRooms[] = {
    {99, {137.2f, -302.07f, -417.05f, 0}, {0, 0.44f, 0.90f, 0}},
    {100, {137.2f, -283.43f, -410.77f, 0}, {0, 0.41f, 0.91f, 0}},
    {101, {137.2f, -283.43f, -410.77f, 0}, {0, 0.41f, 0.91f, 0}},
    {102, {116.25f, -248.49f, -339.19f, 0}, {0, 0.43f, 0.90f, 0}},
    {103, {105.44f, -255.03f, -336.89f, 0}, {0, 0.45f, 0.89f, 0}},
};

// Rows of model ids sharing one pair of offsets.
struct OffsetGroup {
  int32_t models[4];
  float lookAtY, eyeY, eyeZ;
};
constexpr OffsetGroup kOffsetGroups[] = {
    {{257, 260, -1, -1}, -26, -74, -200}, {{278, 279, -1, -1}, -100, -74, -240},  {{281, -1, -1, -1}, -25, -40, -82},
    {{303, -1, -1, -1}, -25, -10, -90},   {{289, 290, 291, 293}, -16, -44, -100}, {{317, 318, -1, -1}, -40, -24, -124},
    {{258, -1, -1, -1}, -28, -30, -160},  {{263, 264, 265, 266}, -24, -24, -96},  {{283, -1, -1, -1}, -32, -60, -144},
    {{280, -1, -1, -1}, -32, -38, -102},  {{276, -1, -1, -1}, -48, -16, -84},     {{277, -1, -1, -1}, -52, -23, -84},
    {{294, -1, -1, -1}, -40, 0, -80},     {{296, -1, -1, -1}, -20, -16, -80},     {{259, -1, -1, -1}, -54, 0, -80},
    {{261, -1, -1, -1}, -50, 0, -80},     {{262, 301, -1, -1}, -36, 0, -80},      {{314, 315, 316, -1}, -18, -32, -80},
    {{319, 320, 321, -1}, -14, -32, -80}, {{302, -1, -1, -1}, -37, -40, -85},     {{284, -1, -1, -1}, -18, -7, -80},
    {{271, -1, -1, -1}, -38, -82, -220},  {{295, -1, -1, -1}, -55, -30, -110},    {{300, -1, -1, -1}, -30, -12, -96},
};

// Counts the used model ids at compile time, so that the flat table below gets its exact size.
// Unused places hold -1 and are not counted.
constexpr int32_t CountOffsetRows() {
  int32_t n = 0;
  for (const OffsetGroup& g : kOffsetGroups)
    for (int32_t m : g.models) n += m >= 0 ? 1 : 0;
  return n;
}
static_assert(CountOffsetRows() == 38, "38 model rows");

// One place more than there are model rows, for the end row that stops the search.
struct OffsetTable {
  QUJCAMERAOFFSET rows[CountOffsetRows() + 1];
};
// Flattens the groups into one row per model at compile time: the group {257, 260, -1, -1} becomes
// two rows with the same offsets.
constexpr OffsetTable BuildOffsets() {
  OffsetTable t{};
  int32_t n = 0;
  for (const OffsetGroup& g : kOffsetGroups)
    for (int32_t m : g.models)
      if (m >= 0) t.rows[n++] = {m, {0, g.lookAtY, 0, 0}, {0, g.eyeY, g.eyeZ, 0}};
  t.rows[n] = {-1, {0, -38, 0, 0}, {0, -82, -220, 0}};
  return t;
}
constexpr OffsetTable kOffsets = BuildOffsets();

// A linear search that ends on model -1 at the latest. A character without an object reports model
// -1 and so gets the defaults too.
const QUJCAMERAOFFSET* FindOffset(int32_t model) {
  const QUJCAMERAOFFSET* r = kOffsets.rows;
  while (r->model != -1 && r->model != model) r++;
  return r;  // the end row holds the defaults
}

// The sum keeps the w of the first operand; the w of the second is ignored.
K5WVector Add3(const K5WVector& a, const K5WVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }
// A zero vector comes back unchanged instead of being divided by zero, which happens when eye and
// look-at point coincide.
K5WVector Unit(const K5WVector& v) {
  const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return l > 0.0f ? K5WVector{v.x / l, v.y / l, v.z / l, 0.0f} : v;
}

void Hand(const K5WVector& eye, const K5WVector& dir) {
  Gxo3DSetCameraPos(&eye);
  Gxo3DSetCameraDir(&dir);
  Gxo3DSetCameraUp(&cam.up);
}

// The desired eye: the look-at point plus the eye offset turned about the vertical axis by the heading.
K5WVector DesiredEye() {
  // With heading 0 the offset is used as it stands. With a quarter turn, s = 1 and c = 0, so the
  // offset (0, -160, -420) becomes (-420, -160, 0); the height never changes.
  const float s = std::sin(cam.heading), c = std::cos(cam.heading);
  const K5WVector& o = cam.eyeOffset;
  const K5WVector turned = {o.x * c + o.z * s, o.y, -o.x * s + o.z * c, 0.0f};
  return Add3(cam.lookAt, turned);
}

void TargetPos(K5WVector* out) { qujCharaGetPos(cam.target, out); }

// Keeps the followed view within the x range of its preset, except on map 80: in type 0 an eye at
// x = 100 is moved to 130.
float ClampX(float x) {
  if (kmwemGetPlayerMapID() == 80) return x;
  static constexpr float kLimits[3][2] = {{130.0f, 894.0f}, {72.0f, 947.0f}, {50.0f, 969.0f}};
  // The type indexes the limits, so types other than 0-2 must leave before the table is read.
  if (cam.type < QUJ_CAMERA_FOLLOW0 || cam.type > QUJ_CAMERA_FOLLOW2) return x;
  return std::fmin(std::fmax(x, kLimits[cam.type][0]), kLimits[cam.type][1]);
}

}  // namespace

const qujCameraState* qujCameraGetState() { return &cam; }

void qujCameraStartUp() { qujCameraReset(); }

void qujCameraReset() {
  cam.type = QUJ_CAMERA_PLACED;
  cam.eye = {0, 0, -100, 0};
  cam.dir = {0, 0, 1, 0};
  cam.up = {0, 1, 0, 0};
  cam.lookAt = cam.lookAtOffset = cam.eyeOffset = {0, 0, 0, 0};
  cam.smoothing = 0.8f;
  cam.target = -1;
  cam.savedType = -1;
  cam.heading = 0.0f;
  cam.rebuild = 1;
}

// Only the follow types load offsets and smoothing. A room or placed type keeps the earlier ones,
// which qujCameraCalcEyePos still reads.
void qujCameraSetType(int32_t type) {
  cam.type = type;
  if (type >= QUJ_CAMERA_FOLLOW0 && type <= QUJ_CAMERA_FOLLOW2) {
    cam.smoothing = 0.8f;
    cam.lookAtOffset = kPresets[type].lookAt;
    cam.eyeOffset = kPresets[type].eye;
  }
  cam.rebuild = 1;
}

// Follows a slot and jumps there at once, without smoothing. A negative slot only drops the
// target; position and type stay.
void qujCameraSetTarget(int32_t slot) {
  if (slot < 0) {
    cam.target = -1;
    return;
  }
  cam.target = slot;
  // The offsets of the model come first, because for the player the type's preset replaces them
  // below. Other characters keep the model's own.
  qujCameraGetTargetOffset(qujCharaGetModelId(slot), &cam.lookAtOffset);
  qujCameraGetEyeOffset(qujCharaGetModelId(slot), &cam.eyeOffset);
  const bool player = slot == qujPlayerGetCharaSlot();
  if (player) qujCameraSetType(cam.type);
  K5WVector rot;
  qujCharaGetRot(slot, &rot);
  // Zero for the player, so the view does not swing round with the player's turns. Another
  // character is viewed relative to the rotation it has at this moment; later turns are not
  // followed.
  cam.heading = player ? 0.0f : rot.y;
  K5WVector pos;
  TargetPos(&pos);
  cam.lookAt = Add3(pos, cam.lookAtOffset);
  cam.eye = DesiredEye();
  cam.dir = Unit({cam.lookAt.x - cam.eye.x, cam.lookAt.y - cam.eye.y, cam.lookAt.z - cam.eye.z, 0.0f});
  cam.rebuild = 1;
}

// The type goes first: its preset would otherwise overwrite the model offsets that the target sets
// for a character other than the player.
void qujCameraSetTypeTarget(int32_t type, int32_t slot) {
  qujCameraSetType(type);
  qujCameraSetTarget(slot);
}

// Moves the eye only and aims it at the stored look-at point. The direction is not normalised
// here.
void qujCameraSetPos(const K5WVector* eye) {
  cam.eye = *eye;
  cam.dir = {cam.lookAt.x - eye->x, cam.lookAt.y - eye->y, cam.lookAt.z - eye->z, 0.0f};
}

void qujCameraSetPosTarget(const K5WVector* eye, const K5WVector* lookAt) {
  cam.eye = *eye;
  cam.lookAt = *lookAt;
  cam.dir = {lookAt->x - eye->x, lookAt->y - eye->y, lookAt->z - eye->z, 0.0f};
}

void qujCameraGetPos(K5WVector* out) { *out = cam.eye; }
void qujCameraGetDir(K5WVector* out) { *out = cam.dir; }
void qujCameraGetTarget(K5WVector* out) { *out = cam.lookAt; }
int32_t qujCameraGetType() { return cam.type; }

// Adds the two offsets without turning them by the heading, so it equals the followed eye only
// while the heading is 0.
void qujCameraCalcEyePos(K5WVector* out, const K5WVector* point) {
  *out = Add3(Add3(*point, cam.lookAtOffset), cam.eyeOffset);
}

void qujCameraSetTargetOffset(const K5WVector* v) { cam.lookAtOffset = *v; }
void qujCameraSetEyeOffset(const K5WVector* v) { cam.eyeOffset = *v; }
void qujCameraAddTargetOffset(const K5WVector* v) { cam.lookAtOffset = Add3(cam.lookAtOffset, *v); }
void qujCameraAddEyeOffset(const K5WVector* v) { cam.eyeOffset = Add3(cam.eyeOffset, *v); }
void qujCameraGetTargetOffset(int32_t model, K5WVector* out) { *out = FindOffset(model)->lookAt; }
void qujCameraGetEyeOffset(int32_t model, K5WVector* out) { *out = FindOffset(model)->eye; }

// Brings the stored view up to date at once. A placed camera is also handed to the 3D layer; any
// other type only computes its points, without smoothing, and leaves the handing over to the task
// frame. Returns 0 when there is no target to follow.
int32_t qujCameraUpdate() {
  if (cam.type == QUJ_CAMERA_PLACED || cam.type == QUJ_CAMERA_PLACED2) {
    cam.dir = {cam.lookAt.x - cam.eye.x, cam.lookAt.y - cam.eye.y, cam.lookAt.z - cam.eye.z, 0.0f};
    Gxo3DSetCameraPos(&cam.eye);
    Gxo3DSetCameraUp(&cam.up);
    Gxo3DSetCameraDir(&cam.dir);
    return 1;
  }
  if (cam.target < 0) return 0;
  K5WVector pos;
  TargetPos(&pos);
  cam.lookAt = Add3(pos, cam.lookAtOffset);
  cam.eye = DesiredEye();
  cam.dir = Unit({cam.lookAt.x - cam.eye.x, cam.lookAt.y - cam.eye.y, cam.lookAt.z - cam.eye.z, 0.0f});
  cam.rebuild = 1;
  return 1;
}

// One level deep: a second push replaces the first. A room or placed type is not stored, so
// pushing twice while placed cannot lose the follow type to return to.
void qujCameraPushType() {
  if (cam.type >= QUJ_CAMERA_FOLLOW0 && cam.type <= QUJ_CAMERA_FOLLOW2) cam.savedType = cam.type;
}
// Does nothing indoors, where qujCameraTaskInit has pushed the outdoor type itself and
// qujCameraTaskExit still needs it.
void qujCameraSaveType() {
  if (!qujIsIndoorMap()) qujCameraPushType();
}
// Sets the type before the target, since retargeting the player loads the preset of the current
// type. The saved type is spent, so a second pop has no effect.
void qujCameraPopType() {
  if (cam.savedType < 0) return;
  cam.type = cam.savedType;
  cam.savedType = -1;
  qujCameraSetTarget(qujPlayerGetCharaSlot());
  qujCameraUpdate();
}
void qujCameraRestoreType() {
  if (!qujIsIndoorMap()) qujCameraPopType();
}

void qujCameraPlaceBehindPlayer() {
  K5WVector pos, eye;
  qujPlayerGetPos(&pos);
  qujCameraCalcEyePos(&eye, &pos);
  qujCameraSetPosTarget(&eye, &pos);
  qujCameraUpdate();
}

void qujCameraTaskInit() {
  const K5WVector origin = {0, 0, 0, 0};
  switch (GxoGetMode()) {
    case KM_MODE_FIELD:
      // The type is assigned directly rather than through the setter, and the exit pops it again
      // when the room is left.
      if (qujIsIndoorMap()) {
        qujCameraPushType();
        cam.type = QUJ_CAMERA_ROOM;
      } else if (kmwemGetPlayerMapID() != 81 && cam.type > QUJ_CAMERA_FOLLOW2) {
        qujCameraSetType(QUJ_CAMERA_FOLLOW0);
      }
      break;
    case KM_MODE_FIELD_POSE: {
      qujCameraPushType();
      qujCameraSetType(QUJ_CAMERA_PLACED);
      const K5WVector eye = {135, -64, 59, 0}, at = {-258, 28, 59, 0};
      qujCameraSetPosTarget(&eye, &at);
      break;
    }
    case KM_MODE_TITLE: {
      qujCameraSetType(QUJ_CAMERA_PLACED);
      const K5WVector eye = {0, 0, -100, 0};
      qujCameraSetPosTarget(&eye, &origin);
      break;
    }
    case KM_MODE_STAFFROLL: {
      qujCameraSetType(QUJ_CAMERA_PLACED);
      const K5WVector eye = {0, 0, -420, 0}, at = {90, -50, 0, 0};
      qujCameraSetPosTarget(&eye, &at);
      break;
    }
    default: break;
  }
}

// The counterpart of the pushes in qujCameraTaskInit. It relies on the mode and the map still
// being those that were entered.
void qujCameraTaskExit() {
  const int32_t mode = GxoGetMode();
  if ((mode == KM_MODE_FIELD && qujIsIndoorMap()) || mode == KM_MODE_FIELD_POSE) qujCameraPopType();
}

void qujCameraTaskFrame() {
  if (cam.type == QUJ_CAMERA_PLACED || cam.type == QUJ_CAMERA_PLACED2) {
    Hand(cam.eye, cam.dir);
    return;
  }
  if (cam.type == QUJ_CAMERA_ROOM) {
    // a map without a room view holds the placed view
    const int32_t map = kmwemGetPlayerMapID();
    for (const RoomCamera& r : kRooms)
      if (r.map == map) {
        Hand(r.eye, r.dir);
        return;
      }
    Hand(cam.eye, cam.dir);
    return;
  }
  if (cam.target < 0) return;
  K5WVector pos;
  TargetPos(&pos);
  K5WVector previous;
  // After a jump there is no usable earlier look-at point, so the new one serves as both and the
  // view does not sweep across from the old place.
  if (cam.rebuild) {
    cam.rebuild = 0;
    cam.lookAt = Add3(pos, cam.lookAtOffset);
    previous = cam.lookAt;
  } else {
    previous = cam.lookAt;
    cam.lookAt = Add3(pos, cam.lookAtOffset);
  }
  while (cam.heading > kPi) cam.heading -= 2.0f * kPi;
  while (cam.heading < -kPi) cam.heading += 2.0f * kPi;
  const K5WVector desired = DesiredEye();
  // At 0.8 the eye covers a fifth of the remaining distance each frame: 100 units off becomes 80,
  // then 64.
  const float k = cam.smoothing, j = 1.0f - cam.smoothing;
  cam.eye = {cam.eye.x * k + desired.x * j, cam.eye.y * k + desired.y * j, cam.eye.z * k + desired.z * j, 0.0f};
  // Blends the raw look-at points of the last frame and this one. The result is not stored, so the
  // aim lags by one frame's movement at most, while the eye's lag builds up.
  const K5WVector smooth = {previous.x * k + cam.lookAt.x * j, previous.y * k + cam.lookAt.y * j,
                            previous.z * k + cam.lookAt.z * j, 0.0f};
  // Clamped before the direction is taken, so that the camera still aims at the character from the
  // limited position.
  cam.eye.x = ClampX(cam.eye.x);
  cam.dir = Unit({smooth.x - cam.eye.x, smooth.y - cam.eye.y, smooth.z - cam.eye.z, 0.0f});
  Hand(cam.eye, cam.dir);
}
