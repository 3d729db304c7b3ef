// Fishing: the grass on the patches and the catches drawn at field entry, the floats bobbing on the
// water, setting a line with the item window and the cast, and pulling it up with or without a fish.
#include "game/events/bixKingyo.h"

#include <cmath>
#include <cstdlib>

#include "game/events/bixEffect.h"
#include "game/events/bixItemAnim.h"
#include "game/events/bixUtil.h"
#include "game/field/qujCamera.h"
#include "game/field/qujChara.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayer.h"
#include "game/field/qujSeason.h"
#include "game/hobi/hobiChoiceWin.h"
#include "game/hobi/hobiDialog.h"
#include "game/hobi/hobiItemWin.h"
#include "game/state/bixSaveData.h"
#include "game/state/qujGrid.h"
#include "game/state/voraFortuneData.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoSystem.h"
#include "gxo/gxo3d/Gxo3DMath.h"
#include "gxo/kmMain.h"

namespace {

constexpr int32_t kObjType = 2;
constexpr int32_t kCharaSection = 6;
constexpr int32_t kCoinSection = 11;
constexpr int32_t kWorkFortune = 3;
constexpr int32_t kFishNode = 12;  // the line in the fish's mouth, hidden once it is off the hook
constexpr hobiItemCategoryMask kGrassMask = 1u << 24;
constexpr float kParked = -3000.0f;
constexpr float kNear = 20.0f;
// A fish that finds no water below it stops falling this far under the hold point.
constexpr float kFallLimit = 200.0f;

// The index into this table is also the row of kBonus and the number under which the flag and the
// count of a line are stored, so the order must stay. Each map occurs once, so a map has at most
// one spot.
constexpr bixKingyoSpotInfo kSpots[kBixKingyoSpots] = {
    {15, 217.6f, 610.1f, 260.1f, 608.0f}, {26, 728.0f, 651.0f, 682.2f, 648.1f}, {37, 534.7f, 530.9f, 566.3f, 537.4f},
    {54, 810.0f, 99.3f, 844.3f, 96.7f},   {56, 806.8f, 729.0f, 823.3f, 691.9f}, {66, 679.1f, 85.6f, 650.8f, 62.9f},
    {68, 529.5f, 176.1f, 500.4f, 153.4f}, {69, 255.0f, 679.0f, 257.2f, 638.9f},
};
// Both ranges of a patch include their ends: the one on map 74 covers x 11 to 13 and z 3 to 5,
// nine cells.
constexpr bixKingyoGrassPatch kPatches[kBixKingyoGrassPatches] = {
    {4, 9, 10, 18, 18}, {74, 11, 13, 3, 5}, {76, 11, 12, 12, 12}, {13, 23, 24, 25, 25},
    {61, 5, 6, 16, 16}, {64, 0, 1, 6, 6},   {68, 24, 24, 9, 9},
};
// clang-format off
constexpr int8_t kBonus[kBixKingyoSpots][7] = {
    {10, 30, 0, 0, 0, 0, 0}, {10, 0, 30, 0, 0, 0, 0}, {50, 50, 50, 50, 50, 50, 50}, {10, 0, 0, 30, 0, 0, 0},
    {10, 0, 0, 0, 30, 0, 0}, {10, 0, 0, 0, 0, 30, 0}, {10, 0, 0, 0, 0, 0, 30},      {50, 0, 0, 0, 0, 0, 0},
};
// The row is the fortune level, the column a draw of 0 to 9, the value the catch, 0 for none.
// Level 0 gives nothing on two draws of ten, level 1 on one, and from level 2 up there is always a
// fish.
constexpr int8_t kCatch[5][10] = {
    {0, 0, 1, 1, 1, 1, 1, 2, 2, 2}, {0, 1, 1, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 3, 3, 3, 3, 3},
    {3, 3, 3, 3, 3, 3, 3, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
};
// clang-format on
constexpr int32_t kFishModels[4] = {363, 364, 365, 362};

// Holds one map visit. The zeroes here are not the -1 that marks a missing object, so the handles
// mean nothing until bixFieldEnterKingyo has run. Whether a line is set and has bitten is read
// through kmbixGetKingyoFlag and kmbixGetKingyoCount instead.
bixKingyoModule kg{};

K5WVector V(float x, float y, float z) { return K5WVector{x, y, z, 1.0f}; }

bool DialogClosed() { return hobiGetDialogStat() == HOBI_DIALOG_NONE; }

bool OnThisMap(int32_t s) { return kSpots[s].map == kmwemGetPlayerMapID(); }

// Falls back to spot 0 while current is -1, as it is after field entry. The states of an exchange
// are reached through StepIdle, which sets current first.
bixKingyoSpot& Current() { return kg.spot[kg.current >= 0 && kg.current < kBixKingyoSpots ? kg.current : 0]; }

// The water surface under a point; the point itself where no water lies below.
K5WVector Surface(float x, float z) {
  const K5WVector at = V(x, 0.0f, z);
  // Filled beforehand so that the point itself is the answer when the call finds no water.
  K5WVector out = at;
  qujGetWaterSurfacePos(&at, &out);
  out.w = 1.0f;
  return out;
}

K5WVector LinePoint(int32_t s) { return Surface(kSpots[s].lineX, kSpots[s].lineZ); }

// Moves the line far away as well as hiding it. A negative handle means its creation failed; the
// handling of lines skips it throughout, and the exchange goes on without a visible float.
void Park(int32_t line) {
  if (line < 0) return;
  const K5WVector far = V(kParked, kParked, kParked);
  qujItemObjectSetPos(line, &far);
  qujItemObjectSetVisibleFlag(line, 0);
}

void ShowLineAt(int32_t line, const K5WVector& at) {
  if (line < 0) return;
  qujItemObjectSetPos(line, &at);
  qujItemObjectSetVisibleFlag(line, 1);
}

// Positive y is down, so a larger value hangs the thing lower under the hand.
void Hold(K5WVector* out, float below) {
  qujPlayerGetHoldPos(out);
  out->y += below;
  out->w = 1.0f;
}

// For the two cancels, in the choice and in the item window, where the camera has not been
// touched. Going through BIX_KINGYO_PLACE puts a set line back on the water.
void EndExchange() {
  kmStatusFlags &= ~KM_STATUS_EVENT;
  kg.state = BIX_KINGYO_PLACE;
}

void RestoreCamera() {
  qujCameraRestoreType();
  qujCameraUpdate();
}

void Open(const char* text) { kmhobiOpenDialog1(text); }

void GrowGrass(int32_t map) {
  GxoPrintf("*===*****===* UOTSURI LEFT TODAY = %d\n", static_cast<int>(kmbixGetUotsuriNUM()));
  // One budget for the whole map, filled cell by cell with z running fastest: with 4 left and all
  // cells free, map 74 gets (11,3), (11,4), (11,5) and (12,3). The stored number is not changed
  // here.
  int32_t n = kmbixGetUotsuriNUM();
  for (const bixKingyoGrassPatch& p : kPatches) {
    if (p.map != map) continue;
    for (int32_t x = p.x0; x <= p.x1; x++)
      for (int32_t z = p.z0; z <= p.z1; z++) {
        // Occupied or unsuitable cells are passed over without using up the budget, and so is a
        // cell whose item object could not be created.
        if (n <= 0 || qujObjectFindAtCell(x, z) != -1 || !kmqujGridCanPut(map, x, z)) continue;
        const int32_t grass = qujItemObjectCreate(qujGetModelInfo(kBixKingyoGrassModel));
        if (grass < 0) continue;
        n--;
        K5WVector at{};
        kmbixGetCellGroundPos(&at, x, z);
        qujItemObjectSetPos(grass, &at);
        kmqujGridSetCell(map, x, z, kBixKingyoGrassModel, 0, 100, 100);
      }
  }
}

// The catch of a bitten line, its coin and its fish (hidden until the line is pulled).
void DrawCatch(int32_t s) {
  bixKingyoSpot& k = kg.spot[s];
  k.catchKind = 0;
  // A count of 0 means the line is set but has not bitten yet.
  if (kmbixGetKingyoCount(s) == 0) return;
  const int32_t weekday = kmwemGetDayOfWeek(kmwemGetGameTime());
  // The bonus favours certain weekdays: spot 0 has 30 on weekday 1, so a work fortune of 80
  // becomes 110 and is capped at 100.
  const int32_t fortune = bixKingyoFortune(kmwemGetPlayerFortune(kWorkFortune), bixKingyoWeekdayBonus(s, weekday));
  // The result is kept only in kg, so every field entry with a bitten line draws anew.
  k.catchKind = bixKingyoCatch(kmvoraGetFortuneLevel(fortune), rand() % 10);
  // Also catches the -1 that bixKingyoCatch returns for a level or draw outside its table.
  if (k.catchKind <= 0) {
    k.catchKind = 0;
    return;
  }
  k.coin = qujObjectCreate(qujGetModelInfo(bixKingyoCoinModel(k.catchKind)), kObjType, kCoinSection);
  // Ground following is off for coin and fish because both are placed in the air later, at the
  // player's hand.
  if (k.coin >= 0) {
    qujObjectSetGroundFollow(k.coin, 0);
    qujObjectSetVisible(k.coin, 0);
  }
  k.fish = qujCharaRegist(qujGetModelInfo(bixKingyoFishModel(k.catchKind)), kObjType, kCharaSection);
  if (k.fish >= 0) {
    qujCharaSetGroundFollow(k.fish, 0);
    qujCharaPlayMotion(k.fish, 0, 1);
    qujCharaSetVisible(k.fish, 0);
  }
}

void Bob() {
  const uint32_t frame = GxoGetFrameCount();
  // One sway takes 40 frames and reaches 2 units either way: frame 10 gives an angle of 1.57 and
  // an offset of about 2.
  const float sway = 2.0f * std::sin(GxoWrapAngle(static_cast<float>(frame % 40) * 6.28f / 40.0f));
  for (int32_t s = 0; s < kBixKingyoSpots; s++) {
    const bixKingyoSpot& k = kg.spot[s];
    // The flag decides who moves the line. It is cleared before the line hangs from the hand and
    // set only when a cast has landed, so this does not pull the float back to the water during
    // those animations.
    if (k.line < 0 || !OnThisMap(s) || !kmbixGetKingyoFlag(s)) continue;
    K5WVector at = LinePoint(s);
    at.y += sway;
    qujItemObjectSetPos(k.line, &at);
    if ((frame & 15) == 0) bixPlayEffect(31, &at);
  }
}

// Snaps the player to the spot's exact standing point but keeps the height. The line point gets
// the same height, so the turn is level.
void FaceTheLine(int32_t s) {
  const bixKingyoSpotInfo& info = kSpots[s];
  K5WVector stand{};
  qujPlayerGetPos(&stand);
  stand.x = info.spotX;
  stand.z = info.spotZ;
  qujPlayerSetPosNow(&stand);
  const K5WVector line = V(info.lineX, stand.y, info.lineZ);
  qujPlayerTurnToPoint(&line);
}

// Raises KM_STATUS_EVENT, so each way out of an exchange has to clear it: EndExchange, the
// BIX_KINGYO_END state and the end of StepDrop do.
void StartExchange() {
  kmStatusFlags |= KM_STATUS_EVENT;
  kmbixPlayerSetMotion(1, 1);
}

void StepIdle() {
  const int32_t s = bixKingyoFindSpot();
  if (s < 0 || !kmbixIsFree()) return;
  kg.current = s;
  bixKingyoSpot& k = kg.spot[s];
  const bool set = kmbixGetKingyoFlag(s) != 0;
  const bool bitten = kmbixGetKingyoCount(s) != 0;
  // The first approach in a map visit only tells what is here; the button counts from the next
  // time on. For a line that has not bitten no dialog opens, and BIX_KINGYO_END then passes
  // straight through.
  if (!k.asked) {
    StartExchange();
    k.asked = 1;
    if (!set)
      Open("ここで魚釣りが出来そうだ");
    else if (bitten)
      Open("ウオツリ草が仕掛けてある");
    kg.state = BIX_KINGYO_END;
    return;
  }
  if (!kmbixIsActionPressed((qujPadState.pressed[0] & QUJ_PAD_CIRCLE) ? 1 : 0)) return;
  StartExchange();
  FaceTheLine(s);
  if (!set) {
    if (kmwemCountPlayerItem(kmwemConvIDModel2ItemData(kBixKingyoGrassModel)) > 0) {
      kg.state = BIX_KINGYO_ITEM_OPEN;
    } else {
      Open("ウオツリ草を持っていない");
      kg.state = BIX_KINGYO_END;
    }
  } else if (bitten) {
    kmhobiOpenChoiceWin("上げる<n>そのまま");
    kg.state = BIX_KINGYO_CHOICE;
  } else {
    Open("翌日になるまで、<n>待ってください");
    kg.state = BIX_KINGYO_END;
  }
}

void StepChoice() {
  const uint32_t pressed = qujPadState.pressed[0];
  // Entry 1 of the choice is the second one, leaving the line as it is; cross means the same.
  const bool leave = (pressed & QUJ_PAD_CROSS) || ((pressed & QUJ_PAD_CIRCLE) && kmhobiGetChoiceCursor() == 1);
  if (leave) {
    kmhobiCloseChoiceWin();
    EndExchange();
    return;
  }
  if (!(pressed & QUJ_PAD_CIRCLE)) return;
  kmhobiCloseChoiceWin();
  // catchKind was drawn at field entry, so the outcome is already fixed when the player chooses to
  // pull.
  kg.state = Current().catchKind == 0 ? BIX_KINGYO_PULL_NONE : BIX_KINGYO_PULL;
}

// Clears the flag and the count at the start of the pull, which also makes Bob let go of the float
// before it is hung from the hand.
void TakeTheLine() {
  kmbixPlayerSetMotion(21, 0);
  kmbixSetKingyoFlag(kg.current, 0);
  kmbixSetKingyoCount(kg.current, 0);
  GxoPlaySE(99);
}

// The fish and the float at the hold point with the camera on them (states 6 and 7).
void HangTheFish() {
  bixKingyoSpot& k = Current();
  // Only the pull itself waits, until its motion is past frame 1; the following show state places
  // everything at once.
  if (kg.state == BIX_KINGYO_HANG && qujPlayerGetMotionFrame() <= 1.0f) return;
  K5WVector at{};
  // Measured down from the hold point, the float hangs at 8 and the fish at 16, while the camera
  // looks at 28.
  Hold(&at, 8.0f);
  ShowLineAt(k.line, at);
  K5WVector fish{};
  Hold(&fish, 16.0f);
  if (k.fish >= 0) {
    qujCharaSetPosNow(k.fish, &fish);
    // Tips the fish a quarter turn about x so that it hangs on end, and turns it half a turn from
    // the player's heading.
    const K5WVector rot = V(-1.5708f, GxoWrapAngle(qujPlayerGetRotY() + 3.1416f), 0.0f);
    qujCharaSetRotNow(k.fish, &rot);
  }
  K5WVector look = fish;
  look.y += 12.0f;
  const K5WVector offset = V(-64.0f, -8.0f, -100.0f);
  kmbixCameraFromPlayer(&offset, &look);
  bixPlayEffect(11, &look);
  if (GxoGetFrameCount() % 25 == 0) GxoPlaySE(109);
}

void StepItemWindow() {
  int32_t slot = -1;
  const BixItemWinAnswer answer = kmbixReadItemWin(&slot);
  // Cancelling costs nothing, as the grass is removed only by the call below, once a slot has been
  // chosen.
  if (answer == BIX_ITEMWIN_CANCEL) EndExchange();
  // a refused removal leaves the module here until the closed window is gone
  if (answer != BIX_ITEMWIN_CHOSEN || kmhobiRemoveOneItem(slot) < 0) return;
  // Worked out once, so the cast has a fixed target and lands exactly where the float will lie.
  kg.linePoint = LinePoint(kg.current);
  kg.timer = 0.0f;
  kmbixPlayerSetMotion(16, 0);
  // The type has to be saved before it is changed; BIX_KINGYO_END restores it after the cast.
  qujCameraSaveType();
  qujCameraSetType(4);
  kg.state = BIX_KINGYO_CAST;
}

void CastCamera(const K5WVector& look) {
  const K5WVector offset = V(75.0f, -65.0f, -100.0f);
  kmbixCameraFromPlayer(&offset, &look);
}

void StepCast() {
  bixKingyoSpot& k = Current();
  K5WVector hold{};
  Hold(&hold, 0.0f);
  if (k.line >= 0) qujItemObjectSetPos(k.line, &hold);
  CastCamera(hold);
  // The float is hidden up to 0.5 and then grows with the timer: 0.76 gives scale 0.52.
  kg.timer = kg.timer + 0.04f > 1.0f ? 1.0f : kg.timer + 0.04f;
  if (k.line >= 0) {
    if (kg.timer >= 0.5f) {
      const float s = (kg.timer - 0.5f) * 2.0f;
      const K5WVector scale = V(s, s, s);
      qujItemObjectSetScale(k.line, &scale);
      qujItemObjectSetVisibleFlag(k.line, 1);
    } else {
      qujItemObjectSetVisibleFlag(k.line, 0);
    }
  }
  if (qujPlayerIsMotionPlaying()) return;
  // The hand's position at the end of the motion becomes the fixed start of the arc. The scale is
  // set to 1 below because the motion may end before the timer reaches 1.
  kg.castStart = hold;
  kg.timer = 0.0f;
  if (k.line >= 0) {
    const K5WVector one = V(1.0f, 1.0f, 1.0f);
    qujItemObjectSetScale(k.line, &one);
  }
  kg.state = BIX_KINGYO_FLY;
}

void StepFly() {
  bixKingyoSpot& k = Current();
  // The flight takes about twenty frames whatever the distance. The arc factor of 0.5 lifts
  // steeply: 40 units on the ground give 0.5 * 1600 * 0.25 = 200 at the middle.
  kg.timer += 0.05f;
  if (kg.timer < 1.0f) {
    K5WVector at{};
    bixArcLerp(&at, &kg.castStart, &kg.linePoint, 0.5f, kg.timer);
    if (k.line >= 0) qujItemObjectSetPos(k.line, &at);
    CastCamera(at);
    return;
  }
  // A fresh line has caught nothing. With the flag at 1 and the count at 0, StepIdle tells the
  // player to wait until the next day.
  k.catchKind = 0;
  ShowLineAt(k.line, kg.linePoint);
  bixPlayEffect(4, &kg.linePoint);
  GxoPlaySE(15);
  kmbixSetKingyoFlag(kg.current, 1);
  kmbixSetKingyoCount(kg.current, 0);
  Open("ウオツリ草を仕掛けました");
  kg.state = BIX_KINGYO_END;
}

void StepDrop() {
  bixKingyoSpot& k = Current();
  kg.timer += 0.05f;
  K5WVector fish{};
  if (k.fish >= 0) qujCharaGetPos(k.fish, &fish);
  // The fall speeds up by 0.4 a frame: 0.4, 0.8, 1.2 and so on, 22 units after ten frames.
  fish.y += kg.timer * 8.0f;
  fish.w = 1.0f;
  if (k.fish >= 0) qujCharaSetPosNow(k.fish, &fish);
  const K5WVector offset = V(-32.0f, -8.0f, -100.0f);
  kmbixCameraFromPlayer(&offset, &fish);
  K5WVector surface{};
  const bool water = qujGetWaterSurfacePos(&fish, &surface) != 0;
  K5WVector hold{};
  Hold(&hold, 0.0f);
  // y grows downwards, so a smaller y than the surface means the fish is still above the water.
  if (water ? fish.y <= surface.y : fish.y <= hold.y + kFallLimit) return;
  if (!water) surface = fish;
  surface.w = 1.0f;
  bixPlayEffect(4, &surface);
  GxoPlaySE(15);
  if (k.fish >= 0) qujCharaSetVisible(k.fish, 0);
  kmbixSetKingyoFlag(kg.current, 0);
  kmbixSetKingyoCount(kg.current, 0);
  kmStatusFlags &= ~KM_STATUS_EVENT;
  RestoreCamera();
  // The money is given at once. The coin is only for show: its pop waits for the dialog to close
  // before it leaps.
  const int32_t money = kmbixGetCoinValue(k.catchKind);
  kmwemIncPlayerMoney(money);
  kmbixShowMoneyMessage(money);
  if (k.coin >= 0) bixStartItemPop(k.coin);
  kg.state = BIX_KINGYO_PLACE;
}

void StepCaught() {
  bixKingyoSpot& k = Current();
  K5WVector fish{};
  if (k.fish >= 0) qujCharaGetPos(k.fish, &fish);
  fish.y += 12.0f;
  fish.w = 1.0f;
  bixPlayEffect(11, &fish);
  if (GxoGetFrameCount() % 25 == 0) GxoPlaySE(109);
  // The fish keeps dripping while the message is open; everything below runs once, in the frame
  // that finds the dialog closed.
  if (!DialogClosed()) return;
  K5WVector hold{};
  Hold(&hold, 0.0f);
  if (k.coin >= 0) {
    const K5WVector one = V(1.0f, 1.0f, 1.0f);
    qujObjectSetScale(k.coin, &one);
    qujObjectSetGroundFollow(k.coin, 0);
    qujObjectSetPos(k.coin, &hold);
    qujObjectSetVisible(k.coin, 1);
  }
  Park(k.line);
  if (k.fish >= 0) qujCharaSetNodeVisible(k.fish, kFishNode, 0);
  bixPlayEffect(19, &hold);
  // StepDrop uses the timer as its falling speed, so it must start from 0.
  kg.timer = 0.0f;
  kg.state = BIX_KINGYO_DROP;
}

void StepEmpty() {
  bixKingyoSpot& k = Current();
  if (qujPlayerGetMotionFrame() > 1.0f) {
    K5WVector at{};
    Hold(&at, 11.5f);
    ShowLineAt(k.line, at);
    bixPlayEffect(11, &at);
    const K5WVector offset = V(32.0f, -8.0f, -100.0f);
    kmbixCameraFromPlayer(&offset, &at);
  }
  // The message waits for the pull motion to end. BIX_KINGYO_END then puts the float away, and
  // with its flag cleared it does not return to the water.
  if (qujPlayerIsMotionPlaying()) return;
  Open("残念、魚は釣れていなかった");
  kg.state = BIX_KINGYO_END;
}

}  // namespace

const bixKingyoSpotInfo& bixKingyoGetSpotInfo(int32_t spot) {
  return kSpots[spot >= 0 && spot < kBixKingyoSpots ? spot : 0];
}

const bixKingyoGrassPatch& bixKingyoGetGrassPatch(int32_t patch) {
  return kPatches[patch >= 0 && patch < kBixKingyoGrassPatches ? patch : 0];
}

int32_t bixKingyoWeekdayBonus(int32_t spot, int32_t weekday) {
  if (spot < 0 || spot >= kBixKingyoSpots || weekday < 0 || weekday > 6) return 0;
  return kBonus[spot][weekday];
}

// Capped at the top only; a negative sum would pass through unchanged.
int32_t bixKingyoFortune(int32_t work, int32_t bonus) { return work + bonus > 100 ? 100 : work + bonus; }

int32_t bixKingyoCatch(int32_t level, int32_t draw) {
  if (level < 0 || level > 4 || draw < 0 || draw > 9) return -1;
  return kCatch[level][draw];
}

// Kinds 1 to 4 give models 363, 364, 365 and 362. The last is out of sequence, hence a table where
// the coins manage with 676 + kind.
int32_t bixKingyoFishModel(int32_t catchKind) {
  return catchKind >= 1 && catchKind <= 4 ? kFishModels[catchKind - 1] : -1;
}

int32_t bixKingyoCoinModel(int32_t catchKind) { return catchKind >= 1 && catchKind <= 4 ? 676 + catchKind : -1; }

int32_t bixKingyoFindSpot() {
  K5WVector player{};
  qujPlayerGetPos(&player);
  for (int32_t s = 0; s < kBixKingyoSpots; s++) {
    if (!OnThisMap(s)) continue;
    // Height is ignored: the player is at a spot when less than 20 units from it on the ground.
    // Comparing squares saves the root.
    const float dx = player.x - kSpots[s].spotX, dz = player.z - kSpots[s].spotZ;
    if (dx * dx + dz * dz < kNear * kNear) return s;
  }
  return -1;
}

const bixKingyoModule* bixGetKingyo() { return &kg; }

void bixStartUpKingyo() {}

void bixFieldEnterKingyo() {
  kg = bixKingyoModule{};
  kg.current = -1;
  for (bixKingyoSpot& k : kg.spot) k.fish = k.coin = k.line = -1;
  const int32_t map = kmwemGetPlayerMapID();
  // Grass grows on maps without a fishing spot too, so this comes before the search for spots.
  GrowGrass(map);
  // Stays off on a map without a spot, and bixKingyoProc then does nothing.
  kg.state = BIX_KINGYO_OFF;
  for (int32_t s = 0; s < kBixKingyoSpots; s++) {
    if (!OnThisMap(s)) continue;
    bixKingyoSpot& k = kg.spot[s];
    kg.state = BIX_KINGYO_PLACE;
    // The line object is made even when none is set; it waits parked until a cast needs it.
    k.line = qujItemObjectCreate(qujGetModelInfo(kBixKingyoGrassModel));
    if (k.line >= 0) {
      qujItemObjectSetGravityFlag(k.line, 0);
      qujItemObjectSetHiddenFlag(k.line, 1);
    }
    if (!kmbixGetKingyoFlag(s)) {
      Park(k.line);
      continue;
    }
    DrawCatch(s);
    if (k.line >= 0) qujItemObjectSetVisibleFlag(k.line, 1);
  }
}

// Bob runs in every active state, then one state takes its step. A cast goes through the item
// window, cast and fly states, a catch through pull, hang, show, caught and drop, an empty line
// through its own two. They all come back to BIX_KINGYO_PLACE, which lays out set lines and hands
// over to idle.
void bixKingyoProc() {
  if (kg.state == BIX_KINGYO_OFF) return;
  Bob();
  switch (kg.state) {
    case BIX_KINGYO_PLACE:
      for (int32_t s = 0; s < kBixKingyoSpots; s++)
        if (OnThisMap(s) && kmbixGetKingyoFlag(s)) ShowLineAt(kg.spot[s].line, LinePoint(s));
      kg.state = BIX_KINGYO_IDLE;
      break;
    case BIX_KINGYO_IDLE: StepIdle(); break;
    case BIX_KINGYO_END:
      // Passes at once when no dialog was opened.
      if (!DialogClosed()) break;
      // Parks the line even if it is set; the place state shows it again on the next frame when
      // its flag is 1.
      Park(Current().line);
      kmStatusFlags &= ~KM_STATUS_EVENT;
      kg.state = BIX_KINGYO_PLACE;
      RestoreCamera();
      break;
    case BIX_KINGYO_CHOICE: StepChoice(); break;
    // Lasts a single frame, so the fish is counted once, before its animation has run.
    case BIX_KINGYO_PULL: {
      bixKingyoSpot& k = Current();
      TakeTheLine();
      if (k.fish >= 0) {
        qujCharaPlayMotion(k.fish, 0, 1);
        qujCharaSetVisible(k.fish, 1);
      }
      kmbixSetKingyoTotal(kmbixGetKingyoTotal() + 1);
      kmwemIncFishCount();
      kg.state = BIX_KINGYO_HANG;
      break;
    }
    case BIX_KINGYO_HANG:
      HangTheFish();
      if (qujPlayerIsMotionPlaying()) break;
      kmbixPlayerSetMotion(40, 0);
      kg.timer = 0.0f;
      kg.state = BIX_KINGYO_SHOW;
      break;
    case BIX_KINGYO_SHOW:
      HangTheFish();
      if (qujPlayerIsMotionPlaying()) break;
      // Counts frames here, not a fraction as in the cast: the message opens on the 29th frame
      // after the motion has ended.
      kg.timer += 1.0f;
      if (kg.timer < 29.0f) break;
      Open("魚が釣れた");
      GxoPlaySE(20);
      kg.state = BIX_KINGYO_CAUGHT;
      break;
    case BIX_KINGYO_CAUGHT: StepCaught(); break;
    case BIX_KINGYO_DROP: StepDrop(); break;
    case BIX_KINGYO_PULL_NONE:
      TakeTheLine();
      kg.state = BIX_KINGYO_EMPTY;
      break;
    case BIX_KINGYO_EMPTY: StepEmpty(); break;
    case BIX_KINGYO_ITEM_OPEN:
      // Opening has a state of its own so that the window is opened once and read from the next
      // frame on.
      kmhobiOpenItemWin(kGrassMask);
      kg.state = BIX_KINGYO_ITEM_WINDOW;
      break;
    case BIX_KINGYO_ITEM_WINDOW: StepItemWindow(); break;
    case BIX_KINGYO_CAST: StepCast(); break;
    case BIX_KINGYO_FLY: StepFly(); break;
    default: break;
  }
}

void bixExitKingyo() { GxoPrintf("/*--- bixExitKingyo ---*/\n"); }
