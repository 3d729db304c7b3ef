// The savedata dialog stand-in: the console's memory stick saves kept in a host folder, the save root
// (--save, $QUJ_SAVE_DIR, or $XDG_DATA_HOME/quj). A save lives in "<root>/<game name><save name>/": the
// data file under its own name, the icons as ICON0.PNG, ICON1.PMF, PIC1.PNG and SND0.AT3, and the
// system file texts as PARAM.BIN (title, savedata title, detail, parental level; fixed size).
//
// Every file of a save is written whole or not at all: a new file of the writer's own beside the old
// one ("NAME.new.XXXXXX"), flushed, then renamed over it; the data file comes last, so a failure at any step leaves the
// previous save readable and reports an error. Names must be plain names (letters, digits, '_', '-'; a file name also
// '.', not first): any other name is refused with the mode's parameter error, so no name can make the dialog write
// outside its save folder.
//
// PARAM.BIN also keeps the size and CRC-32 of the data file as saved (and of the one before, while a
// save is under way): a data file that matches neither is damaged, and its load gives the broken-data
// error. (A PARAM.BIN without them, from an older save, checks nothing.)
//
// The dialog keeps the console's status cycle: InitStart -> 1 (init) -> 2 (visible) -> 3 (quit) ->
// ShutdownStart -> 4 (finished) -> 0 (none); GetStatus moves 1 to 2 and 4 to 0 after reporting them.
// In the programs (PlatformSavedataShowScreens) the visible dialog shows its screens on the system
// dialogs' panel (platform/PlatformDialog.h), answered from the window's keys or the pad script:
//  - a save (mode 3 or 5) over an existing data file, and a delete of an existing save, ask first
//    (confirm or cancel; cancelled: result 1, nothing written or deleted);
//  - a save or delete then shows "saving" or "deleting" for a frame, does the work, and shows that it
//    is done (for 45 updates) or why it failed (the host's reason named; until confirmed);
//  - a load (mode 2 or 4) of damaged data says so until confirmed;
//  - the automatic modes (0, 1) and the size query show nothing: the game tells their outcome.
// Otherwise (tests) the first Update does the work and sets the record's result at once; tests script a
// cancel, another record result or a failed write step.
#pragma once

#include <cstdint>
#include <string>

// The common header of every system dialog's record.
struct SceUtilityParamBase {
  uint32_t size;  // sizeof the whole record
  int32_t language;
  int32_t buttonSwap;
  int32_t graphicsThread;
  int32_t accessThread;
  int32_t fontThread;
  int32_t soundThread;
  int32_t result;  // kSceUtilityResult*, or negative: an error code
  int32_t reserved[4];
};

// What a dialog's record result says once it has ended (a negative result is an error code).
enum : int32_t {
  kSceUtilityResultOk = 0,
  kSceUtilityResultCancelled = 1,
  kSceUtilityResultAborted = 2,  // the dialog asks to be started again
};

// The dialog statuses.
enum : int32_t {
  kSceUtilityStatusNone = 0,
  kSceUtilityStatusInit = 1,
  kSceUtilityStatusVisible = 2,
  kSceUtilityStatusQuit = 3,
  kSceUtilityStatusFinished = 4,
};

// Errors of the dialog calls themselves.
constexpr int32_t kSceUtilityErrorBusy = int32_t(0x80110001);         // another dialog runs
constexpr int32_t kSceUtilityErrorBadParam = int32_t(0x80110002);     // no record, or a wrong size
constexpr int32_t kSceUtilityErrorWrongStatus = int32_t(0x80110003);  // the call does not fit the status

// Savedata modes.
enum : int32_t {
  kSceSavedataAutoLoad = 0,
  kSceSavedataAutoSave = 1,
  kSceSavedataLoad = 2,
  kSceSavedataSave = 3,
  kSceSavedataListLoad = 4,
  kSceSavedataListSave = 5,
  kSceSavedataListDelete = 6,
  kSceSavedataDelete = 7,
  kSceSavedataSizes = 8,
};

// Record results of the savedata dialog (0x801103XY: X 0 load, 4 delete, 8 save, C sizes).
constexpr int32_t kSavedataErrLoadAccess = int32_t(0x80110305);
constexpr int32_t kSavedataErrLoadBroken = int32_t(0x80110306);  // more bytes than the buffer holds
constexpr int32_t kSavedataErrLoadNoData = int32_t(0x80110307);
constexpr int32_t kSavedataErrLoadParam = int32_t(0x80110308);
constexpr int32_t kSavedataErrDeleteAccess = int32_t(0x80110345);
constexpr int32_t kSavedataErrDeleteNoData = int32_t(0x80110347);
constexpr int32_t kSavedataErrDeleteParam = int32_t(0x80110348);
constexpr int32_t kSavedataErrSaveNoSpace = int32_t(0x80110383);
constexpr int32_t kSavedataErrSaveAccess = int32_t(0x80110385);
constexpr int32_t kSavedataErrSaveParam = int32_t(0x80110388);
constexpr int32_t kSavedataErrSizesParam = int32_t(0x801103c8);

struct SceUtilitySavedataFileData {
  void* buf;
  uint32_t bufSize;
  uint32_t size;  // bytes in buf (a load sets it)
};

struct SceUtilitySavedataSFOParam {
  char title[128];          // UTF-8
  char savedataTitle[128];  // UTF-8
  char detail[1024];        // UTF-8
  uint8_t parentalLevel;
  uint8_t reserved[3];
};

struct SceUtilitySavedataNewData {
  SceUtilitySavedataFileData icon0;
  const char* title;
};

// Size query figures (a cluster is 32 KB).
struct SceUtilitySavedataMsFreeInfo {
  int32_t clusterSize;
  int32_t freeClusters;
  int32_t freeKB;
  char freeString[16];
};
struct SceUtilitySavedataUsedDataInfo {
  char gameName[13];  // asked for: the save of this game and save name
  char saveName[20];
  int32_t usedClusters;
  int32_t usedKB;
  char usedString[16];
  int32_t used32KB;
  char used32String[16];
};
struct SceUtilitySavedataNeedInfo {
  int32_t neededClusters;
  int32_t neededKB;
  char neededString[16];
  int32_t needed32KB;
  char needed32String[16];
};

struct SceUtilitySavedataParam {
  SceUtilityParamBase base;
  int32_t mode;
  int32_t bind;  // set by a load: 1 this console's data
  int32_t overwrite;
  char gameName[13];
  char saveName[20];
  const char (*saveNameList)[20];  // the list modes: names, ended by an empty one
  char fileName[64];
  void* dataBuf;
  uint32_t dataBufSize;
  uint32_t dataSize;  // a save's bytes; a load sets the bytes loaded
  SceUtilitySavedataSFOParam sfoParam;
  SceUtilitySavedataFileData icon0;
  SceUtilitySavedataFileData icon1;
  SceUtilitySavedataFileData pic1;
  SceUtilitySavedataFileData snd0;
  SceUtilitySavedataNewData* newData;
  int32_t focus;
  SceUtilitySavedataMsFreeInfo* msFree;
  SceUtilitySavedataUsedDataInfo* msData;
  SceUtilitySavedataNeedInfo* utilityData;
};

int sceUtilitySavedataInitStart(SceUtilitySavedataParam* param);
int sceUtilitySavedataGetStatus();
int sceUtilitySavedataUpdate(int vblanks);
int sceUtilitySavedataShutdownStart();

// The save root (PlatformMain sets the one of the options); tests set their own.
void PlatformSavedataSetRoot(const std::string& root);
const std::string& PlatformSavedataRoot();
// The save root at the program's edge: a folder that exists, or one that can be made when a save is
// first written (the nearest folder above it that exists can hold a new folder). False, with the
// reason, for a path that is not a folder or where no folder can be made: the check makes one there and
// takes it away again.
bool PlatformSavedataCheckRoot(const std::string& root, std::string* why);

// The save root's lock ("<root>/.lock", an advisory lock of the host), held by every save and delete
// for its length, so two programs never write one save folder at once: the second is refused with the
// access error and its failure screen says the folder is in use. PlatformSavedataLock returns a
// handle, or -1 with errno EBUSY when another process holds the lock (another error when the root
// cannot be made); PlatformSavedataUnlock lets it go.
constexpr const char* kPlatformSavedataLockFile = ".lock";
int PlatformSavedataLock();
void PlatformSavedataUnlock(int handle);

// Whether the dialog shows its screens and waits for their answers (the programs turn it on; off after
// PlatformSavedataReset).
void PlatformSavedataShowScreens(bool on);

// Test hooks. The next dialog ends with this record result and does nothing else (1 cancel, 2 start
// again, or an error code).
void PlatformSavedataAnswerNext(int32_t result);
// The steps of writing a file of a save; the next save fails at this step of its data file with the
// host error `err` (ENOSPC gives the no-space error, anything else the access error).
enum class SavedataWriteStep { kNone, kCreate, kWrite, kFlush, kRename };
void PlatformSavedataFailNext(SavedataWriteStep step, int err);
// Forgets the dialog's state and the hooks (tests).
void PlatformSavedataReset();
