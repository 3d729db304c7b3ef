// The debug start menu (see qujDebugMenu.h).
#include "game/modes/qujDebugMenu.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "game/field/qujCamera.h"
#include "game/field/qujField.h"
#include "game/field/qujMap.h"
#include "game/field/qujModeChange.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayer.h"
#include "game/field/qujSave.h"
#include "game/hobi/hobiString.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraNewGame.h"
#include "game/state/wemGame.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoSfx.h"
#include "gxo/kmMain.h"
#include "k5w/K5WMath.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformLog.h"
#include "platform/PlatformMain.h"
#include "platform/PlatformSavedata.h"

namespace {

// React and the frame task wrap their indices with these counts, so every lookup by map, mode,
// counter or stage stays between 0 and count - 1. A further menu line would need kRows raised, a
// case of its own in React and a y of its own in Draw, since the mark is placed by row number.
enum { kRows = 8, kMaps = 104, kModes = 17, kCounterKinds = 12, kCounterValues = 8, kStages = 24 };

// Indexed directly by menu.mode, which is also the value handed to qujChangeMode, so the order
// here has to follow the mode numbers.
constexpr const char* kModeNames[kModes] = {
    "タイトル",
    "マップ",
    "着替え",
    "マップエディター",
    "デバッグラウンジ",
    "スタートイベント",
    "ブラウザー",
    "キュージサンプル",
    "ホビサンプル",
    "ビックスサンプル",
    "ボラサンプル",
    "ウェムサンプル",
    "テズサンプル",
    "スタッフ",
    "リターン",
    "",
    "",
};

constexpr const char* kResidentNames[2] = {"通常", "全開放"};

struct CounterRow {
  const char* name;
  // -1 fills the places a counter does not use. The cursor can still stop on them and Draw shows
  // -1, but SetCounter ignores them.
  int32_t values[kCounterValues];
};

// The position of a row is also the counter number passed to kmwemSetPlayCounter, so rows must not
// be reordered. Rows 1 and 3 go through setters of their own; the play time entries are hours, the
// others plain counts.
constexpr CounterRow kCounters[kCounterKinds] = {
    {"起動回数", {1, 10, 20, 50, 100, 200, -1, -1}},
    {"通算プレイ時間", {5, 10, 20, 30, 50, 75, 100, 200}},
    {"失神回数", {10, 20, 30, 50, 75, 100, 200, -1}},
    {"歩数", {1000, 2000, 3000, 5000, 10000, 50000, 100000, -1}},
    {"ノックス会話数", {50, 100, 200, 500, 1000, 5000, 10000, -1}},
    {"NPC会話数", {50, 100, 200, 500, 1000, 5000, 10000, -1}},
    {"洞窟クリア数", {10, 20, 50, 100, 200, 300, 500, -1}},
    {"岩破壊数", {10, 50, 100, 200, 300, 500, 1000, -1}},
    {"ギャンブル勝", {10, 50, 100, 200, 300, 500, 1000, -1}},
    {"ギャンブル負", {10, 50, 100, 200, 300, 500, 1000, -1}},
    {"金魚", {10, 50, 100, 200, 300, 500, 1000, -1}},
    {"クイズ", {10, 50, 100, 200, 300, 400, 500, -1}},
};

// These two must stay equal to the positions of the play time and step rows in kCounters.
enum { kCounterPlayTime = 1, kCounterSteps = 3 };

// x of the "_" mark under each field of the time to set
constexpr float kTimeCursorX[5] = {110.0f, 140.0f, 180.0f, 220.0f, 250.0f};
constexpr const char* kTimeFormat = "○%4d年%2d月%2d日 %02d時%02d分";

// The one record behind the whole menu. Only the start-up hook clears it, so the choices survive
// leaving the menu and coming back.
QujDebugMenuState menu;
// --debug-start: START is taken on the menu's first frame.
bool autoStart = false;

// A --debug-start run over a save folder that holds the game's save loads it before the start, so a
// test run can begin on a map with a player of its own (a name, belongings); without a save the start
// is taken at once, as before.
enum class SaveLoad { kNotChecked, kLoading, kDone };
// Moves one way, from kNotChecked to kLoading to kDone, or straight to kDone without a save. That
// keeps the load from being requested more than once in a run.
SaveLoad saveLoad = SaveLoad::kNotChecked;

bool GameSaveExists() {
  // the savedata dialog's folder of the game (its game name and save number 0000) and its file
  const std::string file = PlatformSavedataRoot() + "/ZQPV482130000/REVO.BIN";
  // access gives 0 only for a file that exists and can be read, so an unreadable save counts as no
  // save and the start does not wait for it.
  return access(file.c_str(), R_OK) == 0;
}

// True once the start may be taken: no save to load, or its load has ended (a failed load leaves
// the new game's data).
bool SaveLoaded() {
  // The first call decides whether there is anything to load and requests it; later calls only
  // poll.
  if (saveLoad == SaveLoad::kNotChecked) {
    saveLoad = GameSaveExists() ? SaveLoad::kLoading : SaveLoad::kDone;
    if (saveLoad == SaveLoad::kLoading) qujLoadGame();
  }
  // Not an else branch: a load that is already over when first polled lets the start go ahead in
  // the same frame.
  if (saveLoad == SaveLoad::kLoading && !qujIsGameLoading()) {
    PlatformTrace("debug start save loaded %d\n", int(qujSaveGetResult()));
    saveLoad = SaveLoad::kDone;
  }
  return saveLoad == SaveLoad::kDone;
}

// Writes seven words, so out needs room for all of them. The day of the week goes last, at index
// 6, after the seconds.
void CopyClock(int32_t* out) {
  const wemGameTime* t = kmwemGetGameTime();
  const int32_t words[7] = {t->year, t->month, t->day, t->hour, t->minute, t->second, t->week};
  for (int i = 0; i < 7; i++) out[i] = words[i];
}

// Triangle raises the field under the cursor, the bound is tested, then cross lowers it.
void StepTimeField(bool up, bool down) {
  // With both buttons down the field is raised and then lowered, so month 5 goes to 6 and back to
  // 5. When the raise hits the bound the lowering is skipped: month 12 becomes 1 and stays there.
  int32_t* t = menu.timeToSet;
  const int32_t inc = up ? 1 : 0;
  switch (menu.timeCursor) {
    case 0:
      // the year stops at 2100 when raised; one standing at 2100 can still be lowered
      t[0] += inc;
      if (t[0] > 2100 || (t[0] == 2100 && up)) {
        t[0] = 2100;
      } else {
        if (down) t[0]--;
        // The year stops at 1900 instead of wrapping: 1901 lowered gives 1900, and 1900 lowered
        // gives 1899, which is put back to 1900.
        if (t[0] < 1901) t[0] = 1900;
      }
      break;
    case 1:
      t[1] += inc;
      if (t[1] == 13) {
        t[1] = 1;
      } else {
        if (down) t[1]--;
        if (t[1] == 0) t[1] = 12;
      }
      break;
    case 2: {
      // The wrap point depends on the year and month being set. In a month of 30 days, raising 30
      // gives 31, which equals days + 1 and becomes 1; lowering 1 gives 0, which becomes 30.
      const int32_t days = sceRtcGetDaysInMonth(t[0], t[1]);
      t[2] += inc;
      if (t[2] == days + 1) {
        t[2] = 1;
      } else {
        if (down) t[2]--;
        if (t[2] == 0) t[2] = days;
      }
      break;
    }
    case 3:
      t[3] += inc;
      if (t[3] == 24) {
        t[3] = 0;
      } else {
        if (down) t[3]--;
        // Hours and minutes start at 0, so the lower wrap is tested at -1, where months and days
        // test 0.
        if (t[3] == -1) t[3] = 23;
      }
      break;
    default:
      t[4] += inc;
      if (t[4] == 60) {
        t[4] = 0;
      } else {
        if (down) t[4]--;
        if (t[4] == -1) t[4] = 59;
      }
      break;
  }
}

void SetCounter() {
  const int32_t entry = kCounters[menu.counterKind].values[menu.counterValue];
  // An unused place in the row sets nothing, so -1 never reaches a counter.
  if (entry == -1) return;
  // Steps and total play time are not kept as numbered play counters here. The play time setter
  // takes seconds, so an entry of 5 hours is passed as 5 * 3600 = 18000.
  if (menu.counterKind == kCounterSteps)
    kmwemSetPlayerStep(entry);
  else if (menu.counterKind == kCounterPlayTime)
    kmwemSetTotalPlayTime(uint32_t(entry) * 3600u);
  else
    kmwemSetPlayCounter(menu.counterKind, entry);
}

// Handles the buttons for the line under the cursor. The frame moves the row first, so a direction
// pressed together with up or down already acts on the new line.
void React(uint32_t pressed) {
  const bool left = pressed & QUJ_PAD_LEFT, right = pressed & QUJ_PAD_RIGHT;
  const bool circle = pressed & QUJ_PAD_CIRCLE, cross = pressed & QUJ_PAD_CROSS;
  const bool triangle = pressed & QUJ_PAD_TRIANGLE, square = pressed & QUJ_PAD_SQUARE;
  const bool l = pressed & QUJ_PAD_L, r = pressed & QUJ_PAD_R;
  switch (menu.row) {
    case 0:
      // Adding kMaps - 1 before the remainder steps back without going negative: from map 0 it
      // gives 103 % 104 = 103.
      if (left) menu.map = (menu.map + kMaps - 1) % kMaps;
      if (right) menu.map = (menu.map + 1) % kMaps;
      break;
    case 1:
      if (left) menu.mode = (menu.mode + kModes - 1) % kModes;
      if (right) menu.mode = (menu.mode + 1) % kModes;
      // Tests the mode after the left or right step above, so the music switch works only while
      // the field mode is the one shown.
      if (menu.mode == KM_MODE_FIELD && triangle) GxoSetMusicFlag(GxoGetMusicFlag() ? 0 : 1);
      break;
    case 2:
      if (left) menu.money -= 1000;
      if (right) menu.money += 1000;
      break;
    case 3:
      if (left) menu.item--;
      if (right) menu.item++;
      if (circle) kmwemAddPlayerItem(menu.item, 1);
      if (cross) kmwemDelPlayerItem(menu.item, 1);
      if (r) kmwemAddPlayerItem(menu.item, 1);
      if (l) kmwemDelPlayerItem(menu.item, 1);
      break;
    case 4:
      if (left || right) {
        // With two states, left and right both flip the switch, and it takes effect at once rather
        // than on START.
        menu.residents = (menu.residents + 1) % 2;
        kmvoraSetDebugMode(menu.residents);
      }
      break;
    case 5:
      if (right) menu.stage = (menu.stage + 1) % kStages;
      if (left) menu.stage = (menu.stage + kStages - 1) % kStages;
      // Circle opens every stage up to the selected one. With stage 4, shown as 5, it sets flags 0
      // to 4.
      if (circle)
        for (int32_t n = 0; n <= menu.stage; n++) {
          kmwemSetStatuePresentFlag(n);
          kmwemSetStatueFlag(n);
        }
      // Cross closes the selected stage and all after it. With stage 4 it clears flags 4 to 23 and
      // leaves 0 to 3 as they were.
      if (cross)
        for (int32_t n = menu.stage; n < kStages; n++) {
          kmwemClearStatuePresentFlag(n);
          kmwemClearStatueFlag(n);
        }
      break;
    case 6:
      if (left) menu.counterKind = (menu.counterKind + kCounterKinds - 1) % kCounterKinds;
      if (right) menu.counterKind = (menu.counterKind + 1) % kCounterKinds;
      // Triangle and cross only choose the value to set; the game's counter stays unchanged until
      // circle calls SetCounter.
      if (triangle) menu.counterValue = (menu.counterValue + kCounterValues - 1) % kCounterValues;
      if (cross) menu.counterValue = (menu.counterValue + 1) % kCounterValues;
      if (circle) SetCounter();
      break;
    default:
      if (l) menu.timeCursor--;
      if (r) menu.timeCursor++;
      // The time cursor stops at both ends instead of wrapping, which also keeps it a valid index
      // into kTimeCursorX.
      if (menu.timeCursor < 0) menu.timeCursor = 0;
      if (menu.timeCursor > 4) menu.timeCursor = 4;
      if (triangle || cross) StepTimeField(triangle, cross);
      if (square) menu.setTime ^= 1;
      break;
  }
}

// Reads only the first five words, so both the seven-word clocks and the five-word start date can
// be passed.
void DrawTime(const int32_t* t, float y) { kmhobiPrintfXY(kTimeFormat, 72.0f, y, t[0], t[1], t[2], t[3], t[4]); }

void Draw() {
  // Lines stand 12 apart from y 30, so row 6 puts the mark at 30 + 72 = 102, the y of the counter
  // line. The y values below must keep this spacing.
  kmhobiPrintfXY("●", 60.0f, 30.0 + 12.0 * menu.row);
  const char* mapName = qujGetMapName(menu.map);
  kmhobiPrintfXY("　地形(%03d) %s %d(%d)", 72.0f, 30.0, qujGetMapFileNo(menu.map), mapName ? mapName : "", menu.map,
                 qujIsValidMap(menu.map));
  const char* modeName = qujDebugMenuGetModeName(menu.mode);
  if (menu.mode == KM_MODE_FIELD)
    kmhobiPrintfXY(GxoGetMusicFlag() ? "　モード　%s　BGMあり　△ボタン" : "　モード　%s　BGMなし　△ボタン", 72.0f, 42.0,
                   modeName);
  else
    kmhobiPrintfXY("　モード　%s", 72.0f, 42.0, modeName);
  kmhobiPrintfXY("　お金　　%dz", 72.0f, 54.0, menu.money);
  const char* itemName = kmwemGetItemDataName(menu.item);
  kmhobiPrintfXY("　%s　%d個　(%d)", 72.0f, 66.0, itemName ? itemName : "", kmwemCountPlayerItem(menu.item), menu.item);
  kmhobiPrintfXY("　ＮＰＣ　%s", 72.0f, 78.0, kResidentNames[menu.residents & 1]);
  kmhobiPrintfXY("　AREA OPEN　段階%d　開放状態(%d)", 72.0f, 90.0, menu.stage + 1, kmwemGetStatueFlag(menu.stage));
  // Each branch shows the game's present value first and the entry that circle would set in
  // brackets. The play time is divided by 3600 to match the hours of the table.
  const int32_t entry = kCounters[menu.counterKind].values[menu.counterValue];
  const char* counterName = kCounters[menu.counterKind].name;
  if (menu.counterKind == kCounterPlayTime)
    kmhobiPrintfXY("　NOXFLAG操作:%s=%d セット(%d)", 72.0f, 102.0, counterName,
                   int32_t(kmwemGetTotalPlayTime() / 3600u), entry);
  else if (menu.counterKind == kCounterSteps)
    kmhobiPrintfXY("　NOXFLAG操作:%s=%d セット(%d)", 72.0f, 102.0, counterName, kmwemGetPlayerStep(), entry);
  else
    kmhobiPrintfXY("　NOXFLAG:%s=%d セット(%d)", 72.0f, 102.0, counterName, kmwemGetPlayCounter(menu.counterKind),
                   entry);
  kmhobiPrintfXY("　日付操作", 72.0f, 114.0);
  const char* uid = kmvoraGetUidString();
  kmhobiPrintfXY("　　UID:%s", 72.0f, 130.0, uid ? uid : "");
  if (menu.row == 6) {
    kmhobiPrintfXY("NOXFLAG操作方法", 72.0f, 150.0);
    kmhobiPrintfXY("（左右で項目変更・△×でセット値変更・○でセット）", 72.0f, 162.0);
  }
  kmhobiPrintfXY("現在のゲーム時刻", 72.0f, 174.0);
  DrawTime(menu.timeShown, 186.0f);
  kmhobiPrintfXY("ゲームをはじめた日時", 72.0f, 198.0);
  const wemDateTime* start = kmwemGetDiaryStartDay();
  const int32_t startWords[5] = {start->year, start->month, start->day, start->hour, start->minute};
  DrawTime(startWords, 210.0f);
  if (menu.setTime == 1) {
    kmhobiPrintfXY("設定するゲーム時刻：有効（切り替えは□ボタン）", 72.0f, 222.0);
    DrawTime(menu.timeToSet, 234.0f);
    kmhobiPrintfXY("時刻変更：ＬＲでカーソル移動＋△×ボタンで変更", 72.0f, 258.0);
    // Drawn at the same y as the time to set, so the mark lies under the digits of the chosen
    // field.
    kmhobiPrintfXY("_", kTimeCursorX[menu.timeCursor], 234.0);
  } else {
    kmhobiPrintfXY("設定するゲーム時刻：無効（切り替えは□ボタン）", 72.0f, 222.0);
  }
}

}  // namespace

const QujDebugMenuState* qujDebugMenuGetState() { return &menu; }

// Out-of-range arguments give the same -1 as an unused place, so a caller can walk a row without
// knowing its length.
int32_t qujDebugMenuGetCounterEntry(int32_t kind, int32_t value) {
  if (kind < 0 || kind >= kCounterKinds || value < 0 || value >= kCounterValues) return -1;
  return kCounters[kind].values[value];
}

const char* qujDebugMenuGetCounterName(int32_t kind) {
  return kind >= 0 && kind < kCounterKinds ? kCounters[kind].name : "";
}

const char* qujDebugMenuGetModeName(int32_t mode) { return mode >= 0 && mode < kModes ? kModeNames[mode] : ""; }

void qujDebugMenuStartUp() {
  // once a program: the record starts empty (the frame count and the time to set included)
  menu = QujDebugMenuState{};
  menu.row = 0;
  menu.map = 1;
  menu.mode = KM_MODE_FIELD;
  menu.money = 100000;
  menu.counterKind = 0;
  menu.counterValue = 0;
  menu.timeCursor = 0;
  autoStart = false;
  saveLoad = SaveLoad::kNotChecked;
  // The test entry: the program starts in this menu instead of its usual start mode.
  const PlatformOptions& options = PlatformGetOptions();
  // A negative map number skips this block. The checks below end the program with a message before
  // the menu is shown, instead of failing later inside the field.
  if (options.debugStartMap >= 0) {
    // maps 3 and 5 are the scenes the title starts (the continue's and the new game's), not fields
    if (options.debugStartMap == 3 || options.debugStartMap == 5)
      PlatformExitWithMessage(2, "option '--debug-start': map %d cannot be started (it is the %s scene, not a field)",
                              options.debugStartMap, options.debugStartMap == 3 ? "continue's" : "new game's");
    if (!qujIsValidMap(options.debugStartMap))
      PlatformExitWithMessage(2, "option '--debug-start': map %d cannot be started (no such map on the island)",
                              options.debugStartMap);
    // a map whose ground model the disc lacks would start an empty field
    const QUJMAPINFO* row = qujGetMapInfo(options.debugStartMap);
    // A map without an info row leaves ground null, which gives an empty path and is caught by the
    // same test as a missing model file.
    const QUJMODELINFO* ground = row != nullptr ? qujGetModelInfo(row->terrain) : nullptr;
    char path[256];
    std::snprintf(path, sizeof path, "%s%s", ground != nullptr ? ground->folder : "",
                  ground != nullptr ? ground->model : "");
    if (ground == nullptr || GxoGetFileSize(path) <= 0)
      PlatformExitWithMessage(2, "option '--debug-start': map %d cannot be started (the disc has no %s)",
                              options.debugStartMap, path);
    menu.map = options.debugStartMap;
    autoStart = true;
  }
  // Without either option the start mode stays as it was and the menu is not entered at start-up.
  if (options.debugMenu || autoStart) kmStartMode = KM_MODE_DEBUGMENU;
}

void qujDebugMenuTaskInit() {
  kmwemEmuPlayDataEnter();
  // Every visit begins with the hand-set time switched off, so START leaves the clock alone unless
  // square is pressed again.
  menu.setTime = 0;
}

void qujDebugMenuTaskFrame() {
  // The frame count is never reset, so the time to set is filled from the game clock once per
  // program run. Later visits keep the fields as they were last edited.
  if (menu.frameCount == 0) CopyClock(menu.timeToSet);
  CopyClock(menu.timeShown);
  menu.frameCount++;
  const uint32_t pressed = qujPadState.pressed[0];
  if (pressed & QUJ_PAD_UP)
    menu.row = (menu.row + kRows - 1) % kRows;
  else if (pressed & QUJ_PAD_DOWN)
    menu.row = (menu.row + 1) % kRows;
  // Reacting before drawing shows a change in the frame it is made, and START below already uses
  // the changed values.
  React(pressed);
  Draw();
  // SaveLoaded is asked only on an automatic start, so a plain menu run never loads the save.
  // While the load runs, the menu goes on reacting and drawing.
  if ((pressed & QUJ_PAD_START) || (autoStart && SaveLoaded())) {
    // Cleared before the start, so an automatic start is tried once and a refused map leaves the
    // menu usable by hand.
    autoStart = false;
    qujDebugMenuStart();
  }
}

void qujDebugMenuTaskExit() {}

int32_t qujDebugMenuStart() {
  qujPlayerClearLoaded();
  // Returns before money, clock or mode are touched, so after a refusal the menu simply carries
  // on.
  if (!qujIsValidMap(menu.map)) {
    GxoPrintf("Invalid Map.\n");
    return 0;
  }
  kmwemSetPlayerMoney(menu.money);
  // the next field entry builds this map (the start cell follows below)
  qujChangeField(-1, menu.map, -1, -1, -1, -1, -1, -1, -1.0f, 0);
  // The clock on show is handed over before kmwemSetGameTime replaces it. The new time takes year
  // to minute from the menu, with the seconds set to 0.
  if (menu.setTime == 1) {
    const int32_t* s = menu.timeShown;
    const wemDateTime shown = {s[0], s[1], s[2], s[3], s[4], s[5], s[6]};
    kmwemGetSavePlayDataEmu(&shown);
    const int32_t* t = menu.timeToSet;
    kmwemSetGameTime(t[0], t[1], t[2], t[3], t[4], 0);
    kmwemUpdateGameTime();
    kmwemExitLoadGame();
  }
  qujChangeMode(menu.mode, QUJ_MODE_CHANGE_RESET);
  // The camera is set up only for the field mode; the start cell below is set whatever the mode.
  if (menu.mode == KM_MODE_FIELD) qujCameraSetTypeTarget(0, -1);
  // Maps 99 to 103 start the player at cell (3, 0), all others at (13, 13).
  if (menu.map >= 99 && menu.map <= 103)
    qujPlayerSetStartCell(3, 0);
  else
    qujPlayerSetStartCell(13, 13);
  return 1;
}
