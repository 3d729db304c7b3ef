// Treasure search: the hiding places, the rank names, the hidden item and the watch over its cell.
#include "game/events/bixSagashi.h"

#include "game/events/bixEffect.h"
#include "game/events/bixUtil.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayer.h"
#include "game/hobi/hobiDialog.h"
#include "game/state/bixSaveData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/kmMain.h"

namespace {

// Hides one search item on a map and hands it over when the player presses circle on its cell.
// Prepare, run at map entry and by the script's start command, compares the saved rank and target
// and fills the shared module sg. bixSagashiProc then moves one state at a time from prepared
// through watching, dialog and done back to idle. KM_STATUS_EVENT is set on the press and held
// until the done state clears it. kmbixEndSagashi closes the search by saving the target as the
// rank.
constexpr int32_t kEffectTwinkle = 20;
constexpr int32_t kEffectRings = 21;

// clang-format off
constexpr struct {
  // Indexed by target - 1: target 1 lies on map 18 at cell (11, 22).
  uint8_t map, x, z;
} kPlaces[kBixSagashiTargets] = {
    {18, 11, 22}, {22, 13, 8}, {34, 14, 12}, {4, 23, 22},  {61, 3, 13},  {23, 8, 10},  {35, 1, 19},
    {63, 12, 12}, {67, 5, 17}, {1, 11, 12},  {15, 7, 21},  {49, 11, 14}, {12, 9, 7},   {24, 5, 8},
    {41, 14, 14}, {68, 17, 8}, {36, 14, 4},  {76, 4, 5},   {59, 0, 18},  {28, 11, 12}, {52, 16, 11},
    {44, 16, 16}, {72, 16, 6}, {37, 10, 13}, {74, 7, 3}};
constexpr const char* kRankNames[kBixSagashiTargets] = {
    "探し道九級", "探し道八級", "探し道七級", "探し道六級", "探し道五級", "探し道四級", "探し道三級",
    "探し道二級", "探し道一級", "探し道初段", "探し道二段", "探し道三段", "探し道四段", "探し道師範",
    "探し道五段", "探し道六段", "探し道七段", "探し道八段", "探し道九段", "探し道十段", "探し道将軍",
    "探し道名人", "探し道の英雄", "探し道皇帝", "ゴッド・オブ・探し道"};
// clang-format on

bixSagashiModule sg{BIX_SAGASHI_IDLE, 0, 0, 0, -1, 0};

// Targets 1 to 25 give sub ids 172 to 196.
int32_t SubIDOf(int32_t target) { return kBixSagashiFirstSubID - 1 + target; }

void Prepare() {
  // Reset first, so that each early return below leaves no item and an idle state.
  sg.item = -1;
  sg.state = BIX_SAGASHI_IDLE;
  sg.sparkled = 0;
  sg.target = kmbixGetSagashiNextLEVEL();
  if (kmvoraGetEventFlag(kBixSagashiFoundFlag)) return;  // found; the script has not ended the search
  // Rank and target are equal once kmbixEndSagashi has run, which is how a closed search is
  // recognised.
  if (kmbixGetSagashiLEVEL() == sg.target) return;       // no search given
  int32_t map = 0;
  // a target outside the hiding table (script data) gives no search
  if (!bixGetSagashiPlace(sg.target, &map, &sg.x, &sg.z) || map != kmwemGetPlayerMapID()) return;
  // Getting this far proves the target is 1-25, which the rank name lookup below relies on.
  sg.state = BIX_SAGASHI_PREPARED;
  sg.item = qujItemObjectCreate(qujGetModelInfo(SubIDOf(sg.target)));
  // A failed creation leaves -1, and the later uses of the item test for it.
  if (sg.item >= 0) {
    qujItemObjectSetVisibleFlag(sg.item, 0);
    qujItemObjectSetGravityFlag(sg.item, 0);
  }
  GxoPrintf("%s　開始！", kRankNames[sg.target - 1]);
  GxoPrintf("目標位置：X=%d Y=%d\n", sg.x, sg.z);
}

void Watch() {
  int32_t cell[2] = {};
  qujPlayerGetGridPos(cell);
  if (cell[0] != sg.x || cell[1] != sg.z) {
    // Leaving the cell rearms the twinkle, so it plays once per visit to the cell and not on every
    // frame.
    sg.sparkled = 0;
    return;
  }
  K5WVector ground{};
  kmbixGetCellGroundPos(&ground, cell[0], cell[1]);
  // Tested before the twinkle, so a press on the first frame on the cell goes straight to the
  // dialog.
  if (kmbixIsActionPressed((qujPadState.pressed[0] & QUJ_PAD_CIRCLE) ? 1 : 0)) {
    kmStatusFlags |= KM_STATUS_EVENT;
    kmbixPlayerSetMotion(1, 1);
    kmhobiOpenDialog1("探し道アイテム発見！");
    sg.state = BIX_SAGASHI_DIALOG;
    return;
  }
  if (!sg.sparkled) {
    bixPlayEffect(kEffectTwinkle, &ground);
    sg.sparkled = 1;
  }
}

void Reveal() {
  // Called every frame while the dialog is open; nothing is revealed until it closes.
  if (hobiGetDialogStat() != HOBI_DIALOG_NONE) return;
  K5WVector ground{};
  kmbixGetCellGroundPos(&ground, sg.x, sg.z);
  if (sg.item >= 0) {
    // Placed before gravity and visibility are switched on, so the item appears on the target cell
    // and falls from there.
    qujItemObjectSetPos(sg.item, &ground);
    qujItemObjectSetGravityFlag(sg.item, 1);
    qujItemObjectSetVisibleFlag(sg.item, 1);
  }
  bixPlayEffect(kEffectRings, &ground);
  qujPlayerTurnToPoint(&ground);
  sg.state = BIX_SAGASHI_DONE;
}

}  // namespace

int32_t bixGetSagashiPlace(int32_t target, int32_t* map, int32_t* x, int32_t* z) {
  // The outputs are left untouched when the target is refused.
  if (target < 1 || target > kBixSagashiTargets) return 0;
  *map = kPlaces[target - 1].map;
  *x = kPlaces[target - 1].x;
  *z = kPlaces[target - 1].z;
  return 1;
}

const char* kmbixGetSagashiRankName(int32_t index) {
  // The index is the target minus 1, so target 1 has name 0.
  return index >= 0 && index < kBixSagashiTargets ? kRankNames[index] : "エラー";
}

// Equals SubIDOf(rank + 1): rank 0 gives 172, the item of target 1.
int32_t kmbixGetSagashiItemSubID() { return kBixSagashiFirstSubID + kmbixGetSagashiLEVEL(); }

int32_t IsSagashiItem(int32_t item) {
  GxoPrintf("* * * IsSagashiItem\n");
  GxoPrintf("* * * * ITEM ID = %d\n", item);
  const int32_t wanted = kmwemConvIDModel2ItemData(SubIDOf(sg.target));
  GxoPrintf("* * * * PUT ITEM ID = %d\n", wanted);
  // The handle outlives the return to idle, so an item already revealed and lying on the field
  // still counts.
  return sg.item >= 0 && item == wanted ? 1 : 0;
}

const bixSagashiModule* bixGetSagashi() { return &sg; }

void bixSagashiStartUp() {}
void bixInitSagashi() { Prepare(); }
void kmbixStartSagashi() { Prepare(); }

void kmbixEndSagashi() {
  // Makes rank and target equal, so the next Prepare finds no search to set up.
  kmbixSetSagashiLEVEL(kmbixGetSagashiNextLEVEL());
  sg.state = BIX_SAGASHI_IDLE;
}

void bixSagashiProc() {
  switch (sg.state) {
    case BIX_SAGASHI_PREPARED: sg.state = BIX_SAGASHI_WATCHING; break;
    case BIX_SAGASHI_WATCHING: Watch(); break;
    case BIX_SAGASHI_DIALOG: Reveal(); break;
    case BIX_SAGASHI_DONE:
      sg.state = BIX_SAGASHI_IDLE;
      // Control comes back one call after Reveal has dropped the item.
      kmStatusFlags &= ~KM_STATUS_EVENT;
      break;
    default: break;
  }
}

void bixExitSagashi() { GxoPrintf("/*--- bixExitSagashi ---*/\n"); }
