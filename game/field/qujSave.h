// The save files and the save task (KM_TASK_SAVE). Three files go through the savedata dialog:
// "REVO.BIN", the game, the 27 blocks of kmSaveBlockTable packed back to back (226,606 bytes, no
// header); "KMCW.BIN", the downloaded crossword (9,816 bytes); "KMBJ.BIN", the bonus jigsaw (71,852
// bytes). A load is requested, then completed by the task two frames or more after its start, once
// the dialog has finished; the request machine wraps a save or a delete in a closing and an opening
// iris wipe.
//
// A load of "REVO.BIN" whose size is not 226,606 bytes is refused as broken (nothing applied, the
// result reads as the broken-data error -16); a load, save or delete that the dialog refuses to start
// (another dialog runs) is dropped at once and reads as an error, so no operation completes from an
// earlier operation's result.
#pragma once

#include <cstdint>

enum {
  QUJ_SAVE_GAME_SIZE = 226606,
  QUJ_SAVE_CROSS_SIZE = 9816,
  QUJ_SAVE_JIGSAW_SIZE = 71852,
  QUJ_SAVE_BLOCK_COUNT = 27,
};

// Slots of the savedata dialog (qujSaveFileID).
enum qujSaveFileID { QUJ_SAVE_FILE_GAME = 0, QUJ_SAVE_FILE_CROSS = 1, QUJ_SAVE_FILE_JIGSAW = 2 };

// One row of a save block table; a row whose name is empty ends the table.
struct kmSaveBlock {
  char name[28];
  int32_t size;
  int32_t reserved;
  void* (*get)(int32_t* outSize);
  void (*set)(const void* data, int32_t size);
};

extern const kmSaveBlock kmSaveBlockTable[QUJ_SAVE_BLOCK_COUNT + 1];
extern const kmSaveBlock kmSaveBlockBJ[2];

// States of the request machine.
enum qujSaveRequestState {
  QUJ_SAVEREQ_IDLE = -1,
  QUJ_SAVEREQ_CLOSING = 0,
  QUJ_SAVEREQ_STARTED = 1,
  QUJ_SAVEREQ_RUNNING = 2,
  QUJ_SAVEREQ_OPENING = 3,
};

// Direct saves and the delete; their outcome is read with qujSaveIsBusy and qujSaveGetResult.
void qujSaveGame();
void qujSaveCrossData();
void qujSaveBonusJigsaw();
void qujDeleteSaveData();

// Load requests and their pending flags (1 until the load is completed or dropped).
void qujLoadGame();
void qujLoadCrossData();
void qujLoadBonusJigsaw();
int32_t qujIsGameLoading();
int32_t qujIsCrossLoading();
int32_t qujIsBonusJigsawLoading();
// 0 when the last crossword load was taken, -1 when the stored crossword refused it.
int32_t qujGetCrossLoadResult();

// 1 while a system dialog is active.
int32_t qujSaveIsBusy();
int32_t qujSaveIsBusyCW();
int32_t qujSaveIsBusyBJ();
// The error classes of the savedata dialog's result that the game tells apart (the others of -10 to
// -21 and -1 are errors without a message of their own).
enum qujSaveError : int32_t {
  QUJ_SAVE_ERR_NO_CARD = -11,       // no memory stick
  QUJ_SAVE_ERR_CARD_REMOVED = -12,  // the memory stick was taken out
  QUJ_SAVE_ERR_BROKEN = -16,        // the data cannot be read
  QUJ_SAVE_ERR_NO_DATA = -17,       // no such file
};

// The last operation's result: 0 running, 1 success, 2 cancelled (GXO_UTIL_STAT), -1 and -10 to -21
// errors.
int32_t qujSaveGetResult();
int32_t qujSaveGetResultCW();
int32_t qujSaveGetResultBJ();

// The wiped save (kind 0) or delete (other kinds); with keepClosed a successful save leaves the screen
// closed and the music off. Ignored while a request runs.
void qujSaveRequest(int32_t kind, int32_t keepClosed);
int32_t qujSaveRequestIsIdle();
void qujSaveRequestReset();
int32_t qujSaveRequestGetState();

void qujSaveStartUp();
void qujSaveTaskInit();
void qujSaveTaskFrame();
void qujSaveTaskExit();

// Applies the bytes of a "REVO.BIN" to the game state: 1 when taken, 0 when refused for its size
// (the task's completion of a game load; the fuzz target feeds it too).
int32_t qujSaveApplyGame(const void* data, int32_t size);
