// The main menu task (see hobiMainMenu.h): one static record, a table of three menu-mode handlers and
// a table of 99 page hooks (field, room, furniture and play pages, each with open, update and close).
// The lists are menu windows of the window task; one list is on screen at a time.
#include "game/menu/hobiMainMenu.h"

#include <cstring>
#include <iterator>

#include "game/comm/hobiNCRuleWin.h"
#include "game/events/bixGuardAngel.h"
#include "game/field/qujField.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayer.h"
#include "game/field/qujPlayerItem.h"
#include "game/field/qujPlayerTravel.h"
#include "game/field/qujSave.h"
#include "game/field/qujScreenFx.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiDialog.h"
#include "game/hobi/hobiFieldInfo.h"
#include "game/hobi/hobiIconPanel.h"
#include "game/hobi/hobiItemWin.h"
#include "game/hobi/hobiMsgWin.h"
#include "game/menu/hobiCrossword.h"
#include "game/menu/hobiDiaryWin.h"
#include "game/menu/hobiMenuBottleMail.h"
#include "game/menu/hobiMenuChart.h"
#include "game/menu/hobiMenuFortune.h"
#include "game/menu/hobiMenuItem.h"
#include "game/menu/hobiMenuNetwork.h"
#include "game/menu/hobiMenuPlay.h"
#include "game/menu/hobiStatusWin.h"
#include "game/state/tezRoom.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoTask.h"
#include "gxo/kmMain.h"
#include "k5w/K5WMath.h"

namespace {

// The room lies one past the shared island range below (82 to 98), so one map number is never
// both. The idle mode picks the room menu by this number and the field menu for every other map.
constexpr int32_t kRoomMap = 99;

// The system page: its list, then the chosen save or delete on the next frame.
enum hobiSystemStep : int16_t { HOBI_SYSTEM_CHOOSING = 0, HOBI_SYSTEM_CHOSEN = 1 };
constexpr int32_t kCoopFirstMap = 82, kCoopLastMap = 98;

// The whole state of the menu. Init zeroes it at a mode change and puts back just the wardrobe
// words and angel flags, so a new field is lost there unless Init also saves and restores it.
struct hobiMainMenuWork {
  // Window handles, -1 while the list is not open. CloseList puts the -1 back, so a second close
  // of the same list does no harm.
  int32_t topWin, itemWin, fortuneWin, playWin, angelWin, networkWin, systemWin, wardrobeWin, furnitureWin;
  uint8_t closeRequest;
  uint8_t paused;
  // Index into kMenuSteps, used while the field or room menu runs; the wardrobe sequence and the
  // PC page do not go through it.
  int32_t step;
  int32_t mode;
  int32_t topSelection;
  // The row chosen in the furniture list or the play list, kept while its sub page runs so that
  // the list reopens with the cursor on it. The system page borrows it for one frame to hold save
  // or delete.
  int32_t subSelection;
  // Set when the matching list opens. The play and furniture flags decide which group of hooks the
  // sub steps run, so a flag left at 1 would make them run a page of the wrong list.
  int32_t itemList, angelList, playList, furnitureList;
  uint8_t wardrobeRequest, pcRequest;
  // Indexed by menu mode: 1 once the guardian angel row has started the call instead of opening
  // its page, after which the top step just waits to close the menu.
  uint8_t angelCalled[3];
  // wardrobeItem has two meanings: the item id of the glasses while they are taken off, but a
  // belongings slot while a garment is put on. Each path sets it before its own steps read it.
  int32_t wardrobeChoice, wardrobeItem;
  // Shared by the menu steps and the wardrobe steps as a delay counter or a phase number. Whoever
  // changes step has to zero it, which StepTo and WardrobeGoTo do.
  int32_t frames;
  uint8_t lanAtOpening;
  uint8_t coopIslandAtOpening;
  int16_t systemStep;
  int16_t wardrobeState;
  // Frames since an outside close request began; 0 marks the frame on which everything is torn
  // down.
  int16_t closingCounter;
};
hobiMainMenuWork gMenu;

void ClearWindows() {
  gMenu.topWin = gMenu.itemWin = gMenu.fortuneWin = gMenu.playWin = gMenu.angelWin = gMenu.networkWin = -1;
  gMenu.systemWin = gMenu.wardrobeWin = gMenu.furnitureWin = -1;
}

bool Pressed(uint32_t bit) { return (qujPadState.pressed[0] & bit) != 0; }

// Opens a list; a list that cannot be had (every menu window in use) leaves -1, which every menu
// window operation refuses.
int32_t OpenList(const char* text, float x, float y, float depth) {
  const float box[4] = {x, y, depth, 96};
  const int32_t win = hobiCreateMenuWin(0, box, 0, text);
  hobiOpenMenuWin(win);
  return win;
}

// Takes the handle by reference so that the record's own field becomes -1 along with the close.
void CloseList(int32_t& win) {
  hobiCloseMenuWin(win);
  win = -1;
}

// The pages' own state words.
void ResetPages() {
  hobiMenuItemReset();
  hobiMenuFortuneReset();
  hobiMenuChartReset();
  hobiMenuNetworkReset();
  hobiMenuPlayReset();
}

// The page-local words, the selections and the list flags of a fresh opening.
void ClearPageState() {
  gMenu.step = MAINMENU_STEP_OPEN_TOP;
  gMenu.frames = 0;
  gMenu.topSelection = gMenu.subSelection = 0;
  gMenu.itemList = gMenu.angelList = gMenu.playList = gMenu.furnitureList = 0;
  gMenu.systemStep = HOBI_SYSTEM_CHOOSING;
  ResetPages();
}

// ---- Pages of this module

// Status: the status window until cross.
void StatusOpen() { kmhobiOpenStatus(); }
int32_t StatusUpdate() {
  if (Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    return HOBI_PAGE_BACK;
  }
  return HOBI_PAGE_STAY;
}
void StatusClose() { kmhobiCloseStatus(); }

// Notebook: the diary window until it has closed itself.
void NotebookOpen() { kmhobiOpenDiary(); }
int32_t NotebookUpdate() { return kmhobiGetDiaryStat() == 0 ? HOBI_PAGE_BACK : HOBI_PAGE_STAY; }
void NotebookClose() {}

// System: save or delete the game through the save task's wiped request.
void SystemOpen() { gMenu.systemWin = OpenList("セーブ<n>削除", 32, 40, -16); }
int32_t SystemUpdate() {
  // Second frame of the choice: the list was closed on the frame before. The selections and flags
  // are put back here, and since HOBI_PAGE_CLOSE makes StepPage skip the close hook, nothing may
  // still be open when this returns.
  if (gMenu.systemStep == HOBI_SYSTEM_CHOSEN) {
    const int32_t kind = gMenu.subSelection;
    gMenu.step = MAINMENU_STEP_OPEN_TOP;
    gMenu.topSelection = gMenu.subSelection = 0;
    gMenu.itemList = gMenu.angelList = gMenu.playList = gMenu.furnitureList = 0;
    gMenu.systemStep = HOBI_SYSTEM_CHOOSING;
    GxoReqClearMenuStatus();
    kmhobiHideFieldInfo();
    // Row 0 (save) asks with 0, row 1 (delete) with 1.
    qujSaveRequest(kind == 0 ? 0 : 1, 0);
    return HOBI_PAGE_CLOSE;
  }
  if (Pressed(QUJ_PAD_CIRCLE)) {
    GxoPlaySE(0);
    // the choice waits in the sub selection until the next frame
    gMenu.subSelection = hobiGetMenuWinCursor(gMenu.systemWin);
    CloseList(gMenu.systemWin);
    gMenu.systemStep = HOBI_SYSTEM_CHOSEN;
  } else if (Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    gMenu.systemStep = HOBI_SYSTEM_CHOOSING;
    return HOBI_PAGE_BACK;
  }
  return HOBI_PAGE_STAY;
}
// Also reached from CloseRunningPage after a row was chosen; the handle is then already -1 and the
// close is refused.
void SystemClose() { CloseList(gMenu.systemWin); }

// Swap furniture (room): the furniture list, whose choice opens a furniture page.
void SwapOpen() {
  gMenu.furnitureWin = OpenList("クローゼット<n>机<n>ベッド<n>カーテン<n>電気スタンド<n>鏡<n>壁紙<n>床", 32, 32, -16);
  // Tells the open and sub steps that the sub selection is a furniture row. It stays set when this
  // page closes for a furniture page and is cleared on cross or when the menu closes.
  gMenu.furnitureList = 1;
}
int32_t SwapUpdate() {
  if (Pressed(QUJ_PAD_CIRCLE)) {
    GxoPlaySE(0);
    // The row is stored before HOBI_PAGE_SUB is returned, because StepPage then closes this list
    // and StepOpenSub has just the stored number to go by.
    gMenu.subSelection = hobiGetMenuWinCursor(gMenu.furnitureWin);
    return HOBI_PAGE_SUB;
  }
  if (Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    return HOBI_PAGE_BACK;
  }
  return HOBI_PAGE_STAY;
}
void SwapClose() { CloseList(gMenu.furnitureWin); }

// The pages of the other modules, with the list flags the menu keeps for them.
void ItemOpen() {
  hobiMenuItemOpen();
  gMenu.itemList = 1;
}
void AngelOpen() {
  hobiMenuAngelOpen();
  gMenu.angelList = 1;
}
void AngelClose() {
  hobiMenuAngelClose();
  gMenu.angelList = 0;
}
void PlayOpen() {
  hobiMenuPlayOpen();
  gMenu.playList = 1;
}

// The table holds plain function pointers without arguments, so each furniture and play row gets
// its own instance with the row number built in.
template <int32_t K>
void FurnitureOpen() {
  hobiMenuFurnitureOpen(K);
}
template <int32_t K>
int32_t FurnitureUpdate() {
  return hobiMenuFurnitureUpdate(K);
}
template <int32_t K>
void FurnitureClose() {
  hobiMenuFurnitureClose(K);
}
template <int32_t R>
void PlaySubOpen() {
  hobiMenuPlaySubOpen(R);
}
template <int32_t R>
int32_t PlaySubUpdate() {
  return hobiMenuPlaySubUpdate(R);
}
template <int32_t R>
void PlaySubClose() {
  hobiMenuPlaySubClose(R);
}

// ---- The page table

struct Page {
  hobiMenuPageHook open;
  hobiMenuPageUpdate update;
  hobiMenuPageHook close;
};
constexpr Page kStatus = {StatusOpen, StatusUpdate, StatusClose};
constexpr Page kNotebook = {NotebookOpen, NotebookUpdate, NotebookClose};
constexpr Page kSystem = {SystemOpen, SystemUpdate, SystemClose};
constexpr Page kSwap = {SwapOpen, SwapUpdate, SwapClose};
constexpr Page kPlay = {PlayOpen, hobiMenuPlayUpdate, hobiMenuPlayClose};
constexpr Page kFortune = {hobiMenuFortuneOpen, hobiMenuFortuneUpdate, hobiMenuFortuneClose};
constexpr Page kItem = {ItemOpen, hobiMenuItemUpdate, hobiMenuItemClose};
constexpr Page kChart = {hobiMenuChartOpen, hobiMenuChartUpdate, hobiMenuChartClose};
constexpr Page kAngel = {AngelOpen, hobiMenuAngelUpdate, AngelClose};
constexpr Page kNetwork = {hobiMenuNetworkOpen, hobiMenuNetworkUpdate, hobiMenuNetworkClose};

// Entries in list order.
constexpr Page kFieldPages[9] = {kItem, kFortune, kChart, kStatus, kAngel, kPlay, kNotebook, kNetwork, kSystem};
// Same rule for the room list. It starts with the furniture swap and has no network row, which
// shifts the shared pages down by one: status is row 3 in the field but row 4 here.
constexpr Page kRoomPages[9] = {kSwap, kItem, kFortune, kChart, kStatus, kAngel, kPlay, kNotebook, kSystem};
template <int32_t K>
constexpr Page kFurniturePage = {FurnitureOpen<K>, FurnitureUpdate<K>, FurnitureClose<K>};
constexpr Page kFurniturePages[8] = {kFurniturePage<0>, kFurniturePage<1>, kFurniturePage<2>, kFurniturePage<3>,
                                     kFurniturePage<4>, kFurniturePage<5>, kFurniturePage<6>, kFurniturePage<7>};
template <int32_t R>
constexpr Page kPlaySubPage = {PlaySubOpen<R>, PlaySubUpdate<R>, PlaySubClose<R>};
constexpr Page kPlayPages[7] = {kPlaySubPage<0>, kPlaySubPage<1>, kPlaySubPage<2>, kPlaySubPage<3>,
                                kPlaySubPage<4>, kPlaySubPage<5>, kPlaySubPage<6>};

// The 99 hooks in their groups: field open, update, close (0-26); room (27-53); furniture (54-77);
// play (78-98).
// An entry holds an open or close hook, or an update hook.
struct PageTable {
  // Two arrays because an update hook returns a result and the others do not. Each index is filled
  // in just one of them and is null in the other, so calling through the wrong array would jump to
  // null.
  hobiMenuPageHook hook[kHobiMainMenuPages];
  hobiMenuPageUpdate update[kHobiMainMenuPages];
};
constexpr PageTable MakeTable() {
  PageTable t{};
  for (int32_t i = 0; i < kHobiMainMenuPages; i++) {
    t.hook[i] = nullptr;
    t.update[i] = nullptr;
  }
  // A group of n pages takes 3n places: n opens, n updates, n closes. The groups therefore start
  // at 0, 27, 54 (27 + 27) and 78 (54 + 24), and the last ends at 98.
  for (int32_t i = 0; i < 9; i++) {
    t.hook[i] = kFieldPages[i].open;
    t.update[9 + i] = kFieldPages[i].update;
    t.hook[18 + i] = kFieldPages[i].close;
    t.hook[27 + i] = kRoomPages[i].open;
    t.update[36 + i] = kRoomPages[i].update;
    t.hook[45 + i] = kRoomPages[i].close;
  }
  for (int32_t i = 0; i < 8; i++) {
    t.hook[54 + i] = kFurniturePages[i].open;
    t.update[62 + i] = kFurniturePages[i].update;
    t.hook[70 + i] = kFurniturePages[i].close;
  }
  for (int32_t i = 0; i < 7; i++) {
    t.hook[78 + i] = kPlayPages[i].open;
    t.update[85 + i] = kPlayPages[i].update;
    t.hook[92 + i] = kPlayPages[i].close;
  }
  return t;
}
// Built while compiling, so a write past the end of the arrays in MakeTable would stop the build.
constexpr PageTable hobiMainMenuPageTable = MakeTable();

// The hooks of a group: base 0 field, 27 room, 54 furniture, 78 play (groups of 9, 9, 8 and 7).
void OpenHook(int32_t base, int32_t entry) { hobiMainMenuPageTable.hook[base + entry](); }
// The count has to be the size of the group at that base. Room status, entry 4, updates through 27
// + 9 + 4 = 40 and closes through 27 + 18 + 4 = 49.
int32_t UpdateHook(int32_t base, int32_t count, int32_t entry) {
  return hobiMainMenuPageTable.update[base + count + entry]();
}
void CloseHook(int32_t base, int32_t count, int32_t entry) { hobiMainMenuPageTable.hook[base + 2 * count + entry](); }

constexpr int32_t kFieldBase = 0, kRoomBase = 27, kFurnitureBase = 54, kPlayBase = 78;

// Anything outside the group falls back to entry 0, so a cursor of -1 opens the first page instead
// of reading a hook of the neighbouring group.
int32_t ClampEntry(int32_t entry, int32_t count) { return entry < 0 || entry >= count ? 0 : entry; }

// ---- The wardrobe sequence

// A black iris wipe centred on the screen: 1 closes the picture, 0 opens it.
void hobiMainMenuWipe(int32_t close) {
  const float black[4] = {0, 0, 0, 1};
  qujWipeStart(black, close, 240, 136, 30);
}
// The flag covers fades in general, not just the menu's own wipe; hobiMainMenuRoom also holds the
// whole wardrobe sequence back while it is set.
bool WipeRunning() { return (kmStatusFlags & KM_STATUS_FADE) != 0; }

// The wardrobe sequence's steps (they survive a mode change: the sequence enters the pose mode).
enum hobiWardrobeStep : int32_t {
  HOBI_WARDROBE_ENTER_POSE = 1,    // close the picture, then enter the pose mode where the player stands
  HOBI_WARDROBE_OPEN_CHOICE = 2,   // the choice list once the pose mode runs
  HOBI_WARDROBE_CHOICE = 3,        // change clothes, take off the glasses, or leave
  HOBI_WARDROBE_GLASSES_OFF = 4,   // take off the glasses behind a closed picture
  HOBI_WARDROBE_GLASSES_SHOW = 5,  // open the picture on the player without them
  HOBI_WARDROBE_OPEN_ITEMS = 6,    // the clothes and glasses of the belongings
  HOBI_WARDROBE_ITEMS = 7,
  HOBI_WARDROBE_PUT_ON = 8,  // put the garment on behind a closed picture
  HOBI_WARDROBE_STEP_END
};

// Zeroes the frame count with the step, since most steps take a count of 0 to mean that their wipe
// or delay has not started.
void WardrobeGoTo(int32_t step) {
  gMenu.frames = 0;
  gMenu.wardrobeState = int16_t(step);
}

int32_t WardrobeEnterPose() {
  if (gMenu.frames == 0) {
    hobiMainMenuWipe(1);
    gMenu.frames = 1;
  } else if (!WipeRunning()) {
    // The next step is stored before the field change is asked for, because that value is what
    // Init carries into the pose mode.
    WardrobeGoTo(HOBI_WARDROBE_OPEN_CHOICE);
    // The player keeps map and cell. The angle is turned from radians into degrees: a quarter turn
    // of 1.5708 is passed as 90.
    qujChangeField(KM_MODE_FIELD_POSE, kmwemGetPlayerMapID(), kmwemGetPlayerGridX(), kmwemGetPlayerGridZ(), -1, -1, -1,
                   -1, qujPlayerGetRotY() * 180.0f / 3.14159265f, 0);
  }
  return 1;
}

int32_t WardrobeOpenChoice() {
  // Waits for both the mode change and the opening picture, as a list opened earlier would belong
  // to the mode being left.
  if (GxoGetMode() != KM_MODE_FIELD_POSE || WipeRunning()) return 1;
  gMenu.wardrobeWin = OpenList("着替える<n>メガネをはずす", 32, 40, -20);
  if (kmqujGetClothMegane() < 0) hobiDisableMenuWinItem(gMenu.wardrobeWin, 1);
  gMenu.wardrobeState = HOBI_WARDROBE_CHOICE;
  return 1;
}

int32_t WardrobeChoice() {
  if (Pressed(QUJ_PAD_CIRCLE)) {
    gMenu.wardrobeChoice = hobiGetMenuWinCursor(gMenu.wardrobeWin);
    if (gMenu.wardrobeChoice == 0) {
      CloseList(gMenu.wardrobeWin);
      GxoPlaySE(0);
      WardrobeGoTo(HOBI_WARDROBE_OPEN_ITEMS);
    } else if (kmqujGetClothMegane() < 0) {
      GxoPlaySE(2);
    } else {
      CloseList(gMenu.wardrobeWin);
      GxoPlaySE(0);
      WardrobeGoTo(HOBI_WARDROBE_GLASSES_OFF);
    }
  } else if (Pressed(QUJ_PAD_CROSS)) {
    CloseList(gMenu.wardrobeWin);
    GxoPlaySE(2);
    // The sequence is rewound for its next use, and the start cell and facing are set before the
    // field change so that the arrival finds them. The 0 makes hobiMainMenuRoom drop the wardrobe
    // request.
    WardrobeGoTo(HOBI_WARDROBE_ENTER_POSE);
    qujPlayerSetStartCell(1, 1);
    qujPlayerSetArrivalRot(90.0f);
    qujStartFieldChange(KM_MODE_FIELD);
    GxoReqClearMenuStatus();
    return 0;
  }
  return 1;
}

int32_t WardrobeGlassesOff() {
  if (gMenu.frames == 0) {
    hobiMainMenuWipe(1);
    gMenu.frames = 1;
  } else if (!WipeRunning()) {
    // The item has to be read before the outfit changes, since the message in the next step names
    // glasses that are no longer worn by then.
    gMenu.wardrobeItem = kmqujGetClothMeganeItem();
    qujPlayerRequestOutfit(-1, -1, -1, -2);
    WardrobeGoTo(HOBI_WARDROBE_GLASSES_SHOW);
  }
  return 1;
}

int32_t WardrobeGlassesShow() {
  if (gMenu.frames == 0) {
    // The picture stays closed until the new outfit is ready, so the change itself is not seen.
    if (qujPlayerIsOutfitDone() != 1) return 1;
    hobiMainMenuWipe(0);
    gMenu.frames = 1;
  } else if (!WipeRunning()) {
    qujPlayerStartRemoveMsg(gMenu.wardrobeItem);
    WardrobeGoTo(HOBI_WARDROBE_OPEN_CHOICE);
  }
  return 1;
}

int32_t WardrobeOpenItems() {
  // Five calls pass (counts 0 to 4) and the sixth opens the window, which leaves the closed choice
  // list time to go.
  if (gMenu.frames++ < 5) return 1;
  // 0x700 has bits 8, 9 and 10 set, the same three numbers as the item categories WardrobePutOn
  // can dress.
  kmhobiOpenItemWin(0x700);
  WardrobeGoTo(HOBI_WARDROBE_ITEMS);
  return 1;
}

int32_t WardrobeItems() {
  // A choice or a cancel counts just while the list reports itself open, so presses during its
  // opening or closing do not end the step.
  const bool listIdle = kmhobiGetItemWinStat() == HOBI_ITEMLIST_OPEN;
  if (Pressed(QUJ_PAD_CIRCLE)) {
    const int32_t slot = kmhobiGetItemWinSelect();
    // A garment already worn is refused with the cancel sound. An empty choice, slot below 0, is
    // ignored without a sound.
    if (slot >= 0 && hobiIsItemEquipped(kmwemGetPlayerItemID(slot))) {
      GxoPlaySE(2);
    } else if (listIdle && slot >= 0) {
      gMenu.wardrobeItem = slot;
      kmhobiCloseItemWin();
      GxoPlaySE(0);
      WardrobeGoTo(HOBI_WARDROBE_PUT_ON);
    }
  } else if (Pressed(QUJ_PAD_CROSS) && listIdle) {
    kmhobiCloseItemWin();
    GxoPlaySE(2);
    gMenu.wardrobeState = HOBI_WARDROBE_OPEN_CHOICE;
  }
  return 1;
}

// Frames count the garment's phases: 0 close the picture, 1 dress, 2 open the picture, 3 the message.
int32_t WardrobePutOn() {
  const int32_t slot = gMenu.wardrobeItem;
  if (gMenu.frames == 0) {
    hobiMainMenuWipe(1);
    gMenu.frames = 1;
  } else if (gMenu.frames == 1) {
    if (WipeRunning()) return 1;
    const int32_t id = kmwemGetPlayerItemID(slot);
    // Each category has its own argument, and the other arguments stay -1. The model number is the
    // item id less the first id of its category: id 80 in category 9 gives 80 - 76 = 4.
    switch (kmwemGetPlayerItemCategory(slot)) {
      case 8: qujPlayerRequestOutfit(-1, id - 46, -1, -1); break;
      case 9: qujPlayerRequestOutfit(-1, -1, id - 76, -1); break;
      case 10: qujPlayerRequestOutfit(-1, -1, -1, id - 105); break;
      default: break;
    }
    gMenu.frames = 2;
  } else if (gMenu.frames == 2) {
    // As with the glasses, the picture opens once the outfit is done; the equip message follows
    // when the wipe has ended.
    if (qujPlayerIsOutfitDone() != 1) return 1;
    hobiMainMenuWipe(0);
    gMenu.frames = 3;
  } else if (!WipeRunning()) {
    qujPlayerStartEquipMsg(kmwemGetPlayerItemModelID(slot));
    WardrobeGoTo(HOBI_WARDROBE_OPEN_CHOICE);
  }
  return 1;
}

using WardrobeHandler = int32_t (*)();
// Indexed by hobiWardrobeStep, whose values start at 1. Place 0 is null, and the range check in
// hobiMainMenuWardrobe keeps it from being called.
constexpr WardrobeHandler kWardrobeSteps[HOBI_WARDROBE_STEP_END] = {
    nullptr,           WardrobeEnterPose, WardrobeOpenChoice, WardrobeChoice, WardrobeGlassesOff, WardrobeGlassesShow,
    WardrobeOpenItems, WardrobeItems,     WardrobePutOn,
};

// Runs one frame of the sequence; 0 when it has ended (the menu status given back).
int32_t hobiMainMenuWardrobe() {
  const int32_t step = gMenu.wardrobeState;
  // A step outside the sequence restarts it from the beginning on the next frame and still reports
  // that it is running.
  if (step < HOBI_WARDROBE_ENTER_POSE || step >= HOBI_WARDROBE_STEP_END) {
    gMenu.wardrobeState = HOBI_WARDROBE_ENTER_POSE;
    return 1;
  }
  return kWardrobeSteps[step]();
}

// ---- Menu modes

int32_t CloseMenu() {
  // Gives the menu status back but leaves the sub selection and the list flags alone; callers
  // clear those, and the next opening clears them again.
  gMenu.step = MAINMENU_STEP_OPEN_TOP;
  gMenu.topSelection = 0;
  GxoReqClearMenuStatus();
  kmhobiHideFieldInfo();
  return MAINMENU_CLOSED;
}

int32_t hobiMainMenuIdle(int32_t mode) {
  (void)mode;
  if (GxoGetMode() == KM_MODE_FIELD) {
    // The menu does not open while the network is busy, an event waits for the player or one of
    // the five lowest status bits is set.
    if ((kmStatusFlags & KM_STATUS_LANBUSY) || qujPlayerIsEventPending() == 1 || (kmStatusFlags & 0x1f)) {
      return MAINMENU_CLOSED;
    }
    if (Pressed(QUJ_PAD_CIRCLE)) {
      gMenu.wardrobeState = HOBI_WARDROBE_ENTER_POSE;
      gMenu.wardrobeRequest = 0;
      if (kmwemGetPlayerMapID() == kRoomMap) {
        const int32_t x = kmwemGetPlayerGridX(), z = kmwemGetPlayerGridZ();
        const int32_t sector = qujPlayerGetDir8();
        // Cell 2, 2 facing direction 0 or one of its two neighbours, 1 and 7, as the eight
        // directions wrap round. Sleeping leaves the menu closed, so the menu flag is not set.
        if (x == 2 && z == 2 && (sector == 0 || sector == 1 || sector == 7)) {
          GxoPlaySE(0);
          qujPlayerStartSleep();
          return MAINMENU_CLOSED;
        }
        if (x == 5 && z == 2 && sector == 2) {
          GxoPlaySE(0);
          qujPlayerPlayMotion(1, 1);
          // The flag marks the menu as up and goes together with leaving the idle mode. Every way
          // out has to clear it through GxoReqClearMenuStatus.
          kmStatusFlags |= KM_STATUS_MENU;
          gMenu.pcRequest = 1;
          hobiMenuNetworkReset();
          kmhobiShowFieldInfo();
          return MAINMENU_ROOM;
        }
        // The facing does not matter here. The room mode is entered with the request set, so it
        // runs the wardrobe sequence instead of the list.
        if (x == 0 && z == 1) {
          GxoPlaySE(0);
          qujPlayerPlayMotion(1, 1);
          kmStatusFlags |= KM_STATUS_MENU;
          gMenu.wardrobeRequest = 1;
          gMenu.wardrobeState = HOBI_WARDROBE_ENTER_POSE;
          gMenu.frames = 0;
          return MAINMENU_ROOM;
        }
      }
      // any other circle goes on to the triangle test
    }
    if (!Pressed(QUJ_PAD_TRIANGLE)) return MAINMENU_CLOSED;
    GxoPlaySE(0);
    qujPlayerPlayMotion(1, 1);
    int32_t next = MAINMENU_ROOM;
    const int32_t map = kmwemGetPlayerMapID();
    if (map != kRoomMap) {
      gMenu.wardrobeRequest = 0;
      // The island and network conditions are taken once at the opening, so the rows disabled in
      // the list do not change if the connection does while the menu is up.
      gMenu.coopIslandAtOpening = map >= kCoopFirstMap && map <= kCoopLastMap;
      gMenu.lanAtOpening = (kmStatusFlags & KM_STATUS_LAN) != 0;
      next = MAINMENU_FIELD;
    }
    kmStatusFlags |= KM_STATUS_MENU;
    gMenu.wardrobeState = HOBI_WARDROBE_ENTER_POSE;
    ClearPageState();
    if (kmhobiGetMsgWinStat() != MSGWIN_NONE) kmhobiCloseMsgWin();
    qujPlayerStop();
    return next;
  }
  // The change into the pose mode resets the menu to its closed mode through Init. The request
  // that survives it brings the room mode back here, and the sequence goes on at the stored step.
  if (GxoGetMode() == KM_MODE_FIELD_POSE && gMenu.wardrobeRequest == 1) {
    kmStatusFlags |= KM_STATUS_MENU;
    return MAINMENU_ROOM;
  }
  return MAINMENU_CLOSED;
}

// ---- The steps both menus share; room selects the room's lists and differences. Each returns the
// menu mode of the next frame.

int32_t MenuMode(bool room) { return room ? MAINMENU_ROOM : MAINMENU_FIELD; }

void StepTo(int32_t step) {
  gMenu.step = step;
  gMenu.frames = 0;
}

int32_t StepOpenTop(bool room) {
  // Five calls pass before the list appears, the sixth opens it. The page step uses the same
  // delay, so one list is gone before the next is shown.
  if (gMenu.frames++ < 5) return MenuMode(room);
  if (room) {
    gMenu.topWin = OpenList(
        "入れ替え<n>持ち物<n>占い<n>あなたのカルテ<n>ステータス<n>守護天使<n>遊び<n>手帳<n>システム", 32, 32, -20);
  } else {
    gMenu.topWin = OpenList(
        "持ち物<n>占い<n>あなたのカルテ<n>ステータス<n>守護天使<n>遊び<n>手帳<n>ネットワーク<n>システム", 32, 40, -20);
    if (gMenu.coopIslandAtOpening) {
      // On a shared island this leaves belongings (0), play (5) and network (7). With the network
      // on at the opening, play goes too.
      for (int32_t row : {1, 2, 3, 4, 6, 8}) hobiDisableMenuWinItem(gMenu.topWin, row);
      if (gMenu.lanAtOpening) hobiDisableMenuWinItem(gMenu.topWin, 5);
    }
  }
  // Coming back from a page puts the cursor on the row that opened it; a fresh opening has 0 here.
  hobiSetMenuWinCursor(gMenu.topWin, gMenu.topSelection);
  // Init keeps this flag, so it has to be cleared at each opening or the new list would be taken
  // for a finished angel call and closed.
  gMenu.angelCalled[MenuMode(room)] = 0;
  if (room || !kmhobiIsFieldInfoShown()) kmhobiShowFieldInfo();
  kmhobiSetFieldInfoEnable(1);
  StepTo(MAINMENU_STEP_TOP);
  return MenuMode(room);
}

int32_t StepTop(bool room) {
  const int32_t mode = MenuMode(room);
  const int32_t angelRow = room ? 5 : 4;
  // The call has been started and the list is already gone. The room closes the menu on the next
  // frame; the field waits until no dialog is up.
  if (gMenu.angelCalled[mode]) {
    if (room || hobiGetDialogStat() == HOBI_DIALOG_NONE) return CloseMenu();
    return mode;
  }
  if (Pressed(QUJ_PAD_CIRCLE)) {
    const int32_t row = hobiGetMenuWinCursor(gMenu.topWin);
    // Just the field list has disabled rows, so just the field looks for them. A disabled row
    // gives the cancel sound and the list stays.
    if (!room) {
      int32_t disabled[kHobiMenuWinRows];
      const int32_t n = hobiGetMenuWinDisabled(gMenu.topWin, disabled);
      for (int32_t i = 0; i < n; i++) {
        if (disabled[i] == row) {
          GxoPlaySE(2);
          return mode;
        }
      }
    }
    GxoPlaySE(0);
    // A result of 0 means the call replaces the page. Any other result goes on and opens the angel
    // page like a normal row.
    if (row == angelRow && kmbixCallGuardAngel() == 0) {
      gMenu.angelCalled[mode] = 1;
      CloseList(gMenu.topWin);
      return mode;
    }
    // Status and notebook, each one row lower in the room, are shown with the field information
    // switched off. StepOpenTop switches it on again.
    if (row == (room ? 4 : 3) || row == (room ? 7 : 6)) kmhobiSetFieldInfoEnable(0);
    gMenu.topSelection = ClampEntry(row, 9);
    CloseList(gMenu.topWin);
    StepTo(MAINMENU_STEP_OPEN_PAGE);
  } else if (Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    CloseList(gMenu.topWin);
    return CloseMenu();
  }
  return mode;
}

int32_t StepOpenPage(bool room) {
  if (gMenu.frames++ < 5) return MenuMode(room);
  OpenHook(room ? kRoomBase : kFieldBase, gMenu.topSelection);
  // Asked after the open hook, which creates the list and sets its flag. The sub selection is 0 on
  // the first visit and the chosen row on the way back from a sub page.
  if (gMenu.playList == 1) hobiSetMenuWinCursor(hobiMenuPlayGetList(), gMenu.subSelection);
  if (room && gMenu.furnitureList == 1) hobiSetMenuWinCursor(gMenu.furnitureWin, gMenu.subSelection);
  StepTo(MAINMENU_STEP_PAGE);
  return MenuMode(room);
}

int32_t StepPage(bool room) {
  const int32_t base = room ? kRoomBase : kFieldBase;
  const int32_t r = UpdateHook(base, 9, gMenu.topSelection);
  // The list closes but its flag and the sub selection stay, because the sub step finds its page
  // by them.
  if (r == HOBI_PAGE_SUB) {
    CloseHook(base, 9, gMenu.topSelection);
    StepTo(MAINMENU_STEP_OPEN_SUB);
  } else if (r == HOBI_PAGE_BACK) {
    CloseHook(base, 9, gMenu.topSelection);
    // Leaving for the top list forgets the sub list and its row, while the top selection stays for
    // the cursor.
    gMenu.playList = 0;
    if (room) gMenu.furnitureList = 0;
    gMenu.subSelection = 0;
    StepTo(MAINMENU_STEP_OPEN_TOP);
  } else if (r == HOBI_PAGE_CLOSE) {
    // The close hook is not run on this way out, so a page that returns HOBI_PAGE_CLOSE has to
    // have closed its own windows.
    gMenu.frames = 0;
    gMenu.subSelection = 0;
    gMenu.itemList = gMenu.angelList = gMenu.playList = 0;
    if (room) gMenu.furnitureList = 0;
    gMenu.topSelection = 0;
    return CloseMenu();
  }
  return MenuMode(room);
}

int32_t StepOpenSub(bool room) {
  // The room waits five calls, the field three.
  if (gMenu.frames++ < (room ? 5 : 3)) return MenuMode(room);
  if (room && gMenu.furnitureList == 1) OpenHook(kFurnitureBase, ClampEntry(gMenu.subSelection, 8));
  if (gMenu.playList == 1) {
    hobiMenuBottleMailReset();
    OpenHook(kPlayBase, ClampEntry(gMenu.subSelection, 7));
  }
  StepTo(MAINMENU_STEP_SUB);
  return MenuMode(room);
}

int32_t StepSub(bool room) {
  if (room && gMenu.furnitureList == 1) {
    const int32_t entry = ClampEntry(gMenu.subSelection, 8);
    const int32_t r = UpdateHook(kFurnitureBase, 8, entry);
    if (r == HOBI_PAGE_BACK) {
      CloseHook(kFurnitureBase, 8, entry);
      // Goes back to opening the list page, not the top list; the furniture flag is still set, so
      // the list comes up with its cursor on this row.
      StepTo(MAINMENU_STEP_OPEN_PAGE);
    } else if (r == HOBI_PAGE_FURNITURE_CLOSE) {
      CloseHook(kFurnitureBase, 8, entry);
      gMenu.topSelection = gMenu.subSelection = 0;
      gMenu.furnitureList = 0;
      return CloseMenu();
    }
  }
  if (gMenu.playList == 1) {
    const int32_t entry = ClampEntry(gMenu.subSelection, 7);
    const int32_t r = UpdateHook(kPlayBase, 7, entry);
    if (r == HOBI_PAGE_BACK) {
      CloseHook(kPlayBase, 7, entry);
      StepTo(MAINMENU_STEP_OPEN_PAGE);
    } else if (r == HOBI_PAGE_SUB) {
      // The page asked for another sub page, so the open step runs again without a close hook.
      // Entry 3 starts the count at 3: in the field the hook runs on the next call, in the room
      // after two more waits.
      gMenu.step = MAINMENU_STEP_OPEN_SUB;
      gMenu.frames = entry == 3 ? 3 : 0;
    }
  }
  return MenuMode(room);
}

// The menu closed from outside: the running page, and the furniture or play page under it, close
// what they hold open, and so does the icon panel the play pages leave to their cross.
void CloseRunningPage() {
  // Has to run before the mode, step, selections and flags are cleared, as they tell which close
  // hook belongs to the open page. The opening steps need none, since their open hook has not run
  // yet.
  const bool room = gMenu.mode == MAINMENU_ROOM;
  if (gMenu.step == MAINMENU_STEP_PAGE) {
    CloseHook(room ? kRoomBase : kFieldBase, 9, ClampEntry(gMenu.topSelection, 9));
  } else if (gMenu.step == MAINMENU_STEP_SUB) {
    if (room && gMenu.furnitureList == 1) CloseHook(kFurnitureBase, 8, ClampEntry(gMenu.subSelection, 8));
    if (gMenu.playList == 1) CloseHook(kPlayBase, 7, ClampEntry(gMenu.subSelection, 7));
  }
  if (hobiGetIconPanelState()->open) hobiCloseIconPanel();
}

using StepHandler = int32_t (*)(bool room);
// In the order of the step enumeration. The check below catches a missing handler but not two in
// the wrong order.
constexpr StepHandler kMenuSteps[] = {StepOpenTop, StepTop, StepOpenPage, StepPage, StepOpenSub, StepSub};
static_assert(std::size(kMenuSteps) == MAINMENU_STEP_COUNT, "a handler for every menu step");

int32_t RunSteps(bool room) {
  // A step number out of range, which hobiMainMenuSetStep would accept, costs one frame and starts
  // again at the top list.
  if (gMenu.step < 0 || gMenu.step >= MAINMENU_STEP_COUNT) {
    gMenu.step = MAINMENU_STEP_OPEN_TOP;
    return MenuMode(room);
  }
  return kMenuSteps[gMenu.step](room);
}

int32_t hobiMainMenuField(int32_t mode) {
  (void)mode;
  return RunSteps(false);
}

int32_t hobiMainMenuRoom(int32_t mode) {
  (void)mode;
  // The wardrobe comes before the PC, and both before the list. Their requests are what keeps the
  // room's list from running while the mode is the same for all three.
  if (gMenu.wardrobeRequest) {
    kmhobiSetFieldInfoEnable(0);
    if ((kmStatusFlags & (KM_STATUS_FADE | KM_STATUS_EVENT)) || qujPlayerIsEventPending() == 1) return MAINMENU_ROOM;
    if (hobiMainMenuWardrobe() == 0) {
      gMenu.wardrobeRequest = 0;
      return MAINMENU_CLOSED;
    }
    return MAINMENU_ROOM;
  }
  if (gMenu.pcRequest) {
    // The PC page runs each frame until it returns -1; the menu then gives its status back and
    // closes without touching the list steps.
    if (hobiRoomPCPage() == -1) {
      gMenu.pcRequest = 0;
      GxoReqClearMenuStatus();
      kmhobiHideFieldInfo();
      return MAINMENU_CLOSED;
    }
    return MAINMENU_ROOM;
  }
  return RunSteps(true);
}

using ModeHandler = int32_t (*)(int32_t);
// Indexed by menu mode: closed, field, room. Each handler returns the mode for the next frame.
constexpr ModeHandler hobiMainMenuModeTable[3] = {hobiMainMenuIdle, hobiMainMenuField, hobiMainMenuRoom};

}  // namespace

// Init carries the wardrobe words over on purpose, so a fresh start has to clear the request here
// or an old one could resume the sequence.
void hobiMainMenuStartUp() {
  gMenu.wardrobeState = HOBI_WARDROBE_ENTER_POSE;
  gMenu.wardrobeRequest = 0;
}

void hobiMainMenuInit() {
  // the wardrobe sequence and the angel flags survive a mode change
  const uint8_t wardrobeRequest = gMenu.wardrobeRequest;
  const int16_t wardrobeState = gMenu.wardrobeState;
  const int32_t choice = gMenu.wardrobeChoice, item = gMenu.wardrobeItem;
  uint8_t angel[3];
  std::memcpy(angel, gMenu.angelCalled, sizeof angel);
  std::memset(&gMenu, 0, sizeof gMenu);
  // Zero is not the mark for a closed list, so the handles need their -1 after the memset.
  ClearWindows();
  gMenu.wardrobeRequest = wardrobeRequest;
  gMenu.wardrobeState = wardrobeState;
  gMenu.wardrobeChoice = choice;
  gMenu.wardrobeItem = item;
  std::memcpy(gMenu.angelCalled, angel, sizeof angel);
}

void hobiMainMenuUpdate() {
  // Tested before the pause, so a paused menu can still be closed from outside.
  if (gMenu.closeRequest == 1) {
    if (gMenu.closingCounter == 0) {
      // A page's panels are no menu windows: left to themselves they would stay on the screen with
      // nothing to take them down.
      if (gMenu.mode != MAINMENU_CLOSED) CloseRunningPage();
      // After the running page's own close hook, this takes down whatever lists remain;
      // ClearWindows then drops the handles, which no longer stand for anything.
      hobiCloseAllMenuWins();
      ClearWindows();
      kmhobiCloseCrossword();
      kmhobiCloseMemberListWin();
      kmhobiCloseNameCardWin();
      if (kmhobiGetItemWinStat() != HOBI_ITEMLIST_CLOSED) kmhobiCloseItemWin();
      if (hobiGetDialogStat() > HOBI_DIALOG_NONE) kmhobiCloseDialog();
      gMenu.wardrobeState = HOBI_WARDROBE_ENTER_POSE;
      gMenu.step = MAINMENU_STEP_OPEN_TOP;
      gMenu.mode = MAINMENU_CLOSED;
      gMenu.topSelection = gMenu.subSelection = 0;
      gMenu.itemList = gMenu.angelList = gMenu.playList = gMenu.furnitureList = 0;
      gMenu.wardrobeRequest = gMenu.pcRequest = 0;
      gMenu.lanAtOpening = gMenu.coopIslandAtOpening = 0;
      gMenu.systemStep = HOBI_SYSTEM_CHOOSING;
      ResetPages();
    }
    // The teardown happens on the first frame and the menu status is given back on the fifth, so
    // the rest of the game sees the menu as up until its windows have had time to go. The modes do
    // not run meanwhile.
    if (++gMenu.closingCounter > 4) {
      gMenu.closeRequest = 0;
      gMenu.closingCounter = 0;
      GxoReqClearMenuStatus();
    }
    return;
  }
  if (gMenu.paused) return;
  const int32_t mode = gMenu.mode >= 0 && gMenu.mode < 3 ? gMenu.mode : MAINMENU_CLOSED;
  // The handler's result overwrites the mode, so a mode set from inside a running page does not
  // last past this line.
  gMenu.mode = hobiMainMenuModeTable[mode](mode);
}

void hobiMainMenuTerm() {}

// Just leaves a request: the windows close in the next update, and a repeated call during the
// closing does not restart the count.
void kmhobiCloseMainMenu() { gMenu.closeRequest = 1; }
void kmhobiPauseMainMenu() { gMenu.paused = 1; }
void kmhobiResumeMainMenu() { gMenu.paused = 0; }

int32_t hobiMainMenuGetMode() { return gMenu.mode; }
int32_t hobiMainMenuGetStep() { return gMenu.step; }
int32_t hobiMainMenuGetTopSelection() { return gMenu.topSelection; }
int32_t hobiMainMenuGetTopWin() { return gMenu.topWin; }
int32_t hobiMainMenuGetSystemWin() { return gMenu.systemWin; }

int32_t hobiMainMenuIsCoopIsland() { return gMenu.coopIslandAtOpening; }
int32_t hobiMainMenuIsLanAtOpening() { return gMenu.lanAtOpening; }
void hobiMainMenuClearOpening() { gMenu.lanAtOpening = gMenu.coopIslandAtOpening = 0; }
// Zeroes the frame count too, so an opening step chosen this way waits its full delay.
void hobiMainMenuSetStep(int32_t step) { StepTo(step); }
void hobiMainMenuSetSubSelection(int32_t entry) { gMenu.subSelection = entry; }
// Closes no windows and leaves the mode and the status flag as they are; a caller that wants the
// menu gone has to see to those.
void hobiMainMenuClearChoices() {
  gMenu.step = MAINMENU_STEP_OPEN_TOP;
  gMenu.frames = 0;
  gMenu.topSelection = gMenu.subSelection = 0;
  gMenu.itemList = gMenu.angelList = gMenu.playList = gMenu.furnitureList = 0;
}
// Drops the PC request and closes the mode, but does not clear the menu status or hide the field
// information as the normal end in hobiMainMenuRoom does.
void hobiMainMenuLeavePC() {
  hobiMainMenuClearChoices();
  gMenu.mode = MAINMENU_CLOSED;
  gMenu.pcRequest = 0;
}
