/*
 * Runs the platform's savedata utility for one save at a time. The caller fills a slot and the
 * save buffer, or sets the buffer size for a load. GxoStartSaveData then builds the shared request
 * gParam from the slot, and GxoSaveDataFrame steps the dialog until the platform reports no
 * status, when it turns the result into the framework's dialog state. Report copies sizes out of
 * the finished request, so GxoGetSaveDataSize and the KB figures are current only after the dialog
 * has quit.
 */
#include "gxo/GxoSaveData.h"

#include <cstdio>
#include <cstring>

#include "gxo/GxoDebug.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoSjis.h"
#include "platform/PlatformSavedata.h"

namespace {

// One byte less than the buffer, so after GxoSetSaveData its last byte is still zero.
constexpr uint32_t kSaveDataLimit = 0x7ffff;
// Room for each picture a load brings back: three of these take 768 KB of work memory.
constexpr uint32_t kExtraBufferSize = 0x40000;
constexpr const char* kGameName = "ZQPV48213";

// The texts and saveName are copied into gParam with the size of the destination field, so these
// arrays must not be smaller than the platform's fields.
struct SaveSlot {
  char fileName[64];
  char saveName[20];
  char title[128];
  char savedataTitle[128];
  char detail[1024];
  char icon0[64];
  char icon1[64];
  char pic1[64];
  char snd0[64];
};

alignas(64) uint8_t gSaveBuffer[kGxoSaveBufferSize];
uint32_t gBufSize = 0;
uint32_t gDataSize = 0;
SaveSlot gSlots[kGxoSaveSlotCount];
int32_t gSlot = 0;
char gNameList[1024][20];
// The utility keeps working on this record after GxoStartSaveData returns, and the records below
// are reached through pointers in it, so they all need static storage.
SceUtilitySavedataParam gParam;
SceUtilitySavedataMsFreeInfo gMsFree;
SceUtilitySavedataUsedDataInfo gMsData;
SceUtilitySavedataNeedInfo gNeed;
SceUtilitySavedataNewData gNewData;
int32_t gFreeKB = -1, gNeedKB = -1, gDataKB = -1;

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kGxoSaveSlotCount; }

void StoreText(char* field, size_t size, const char* text) {
  // The field is zeroed in full because it is later copied whole with memcpy; a shorter text must
  // not leave the end of a longer one behind. A 64-byte field keeps 63 bytes, and null is stored
  // as an empty text.
  std::memset(field, 0, size);
  std::snprintf(field, size, "%s", text ? text : "");
}

// Shift-JIS -> UCS-2 -> UTF-8 into a field, cut at a character's end.
void StoreUtf8(char* field, size_t size, const char* sjis) {
  std::memset(field, 0, size);
  uint16_t ucs2[1024];
  const int32_t n = GxoSjisToUcs2String(ucs2, sjis ? sjis : "", sizeof ucs2);
  GxoUcs2ToUtf8(field, ucs2, n, int32_t(size));
}

// For texts already in UTF-8. snprintf cuts by bytes and could split a character, so a literal
// must fit its field: the ten characters of the default savedata title take 30 of 128 bytes.
void SetUtf8Literal(char* field, size_t size, const char* utf8) {
  std::memset(field, 0, size);
  std::snprintf(field, size, "%s", utf8);
}

void ClearSfo() { std::memset(&gParam.sfoParam, 0, sizeof gParam.sfoParam); }

void LoadBuffers() {
  for (SceUtilitySavedataFileData* f : {&gParam.icon0, &gParam.icon1, &gParam.pic1}) {
    f->buf = GxoMalloc(kExtraBufferSize, GXO_MEM_WORK, 0);
    // If the allocation fails, the size offered is 0 along with the null buffer. snd0 gets no
    // buffer and stays zeroed. GxoSaveDataFrame gives the memory back when the dialog quits.
    f->bufSize = f->buf ? kExtraBufferSize : 0;
    f->size = 0;
  }
}

// Fills the descriptive part of a save: the texts come from the slot, the pictures and sound are
// read from disc into work memory, where they must stay until the dialog quits.
void SaveFiles(const SaveSlot& s) {
  std::memcpy(gParam.sfoParam.title, s.title, sizeof gParam.sfoParam.title);
  std::memcpy(gParam.sfoParam.savedataTitle, s.savedataTitle, sizeof gParam.sfoParam.savedataTitle);
  std::memcpy(gParam.sfoParam.detail, s.detail, sizeof gParam.sfoParam.detail);
  gParam.sfoParam.parentalLevel = 1;
  struct {
    const char* path;
    SceUtilitySavedataFileData* file;
  } files[] = {{s.icon0, &gParam.icon0}, {s.icon1, &gParam.icon1}, {s.pic1, &gParam.pic1}, {s.snd0, &gParam.snd0}};
  for (auto& f : files) {
    *f.file = {};
    // An empty path, an empty file or a failed read leaves the record cleared, and the save goes
    // on without that item.
    const int32_t size = f.path[0] ? GxoGetFileSize(f.path) : 0;
    void* data = size > 0 ? GxoLoadFile(f.path, GXO_MEM_WORK, 0) : nullptr;
    if (size > 0 && data) {
      // the file's own bytes, not the whole sectors the size query counts
      uint32_t own = uint32_t(size);
      // With 2048-byte sectors a 5000-byte icon is queried as 6144 bytes, and own becomes 5000. If
      // the lookup fails or gives more than the query, the rounded size is used.
      if (!GxoMemGetFileSize(data, &own) || own > uint32_t(size)) own = uint32_t(size);
      f.file->buf = data;
      f.file->bufSize = own;
      f.file->size = own;
    }
    GxoPrintf("size %d:%d\n", size, int(kExtraBufferSize));
  }
}

// Both sizes come from the last GxoSetSaveData, which must therefore run before a save.
// GxoSetSaveDataBufSize sets the data size to 0, and the request would then carry no data.
void SaveCommon(const SaveSlot& s) {
  std::snprintf(gParam.gameName, sizeof gParam.gameName, "%s", kGameName);
  std::memcpy(gParam.saveName, s.saveName, sizeof gParam.saveName);
  std::memcpy(gParam.fileName, s.fileName, sizeof gParam.fileName);
  gParam.dataBuf = gSaveBuffer;
  gParam.dataBufSize = gBufSize;
  gParam.dataSize = gDataSize;
}

const char* BindText(int32_t bind) {
  // Only the low two bits choose the text, so 5 reads the same as 1; the caller prints the full
  // value after it.
  switch (bind & 3) {
    case 1: return "bind : my psp data";
    case 2: return "bind : other psp data";
    case 3: return "bind : un supported";
    default: return "bind : un used";
  }
}

// The modes that read a save, and those that write one.
bool Loads(int32_t mode) {
  return mode == kSceSavedataAutoLoad || mode == kSceSavedataLoad || mode == kSceSavedataListLoad;
}
bool Saves(int32_t mode) {
  return mode == kSceSavedataAutoSave || mode == kSceSavedataSave || mode == kSceSavedataListSave;
}

// Besides logging, this is where results leave gParam: the data size and the three KB figures are
// stored here. After a failure, a cancel or a delete the data size keeps its old value.
void Report() {
  const SceUtilitySavedataParam& p = gParam;
  GxoPrintf("---------- savedata result ----------\n");
  GxoPrintf("result = 0x%08x\n", unsigned(p.base.result));
  // A size query is reported even when its result is negative.
  if (p.base.result >= 0 || p.mode == kSceSavedataSizes) {
    if (p.base.result == kSceUtilityResultCancelled) {
      GxoPrintf("user canceled.\n");
    } else {
      GxoPrintf("%s", BindText(p.bind));
      GxoPrintf("(0x%x).\n", unsigned(p.bind));
      GxoPrintf("\n");
      if (Loads(p.mode)) GxoPrintf("-- %s --\n", "loaded data");
      if (Saves(p.mode)) GxoPrintf("-- %s --\n", "saved data");
      if (p.mode != kSceSavedataListDelete && p.mode != kSceSavedataDelete) {
        if (p.mode == kSceSavedataSizes) {
          GxoPrintf("ms free size\n");
          GxoPrintf("  cluster size : %d\n", gMsFree.clusterSize);
          GxoPrintf("  free cluster : %d\n", gMsFree.freeClusters);
          GxoPrintf("  free KB : %d\n", gMsFree.freeKB);
          GxoPrintf("  free string : %s\n", gMsFree.freeString);
          GxoPrintf("ms data size(titleId=%s, userId=%s)\n", gMsData.gameName, gMsData.saveName);
          GxoPrintf("  cluster num : %d\n", gMsData.usedClusters);
          GxoPrintf("  KB : %d\n", gMsData.usedKB);
          GxoPrintf("  string : %s\n", gMsData.usedString);
          GxoPrintf("  size(32KB) : %d %s\n", gMsData.used32KB, gMsData.used32String);
          GxoPrintf("utility data size\n");
          GxoPrintf("  cluster num : %d\n", gNeed.neededClusters);
          GxoPrintf("  KB : %d\n", gNeed.neededKB);
          GxoPrintf("  string : %s\n", gNeed.neededString);
          GxoPrintf("  size(32KB) : %d %s\n", gNeed.needed32KB, gNeed.needed32String);
          gFreeKB = gMsFree.freeKB;
          gDataKB = gMsData.usedKB;
          gNeedKB = gNeed.neededKB;
        } else {
          GxoPrintf("size : %d\n", int(p.dataSize));
          // After a load this is the number of bytes loaded, which GxoGetSaveDataSize then
          // returns.
          gDataSize = p.dataSize;
          if (Loads(p.mode)) {
            // strnlen stops at the end of the field, so a text that fills it without a terminator
            // is still measured.
            GxoPrintf("title : %d\n", int(strnlen(p.sfoParam.title, sizeof p.sfoParam.title)));
            GxoPrintf("savedata title : %d\n", int(strnlen(p.sfoParam.savedataTitle, sizeof p.sfoParam.savedataTitle)));
            GxoPrintf("detail : %d\n", int(strnlen(p.sfoParam.detail, sizeof p.sfoParam.detail)));
            GxoPrintf("parental level : %d\n", p.sfoParam.parentalLevel);
            GxoPrintf("icon0 : %d\n", int(p.icon0.size));
            GxoPrintf("icon1 : %d\n", int(p.icon1.size));
            GxoPrintf("pic1 : %d\n", int(p.pic1.size));
            GxoPrintf("snd0 : %d\n", int(p.snd0.size));
          }
        }
        GxoPrintf("-- dir name --\n");
        GxoPrintf("title id : %s\n", p.gameName);
        GxoPrintf("user  id : %s\n", p.saveName);
      }
    }
  }
  GxoPrintf("-------------------------------------\n");
}

}  // namespace

void GxoSaveDataStartUp() {
  GxoPrintf("_dataBuf:%d\n", int(kGxoSaveBufferSize));
  GxoPrintf("_listUserDirName:%d\n", int(sizeof gNameList));
  gSlot = 0;
  gBufSize = gDataSize = 0;
  gFreeKB = gNeedKB = gDataKB = -1;
  for (int32_t i = 0; i < kGxoSaveSlotCount; ++i) {
    SaveSlot& s = gSlots[i];
    // pic1 keeps these zeros, so saves carry no such picture until GxoSetSavePic1 names one.
    std::memset(&s, 0, sizeof s);
    StoreText(s.fileName, sizeof s.fileName, "DATA.BIN");
    // Slot 3 gets the save name "0003", which is also entry 3 of gNameList.
    std::snprintf(s.saveName, sizeof s.saveName, "%04d", int(i));
    SetUtf8Literal(s.title, sizeof s.title, "吉吉の島");
    SetUtf8Literal(s.savedataTitle, sizeof s.savedataTitle, "吉吉の島セーブデータ");
    SetUtf8Literal(s.detail, sizeof s.detail,
                   "吉吉の島は、あなたのラッキーを少しだけ高めてくれる不思議な島です。島の住民は、あなたの"
                   "運勢を占ってくれたり、性格判断をしてくれたり、うんちくを教えてくれたりあなたを高めてく"
                   "れることでしょう。");
    StoreText(s.icon0, sizeof s.icon0, "disc0:/PSP_GAME/USRDIR/ICON0.PNG");
    StoreText(s.icon1, sizeof s.icon1, "disc0:/PSP_GAME/USRDIR/ICON2.PMF");
    StoreText(s.snd0, sizeof s.snd0, "disc0:/PSP_GAME/USRDIR/SND0.AT3");
  }
  // The list modes offer these names, "0000" to "1023"; the first five are the slots' own.
  for (int i = 0; i < 1024; ++i) std::snprintf(gNameList[i], sizeof gNameList[i], "%04d", i);
}

int32_t GxoSetSaveData(const void* data, int32_t size) {
  // Clearing the whole buffer leaves zeros after a file shorter than the last one. It happens
  // before the size check, so a refused call also empties the buffer, while both sizes keep their
  // values.
  std::memset(gSaveBuffer, 0, sizeof gSaveBuffer);
  if (size < 0 || uint32_t(size) > kSaveDataLimit) {
    GxoPrintf("GxoSetSaveData: Error\n");
    return 0;
  }
  // With size 0 data is not touched and may be null.
  if (size > 0) std::memcpy(gSaveBuffer, data, size_t(size));
  GxoPrintf("GxoSetSaveData:%d:%d\n", gSaveBuffer[0], int(size));
  gBufSize = gDataSize = uint32_t(size);
  return 1;
}

// The size asked for is not compared with the data size: bytes past the loaded data are whatever
// the buffer holds. dest must have room for size bytes.
int32_t GxoGetSaveData(void* dest, int32_t size) {
  if (size < 0 || uint32_t(size) > kSaveDataLimit) {
    GxoPrintf("GxoGetSaveData: Error\n");
    return 0;
  }
  GxoPrintf("GxoGetSaveData:%d:%d\n", gSaveBuffer[0], int(size));
  std::memcpy(dest, gSaveBuffer, size_t(size));
  return 1;
}

// Call this before a load, whose request takes gBufSize as its limit. A negative size becomes 0
// and 0x90000 becomes 0x80000.
void GxoSetSaveDataBufSize(int32_t size) {
  // a load fills at most the save buffer
  gBufSize = size < 0 ? 0 : uint32_t(size) > kGxoSaveBufferSize ? kGxoSaveBufferSize : uint32_t(size);
  gDataSize = 0;
}

int32_t GxoGetSaveDataSize() { return int32_t(gDataSize); }

// The name lasts for one successful dialog: GxoSaveDataFrame then puts "DATA.BIN" back, so another
// name must be set again before the next start. As in the other setters, an invalid slot is
// ignored.
void GxoSetSaveFileName(int32_t slot, const char* name) {
  if (ValidSlot(slot)) StoreText(gSlots[slot].fileName, sizeof gSlots[slot].fileName, name);
}
void GxoSetSaveIcon0(int32_t slot, const char* path) {
  if (ValidSlot(slot)) StoreText(gSlots[slot].icon0, sizeof gSlots[slot].icon0, path);
}
void GxoSetSaveIcon1(int32_t slot, const char* path) {
  if (ValidSlot(slot)) StoreText(gSlots[slot].icon1, sizeof gSlots[slot].icon1, path);
}
void GxoSetSavePic1(int32_t slot, const char* path) {
  if (ValidSlot(slot)) StoreText(gSlots[slot].pic1, sizeof gSlots[slot].pic1, path);
}
void GxoSetSaveSnd0(int32_t slot, const char* path) {
  if (ValidSlot(slot)) StoreText(gSlots[slot].snd0, sizeof gSlots[slot].snd0, path);
}
// The text setters take Shift-JIS and convert it, unlike the start-up defaults, which are stored
// as UTF-8 directly.
void GxoSetSaveTitle(int32_t slot, const char* text) {
  if (ValidSlot(slot)) StoreUtf8(gSlots[slot].title, sizeof gSlots[slot].title, text);
}
void GxoSetSaveDataTitle(int32_t slot, const char* text) {
  if (ValidSlot(slot)) StoreUtf8(gSlots[slot].savedataTitle, sizeof gSlots[slot].savedataTitle, text);
}
void GxoSetSaveDetail(int32_t slot, const char* text) {
  if (ValidSlot(slot)) StoreUtf8(gSlots[slot].detail, sizeof gSlots[slot].detail, text);
}

// Checks that no dialog is active, builds gParam for the mode and hands it to the utility. It
// returns at once; the outcome arrives through GxoSaveDataFrame.
int32_t GxoStartSaveData(int32_t mode, int32_t language, int32_t slot) {
  if (GxoGetUtilType() != GXO_UTIL_NONE) {
    GxoPrintf("Utility USE OTHER failed - %d\n", GxoGetUtilType());
    return GxoGetUtilType();
  }
  if (!ValidSlot(slot)) {
    GxoPrintf("GxoStartSaveData: no slot %d\n", slot);
    return kGxoSaveDataNoSlot;
  }
  gSlot = slot;
  const SaveSlot& s = gSlots[slot];
  // Nothing from the last request may carry over, since each mode fills only the fields it needs.
  // When GxoSaveDataFrame restarts a dialog, mode and language come from this same record, but
  // they were passed by value and survive the clearing.
  std::memset(&gParam, 0, sizeof gParam);
  gParam.base.size = sizeof gParam;
  gParam.base.language = language;
  // These are thread priorities, and on the PSP a lower number runs first: sound (16), graphics
  // (17), fonts (18), then file access (19).
  gParam.base.graphicsThread = 17;
  gParam.base.accessThread = 19;
  gParam.base.fontThread = 18;
  gParam.base.soundThread = 16;
  gParam.mode = mode;
  // This has to come before the switch, because LoadBuffers and SaveFiles take buffers from work
  // memory that the dialog goes on using.
  GxoClearWorkMem(0);
  switch (mode) {
    case kSceSavedataAutoLoad:
    case kSceSavedataLoad:
      std::snprintf(gParam.gameName, sizeof gParam.gameName, "%s", kGameName);
      std::memcpy(gParam.saveName, s.saveName, sizeof gParam.saveName);
      std::memcpy(gParam.fileName, s.fileName, sizeof gParam.fileName);
      GxoPrintf("LoadFileName:%s\n", gParam.fileName);
      gParam.dataBuf = gSaveBuffer;
      gParam.dataBufSize = gBufSize;
      // The utility fills in the size, which Report picks up.
      gParam.dataSize = 0;
      ClearSfo();
      LoadBuffers();
      break;
    case kSceSavedataAutoSave:
    case kSceSavedataSave:
      SaveCommon(s);
      GxoPrintf("SaveFileName:%s size:%d\n", gParam.fileName, int(gDataSize));
      SaveFiles(s);
      break;
    case kSceSavedataListLoad:
      std::snprintf(gParam.gameName, sizeof gParam.gameName, "%s", kGameName);
      // The user picks the save from this list, so no save name is set here.
      gParam.saveNameList = gNameList;
      std::memcpy(gParam.fileName, s.fileName, sizeof gParam.fileName);
      gParam.dataBuf = gSaveBuffer;
      gParam.dataBufSize = gBufSize;
      gParam.dataSize = 0;
      ClearSfo();
      LoadBuffers();
      break;
    case kSceSavedataListSave:
      SaveCommon(s);
      gParam.saveNameList = gNameList;
      SaveFiles(s);
      // gParam keeps only a pointer to this entry, so it cannot be a local variable.
      gNewData = {};
      gNewData.title = "NEW DATA";
      gParam.newData = &gNewData;
      break;
    case kSceSavedataListDelete:
      std::snprintf(gParam.gameName, sizeof gParam.gameName, "%s", kGameName);
      gParam.saveNameList = gNameList;
      break;
    case kSceSavedataDelete:
      // the save of the slot: our dialog has no list to choose from
      std::snprintf(gParam.gameName, sizeof gParam.gameName, "%s", kGameName);
      std::memcpy(gParam.saveName, s.saveName, sizeof gParam.saveName);
      std::memcpy(gParam.fileName, s.fileName, sizeof gParam.fileName);
      break;
    case kSceSavedataSizes:
      gMsFree = {};
      gMsData = {};
      gNeed = {};
      gParam.msFree = &gMsFree;
      gParam.msData = &gMsData;
      gParam.utilityData = &gNeed;
      // The names tell the utility which save's used space to measure.
      std::snprintf(gMsData.gameName, sizeof gMsData.gameName, "%s", kGameName);
      std::memcpy(gMsData.saveName, s.saveName, sizeof gMsData.saveName);
      // The request is filled like a real save, since the space needed depends on the data and on
      // the picture and sound files.
      SaveCommon(s);
      SaveFiles(s);
      // The old figures are dropped now, and Report stores new ones when the query has finished.
      gFreeKB = gNeedKB = gDataKB = -1;
      break;
    default: break;
  }
  GxoPrintf("sceUtilitySavedataInitStart type - %d\n", mode);
  const int r = sceUtilitySavedataInitStart(&gParam);
  if (r != 0) {
    GxoPrintf("sceUtilitySavedataInitStart failed - %d\n", r);
    return r;
  }
  // State and type are set only after a successful start; a failed one leaves the type at
  // GXO_UTIL_NONE, so another dialog can be started.
  GxoSetUtilStat(GXO_UTIL_STAT_RUN);
  GxoSetUtilType(GXO_UTIL_SAVEDATA);
  return 0;
}

int32_t GxoStartSaveDataSlot0(int32_t mode, int32_t language) { return GxoStartSaveData(mode, language, 0); }

// In the listed codes the class is -10 minus the last hex digit: 0x8011038a ends in 10 and gives
// -20, and 0x80110305, 0x80110345, 0x80110385 and 0x801103c5 all give -15. A code that fits the
// pattern but has no row, such as 0x80110304, gives GXO_UTIL_STAT_ERROR.
int32_t GxoSaveDataErrorClass(int32_t code) {
  struct Row {
    uint32_t code;
    int32_t result;
  };
  static const Row kRows[] = {
      {0x80110300, -10}, {0x80110301, -11}, {0x80110341, -11}, {0x80110381, -11}, {0x801103c1, -11}, {0x80110302, -12},
      {0x80110342, -12}, {0x80110382, -12}, {0x801103c2, -12}, {0x80110383, -13}, {0x80110344, -14}, {0x80110384, -14},
      {0x80110305, -15}, {0x80110345, -15}, {0x80110385, -15}, {0x801103c5, -15}, {0x80110306, -16}, {0x80110307, -17},
      {0x80110347, -17}, {0x801103c7, -17}, {0x80110308, -18}, {0x80110348, -18}, {0x80110388, -18}, {0x801103c8, -18},
      {0x80110389, -19}, {0x801103c9, -19}, {0x8011038a, -20}, {0x801103ca, -20}, {0x8011030b, -21}, {0x8011034b, -21},
      {0x8011038b, -21}, {0x801103cb, -21},
  };
  // The codes have the top bit set and are negative as int32_t, so they are compared unsigned.
  for (const Row& r : kRows)
    if (uint32_t(code) == r.code) return r.result;
  return GXO_UTIL_STAT_ERROR;
}

// Does one step according to the utility's status: update while visible, shut down and collect
// results on quit, and publish the outcome once the status is none.
void GxoSaveDataFrame() {
  int r;
  switch (sceUtilitySavedataGetStatus()) {
    case kSceUtilityStatusVisible:
      if ((r = sceUtilitySavedataUpdate(2)) != 0) GxoPrintf("sceUtilitySavedataUpdate failed - %d\n", r);
      break;
    case kSceUtilityStatusQuit:
      if ((r = sceUtilitySavedataShutdownStart()) < 0) GxoPrintf("sceUtilitySavedataShutdownStart failed - %d\n", r);
      Report();
      // Frees the buffers that LoadBuffers or SaveFiles took for this dialog.
      GxoResetMemSection(GXO_MEM_WORK, 0);
      break;
    case kSceUtilityStatusNone: {
      // The type is released before the result is examined, because the restart below goes through
      // GxoStartSaveData, which refuses to run while a type is set.
      GxoSetUtilType(GXO_UTIL_NONE);
      const int32_t result = gParam.base.result;
      if (result < 0) {
        GxoSetUtilStat(GxoSaveDataErrorClass(result));
      } else if (result == kSceUtilityResultCancelled) {
        GxoSetUtilStat(GXO_UTIL_STAT_CANCEL);
      } else if (result == kSceUtilityResultAborted) {
        // An aborted dialog is started again with the same mode, language and slot, so the caller
        // sees it as still running.
        GxoStartSaveData(gParam.mode, gParam.base.language, gSlot);
      } else {
        // Only success resets the file name and the current slot; after a cancel or an error both
        // stay, ready for another try.
        StoreText(gSlots[gSlot].fileName, sizeof gSlots[gSlot].fileName, "DATA.BIN");
        gSlot = 0;
        GxoSetUtilStat(GXO_UTIL_STAT_SUCCESS);
      }
      GxoPrintf("GxoGetUtilStat:0x%x\n", unsigned(GxoGetUtilStat()));
      GxoPrintf("GxoIsUseSaveSize:%d\n", GxoIsUseSaveSize());
      break;
    }
    default: break;
  }
}

// Equal sizes count as enough. Before any size query both figures are -1, so the answer is 1; run
// the query first for a measured one.
int32_t GxoIsUseSaveSize() { return gFreeKB >= gNeedKB ? 1 : 0; }
int32_t GxoGetMsFreeSize() { return gFreeKB; }
int32_t GxoGetSaveDataNeedSize() { return gNeedKB; }
int32_t GxoGetMsDataSize() { return gDataKB; }

// The pointer leads into the slot itself, so its text changes with the next setter call or a
// successful dialog.
const char* GxoGetSaveFileName(int32_t slot) { return ValidSlot(slot) ? gSlots[slot].fileName : ""; }

const char* GxoGetSaveTitleUtf8(int32_t slot, int32_t which) {
  if (!ValidSlot(slot)) return "";
  // Any which other than 0 or 1 gives the detail text.
  return which == 0 ? gSlots[slot].title : which == 1 ? gSlots[slot].savedataTitle : gSlots[slot].detail;
}

int32_t GxoGetSaveSlot() { return gSlot; }
