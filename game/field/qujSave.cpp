// The save files and the save task (see qujSave.h): the save blocks packed and applied, the load, save
// and delete requests through the savedata dialog, and their results.
#include "game/field/qujSave.h"

#include <cstring>

#include "game/field/qujFieldItem.h"
#include "game/field/qujIni.h"
#include "game/field/qujScreenFx.h"
#include "game/field/qujSeason.h"
#include "game/state/bixSaveData.h"
#include "game/state/hobiBottleMail.h"
#include "game/state/hobiSmallData.h"
#include "game/state/qujCrossword.h"
#include "game/state/tezRoom.h"
#include "game/state/voraBrowserData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraFortuneData.h"
#include "game/state/voraJigsawData.h"
#include "game/state/voraPsyData.h"
#include "game/state/voraSaveBlock.h"
#include "game/state/wemBonusJigsaw.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoSaveData.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoSystem.h"
#include "gxo/kmMain.h"
#include "platform/PlatformKernel.h"
#include "platform/PlatformLog.h"
#include "platform/PlatformSavedata.h"

namespace {

// The field items' setter reports whether it took the block; the table's setters return nothing.
void SetFieldItem(const void* data, int32_t size) { qujSetSaveFieldItem(data, size); }

}  // namespace

// Row order is the file layout: a block starts at the sum of the sizes above it, so tezfurniture
// lies at 200, tezcloth at 232 and voraeventflag at 260. The file holds no names or offsets, and a
// load is checked by its total size alone. Swapping two rows would keep the total and still hand
// old files' bytes to the wrong setters.
constexpr kmSaveBlock kmSaveBlockTable[QUJ_SAVE_BLOCK_COUNT + 1] = {
    {"tezfielditem", 200, 0, qujGetSaveFieldItem, SetFieldItem},
    {"tezfurniture", 32, 0, kmqujGetSaveFurniture, kmqujSetSaveFurniture},
    {"tezcloth", 16, 0, kmqujGetSaveCloth, kmqujSetSaveCloth},
    {"tezplayerinfo", 12, 0, kmtezGetSavePlayerInfo, kmtezSetSavePlayerInfo},
    {"voraeventflag", 4220, 0, kmvoraGetEventFlagData, kmvoraSetEventFlagData},
    {"vorafortunedata", 17006, 0, kmvoraGetFortuneData, kmvoraSetFortuneData},
    {"vorapsydata", 8296, 0, kmvoraGetPsyData, kmvoraSetPsyData},
    {"vorajigsawdata", 2760, 0, kmvoraGetJigsawData, kmvoraSetJigsawData},
    {"vorabrowser", 50784, 0, kmvoraGetBrowserData, kmvoraSetBrowserData},
    {"voranpc", 7040, 0, kmvoraGetNPCData, kmvoraSetNPCData},
    {"wemgamedata", 112, 0, kmwemGetSaveGameData, kmwemSetSaveGameData},
    {"wemplaydata", 57480, 0, kmwemGetSavePlayData, kmwemSetSavePlayData},
    {"wemplayerdata", 368, 0, kmwemGetSavePlayerData, kmwemSetSavePlayerData},
    {"wemplayerItem", 1600, 0, kmwemGetSavePlayerItem, kmwemSetSavePlayerItem},
    {"wemplayerItemHidden", 1600, 0, kmwemGetSavePlayerItemHidden, kmwemSetSavePlayerItemHidden},
    {"bixsavedata", 1312, 0, kmbixGetSaveData, kmbixSetSaveData},
    {"hobicwsavedata", 580, 0, kmhobiGetSaveCrossAnswer, kmhobiSetSaveCrossAnswer},
    {"hobinetcwsavedata", 580, 0, kmhobiGetSaveNetCrossAnswer, kmhobiSetSaveNetCrossAnswer},
    {"hobibmsavedata", 25348, 0, kmhobiGetSaveBMData, kmhobiSetSaveBMData},
    {"hobibmrsavedata", 25348, 0, kmhobiGetSaveBMRData, kmhobiSetSaveBMRData},
    {"hobincsavedata", 212, 0, kmhobiGetSaveNameCard, kmhobiSetSaveNameCard},
    {"hobincbsavedata", 21204, 0, kmhobiGetSaveNCBData, kmhobiSetSaveNCBData},
    {"hobinnpsavedata", 366, 0, kmhobiGetSaveNewsPaper, kmhobiSetSaveNewsPaper},
    {"hobispsavedata", 96, 0, kmhobiGetSaveStarPanel, kmhobiSetSaveStarPanel},
    {"hobibldhtnsavedata", 1, 0, kmhobiGetSaveBloodHatena, kmhobiSetSaveBloodHatena},
    {"hobibrwcousavedata", 1, 0, kmhobiGetSaveBrowserCOU, kmhobiSetSaveBrowserCOU},
    {"hobidummydata", 32, 0, kmhobiGetSaveDummy, kmhobiSetSaveDummy},
    {"", 0, 0, nullptr, nullptr},
};

// The same layout with a single row, so Assemble and Apply can serve both files.
constexpr kmSaveBlock kmSaveBlockBJ[2] = {
    {"bjsavedata", QUJ_SAVE_JIGSAW_SIZE, 0, kmwemGetSaveBonusJigsaw, kmwemSetSaveBonusJigsaw},
    {"", 0, 0, nullptr, nullptr},
};

namespace {

// Stops at the row with the empty name, as Assemble and Apply do; being constexpr, it lets the
// sums be checked while compiling.
constexpr int32_t TableSize(const kmSaveBlock* table) {
  int32_t n = 0;
  for (const kmSaveBlock* row = table; row->name[0] != 0; ++row) n += row->size;
  return n;
}
// The work buffer has exactly this size and Assemble does no bounds check of its own, so a changed
// row size must stop the build here.
static_assert(TableSize(kmSaveBlockTable) == QUJ_SAVE_GAME_SIZE, "REVO.BIN is 226,606 bytes");
static_assert(TableSize(kmSaveBlockBJ) == QUJ_SAVE_JIGSAW_SIZE, "KMBJ.BIN is 71,852 bytes");

// Indexed by qujSaveFileID, which is also the dialog slot and the index into save.load and
// kComplete.
const char* const kFileNames[3] = {"REVO.BIN", "KMCW.BIN", "KMBJ.BIN"};

// One buffer serves the saves and loads of all three files. It is sized for the game, the largest,
// and each use overwrites what the last one left.
uint8_t qujSaveWorkBuf[QUJ_SAVE_GAME_SIZE];

// pending is set only once the dialog has accepted the load. counter is the number of task frames
// since then and stops at 10.
struct LoadSlot {
  uint8_t pending;
  int32_t counter;
};

struct SaveModule {
  LoadSlot load[3];  // game, crossword, bonus jigsaw
  // Frames since an accepted save or delete dimmed the screen, stopping at 10; -1 when there is no
  // such dimming to take away. Loads use their own slot's counter instead.
  int32_t dimCounter = -1;
  int32_t crossLoadResult;
  // A result of our own that stands for the dialog's while set: an operation the dialog refused to
  // start, or a game load refused for its size.
  uint8_t hasOwnResult;
  // Read only while hasOwnResult is set, so a stale value here does no harm.
  int32_t ownResult;
  // the request machine
  int32_t state = QUJ_SAVEREQ_IDLE, kind = -1, keepClosed = -1, frames = 0;
};

SaveModule save;

// Forgets pending loads without applying them. The last result is left alone, so it can still be
// read afterwards.
void ResetLoads() {
  for (LoadSlot& l : save.load) l = LoadSlot{};
  save.dimCounter = -1;
}

void ResetRequest() {
  save.state = QUJ_SAVEREQ_IDLE;
  save.kind = -1;
  save.keepClosed = -1;
  save.frames = 0;
}

// Starts the dialog for an operation. A start the dialog refuses (another dialog runs) is dropped
// and reads as an error from now on; a started one reads the dialog's own result.
bool Start(int32_t mode, int32_t slot) {
  // A non-zero return means the dialog did not start. The callers then return before they dim the
  // screen or mark a load pending, so nothing waits for an end that never comes.
  const int32_t r = GxoStartSaveData(mode, 0, slot);
  if (r != 0) {
    GxoPrintf("[QUJ SAVE] start refused. mode %d ret %d\n", int(mode), int(r));
    save.hasOwnResult = 1;
    save.ownResult = GXO_UTIL_STAT_ERROR;
    return false;
  }
  // Without this, an earlier refusal or broken file would keep hiding the result of the operation
  // now running.
  save.hasOwnResult = 0;
  return true;
}

// Copies every block of a table into the work buffer; a getter whose size differs from its row ends
// the program (the tables and the records are fixed when the program is built).
int32_t Assemble(const kmSaveBlock* table) {
  int32_t at = 0;
  for (const kmSaveBlock* row = table; row->name[0] != 0; ++row) {
    int32_t size = 0;
    const void* data = row->get(&size);
    // Checked before the copy, since one block of another size would shift every block after it.
    if (size != row->size) {
      GxoPrintf("[QUJ SAVE] ERROR. %s %d %d \n ", row->name, int(size), int(row->size));
      PlatformExitProcess(1);
    }
    std::memcpy(qujSaveWorkBuf + at, data, size_t(size));
    at += size;
  }
  return at;
}

// Mirrors Assemble: each setter gets a pointer into data at its row's offset. Nothing is measured
// here, so data must hold the sum of the table's sizes.
void Apply(const kmSaveBlock* table, const uint8_t* data) {
  int32_t at = 0;
  for (const kmSaveBlock* row = table; row->name[0] != 0; ++row) {
    row->set(data + at, row->size);
    at += row->size;
  }
}

// The slot picks both the file name and the dialog slot. The bytes must already be in the work
// buffer. The dim counter starts only after an accepted start, which lets the task remove the
// dimming later.
void WriteFile(int32_t slot, int32_t size) {
  GxoPrintf("save size %d\n", int(size));
  GxoSetSaveFileName(slot, kFileNames[slot]);
  if (const int32_t r = GxoSetSaveData(qujSaveWorkBuf, size); r != 1) GxoPrintf("[SAVE] ERROR!! ret %d\n", int(r));
  if (!Start(kSceSavedataSave, slot)) return;
  save.dimCounter = 0;
  qujDimScreen(1);
}

// The size and file name are set before the dialog starts. The slot is marked pending last, so a
// refused load stays at 0 and its completion never runs.
void RequestLoad(int32_t which, const char* first, const char* last, int32_t size, int32_t mode, bool dim) {
  GxoPrintf("%s", first);
  GxoSetSaveDataBufSize(size);
  GxoSetSaveFileName(which, kFileNames[which]);
  if (!Start(mode, which)) return;
  if (dim) qujDimScreen(1);
  GxoPrintf("utilsys %d\n", int(GxoGetUtilType()));
  GxoPrintf("%s", last);
  save.load[which].pending = 1;
  save.load[which].counter = 0;
}

void CompleteGame() {
  std::memset(qujSaveWorkBuf, 0, sizeof qujSaveWorkBuf);
  GxoPrintf("展開!!\n");
  // The size the dialog reports is what gets checked, not the size of the buffer, so a file that
  // is too short or too long is noticed.
  const int32_t loaded = GxoGetSaveDataSize();
  if (const int32_t r = GxoGetSaveData(qujSaveWorkBuf, QUJ_SAVE_GAME_SIZE); r != 1)
    GxoPrintf("[LOAD]ERROR!! ret %d\n", int(r));
  if (!qujSaveApplyGame(qujSaveWorkBuf, loaded)) {
    // The dialog itself reported success, so its result must be covered for qujSaveGetResult to
    // return -16.
    save.hasOwnResult = 1;
    save.ownResult = QUJ_SAVE_ERR_BROKEN;
  }
}

void CompleteCross() {
  std::memset(qujSaveWorkBuf, 0, QUJ_SAVE_CROSS_SIZE);
  GxoPrintf("CW展開!!\n");
  if (const int32_t r = GxoGetSaveData(qujSaveWorkBuf, QUJ_SAVE_CROSS_SIZE); r != 1)
    GxoPrintf("[CW LOAD]ERROR!! ret %d\n", int(r));
  // The stored crossword decides by the reported size whether it takes the data; its answer is
  // kept for qujGetCrossLoadResult.
  save.crossLoadResult = kmqujSetSaveCW(qujSaveWorkBuf, GxoGetSaveDataSize());
  save.load[QUJ_SAVE_FILE_CROSS].pending = 0;
  qujCrossData stored;
  kmqujGetNetCrossData(&stored);
  GxoPrintf("CW -----\n");
  GxoPrintf("size %d\n", int(stored.side));
  // The precision limits the print to the array, so a text that fills it without a terminating
  // zero is not read past its end.
  GxoPrintf("theme_str %.*s\n", int(sizeof stored.cross), stored.cross);
  GxoPrintf("cmnt_str  %.*s\n", int(sizeof stored.crossCome), stored.crossCome);
}

void CompleteJigsaw() {
  std::memset(qujSaveWorkBuf, 0, QUJ_SAVE_JIGSAW_SIZE);
  GxoPrintf("BJ展開!!\n");
  if (const int32_t r = GxoGetSaveData(qujSaveWorkBuf, QUJ_SAVE_JIGSAW_SIZE); r != 1)
    GxoPrintf("[BJ LOAD]ERROR!! ret %d\n", int(r));
  Apply(kmSaveBlockBJ, qujSaveWorkBuf);
  GxoPrintf("BJ -----\n");
}

// An iris wipe centred on the 480 by 272 screen, taking 30 frames; close 1 shuts the screen and 0
// opens it.
void Wipe(int32_t close) {
  float black[4];
  qujGetPresetColor(black, 0);
  qujWipeStart(black, close, 240.0f, 136.0f, 30.0f);
}

// Advances a request one state at a time: CLOSING waits for the wipe and starts the operation,
// STARTED counts two frames, RUNNING waits for the dialog, OPENING waits for the second wipe. The
// way back to IDLE goes through ResetRequest, after KM_STATUS_EVENT is released.
void RequestFrame() {
  switch (save.state) {
    case QUJ_SAVEREQ_CLOSING:
      // The wipe clears this flag when it has finished; until then the field is still visible and
      // the 3D scene must keep drawing.
      if (kmStatusFlags & KM_STATUS_FADE) return;
      GxoStopAllSE();
      kmDraw3DScene = 0;
      // Done before the operation starts: its own qujDimScreen(1) then finds this sprite and keeps
      // it fully opaque instead of making one at 0.8.
      qujDimScreenAlpha(1, 1.0f);
      if (save.kind == 0)
        qujSaveGame();
      else
        qujDeleteSaveData();
      save.frames = 0;
      save.state = QUJ_SAVEREQ_STARTED;
      return;
    case QUJ_SAVEREQ_STARTED:
      // Leaves the dialog two frames to become active; polled sooner, a dialog type of none could
      // be taken for the end of the operation.
      if (++save.frames >= 2) save.state = QUJ_SAVEREQ_RUNNING;
      return;
    case QUJ_SAVEREQ_RUNNING:
      if (GxoGetUtilType() != GXO_UTIL_NONE) return;
      kmDraw3DScene = 1;
      // Only a success may leave the screen closed. A cancelled or failed operation opens it again
      // even with keepClosed, so the player returns to the field.
      if (save.keepClosed != 0 && qujSaveGetResult() == GXO_UTIL_STAT_SUCCESS) {
        GxoSetSoundFlag(1);
        kmStatusFlags &= ~KM_STATUS_EVENT;
        ResetRequest();
        return;
      }
      // The dimming is already gone by now: the task frame removes it under the same dialog test
      // before it calls this function.
      Wipe(0);
      save.state = QUJ_SAVEREQ_OPENING;
      return;
    case QUJ_SAVEREQ_OPENING:
      // Sound, music and ambience come back only when the screen is fully open, and the event flag
      // is released last.
      if (kmStatusFlags & KM_STATUS_FADE) return;
      GxoSetSoundFlag(1);
      qujStartAreaMusic();
      qujAmbienceEnable(1);
      kmStatusFlags &= ~KM_STATUS_EVENT;
      ResetRequest();
      return;
    default: return;
  }
}

}  // namespace

int32_t qujSaveApplyGame(const void* data, int32_t size) {
  // The test comes before the first setter, so a refused file leaves the game state whole rather
  // than half replaced.
  if (size != QUJ_SAVE_GAME_SIZE) {
    GxoPrintf("[QUJ LOAD] ERROR. REVO.BIN %d %d\n", int(size), int(QUJ_SAVE_GAME_SIZE));
    return 0;
  }
  Apply(kmSaveBlockTable, static_cast<const uint8_t*>(data));
  return 1;
}

void qujSaveGame() {
  // Clears what an earlier load or save left in the shared buffer before the blocks are packed.
  std::memset(qujSaveWorkBuf, 0, sizeof qujSaveWorkBuf);
  WriteFile(QUJ_SAVE_FILE_GAME, Assemble(kmSaveBlockTable));
}

// The crossword is a single block outside the tables, so its size check and copy are written out
// here in the way Assemble does them.
void qujSaveCrossData() {
  std::memset(qujSaveWorkBuf, 0, QUJ_SAVE_CROSS_SIZE);
  int32_t size = 0;
  const void* data = kmqujGetSaveCW(&size);
  if (size != QUJ_SAVE_CROSS_SIZE) {
    GxoPrintf("[QUJ SAVE] ERROR. %s %d %d \n ", "cwsavedata", int(size), int(QUJ_SAVE_CROSS_SIZE));
    PlatformExitProcess(1);
  }
  std::memcpy(qujSaveWorkBuf, data, QUJ_SAVE_CROSS_SIZE);
  WriteFile(QUJ_SAVE_FILE_CROSS, QUJ_SAVE_CROSS_SIZE);
}

void qujSaveBonusJigsaw() {
  std::memset(qujSaveWorkBuf, 0, QUJ_SAVE_JIGSAW_SIZE);
  WriteFile(QUJ_SAVE_FILE_JIGSAW, Assemble(kmSaveBlockBJ));
}

// Needs no packed data, only the file's name and size. It shares the dim counter with the saves,
// so the task undims the screen in the same way.
void qujDeleteSaveData() {
  GxoSetSaveDataBufSize(QUJ_SAVE_GAME_SIZE);
  GxoSetSaveFileName(QUJ_SAVE_FILE_GAME, kFileNames[QUJ_SAVE_FILE_GAME]);
  if (!Start(kSceSavedataDelete, QUJ_SAVE_FILE_GAME)) return;
  GxoPrintf("utilsys %d\n", int(GxoGetUtilType()));
  save.dimCounter = 0;
  qujDimScreen(1);
}

void qujLoadGame() {
  RequestLoad(QUJ_SAVE_FILE_GAME, "LOAD DATA!\n", "Flag ON!!!!!!!!!!!!!!!!!\n", QUJ_SAVE_GAME_SIZE, kSceSavedataLoad,
              true);
}
// Uses the automatic load mode and does not dim, unlike the two other loads.
void qujLoadCrossData() {
  RequestLoad(QUJ_SAVE_FILE_CROSS, "LOAD CW DATA!\n", "CW Flag ON!!!!!!!!!!!!!!!!!\n", QUJ_SAVE_CROSS_SIZE,
              kSceSavedataAutoLoad, false);
}
void qujLoadBonusJigsaw() {
  RequestLoad(QUJ_SAVE_FILE_JIGSAW, "LOAD BJ DATA!\n", "Flag ON!!!!!!!!!!!!!!!!!\n", QUJ_SAVE_JIGSAW_SIZE,
              kSceSavedataLoad, true);
}

int32_t qujIsGameLoading() { return save.load[QUJ_SAVE_FILE_GAME].pending; }
int32_t qujIsCrossLoading() { return save.load[QUJ_SAVE_FILE_CROSS].pending; }
int32_t qujIsBonusJigsawLoading() { return save.load[QUJ_SAVE_FILE_JIGSAW].pending; }
int32_t qujGetCrossLoadResult() { return save.crossLoadResult; }

// Tests for any system dialog, not only the savedata one. The CW and BJ variants give the same
// answer because all three files share one dialog.
int32_t qujSaveIsBusy() { return GxoGetUtilType() != GXO_UTIL_NONE ? 1 : 0; }
int32_t qujSaveIsBusyCW() { return qujSaveIsBusy(); }
int32_t qujSaveIsBusyBJ() { return qujSaveIsBusy(); }
// Our own result wins while it is set; otherwise this is the dialog's live status, so read it
// before another operation starts.
int32_t qujSaveGetResult() { return save.hasOwnResult ? save.ownResult : GxoGetUtilStat(); }
int32_t qujSaveGetResultCW() { return qujSaveGetResult(); }
int32_t qujSaveGetResultBJ() { return qujSaveGetResult(); }

// Silences the field and closes the wipe; the save or delete itself starts later, from the task
// frame. KM_STATUS_EVENT is held from here until the request ends.
void qujSaveRequest(int32_t kind, int32_t keepClosed) {
  if (save.state != QUJ_SAVEREQ_IDLE) return;
  PlatformLog("[QUJ SAVE] request kind %d keepClosed %d\n", int(kind), int(keepClosed));
  save.kind = kind;
  save.keepClosed = keepClosed;
  save.state = QUJ_SAVEREQ_CLOSING;
  qujMusicStop();
  qujAmbienceEnable(0);
  qujAmbienceStop();
  GxoSetSoundFlag(0);
  Wipe(1);
  kmStatusFlags |= KM_STATUS_EVENT;
}

int32_t qujSaveRequestIsIdle() { return save.state == QUJ_SAVEREQ_IDLE ? 1 : 0; }
// Clears the machine's own fields only; the event flag, the sound flag and the wipe are not
// touched.
void qujSaveRequestReset() { ResetRequest(); }
int32_t qujSaveRequestGetState() { return save.state; }

void qujSaveStartUp() {
  ResetLoads();
  ResetRequest();
  save.crossLoadResult = 0;
  save.hasOwnResult = 0;
}

// Unlike the program start, this keeps crossLoadResult and our own result, so an outcome can still
// be read after the task is initialised again.
void qujSaveTaskInit() {
  ResetLoads();
  ResetRequest();
}

// Finishes loads first, then removes the dimming of a save or delete, then counts, and runs the
// request machine last so that it sees this frame's outcome.
void qujSaveTaskFrame() {
  static void (*const kComplete[3])() = {CompleteGame, CompleteCross, CompleteJigsaw};
  for (int32_t i = 0; i < 3; i++) {
    LoadSlot& l = save.load[i];
    // The counters rise after this test, so a load requested before a task frame is counted to 1
    // and 2 by the first two frames and can complete on the third at the earliest.
    if (l.pending != 1 || l.counter < 2 || GxoGetUtilType() != GXO_UTIL_NONE) continue;
    // A cancelled or failed load applies nothing; its slot is still released below and the
    // dialog's status tells why.
    if (GxoGetUtilStat() == GXO_UTIL_STAT_SUCCESS) {
      PlatformTrace("save load %s\n", kFileNames[i]);
      kComplete[i]();
    }
    l.pending = 0;
    // Does nothing when no dimming is shown, as with the crossword load.
    qujDimScreen(0);
  }
  if (save.dimCounter >= 2 && GxoGetUtilType() == GXO_UTIL_NONE) {
    qujDimScreen(0);
    save.dimCounter = -1;
  }
  // Idle slots count too, which is harmless because RequestLoad sets the counter back to 0.
  for (LoadSlot& l : save.load)
    if (l.counter < 10) l.counter++;
  if (save.dimCounter >= 0 && save.dimCounter <= 9) save.dimCounter++;
  RequestFrame();
}

void qujSaveTaskExit() {}
