// The player task (see qujPlayer.h). The item actions and the travel and condition sequences are in
// qujPlayerItem and qujPlayerTravel.
#include "game/field/qujPlayer.h"

#include <cmath>

#include "game/field/kmFieldImport.h"
#include "game/field/qujCamera.h"
#include "game/field/qujField.h"
#include "game/field/qujIni.h"
#include "game/field/qujMap.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayerItem.h"
#include "game/field/qujPlayerTravel.h"
#include "game/field/qujScreenFx.h"
#include "game/field/qujSeason.h"
#include "game/field/qujWarpDoor.h"
#include "game/state/qujGrid.h"
#include "game/state/tezRoom.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoSystem.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo3d/Gxo3D.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/gxo3d/Gxo3DShadow.h"
#include "gxo/kmMain.h"
#include "k5w/K5WMath.h"

namespace {

// Drives the player's figure on the field from one record, player, which the item and travel code
// also change through qujPlayerEditState. Task init registers the slots if needed, places them at
// the start point and aims the camera. Each frame then runs in a fixed order: the grid cell is
// refreshed, the parts take the body's transform, shadows and footsteps follow, the sequences run,
// and the pad control reads the status flags last. Control hands the body a new target, so the
// parts show it from a later frame's copy. Clothing changes, which replace slot numbers, come
// after all of that.
constexpr float kPi = 3.14159265358979f;
constexpr int32_t kBodyModel = 257;
constexpr int32_t kSection = 3;
// The two speeds serve twice: as the body's move speed and as the distance ahead of the body at
// which the walk target is put.
constexpr float kWalkSpeed = 1.92f;
constexpr float kRunSpeed = 9.6f;

qujPlayerState player;
// Percent of the maximum HP, so 10 with a maximum of 200 gives 20 HP for a fruit. qujPlayerStartUp
// hands the addresses of both rates to the ini reader.
int32_t kinokoRecoveryRate = 10;
int32_t fruitsRecoveryRate = 10;

// The array is static and refilled on each call, so the pointer stays valid but its contents are a
// snapshot: after a slot changes, call again. The order is head, upper, lower, glasses, and index
// 3 is the one the loops treat as optional.
const qujCharaID* Parts() {
  static qujCharaID parts[4];
  parts[0] = player.head;
  parts[1] = player.upper;
  parts[2] = player.lower;
  parts[3] = player.glasses;
  return parts;
}

// Runs f on body, head, upper, lower and glasses (when worn).
template <class F>
void ForFive(F f) {
  // The body and the first three parts are passed on even when they hold -1. A callback that can
  // run before registration has to test the slot itself, as qujPlayerOwnsObject and
  // qujPlayerSetKeep do.
  f(player.body);
  const qujCharaID* parts = Parts();
  for (int i = 0; i < 4; i++)
    if (i < 3 || parts[i] >= 0) f(parts[i]);
}

// Brings an angle into -pi to pi by whole turns, for example 4.0 becomes about -2.28. The input
// has to be finite, since the loops end only when the subtraction reaches the range.
float Wrap(float a) {
  while (a > kPi) a -= 2.0f * kPi;
  while (a < -kPi) a += 2.0f * kPi;
  return a;
}

// Gives -1 when the model table has no row for the number, the same value that marks an empty
// slot.
qujCharaID RegisterModel(int32_t model) {
  const QUJMODELINFO* row = qujGetModelInfo(model);
  if (row == nullptr) return -1;
  return qujCharaRegist(row, GXO_MEM_SECTION, kSection);
}

// A model number is a base plus the clothing number, so upper 3 is model 493. Glasses number -1
// means none are worn and leaves that slot at -1.
void RegisterParts() {
  player.head = RegisterModel(558 + kmqujGetClothHead());
  player.upper = RegisterModel(490 + kmqujGetClothUpper());
  player.lower = RegisterModel(520 + kmqujGetClothLower());
  const int32_t glasses = kmqujGetClothMegane();
  player.glasses = glasses >= 0 ? RegisterModel(550 + glasses) : -1;
  const qujCharaID* parts = Parts();
  for (int i = 0; i < 4; i++)
    if (parts[i] >= 0 || i < 3) qujCharaSetNoUpdate(parts[i], 1);
}

// Uses the "Now" setters with the body's current values, not its targets, so the parts do not
// glide after the body on their own. Motion is not copied here; the motion wrappers give it to the
// slots directly.
void CopyBodyToParts() {
  K5WVector pos, rot, scale;
  qujCharaGetPos(player.body, &pos);
  qujCharaGetRot(player.body, &rot);
  qujCharaGetScale(player.body, &scale);
  const qujCharaID* parts = Parts();
  for (int i = 0; i < 4; i++) {
    if (i == 3 && parts[i] < 0) continue;
    qujCharaSetRotNow(parts[i], &rot);
    qujCharaSetPosNow(parts[i], &pos);
    qujCharaSetScaleNow(parts[i], &scale);
  }
}

// Writes the cell to the record and to the game data, which door lookup and item placing read.
// cellChanged is a latch: it is set here on a change and stays set when the player then stands
// still; task init clears it.
void UpdateCell() {
  K5WVector pos;
  qujCharaGetPos(player.body, &pos);
  qujWorldToGrid(&pos, &player.cell[0], &player.cell[1]);
  kmwemSetPlayerGridX(static_cast<int16_t>(player.cell[0]));
  kmwemSetPlayerGridZ(static_cast<int16_t>(player.cell[1]));
  if (player.cell[0] != player.prevCell[0] || player.cell[1] != player.prevCell[1]) {
    player.prevCell[0] = player.cell[0];
    player.prevCell[1] = player.cell[1];
    player.cellChanged = 1;
  }
}

// Indoors there is nothing to place, because task init creates shadows only outdoors. A negative
// handle means that the shadow could not be created, and it is skipped.
void PlaceShadows() {
  if (qujIsIndoorMap()) return;
  K5WVector head;
  qujCharaGetPos(player.head, &head);
  if (player.shadow[0] >= 0) Gxo3DSetShadowPos(player.shadow[0], &head);
  for (int k = 1; k <= 2; k++) {
    if (player.shadow[k] < 0) continue;
    K5WVector node;
    qujCharaGetNodePos(player.head, 31 + k, &node);
    // The second and third shadows lie a fifth of the way from the head to nodes 32 and 33. With
    // the head at x 10 and the node at x 20 the shadow is at 0.2 * 20 + 0.8 * 10 = 12.
    const K5WVector at = {0.2f * node.x + 0.8f * head.x, 0.2f * node.y + 0.8f * head.y, 0.2f * node.z + 0.8f * head.z,
                          1.0f};
    Gxo3DSetShadowPos(player.shadow[k], &at);
  }
}

// The motion position times 60, truncated, gives a frame number, for example 0.09 gives 5. Motions
// 2 and 30 are the run and 0 and 46 the walk, as the gait choice in qujPlayerPadControl plays
// them; each pair is the free and the carrying form. Changing a motion number there means changing
// it here too.
void Footsteps() {
  const int32_t m = qujCharaGetMotion(player.head);
  const int32_t f = static_cast<int32_t>(qujCharaGetMotionFrame(player.head) * 60.0f);
  const bool running = (m == 2 || m == 30) && (f == 5 || f == 11);
  const bool walking = (m == 0 || m == 46) && (f == 3 || f == 13);
  if (!running && !walking) return;
  const int32_t sound = qujPlayerGetFootstepSE(player.cell[0], player.cell[1]);
  if (!qujIsIndoorMap() && !qujIsCaveMap()) {
    K5WVector foot;
    // The earlier contact frame of either gait (5 or 3) takes node 25 and the later one (11 or 13)
    // node 27, so the prints alternate between two points of the body.
    qujCharaGetNodePos(player.body, (f == 5 || f == 3) ? 25 : 27, &foot);
    kmFieldImport().putFootprint(&foot, 5.0f);
    if (running) kmFieldImport().playFootstepEffect(&foot);
  }
  GxoPlaySE(sound);
  // Counted for each contact on every kind of map, also where no footprint is made.
  kmwemIncPlayerStep();
}

// Clears the three speeds but leaves the heading, the turn factor and the body's own move target
// as they are.
void StopControl() { player.targetSpeed = player.curSpeed = player.appliedSpeed = 0.0f; }

void qujPlayerPadControl() {
  const int32_t mode = GxoGetMode();
  // In the plain field mode the menu, message, event and utility tests are skipped, and only the
  // fade and collapse test below can hold the player.
  if (mode != KM_MODE_FIELD_PLAIN &&
      ((kmStatusFlags & (KM_STATUS_MENU | KM_STATUS_MSGWIN | KM_STATUS_EVENT | KM_STATUS_MINIGAME)) ||
       GxoGetUtilType() != 0)) {
    StopControl();
    // This runs on every held frame and after qujPlayerRunSequences, so it replaces a move speed
    // that was set on the body earlier in the frame, including a run speed left from before.
    qujCharaSetMoveSpeed(player.body, kWalkSpeed);
    return;
  }
  if ((kmStatusFlags & KM_STATUS_FADE) || player.deathState > QUJ_PLAYER_ALIVE) {
    StopControl();
    return;
  }
  const uint32_t held = qujPadState.held[0];
  const uint32_t pressed = qujPadState.pressed[0];
  const int32_t sx = qujPadStickX(held), sy = qujPadStickY(held);
  const int32_t right = (held & QUJ_PAD_RIGHT) ? 1 : 0, left = (held & QUJ_PAD_LEFT) ? 1 : 0;
  const int32_t down = (held & QUJ_PAD_DOWN) ? 1 : 0, up = (held & QUJ_PAD_UP) ? 1 : 0;
  // The stick gives -128 to 127 about the centre. An axis at rest takes the arrow keys instead, as
  // 64 either way, which falls in the walking band below: the keys walk, and running needs the
  // stick. With opposite keys held, right and down win here.
  int32_t ax = sx - 128, ay = sy - 128;
  if (ax == 0) ax = right ? 64 : left ? -64 : 0;
  if (ay == 0) ay = down ? 64 : up ? -64 : 0;
  // turn factor
  const bool turning = qujCharaIsTurning(player.body) != 0;
  // While the body is turning, the step shrinks towards a fifth of its length, by 0.08 a frame, so
  // about ten frames from 1.0 to 0.2. The clamps stop it from passing the goal and swinging about
  // it.
  const float goal = turning ? 0.2f : 1.0f;
  if (player.turnFactor < goal)
    player.turnFactor = std::fmin(player.turnFactor + 0.08f, goal);
  else if (player.turnFactor > goal)
    player.turnFactor = std::fmax(player.turnFactor - 0.08f, goal);
  if (player.turnFactor > 1.0f) player.turnFactor = 1.0f;
  // speed
  qujCharaSetMoveSpeed(player.body, player.targetSpeed);
  // Speed moves by at most 4.0 a frame: from rest to a run it goes 4.0, 8.0, 9.6. The target speed
  // was chosen by the gait code at the end of the previous pass, so a change on the pad acts one
  // pass later.
  if (player.curSpeed < player.targetSpeed)
    player.curSpeed = std::fmin(player.curSpeed + 4.0f, player.targetSpeed);
  else if (player.curSpeed > player.targetSpeed)
    player.curSpeed = std::fmax(player.curSpeed - 4.0f, player.targetSpeed);
  player.appliedSpeed = player.curSpeed;
  // Up gives 0 and right gives pi / 2. With the stick and keys at rest the old heading is kept, so
  // the last steps while slowing down still go the way the player was walking.
  if (ax != 0 || ay != 0) player.heading = Wrap(std::atan2(static_cast<float>(ax), static_cast<float>(-ay)));
  // walk target
  K5WVector pos;
  qujCharaGetPos(player.body, &pos);
  const float step = player.appliedSpeed * player.turnFactor;
  // The target is set anew each pass, one step ahead of the current position. At full run during a
  // turn the step is 9.6 * 0.2 = 1.92; at rest it is 0 and the target is the player's own x and z.
  const K5WVector target = {pos.x + std::sin(player.heading) * step, -100.0f, pos.z + std::cos(player.heading) * step,
                            1.0f};
  qujCharaMoveTo(player.body, &target);
  // facing
  K5WVector camDir;
  Gxo3DGetCameraDir(&camDir);
  const float camYaw = std::atan2(camDir.x, camDir.z);
  K5WVector rot;
  qujCharaGetRot(player.body, &rot);
  float yaw = rot.y;
  // Opposite keys cancel here, so holding left and right alone does not turn the player. The key
  // direction is taken relative to the camera's yaw.
  if ((left ^ right) || (up ^ down))
    yaw = std::atan2(static_cast<float>(left - right), static_cast<float>(down - up)) + camYaw;
  // Comes second so that the stick overrides the keys. The limits leave out 20 either side of 128,
  // so turning starts at a deflection of 21, the same value at which walking starts.
  if (sx < 108 || sx > 148 || sy < 108 || sy > 148)
    yaw = std::atan2(static_cast<float>(128 - sx), static_cast<float>(sy - 128)) + camYaw;
  // A new turn begins only when none was running at the start of this pass; a changed direction
  // waits for the current turn to finish.
  if (!turning) {
    const K5WVector to = {rot.x, yaw, rot.z, 0.0f};
    qujCharaTurnTo(player.body, &to);
  }
  // gait
  const int32_t m = qujCharaGetMotion(player.body);
  // The motion is started only when it differs from the body's current one, otherwise the loop
  // would begin again on each frame. The target speed is set in either case.
  auto gait = [&](int32_t motion, float speed) {
    if (m != motion) qujPlayerPlayMotion(motion, 1);
    player.targetSpeed = speed;
  };
  const auto inWalk = [](int32_t a) { return (a >= 21 && a <= 120) || (a >= -120 && a <= -21); };
  // Running is tested first, so one axis at 120 or more wins even if the other is in the walking
  // band. An axis of 64 walks, and 15 on both axes stands still.
  if (std::abs(ax) >= 120 || std::abs(ay) >= 120)
    gait(player.carrying ? 30 : 2, kRunSpeed);
  else if (inWalk(ax) || inWalk(ay))
    gait(player.carrying ? 46 : 0, kWalkSpeed);
  else
    gait(player.carrying ? 39 : 1, 0.0f);
  // The carrying flag lasts for one pass, so whatever makes the player carry something has to call
  // qujPlayerSetHoldMotion again before each control pass. The early returns above leave it set.
  player.carrying = 0;
  // The plain field mode has movement only: no camera change, doors or guard angel.
  if (mode == KM_MODE_FIELD_PLAIN) return;
  // Steps through the camera types from 0 to QUJ_CAMERA_FOLLOW2 and then back to 0.
  if ((pressed & QUJ_PAD_R) && !qujIsIndoorMap()) qujCameraSetType((qujCameraGetType() + 1) % (QUJ_CAMERA_FOLLOW2 + 1));
  if (pressed & QUJ_PAD_CIRCLE) {
    const int32_t x = kmwemGetPlayerGridX(), z = kmwemGetPlayerGridZ();
    const QUJWARPDOOR* door = qujWarpDoorGetAtCell(kmwemGetPlayerMapID(), x, z);
    // The door has to be in the player's own cell. A character standing on that cell keeps the
    // door from opening.
    if (door != nullptr && qujCharaFindNpcAtCell(x, z) < 0) {
      if (door->type == QUJ_DOOR_TYPE_STATUE_GATE) {
        qujPlayerOpenWarpMenu(door);
      } else {
        // A door within the same map starts its own kind of warp; otherwise the callback gets the
        // destination map and cell. Either is done before qujPlayerStartWarp begins the player's
        // part.
        if (door->destMap == kmwemGetPlayerMapID())
          qujFieldStartSameMapWarp();
        else
          kmFieldImport().callBackThroughDoor(door->destMap, door->destX, door->destZ);
        qujPlayerStartWarp(door);
      }
      // A press that used a door ends the pass, so a square press in the same frame is not looked
      // at.
      return;
    }
  }
  if ((pressed & QUJ_PAD_SQUARE) && !(kmStatusFlags & KM_STATUS_LAN)) {
    if (kmFieldImport().isGuardAngelOut())
      kmFieldImport().returnGuardAngel();
    else
      kmFieldImport().callGuardAngel();
  }
}

// The pose field's control: the player stands as posed.
void qujPlayerPoseControl() {}

void qujPlayerControl() {
  switch (GxoGetMode()) {
    case KM_MODE_FIELD:
    case KM_MODE_FIELD_PLAIN: qujPlayerPadControl(); break;
    case KM_MODE_FIELD_POSE: qujPlayerPoseControl(); break;
    default: break;  // other modes have no control
  }
}

}  // namespace

const qujPlayerState* qujPlayerGetState() { return &player; }
qujPlayerState* qujPlayerEditState() { return &player; }
int32_t qujPlayerGetKinokoRecoveryRate() { return kinokoRecoveryRate; }
int32_t qujPlayerGetFruitsRecoveryRate() { return fruitsRecoveryRate; }

// The reset comes first because it clears the whole record. It leaves the start cell at 1, 1,
// which the next task init uses unless a start setter is called; the 13, 13 here is only the cell
// in the game data.
void qujPlayerStartUp() {
  qujPlayerReset();
  kmwemSetPlayerGridX(13);
  kmwemSetPlayerGridZ(13);
  kmqujSetClothHead(0);
  kmqujSetClothUpper(0);
  kmqujSetClothLower(0);
  kmqujSetClothMegane(-1);
  qujIniRegist("KinokoRecoveryRate", QUJ_INI_INT, &kinokoRecoveryRate, nullptr);
  qujIniRegist("FruitsRecoveryRate", QUJ_INI_INT, &fruitsRecoveryRate, nullptr);
}

// Zeroes the record, then marks slots and shadows with -1, since 0 would pass the ">= 0" tests as
// a valid handle. Nothing is released here, the numbers are only forgotten.
void qujPlayerReset() {
  player = qujPlayerState{};
  player.body = player.head = player.upper = player.lower = player.glasses = -1;
  player.startByWorld = 0;
  player.startX = player.startZ = 1.0f;
  player.shadow[0] = player.shadow[1] = player.shadow[2] = -1;
  player.turnFactor = 1.0f;
  qujPlayerResetItemActions();
  qujPlayerResetTravel();
}

// Slots are registered only while loaded is 0, so slots kept over a mode change are used again.
// Position, rotation, camera and shadows are set up each time.
void qujPlayerTaskInit() {
  if (!player.loaded) {
    player.body = player.head = player.upper = player.lower = player.glasses = -1;
    player.body = RegisterModel(kBodyModel);
    GxoPrintf("PLAYER LOAD ____________________ \n");
  }
  player.reloadParts = 0;
  K5WVector start;
  qujPlayerGetStartPos(&start);
  int32_t cx, cz;
  qujWorldToGrid(&start, &cx, &cz);
  // The start point is rewritten only when the tide check reports a change, so an exact world
  // start is otherwise not snapped to its cell.
  if (qujFixStartCellForTide(kmwemGetPlayerMapID(), &cx, &cz)) qujGridToWorld(&start, cx, cz);
  start.w = 1.0f;
  qujCharaSetPos(player.body, &start);
  const K5WVector rot = {0.0f, player.arrivalRot * kPi / 180.0f, 0.0f, 1.0f};
  qujCharaSetRot(player.body, &rot);
  qujCharaPlayMotion(player.body, 1, 1);
  qujCameraSetTarget(player.body);
  qujCharaSetVisible(player.body, 0);
  if (!player.loaded) {
    RegisterParts();
    player.loaded = 1;
  }
  K5WVector scale;
  qujCharaGetScale(player.body, &scale);
  const qujCharaID* parts = Parts();
  for (int i = 0; i < 4; i++) {
    if (i == 3 && parts[i] < 0) continue;
    // The parts get no body sphere of their own, which leaves collision to the body slot. Only the
    // glasses may be missing at this point; the other three must have been registered.
    qujCharaGet(parts[i])->bodySphere = -1;
    qujCharaSetRotNow(parts[i], &rot);
    qujCharaSetPosNow(parts[i], &start);
    qujCharaSetScaleNow(parts[i], &scale);
  }
  qujPlayerPlayMotion(1, 1);
  // After a collapse the player arrives here with full HP. Motion 10 replaces the motion 1 started
  // just above, and the event flag keeps the pad out.
  if (player.deathState >= QUJ_PLAYER_IN_ROOM) {
    kmwemSetPlayerHP(kmwemGetPlayerMaxHP());
    qujPlayerPlayMotion(10, 1);
    kmStatusFlags |= KM_STATUS_EVENT;
  }
  qujPlayerResetDoor();
  player.shadow[0] = player.shadow[1] = player.shadow[2] = -1;
  if (!qujIsIndoorMap()) {
    static constexpr float kSizes[3] = {18.0f, 14.0f, 14.0f};
    static constexpr float kOffsets[3] = {-1.0f, -1.1f, -1.2f};
    const K5WColor colour = {1.0f, 1.0f, 1.0f, 0.5f};
    for (int k = 0; k < 3; k++) {
      player.shadow[k] = Gxo3DCreateShadow();
      if (player.shadow[k] < 0) continue;
      Gxo3DSetShadowSize(player.shadow[k], kSizes[k]);
      Gxo3DSetShadowOffset(player.shadow[k], kOffsets[k]);
      Gxo3DSetShadowColor(player.shadow[k], &colour);
    }
  }
  // The camera is placed and updated once here, so it already looks at the new position before the
  // first frame.
  K5WVector pos, eye;
  qujCharaGetPos(player.body, &pos);
  qujCameraCalcEyePos(&eye, &pos);
  qujCameraSetPosTarget(&eye, &pos);
  qujCameraUpdate();
  qujPlayerInitItemActions();
  qujPlayerInitTravel();
  player.cellChanged = 0;
  player.carrying = 0;
  player.roomCounter = 0;
  player.roomMsgState = QUJ_ROOM_MSG_NONE;
  // The previous cell is made equal to the current one, so arriving does not count as a cell
  // change. Without this the first UpdateCell would compare with a cell from before the init.
  qujWorldToGrid(&pos, &player.cell[0], &player.cell[1]);
  player.prevCell[0] = player.cell[0];
  player.prevCell[1] = player.cell[1];
  kmwemSetPlayerGridX(static_cast<int16_t>(player.cell[0]));
  kmwemSetPlayerGridZ(static_cast<int16_t>(player.cell[1]));
}

void qujPlayerTaskExit() { qujCameraSetTarget(-1); }

void qujPlayerTaskFrame() {
  // Set again on each frame, so if another action clears the shared event flag while an equipment
  // message or the wait in the room goes on, it returns on the next frame.
  if (qujPlayerIsEventPending() || player.deathState >= QUJ_PLAYER_IN_ROOM) kmStatusFlags |= KM_STATUS_EVENT;
  UpdateCell();
  if (qujCharaIsVisible(player.body)) qujCharaSetVisible(player.body, 0);
  // Must come before the shadows and footsteps, which read the head slot. The footstep sound also
  // relies on the cell that UpdateCell has just written.
  CopyBodyToParts();
  PlaceShadows();
  Footsteps();
  // Runs before the control, so an event flag raised by a sequence already holds the pad in the
  // same frame.
  qujPlayerRunSequences();
  qujPlayerControl();
  if (player.reloadParts) {
    qujPlayerReloadParts();
    player.reloadParts = 0;
  }
  qujPlayerUpdateOutfit();
  // A requested collapse stays pending over any number of frames until fade, menu and event are
  // all clear.
  if (player.deathState == QUJ_PLAYER_COLLAPSE_REQUESTED &&
      !(kmStatusFlags & (KM_STATUS_FADE | KM_STATUS_MENU | KM_STATUS_EVENT)))
    qujPlayerDie();
}

// startX and startZ hold either a cell or a world point, and startByWorld says which. The two
// setters therefore write all three together, and qujPlayerGetStartPos converts only the cell
// form.
void qujPlayerSetStartCell(int32_t x, int32_t z) {
  player.startByWorld = 0;
  player.startX = static_cast<float>(x);
  player.startZ = static_cast<float>(z);
}
void qujPlayerSetStartWorldPos(float x, float z) {
  player.startByWorld = 1;
  player.startX = x;
  player.startZ = z;
}
void qujPlayerGetStartPos(K5WVector* out) {
  if (player.startByWorld)
    *out = {player.startX, 0.0f, player.startZ, 1.0f};
  else
    qujGridToWorld(out, static_cast<int32_t>(player.startX), static_cast<int32_t>(player.startZ));
}
void qujPlayerSetArrivalRot(float degrees) { player.arrivalRot = degrees; }
float qujPlayerGetArrivalRot() { return player.arrivalRot; }

// ---- wrappers ----

qujCharaID qujPlayerGetCharaSlot() { return player.body; }
void qujPlayerGetPos(K5WVector* out) { qujCharaGetPos(player.body, out); }
void qujPlayerGetPos2(K5WVector* out) { qujCharaGetPos(player.body, out); }
void qujPlayerGetTargetPos(K5WVector* out) { qujCharaGetTargetPos(player.body, out); }
void qujPlayerGetWorldPos(float* pos) {
  K5WVector p;
  qujCharaGetPos(player.body, &p);
  pos[0] = p.x;
  pos[1] = p.y;
  pos[2] = p.z;
}
void qujPlayerSetPos(const K5WVector* pos) { qujCharaSetPos(player.body, pos); }
void qujPlayerMoveTo(const K5WVector* pos) { qujCharaMoveTo(player.body, pos); }
// Moves all the slots at once. qujPlayerSetPos and qujPlayerMoveTo touch only the body, and the
// parts catch up at the next CopyBodyToParts.
void qujPlayerSetPosNow(const K5WVector* pos) {
  ForFive([&](qujCharaID s) { qujCharaSetPosNow(s, pos); });
}
void qujPlayerGetRot(K5WVector* out) { qujCharaGetRot(player.body, out); }
void qujPlayerGetTargetRot(K5WVector* out) { qujCharaGetTargetRot(player.body, out); }
void qujPlayerSetRot(const K5WVector* rot) { qujCharaSetRot(player.body, rot); }
void qujPlayerTurnTo(const K5WVector* rot) { qujCharaTurnTo(player.body, rot); }
float qujPlayerTurnToPoint(const K5WVector* point) { return qujCharaTurnToPoint(player.body, point); }
float qujPlayerFacePoint(const K5WVector* point) { return qujCharaFacePoint(player.body, point); }
float qujPlayerGetRotY() {
  K5WVector r;
  qujCharaGetRot(player.body, &r);
  return r.y;
}
void qujPlayerSetRotY(float yaw) {
  const K5WVector r = {0.0f, yaw, 0.0f, 1.0f};
  qujCharaSetRot(player.body, &r);
}
void qujPlayerGetScale(K5WVector* out) { qujCharaGetScale(player.body, out); }
void qujPlayerGetTargetScale(K5WVector* out) { qujCharaGetTargetScale(player.body, out); }
void qujPlayerSetScale(const K5WVector* scale) { qujCharaSetScale(player.body, scale); }
void qujPlayerScaleTo(const K5WVector* scale) { qujCharaScaleTo(player.body, scale); }
void qujPlayerSetMoveSpeed(float speed) { qujCharaSetMoveSpeed(player.body, speed); }
void qujPlayerSetTurnSpeed(float speed) { qujCharaSetTurnSpeed(player.body, speed); }
void qujPlayerSetScaleSpeed(float speed) { qujCharaSetScaleSpeed(player.body, speed); }
uint8_t qujPlayerIsMoving() { return qujCharaIsMoving(player.body); }
uint8_t qujPlayerIsTurning() { return qujCharaIsTurning(player.body); }
uint8_t qujPlayerIsScaling() { return qujCharaIsScaling(player.body); }
void qujPlayerSetGroundFollow(uint8_t on) { qujCharaSetGroundFollow(player.body, on); }
uint8_t qujPlayerGetGroundFollow() { return qujCharaGetGroundFollow(player.body); }
void qujPlayerSetUserFlag(uint8_t flag) { qujCharaSetUserFlag(player.body, flag); }
uint8_t qujPlayerGetUserFlag() { return qujCharaGetUserFlag(player.body); }
// Also puts the body's move speed back to walking, so a later scripted move does not inherit the
// run. With no body registered only the speeds are cleared.
void qujPlayerStop() {
  player.targetSpeed = player.curSpeed = 0.0f;
  if (player.body >= 0) {
    qujCharaSetMoveSpeed(player.body, kWalkSpeed);
    qujCharaStop(player.body);
  }
}
// The motion goes to the body and the parts alike. Given to the body alone, the clothes would keep
// playing the old motion.
void qujPlayerPlayMotion(int32_t m, uint8_t loop) {
  ForFive([&](qujCharaID s) { qujCharaPlayMotion(s, m, loop); });
}
void qujPlayerPlayMotionNoBlend(int32_t m, uint8_t loop) {
  ForFive([&](qujCharaID s) { qujCharaPlayMotionNoBlend(s, m, loop); });
}
void qujPlayerSetMotionFrame(float frame) {
  ForFive([&](qujCharaID s) { qujCharaSetMotionFrame(s, frame); });
}
void qujPlayerSetMotionLoop(uint8_t loop) {
  ForFive([&](qujCharaID s) { qujCharaSetMotionLoop(s, loop); });
}
int32_t qujPlayerGetMotion() { return qujCharaGetMotion(player.body); }
float qujPlayerGetMotionFrame() { return qujCharaGetMotionFrame(player.body); }
uint8_t qujPlayerGetMotionLoop() { return qujCharaGetMotionLoop(player.body); }
uint8_t qujPlayerIsMotionPlaying() { return qujCharaIsMotionPlaying(player.body); }
uint8_t qujPlayerIsMotionPlaying2() { return qujCharaIsMotionPlaying(player.body); }
// Leaves the hidden body alone and switches the shadows with the parts, so no shadow is left
// without a figure.
void qujPlayerSetPartsVisible(uint8_t visible) {
  const qujCharaID* parts = Parts();
  for (int i = 0; i < 4; i++)
    if (i < 3 || parts[i] >= 0) qujCharaSetVisible(parts[i], visible);
  for (int32_t s : player.shadow)
    if (s >= 0) Gxo3DSetShadowDisp(s, visible);
}
uint8_t qujPlayerIsPartsVisible() { return qujCharaIsVisible(player.head); }
void qujPlayerGetHoldPos(K5WVector* out) { qujCharaGetBoneMidPos(player.body, 32, 33, out); }
void qujPlayerGetHoldPos2(K5WVector* out) { qujCharaGetBoneMidPos(player.body, 32, 33, out); }
void qujPlayerGetNode32Pos(K5WVector* out) { qujCharaGetNodePos(player.body, 32, out); }
void qujPlayerGetNode33Pos(K5WVector* out) { qujCharaGetNodePos(player.body, 33, out); }
void qujPlayerSetHoldMotion(uint8_t on) { player.carrying = on; }

// ---- cell and direction queries ----

void qujPlayerGetGridPos(int32_t* out) {
  out[0] = kmwemGetPlayerGridX();
  out[1] = kmwemGetPlayerGridZ();
}
void qujPlayerGetCellCentre(K5WVector* out) { qujGridToWorld(out, kmwemGetPlayerGridX(), kmwemGetPlayerGridZ()); }

namespace {
float YawDegrees() {
  float deg = qujPlayerGetRotY() * 180.0f / kPi;
  while (deg > 180.0f) deg -= 360.0f;
  while (deg < -180.0f) deg += 360.0f;
  return deg;
}
}  // namespace

// Quarter turns of the yaw: 1 is around -90 degrees, 2 around 0 and 3 around 90. Direction 0 lies
// across the seam at 180, so both ends of the range return it.
int32_t qujPlayerGetDir4() {
  const float d = YawDegrees();
  if (d <= -135.0f) return 0;
  if (d <= -45.0f) return 1;
  if (d <= 45.0f) return 2;
  if (d <= 135.0f) return 3;
  return 0;
}

// Each bound is the upper end of a 45 degree sector: yaw 0 is first covered by 22.5 and gives 4. A
// yaw of 170 passes every bound and gives 0, the same as -170.
int32_t qujPlayerGetDir8() {
  static constexpr float kBounds[8] = {-157.5f, -112.5f, -67.5f, -22.5f, 22.5f, 67.5f, 112.5f, 157.5f};
  const float d = YawDegrees();
  for (int32_t i = 0; i < 8; i++)
    if (d <= kBounds[i]) return i;
  return 0;
}

// The table is indexed by the eight-way direction. From cell 13, 13 a yaw of 90 degrees is
// direction 6 and gives 12, 13. The result is not checked against the edge of the map.
void qujPlayerGetFrontCell(int32_t* outX, int32_t* outZ) {
  static constexpr int32_t kStep[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
  const int32_t d = qujPlayerGetDir8();
  *outX = kmwemGetPlayerGridX() + kStep[d][0];
  *outZ = kmwemGetPlayerGridZ() + kStep[d][1];
}

// The axis with the larger offset from the centre decides, after truncation to whole units.
// Offsets 3.2 and 7.9 compare as 3 and 7 and pick a z side; 4.9 and 4.1 tie at 4, and a tie goes
// to x. The numbers fit the same table rows as qujPlayerGetDir4.
int32_t qujPlayerGetCellSide() {
  K5WVector pos, centre;
  qujPlayerGetPos(&pos);
  qujPlayerGetCellCentre(&centre);
  const int32_t dx = static_cast<int32_t>(std::fabs(pos.x - centre.x));
  const int32_t dz = static_cast<int32_t>(std::fabs(pos.z - centre.z));
  if (dx < dz) return pos.z >= centre.z ? 0 : 2;
  return pos.x >= centre.x ? 1 : 3;
}

int32_t qujPlayerGetCellAttr(int32_t x, int32_t z) { return kmqujGridGetAttr(kmwemGetPlayerMapID(), x, z); }

// Picks the sound by range of the cell attribute, so 8 gives 115. Values outside 3 to 12 get 112.
int32_t qujPlayerGetFootstepSE(int32_t x, int32_t z) {
  const int32_t a = qujPlayerGetCellAttr(x, z);
  if (a >= 3 && a <= 4) return 114;
  if (a >= 5 && a <= 6) return 116;
  if (a >= 7 && a <= 9) return 115;
  if (a >= 10 && a <= 12) return 117;
  return 112;
}

int32_t qujPlayerIsLoaded() { return player.loaded; }
// Makes the next task init register all the slots again. It neither releases nor forgets the
// present ones.
void qujPlayerClearLoaded() { player.loaded = 0; }
int32_t qujPlayerGetCollapseState() { return player.deathState; }
int32_t qujPlayerOwnsObject(int32_t object) {
  // An object number below 0 is turned away first, so it cannot match a slot whose model is also
  // unset.
  if (object < 0) return 0;
  bool owns = false;
  ForFive([&](qujCharaID s) { owns = owns || (s >= 0 && qujCharaGetModel(s) == object); });
  return owns ? 1 : 0;
}
void qujPlayerForgetSlots() { player.body = player.head = player.upper = player.lower = player.glasses = -1; }
void qujPlayerSetKeep(uint8_t keep) {
  ForFive([&](qujCharaID s) {
    if (s >= 0) qujCharaSetKeep(s, keep);
  });
}
