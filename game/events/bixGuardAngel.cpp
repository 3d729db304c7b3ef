// The guardian angel: its call and return, HP steps on the real-time clock, following, item finding and
// digging, fights with ghosts, feeding and levels, the new angel, the day's hidden item and the statue
// balls.
#include "game/events/bixGuardAngel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/events/bixEffect.h"
#include "game/events/bixUtil.h"
#include "game/field/qujCamera.h"
#include "game/field/qujField.h"
#include "game/field/qujFieldItem.h"
#include "game/field/qujIni.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujMap.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayer.h"
#include "game/hobi/hobiDialog.h"
#include "game/state/bixSaveData.h"
#include "game/state/qujGrid.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraFortuneData.h"
#include "game/state/voraShop.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoSystem.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DMath.h"
#include "gxo/gxo3d/Gxo3DSprite.h"
#include "gxo/kmMain.h"

namespace {

// Tuning keys with the values they hold before the ini file is read.
int32_t angeldechp = 1;
// HP taken from the angel when StepFight ends, on top of the loss on the clock.
int32_t angeldechpwin = 8;
// Percent of the maximum HP that comes back at each clock step while the angel rests;
// bixGuardAngelProc raises a result below 1 to 1.
int32_t angelregenhpratio = 5;
// Size of the draw in kmbixGuardAngelTryProtect: a larger value makes a win rarer at the same
// level.
int32_t angelwinratio = 30;
// Ghost damage before the fortune percentage; with 10 the five fortune levels give 12, 11, 10, 8
// and 6.
int32_t obakedmg = 10;

constexpr int32_t kTexType = 2;
constexpr int32_t kCharaSection = 5;
constexpr int32_t kTexSection = 11;
// First of eight consecutive fruit models, 441 to 448. The saved hidden item holds only this one,
// and PlaceHiddenItem picks the actual fruit on each visit.
constexpr int32_t kFruitModel = 441;
constexpr int32_t kPlacementTries = 400;  // cell draws before the hidden item is left out

// clang-format off
constexpr int16_t kKindModel[kBixAngelKindCount] = {
    305, 306, 307, 308, 309, 310, 311, 312, 322, 324, 325, 327, 313, 323, 326, 328,
    329, 330, 331, 332, 333, 334, 335, 336, 337, 338, 339, 340, 341, 342, 343, 344,
    345, 346, 347, 348, 349, 350, 351, 352, 353, 354, 355, 356, 357, 358, 359, 360};
constexpr int16_t kLevelMaxHP[kBixAngelLevelMax] = {
    8, 10, 11, 12, 14, 16, 18, 21, 24, 28, 32, 36, 40, 46, 52, 58, 64, 70, 78, 86, 94, 102, 111, 120, 130,
    140, 150, 161, 172, 184, 196, 208, 221, 234, 248, 262, 276, 290, 306, 322, 338, 354, 370, 388, 406, 424,
    442, 460, 480, 500};
// statue balls: map, cell x, cell z, model
constexpr int16_t kBalls[16][4] = {
    {34, 4, 5, 1564}, {40, 24, 21, 1566}, {11, 19, 13, 1563}, {48, 15, 6, 1588}, {36, 7, 1, 1579},
    {28, 9, 16, 1592}, {19, 15, 6, 1590}, {47, 7, 24, 1591}, {1, 8, 17, 1617}, {9, 18, 15, 1616},
    {15, 15, 25, 1614}, {37, 5, 20, 1615}, {40, 5, 5, 1613}, {44, 3, 20, 1612}, {48, 5, 25, 1611},
    {49, 14, 18, 1609}};
// the star texture's frames (left, top, right, bottom)
constexpr K5WVector kStarFrames[4] = {
    {0.0f, 0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 1.0f, 0.5f}, {0.0f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.0f, 1.0f, 0.5f}};
// clang-format on
constexpr int32_t kGhostDamagePercent[5] = {120, 110, 100, 80, 60};

// Must equal the sum of KindWeight over all kinds: 37 kinds of 20 and 10 kinds of 10 give 840. If
// a weight or the kind count changes, this has to change too, or the draw in StepNewAngel is
// skewed.
constexpr int32_t kKindWeightSum = 840;

bixGuardAngel ga{};

// Weight of a kind in the draw for a new angel. Kind 47 and kinds out of range weigh 0, so
// StepNewAngel cannot draw them.
int32_t KindWeight(int32_t kind) {
  if (kind < 0 || kind >= kBixAngelKindCount || kind == 47) return 0;
  return kind == 31 || kind >= 38 ? 10 : 20;
}

// Total energy needed to reach a level, counted from level 1 and not from the level before. The
// slope grows at 30 and 40: level 30 needs 580, level 40 needs 880 and level 50 needs 1380. Levels
// above the maximum give the maximum's total.
int32_t LevelEnergy(int32_t level) {
  if (level <= 1) return 0;
  if (level <= 30) return 20 * (level - 1);
  if (level <= 40) return 580 + 30 * (level - 30);
  if (level > kBixAngelLevelMax) level = kBixAngelLevelMax;
  return 880 + 50 * (level - 40);
}

int32_t LevelMaxHP(int32_t level) {
  if (level < 1) level = 1;
  if (level > kBixAngelLevelMax) level = kBixAngelLevelMax;
  return kLevelMaxHP[level - 1];
}

// The ini file may hold 0 or less for the two divisors: the built-in value stays then.
int32_t DecHP() { return angeldechp > 0 ? angeldechp : 1; }
int32_t WinRatio() { return angelwinratio > 0 ? angelwinratio : 30; }

// Seconds within the current hour, 0 to 3599. The value falls back to 0 every hour, so code that
// compares two stamps must handle a smaller new one.
int32_t ClockStamp() { return GxoSystemTimeData.minute * 60 + GxoSystemTimeData.second; }

// On these maps bixInitGuardAngel loads no figure and kmbixCallGuardAngel refuses.
bool IsNoAngelMap(int32_t map) { return map == 3 || map == 5; }

// Stay time is the number of clock steps the HP will last, rounded down: 25 HP at 2 per step gives
// 12. It is derived from the HP, so it must be refreshed after each HP change.
void UpdateStayTime() { kmbixSetGuardAngelStayTime(kmbixGetGuardAngelHP() / DecHP()); }

K5WVector V(float x, float y, float z) { return K5WVector{x, y, z, 1.0f}; }

// Ignores height, so an item on a slope or a step is as near as one on level ground.
float HorizontalDistance(const K5WVector& a, const K5WVector& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// The model row an item object is made of: the item's sub id when it has one, else the model itself.
int32_t ItemRow(int32_t model) {
  const int32_t sub = kmwemGetItemDataSubID(kmwemConvIDModel2ItemData(model));
  return sub > 0 ? sub : model;
}

// The hover point: above the player's ground position, along the player's facing, by the offset.
void HoverPoint(K5WVector* out, const K5WVector& offset) { kmbixPlayerLocalToWorld(out, &offset); }

void bixGuardAngelSetHoverPos() {
  // Negative y is up. The point sways 20 to each side and bobs 5 around a height of 50, four bobs
  // to one sway, 30 in front of the player.
  const K5WVector offset = V(std::sin(ga.phase) * 20.0f, std::sin(GxoWrapAngle(ga.phase * 4.0f)) * 5.0f - 50.0f, 30.0f);
  HoverPoint(&ga.target, offset);
}

// Hover point for the scale s while the angel grows or shrinks. At s = 0 it lies 35 above the
// player's position; at s = 1 it equals the point of bixGuardAngelSetHoverPos, so the change to
// the flying state causes no jump. The cube keeps the height nearly still at first: at 0.5 only an
// eighth of the rise is done.
void AppearTarget(float s) {
  const K5WVector offset = V(std::sin(ga.phase) * 20.0f * s,
                             (std::sin(GxoWrapAngle(ga.phase * 4.0f)) * 5.0f - 15.0f) * s * s * s - 35.0f, 30.0f * s);
  HoverPoint(&ga.target, offset);
}

void FacePlayer() {
  K5WVector p{};
  qujPlayerGetPos(&p);
  qujCharaFacePoint(ga.slot, &p);
}

void MoveToTarget(float speed) {
  qujCharaSetMoveSpeed(ga.slot, speed);
  qujCharaMoveTo(ga.slot, &ga.target);
}

void SetScale(float s) {
  ga.scale = s;
  const K5WVector v = V(s, s, s);
  qujCharaSetScaleNow(ga.slot, &v);
}

bool DialogClosed() { return hobiGetDialogStat() == HOBI_DIALOG_NONE; }

// Sets the event flag along with the dialog. The state that waits for the dialog to close has to
// clear the flag again, as the refused state and bixGuardAngelResume do.
void ShowMessage(const char* text) {
  kmhobiOpenDialog1(text);
  kmStatusFlags |= KM_STATUS_EVENT;
}

// Registers the figure of the current kind (once) and readies it hidden for flying.
void bixLoadGuardAngel() {
  const int32_t kind = kmbixGetGuardAngelKind();
  ga.model = bixGuardAngelKindModel(kind >= 0 && kind < kBixAngelKindCount ? kind : 0);
  // A figure already registered is kept across maps, so a new kind does not change its look until
  // the old one is released; the depart state does that before StepNewAngel comes here.
  if (!ga.loaded) {
    ga.slot = qujCharaRegist(qujGetModelInfo(ga.model), kTexType, kCharaSection);
    ga.loaded = true;
  }
  kmbixCharaSetMotion(ga.slot, 2, 1);
  ga.shown = false;
  SetScale(0.0f);
  // Without this the figure would be held to the ground height instead of flying at its target.
  qujCharaSetGroundFollow(ga.slot, 0);
  qujPlayerGetPos(&ga.target);
}

// Common end of digging, fighting, feeding and being scared: gives the camera and control back,
// then goes on flying if the angel is still called, or rests.
void bixGuardAngelResume() {
  qujCameraRestoreType();
  kmStatusFlags &= ~KM_STATUS_EVENT;
  if (ga.called) {
    kmbixCharaSetMotion(ga.slot, 2, 1);
    ga.state = BIX_ANGEL_OUT;
  } else {
    ga.state = BIX_ANGEL_REST;
  }
}

// The nearest item within the horizontal band around the player: a visible one (kind 0) or a buried
// one the angel's level may find (kind 1). Sets targetItem; -1 when there is none.
int32_t bixGuardAngelFindItem(float min, float max) {
  static constexpr int32_t kRankAllowance[] = {0, 0, 0, 1, 1, 2, 2, 2, 2, 2};
  const int32_t level = kmbixGetGuardAngelLevel();
  // Highest rank of buried item that this level can find. Levels 0 to 2 find rank 0, level 5 finds
  // up to 2, level 15 up to 4 and levels from 40 up to 9.
  const int32_t allowance = level < 10   ? kRankAllowance[level < 0 ? 0 : level]
                            : level < 20 ? 4
                            : level < 30 ? 6
                            : level < 40 ? 7
                                         : 9;
  K5WVector player{};
  qujPlayerGetPos(&player);
  float best = max;
  int32_t kind = -1;
  ga.targetItem = -1;
  for (int32_t i = 0; i < QUJ_ITEM_OBJECT_MAX; i++) {
    if (!qujItemObjectIsUsed(i)) continue;
    K5WVector at{};
    qujItemObjectGetPos(i, &at);
    // Measured from the player and not from the angel, so the angel's own flight does not change
    // which item is chosen.
    const float d = HorizontalDistance(at, player);
    if (d < min || d > max) continue;
    int32_t k = -1;
    if (kmtezItemObjectGetVisibleFlag(i)) {
      k = 0;
    } else if (qujItemObjectGetHiddenFlag(i)) {
      const int32_t model = qujItemObjectGetModelId(i);
      int32_t rank = kmwemGetItemDataRank(kmwemConvIDSub2ItemData(model));
      // A rank outside 0 to 9 from the sub id means the model has to be looked up as a plain item
      // model instead.
      if (rank < 0 || rank > 9) rank = kmwemGetItemDataRank(kmwemConvIDModel2ItemData(model));
      if (rank <= allowance) k = 1;
    }
    // The comparison is strict, so of two items equally near the first in the table wins, and one
    // exactly at max is not taken.
    if (k < 0 || !(d < best)) continue;
    best = d;
    kind = k;
    ga.targetItem = i;
  }
  return kind;
}

// One frame of free flight: hover by the player, or fly to the nearest item to point it out.
// Digging can only start from here, since this is where targetItem is chosen.
void StepOut() {
  ga.phase = GxoWrapAngle(ga.phase + 0.05f);
  // The search radius grows with the level: 152 at level 1, 250 at level 50.
  const int32_t kind = bixGuardAngelFindItem(0.0f, static_cast<float>(kmbixGetGuardAngelLevel() * 2 + 150));
  FacePlayer();
  // During an event the angel hovers even when an item is near, so it neither wanders off nor
  // starts a dig.
  if (kind < 0 || (kmStatusFlags & KM_STATUS_EVENT)) {
    kmbixCharaSetMotion(ga.slot, 2, 1);
    bixGuardAngelSetHoverPos();
    MoveToTarget(7.2f);
  } else {
    kmbixCharaSetMotion(ga.slot, 1, 1);
    K5WVector item{}, player{};
    qujItemObjectGetPos(ga.targetItem, &item);
    qujPlayerGetPos(&player);
    ga.target = V(item.x, item.y, item.z);
    if (HorizontalDistance(item, player) < 30.0f) {
      ga.target.y = item.y - 60.0f;
      // Only a buried item can be dug, and only with the player within 30 of it. The event flag
      // set below holds until the energy message is closed.
      if (kind == 1 && kmbixIsActionPressed((qujPadState.pressed[0] & QUJ_PAD_CIRCLE) ? 1 : 0)) {
        ga.state = BIX_ANGEL_DIG;
        kmbixPlayerSetMotion(7, 0);
        kmStatusFlags |= KM_STATUS_EVENT;
      }
    } else {
      // One full sine wave in 30 frames, in step with the sound below; the angel moves between 23
      // and 49 above the item.
      const float bob = std::sin(static_cast<float>(GxoSystemInfo.frameCount % 30) * 6.2832f * 0.03334f) * 13.0f;
      ga.target.y = item.y - (36.0f - bob);
    }
    if (GxoSystemInfo.frameCount % 30 == 0) GxoPlaySE(23);
    MoveToTarget(14.0f);
  }
  ga.starsOn = true;
}

void StepDig() {
  K5WVector at{};
  qujItemObjectGetPos(ga.targetItem, &at);
  bixPlayEffect(0, &at);
  bixPlayEffect(21, &at);
  // Swapping the two flags turns the buried object into a visible one, which bixGuardAngelFindItem
  // then reports as kind 0, so it cannot be dug twice.
  qujItemObjectSetHiddenFlag(ga.targetItem, 0);
  qujItemObjectSetVisibleFlag(ga.targetItem, 1);
  const int32_t model = qujItemObjectGetModelId(ga.targetItem);
  if (ga.hiddenIndex >= 0) {
    const int32_t hidden = kmbixGetHiddenItemModel(ga.hiddenIndex);
    // The save data holds only the base fruit model while the object may be any of the eight, so
    // for fruit the whole range 441 to 448 counts as a match.
    if (model == ItemRow(hidden) || (hidden == kFruitModel && model >= kFruitModel && model <= kFruitModel + 7)) {
      // With the map at -1, PlaceHiddenItem finds no entry for this map on the next visit, so the
      // item is not buried again.
      kmbixSetHiddenItemMap(ga.hiddenIndex, -1);
      kmbixSetHiddenItemKind(ga.hiddenIndex, -1);
    }
  }
  int32_t x = 0, z = 0;
  qujWorldToGrid(&at, &x, &z);
  qujAddFieldItem(ga.targetItem, kmwemGetPlayerMapID(), x, z, model);
  ga.state = BIX_ANGEL_DUG;
  ga.counter = 60;
}

void StepFightApproach() {
  K5WVector ghost{}, player{};
  qujCharaGetPos(ga.ghostSlot, &ghost);
  qujPlayerGetPos(&player);
  // The angel goes between the two, halfway from the player to the ghost and slightly above the
  // ghost's position.
  ga.target = V((player.x + ghost.x) * 0.5f, ghost.y - 10.0f, (player.z + ghost.z) * 0.5f);
  MoveToTarget(12.0f);
  qujCharaFacePoint(ga.slot, &ghost);
  qujPlayerFacePoint(&ghost);
  const K5WVector offset = V(-36.0f, -16.0f, -98.0f), look = V(ga.target.x, ga.target.y - 16.0f, ga.target.z);
  kmbixCameraFromPlayer(&offset, &look);
  if (--ga.counter < 0) {
    ga.state = BIX_ANGEL_FIGHT;
    ga.counter = 60;
    GxoPlaySE(89);
  }
}

void StepFight() {
  K5WVector ghost{};
  qujCharaGetPos(ga.ghostSlot, &ghost);
  // The phase is used as the angle of a circle of radius 20 around the ghost; 0.3 per frame makes
  // one turn in about 21 frames.
  ga.phase = GxoWrapAngle(ga.phase + 0.3f);
  ga.target = V(ghost.x + std::cos(ga.phase) * 20.0f, ghost.y - 20.0f, ghost.z + std::sin(ga.phase) * 20.0f);
  MoveToTarget(12.0f);
  qujCharaFacePoint(ga.slot, &ghost);
  const K5WVector offset = V(-60.0f, -160.0f, -90.0f), look = V(ghost.x, ghost.y - 16.0f, ghost.z);
  kmbixCameraFromPlayer(&offset, &look);
  if (--ga.counter < 0) {
    qujCharaSetMoveSpeed(ga.slot, 6.0f);
    // The HP cost comes before the energy because a level gained in kmbixGuardAngelAddEnergy
    // refills the HP; in the other order the new level would start below its maximum.
    kmbixSetGuardAngelHP(kmbixGetGuardAngelHP() - angeldechpwin);
    UpdateStayTime();
    kmbixGuardAngelAddEnergy(15);
    // kmbixGuardAngelAddEnergy has opened a dialog by now, at the top level too, and the message
    // state waits for it to close.
    ga.state = BIX_ANGEL_MESSAGE;
    kmStatusFlags |= KM_STATUS_EVENT;
  }
}

void StepNewAngel() {
  int32_t kind = 0;
  // Draws until a kind not yet owned comes up, at most once per kind. If every draw hits an owned
  // kind the last one is kept, so a repeat is possible.
  for (int32_t tries = 0; tries < kBixAngelKindCount; tries++) {
    int32_t r = rand() % kKindWeightSum;
    kind = 0;
    for (int32_t k = 0; k < kBixAngelKindCount; k++) {
      // Weighted pick: r walks down through the weights. With r = 25, kind 0 leaves 5 and kind 1
      // leaves -15, so kind 1 is taken.
      r -= KindWeight(k);
      if (r < 0) {
        kind = k;
        break;
      }
    }
    if (!kmbixGetGuardAngelKindFlag(kind)) break;
  }
  // The kind must be stored before bixLoadGuardAngel, which reads it to choose the model.
  kmbixSetGuardAngelKind(kind);
  kmbixSetGuardAngelKindFlag(kind, 1);
  bixLoadGuardAngel();
  kmbixSetGuardAngelGeneration(kmbixGetGuardAngelGeneration() + 1);
  UpdateStayTime();
  kmbixSetGuardAngelHP(kmbixGetGuardAngelMaxHP());
  UpdateStayTime();
  ga.shown = false;
  ga.state = BIX_ANGEL_REST;
}

// Runs one frame of the current state. States that open a dialog wait here for it to close, and
// timed ones count ga.counter down.
void StepState() {
  switch (ga.state) {
    case BIX_ANGEL_APPEAR: {
      FacePlayer();
      float s = ga.scale + 0.05f;
      if (s > 1.0f) s = 1.0f;
      SetScale(s);
      AppearTarget(s);
      // Set directly and not by moving, so the growing figure stays with the player even when the
      // player runs.
      qujCharaSetPosNow(ga.slot, &ga.target);
      if (s >= 1.0f) {
        kmbixCharaSetMotion(ga.slot, 2, 1);
        ga.state = BIX_ANGEL_OUT;
      }
      ga.starsOn = false;
      break;
    }
    case BIX_ANGEL_OUT: StepOut(); break;
    case BIX_ANGEL_LEAVE: {
      FacePlayer();
      float s = ga.scale - 0.05f;
      if (s < 0.0f) s = 0.0f;
      SetScale(s);
      AppearTarget(s);
      MoveToTarget(12.0f);
      if (s <= 0.0f) {
        qujCharaSetMoveSpeed(ga.slot, 6.0f);
        ga.shown = false;
        ga.state = BIX_ANGEL_REST;
      }
      ga.starsOn = false;
      break;
    }
    case BIX_ANGEL_REFUSED:
      ga.starsOn = false;
      if (DialogClosed()) {
        kmStatusFlags &= ~KM_STATUS_EVENT;
        ga.state = BIX_ANGEL_REST;
      }
      break;
    case BIX_ANGEL_FIGHT_APPROACH: StepFightApproach(); break;
    case BIX_ANGEL_FIGHT: StepFight(); break;
    case BIX_ANGEL_DIG: StepDig(); break;
    case BIX_ANGEL_DUG:
      if (--ga.counter < 0) {
        kmbixGuardAngelAddEnergy(10);
        kmbixPlayerSetMotion(1, 1);
        ga.state = BIX_ANGEL_MESSAGE;
        kmStatusFlags |= KM_STATUS_EVENT;
      }
      break;
    case BIX_ANGEL_MESSAGE:
      ga.phase = GxoWrapAngle(ga.phase + 0.05f);
      bixGuardAngelSetHoverPos();
      qujCharaMoveTo(ga.slot, &ga.target);
      if (DialogClosed()) bixGuardAngelResume();
      break;
    case BIX_ANGEL_DEPART:
      // The release may have to wait some frames. Clearing loaded and slot afterwards makes the
      // next state register a figure of the new kind.
      if (ga.slot < 0 || qujCharaCanRelease(ga.slot)) {
        if (ga.slot >= 0) qujCharaRelease(ga.slot);
        ga.loaded = false;
        ga.slot = -1;
        ga.state = BIX_ANGEL_NEW;
      }
      break;
    case BIX_ANGEL_NEW: StepNewAngel(); break;
    case BIX_ANGEL_SCARED:
      if (DialogClosed()) {
        // Control returns first, then the player's HP drops by the same formula that supplied the
        // number in the message.
        bixGuardAngelResume();
        kmwemDecPlayerHP(kmbixGuardAngelObakeDamage());
      }
      break;
    default:  // resting, standing by, not on this map
      if (ga.state == BIX_ANGEL_REST) ga.starsOn = false;
      break;
  }
}

void UpdateStars() {
  const int32_t hp = kmbixGetGuardAngelHP(), maxHp = kmbixGetGuardAngelMaxHP();
  // The HP in fifths plus one, up to the number of sprites: 4 of 8 HP gives 20 / 8 + 1 = 3 stars.
  // Any HP above 0 shows at least one.
  int32_t count = hp * 5 / (maxHp > 0 ? maxHp : 1) + 1;
  if (count > kBixAngelStarCount) count = kBixAngelStarCount;
  if (hp <= 0 || !ga.starsOn || ga.hidden) count = 0;
  const bool visible = ga.slot >= 0 && qujCharaIsVisible(ga.slot);
  K5WVector at{};
  qujCharaGetPos(ga.slot, &at);
  for (int32_t i = 0; i < kBixAngelStarCount; i++) {
    const int32_t s = ga.stars[i];
    if (s < 0) continue;
    // This also guards the division by count below: with a count of 0 every star leaves the loop
    // here.
    if (!visible || i >= count) {
      Gxo3DSetSpriteDisp(s, 0);
      continue;
    }
    const float si = static_cast<float>(i) * 6.28f / static_cast<float>(count);
    const K5WVector p = V(at.x + std::sin(GxoWrapAngle(si + ga.phase)) * 20.0f, at.y - 30.0f,
                          at.z + std::cos(GxoWrapAngle(si + ga.phase)) * 20.0f);
    Gxo3DSetSpritePos(s, &p);
    // The frame changes every second game frame, and the index shifts it so that neighbouring
    // stars do not twinkle alike.
    Gxo3DSetSpriteUV(s, &kStarFrames[(static_cast<uint32_t>(i) + GxoSystemInfo.frameCount / 2) % 4]);
    Gxo3DSetSpriteDisp(s, 1);
  }
}

// Buries the day's item for this map on a random free cell. Only the first of the five entries
// that matches the map and has a model is used.
void PlaceHiddenItem(int32_t map) {
  for (int32_t i = 0; i < 5; i++) {
    if (kmbixGetHiddenItemMap(i) != map) continue;
    int32_t model = kmbixGetHiddenItemModel(i);
    if (model < 0) continue;
    ga.hiddenIndex = i;
    if (model == kFruitModel) {
      // Starts at a random fruit and goes round until one with its flag set is found, so each of
      // the eight is tried once. With no flag set the base model stays.
      const int32_t r = rand() % 8;
      for (int32_t t = 0; t < 8; t++) {
        const int32_t k = (r + t) % 8;
        if (kmvoraGetFruitFlag(k)) {
          model = kFruitModel + k;
          break;
        }
      }
    }
    const int32_t item = qujItemObjectCreate(qujGetModelInfo(ItemRow(model)));
    if (item < 0) return;
    qujItemObjectSetHiddenFlag(item, 1);
    qujItemObjectSetVisibleFlag(item, 0);
    for (int32_t tries = 0; tries < kPlacementTries; tries++) {
      // Cells run from 2 to 21 on both axes, which keeps the item off the first two rows and
      // columns.
      const int32_t x = rand() % 20 + 2, z = rand() % 20 + 2;
      if (!kmqujGridCanPut(map, x, z) || qujFindModelAtCell(x, z) >= 0) continue;
      K5WVector at{};
      kmbixGetCellGroundPos(&at, x, z);
      qujItemObjectSetPos(item, &at);
      ga.hiddenItemObject = item;
      GxoPrintf("* * * Area = %d HiddenItem X = %d Y = %d itemModelID = %d\n", map, x, z, model);
      return;
    }
    // no cell of the map takes it: it is left out today on this visit
    qujItemObjectDelete(item);
    GxoPrintf("* * * Area = %d HiddenItem has no free cell\n", map);
    return;
  }
}

// Creates the statue balls of this map that the player can still obtain. A ball already carried,
// already turned into a statue or lying on the field is left out.
void PlaceStatueBalls(int32_t map) {
  for (const auto& b : kBalls) {
    if (b[0] != map) continue;
    if (ga.ballCount >= kBixAngelBallMax) break;
    const int32_t item = kmwemConvIDModel2ItemData(b[3]);
    const int32_t statue = kmwemConvIDItemData2Statue(item);
    const int32_t sub = kmwemGetItemDataSubID(item);
    const int32_t row = sub > 0 ? sub : b[3];
    if (kmwemGetPlayerItemSlot(item) >= 0 || kmwemGetStatueFlag(statue) || kmbixFindFieldItemByModel(row) >= 0)
      continue;
    const int32_t obj = qujItemObjectCreate(qujGetModelInfo(row));
    if (obj < 0) continue;
    K5WVector at{};
    kmbixGetCellGroundPos(&at, b[1], b[2]);
    qujItemObjectSetPos(obj, &at);
    // A ball without its hint has both flags at 0, so bixGuardAngelFindItem passes over it.
    // kmbixGuardAngelReadyStatue can raise the hidden flag later, without a new visit to the map.
    qujItemObjectSetHiddenFlag(obj, kmwemGetStatueHintFlag(statue) ? 1 : 0);
    qujItemObjectSetVisibleFlag(obj, 0);
    ga.balls[ga.ballCount++] = obj;
  }
}

}  // namespace

int32_t bixGuardAngelLevelEnergy(int32_t level) { return LevelEnergy(level); }
int32_t bixGuardAngelLevelMaxHP(int32_t level) { return LevelMaxHP(level); }
int32_t bixGuardAngelKindWeight(int32_t kind) { return KindWeight(kind); }
int32_t bixGuardAngelKindModel(int32_t kind) {
  return kind >= 0 && kind < kBixAngelKindCount ? kKindModel[kind] : kKindModel[0];
}
int32_t bixGuardAngelDecHP() { return DecHP(); }
int32_t bixGuardAngelWinRatio() { return WinRatio(); }
const bixGuardAngel* bixGetGuardAngel() { return &ga; }

void bixStartUpGuardAngel() {
  // The ini reader gets the addresses of these variables, so they must live as long as the
  // program; the values above stay for keys the file lacks.
  qujIniRegist("angeldechp", QUJ_INI_INT, &angeldechp, nullptr);
  qujIniRegist("angeldechpwin", QUJ_INI_INT, &angeldechpwin, nullptr);
  qujIniRegist("angelregenhpratio", QUJ_INI_INT, &angelregenhpratio, nullptr);
  qujIniRegist("angelwinratio", QUJ_INI_INT, &angelwinratio, nullptr);
  qujIniRegist("obakedmg", QUJ_INI_INT, &obakedmg, nullptr);
  ga.minuteStamp = ClockStamp();
  ga.loaded = false;
  ga.slot = -1;
  ga.state = BIX_ANGEL_REST;
  for (int32_t& s : ga.stars) s = -1;
}

// Prepares the angel for the map just entered. It drops the sprite ids without freeing them, so
// bixExitGuardAngel must have run for the map before.
void bixInitGuardAngel() {
  GxoPrintf("* * * InitGuardAngel * * *\n");
  if (!ga.loaded) ga.slot = -1;
  for (int32_t& s : ga.stars) s = -1;
  ga.hiddenIndex = ga.hiddenItemObject = -1;
  ga.ballCount = 0;
  ga.targetItem = -1;
  ga.shown = ga.hidden = ga.starsOn = false;
  const int32_t map = kmwemGetPlayerMapID();
  if (IsNoAngelMap(map)) {
    GxoPrintf("===== GuardAngel Load Canceled!! =====\n");
    // ga.called is left alone, so an angel that was out comes back by itself on the next map that
    // allows it.
    ga.state = BIX_ANGEL_NONE;
    return;
  }
  bixLoadGuardAngel();
  ga.state = BIX_ANGEL_REST;
  ga.phase = 0.0f;
  ga.starTexture =
      GxoEntry2DTexture("ga_star", "disc0:/PSP_GAME/USRDIR/data/2deffect/ga_star.gim", kTexType, kTexSection);
  for (int32_t& s : ga.stars) {
    s = Gxo3DEntrySprite();
    if (s < 0) continue;  // that star is left out
    Gxo3DSetSpriteBillboard(s, 1);
    Gxo3DSetSpriteTexture(s, ga.starTexture, &kStarFrames[0]);
    const K5WVector scale = V(8.0f, 8.0f, 8.0f);
    Gxo3DSetSpriteScale(s, &scale);
    Gxo3DSetSpriteLight(s, 0);
    Gxo3DSetSpriteDisp(s, 0);
  }
  ga.shown = ga.hidden = ga.starsOn = false;
  PlaceHiddenItem(map);
  PlaceStatueBalls(map);
  // Has to follow PlaceStatueBalls, because it raises the hidden flag on the balls created there.
  kmbixGuardAngelCheckAllStatues();
  // An angel still called from the last map appears at full size at once, without the growing
  // state. kmbixGuardAngelHasHP comes first since it clears ga.called when the HP is too low.
  if (GxoGetMode() != KM_MODE_FIELD_POSE && kmbixGuardAngelHasHP() && ga.called) {
    SetScale(1.0f);
    kmbixCharaSetMotion(ga.slot, 2, 1);
    bixGuardAngelSetHoverPos();
    qujCharaSetMoveSpeed(ga.slot, 7.2f);
    qujCharaSetPosNow(ga.slot, &ga.target);
    ga.starsOn = true;
    ga.state = BIX_ANGEL_OUT;
    ga.shown = true;
  }
}

void bixGuardAngelProc() {
  const int32_t now = ClockStamp();
  // A step is due after more than 60 seconds, or when the clock has passed the hour: stamp 3590
  // and now 5 also counts as a step.
  if (now > ga.minuteStamp + 60 || now < ga.minuteStamp) {
    ga.minuteStamp = now;
    // HP returns only while the angel rests and is not waiting to come out, and drains only in
    // free flight; other states leave it unchanged.
    if (ga.state == BIX_ANGEL_REST && !(ga.called && kmbixGuardAngelHasHP())) {
      const int32_t regen = kmbixGetGuardAngelMaxHP() * angelregenhpratio / 100;
      kmbixSetGuardAngelHP(kmbixGetGuardAngelHP() + (regen > 1 ? regen : 1));
    } else if (ga.state == BIX_ANGEL_OUT) {
      kmbixSetGuardAngelHP(kmbixGetGuardAngelHP() - DecHP());
    }
    UpdateStayTime();
  }
  // Runs on every frame at 0 HP, but kmbixReturnGuardAngel acts only in free flight, so the
  // leaving starts once.
  if (kmbixGetGuardAngelHP() == 0) kmbixReturnGuardAngel();
  StepState();
  // Set each frame, so the figure also vanishes whenever the player's own parts are hidden.
  if (ga.slot >= 0) qujCharaSetVisible(ga.slot, !ga.hidden && qujPlayerIsPartsVisible() && ga.shown ? 1 : 0);
  UpdateStars();
}

// Frees the star sprites of this map. The figure's slot is kept while it is loaded, so
// bixLoadGuardAngel can use it again on the next map.
void bixExitGuardAngel() {
  for (int32_t& s : ga.stars) {
    if (s >= 0) Gxo3DResetSprite(s);
    s = -1;
  }
  if (!ga.loaded) ga.slot = -1;
}

// True from 10 percent of the maximum: 50 of 500 is enough, 49 is not. Besides answering, it
// cancels the call when the HP is too low, so it is not a plain query.
int32_t kmbixGuardAngelHasHP() {
  const int32_t maxHp = kmbixGetGuardAngelMaxHP();
  if (kmbixGetGuardAngelHP() * 100 / (maxHp > 0 ? maxHp : 1) > 9) return 1;
  ga.called = false;
  return 0;
}

// Returns 1 when the angel is out or on its way. Only a resting angel can be called; any other
// state gives 0 and changes nothing.
int32_t kmbixCallGuardAngel() {
  if (IsNoAngelMap(kmwemGetPlayerMapID())) {
    GxoPrintf("===== GuardAngel Call Canceled!! =====\n");
    return 0;
  }
  if (ga.state == BIX_ANGEL_OUT) return 1;
  if (ga.state != BIX_ANGEL_REST) return 0;
  if (kmbixGuardAngelHasHP()) {
    ga.state = BIX_ANGEL_APPEAR;
    ga.phase = 0.0f;
    SetScale(0.0f);
    kmbixCharaSetMotion(ga.slot, 0, 0);
    ga.shown = true;
    GxoPlaySE(88);
    ga.called = true;
    // Restarts the clock step, so time spent resting does not count towards the first HP loss.
    ga.minuteStamp = ClockStamp();
    return 1;
  }
  // While another event runs no dialog is opened and the state stays at rest; only the refusal
  // sound plays.
  if (!(kmStatusFlags & KM_STATUS_EVENT)) {
    kmbixPlayerSetMotion(1, 1);
    ShowMessage("守護天使はHPが足りなくて<n>出てこれない");
    ga.state = BIX_ANGEL_REFUSED;
  }
  GxoPlaySE(90);
  ga.called = false;
  return 0;
}

int32_t kmbixReturnGuardAngel() {
  if (ga.state != BIX_ANGEL_OUT) return 0;
  kmbixCharaSetMotion(ga.slot, 1, 1);
  ga.state = BIX_ANGEL_LEAVE;
  GxoPlaySE(88);
  ga.called = false;
  ga.minuteStamp = ClockStamp();
  return 1;
}

int32_t kmbixIsGuardAngelOut() { return ga.state == BIX_ANGEL_OUT ? 1 : 0; }

void kmbixFeedGuardAngel(int32_t item) {
  K5WVector at{};
  qujCharaGetPos(ga.slot, &at);
  at.y -= 32.0f;
  bixPlayEffect(17, &at);
  kmbixGuardAngelAddEnergy(kmvoraGetSoulExp(item));
  ga.state = BIX_ANGEL_MESSAGE;
  kmStatusFlags |= KM_STATUS_EVENT;
}

// Adds energy, raises the level as far as the total reaches, and always opens a dialog. Returns
// the amount, or 0 at the top level. Callers set the message state so that the dialog's end is
// handled.
int32_t kmbixGuardAngelAddEnergy(int32_t amount) {
  char text[256];
  int32_t level = kmbixGetGuardAngelLevel();
  const int32_t energy = kmbixGetGuardAngelExp();
  if (level >= kBixAngelLevelMax) {
    ShowMessage("守護天使はこれ以上、<n>レベルがあがらないようだ");
    // Summed in 64 bits so that a large amount cannot overflow before the cap of 999999.
    const int64_t sum = static_cast<int64_t>(energy) + amount;
    kmbixSetGuardAngelExp(sum > 999999 ? 999999 : static_cast<int32_t>(sum));
    return 0;
  }
  if (level < 1) level = 1;
  const int32_t before = level;
  const int32_t sum = energy + amount;
  while (level < kBixAngelLevelMax && sum >= LevelEnergy(level + 1)) level++;
  // One gift can bring several levels: from level 1 with 0 energy, 50 passes 20 and 40 but not 60,
  // which gives level 3 and 10 still to go. On reaching the top level the surplus is dropped.
  const int32_t stored = level == kBixAngelLevelMax ? LevelEnergy(kBixAngelLevelMax) : sum;
  kmbixSetGuardAngelExp(stored);
  if (level != before) {
    K5WVector at{};
    qujCharaGetPos(ga.slot, &at);
    at.y -= 32.0f;
    bixPlayEffect(8, &at);
    kmbixSetGuardAngelLevel(level);
    // The maximum goes up before the HP is filled to it, and the stay time follows the new HP.
    kmbixSetGuardAngelMaxHP(LevelMaxHP(level));
    kmbixSetGuardAngelHP(LevelMaxHP(level));
    UpdateStayTime();
    if (level == kBixAngelLevelMax)
      std::snprintf(text, sizeof text,
                    "守護天使に%dのエネルギーを与えた<n>守護天使が%d段階に成長した<n>守護天使はこれ以上、<n>"
                    "レベルがあがらないようだ",
                    amount, level);
    else
      std::snprintf(text, sizeof text,
                    "守護天使に%dのエネルギーを与えた<n>守護天使が%d段階に成長した<n>次の段階に成長するには、<n>"
                    "%dのエネルギーが必要だ",
                    amount, level, LevelEnergy(level + 1) - stored);
  } else {
    std::snprintf(text, sizeof text,
                  "守護天使に%dのエネルギーを与えた<n>次の段階に成長するには<n>%dのエネルギーが必要だ", amount,
                  LevelEnergy(level + 1) - stored);
  }
  ShowMessage(text);
  if (ga.slot >= 0) kmbixCharaSetMotion(ga.slot, 2, 1);
  return amount;
}

// Decides whether the angel beats the ghost. On success the state stays unchanged, because
// kmbixGuardAngelFightObake starts only from free flight; on failure the angel stands by.
int32_t kmbixGuardAngelTryProtect(qujCharaID ghost) {
  ga.ghostSlot = ghost;
  K5WVector at{};
  qujCharaGetPos(ghost, &at);
  qujPlayerTurnToPoint(&at);
  kmbixPlayerSetMotion(7, 0);
  kmStatusFlags |= KM_STATUS_EVENT;
  if (ga.state != BIX_ANGEL_OUT) return 0;
  // Level 5 with a ratio of 30 wins on 0 to 4, one time in six; from level 30 on it always wins.
  if (rand() % WinRatio() < kmbixGetGuardAngelLevel()) return 1;
  ga.state = BIX_ANGEL_STAND_BY;
  return 0;
}

void kmbixGuardAngelFightObake(qujCharaID ghost) {
  ga.ghostSlot = ghost;
  if (ga.state != BIX_ANGEL_OUT) return;
  K5WVector at{};
  qujCharaGetPos(ghost, &at);
  qujPlayerTurnToPoint(&at);
  kmbixCharaSetMotion(ga.slot, 3, 1);
  ga.counter = 30;
  ga.state = BIX_ANGEL_FIGHT_APPROACH;
  kmbixPlayerSetMotion(1, 1);
  GxoPlaySE(23);
}

// Used for both the message and the actual loss, so the number shown agrees with the HP taken. The
// clamp keeps the fortune level inside the five-entry table.
int32_t kmbixGuardAngelObakeDamage() {
  int32_t level = kmvoraGetFortuneLevel(kmwemGetPlayerFortune(2));
  if (level < 0) level = 0;
  if (level > 4) level = 4;
  return obakedmg * kGhostDamagePercent[level] / 100;
}

// Opens the scare message only; the HP is taken in StepState once the dialog is closed.
void kmbixGuardAngelObakeScare() {
  qujCameraRestoreType();
  kmStatusFlags |= KM_STATUS_EVENT;
  ga.state = BIX_ANGEL_SCARED;
  char text[128];
  std::snprintf(text, sizeof text, "オバケに驚いた！<n>HPが%d減ってしまった", kmbixGuardAngelObakeDamage());
  ShowMessage(text);
}

// Updates the hint flag on a ball already placed on this map. Returns 0 when the ball is not here;
// PlaceStatueBalls then reads the hint on a later visit.
int32_t kmbixGuardAngelReadyStatue(int32_t statue) {
  const int32_t model = kmwemGetItemDataSubID(kmwemConvIDStatue2ItemData(statue));
  for (int32_t i = 0; i < ga.ballCount; i++) {
    if (qujItemObjectGetModelId(ga.balls[i]) != model) continue;
    qujItemObjectSetHiddenFlag(ga.balls[i], kmwemGetStatueHintFlag(statue) ? 1 : 0);
    GxoPrintf("TEST READY SET statueID = %d ballModelID = %d\n", statue, model);
    return 1;
  }
  return 0;
}

// Once statues 0 to 23 are all complete, the last eight rows of kBalls get their hints. One
// missing statue ends the check.
void kmbixGuardAngelCheckAllStatues() {
  for (int32_t n = 0; n < 24; n++)
    if (!kmwemGetStatueFlag(n)) return;
  for (int32_t r = 8; r < 16; r++) {
    const int32_t statue = kmwemConvIDItemData2Statue(kmwemConvIDModel2ItemData(kBalls[r][3]));
    kmwemSetStatueHintFlag(statue);
    kmbixGuardAngelReadyStatue(statue);
  }
}

void kmbixGuardAngelDepart() { ga.state = BIX_ANGEL_DEPART; }

int32_t kmbixGetGuardAngelPreValue() { return 100; }

const char* kmbixGetFortuneName(int32_t kind) {
  static const char* const kNames[6] = {"総合運", "恋愛運", "健康運", "仕事運", "金銭運", "対人運"};
  return kind >= 0 && kind < 6 ? kNames[kind] : "えらー";
}

int32_t kmbixGetGuardAngelSlot() { return ga.slot; }
int32_t kmbixIsGuardAngelLoaded() { return ga.loaded ? 1 : 0; }
// Forgets the registration without releasing the figure; the next bixLoadGuardAngel registers a
// new one.
void kmbixClearGuardAngelLoaded() { ga.loaded = false; }
void kmbixClearGuardAngelSlot() { ga.slot = -1; }

// Gives the first angel, whose kind is the player's horoscope number. The 8 HP match the first
// entry of kLevelMaxHP and must change with it.
void kmbixResetGuardAngel() {
  const int32_t kind = kmwemGetPlayerHoroscope();
  kmbixSetGuardAngelKind(kind);
  kmbixSetGuardAngelLevel(1);
  kmbixSetGuardAngelExp(0);
  kmbixSetGuardAngelMaxHP(8);
  kmbixSetGuardAngelHP(8);
  UpdateStayTime();
  kmbixSetGuardAngelKindFlag(kind, 1);
  ga.called = false;
}

// Hides figure and stars until bixInitGuardAngel clears the flag on the next map; state and HP go
// on as before.
void kmbixSetGuardAngelHide() { ga.hidden = true; }

// Index of the first field item with this model, or -1. Entries with a negative model are passed
// over, so searching for a negative model finds nothing.
int32_t kmbixFindFieldItemByModel(int32_t model) {
  for (int32_t i = 0; i < QUJ_FIELD_ITEM_MAX; i++) {
    const QUJFIELDITEM* f = qujGetFieldItem(i);
    if (f && f->model >= 0 && f->model == model) return i;
  }
  return -1;
}
