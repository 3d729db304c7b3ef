// Statues: the table of the forty pedestals, the doors of statues 0-23, and the ceremony.
#include "game/events/bixStatue.h"

#include <cstdio>

#include "game/events/bixEffect.h"
#include "game/events/bixGuardAngel.h"
#include "game/events/bixStatueWin.h"
#include "game/events/bixUtil.h"
#include "game/field/qujCamera.h"
#include "game/field/qujChara.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujMap.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayer.h"
#include "game/field/qujWarpDoor.h"
#include "game/hobi/hobiDialog.h"
#include "game/hobi/hobiItemWin.h"
#include "game/state/qujGrid.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoSfx.h"
#include "gxo/kmMain.h"

namespace {

constexpr int32_t kObjType = 2;
constexpr int32_t kObjSection = 6;
// Statue numbers, not rows of kRows. 24 to 31 are the golden set that AllGoldenStand checks, and
// numbers below kDoorStatues index kDoors. Numbers from 32 up have neither doors nor a
// congratulation.
constexpr int32_t kFirstGolden = 24, kLastGolden = 31, kDoorStatues = 24;
// The longest list is statue 13's with six doors. Key buffers on the stack are sized by this, so a
// longer list needs a larger value here.
constexpr int32_t kMaxDoors = 6;

// clang-format off
constexpr bixStatueRow kRows[kBixStatueRows] = {
    {1, 1613, 5, 14, 5, 13},   {4, 1614, 23, 4, 23, 3},   {13, 1565, 7, 5, 7, 4},    {16, 1615, 18, 20, 18, 19},
    {18, 1592, 5, 24, 5, 23},  {19, 1590, 13, 12, 13, 11}, {22, 1566, 18, 24, 18, 23}, {22, 1568, 8, 3, 8, 2},
    {22, 1577, 5, 20, 5, 19},  {23, 1563, 2, 4, 2, 3},    {24, 1587, 8, 2, 8, 1},    {26, 1617, 4, 2, 4, 1},
    {27, 1578, 18, 21, 18, 20}, {32, 1561, 23, 22, 23, 21}, {32, 1580, 17, 6, 17, 5},  {33, 1567, 7, 3, 7, 2},
    {34, 1564, 4, 3, 4, 2},    {34, 1585, 24, 19, 24, 18}, {37, 1579, 24, 22, 24, 21}, {41, 1573, 18, 24, 18, 23},
    {43, 1609, 8, 23, 8, 22},  {46, 1581, 21, 25, 21, 24}, {48, 1591, 19, 13, 19, 12}, {51, 1576, 10, 9, 10, 8},
    {51, 1616, 24, 9, 24, 8},  {56, 1575, 23, 24, 23, 23}, {64, 1569, 10, 10, 10, 9},  {65, 1588, 5, 4, 5, 3},
    {65, 1589, 12, 3, 12, 2},  {67, 1593, 24, 4, 24, 3},  {76, 1612, 17, 10, 17, 9},  {79, 1611, 11, 23, 11, 22},
    {82, 1597, 18, 19, 18, 18}, {83, 1599, 16, 22, 16, 21}, {84, 1600, 5, 25, 5, 24},  {85, 1604, 17, 16, 17, 15},
    {87, 1601, 17, 24, 17, 23}, {88, 1605, 23, 21, 23, 20}, {89, 1603, 19, 23, 19, 22}, {90, 1602, 21, 23, 21, 22}};
// Indexed by statue number. The first value says how many keys follow and the rest of the row is
// filled with zeros, so readers must stop at the count: statue 3 has four doors, 117, 120, 122 and
// 132.
constexpr int16_t kDoors[kDoorStatues][kMaxDoors + 1] = {  // count, keys
    {2, 106, 119}, {2, 121, 123}, {2, 124, 134}, {4, 117, 120, 122, 132}, {2, 127, 135}, {2, 95, 103},
    {2, 143, 147}, {2, 149, 155}, {2, 96, 107},  {2, 102, 104},           {2, 105, 108}, {2, 118, 130},
    {2, 126, 128}, {6, 136, 139, 137, 140, 138, 144}, {2, 148, 150}, {2, 153, 154}, {2, 115, 129},
    {4, 112, 113, 114, 116}, {4, 97, 99, 98, 100}, {4, 151, 156, 152, 157}, {2, 94, 101},
    {4, 109, 110, 111, 125}, {2, 141, 142}, {2, 145, 146}};
// clang-format on

bixStatueModule sm{};

K5WVector V(float x, float y, float z) { return K5WVector{x, y, z, 1.0f}; }

// sm.current counts the statues of this map, not the rows of kRows; the row number kept in the
// entry leads back to the table. Both helpers mean something only after Wait has picked a statue.
bixStatueOne& Current() { return sm.one[sm.current]; }
const bixStatueRow& CurrentRow() { return kRows[Current().row]; }

// The ground point of the current pedestal, lifted by raise. World y grows downward, so lifting is
// a subtraction.
void PedestalPoint(K5WVector* out, float raise) {
  kmbixGetCellGroundPos(out, CurrentRow().pedestalX, CurrentRow().pedestalZ);
  out->y -= raise;
}

// Aims the camera at a point raised above the current pedestal. Place and Rise call it each frame
// with an offset made from the timer, which is what makes the camera travel.
void CameraAt(float x, float y, float z, float raise) {
  K5WVector look{};
  PedestalPoint(&look, raise);
  const K5WVector offset = V(x, y, z);
  kmbixCameraFromPlayer(&offset, &look);
}

int32_t StatueItem() { return kmwemConvIDStatue2ItemData(sm.statue); }

// The format must hold exactly one %s, which receives the name of the item of sm.statue. A missing
// name becomes an empty string, and text beyond 159 bytes is cut by snprintf.
void OpenDialog(const char* fmt) {
  char text[160];
  const char* name = kmwemGetItemDataName(StatueItem());
  std::snprintf(text, sizeof text, fmt, name ? name : "");
  kmhobiOpenDialog1(text);
}

// The one way back to waiting: it undoes the camera change and clears the event bit that Wait set.
// A new branch of the ceremony must end here too, or the bit stays set.
void End() {
  qujCameraRestoreType();
  qujCameraUpdate();
  kmStatusFlags &= ~KM_STATUS_EVENT;
  sm.state = BIX_STATUE_WAITING;
}

bool AllGoldenStand() {
  for (int32_t n = kFirstGolden; n <= kLastGolden; n++)
    if (kmwemGetStatueFlag(n) != 1) return false;
  return true;
}

// Runs for each row of the table at field entry. It does two separate jobs: opening the doors of a
// statue that stands, whatever its map, and building the objects of a statue on this map.
void SetUpRow(int32_t r, int32_t map) {
  const bixStatueRow& row = kRows[r];
  const int32_t statue = bixGetStatueOfRow(r);
  const bool stands = statue >= 0 && kmwemGetStatueFlag(statue) == 1;
  if (stands) {
    int32_t keys[kMaxDoors];
    const int32_t n = bixGetStatueDoors(statue, keys);
    for (int32_t i = 0; i < n; i++) {
      // Opened doors are not kept anywhere but follow from the placed bit, so they are shown and
      // opened again at each entry.
      qujWarpDoorSetVisible(keys[i], 1);
      qujWarpDoorOpen(keys[i]);
    }
  }
  // This test must stay below the door loop, because a statue on another map can own a door on
  // this one. The count limit keeps sm.one from overflowing.
  if (row.map != map || sm.count >= kBixStatuesPerMap) return;
  bixStatueOne& one = sm.one[sm.count++];
  one = bixStatueOne{-1, -1, -1, -1, r};
  K5WVector pedestal{}, stand{};
  qujGridToWorld(&pedestal, row.pedestalX, row.pedestalZ);
  qujGridToWorld(&stand, row.standX, row.standZ);
  one.statue = qujObjectCreate(qujGetModelInfo(row.model), kObjType, kObjSection);
  qujObjectSetPos(one.statue, &pedestal);
  if (stands) {
    // A standing statue gets no pedestal object, so one.pedestal stays -1, and the cell is marked
    // with the statue's own model.
    kmqujGridSetCell(map, row.pedestalX, row.pedestalZ, row.model, 0, 100, 100);
  } else {
    // For an empty place both objects are made at once, the pedestal shown and the statue hidden.
    // Rise then needs no creation and just swaps their visibility.
    one.pedestal = qujObjectCreate(qujGetModelInfo(kBixStatuePedestalModel), kObjType, kObjSection);
    qujObjectSetPos(one.pedestal, &pedestal);
    qujObjectSetVisible(one.pedestal, 1);
    qujObjectSetVisible(one.statue, 0);
    kmqujGridSetCell(map, row.pedestalX, row.pedestalZ, kBixStatuePedestalModel, 0, 100, 100);
  }
  one.plate = qujObjectCreate(qujGetModelInfo(kBixStatuePlateModel), kObjType, kObjSection);
  qujObjectSetPos(one.plate, &stand);
  kmqujGridSetCell(map, row.standX, row.standZ, kBixStatuePlateModel, 0, 100, 100);
  // Reached only when the map has a statue. Otherwise the state stays at the zero of the reset,
  // BIX_STATUE_OFF, and no plate is looked at.
  sm.state = BIX_STATUE_WAITING;
}

void Wait() {
  if (!kmbixIsActionPressed((qujPadState.pressed[0] & QUJ_PAD_CIRCLE) ? 1 : 0)) return;
  int32_t cell[2] = {};
  qujPlayerGetGridPos(cell);
  for (int32_t i = 0; i < sm.count; i++) {
    const bixStatueRow& row = kRows[sm.one[i].row];
    // The player has to be on the exact stand cell. The cells come from the table and not from the
    // grid marks.
    if (cell[0] != row.standX || cell[1] != row.standZ) continue;
    if (qujCharaFindNpcAtCell(cell[0], cell[1]) >= 0) return;
    sm.current = i;
    sm.statue = bixGetStatueOfRow(sm.one[i].row);
    K5WVector stand{}, pedestal{};
    kmbixGetCellGroundPos(&stand, row.standX, row.standZ);
    PedestalPoint(&pedestal, 0.0f);
    kmbixPlayerSetMotion(0, 1);
    qujPlayerMoveTo(&stand);
    qujPlayerTurnToPoint(&pedestal);
    // Negative values are the time allowed for the walk onto the plate: Step counts up from -15
    // and stops waiting after 15 frames even if the player is still moving.
    sm.timer = -15;
    kmStatusFlags |= KM_STATUS_EVENT;
    sm.state = BIX_STATUE_STEPPING;
    return;
  }
}

// The timer holds the phase: below zero the player walks, at zero one frame passes after the snap
// into place, and at one the turn is awaited before the belongings are looked at.
void Step() {
  if (sm.timer < 0) {
    sm.timer++;
    if (qujPlayerIsMoving() && sm.timer < 0) return;
    K5WVector stand{}, pedestal{};
    kmbixGetCellGroundPos(&stand, CurrentRow().standX, CurrentRow().standZ);
    PedestalPoint(&pedestal, 0.0f);
    // The walk may have ended early or run out of time, so position and facing are set outright.
    // The ceremony then starts from the same spot in either case.
    qujPlayerSetPosNow(&stand);
    qujPlayerFacePoint(&pedestal);
    sm.timer = 0;
    return;
  }
  if (sm.timer == 0) {
    sm.timer = 1;
    return;
  }
  if (qujPlayerIsTurning()) return;
  const int32_t item = StatueItem();
  const bool stands = kmwemGetStatueFlag(sm.statue) == 1;
  // the statue is only taken out when the belongings let one go (else it would be placed and kept)
  if (kmwemGetPlayerItemSlot(item) < 0 || kmwemTestDelPlayerItemOne(item) < 0) {
    kmbixPlayerSetMotion(1, 1);
    CameraAt(75, -65, 100, stands ? 36.0f : 15.0f);
    // Look acts when the timer reaches 30, so a standing statue is viewed for 30 frames before its
    // description opens, and an empty pedestal for 10 frames before the dialog.
    sm.timer = stands ? 0 : 20;
    sm.state = BIX_STATUE_LOOKING;
    return;
  }
  kmwemDelPlayerItemOne(item);
  // the carried statue's item object is made when it is taken out, so that an untouched pedestal
  // keeps no slot of the item objects' pool
  bixStatueOne& one = Current();
  if (one.item < 0) one.item = qujItemObjectCreate(qujGetModelInfo(kmwemGetItemDataSubID(item)));
  // Hidden for now; Place shows it once it starts to grow in the player's hands. Place also tests
  // for -1, so a failed creation leaves the ceremony running without the object.
  if (one.item >= 0) qujItemObjectSetVisibleFlag(one.item, 0);
  kmbixPlayerSetMotion(16, 0);
  sm.timer = 0;
  sm.state = BIX_STATUE_PLACING;
}

// Frame 30 opens the description or the dialog and returns, so closing is first tested one frame
// later. The description is closed with cross here, while the dialog is simply awaited.
void Look() {
  sm.timer++;
  const bool stands = kmwemGetStatueFlag(sm.statue) == 1;
  if (sm.timer == 30) {
    if (stands)
      kmhobiOpenItemDetail(0, StatueItem());
    else
      OpenDialog("ここには%sが<n>配置されるようだ");
    return;
  }
  if (sm.timer < 30) return;
  if (stands) {
    if (qujPadState.pressed[0] & QUJ_PAD_CROSS) {
      kmhobiCloseItemDetail();
      End();
    }
  } else if (hobiGetDialogStat() == HOBI_DIALOG_NONE) {
    End();
  }
}

// Ninety frames driven by the timer. The camera's x offset runs from 55 down to -34, since the
// offset is set before the timer is raised.
void Place() {
  CameraAt(55.0f - float(sm.timer), -5, -100, 22);
  bixStatueOne& one = Current();
  K5WVector hold{};
  qujPlayerGetHoldPos(&hold);
  if (one.item >= 0) qujItemObjectSetPos(one.item, &hold);
  sm.timer++;
  if (sm.timer >= 12 && one.item >= 0) {
    // Grows from nothing at frame 12 to full size at frame 25: at frame 18 the scale is 6/13,
    // about 0.46. The clamp holds it at 1 afterwards.
    float s = float(sm.timer - 12) / 13.0f;
    if (s > 1.0f) s = 1.0f;
    const K5WVector scale = V(s, s, s);
    qujItemObjectSetScale(one.item, &scale);
    qujItemObjectSetVisibleFlag(one.item, 1);
  }
  K5WVector at{};
  if (sm.timer == 50) kmbixPlayerSetMotion(19, 0);
  if (sm.timer == 64) {
    bixPlayEffect(19, &hold);
    GxoPlaySE(192);
    if (one.item >= 0) qujItemObjectDelete(one.item);
    // Clearing the number makes the position and scale code above skip the deleted object for the
    // remaining frames.
    one.item = -1;
  }
  if (sm.timer == 72) {
    PedestalPoint(&at, 20);
    bixPlayEffect(37, &at);
    GxoPlaySE(193);
  }
  if (sm.timer > 89) {
    kmbixPlayerSetMotion(1, 1);
    PedestalPoint(&at, 40);
    bixPlayEffect(38, &at);
    sm.timer = 0;
    sm.state = BIX_STATUE_RISING;
  }
}

void Rise() {
  const float t = float(sm.timer);
  CameraAt(0.4f * t - 134.0f, -8, 110.0f - 0.4f * t, 50);
  sm.timer++;
  if (sm.timer == 20) GxoPlaySE(194);
  // The placed bit is set at the moment the statue becomes visible. It must come before the guard
  // angel check and before AllGoldenStand at frame 120, so that the last statue counts itself.
  if (sm.timer == 30) {
    qujObjectSetVisible(Current().pedestal, 0);
    qujObjectSetVisible(Current().statue, 1);
    kmwemSetStatueFlag(sm.statue);
    kmbixGuardAngelCheckAllStatues();
  }
  if (sm.timer != 120) return;
  // Statues with doors show their message after the door scenes, in Doors. The others get it right
  // here.
  if (sm.statue < kDoorStatues) {
    sm.door = 0;
    sm.timer = 0;
    sm.doorScenes = 0;
    for (int32_t& k : sm.doorsOpened) k = -1;
    // Keeps the camera as the rise left it. Doors applies this pair every frame, so the view holds
    // still until a door on this map replaces it.
    qujCameraGetPos(&sm.eye);
    qujCameraGetTarget(&sm.lookAt);
    sm.state = BIX_STATUE_DOORS;
    return;
  }
  OpenDialog("%sを置いた！");
  // Door statues have already returned above, so this test leaves numbers 24 to 31. The
  // congratulation comes whichever of the eight was placed last.
  sm.state = sm.statue <= kLastGolden && AllGoldenStand() ? BIX_STATUE_CONGRATS : BIX_STATUE_CLOSING;
}

// Moves on to the next door. The index is raised even when the record is full, because Doors
// relies on it to reach the end of the list.
void NoteOpened(int32_t key) {
  if (sm.door < 8) sm.doorsOpened[sm.door] = key;
  sm.door++;
}

// Handles one door at a time. A door on another map takes a single frame; one on this map takes a
// set-up frame and then the timer from 1 to 91.
void Doors() {
  qujCameraSetPosTarget(&sm.eye, &sm.lookAt);
  int32_t keys[kMaxDoors];
  const int32_t n = bixGetStatueDoors(sm.statue, keys);
  if (sm.door >= n) {
    OpenDialog("%sを置いた！<n>新たな道が開かれたようだ！");
    sm.timer = 0;
    sm.state = BIX_STATUE_CLOSING;
    return;
  }
  const int32_t key = keys[sm.door];
  int32_t map = -1, x = 0, z = 0;
  qujWarpDoorFindByKey(key, &map, &x, &z);
  if (sm.timer == 0) {
    if (map != kmwemGetPlayerMapID()) {
      qujWarpDoorOpen(key);  // a door on another map opens without a scene
      NoteOpened(key);
      return;
    }
    kmbixGetCellGroundPos(&sm.lookAt, x, z);
    // The camera looks 38 above the door's ground, from 200 higher still and 380 towards smaller
    // z.
    sm.lookAt.y -= 38.0f;
    K5WVector low{}, high{};
    qujGridToWorld(&low, 1, 0);
    qujGridToWorld(&high, 23, 0);
    sm.eye = sm.lookAt;
    sm.eye.y -= 200.0f;
    sm.eye.z -= 380.0f;
    // Keeps the eye between columns 1 and 23. The target is not clamped, so a door outside them is
    // seen slightly from the side.
    sm.eye.x = sm.eye.x < low.x ? low.x : sm.eye.x > high.x ? high.x : sm.eye.x;
    sm.timer = 1;
    return;
  }
  if (sm.timer == 30) {
    K5WVector at{};
    kmbixGetCellGroundPos(&at, x, z);
    bixPlayEffect(25, &at);
    GxoPlaySE(195);
  } else if (sm.timer == 33) {
    // Three frames after the effect starts the door appears and opens; the view then rests on it
    // until frame 91.
    qujWarpDoorSetVisible(key, 1);
    qujWarpDoorOpen(key);
    sm.doorScenes++;
  } else if (sm.timer == 91) {
    NoteOpened(key);
    sm.timer = 0;
    return;
  }
  sm.timer++;
}

}  // namespace

const bixStatueRow* bixGetStatueRow(int32_t row) { return row >= 0 && row < kBixStatueRows ? &kRows[row] : nullptr; }

// Row order is not statue order: the number is found by turning the row's model into an item and
// the item into a statue.
int32_t bixGetStatueOfRow(int32_t row) {
  if (row < 0 || row >= kBixStatueRows) return -1;
  return kmwemConvIDItemData2Statue(kmwemConvIDModel2ItemData(kRows[row].model));
}

// Writes just as many keys as it returns, and leaves out untouched when it returns 0.
int32_t bixGetStatueDoors(int32_t statue, int32_t* out) {
  if (statue < 0 || statue >= kDoorStatues) return 0;
  const int32_t n = kDoors[statue][0];
  for (int32_t i = 0; i < n; i++) out[i] = kDoors[statue][1 + i];
  return n;
}

const bixStatueModule* bixGetStatue() { return &sm; }

void bixStatueStartUp() {}

void bixInitStatue() {
  GxoPrintf("/*--- bixInitStatue ---*/\n");
  sm = bixStatueModule{};
  sm.current = 0;
  // Leaving after the reset keeps the state at BIX_STATUE_OFF and the count at 0, and opens no
  // doors.
  if (kmStatusFlags & KM_STATUS_LAN) return;
  const int32_t map = kmwemGetPlayerMapID();
  for (int32_t r = 0; r < kBixStatueRows; r++) SetUpRow(r, map);
}

void bixStatueProc() {
  // Runs before the switch and in every state, so the window also works on maps without a statue.
  bixStatueWinProc();
  switch (sm.state) {
    case BIX_STATUE_WAITING:
      // Co-op play blocks the start of a ceremony, but one already running goes on to its end.
      if (!(kmStatusFlags & KM_STATUS_LAN)) Wait();
      break;
    case BIX_STATUE_LOOKING: Look(); break;
    case BIX_STATUE_STEPPING: Step(); break;
    case BIX_STATUE_PLACING: Place(); break;
    case BIX_STATUE_RISING: Rise(); break;
    case BIX_STATUE_DOORS: Doors(); break;
    case BIX_STATUE_CLOSING:
      if (hobiGetDialogStat() == HOBI_DIALOG_NONE) End();
      break;
    // Waits for the message of the placed statue to close, opens the second dialog, and lets
    // BIX_STATUE_CLOSING wait for that one.
    case BIX_STATUE_CONGRATS:
      if (hobiGetDialogStat() == HOBI_DIALOG_NONE) {
        kmhobiOpenDialog1(
            "おめでとう！<n>全ての黄金像が配置されました！<n>吉吉の島に帰ったら<n>プッカの店に行ってみるといいよ！");
        sm.state = BIX_STATUE_CLOSING;
      }
      break;
    default: break;
  }
}

void bixExitStatue() { GxoPrintf("/*--- bixExitStatue ---*/\n"); }
