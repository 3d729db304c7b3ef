// Rocks: the marker search at map entry, the draws of hits and reward, the swings, the break and the
// coin.
#include "game/events/bixRock.h"

#include <cstdlib>

#include "game/events/bixEffect.h"
#include "game/events/bixItemAnim.h"
#include "game/events/bixUtil.h"
#include "game/field/qujCamera.h"
#include "game/field/qujChara.h"
#include "game/field/qujMap.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayer.h"
#include "game/state/bixSaveData.h"
#include "game/state/voraFortuneData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoSfx.h"
#include "gxo/kmMain.h"

namespace {

// Runs the single breakable rock of a map through two nested state machines kept in the shared
// module rk. bixInitRock must come first: it finds the marker, fills the record, and draws the
// hits and the coin once for the whole visit. bixRockProc then waits in the active state until
// StartAtRock takes control of player and camera, after which StepAtRock drives the record through
// swing, shake, break and reward. EndAtRock hands control back, both when the player walks away
// and after the reward.
constexpr int32_t kObjType = 2;
constexpr int32_t kObjSection = 6;
constexpr int32_t kCoinSection = 11;
constexpr int32_t kCoinModel = 676;  // coin kinds 0-3 are models 676-679
constexpr int32_t kCellsSearched = 26;
constexpr int32_t kSwingFrames = 12;
constexpr int32_t kShakeFrames = 20;
constexpr int32_t kRewardFrames = 50;

// Least and most hits for each kind, both ends included.
constexpr int32_t kHits[kBixRockKinds][2] = {{1, 4}, {3, 7}, {5, 10}, {15, 25}, {20, 40}};

// clang-format off
constexpr int8_t kReward[kBixRockKinds][5][10] = {
    {{0, 0, 0, 0, 0, 0, 0, 0, 1, 1}, {0, 0, 0, 1, 1, 1, 1, 1, 2, 2}, {1, 1, 2, 2, 2, 2, 2, 3, 3, 3},
     {2, 2, 2, 2, 2, 3, 3, 3, 4, 4}, {3, 3, 3, 4, 4, 4, 4, 4, 4, 4}},
    {{0, 0, 0, 0, 0, 0, 0, 0, 2, 2}, {0, 1, 1, 2, 2, 2, 2, 3, 3, 3}, {1, 1, 1, 1, 1, 2, 2, 2, 2, 3},
     {2, 3, 3, 3, 3, 3, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
    {{0, 0, 0, 0, 0, 0, 0, 0, 3, 3}, {0, 0, 0, 0, 0, 2, 3, 3, 3, 3}, {0, 0, 3, 3, 3, 3, 3, 3, 3, 4},
     {3, 3, 3, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
    {{0, 2, 2, 2, 2, 2, 3, 3, 4, 4}, {0, 2, 2, 2, 2, 2, 3, 3, 4, 4}, {0, 2, 2, 2, 2, 2, 3, 3, 4, 4},
     {0, 2, 2, 2, 2, 2, 3, 3, 4, 4}, {0, 2, 2, 2, 2, 2, 3, 3, 4, 4}},
    {{0, 2, 2, 3, 3, 3, 3, 4, 4, 4}, {0, 2, 2, 3, 3, 3, 3, 4, 4, 4}, {0, 2, 2, 3, 3, 3, 3, 4, 4, 4},
     {0, 2, 2, 3, 3, 3, 3, 4, 4, 4}, {0, 2, 2, 3, 3, 3, 3, 4, 4, 4}},
};
// camera offsets by preset: map 43, map 53, map 63, any other map
constexpr float kPresets[4][3] = {{-140.0f, -32.0f, 120.0f}, {140.0f, -36.0f, 120.0f}, {140.0f, -16.0f, 120.0f},
                                  {-140.0f, -16.0f, 120.0f}};
// by the marker's facing quadrant: rock cell step, player offset from the marker cell's centre, yaw
constexpr struct {
  // Worked example: a marker at cell (10, 10) with facing 0 has its rock at cell (10, 12), and the
  // player stands 10 units toward it, at +z from the cell's centre, with yaw 3.14.
  int32_t dx, dz;
  float px, pz, yaw;
} kFacing[4] = {{0, 2, 0.0f, 10.0f, 3.14f}, {-2, 0, -10.0f, 0.0f, 1.57f}, {0, -2, 0.0f, -10.0f, 0.0f},
                {2, 0, 10.0f, 0.0f, -1.57f}};
// clang-format on

bixRockModule rk{};

K5WVector V(float x, float y, float z) { return K5WVector{x, y, z, 1.0f}; }

// Falls back to record 0 when current is -1 or out of range, so the reference is valid in every
// state.
bixRockRecord& Current() { return rk.rocks[rk.current >= 0 && rk.current < rk.count ? rk.current : 0]; }

// Leaves the record's own state alone. After walking away it is still waiting and can be started
// again; after the reward it stays in the reward state, which StartAtRock skips, so a rock pays
// only once per visit.
void EndAtRock() {
  rk.state = BIX_ROCK_ACTIVE;
  qujCameraRestoreType();
  qujCameraUpdate();
  kmStatusFlags &= ~KM_STATUS_EVENT;
}

// Starts from the preset on each call, so the random shifts of the reward step do not add up. The
// height is not shifted.
void PlaceCamera(float dx, float dz) {
  const float* p = kPresets[rk.preset];
  const K5WVector offset = V(p[0] + dx, p[1], p[2] + dz);
  kmbixCameraFromPlayer(&offset, &rk.lookAt);
}

// Fills the record from a marker; 0 when the cell two steps away holds no rock.
bool FillRecord(bixRockRecord* r, int32_t x, int32_t z, int32_t facing) {
  // Indexes the table unchecked: facing must be 0-3, and the caller drops negative values first.
  const auto& f = kFacing[facing];
  r->markerX = x;
  r->markerZ = z;
  r->rockX = x + f.dx;
  r->rockZ = z + f.dz;
  r->rock = qujObjectFindAtCell(r->rockX, r->rockZ);
  r->kind = r->rock >= 0 ? bixRockKindOf(qujObjectGetModelId(r->rock)) : -1;
  // The record is half filled at this point. The caller keeps count at 0, and the next marker
  // overwrites the fields.
  if (r->kind < 0) return false;
  kmbixGetCellGroundPos(&r->playerPos, x, z);
  r->playerPos.x += f.px;
  r->playerPos.z += f.pz;
  r->playerRotY = f.yaw;
  // Kind 2 drops the quadrant's offset and puts the player 10 units toward -z from the cell's
  // centre whatever the facing; the yaw is kept.
  if (r->kind == 2) {
    kmbixGetCellGroundPos(&r->playerPos, x, z);
    r->playerPos.z -= 10.0f;
  }
  return true;
}

void SetUpRock(bixRockRecord* r) {
  r->state = BIX_ROCK_WAITING;
  // The broken model is created hidden at entry, so that ShowBroken only has to swap visibility.
  r->broken = qujObjectCreate(qujGetModelInfo(kBixRockBrokenModel), kObjType, kObjSection);
  qujObjectSetVisible(r->broken, 0);
  int32_t fortune = kmwemGetPlayerFortune(3);
  if (fortune > 100) fortune = 100;
  // A result of 0 (nothing) or -1 (outside the table) both end up without a coin through the test
  // for reward > 0 below.
  const int32_t reward = bixRockReward(r->kind, kmvoraGetFortuneLevel(fortune), rand() % 10);
  int32_t least = 0, most = 0;
  bixRockHitBounds(r->kind, &least, &most);
  // The + 1 makes the upper bound reachable: kind 1 gives 3 + rand() % 5, which is 3 to 7.
  r->hitsNeeded = least + rand() % (most - least + 1);
  r->hitsLeft = r->hitsNeeded;
  r->reward = -1;
  r->money = 0;
  // Reward 3, for example, creates model 678 and takes the value of coin kind 2.
  if (reward > 0) {
    r->reward = qujObjectCreate(qujGetModelInfo(kCoinModel + reward - 1), kObjType, kCoinSection);
    qujObjectSetVisible(r->reward, 0);
    r->money = kmbixGetCoinValue(reward - 1);
  }
}

// Copies the position of the whole rock, which must therefore be at rest when this is called.
// Needs the object made by SetUpRock.
void ShowBroken(bixRockRecord* r) {
  K5WVector at{};
  qujObjectGetPos(r->rock, &at);
  qujObjectSetVisible(r->rock, 0);
  qujObjectSetPos(r->broken, &at);
  qujObjectSetVisible(r->broken, 1);
}

// Takes the first slot holding 0. When all ten are in use, nothing is written.
void NoteBrokenToday() {
  const int32_t map = kmwemGetPlayerMapID();
  for (int32_t s = 0; s < kBixRockTodaySlots; s++)
    if (kmbixGetRockState(s) == 0) {
      kmbixSetRockState(s, map);
      return;
    }
}

void StartAtRock() {
  if (!kmbixIsActionPressed((qujPadState.pressed[0] & QUJ_PAD_CIRCLE) ? 1 : 0)) return;
  int32_t x = 0, z = 0;
  K5WVector player{};
  qujPlayerGetPos(&player);
  qujWorldToGrid(&player, &x, &z);
  for (int32_t i = 0; i < rk.count; i++) {
    bixRockRecord& r = rk.rocks[i];
    // Only a waiting record on the player's own cell matches, which rules out a rock already
    // broken during this visit.
    if (r.state != BIX_ROCK_WAITING || r.markerX != x || r.markerZ != z) continue;
    // A character on the marker cell blocks the start. Nothing has been changed yet, so returning
    // here needs no undoing.
    if (qujCharaFindNpcAtCell(x, z) >= 0) return;
    rk.current = i;
    // Hits do not carry over: leaving a rock that needs 7 after 3 hits means starting again from
    // 7.
    r.hitsLeft = r.hitsNeeded;
    rk.state = BIX_ROCK_AT_ROCK;
    qujPlayerSetPosNow(&r.playerPos);
    qujPlayerSetRotY(r.playerRotY);
    kmbixGetCellGroundPos(&rk.lookAt, r.rockX, r.rockZ);
    // Smaller y is higher, so the camera looks at a point 32 units above the ground of the rock's
    // cell.
    rk.lookAt.y -= 32.0f;
    // Taken before any shaking; the shake is measured from this point and the break returns to it.
    qujObjectGetPos(r.rock, &rk.restPos);
    const int32_t map = kmwemGetPlayerMapID();
    rk.preset = map == 43 ? 0 : map == 53 ? 1 : map == 63 ? 2 : 3;
    // The type has to be saved before it is changed, because EndAtRock restores it.
    qujCameraSaveType();
    qujCameraSetType(4);
    PlaceCamera(0.0f, 0.0f);
    kmStatusFlags |= KM_STATUS_EVENT;
    return;
  }
}

void StepAtRock() {
  bixRockRecord& r = Current();
  const uint32_t pressed = qujPadState.pressed[0];
  switch (r.state) {
    case BIX_ROCK_WAITING:
      if (pressed & QUJ_PAD_CIRCLE) {
        kmbixPlayerSetMotion(1, 1);
        kmbixPlayerSetMotion(22, 0);
        r.state = BIX_ROCK_SWING;
        rk.timer = kSwingFrames;
      } else if (pressed & (QUJ_PAD_CROSS | QUJ_PAD_DIRECTIONS)) {
        // Walking away is possible only between swings; once a swing has begun, cross and the
        // directions are ignored until the rock is waiting again.
        EndAtRock();
      }
      break;
    case BIX_ROCK_SWING: {
      PlaceCamera(0.0f, 0.0f);
      // The hit lands on the twelfth call after the press, when the timer reaches 0.
      if (--rk.timer > 0) break;
      K5WVector hit{};
      const K5WVector offset = V(-10.0f, -44.0f, -16.0f);
      kmbixPlayerLocalToWorld(&hit, &offset);
      bixPlayEffect(22, &hit);
      GxoPlaySE(105);
      rk.timer = kShakeFrames;
      // Lowered before the sound and the next state are chosen. With 2 hits needed, the first
      // leaves 1, plays 106 and shakes; the second leaves 0, plays 107 and breaks the rock.
      r.hitsLeft--;
      const int32_t sound = bixRockHitSound(r.hitsLeft);
      if (sound >= 0) GxoPlaySE(sound);
      r.state = r.hitsLeft < 1 ? BIX_ROCK_BREAK : BIX_ROCK_SHAKE;
      break;
    }
    case BIX_ROCK_SHAKE: {
      rk.timer--;
      const float t = static_cast<float>(rk.timer);
      // Offsets start from the rest position each frame, so the rock cannot wander. The range
      // passed on shrinks from 1.9 to 0 over the 20 frames.
      K5WVector at = rk.restPos;
      at.x += bixRandSigned(0.1f * t);
      at.z += bixRandSigned(0.1f * t);
      qujObjectSetPos(r.rock, &at);
      // Each further swing needs a new press of circle.
      if (rk.timer <= 0) r.state = BIX_ROCK_WAITING;
      break;
    }
    case BIX_ROCK_BREAK: {
      // Must precede ShowBroken, which copies this position to the broken model.
      qujObjectSetPos(r.rock, &rk.restPos);
      ShowBroken(&r);
      K5WVector ground{};
      kmbixGetCellGroundPos(&ground, r.rockX, r.rockZ);
      bixPlayEffect(1, &ground);
      if (r.reward >= 0) {
        K5WVector coin = ground;
        coin.y -= 10.0f;
        // Ground following is turned off before the coin is placed 10 units above the ground.
        qujObjectSetGroundFollow(r.reward, 0);
        qujObjectSetPos(r.reward, &coin);
        qujObjectSetVisible(r.reward, 1);
      }
      rk.timer = kRewardFrames;
      r.state = BIX_ROCK_REWARD;
      // The break is recorded here, 50 frames before the money is paid.
      kmbixSetRockCount(kmbixGetRockCount() + 1);
      kmwemIncRockCount();
      NoteBrokenToday();
      break;
    }
    case BIX_ROCK_REWARD: {
      rk.timer--;
      const float t = static_cast<float>(rk.timer);
      // two statements: the draws come in the same order with every compiler
      const float dx = bixRandSigned(0.3f * t);
      const float dz = bixRandSigned(0.3f * t);
      // The range of the camera shake falls from 14.7 to 0 as the timer runs down.
      PlaceCamera(dx, dz);
      if (r.reward >= 0) {
        K5WVector rot{};
        qujObjectGetRot(r.reward, &rot);
        rot.y += 0.2f;
        qujObjectSetRot(r.reward, &rot);
      }
      if (rk.timer > 0) break;
      EndAtRock();
      if (r.reward >= 0) {
        kmwemIncPlayerMoney(r.money);
        kmbixShowMoneyMessage(r.money);
        bixStartItemPop(r.reward);
      }
      break;
    }
    default: break;
  }
}

}  // namespace

// Model 1430, for example, is kind 2.
int32_t bixRockKindOf(int32_t model) {
  const int32_t kind = model - kBixRockFirstModel;
  return kind >= 0 && kind < kBixRockKinds ? kind : -1;
}

void bixRockHitBounds(int32_t kind, int32_t* least, int32_t* most) {
  // Unknown kinds use the bounds of kind 0, so the caller still gets a usable range.
  const int32_t k = kind >= 0 && kind < kBixRockKinds ? kind : 0;
  *least = kHits[k][0];
  *most = kHits[k][1];
}

int32_t bixRockReward(int32_t kind, int32_t level, int32_t draw) {
  if (kind < 0 || kind >= kBixRockKinds || level < 0 || level > 4 || draw < 0 || draw > 9) return -1;
  // Kind 1 at level 2 with draw 5 gives 2, which is coin kind 1, model 677.
  return kReward[kind][level][draw];
}

int32_t bixRockHitSound(int32_t hitsLeft) { return hitsLeft == 1 ? 106 : hitsLeft < 1 ? 107 : -1; }

int32_t bixRockBrokenToday(int32_t map) {
  if (map == 0) return 0;  // 0 marks a free slot
  for (int32_t s = 0; s < kBixRockTodaySlots; s++)
    if (kmbixGetRockState(s) == map) return 1;
  return 0;
}

const bixRockModule* bixGetRock() { return &rk; }

void bixRockStartUp() {}

void bixInitRock() {
  GxoPrintf("/*--- bixInitRock ---*/\n");
  rk = bixRockModule{};
  rk.current = -1;
  // Zeroed handles would pass the >= 0 tests used for objects, so they are set to -1.
  rk.rocks[0].rock = rk.rocks[0].broken = rk.rocks[0].reward = -1;
  // The state is still off here, so bixRockProc does nothing in this mode.
  if (kmStatusFlags & KM_STATUS_LAN) return;
  // One rock record per map: the first marker (in cell order) that faces a rock is taken.
  for (int32_t x = 0; x < kCellsSearched && rk.count == 0; x++)
    for (int32_t z = 0; z < kCellsSearched && rk.count == 0; z++) {
      const int32_t facing = kmbixGetObjectFacing(x, z, kBixRockMarkerModel);
      if (facing < 0) continue;
      if (FillRecord(&rk.rocks[0], x, z, facing))
        rk.count = 1;
      else
        GxoPrintf("rock marker (%d, %d) faces no rock\n", x, z);
    }
  if (rk.count == 0) return;
  rk.state = BIX_ROCK_ACTIVE;
  for (int32_t i = 0; i < rk.count; i++) SetUpRock(&rk.rocks[i]);
  // Comes after SetUpRock because ShowBroken needs the broken object. Turning the module off keeps
  // the rock from being started.
  if (bixRockBrokenToday(kmwemGetPlayerMapID())) {
    rk.state = BIX_ROCK_OFF;
    for (int32_t i = 0; i < rk.count; i++) ShowBroken(&rk.rocks[i]);
  }
}

void bixRockProc() {
  if (rk.state == BIX_ROCK_ACTIVE) {
    rk.current = -1;
    StartAtRock();
  }
  // Not an else: when StartAtRock succeeds, StepAtRock runs in the same call and, while the pad
  // still reports that press of circle, begins the first swing at once.
  if (rk.state == BIX_ROCK_AT_ROCK) StepAtRock();
}

void bixExitRock() { GxoPrintf("/*--- bixExitRock ---*/\n"); }
