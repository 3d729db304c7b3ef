// The player's travel and condition sequences (see qujPlayerTravel.h).
#include "game/field/qujPlayerTravel.h"

#include <cstdio>
#include <cstring>

#include "game/field/kmFieldImport.h"
#include "game/field/qujField.h"
#include "game/field/qujIni.h"
#include "game/field/qujMap.h"
#include "game/field/qujObject.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayer.h"
#include "game/field/qujPlayerItem.h"
#include "game/field/qujScreenFx.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoTask.h"
#include "gxo/kmMain.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kWalkSpeed = 1.92f;
// Any of these flags makes the hurt-cell check wait and makes qujPlayerSetDead record the collapse
// without starting it.
constexpr uint32_t kBlocking = KM_STATUS_FADE | KM_STATUS_MENU | KM_STATUS_EVENT;

// One state block shared by the sequences below: a start function fills in its part and sets the
// first step, and the matching update function advances it by at most one step per call. Counters
// therefore count calls.
QujPlayerTravelState st;

// The index in the table is the choice number used in st.warpChoice and in kChoices of
// qujPlayerOpenWarpMenu, so the order of the entries must stay in step with those rows. The key is
// what the trigger search takes.
struct WarpPoint {
  int32_t key;
  const char* name;
};
const WarpPoint kWarpPoints[4] = {{225, "人形が浜"}, {226, "大樹の野原"}, {227, "たよりが浜　東"}, {228, "ブラザー橋"}};

// Destinations (map, x, z) whose doors face the other way on arrival.
constexpr int32_t kTurnedDoors[][3] = {{9, 13, 11},  {9, 7, 12},   {12, 10, 23}, {12, 22, 14}, {25, 9, 6},
                                       {25, 20, 11}, {30, 18, 12}, {30, 9, 15},  {66, 13, 14}, {66, 22, 23},
                                       {72, 15, 14}, {72, 7, 10},  {79, 13, 11}, {79, 18, 6}};

// Pairs of grid x and z on map 15. The (-1, -1) pair ends the search, so it must stay last and
// real cells must not have a negative x.
constexpr int8_t kHotSpringCells[][2] = {
    {7, 21},  {6, 20},  {5, 19},  {4, 18},  {4, 17},  {4, 16},  {4, 14},  {5, 13},  {5, 12},  {5, 11},  {6, 10},
    {7, 9},   {8, 9},   {9, 8},   {10, 8},  {11, 8},  {12, 8},  {13, 8},  {14, 8},  {15, 9},  {16, 9},  {17, 10},
    {18, 10}, {19, 11}, {19, 12}, {19, 13}, {20, 14}, {20, 15}, {20, 16}, {20, 17}, {20, 18}, {19, 19}, {18, 20},
    {17, 21}, {16, 21}, {15, 21}, {14, 21}, {13, 22}, {12, 22}, {11, 22}, {-1, -1}};

// Works in whole degrees: the fraction is dropped before the half turn, so 90.0 gives 270 and
// 270.5 gives 90.
float Turned(float rotation) { return static_cast<float>((static_cast<int32_t>(rotation) + 180) % 360); }

void CellCentre(K5WVector* out, int32_t x, int32_t z) { qujGridToWorld(out, x, z); }

void PlayerEffect(int32_t effect) {
  K5WVector pos;
  qujPlayerGetPos(&pos);
  kmFieldImport().playEffect(effect, &pos);
}

void ClosingWipe() {
  float colour[4];
  qujGetPresetColor(colour, 0);
  qujWipeStart(colour, 1, 240.0f, 136.0f, 30.0f);
}

int32_t MotionFrame60() { return static_cast<int32_t>(qujPlayerGetMotionFrame() * 60.0f); }

// The bed among the room furniture (-1 none).
int32_t Bed() { return qujFieldGetState()->roomObjects[0]; }
// Does nothing when the room has no bed, so the player's own motions still run without it.
void BedMotion(int32_t motion, uint8_t loop) {
  if (Bed() >= 0) qujObjectPlayMotion(Bed(), motion, loop);
}

// ---- per-frame steps ----

void WakeUp() {
  qujPlayerState* p = qujPlayerEditState();
  // qujPlayerDie sets QUJ_PLAYER_IN_ROOM before the field change has happened, so the map and fade
  // tests are what hold the counter back until the player is really in the room and visible.
  if (GxoGetMode() != KM_MODE_FIELD || kmwemGetPlayerMapID() != 99 || p->deathState < QUJ_PLAYER_IN_ROOM ||
      (kmStatusFlags & KM_STATUS_FADE))
    return;
  p->roomCounter++;
  // The counter goes up by one per call, so this is met once. From the next call on, the branch
  // below waits for motion 11 to end.
  if (p->roomCounter == 150) {
    qujPlayerPlayMotion(11, 0);
    BedMotion(2, 0);
  } else if (p->roomCounter > 150 && qujPlayerMotionEnded(11) && p->roomMsgState == QUJ_ROOM_MSG_NONE) {
    // The message state leaves QUJ_ROOM_MSG_NONE here, which keeps this branch from running again
    // while the dialog is open. The switch below then opens the dialog in the same call.
    qujPlayerSetRotY(0.0f);
    qujPlayerPlayMotionNoBlend(1, 1);
    p->roomMsgState = QUJ_ROOM_MSG_OPEN;
  }
  switch (p->roomMsgState) {
    case QUJ_ROOM_MSG_OPEN: {
      char text[64];
      std::snprintf(text, sizeof text, "%dzを失った", static_cast<int>(p->moneyLost));
      kmFieldImport().openDialog1(text);
      p->roomMsgState = QUJ_ROOM_MSG_SHOWN;
      break;
    }
    case QUJ_ROOM_MSG_SHOWN:
      if (kmFieldImport().getDialog1Stat() == 0) p->roomMsgState = QUJ_ROOM_MSG_END;
      break;
    // Releases the KM_STATUS_EVENT taken by qujPlayerDie and puts the counter and both states
    // back, so that a later collapse starts from zero.
    case QUJ_ROOM_MSG_END:
      kmStatusFlags &= ~KM_STATUS_EVENT;
      p->roomCounter = 0;
      p->deathState = QUJ_PLAYER_ALIVE;
      p->roomMsgState = QUJ_ROOM_MSG_NONE;
      break;
    default: break;
  }
}

void qujPlayerCheckHurtCell() {
  qujPlayerState* p = qujPlayerEditState();
  // The test leaves cellChanged set while something blocks, so a cell entered during a fade, menu
  // or event is still checked once it is over.
  if (!p->cellChanged || (kmStatusFlags & kBlocking)) return;
  // Cleared before the attribute is looked at, so one cell change costs at most 1 HP and standing
  // still on the cell does no further harm.
  p->cellChanged = 0;
  const int32_t attr = qujPlayerGetCellAttr(kmwemGetPlayerGridX(), kmwemGetPlayerGridZ());
  if (attr != 11 && attr != 12) return;
  const float from[4] = {0.0f, 0.0f, 0.0f, 1.0f}, to[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  qujFadeStartEx(from, to, 0, 2.0f);
  PlayerEffect(12);
  kmwemDecPlayerHP(1);
}

void qujPlayerCheckHotSpring() {
  // Runs through 0 to 30 on every map, so the value 30 comes up once in 31 calls. The first
  // healing after stepping into the spring can come at once or up to 30 calls later.
  st.springCounter = st.springCounter + 1 >= 31 ? 0 : st.springCounter + 1;
  if (kmwemGetPlayerMapID() != 15 || st.springCounter != 30) return;
  const int32_t x = kmwemGetPlayerGridX(), z = kmwemGetPlayerGridZ();
  for (const auto& c : kHotSpringCells) {
    if (c[0] < 0) return;
    if (c[0] == x && c[1] == z) {
      // A fifth of the maximum HP, rounded down: a maximum of 54 heals 10, and a maximum below 5
      // heals nothing.
      kmwemIncPlayerHP(static_cast<int32_t>(kmwemGetPlayerMaxHP() * 0.2f));
      PlayerEffect(36);
      GxoPlaySE(17);
      return;
    }
  }
}

// The turn and the walk were already started by qujPlayerStartWarp; this waits for the turn and
// then plays the opening motion. KM_STATUS_EVENT is not released here, unlike in the door walk.
void qujPlayerUpdateWarpWalk() {
  if (!st.warpWalk) return;
  switch (st.warpWalkState) {
    case QUJ_WARP_WALK_TURNING:
      if (!qujPlayerIsTurning()) st.warpWalkState = QUJ_WARP_WALK_OPEN;
      break;
    case QUJ_WARP_WALK_OPEN:
      qujPlayerPlayMotion(26, 0);
      st.warpWalkState = QUJ_WARP_WALK_OPENING;
      break;
    case QUJ_WARP_WALK_OPENING:
      // The second test ends the wait when another motion has replaced 26, since its frame would
      // then mean nothing here.
      if (MotionFrame60() == 10 || qujPlayerGetMotion() != 26) {
        GxoPlaySE(22);
        st.warpWalk = 0;
        st.warpWalkState = QUJ_WARP_WALK_TURNING;
      }
      break;
    default: break;
  }
}

void qujPlayerUpdateWarpMenu() {
  const KmFieldImport& w = kmFieldImport();
  switch (st.warpMenuState) {
    case QUJ_WARP_MENU_OPEN: {
      w.openMsgWin("どこへワープしますか？");
      char rows[96];
      std::snprintf(rows, sizeof rows, "%s<n>%s<n>%s", kWarpPoints[st.warpChoice[0]].name,
                    kWarpPoints[st.warpChoice[1]].name, kWarpPoints[st.warpChoice[2]].name);
      w.openChoiceWinAt(rows, 320.0f, 144.0f);
      w.setChoiceCursor(0);
      st.warpMenuState = QUJ_WARP_MENU_CHOOSING;
      break;
    }
    case QUJ_WARP_MENU_CHOOSING: {
      const uint32_t pressed = qujPadState.pressed[0];
      if (pressed & QUJ_PAD_CIRCLE) {
        int32_t cursor = w.getChoiceCursor();
        // A cursor outside the three rows falls back to the first, which keeps the index into
        // warpChoice in range.
        if (cursor < 0 || cursor > 2) cursor = 0;
        const int32_t choice = st.warpChoice[cursor];
        w.closeChoiceWin();
        w.closeMsgWin();
        // The search leaves these at -1 when no trigger has the key. The destination copied from
        // the door then stays as it was.
        int32_t map = -1, x = -1, z = -1;
        qujWarpDoorFindTriggerByKey(kWarpPoints[choice].key, &map, &x, &z);  // untouched when none
        if (map >= 0) {
          st.warpDoor.destMap = map;
          st.warpDoor.destX = x;
          st.warpDoor.destZ = z;
        }
        // Turned for the chosen point as well as for the door's own destination.
        // qujPlayerStartWarp may turn it once more when the arrival cell is in kTurnedDoors.
        st.warpDoor.rotation = Turned(st.warpDoor.rotation);
        st.warpMenuState = QUJ_WARP_MENU_WARP;
      } else if (pressed & QUJ_PAD_CROSS) {
        w.closeChoiceWin();
        w.closeMsgWin();
        st.warpMenuState = QUJ_WARP_MENU_CLOSED;
        // No warp follows a cancel, so the event flag taken when the menu was opened has to be
        // given back here.
        kmStatusFlags &= ~KM_STATUS_EVENT;
      }
      break;
    }
    case QUJ_WARP_MENU_WARP:
      kmFieldImport().callBackThroughDoor(st.warpDoor.destMap, st.warpDoor.destX, st.warpDoor.destZ);
      // Closed before the warp starts, so the next call does not start it a second time.
      st.warpMenuState = QUJ_WARP_MENU_CLOSED;
      qujPlayerStartWarp(&st.warpDoor);
      break;
    default: break;
  }
}

// Most steps come in pairs: one starts a turn, walk or motion and the next waits for its end. The
// player stays held by KM_STATUS_EVENT from qujPlayerStartSleep to the last step.
void qujPlayerUpdateSleep() {
  if (!st.sleeping) return;
  switch (st.sleepState) {
    case QUJ_SLEEP_TURN: {
      qujPlayerPlayMotion(0, 1);
      // This angle is in radians, while the door rotations handled by Turned are in degrees.
      const K5WVector rot = {0.0f, kPi, 0.0f, 1.0f};
      qujPlayerTurnTo(&rot);
      st.sleepState = QUJ_SLEEP_TURNING;
      break;
    }
    case QUJ_SLEEP_TURNING:
      if (!qujPlayerIsTurning()) st.sleepState = QUJ_SLEEP_WALK;
      break;
    case QUJ_SLEEP_WALK: {
      qujPlayerPlayMotion(0, 1);
      qujPlayerSetMoveSpeed(kWalkSpeed);
      K5WVector centre;
      CellCentre(&centre, 2, 2);
      qujPlayerMoveTo(&centre);
      st.sleepState = QUJ_SLEEP_WALKING;
      break;
    }
    case QUJ_SLEEP_WALKING:
      if (!qujPlayerIsMoving()) st.sleepState = QUJ_SLEEP_ARRIVED;
      break;
    case QUJ_SLEEP_ARRIVED: st.sleepState = QUJ_SLEEP_LIE_DOWN; break;
    case QUJ_SLEEP_LIE_DOWN:
      qujPlayerPlayMotion(9, 0);
      BedMotion(0, 0);
      st.sleepState = QUJ_SLEEP_LYING_DOWN;
      break;
    case QUJ_SLEEP_LYING_DOWN:
      // Also true when the figure has no motion 9, so the sequence goes on instead of holding the
      // player for ever.
      if (qujPlayerMotionEnded(9)) {
        qujPlayerPlayMotion(10, 1);
        BedMotion(1, 1);
        st.sleepState = QUJ_SLEEP_ASLEEP;
      }
      break;
    case QUJ_SLEEP_ASLEEP:
      st.sleepCounter = 0;
      st.sleepState = QUJ_SLEEP_SLEEPING;
      break;
    case QUJ_SLEEP_SLEEPING:
      // Counted before the test, so the player sleeps for 90 calls and gets up on the one after.
      if (++st.sleepCounter >= 90) st.sleepState = QUJ_SLEEP_GET_UP;
      break;
    case QUJ_SLEEP_GET_UP:
      qujPlayerPlayMotion(11, 0);
      BedMotion(2, 0);
      st.sleepState = QUJ_SLEEP_GETTING_UP;
      break;
    case QUJ_SLEEP_GETTING_UP:
      if (qujPlayerMotionEnded(11)) {
        qujPlayerSetRotY(0.0f);
        qujPlayerPlayMotionNoBlend(1, 1);
        st.sleepState = QUJ_SLEEP_RESTED;
      }
      break;
    case QUJ_SLEEP_RESTED:
      // HP is filled only after getting up; a sequence that stops earlier restores nothing.
      kmwemSetPlayerHP(kmwemGetPlayerMaxHP());
      st.sleeping = 0;
      st.sleepState = QUJ_SLEEP_TURN;
      kmStatusFlags &= ~KM_STATUS_EVENT;
      break;
    default: break;
  }
}

void qujPlayerUpdateDoor() {
  if (!st.doorActive) return;
  GxoPrintfAt(0, 20, "dooropenstat %d\n", static_cast<int>(st.doorState));
  K5WVector centre;
  switch (st.doorState) {
    case QUJ_DOOR_WALK_TURN:
      qujCharaHold(qujPlayerGetCharaSlot());
      qujPlayerPlayMotion(0, 1);
      // The player turns to the door cell but later walks to the target cell; the two are separate
      // arguments of qujPlayerStartDoor.
      CellCentre(&centre, st.doorCell[0], st.doorCell[1]);
      qujPlayerTurnToPoint(&centre);
      st.doorState = QUJ_DOOR_WALK_TURNING;
      break;
    case QUJ_DOOR_WALK_TURNING:
      if (!qujPlayerIsTurning()) st.doorState = QUJ_DOOR_WALK_WALK;
      break;
    case QUJ_DOOR_WALK_WALK:
      qujPlayerSetMoveSpeed(kWalkSpeed);
      CellCentre(&centre, st.targetCell[0], st.targetCell[1]);
      qujPlayerMoveTo(&centre);
      st.doorState = QUJ_DOOR_WALK_WALKING;
      break;
    case QUJ_DOOR_WALK_WALKING:
      if (!qujPlayerIsMoving()) st.doorState = QUJ_DOOR_WALK_OPEN;
      break;
    case QUJ_DOOR_WALK_OPEN:
      qujPlayerPlayMotion(26, 0);
      st.doorState = QUJ_DOOR_WALK_OPENING;
      break;
    case QUJ_DOOR_WALK_OPENING:
      // Control comes back when the opening motion reaches frame 10, not at its end, or as soon as
      // another motion has replaced it.
      if (MotionFrame60() >= 10 || qujPlayerGetMotion() != 26) {
        qujPlayerResetDoor();
        kmStatusFlags &= ~KM_STATUS_EVENT;
      }
      break;
    default: break;
  }
}

// The two waiting steps differ in what they wait for: the first for menu and message windows to
// close, ignoring a running event, the second for the event flag to be free. Either one then takes
// KM_STATUS_EVENT itself and holds it until the notice is closed.
void qujPlayerUpdateLevelUp() {
  switch (st.levelUpState) {
    case QUJ_LEVEL_UP_WAIT_WINDOWS:
      if (kmStatusFlags & (KM_STATUS_MENU | KM_STATUS_MSGWIN)) break;
      kmStatusFlags |= KM_STATUS_EVENT;
      st.levelUpState = QUJ_LEVEL_UP_EFFECT;
      break;
    case QUJ_LEVEL_UP_WAIT_EVENT:
      if (kmStatusFlags & KM_STATUS_EVENT) break;
      kmStatusFlags |= KM_STATUS_EVENT;
      st.levelUpState = QUJ_LEVEL_UP_EFFECT;
      break;
    case QUJ_LEVEL_UP_EFFECT:
      qujCharaHold(qujPlayerGetCharaSlot());
      PlayerEffect(7);
      GxoPlaySE(17);
      st.levelUpCounter = 0;
      st.levelUpState = QUJ_LEVEL_UP_EFFECT_WAIT;
      break;
    case QUJ_LEVEL_UP_EFFECT_WAIT:
      if (++st.levelUpCounter >= 60) st.levelUpState = QUJ_LEVEL_UP_NOTICE;
      break;
    case QUJ_LEVEL_UP_NOTICE:
      kmFieldImport().openDialog1("レベルアップしました。");
      st.levelUpState = QUJ_LEVEL_UP_NOTICE_WAIT;
      break;
    case QUJ_LEVEL_UP_NOTICE_WAIT:
      if (kmFieldImport().getDialog1Stat() == 0) {
        kmStatusFlags &= ~KM_STATUS_EVENT;
        st.levelUpState = QUJ_LEVEL_UP_NONE;
      }
      break;
    default: break;
  }
}

}  // namespace

const QujPlayerTravelState* qujPlayerGetTravelState() { return &st; }

void qujPlayerResetTravel() {
  st = QujPlayerTravelState{};
  // Needed after the clearing above because an idle door walk has its cells at -1, not 0.
  qujPlayerResetDoor();
}

void qujPlayerInitTravel() {
  st.warpMenuState = QUJ_WARP_MENU_CLOSED;
  st.levelUpState = QUJ_LEVEL_UP_NONE;
}

const char* qujPlayerWarpPointName(int32_t choice) { return choice >= 0 && choice < 4 ? kWarpPoints[choice].name : ""; }

// A door turns the rotation only when map, x and z all match an entry: arriving at (9, 13, 11)
// with 90 gives 270, while (9, 13, 12) keeps 90.
float qujPlayerArrivalRotation(int32_t map, int32_t x, int32_t z, float rotation) {
  for (const auto& d : kTurnedDoors)
    if (d[0] == map && d[1] == x && d[2] == z) return Turned(rotation);
  return rotation;
}

// Stores the destination for the field change and starts the player walking out at once, so the
// walk plays while the screen closes. The door is read only during the call.
void qujPlayerStartWarp(const QUJWARPDOOR* door) {
  kmStatusFlags |= KM_STATUS_EVENT;
  GxoPrintfNotice("warp!!!");
  const float rot = qujPlayerArrivalRotation(door->destMap, door->destX, door->destZ, door->rotation);
  qujFieldSetNextMap(door->destMap);
  qujPlayerSetStartCell(door->destX, door->destZ);
  qujPlayerSetArrivalRot(rot);
  qujCharaHold(qujPlayerGetCharaSlot());
  qujPlayerPlayMotion(0, 1);
  K5WVector centre;
  // The player faces the cell of the door object but walks to the trigger cell.
  CellCentre(&centre, door->objectX, door->objectZ);
  qujPlayerTurnToPoint(&centre);
  qujPlayerSetMoveSpeed(kWalkSpeed);
  CellCentre(&centre, door->triggerX, door->triggerZ);
  qujPlayerMoveTo(&centre);
  st.warpWalk = 1;
  st.warpWalkState = QUJ_WARP_WALK_TURNING;
  // A warp within the same map starts no field change here, just the closing wipe.
  if (!qujFieldGetState()->sameMapWarp) {
    qujStartFieldChange(1);
  } else {
    ClosingWipe();
  }
}

void qujPlayerOpenWarpMenu(const QUJWARPDOOR* door) {
  kmStatusFlags |= KM_STATUS_EVENT;
  st.warpMenuState = QUJ_WARP_MENU_OPEN;
  // Copied, because the choice is made on a later frame and then changes the destination and
  // rotation in place.
  st.warpDoor = *door;
  // Each row leaves out the point the player is standing at. A door with key 226 gives row 1, {0,
  // 2, 3}; the second line of the menu is then choice 2, whose key is 227.
  static constexpr int32_t kChoices[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
  // Key 228 and any key outside 225 to 227 use the last row.
  const int32_t row = door->key >= 225 && door->key <= 227 ? door->key - 225 : 3;
  std::memcpy(st.warpChoice, kChoices[row], sizeof st.warpChoice);
  qujPlayerPlayMotion(1, 1);
}

void qujPlayerStartSleep() {
  // The request is dropped silently unless the player is alive and stands on cell (2, 2) of map
  // 99, the cell the sleep sequence walks to the centre of.
  if (qujPlayerEditState()->deathState > QUJ_PLAYER_ALIVE || kmwemGetPlayerMapID() != 99 ||
      kmwemGetPlayerGridX() != 2 || kmwemGetPlayerGridZ() != 2)
    return;
  GxoPrintfNotice("Sleep!!!");
  st.sleeping = 1;
  kmStatusFlags |= KM_STATUS_EVENT;
  st.sleepState = QUJ_SLEEP_TURN;
}

// A call during a running door walk replaces its cells and starts again from the turn.
void qujPlayerStartDoor(int32_t doorX, int32_t doorZ, int32_t targetX, int32_t targetZ) {
  st.doorActive = 1;
  st.doorCell[0] = doorX;
  st.doorCell[1] = doorZ;
  st.targetCell[0] = targetX;
  st.targetCell[1] = targetZ;
  st.doorState = QUJ_DOOR_WALK_TURN;
  kmStatusFlags |= KM_STATUS_EVENT;
  GxoPrintf("door X %d\n", static_cast<int>(doorX));
  GxoPrintf("door Y %d\n", static_cast<int>(doorZ));
  GxoPrintf("player X %d\n", static_cast<int>(targetX));
  GxoPrintf("player Y %d\n", static_cast<int>(targetZ));
}

void qujPlayerResetDoor() {
  st.doorActive = 0;
  st.doorState = QUJ_DOOR_WALK_TURN;
  st.doorCell[0] = st.doorCell[1] = st.targetCell[0] = st.targetCell[1] = -1;
}

int32_t qujPlayerCollapseMoney(int32_t m) {
  // Below 2000 the player keeps 95 percent, rounded down, so 10 becomes 9; from 2000 on the loss
  // is a flat 100, so 3000 becomes 2900.
  if (m * 0.05 < 100.0) return static_cast<int32_t>(m * 0.95f);
  return m - 100;
}

void qujPlayerSetDead() {
  qujPlayerState* p = qujPlayerEditState();
  if (p->deathState != QUJ_PLAYER_ALIVE) return;
  p->deathState = QUJ_PLAYER_COLLAPSE_REQUESTED;
  // While blocked, the state stays at QUJ_PLAYER_COLLAPSE_REQUESTED, and qujPlayerDie has to be
  // called again later to carry the collapse out.
  if (!(kmStatusFlags & kBlocking)) qujPlayerDie();
}

void qujPlayerDie() {
  qujPlayerState* p = qujPlayerEditState();
  // Accepts only a pending request and moves the state on below, so repeated calls cannot take the
  // money twice.
  if (p->deathState != QUJ_PLAYER_COLLAPSE_REQUESTED) return;
  qujPlayerPlayMotion(4, 0);
  GxoPlaySE(19);
  const int32_t m = kmwemGetPlayerMoney();
  const int32_t left = qujPlayerCollapseMoney(m);
  kmwemSetPlayerMoney(left);
  GxoPrintf("[DEAD] Money Lost... Money %d -> %d", static_cast<int>(m), static_cast<int>(left));
  // Kept for WakeUp, which shows the amount once the player has got up in the room.
  p->moneyLost = m - left;
  qujChangeField(1, 99, 2, 2, -1, -1, -1, -1, 180.0f, 0);
  ClosingWipe();
  p->deathState = QUJ_PLAYER_IN_ROOM;
  kmStatusFlags |= KM_STATUS_EVENT;
}

void qujPlayerStartLevelUp() {
  GxoPlaySE(19);
  st.levelUpState = QUJ_LEVEL_UP_WAIT_WINDOWS;
}

void qujPlayerResumeLevelUp() {
  // Has an effect only while the level-up still waits for windows; once the effect has begun, the
  // call changes nothing.
  if (st.levelUpState == QUJ_LEVEL_UP_WAIT_WINDOWS) st.levelUpState = QUJ_LEVEL_UP_WAIT_EVENT;
}

int32_t qujPlayerIsLevelUp() { return st.levelUpState != QUJ_LEVEL_UP_NONE ? 1 : 0; }

// The order matters within a frame. The warp menu runs after the warp walk, so a warp it starts
// takes its first walk step on the next call. Level-up comes last, so it can begin in the same
// call in which an earlier sequence released KM_STATUS_EVENT.
void qujPlayerRunSequences() {
  WakeUp();
  qujPlayerUpdateEquipMsg();
  qujPlayerCheckHurtCell();
  qujPlayerCheckHotSpring();
  qujPlayerUpdateWarpWalk();
  qujPlayerUpdateWarpMenu();
  qujPlayerUpdateSleep();
  qujPlayerUpdateEat();
  qujPlayerUpdatePut();
  qujPlayerUpdateDoor();
  qujPlayerUpdateLevelUp();
}
