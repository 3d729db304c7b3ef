// Butterflies: set up at map entry by the hour and the day's catches, fluttering and resting about
// their flowers, the catch with circle held and what the butterfly carried.
#include "game/events/bixButterfly.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/events/bixEffect.h"
#include "game/events/bixItemAnim.h"
#include "game/events/bixUtil.h"
#include "game/field/qujCamera.h"
#include "game/field/qujChara.h"
#include "game/field/qujField.h"
#include "game/field/qujIni.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayer.h"
#include "game/hobi/hobiDialog.h"
#include "game/state/bixSaveData.h"
#include "game/state/voraFortuneData.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoSystem.h"
#include "gxo/gxo3d/Gxo3DMath.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/kmMain.h"

namespace {

constexpr int32_t kCharaType = 2;
constexpr int32_t kCharaSection = 6;
constexpr int32_t kCoinSection = 11;
constexpr int32_t kCoinModel = 676;
// The two ranges work in stages: within 160 of the player's raised eye point a butterfly counts as
// catchable and the hold motion is switched on, but circle catches it only within 30 of the
// player.
constexpr float kCatchRange = 30.0f;
constexpr float kSightRange = 160.0f;

// While this stays 0, bixButterflyCapped returns 0 for every draw and no butterfly appears.
int32_t bfmaxperday = 0;
int32_t bfnothingratio = 70;
int32_t bfmoneyratio = 30;

// Shared by all steps: bixButterflyMove runs the state of each butterfly, while bixButterflyProc
// takes one catch at a time through bf.state. bf.caught ties the two together, because the catch
// steps reach their butterfly through Held().
bixButterflyModule bf{};

K5WVector V(float x, float y, float z) { return K5WVector{x, y, z, 1.0f}; }

// The point dropped onto the ground collision.
K5WVector Ground(const K5WVector& p) {
  K5WVector at = p;
  at.w = 1.0f;
  K5WVector out = at;
  Gxo3DGetObjCollisionY(qujFieldGetObject(QUJ_FIELD_OBJ_GROUND_COLLISION), &out, &at);
  at.y = out.y;
  return at;
}

int32_t Hour() { return kmwemGetGameTime()->hour; }

// Phase a bobs the height, b is the heading, and c chooses between flying (below 1) and going home
// to rest. c grows by 0.005 a frame, so from 0.5 it takes about 100 frames until the butterfly
// turns home. Heights are subtracted because up is negative y.
void MoveFree(int32_t b, bixButterflyOne& f, int32_t* catchable) {
  K5WVector pos{};
  qujCharaGetPos(f.slot, &pos);
  const K5WVector ground = Ground(pos);
  f.a = GxoWrapAngle(f.a + 0.08f);
  f.b = GxoWrapAngle(f.b + 0.01f);
  f.c = GxoWrapAngle(f.c + 0.005f);
  K5WVector target{};
  if (f.c < 1.0f) {
    // The slow wave swings between 30 and 90 above the ground; the one eight times as fast adds a
    // flutter of up to 8.
    const float height = 60.0f + 30.0f * std::sin(f.a) + 8.0f * std::sin(GxoWrapAngle(8.0f * f.a));
    target = V(pos.x + std::cos(f.b), ground.y - height, pos.z + std::sin(f.b));
    qujCharaSetPos(f.slot, &target);
    // Yaw comes from the reversed direction of travel, as in the homing branch, where the current
    // position minus home points backwards.
    const K5WVector rot = V(0.0f, std::atan2(-std::cos(f.b), -std::sin(f.b)), 0.0f);
    qujCharaSetRot(f.slot, &rot);
    qujCharaPlayMotion(f.slot, 0, 1);
  } else {
    target = Ground(f.home);
    target.y -= 30.0f;
    qujCharaSetPos(f.slot, &target);
    // Compares the position read before this frame's move, and leaves out y because the resting
    // point hovers 30 above the ground.
    if (std::fabs(pos.x - f.home.x) + std::fabs(pos.z - f.home.z) < 4.0f) {
      qujCharaPlayMotion(f.slot, 1, 1);
    } else {
      const K5WVector rot = V(0.0f, std::atan2(pos.x - f.home.x, pos.z - f.home.z), 0.0f);
      qujCharaSetRot(f.slot, &rot);
    }
  }
  K5WVector eye{}, rot{};
  qujPlayerGetPos(&eye);
  eye.y -= 60.0f;
  qujPlayerGetRot(&rot);
  // With several butterflies in view the highest index wins, since later calls overwrite the
  // value.
  if (kmbixIsInFrontOf(&eye, &rot, &target, kSightRange)) {
    *catchable = b;
    // A c of 1.5 drops to 0.5 and the butterfly flies from the next frame; a c of 2.5 needs
    // another frame in view.
    if (f.c >= 1.0f) f.c -= 1.0f;  // a resting butterfly is startled
  }
  if (!bixButterflyHour(Hour())) f.state = BIX_BUTTERFLY_FLYING_OFF;
}

// Falls back to butterfly 0, so the index stays inside the array while nothing has been caught.
bixButterflyOne& Held() { return bf.fly[bf.caught >= 0 && bf.caught < kBixButterflyMax ? bf.caught : 0]; }

void HeldPos(K5WVector* out) { qujCharaGetPos(Held().slot, out); }

bool DialogClosed() { return hobiGetDialogStat() == HOBI_DIALOG_NONE; }

// The event flag set here is cleared at the end of BIX_BUTTERFLY_RELEASE, so every path through
// the catch steps has to reach that step.
void StartCatch(int32_t b) {
  bixButterflyOne& f = bf.fly[b];
  K5WVector at{};
  qujCharaGetPos(f.slot, &at);
  bixPlayEffect(19, &at);
  kmStatusFlags |= KM_STATUS_EVENT;
  kmbixPlayerSetMotion(17, 0);
  qujCharaPlayMotion(f.slot, 2, 1);
  f.state = BIX_BUTTERFLY_HELD;
  bf.caught = b;
  bf.counter = 0;
  GxoPlaySE(95);
  bf.state = BIX_BUTTERFLY_CATCHING;
}

}  // namespace

// With 4 caught and a cap of 5, a draw of 3 is cut to 1.
int32_t bixButterflyCapped(int32_t n, int32_t caught, int32_t maxPerDay) {
  if (caught >= maxPerDay) return 0;
  return caught + n > maxPerDay ? maxPerDay - caught : n;
}

int32_t bixButterflyHour(int32_t hour) { return hour >= 7 && hour <= 18 ? 1 : 0; }

int32_t bixButterflyCoinKind(int32_t draw) { return draw < 10 ? 0 : draw < 30 ? 1 : draw < 80 ? 2 : 3; }

const bixButterflyModule* bixGetButterfly() { return &bf; }

// Runs in every step but BIX_BUTTERFLY_OFF, so the other butterflies keep moving during a catch;
// the returned index is then ignored.
int32_t bixButterflyMove() {
  int32_t catchable = -1;
  bool anyFree = false;
  for (int32_t b = 0; b < bf.count; b++) {
    bixButterflyOne& f = bf.fly[b];
    if (f.slot < 0) continue;
    switch (f.state) {
      case BIX_BUTTERFLY_FREE:
        anyFree = true;
        MoveFree(b, f, &catchable);
        break;
      case BIX_BUTTERFLY_HELD: {
        K5WVector hold{};
        qujPlayerGetHoldPos(&hold);
        hold.w = 1.0f;
        qujCharaSetPosNow(f.slot, &hold);
        const K5WVector rot = V(0.0f, GxoWrapAngle(qujPlayerGetRotY() + 3.1415927f), 0.0f);
        qujCharaSetRotNow(f.slot, &rot);
        qujCharaPlayMotion(f.slot, 2, 1);
        break;
      }
      case BIX_BUTTERFLY_FLYING_OFF: {
        qujCharaPlayMotion(f.slot, 0, 1);
        K5WVector pos{};
        qujCharaGetPos(f.slot, &pos);
        pos.y -= 3.0f;
        qujCharaSetPosNow(f.slot, &pos);
        // Up is negative y: at 3 a frame, a butterfly starting at -60 passes -360 after 101
        // frames.
        if (pos.y < -360.0f) {
          qujCharaSetVisible(f.slot, 0);
          f.state = BIX_BUTTERFLY_GONE;
        }
        break;
      }
      default: break;
    }
  }
  if (anyFree && GxoGetFrameCount() % 60 == 0) GxoPlaySE(94);
  bf.catchable = catchable;
  return catchable;
}

void bixStartUpButterfly() {
  bfnothingratio = 70;
  bfmoneyratio = 30;
  qujIniRegist("bfmaxperday", QUJ_INI_INT, &bfmaxperday, nullptr);
  qujIniRegist("bfnothingratio", QUJ_INI_INT, &bfnothingratio, nullptr);
  qujIniRegist("bfmoneyratio", QUJ_INI_INT, &bfmoneyratio, nullptr);
  GxoPrintf("bfmaxperday:%d\n", bfmaxperday);
  GxoPrintf("bfnothingratio:%d\n", bfnothingratio);
  GxoPrintf("bfmoneyratio:%d\n", bfmoneyratio);
}

void bixInitButterfly() {
  GxoPrintf("/*--- bixInitButterfly ---*/\n");
  // Carries survive the reset below, because the carry draw can leave a record unwritten.
  const int32_t keepCarry[kBixButterflyMax] = {bf.fly[0].carry, bf.fly[1].carry, bf.fly[2].carry, bf.fly[3].carry,
                                               bf.fly[4].carry};
  bf = bixButterflyModule{};
  bf.catchable = bf.caught = -1;
  for (int32_t b = 0; b < kBixButterflyMax; b++) {
    // The reset leaves 0 in the ids, which the slot and coin checks would take for real ones.
    bf.fly[b].slot = bf.fly[b].coin = -1;
    bf.fly[b].carry = keepCarry[b];
  }
  bf.flowers = qujGetStarSignFlowerCount();
  if (!bixButterflyHour(Hour()) || bf.flowers < 1) return;
  bf.kind = qujFieldGetFlowerModel() - kBixButterflyFirstFlower;
  // Leaving early keeps bf.state at BIX_BUTTERFLY_OFF, so bixButterflyProc does nothing until the
  // next init.
  if (bf.kind < 0 || bf.kind >= kBixButterflyKinds) return;
  int32_t fortune = kmwemGetPlayerFortune(3);
  if (fortune > 100) fortune = 100;
  const int32_t level = kmvoraGetFortuneLevel(fortune);
  // Levels up to 1 give one butterfly, levels 2 and 3 one or two, higher ones up to three.
  int32_t n = level <= 1 ? 1 : level <= 3 ? rand() % 2 + 1 : rand() % 3 + 1;
  n = bixButterflyCapped(n, kmbixGetButterflyCount(bf.kind), bfmaxperday);
  if (n <= 0) return;
  bf.count = n;
  bf.state = BIX_BUTTERFLY_ACTIVE;
  for (int32_t b = 0; b < n; b++) {
    bixButterflyOne& f = bf.fly[b];
    f.state = BIX_BUTTERFLY_FREE;
    f.slot = qujCharaRegist(qujGetModelInfo(kBixButterflyFirstModel + bf.kind), kCharaType, kCharaSection);
    if (f.slot >= 0) qujCharaPlayMotion(f.slot, 0, 1);
    // Butterflies share flowers when there are too few: three on two flowers take flowers 0, 1 and
    // 0.
    qujObjectGetPos(qujGetStarSignFlowerObject(b % bf.flowers), &f.home);
    f.home.w = 1.0f;
    if (f.slot >= 0) {
      qujCharaSetPosNow(f.slot, &f.home);
      qujCharaSetGroundFollow(f.slot, 0);
    }
    f.a = static_cast<float>(rand() % 628) / 100.0f;
    f.b = static_cast<float>(rand() % 628) / 100.0f;
    f.c = static_cast<float>(rand() % 628) / 100.0f;
    // With ratios 70 and 30, draws 0-69 carry nothing and 70-99 money. If the ratios add up to
    // less than 100, the draws above the sum keep the carry from the previous init.
    const int32_t r = rand() % 100;
    if (r < bfnothingratio)
      f.carry = 0;
    else if (r < bfnothingratio + bfmoneyratio)
      f.carry = 1;
  }
  for (int32_t b = 0; b < n; b++) {
    bixButterflyOne& f = bf.fly[b];
    if (f.carry != 1) continue;
    // The coin and its value are fixed at map entry; the object stays hidden until the carry
    // message closes.
    const int32_t kind = bixButterflyCoinKind(rand() % 100);
    f.coin = qujObjectCreate(qujGetModelInfo(kCoinModel + kind), kCharaType, kCoinSection);
    qujObjectSetGroundFollow(f.coin, 0);
    qujObjectSetVisible(f.coin, 0);
    f.value = kmbixGetCoinValue(kind);
  }
}

void bixButterflyProc() {
  if (bf.state == BIX_BUTTERFLY_OFF) return;
  const int32_t catchable = bixButterflyMove();
  switch (bf.state) {
    case BIX_BUTTERFLY_ACTIVE:
      if (catchable < 0) break;
      qujPlayerSetHoldMotion(1);
      // Tests held and not pressed, so walking up to a butterfly with circle already down catches
      // it too.
      if ((qujPadState.held[0] & QUJ_PAD_CIRCLE) && kmbixIsFree()) {
        K5WVector at{};
        qujCharaGetPos(bf.fly[catchable].slot, &at);
        if (kmbixIsInFrontOfPlayer(&at, kCatchRange)) StartCatch(catchable);
      }
      break;
    case BIX_BUTTERFLY_CATCHING:
      // Thirty frames pass and the 31st acts. The day's count rises here, before the message
      // opens.
      if (++bf.counter <= 30) break;
      GxoPlaySE(20);
      kmhobiOpenDialog1("蝶々を捕まえた！");
      kmbixSetButterflyCount(bf.kind, kmbixGetButterflyCount(bf.kind) + 1);
      bf.state = BIX_BUTTERFLY_CAUGHT_MESSAGE;
      break;
    case BIX_BUTTERFLY_CAUGHT_MESSAGE:
      if (!DialogClosed()) break;
      {
        const K5WVector offset = V(-72.0f, 0.5f, -16.0f);
        kmbixCameraAtHold(&offset);
      }
      bf.counter = 0;
      bf.state = BIX_BUTTERFLY_SHOW;
      break;
    case BIX_BUTTERFLY_SHOW:
      if (++bf.counter <= 30) break;
      if (Held().carry == 1) {
        char text[128];
        std::snprintf(text, sizeof text, "蝶々は%sを持っていた！", "お金");
        kmhobiOpenDialog1(text);
      } else {
        kmhobiOpenDialog1("蝶々は何も持っていなかった！");
      }
      bf.state = BIX_BUTTERFLY_CARRY_MESSAGE;
      break;
    case BIX_BUTTERFLY_CARRY_MESSAGE: {
      if (!DialogClosed()) break;
      bf.counter = 0;
      bixButterflyOne& f = Held();
      // From the next frame bixButterflyMove lifts the butterfly, and the release camera follows
      // it through HeldPos.
      f.state = BIX_BUTTERFLY_FLYING_OFF;
      if (f.carry == 1 && f.coin >= 0) {
        K5WVector at{};
        HeldPos(&at);
        bixPlayEffect(13, &at);
        qujObjectSetPos(f.coin, &at);
        qujObjectSetVisible(f.coin, 1);
        bf.state = BIX_BUTTERFLY_COIN;
      } else {
        bf.state = BIX_BUTTERFLY_RELEASE;
      }
      break;
    }
    case BIX_BUTTERFLY_COIN:
      if (++bf.counter <= 30) break;
      bf.state = BIX_BUTTERFLY_RELEASE;
      bf.counter = 0;
      break;
    case BIX_BUTTERFLY_RELEASE: {
      bf.counter++;
      K5WVector at{};
      HeldPos(&at);
      // The eye drifts sideways by 0.1 a frame, up to 6.1 on the 61st and last frame.
      const float t = 0.1f * static_cast<float>(bf.counter);
      const K5WVector eye = V(at.x + 3.0f + t, at.y - 80.0f, at.z + 3.0f - t);
      qujCameraSetPosTarget(&eye, &at);
      if (bf.counter < 61) break;
      bixButterflyOne& f = Held();
      // Ended by hand, because 61 frames of climbing cover only 183 and may not reach the height
      // where bixButterflyMove hides it.
      f.state = BIX_BUTTERFLY_GONE;
      qujCharaSetVisible(f.slot, 0);
      kmStatusFlags &= ~KM_STATUS_EVENT;
      qujCameraRestoreType();
      qujCameraUpdate();
      bf.state = BIX_BUTTERFLY_ACTIVE;
      if (f.carry == 1 && f.coin >= 0) {
        bixStartItemPop(f.coin);
        kmwemIncPlayerMoney(f.value);
        kmbixShowMoneyMessage(f.value);
      }
      break;
    }
    default: break;
  }
}

void bixExitButterfly() { GxoPrintf("/*--- bixExitButterfly ---*/\n"); }
