// The event script's table of the modules it drives (see voraWorld.h).
#include "game/script/voraWorld.h"

#include <cstdlib>

#include "game/events/bixEffect.h"
#include "game/field/qujCamera.h"
#include "game/field/qujChara.h"
#include "game/field/qujFieldItem.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujLight.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayer.h"
#include "game/field/qujPlayerItem.h"
#include "game/field/qujScreenFx.h"
#include "game/hobi/hobiChoiceWin.h"
#include "game/hobi/hobiMsgWin.h"
#include "game/hobi/hobiString.h"
#include "game/script/voraNPC.h"
#include "game/state/qujGrid.h"
#include "gxo/GxoSfx.h"

namespace {

// The field items as the script's item command uses them: 0 when a record shows the item object (its
// cell then moves), -1 otherwise.
int32_t FieldItemMove(int32_t itemObject, int32_t x, int32_t z) {
  // The search decides the result, since nothing is read back from the move. A caller that gets -1
  // knows that no record was touched.
  if (qujFindFieldItem(itemObject) < 0) return -1;
  qujMoveFieldItem(itemObject, x, z);
  return 0;
}
// The cell an item object lies on: the residents' layout put it there, or a field item record keeps it.
int32_t ItemObjectCell(int32_t itemObject, int32_t* x, int32_t* z) {
  // The residents' layout is asked first. When it knows the object, x and z are already filled in
  // and the field item records are not consulted.
  if (kmvoraNPCGetItemCell(itemObject, x, z)) return 1;
  // The index from the search goes straight into the record lookup, even when nothing was found;
  // the null test on the next line covers a lookup without a record.
  const QUJFIELDITEM* r = qujGetFieldItem(qujFindFieldItem(itemObject));
  // The null test must stay ahead of the model test, which reads through r. A negative object, a
  // missing record or a record whose model is -1 gives 0, and this function then writes no cell,
  // so callers must check the result before using x and z.
  if (itemObject < 0 || r == nullptr || r->model == -1) return 0;
  *x = r->cellX;
  *z = r->cellZ;
  return 1;
}
// The light command's colours: 0 light 0, 1 light 1, 2 the ambient colour.
void LightSetColour(int32_t light, const float colour[4], float frames) {
  // The array parameter is really a pointer, so the caller must supply four readable floats. They
  // are copied in order into a local vector, whose address is valid only during the calls below.
  const K5WVector v = {colour[0], colour[1], colour[2], colour[3]};
  // At most one of the three tests matches, and any other light number changes nothing. The frame
  // count is handed on unchanged.
  if (light == 0) qujLightSetColor0(&v, frames);
  if (light == 1) qujLightSetColor1(&v, frames);
  if (light == 2) qujLightSetAmbient(&v, frames);
}

// The range test runs before the array is indexed. A port outside 0 to 3 reads as no buttons
// pressed, so a script's bad port number acts like an idle pad.
uint32_t PadPressed(int32_t port) { return port >= 0 && port < 4 ? qujPadState.pressed[port] : 0; }
uint32_t PadHeld(int32_t port) { return port >= 0 && port < 4 ? qujPadState.held[port] : 0; }
// A table entry must have exactly the declared function type; a function pointer cannot adapt
// parameters or results. This and the small functions around it provide that type and pass the
// call on.
void PlaySe(int32_t n) { GxoPlaySE(n); }
// Draws from the one std::rand sequence of the whole program, so other users of it affect the
// numbers here. The result lies between 0 and RAND_MAX, and the caller reduces it to its own
// range.
int32_t Random() { return std::rand(); }
// The text is passed as an argument to "%s" and not as the format itself, so a percent sign in a
// message such as "100%" is printed and not taken as a conversion.
void PrintText(int32_t x, int32_t y, const char* text) { kmhobiPrintfXY("%s", float(x), float(y), text); }
int32_t ItemObjectCreate(int32_t model) {
  // The script names a model by number, while creation takes the model's information row, so the
  // number is looked up first.
  const QUJMODELINFO* row = qujGetModelInfo(model);
  // An unknown model gives -1 without attempting a creation. Otherwise the caller gets whatever
  // qujItemObjectCreate returns.
  return row == nullptr ? -1 : qujItemObjectCreate(row);
}
uint8_t ItemObjectIsVisible(int32_t slot) { return kmtezItemObjectGetVisibleFlag(slot); }
void PlayerPlayMotion(int32_t motion, uint8_t loop) { qujPlayerPlayMotion(motion, loop); }

// Each entry of VoraWorld is filled here. A new entry there needs a line here at the same
// position: designated initializers must follow the declaration order, and an omitted one becomes
// a null pointer that crashes when the script calls it. The two lambdas capture nothing, which is
// what lets them convert to plain function pointers. The table is const, so replacing a function
// means handing over another table through voraSetWorld.
const VoraWorld kGameWorld = {
    .padPressed = PadPressed,
    .padHeld = PadHeld,
    .playSe = PlaySe,
    .random = Random,
    .msgWinStat = kmhobiGetMsgWinStat,
    .msgEnd = kmhobiGetMsgEnd,
    .msgWinBlinkMark = kmhobiGetMsgWinBlinkMark,
    .openMsgWin = [](const char* text) { kmhobiOpenMsgWin(text); },
    .setMsgWinText = kmhobiSetMsgWinText,
    .closeMsgWin = []() { kmhobiCloseMsgWin(); },
    .namePlateStat = kmhobiGetNamePlateStat,
    .openNamePlate = kmhobiOpenNamePlate,
    .setNamePlateText = kmhobiSetNamePlateText,
    .closeNamePlate = kmhobiCloseNamePlate,
    .openSelect2 = kmhobiOpenSelect2,
    .setSelect2Cursor = kmhobiSetSelect2Cursor,
    .getSelect2Cursor = kmhobiGetSelect2Cursor,
    .closeSelect2 = kmhobiCloseSelect2,
    .openSelect3 = kmhobiOpenSelect3,
    .getSelect3Cursor = kmhobiGetSelect3Cursor,
    .closeSelect3 = kmhobiCloseSelect3,
    .openChoiceWin = kmhobiOpenChoiceWin,
    .getChoiceCursor = kmhobiGetChoiceCursor,
    .closeChoiceWin = kmhobiCloseChoiceWin,
    .printText = PrintText,
    .cameraGetType = qujCameraGetType,
    .cameraSetType = qujCameraSetType,
    .cameraSetTypeTarget = qujCameraSetTypeTarget,
    .cameraSetPos = qujCameraSetPos,
    .cameraSetPosTarget = qujCameraSetPosTarget,
    .cameraUpdate = qujCameraUpdate,
    .cameraGetPos = qujCameraGetPos,
    .cameraGetTargetOffset = qujCameraGetTargetOffset,
    .cameraGetEyeOffset = qujCameraGetEyeOffset,
    .playerCharaSlot = qujPlayerGetCharaSlot,
    .charaGetPos = qujCharaGetPos,
    .charaSetPos = qujCharaSetPos,
    .charaGetRot = qujCharaGetRot,
    .charaSetRot = qujCharaSetRot,
    .charaGetScale = qujCharaGetScale,
    .charaSetScale = qujCharaSetScale,
    .charaScaleTo = qujCharaScaleTo,
    .charaMoveTo = qujCharaMoveTo,
    .charaIsMoving = qujCharaIsMoving,
    .charaIsTurning = qujCharaIsTurning,
    .charaTurnToPoint = qujCharaTurnToPoint,
    .charaGetModelId = qujCharaGetModelId,
    .charaPlayMotion = qujCharaPlayMotion,
    .charaIsMotionPlaying = qujCharaIsMotionPlaying,
    .charaGetMotion = qujCharaGetMotion,
    .charaPlayIdleMotion = qujCharaPlayIdleMotion,
    .charaPlayTalkMotion = qujCharaPlayTalkMotion,
    .charaPlayExtraMotion = qujCharaPlayExtraMotion,
    .charaSetMotionLoop = qujCharaSetMotionLoop,
    .charaSetTalkAnim = qujCharaSetTalkAnim,
    .charaGetTalkAnim = qujCharaGetTalkAnim,
    .charaSetVisible = qujCharaSetVisible,
    .charaSetNodeVisible = qujCharaSetNodeVisible,
    .charaGetBoneMidPos = qujCharaGetBoneMidPos,
    .playerPlayMotion = PlayerPlayMotion,
    .playerIsMotionPlaying = qujPlayerIsMotionPlaying,
    .playerGetHoldPos = qujPlayerGetHoldPos,
    .playerSetPartsVisible = qujPlayerSetPartsVisible,
    .playerGetGridPos = qujPlayerGetGridPos,
    .playerFindPutCell = qujPlayerFindPutCell,
    .objectGetModelId = qujObjectGetModelId,
    .objectGetPos = qujObjectGetPos,
    .objectSetPos = qujObjectSetPos,
    .objectGetRot = qujObjectGetRot,
    .objectSetRot = qujObjectSetRot,
    .objectGetScale = qujObjectGetScale,
    .objectSetScale = qujObjectSetScale,
    .objectSetVisible = qujObjectSetVisible,
    .objectIsVisible = qujObjectIsVisible,
    .objectSetNodeVisible = qujObjectSetNodeVisible,
    .objectSetAlpha = qujObjectSetAlpha,
    .objectFindAtCell = qujObjectFindAtCell,
    .objectFindSignboardAtCell = qujObjectFindSignboardAtCell,
    .itemObjectCreate = ItemObjectCreate,
    .itemObjectDeleteOrder = qujItemObjectDeleteOrder,
    .itemObjectGetModelId = qujItemObjectGetModelId,
    .itemObjectIsUsed = qujItemObjectIsUsed,
    .itemObjectIsVisible = ItemObjectIsVisible,
    .itemObjectIsHidden = qujItemObjectGetHiddenFlag,
    .itemObjectGetPos = qujItemObjectGetPos,
    .itemObjectSetPos = qujItemObjectSetPos,
    .itemObjectGetRot = qujItemObjectGetRot,
    .itemObjectSetRot = qujItemObjectSetRot,
    .itemObjectGetScale = qujItemObjectGetScale,
    .itemObjectSetScale = qujItemObjectSetScale,
    .itemObjectSetVisibleFlag = qujItemObjectSetVisibleFlag,
    .itemObjectSetGravityFlag = qujItemObjectSetGravityFlag,
    .itemObjectFindAtCell = qujItemObjectFindAtCell,
    .fieldItemMove = FieldItemMove,
    .fieldItemAdd = qujAddFieldItem,
    .fieldCellClear = kmqujGridClearCell,
    .itemObjectCell = ItemObjectCell,
    .wipeStart = qujWipeStart,
    .wipeExShow = qujWipeExShow,
    .clearWipeEx = qujClearWipeEx,
    .fadeStart = qujFadeStart,
    .lightApplyPreset = qujLightApplyPreset,
    .lightSetColour = LightSetColour,
    .effectPlay = bixPlayEffect,
    .npcFindKind = voraNPCFindKind,
    .npcFindNearest = voraNPCFindNearest,
    .npcGetScript = voraNPCGetScript,
    .npcGetCharaSlot = voraNPCGetCharaSlot,
    .npcCount = voraNPCGetCount,
    .npcStopForTalk = voraNPCStopForTalk,
    .npcRunToPlayer = voraNPCRunToPlayer,
    .npcGetState = voraNPCGetState,
    .npcDelItemObject = kmvoraNPCDelItemObject,
};

// Never null: it starts at the game's table, and voraSetWorld, the only place that changes it,
// turns null into that table. voraWorld relies on this when it dereferences without a test.
const VoraWorld* current = &kGameWorld;

}  // namespace

// The reference names the table current at the time of the call. Code that keeps it across
// voraSetWorld goes on using the earlier table, so fetch it again after a switch.
const VoraWorld& voraWorld() { return *current; }
// Only the pointer is stored, not a copy, so the table must live for as long as it is current. A
// test with a local table should pass nullptr before that table goes out of scope.
void voraSetWorld(const VoraWorld* world) { current = world != nullptr ? world : &kGameWorld; }
// Not affected by voraSetWorld, so it is a sound base for a partial fake: copy it, replace for
// example random, and pass the copy's address. Entries left alone still call the real modules.
const VoraWorld& voraGameWorld() { return kGameWorld; }
