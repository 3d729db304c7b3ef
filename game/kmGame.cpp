// The game's tables: for the framework, the start-up hooks of the game modules in their fixed order,
// one task row per task and the services the frame loop calls; for the game state and the field, the
// services of the modules above them; the window task's module lists and the smaller hooks lower
// modules call upward. kmInstallGame hands them all over.
#include "game/kmGame.h"

#include <iterator>

#include "game/comm/hobiBottleMailWin.h"
#include "game/comm/hobiBrowserKeyboard.h"
#include "game/comm/hobiDownloadWin.h"
#include "game/comm/hobiNCRuleWin.h"
#include "game/coop/bixLanIsland.h"
#include "game/coop/bixLanLink.h"
#include "game/coop/bixLanPlay.h"
#include "game/coop/bixLanState.h"
#include "game/coop/hobiLanNameLabel.h"
#include "game/coop/qujLanAvatar.h"
#include "game/events/bixEffect.h"
#include "game/events/bixGuardAngel.h"
#include "game/events/bixMain.h"
#include "game/events/bixUranaisou.h"
#include "game/field/kmFieldImport.h"
#include "game/field/qujCamera.h"
#include "game/field/qujChara.h"
#include "game/field/qujDebug.h"
#include "game/field/qujField.h"
#include "game/field/qujFieldData.h"
#include "game/field/qujGma.h"
#include "game/field/qujIni.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujLight.h"
#include "game/field/qujLoading.h"
#include "game/field/qujMap.h"
#include "game/field/qujModeChange.h"
#include "game/field/qujObject.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayer.h"
#include "game/field/qujPlayerTravel.h"
#include "game/field/qujSample.h"
#include "game/field/qujSave.h"
#include "game/field/qujScene.h"
#include "game/field/qujScreenFx.h"
#include "game/field/qujTitle.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiChoiceWin.h"
#include "game/hobi/hobiDialog.h"
#include "game/hobi/hobiExamMarks.h"
#include "game/hobi/hobiFieldInfo.h"
#include "game/hobi/hobiIconPanel.h"
#include "game/hobi/hobiItemWin.h"
#include "game/hobi/hobiMsgWin.h"
#include "game/hobi/hobiString.h"
#include "game/menu/hobiCountDownWin.h"
#include "game/menu/hobiCrossword.h"
#include "game/menu/hobiDiaryWin.h"
#include "game/menu/hobiFTDWin.h"
#include "game/menu/hobiIslandMapWin.h"
#include "game/menu/hobiJigsawWin.h"
#include "game/menu/hobiMainMenu.h"
#include "game/menu/hobiNewspaperWin.h"
#include "game/menu/hobiOpeningWin.h"
#include "game/menu/hobiProfileWin.h"
#include "game/menu/hobiPsyTestWin.h"
#include "game/menu/hobiStarPanelWin.h"
#include "game/menu/hobiStatusWin.h"
#include "game/menu/hobiTarotWin.h"
#include "game/menu/hobiTreasureWin.h"
#include "game/menu/hobiUnchikuWin.h"
#include "game/modes/qujCwLoad.h"
#include "game/modes/qujDebugMenu.h"
#include "game/modes/qujStaffRoll.h"
#include "game/script/scpFeatures.h"
#include "game/script/voraNPC.h"
#include "game/script/voraScript.h"
#include "game/script/voraTag.h"
#include "game/state/kmStateImport.h"
#include "game/state/wemDayRules.h"
#include "game/state/wemGame.h"
#include "gxo/gxofont/GxoFont.h"
#include "gxo/kmGameImport.h"
#include "k5w/K5WMath.h"

namespace {

// The loading screen's start-up and its picture's: the frame loop's list names one hook for both.
void LoadingStartUp() {
  // The start-up table's row "qujLoadingStartUp" calls this wrapper, so the loading screen is set
  // up first and its picture second, while the table still counts one hook. Further start-up work
  // of the loading screen fits here without changing the table's row count.
  qujLoadingStartUp();
  qujLoadingImageStartUp();
}

// An argument of a record of the running script, for the fortune teller's commands of the game state.
int32_t ScriptArg(int32_t pc, int32_t n) { return voraGetScriptCommand(pc)->arg[n]; }

// The online task runs the program variant's hooks.
void OnlineInit() { kmOnlineTask.init(); }
// kmOnlineTask is only declared for this code and each program defines its own, so its members are
// not constant expressions and the constexpr task table could not name them. A wrapper has a fixed
// address that the table can hold, and it reads the program's member at the moment of the call.
void OnlineFrame() { kmOnlineTask.frame(); }
void OnlineExit() { kmOnlineTask.exit(); }

// The ini file is read last, once every module has registered its keys (its result is not used).
void IniRead() { qujIniRead(); }

// Each row pairs a name with a function, and the order of the rows is the fixed start-up order.
// The name is text only: "qujLoadingStartUp" stands beside the wrapper LoadingStartUp, so a
// renamed function does not change its label by itself. New modules go above the last row, because
// the ini file has to be read after their keys are registered.
constexpr KmStartUpHook kStartUpHooks[] = {
    {"qujCameraStartUp", qujCameraStartUp},
    {"qujPlayerStartUp", qujPlayerStartUp},
    {"qujFieldStartUp", qujFieldStartUp},
    {"qujTitleStartUp", qujTitleStartUp},
    {"qujEnvLightStartUp", qujEnvLightStartUp},
    {"GxoFontStartUpUser", GxoFontStartUpUser},
    {"qujSceneStartUp", qujSceneStartUp},
    {"qujCharaStartUp", qujCharaStartUp},
    {"qujDebugMenuStartUp", qujDebugMenuStartUp},
    {"qujScreenFxStartUp", qujScreenFxStartUp},
    {"qujSaveStartUp", qujSaveStartUp},
    {"qujModeChangeStartUp", qujModeChangeStartUp},
    {"qujLoadingStartUp", LoadingStartUp},
    {"hobi2DLoad", hobi2DLoad},
    {"hobiCrosswordStartUp", hobiCrosswordStartUp},
    {"hobiMainMenuStartUp", hobiMainMenuStartUp},
    {"qujSampleStartUp", qujSampleStartUp},
    {"kmwemStartUpGame", kmwemStartUpGame},
    {"kmvoraInitNPCHaifu", kmvoraInitNPCHaifu},
    {"voraScriptStartUp", voraScriptStartUp},
    {"bixStartUp", bixStartUp},
    {"qujIniRead", IniRead},
};
// Stops the build when a row is added or lost without a deliberate change of this number. It
// checks the count alone: two rows that have changed places pass unnoticed, so the order has to be
// kept by hand.
static_assert(std::size(kStartUpHooks) == 22);

// A row holds the task's number, then its init, frame and exit functions, in that order. The three
// functions have the same shape, so two that are swapped still compile. The array bound rejects a
// surplus row, but a missing one passes here, which is why the table is checked again after its
// end.
constexpr KmTaskRow kTaskRows[KM_TASK_MAX] = {
    {KM_TASK_INPUT, qujPadTaskInit, qujPadTaskFrame, qujPadTaskExit},
    {KM_TASK_CAMERA, qujCameraTaskInit, qujCameraTaskFrame, qujCameraTaskExit},
    // the light task's exit is its frame function: a mode exit runs one more step of it
    {KM_TASK_LIGHT, qujLightTaskInit, qujLightTaskFrame, qujLightTaskFrame},
    {KM_TASK_FADE, qujScreenFxTaskInit, qujScreenFxTaskFrame, qujScreenFxTaskExit},
    {KM_TASK_STRING, hobiStringInit, hobiStringUpdate, hobiStringTerm},
    {KM_TASK_DEBUG, qujDebugTaskInit, qujDebugTaskFrame, qujDebugTaskExit},
    {KM_TASK_TITLE, qujTitleTaskInit, qujTitleTaskFrame, qujTitleTaskExit},
    {KM_TASK_FIELD, qujFieldTaskInit, qujFieldTaskFrame, qujFieldTaskExit},
    {KM_TASK_PLAYER, qujPlayerTaskInit, qujPlayerTaskFrame, qujPlayerTaskExit},
    {KM_TASK_CHARA, qujCharaTaskInit, qujCharaTaskFrame, qujCharaTaskExit},
    {KM_TASK_MAPOBJ, qujObjectTaskInit, qujObjectTaskFrame, qujObjectTaskExit},
    {KM_TASK_ITEMOBJ, qujItemObjectTaskInit, qujItemObjectTaskFrame, qujItemObjectTaskExit},
    {KM_TASK_DEBUGMENU, qujDebugMenuTaskInit, qujDebugMenuTaskFrame, qujDebugMenuTaskExit},
    {KM_TASK_WINDOW, hobi2DInit, hobi2DUpdate, hobi2DTerm},
    {KM_TASK_FIELDINFO, hobiFieldInfoInit, hobiFieldInfoUpdate, hobiFieldInfoTerm},
    {KM_TASK_MAINMENU, hobiMainMenuInit, hobiMainMenuUpdate, hobiMainMenuTerm},
    {KM_TASK_SAMPLE, qujSampleTaskInit, qujSampleTaskFrame, qujSampleTaskExit},
    {KM_TASK_SCENE, qujSceneTaskInit, qujSceneTaskFrame, qujSceneTaskExit},
    {KM_TASK_FIELDDATA, qujFieldDataTaskInit, qujFieldDataTaskFrame, qujFieldDataTaskExit},
    {KM_TASK_NPC, voraInitNPC, voraUpdateNPC, voraTermNPC},
    {KM_TASK_SCRIPT, voraInitScript, voraUpdateScript, voraEndScript},
    {KM_TASK_ONLINE, OnlineInit, OnlineFrame, OnlineExit},
    {KM_TASK_MISC, bixInitMiscProc, bixMiscProc, bixExitMiscProc},
    {KM_TASK_EVENT, wemEventInit, wemEventExec, wemEventExit},
    {KM_TASK_SAVE, qujSaveTaskInit, qujSaveTaskFrame, qujSaveTaskExit},
    {KM_TASK_STAFFROLL, qujStaffRollTaskInit, qujStaffRollTaskFrame, qujStaffRollTaskExit},
    {KM_TASK_CWLOAD, qujCwLoadTaskInit, qujCwLoadTaskFrame, qujCwLoadTaskExit},
    {KM_TASK_MODECHANGE, qujModeChangeTaskInit, qujModeChangeTaskFrame, qujModeChangeTaskExit},
};
// Checks at compile time that the position of a row agrees with its task number. A new task
// therefore needs its row at the place its number has in the task list, not simply at the end.
static_assert(kmTaskRowsInOrder(kTaskRows), "one row per task, in task order");

// The initialisers name their members, and the language wants them in the order in which
// KmGameImport declares them, so a new service goes at its member's place. A member left out gets
// its default value without an error. taskRows takes the address of the whole array, so its type
// carries the length KM_TASK_MAX.
constexpr KmGameImport kGame = {
    .startUpHooks = kStartUpHooks,
    .taskRows = &kTaskRows,
    .initGame = kmwemInitGame,
    .exitGame = kmwemExitGame,
    .frameGame = kmwemFrameGame,
    .shutDownGame = kmwemShutDownGame,
    .loadingImageModeInit = qujLoadingImageModeInit,
    .loadingImageModeExit = qujLoadingImageModeExit,
    .loadingImageFrame = qujLoadingImageFrame,
    .loadingIsDone = qujLoadingIsDone,
    .makeFieldSoundTable = kmwemMakeFieldSoundTable,
    .getFieldSoundTable = kmwemGetFieldSoundTable,
    .lanAvatarProject = qujLanAvatarProject,
    .lanNetconfUpdate = kmbixLanNetconfUpdate,
    .titleSetLaunch = qujTitleSetLaunch,
    .gmaGetCount = qujGmaGetCount,
    .gmaGetSize = qujGmaGetSize,
    .gmaGetData = qujGmaGetData,
    .gmaGetName = qujGmaGetName,
    .loadingImageHoldTexture = qujLoadingImageHoldTexture,
    .emuSleep = kmwemEmuSleep,
    .emuWakeUp = kmwemEmuWakeUp,
};

// Nearly every entry is a function the game state may call without including the modules above it.
// The exception is scriptWork, which is the address of the live voraScript object: the game state
// sees the running script's present contents through it, not a copy. getScriptArg goes through the
// wrapper above, which turns a record position and an argument number into one value.
constexpr KmStateImport kState = {
    .playerSetDead = qujPlayerSetDead,
    .playerStartLevelUp = qujPlayerStartLevelUp,
    .isValidMap = qujIsValidMap,
    .playerGetWorldPos = qujPlayerGetWorldPos,
    .playerSetStartWorldPos = qujPlayerSetStartWorldPos,
    .changeField = qujChangeField,
    .charaGetModelId = qujCharaGetModelId,
    .getBirthdayInput = kmhobiGetBirthdayInput,
    .getBloodInput = kmhobiGetBloodInput,
    .scriptWork = &voraScript,
    .getScriptArg = ScriptArg,
    .initNPCDayStart = kmvoraInitNPCDayStart,
    .getNPCInitData = voraGetNPCInitData,
    .getNPCInitDataSize = voraGetNPCInitDataSize,
    .randomBloodType = voraRandomBloodType,
    .debugPrintf = voraDebugPrintf,
    .resetGuardAngel = kmbixResetGuardAngel,
    .uranaisouDayStart = kmbixUranaisouDayStart,
    .reloadCrossData = kmhobiReloadDailyCross,
};

// Member and function names differ in places: the two Keep members are bound to the "Loaded"
// functions of the guard angel and the two CharaSlot members to its "Slot" functions. When
// following a call from the field, look up the binding here instead of searching for the member's
// name.
constexpr KmFieldImport kField = {
    .openDialog1 = kmhobiOpenDialog1,
    .getDialog1Stat = kmhobiGetDialog1Stat,
    .openMsgWin = kmhobiOpenMsgWin,
    .closeMsgWin = kmhobiCloseMsgWin,
    .openChoiceWinAt = kmhobiOpenChoiceWinAt,
    .closeChoiceWin = kmhobiCloseChoiceWin,
    .setChoiceCursor = kmhobiSetChoiceCursor,
    .getChoiceCursor = kmhobiGetChoiceCursor,
    .openDialog2Hold = kmhobiOpenDialog2Hold,
    .setDialog2Select = kmhobiSetDialog2Select,
    .getDialog2Select = kmhobiGetDialog2Select,
    .closeDialog2 = kmhobiCloseDialog2,
    .openDialog1Hold = kmhobiOpenDialog1Hold,
    .closeDialog1 = kmhobiCloseDialog1,
    .eventsFieldEnter = bixFieldEnter,
    .putFootprint = kmbixPutFootprint,
    .playFootstepEffect = bixFootEffect,
    .playEffect = bixPlayEffect,
    .isGuardAngelOut = kmbixIsGuardAngelOut,
    .callGuardAngel = kmbixCallGuardAngel,
    .returnGuardAngel = kmbixReturnGuardAngel,
    .getGuardAngelCharaSlot = kmbixGetGuardAngelSlot,
    .clearGuardAngelCharaSlot = kmbixClearGuardAngelSlot,
    .getGuardAngelKeep = kmbixIsGuardAngelLoaded,
    .clearGuardAngelKeep = kmbixClearGuardAngelLoaded,
    .callBackThroughDoor = bixCallBackThroughDoor,
};

// Co-op play's row of the mini-event host: the link's start-up, the field entry, the state machine's
// frame step and the field exit.
constexpr BixModuleHooks kLanIsland = {
    "lanisland", bixLanStartUp, bixInitLanIsland, nullptr, bixLanUtilityConnectCompleted, bixExitLanIsland};

// What co-op play calls above it.
constexpr kmCoopImport kCoop = {
    .closeMainMenu = kmhobiCloseMainMenu,
    .closeIslandMap = kmhobiCloseRadarMap,
    .startScript = voraStartScript,
};

// The windows of the loading screen (date window, download gauge), above the field.
constexpr QujLoadingWindows kLoadingWindows = {
    .openDateWin = kmhobiOpenDateWin,
    .closeDateWin = kmhobiCloseDateWin,
    .openGauge = hobiOpenDownloadGauge,
    .setGauge = hobiSetDownloadGauge,
    .closeGauge = hobiCloseDownloadGauge,
};

// The fortune-grass panels the grass event calls.
constexpr BixGrassPanel kGrassPanel = {
    .setText = kmhobiFTD_SetGrassStr,
    .openSingle = kmhobiOpenFTD_GrassSingle,
    .isOpen = kmhobiIsFTD_GrassOpen,
};

// The window modules, each with its hooks (load, init, term, update; nullptr where it has none).
constexpr hobiWinModule kMenuWindows = {nullptr, nullptr, nullptr, hobiMenuWinUpdate};
// The hooks stand by position as load, init, term, update, so term comes before update, unlike the
// task rows above, where the exit function is last. The hooks have the same shape and a swap
// compiles, so check the places when adding a module. This one has no load hook and starts with
// nullptr.
constexpr hobiWinModule kChoiceWin = {nullptr, hobiChoiceWinInit, hobiChoiceWinTerm, hobiChoiceWinUpdate};
constexpr hobiWinModule kMsgWin = {hobiMsgWinLoad, hobiMsgWinInit, hobiMsgWinTerm, hobiMsgWinUpdate};
constexpr hobiWinModule kItemWin = {hobiItemWinLoad, hobiItemWinInit, hobiItemWinTerm, hobiItemWinUpdate};
constexpr hobiWinModule kDiaryWin = {hobiDiaryLoad, hobiDiaryInit, hobiDiaryTerm, hobiDiaryUpdate};
constexpr hobiWinModule kFTDWin = {nullptr, hobiFTDWinInit, hobiFTDWinTerm, hobiFTDWinUpdate};
// The load hook empties the stored crossword answers, while the init hook reads the puzzle and
// builds the sprites again for every field visit. Putting one in the other's place would wipe the
// player's answers at each visit.
constexpr hobiWinModule kCrossword = {hobiCrosswordLoad, hobiCrosswordInit, hobiCrosswordTerm, hobiCrosswordUpdate};
constexpr hobiWinModule kIslandMapWin = {hobiIslandMapWinLoad, hobiIslandMapWinInit, hobiIslandMapWinTerm,
                                         hobiIslandMapWinUpdate};
// Only the update place is filled, so the window task gives this module a call per frame and
// nothing at load, init or term. Whatever it has to prepare or release must happen within that
// call or through its other functions.
constexpr hobiWinModule kJigsawWin = {nullptr, nullptr, nullptr, voraJigsawProc};
constexpr hobiWinModule kStarPanelWin = {hobiStarPanelLoad, hobiStarPanelInit, hobiStarPanelTerm, hobiStarPanelUpdate};
constexpr hobiWinModule kPsyTestWin = {hobiPsyTestLoad, hobiPsyTestInit, hobiPsyTestTerm, hobiPsyTestUpdate};
constexpr hobiWinModule kOpeningWin = {nullptr, hobiOpeningWinInit, hobiOpeningWinTerm, hobiOpeningWinUpdate};
constexpr hobiWinModule kProfileWin = {hobiProfileWinLoad, hobiProfileWinInit, hobiProfileWinTerm,
                                       hobiProfileWinUpdate};
constexpr hobiWinModule kUnchikuWin = {hobiUnchikuWinLoad, hobiUnchikuWinInit, hobiUnchikuWinTerm,
                                       hobiUnchikuWinUpdate};
constexpr hobiWinModule kStatusWin = {hobiStatusLoad, hobiStatusInit, hobiStatusTerm, hobiStatusUpdate};
constexpr hobiWinModule kIconPanel = {hobiIconPanelLoad, hobiIconPanelInit, hobiIconPanelTerm, hobiIconPanelUpdate};
constexpr hobiWinModule kBottleMailWin = {hobiBottleMailWinLoad, hobiBottleMailWinInit, hobiBottleMailWinTerm,
                                          hobiBottleMailWinUpdate};
constexpr hobiWinModule kNCRuleWin = {hobiNCRuleWinLoad, hobiNCRuleWinInit, hobiNCRuleWinTerm, hobiNCRuleWinUpdate};
constexpr hobiWinModule kTreasureWin = {hobiTreasureWinLoad, hobiTreasureWinInit, hobiTreasureWinTerm,
                                        hobiTreasureWinUpdate};
constexpr hobiWinModule kExamMarks = {hobiExamMarksLoad, hobiExamMarksInit, hobiExamMarksTerm, hobiExamMarksUpdate};
constexpr hobiWinModule kNewspaperWin = {nullptr, hobiNewspaperInit, hobiNewspaperTerm, hobiNewspaperUpdate};
// This module also carries the co-op count-down: its load hook clears that one and its update hook
// steps it. Taking the row out of the list would stop both count-downs.
constexpr hobiWinModule kCountDownWin = {hobiCountDownWinLoad, hobiCountDownWinInit, hobiCountDownWinTerm,
                                         hobiCountDownWinUpdate};
// The hooks come from the co-op modules, yet the window task drives them like those of a menu
// window, so the label gets its frame step from this list and not from the co-op row above.
constexpr hobiWinModule kLanNameLabel = {hobiLANNameLoad, hobiLANNameInit, hobiLANNameTerm, hobiLANNameUpdate};
constexpr hobiWinModule kTarotWin = {hobiTarotLoad, hobiTarotInit, hobiTarotTerm, hobiTarotUpdate};
// Two places are empty here: there is no load hook, and no term hook either. Anything the dialogs
// must reset at a mode change therefore has to be done by the init hook.
constexpr hobiWinModule kDialog = {nullptr, hobiDialogInit, nullptr, hobiDialogUpdate};
constexpr hobiWinModule kDownloadWin = {hobiDownloadWinLoad, hobiDownloadWinInit, hobiDownloadWinTerm,
                                        hobiDownloadWinUpdate};
constexpr hobiWinModule kBrowserKeyboard = {hobiBrowserKeyboardLoad, hobiBrowserKeyboardInit, hobiBrowserKeyboardTerm,
                                            hobiBrowserKeyboardUpdate};

// The window task's module lists in call order: the application-mode program drives every module, the
// browser-mode program only the five its online mode needs.
constexpr hobiWinModule kAppWindows[] = {
    kMenuWindows,  kChoiceWin,    kMsgWin,        kItemWin,    kDiaryWin,    kFTDWin,          kCrossword,
    kIslandMapWin, kJigsawWin,    kStarPanelWin,  kPsyTestWin, kOpeningWin,  kProfileWin,      kUnchikuWin,
    kStatusWin,    kIconPanel,    kBottleMailWin, kNCRuleWin,  kTreasureWin, kExamMarks,       kNewspaperWin,
    kCountDownWin, kLanNameLabel, kTarotWin,      kDialog,     kDownloadWin, kBrowserKeyboard,
};
// The five modules keep the relative order they have in the full list. The other modules get none
// of their hooks in the browser-mode program, so code that runs there must not count on, say, the
// message window or the crossword being set up.
constexpr hobiWinModule kNetWindows[] = {kMenuWindows, kChoiceWin, kDialog, kDownloadWin, kBrowserKeyboard};

}  // namespace

// Only addresses are handed over; no module is started here. The tables are constants with static
// lifetime, so the receivers may keep the pointers for as long as the program runs. The call has
// to come before anything that reaches upward through one of the tables, hence its place at the
// start of main.
void kmInstallGame() {
  kmSetGameImport(&kGame);
  kmSetStateImport(&kState);
  kmSetFieldImport(&kField);
  qujLoadingSetWindows(&kLoadingWindows);
  // The application-mode list is the first argument and the browser-mode list the second. Both are
  // installed in either program.
  hobi2DSetModules(kAppWindows, kNetWindows);
  // One row of hooks is given, the co-op one; the second argument stays null.
  kmbixSetLanHooks(&kLanIsland, nullptr);
  kmbixSetGrassPanel(&kGrassPanel);
  kmbixSetCoopImport(&kCoop);
  // The crossword calls this after a puzzle has been completed and its event flags are set, so the
  // function can rely on the new flags. The pointer lives in the crossword's model, which neither
  // its load nor its init hook clears, so one call here lasts for the whole run.
  hobiCrosswordSetRefreshObjects(kmvoraRefreshCrossObjects);
  voraJigsawSetRemoveHiddenPieces(voraNPCClearPieces);
  // These last three calls let lower modules reach script functions through a single pointer each,
  // where a whole table would be too much. Their headers thus need not know the script modules.
  hobiSetBMTagExpander(voraExpandTextTags);
}
