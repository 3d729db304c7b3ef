// Growing trees: the plate and the stage objects of the map's tree, feeding soul orbs, growth, the
// fruit and its harvest.
#include "game/events/bixTree.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/events/bixEffect.h"
#include "game/events/bixItemAnim.h"
#include "game/events/bixUtil.h"
#include "game/field/qujCamera.h"
#include "game/field/qujChara.h"
#include "game/field/qujFieldItem.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujMap.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayer.h"
#include "game/hobi/hobiChoiceWin.h"
#include "game/hobi/hobiDialog.h"
#include "game/hobi/hobiItemWin.h"
#include "game/state/bixSaveData.h"
#include "game/state/qujGrid.h"
#include "game/state/voraShop.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoSfx.h"
#include "gxo/kmMain.h"

namespace {

constexpr int32_t kObjType = 2;
constexpr int32_t kObjSection = 6;
constexpr int32_t kStage0Model = 1511;
constexpr int32_t kSoulMask = 0x80;

// map, plate cell x, z, tree cell x, z
constexpr int16_t kTrees[kBixTreeCount][5] = {{13, 20, 5, 21, 5}, {11, 18, 9, 19, 9}, {21, 21, 17, 22, 17},
                                              {53, 7, 17, 8, 17}, {41, 4, 6, 5, 6},   {42, 3, 21, 4, 21},
                                              {32, 4, 2, 5, 2},   {12, 16, 3, 17, 3}};
// Energy needed for each stage. Stages 0 and 1 both start at 0, so any tree that counts energy is
// at least at stage 1; stage 0 is set by hand for a tree that cannot be raised.
constexpr int32_t kStageEnergy[kBixTreeStageMax + 1] = {0, 0, 15, 30, 45, 60};
// Chances in percent, one row for low, middle and high fortune. Each row must add up to 100, as
// bixTreeBearFruit draws from 0 to 99 and subtracts them in turn.
constexpr int32_t kFruitWeights[3][kBixTreeOutcomes] = {{40, 40, 20, 0, 0}, {0, 25, 50, 25, 0}, {0, 0, 30, 50, 20}};
// fruit models by outcome and tree
constexpr int16_t kFruit[kBixTreeOutcomes][kBixTreeCount] = {{482, 482, 482, 482, 438, 438, 438, 438},
                                                             {470, 470, 462, 462, 470, 470, 462, 462},
                                                             {521, 481, 521, 481, 521, 481, 521, 481},
                                                             {633, 633, 604, 604, 643, 643, 618, 618},
                                                             {550, 499, 672, 587, 550, 499, 672, 587}};

bixTree tr{};

K5WVector V(float x, float y, float z) { return K5WVector{x, y, z, 1.0f}; }

// Whole hours, so two stamps can be subtracted to give the age of the fruit.
int32_t NowStamp() {
  const wemGameTime* t = kmwemGetGameTime();
  return bixTreeTimeStamp(t->year, t->month, t->day, t->hour);
}

// On map 21 the camera sits 24 higher, as y grows downward. The value is added to the y offset
// while feeding and growing.
float CameraDrop() { return kmwemGetPlayerMapID() == 21 ? -24.0f : 0.0f; }

void ShowMessage(const char* text) { kmhobiOpenDialog1(text); }

bool DialogClosed() { return hobiGetDialogStat() == HOBI_DIALOG_NONE; }

void EndEvent() { kmStatusFlags &= ~KM_STATUS_EVENT; }

// Reads the position from the object of the current stage, so tr.stage must be valid and the stage
// objects made before it is called.
void StageGround(K5WVector* out) {
  qujObjectGetPos(tr.stageObject[tr.stage], out);
  out->w = 1.0f;
}

void ShowOnlyStage(int32_t stage) {
  for (int32_t s = 0; s <= kBixTreeStageMax; s++)
    if (tr.stageObject[s] >= 0) qujObjectSetVisible(tr.stageObject[s], s == stage ? 1 : 0);
}

void TreeCellGround(K5WVector* out) { kmbixGetCellGroundPos(out, kTrees[tr.tree][3], kTrees[tr.tree][4]); }

// The drop cell: a free neighbour of the tree's cell, the centre left out.
bool FindDrop() {
  K5WVector tree{};
  TreeCellGround(&tree);
  return kmbixFindFreeCell(&tree, &tr.dropPos, 13, 0) != 0;
}

// The camera looks at a point raised above the tree's ground. Callers pass a raise that grows with
// the stage: stage 3 gives 3 * 10 + 10 = 40.
void LookAtTree(const K5WVector& offset, float raise) {
  K5WVector look{};
  StageGround(&look);
  look.y -= raise;
  kmbixCameraFromPlayer(&offset, &look);
}

void StepIdle() {
  if (!kmbixIsActionPressed((qujPadState.pressed[0] & QUJ_PAD_CIRCLE) ? 1 : 0)) return;
  K5WVector player{};
  qujPlayerGetPos(&player);
  int32_t x = 0, z = 0;
  qujWorldToGrid(&player, &x, &z);
  // The plate must be at the player's cell as this lookup sees it; -1 means there is none and the
  // press is ignored.
  if (kmbixGetObjectFacing(x, z, kBixTreePlateModel) == -1) return;
  if (qujCharaFindNpcAtCell(x, z) >= 0) return;
  // Set for the whole exchange. Each path back to BIX_TREE_IDLE has to clear it through EndEvent.
  kmStatusFlags |= KM_STATUS_EVENT;
  kmbixPlayerSetMotion(1, 1);
  K5WVector tree{};
  TreeCellGround(&tree);
  qujPlayerTurnToPoint(&tree);
  K5WVector ground{};
  kmbixGetCellGroundPos(&ground, x, z);
  qujPlayerSetPosNow(&ground);
  tr.state = BIX_TREE_CHOICE;
  // Stage 0 is a tree whose kind flag is not set. It offers no choice, so the state just set is
  // replaced by the message state.
  if (tr.stage == 0) {
    ShowMessage("この木を育てることはできないようだ。<n>他のプレイヤーと通信をした後なら<n>育てることができるかも…");
    tr.state = BIX_TREE_MESSAGE;
  } else if (!kmhobiIsChoiceWinOpen()) {
    // The second row harvests at the last stage and feeds a soul before it. StepChoice makes the
    // same distinction, so the two must agree.
    kmhobiOpenChoiceWin(tr.stage == kBixTreeStageMax ? "情報<n>収穫する" : "情報<n>ソウル");
  }
}

void StepChoice() {
  K5WVector tree{};
  TreeCellGround(&tree);
  qujPlayerTurnToPoint(&tree);
  const uint32_t pressed = qujPadState.pressed[0];
  if (pressed & QUJ_PAD_CROSS) {
    kmhobiCloseChoiceWin();
    EndEvent();
    tr.state = BIX_TREE_IDLE;
    return;
  }
  if (!(pressed & QUJ_PAD_CIRCLE)) return;
  const int32_t row = kmhobiGetChoiceCursor();
  kmhobiCloseChoiceWin();
  char text[256];
  if (row == 0) {
    // Below the last stage the text tells what is missing: at stage 2 with 20 energy it is 30 - 20
    // = 10. The last stage has no next threshold, so it needs its own text.
    if (tr.stage == kBixTreeStageMax)
      std::snprintf(text, sizeof text, "アイテムが収穫できる状態だ");
    else
      std::snprintf(text, sizeof text, "現在の育つ木は%d段階<n>次の段階に成長するには、<n>あと%dのエネルギーが必要だ",
                    tr.stage, kStageEnergy[tr.stage + 1] - tr.energy);
    ShowMessage(text);
    tr.state = BIX_TREE_MESSAGE;
  } else if (tr.stage < kBixTreeStageMax) {
    kmhobiOpenItemWin(static_cast<hobiItemCategoryMask>(kSoulMask));
    // The harvest starts only when a free cell for the fruit was found. Otherwise the fruit and
    // energy stay as they are and the player can try again.
    tr.state = BIX_TREE_ITEM_WINDOW;
  } else if (FindDrop()) {
    kmbixPlayerSetMotion(23, 0);
    tr.state = BIX_TREE_HARVEST;
  } else {
    ShowMessage("周りにアイテムが置いてあるため<n>収穫できません");
    tr.state = BIX_TREE_MESSAGE;
  }
}

// Answers other than cancel and chosen leave the state alone, so the window is read again next
// frame.
void StepItemWindow() {
  int32_t slot = -1;
  const BixItemWinAnswer answer = kmbixReadItemWin(&slot);
  if (answer == BIX_ITEMWIN_CANCEL) {
    EndEvent();
    tr.state = BIX_TREE_IDLE;
  }
  if (answer != BIX_ITEMWIN_CHOSEN) return;
  // The item and its model are read while the slot still holds them; the removal below may empty
  // it.
  tr.item = kmwemGetPlayerItemID(slot);
  tr.itemObject = qujItemObjectCreate(qujGetModelInfo(kmwemGetPlayerItemModelID(slot)));
  // The object exists before the stock is asked, so a refusal has to delete it again. No energy is
  // given in that case.
  if (kmhobiRemoveOneItem(slot) < 0) {  // the stock refused
    if (tr.itemObject >= 0) qujItemObjectDelete(tr.itemObject);
    tr.itemObject = -1;
    EndEvent();
    tr.state = BIX_TREE_IDLE;
    return;
  }
  K5WVector target{};
  StageGround(&target);
  bixStartItemThrowEx(tr.itemObject, &target, 0.08f, 3.0f);
  GxoPlaySE(9);
  tr.state = BIX_TREE_THROW;
}

// Waits about 40 frames after the throw, then turns the soul into energy. Whether the stage
// changed decides between the growth scene and a plain message.
void StepAbsorb() {
  tr.timer += 0.15f;
  if (tr.timer <= 6.0f) return;
  tr.timer = 0.0f;
  tr.value = kmvoraGetSoulExp(tr.item);
  // A negative answer counts as no energy, so feeding cannot shrink the tree.
  if (tr.value < 0) tr.value = 0;
  const int32_t old = tr.stage;
  if (bixTreeAddEnergy(tr.value)) {
    // tr.stage already holds the new stage, while the scene still has to move the old object. One
    // soul can skip stages: 10 energy plus 25 gives 35, which goes from stage 1 to 3.
    tr.animStage = old;
    qujObjectGetScale(tr.stageObject[old], &tr.savedScale);
    tr.state = BIX_TREE_GROW;
  } else {
    LookAtTree(V(125.0f, CameraDrop() - 24.0f, 125.0f), static_cast<float>(tr.stage * 10 + 10));
    char text[256];
    // The next threshold exists here, because souls are accepted only below the last stage and
    // this one did not raise it.
    std::snprintf(text, sizeof text,
                  "育つ木に%dのエネルギーを与えた<n>次の段階に成長するには、<n>%dのエネルギーが必要だ", tr.value,
                  kStageEnergy[tr.stage + 1] - tr.energy);
    ShowMessage(text);
    tr.state = BIX_TREE_MESSAGE;
  }
  // Shared by both outcomes: the thrown object has done its part whether or not the tree grew.
  if (tr.itemObject >= 0) qujItemObjectDelete(tr.itemObject);
  tr.itemObject = -1;
}

// For about 50 frames the old stage sways and stretches, then the new one takes its place. The
// timer starts at 0, left so by StepAbsorb.
void StepGrow() {
  const int32_t old = tr.stageObject[tr.animStage];
  qujObjectSetVisible(old, 1);
  tr.timer += 0.02f;
  const K5WVector& s = tr.savedScale;
  // Each frame's size is worked out from the saved scale and not from the last frame, so the
  // swaying does not build up. Width varies by 5 percent, and height also rises by up to about
  // 0.2.
  const K5WVector wobble = V(s.x * (1.0f + std::cos(tr.timer * 48.0f) * 0.05f),
                             s.y + tr.timer * 0.2f + std::sin(tr.timer * 36.0f) * s.y * 0.05f,
                             s.z * (1.0f + std::cos(tr.timer * 48.0f) * 0.05f));
  qujObjectSetScale(old, &wobble);
  LookAtTree(V(-125.0f - tr.timer * 20.0f, CameraDrop() - 16.0f, tr.timer * 30.0f + 100.0f),
             static_cast<float>(tr.stage * 10 + 10));
  if (tr.timer <= 1.0f) return;
  // The stage objects are used again after a harvest, so the old one must get its own size back.
  qujObjectSetScale(old, &tr.savedScale);
  K5WVector at{};
  StageGround(&at);
  bixPlayEffect(0, &at);
  GxoPlaySE(110);
  ShowOnlyStage(tr.stage);
  char text[256];
  if (tr.stage == kBixTreeStageMax) {
    // The new stage is already current, so the fruit is placed on the full-grown tree. It stays
    // hidden until the harvest.
    bixTreeBearFruit();
    std::snprintf(text, sizeof text, "育つ木に%dのエネルギーを与えた<n>育つ木が%d段階に成長した<n>アイテムが実った",
                  tr.value, tr.stage);
  } else {
    std::snprintf(text, sizeof text, "育つ木に%dのエネルギーを与えた<n>育つ木が%d段階に成長した", tr.value, tr.stage);
  }
  ShowMessage(text);
  tr.state = BIX_TREE_MESSAGE;
}

int32_t FruitObject() { return tr.outcome >= 0 && tr.outcome < kBixTreeOutcomes ? tr.fruit[tr.outcome] : -1; }

// About 40 frames of shaking, then the fruit is let go and the tree falls back to its first
// growing stage in the same frame.
void StepShake() {
  tr.timer += 0.05f;
  if (tr.timer < 2.0f) return;
  const int32_t stage5 = tr.stageObject[kBixTreeStageMax];
  qujObjectStopAtMotionEnd(stage5);
  qujObjectSetMotionLoop(stage5, 0);
  kmbixPlayerSetMotion(25, 0);
  tr.timer = 0.0f;
  tr.state = BIX_TREE_FALL;
  // StepChoice has already seen a free cell; this search sets the drop point afresh for the fall.
  FindDrop();
  qujItemObjectSetVisibleFlag(FruitObject(), 1);
  GxoPlaySE(14);
  K5WVector at{};
  StageGround(&at);
  bixPlayEffect(0, &at);
  // The energy is cleared in both the saved data and tr. Energy 0 maps to stage 1, so a harvested
  // tree can be fed again at once.
  kmbixSetTreeEnergy(tr.tree, 0);
  tr.energy = 0;
  tr.stage = bixTreeStageOf(0);
  ShowOnlyStage(tr.stage);
}

// Carries the fruit along an arc from the tree to the drop cell in 34 frames, with the camera
// following it.
void StepFall() {
  tr.timer += 0.03f;
  const int32_t fruit = FruitObject();
  // The last step goes past 1 (34 * 0.03 = 1.02), so the clamp makes the arc end exactly on the
  // drop point.
  const float t = tr.timer > 1.0f ? 1.0f : tr.timer;
  K5WVector at{};
  bixArcLerp(&at, &tr.fruitPos, &tr.dropPos, 0.08f, t);
  if (at.y > tr.dropPos.y) at.y = tr.dropPos.y;  // never below the ground (y grows downward)
  // The position is set by hand each frame, so gravity is kept off until StepLanded turns it on
  // again.
  qujItemObjectSetGravityFlag(fruit, 0);
  qujItemObjectSetPos(fruit, &at);
  const K5WVector offset = V(100.0f, -80.0f, 100.0f);
  kmbixCameraFromPlayer(&offset, &at);
  if (tr.timer < 1.0f) return;
  bixFootEffect(&at);
  tr.timer = 0.0f;
  tr.state = BIX_TREE_LANDED;
}

// Holds the view on the landed fruit for about 50 frames, then frees the player and hands the
// fruit over to the field items.
void StepLanded() {
  tr.timer += 0.02f;
  if (tr.timer < 1.0f) return;
  EndEvent();
  qujCameraRestoreType();
  qujCameraUpdate();
  kmbixPlayerSetMotion(1, 1);
  const int32_t fruit = FruitObject();
  qujItemObjectSetGravityFlag(fruit, 1);
  qujItemObjectSetPos(fruit, &tr.dropPos);
  int32_t x = 0, z = 0;
  qujWorldToGrid(&tr.dropPos, &x, &z);
  qujAddFieldItem(fruit, kmwemGetPlayerMapID(), x, z, qujItemObjectGetModelId(fruit));
  tr.fruit[tr.outcome] = -1;  // a field item now, no longer the tree's
  // The harvested fruit no longer ages, so its stamp is cleared.
  kmbixSetTreeTime(tr.tree, 0);
  tr.state = BIX_TREE_IDLE;
}

}  // namespace

int32_t bixTreeTimeStamp(int32_t year, int32_t month, int32_t day, int32_t hour) {
  // days from 2000-01-01 by the civil calendar (March-based year)
  const int32_t y = year - (month <= 2 ? 1 : 0);
  // Division in C++ rounds toward zero; the shift by 399 makes years below zero round down
  // instead.
  const int32_t era = (y >= 0 ? y : y - 399) / 400;
  const int32_t yoe = y - era * 400;
  // Counts months from March as 0 to February as 11, which puts the leap day at the end of the
  // year.
  const int32_t m = month + (month > 2 ? -3 : 9);
  // Days before the month plus the day: April is month 1 and gives (153 + 2) / 5 = 31, the length
  // of March.
  const int32_t doy = (153 * m + 2) / 5 + day - 1;
  const int32_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int32_t days = era * 146097 + doe - 730425;  // 730425: 2000-01-01
  return days * 24 + hour;
}

// The highest stage whose threshold is reached: 29 gives stage 2 and 30 gives stage 3. Energy 0
// gives stage 1, and a negative value gives 0.
int32_t bixTreeStageOf(int32_t energy) {
  int32_t stage = 0;
  for (int32_t s = 0; s <= kBixTreeStageMax; s++)
    if (energy >= kStageEnergy[s]) stage = s;
  return stage;
}

// A stage outside the table gets the last threshold.
int32_t bixTreeStageEnergy(int32_t stage) {
  return stage >= 0 && stage <= kBixTreeStageMax ? kStageEnergy[stage] : kStageEnergy[kBixTreeStageMax];
}

// Stage 0 has one model for all trees; from stage 1 on there are eight per stage, one for each
// tree. Tree 3 at stage 2 is 1511 + 16 + 3 = 1530.
int32_t bixTreeStageModel(int32_t tree, int32_t stage) {
  return stage <= 0 ? kStage0Model : kStage0Model + 8 * stage + tree;
}

int32_t bixTreeFruitModel(int32_t outcome, int32_t tree) {
  if (outcome < 0 || outcome >= kBixTreeOutcomes || tree < 0 || tree >= kBixTreeCount) return -1;
  return kFruit[outcome][tree];
}

int32_t bixTreeOfMap(int32_t map) {
  for (int32_t t = 0; t < kBixTreeCount; t++)
    if (kTrees[t][0] == map) return t;
  return -1;
}

const bixTree* bixGetTree() { return &tr; }

// Adds energy, works out the stage again and saves the energy. Returns 1 only if the stage
// changed; the objects are left alone, so callers must show the new stage themselves. An amount of
// 0 just brings the stage up to date.
int32_t bixTreeAddEnergy(int32_t amount) {
  const int32_t before = tr.stage;
  tr.energy += amount;
  tr.stage = bixTreeStageOf(tr.energy);
  kmbixSetTreeEnergy(tr.tree, tr.energy);
  return tr.stage != before ? 1 : 0;
}

// Draws the fruit by fortune and hangs it hidden on the tree. It runs when the last stage is
// reached and again at each entry to a field with a full-grown tree, so each entry draws anew and
// renews the stamp.
void bixTreeBearFruit() {
  const int32_t fortune = kmwemGetPlayerFortune(0);
  const int32_t row = fortune < -30 ? 0 : fortune < 30 ? 1 : 2;
  int32_t r = rand() % 100;
  tr.outcome = kBixTreeOutcomes - 1;
  // Takes the weights off the draw until it falls below zero. With middle fortune a draw of 60
  // goes 60, 35, -15 and gives outcome 2.
  for (int32_t o = 0; o < kBixTreeOutcomes; o++) {
    r -= kFruitWeights[row][o];
    if (r < 0) {
      tr.outcome = o;
      break;
    }
  }
  StageGround(&tr.fruitPos);
  tr.fruitPos.y -= 75.0f;
  const int32_t model = kFruit[tr.outcome][tr.tree];
  const int32_t sub = kmwemGetItemDataSubID(kmwemConvIDModel2ItemData(model));
  if (tr.fruit[tr.outcome] >= 0) qujItemObjectDelete(tr.fruit[tr.outcome]);
  // The item's own sub model is used when it has one; otherwise the fruit model from the table
  // stands in.
  const int32_t fruit = qujItemObjectCreate(qujGetModelInfo(sub > 0 ? sub : model));
  tr.fruit[tr.outcome] = fruit;
  if (fruit >= 0) {
    qujItemObjectSetGravityFlag(fruit, 0);
    qujItemObjectSetPos(fruit, &tr.fruitPos);
    qujItemObjectSetVisibleFlag(fruit, 0);
  }
  kmbixSetTreeTime(tr.tree, NowStamp());
}

void bixStartUpTree() { kmbixResetIsland(); }

// Builds the map's tree from the saved energy, kind flag and fruit time. Objects are made anew at
// each entry, so the old numbers are first set to -1.
void bixFieldEnterTree() {
  for (int32_t& o : tr.stageObject) o = -1;
  for (int32_t& f : tr.fruit) f = -1;
  tr.plate = tr.itemObject = -1;
  tr.outcome = -1;
  tr.timer = 0.0f;
  const int32_t map = kmwemGetPlayerMapID();
  tr.tree = bixTreeOfMap(map);
  if (tr.tree < 0) {
    tr.state = BIX_TREE_NONE;
    return;
  }
  const int16_t* row = kTrees[tr.tree];
  const K5WVector rot = V(0.0f, 1.57f, 0.0f);
  K5WVector at{};
  qujGridToWorld(&at, row[1], row[2]);
  tr.plate = qujObjectCreate(qujGetModelInfo(kBixTreePlateModel), kObjType, kObjSection);
  qujObjectSetPos(tr.plate, &at);
  qujObjectSetRot(tr.plate, &rot);
  kmqujGridSetCell(map, row[1], row[2], kBixTreePlateModel, 0, 100, 100);
  qujGridToWorld(&at, row[3], row[4]);
  // Every stage gets its object now, all on the same cell and hidden, so growing and harvesting
  // only change which one is shown.
  for (int32_t s = 0; s <= kBixTreeStageMax; s++) {
    const int32_t model = bixTreeStageModel(tr.tree, s);
    const int32_t obj = qujObjectCreate(qujGetModelInfo(model), kObjType, kObjSection);
    tr.stageObject[s] = obj;
    qujObjectSetPos(obj, &at);
    qujObjectSetRot(obj, &rot);
    qujObjectSetVisible(obj, 0);
    kmqujGridSetCell(map, row[3], row[4], static_cast<int16_t>(model), 0, 100, 100);
  }
  if (kmbixGetTreeKindFlag(tr.tree)) {
    tr.energy = kmbixGetTreeEnergy(tr.tree);
    // A stage that cannot occur; the call below replaces it with the one that fits the saved
    // energy.
    tr.stage = -1;
    bixTreeAddEnergy(0);
    // Fruit left too long is lost and the tree starts over at stage 1. The difference is compared
    // as unsigned, so a stamp later than the current time wraps to a huge age and also counts as
    // too old.
    if (tr.stage == kBixTreeStageMax &&
        static_cast<uint32_t>(NowStamp() - kmbixGetTreeTime(tr.tree)) >= static_cast<uint32_t>(kBixTreeFruitHours)) {
      kmbixSetTreeTime(tr.tree, 0);
      tr.energy = 0;
      bixTreeAddEnergy(0);
    }
  } else {
    tr.energy = 0;
    tr.stage = 0;
  }
  // The fruit object is not saved, so a tree still full-grown after the age check gets a new one.
  if (tr.stage == kBixTreeStageMax) bixTreeBearFruit();
  ShowOnlyStage(tr.stage);
  tr.state = BIX_TREE_IDLE;
}

void bixTreeProc() {
  switch (tr.state) {
    case BIX_TREE_IDLE: StepIdle(); break;
    case BIX_TREE_CHOICE: StepChoice(); break;
    // Shared end of every message. The camera is given back even if the message did not move it,
    // as the growth and feeding scenes may have.
    case BIX_TREE_MESSAGE:
      if (DialogClosed()) {
        qujCameraRestoreType();
        qujCameraUpdate();
        EndEvent();
        tr.state = BIX_TREE_IDLE;
      }
      break;
    case BIX_TREE_ITEM_WINDOW: StepItemWindow(); break;
    case BIX_TREE_THROW:
      // The soul has arrived. The timer must be cleared here, because StepAbsorb measures its wait
      // from 0.
      if (bixIsItemThrowDone()) {
        tr.animStage = tr.stage;
        K5WVector at{};
        StageGround(&at);
        bixPlayEffect(17, &at);
        GxoPlaySE(16);
        tr.timer = 0.0f;
        tr.state = BIX_TREE_ABSORB;
      }
      break;
    case BIX_TREE_ABSORB: StepAbsorb(); break;
    case BIX_TREE_GROW: StepGrow(); break;
    case BIX_TREE_HARVEST:
      // The player's first harvest motion has to finish before the shaking starts. The tree's own
      // motion is played on the last stage, the one on show during a harvest.
      if (!qujPlayerIsMotionPlaying()) {
        kmbixPlayerSetMotion(24, 1);
        qujObjectPlayMotion(tr.stageObject[kBixTreeStageMax], 0, 1);
        tr.timer = 0.0f;
        tr.state = BIX_TREE_SHAKE;
        GxoPlaySE(111);
      }
      break;
    case BIX_TREE_SHAKE: StepShake(); break;
    case BIX_TREE_FALL: StepFall(); break;
    case BIX_TREE_LANDED: StepLanded(); break;
    default: break;
  }
}

void bixExitTree() {}
