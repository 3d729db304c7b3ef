// The mini-event host: the module table and the fixed orders of its five hooks.
#include "game/events/bixMain.h"

#include <cstddef>

#include "game/events/bixButterfly.h"
#include "game/events/bixEffect.h"
#include "game/events/bixGuardAngel.h"
#include "game/events/bixKingyo.h"
#include "game/events/bixMayoi.h"
#include "game/events/bixObake.h"
#include "game/events/bixRock.h"
#include "game/events/bixSagashi.h"
#include "game/events/bixStarPiece.h"
#include "game/events/bixStatue.h"
#include "game/events/bixTree.h"
#include "game/events/bixUranaisou.h"
#include "gxo/GxoDebug.h"

namespace {

// clang-format off
constexpr BixModule kStartUpOrder[] = {
    BIX_MODULE_ANGEL, BIX_MODULE_TREE, BIX_MODULE_OBAKE, BIX_MODULE_URANAISOU, BIX_MODULE_BUTTERFLY,
    BIX_MODULE_KINGYO, BIX_MODULE_SAGASHI, BIX_MODULE_STARPIECE, BIX_MODULE_MAYOI, BIX_MODULE_STATUE,
    BIX_MODULE_ROCK, BIX_MODULE_EFFECT, BIX_MODULE_LAN_ISLAND};
// Tree, statue and fishing are left out because their rows have no init hook; they set up in
// kFieldEnterOrder instead. The effect module comes before rock and maze here, unlike in the other
// orders, so this list can't be swapped for the start-up one.
constexpr BixModule kInitOrder[] = {
    BIX_MODULE_ANGEL, BIX_MODULE_OBAKE, BIX_MODULE_URANAISOU, BIX_MODULE_BUTTERFLY, BIX_MODULE_SAGASHI,
    BIX_MODULE_STARPIECE, BIX_MODULE_EFFECT, BIX_MODULE_ROCK, BIX_MODULE_MAYOI, BIX_MODULE_LAN_ISLAND};
// A field-entry hook runs only for modules listed here; filling that column for another row has no
// effect until the module is added.
constexpr BixModule kFieldEnterOrder[] = {BIX_MODULE_TREE, BIX_MODULE_STATUE, BIX_MODULE_KINGYO};
// The start-up sequence with the partner avatars' step added at the end, so it runs after the
// co-op island's frame hook. No other order lists the avatar row.
constexpr BixModule kFrameOrder[] = {
    BIX_MODULE_ANGEL, BIX_MODULE_TREE, BIX_MODULE_OBAKE, BIX_MODULE_URANAISOU, BIX_MODULE_BUTTERFLY,
    BIX_MODULE_KINGYO, BIX_MODULE_SAGASHI, BIX_MODULE_STARPIECE, BIX_MODULE_MAYOI, BIX_MODULE_STATUE,
    BIX_MODULE_ROCK, BIX_MODULE_EFFECT, BIX_MODULE_LAN_ISLAND, BIX_MODULE_LAN_AVATAR};
// Exit follows the same sequence as start-up, not the reverse, so a module may find that one
// before it in the list has already exited.
constexpr BixModule kExitOrder[] = {
    BIX_MODULE_ANGEL, BIX_MODULE_TREE, BIX_MODULE_OBAKE, BIX_MODULE_URANAISOU, BIX_MODULE_BUTTERFLY,
    BIX_MODULE_KINGYO, BIX_MODULE_SAGASHI, BIX_MODULE_STARPIECE, BIX_MODULE_MAYOI, BIX_MODULE_STATUE,
    BIX_MODULE_ROCK, BIX_MODULE_EFFECT, BIX_MODULE_LAN_ISLAND};

// Every module's row; co-op play's two rows are filled when it hands them down.
BixModuleTable gameTable = {
    {"angel", bixStartUpGuardAngel, bixInitGuardAngel, nullptr, bixGuardAngelProc, bixExitGuardAngel},
    {"tree", bixStartUpTree, nullptr, bixFieldEnterTree, bixTreeProc, bixExitTree},
    {"obake", bixStartUpObake, bixInitObake, nullptr, bixObakeProc, bixExitObake},
    {"uranaisou", bixStartUpUranaisou, bixInitUranaisou, nullptr, bixUranaisouProc, bixExitUranaisou},
    {"butterfly", bixStartUpButterfly, bixInitButterfly, nullptr, bixButterflyProc, bixExitButterfly},
    {"kingyo", bixStartUpKingyo, nullptr, bixFieldEnterKingyo, bixKingyoProc, bixExitKingyo},
    {"sagashi", bixSagashiStartUp, bixInitSagashi, nullptr, bixSagashiProc, bixExitSagashi},
    {"starpiece", bixStarPieceStartUp, bixInitStarPiece, nullptr, bixStarPieceProc, bixExitStarPiece},
    {"mayoi", bixMayoiStartUp, bixInitMayoi, nullptr, bixMayoiProc, bixExitMayoi},
    {"statue", bixStatueStartUp, nullptr, bixInitStatue, bixStatueProc, bixExitStatue},
    {"rock", bixRockStartUp, bixInitRock, nullptr, bixRockProc, bixExitRock},
    {"effect", bixEffectStartUp, bixInitEffect, nullptr, bixEffectProc, bixExitEffect},
    {"lanisland", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"lanavatar", nullptr, nullptr, nullptr, nullptr, nullptr},
};
// clang-format on

const BixModuleTable* current = &gameTable;

// Takes the order by array reference so its length comes from the type, and the hook as a member
// pointer so one loop serves all five columns.
template <std::size_t N>
void Walk(const BixModule (&order)[N], BixHook BixModuleHooks::*hook) {
  for (BixModule m : order) {
    // The table pointer is read again for each module, so a hook that switches tables affects the
    // rest of the same walk.
    const BixHook fn = (*current)[m].*hook;
    // Null marks a hook the module lacks, as in the co-op rows before they are filled.
    if (fn) fn();
  }
}

}  // namespace

const BixModuleTable& bixDefaultModuleTable() { return gameTable; }

// Writes into the game's own table even while another one is being walked. The hook pointers are
// copied into the rows, so a later change to the caller's struct isn't seen until this is called
// again.
void kmbixSetLanHooks(const BixModuleHooks* island, const BixModuleHooks* avatar) {
  BixModuleHooks& row = gameTable[BIX_MODULE_LAN_ISLAND];
  // A null island clears the whole row, which turns its hooks off; the name is put back below.
  row = island ? *island : BixModuleHooks{};
  row.name = "lanisland";
  row.fieldEnter = nullptr;  // co-op island play has no field-entry hook
  BixModuleHooks& step = gameTable[BIX_MODULE_LAN_AVATAR];
  step = BixModuleHooks{};
  step.name = "lanavatar";
  // Only the frame hook is taken over, since the avatar row appears in no other order.
  if (avatar) step.frame = avatar->frame;
}

// Only the pointer is stored, so the table must outlive its use here.
void bixSetModuleTable(const BixModuleTable* table) { current = table ? table : &gameTable; }

void bixStartUp() { Walk(kStartUpOrder, &BixModuleHooks::startUp); }

void bixFieldEnter() { Walk(kFieldEnterOrder, &BixModuleHooks::fieldEnter); }

void bixInitMiscProc() {
  GxoPrintf("/*--- bixInitMiscProc ---*/\n");
  Walk(kInitOrder, &BixModuleHooks::init);
}

void bixMiscProc() { Walk(kFrameOrder, &BixModuleHooks::frame); }

void bixExitMiscProc() {
  // The hooks run before the log line, so whatever they print appears between the init and exit
  // markers.
  Walk(kExitOrder, &BixModuleHooks::exit);
  GxoPrintf("/*--- bixExitMiscProc ---*/\n");
}

void wemEventInit() { GxoPrintf("wem event init\n"); }
void wemEventExec() { GxoPrintf("wem event exec\n"); }
void wemEventExit() { GxoPrintf("wem event exit\n"); }
