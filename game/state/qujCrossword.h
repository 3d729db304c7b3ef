// Crosswords: the puzzle files of the disc ("data/cwdat/" + number + ".bin", whose first 9816 bytes are
// a qujCrossData) read through a one-entry cache, the downloaded crossword (the net crossword store,
// saved alone in "KMCW.BIN"), and the player's answers to the crossword of the week and to the
// downloaded one, each with the id of the crossword it belongs to.
//
// A crossword from a file, a download or "KMCW.BIN" is taken only when its side is 1-12 (at most 144
// cells) and its clue counts are 0-60; its texts are kept NUL-terminated within their fields.
#pragma once

#include <cstddef>
#include <cstdint>

enum {
  QUJ_CROSS_CELLS = 144,
  QUJ_CROSS_SIDE_MAX = 12,
  QUJ_CROSS_CLUES = 60,
  QUJ_CROSS_CLUE_SIZE = 70,
  QUJ_CROSS_DATA_SIZE = 9816,
  HOBI_CROSS_ANSWER_SIZE = 580,
  // Answer ids: none, and the downloaded crossword's answers after a new one was stored.
  HOBI_CROSS_ID_NONE = -1,
  HOBI_CROSS_ID_NEW_DOWNLOAD = -2,
};

struct qujCrossData {
  int32_t side;                     // side x side cells
  char cross[50];                   // replaces the message tag "<CROSS>"
  char crossCome[100];              // replaces "<CROSS_COME>"
  char answer[QUJ_CROSS_CELLS][2];  // solution, one Shift-JIS character per cell row by row; "０" no letter
  uint8_t pad[2];
  int32_t acrossNum;
  int32_t acrossX[QUJ_CROSS_CLUES];  // start cell of each across clue's word
  int32_t acrossY[QUJ_CROSS_CLUES];
  char acrossText[QUJ_CROSS_CLUES][QUJ_CROSS_CLUE_SIZE];
  int32_t downNum;
  int32_t downX[QUJ_CROSS_CLUES];
  int32_t downY[QUJ_CROSS_CLUES];
  char downText[QUJ_CROSS_CLUES][QUJ_CROSS_CLUE_SIZE];
  uint8_t spare[4];
};
static_assert(sizeof(qujCrossData) == QUJ_CROSS_DATA_SIZE, "a crossword is 9816 bytes");
static_assert(offsetof(qujCrossData, answer) == 154 && offsetof(qujCrossData, acrossNum) == 444 &&
                  offsetof(qujCrossData, acrossText) == 928 && offsetof(qujCrossData, downNum) == 5128 &&
                  offsetof(qujCrossData, downText) == 5612,
              "crossword layout");

// The player's entries for one crossword.
struct hobiCrossAnswer {
  char entry[QUJ_CROSS_CELLS][3];  // a Shift-JIS character and a NUL; "０" when empty
  uint8_t mark[QUJ_CROSS_CELLS];
  int32_t id;  // the crossword the entries belong to
};
static_assert(sizeof(hobiCrossAnswer) == HOBI_CROSS_ANSWER_SIZE, "an answer record is 580 bytes");

// 1 when the crossword's side and clue counts are within the record; then terminates its texts.
int32_t kmqujCheckCrossData(qujCrossData* data);

// Reads crossword n into the record (from the cache when it holds n). A missing, short or damaged
// file leaves the record and the cache as they were.
void kmqujReadCrossData(qujCrossData* data, int32_t n);
// The net crossword store. A damaged crossword is refused with a log line and leaves it unchanged.
void kmqujSetNetCrossData(const qujCrossData* data);
void kmqujGetNetCrossData(qujCrossData* data);
// "KMCW.BIN": the getter marks the net answers with id -2; the setter returns QUJ_CROSS_REFUSED for a
// block of another size or a damaged crossword (nothing changed), else stores it, sets the net-crossword
// flag and returns QUJ_CROSS_TAKEN.
enum qujCrossSetResult : int32_t { QUJ_CROSS_TAKEN = 0, QUJ_CROSS_REFUSED = -1 };
void* kmqujGetSaveCW(int32_t* size);
int32_t kmqujSetSaveCW(const void* data, int32_t size);
void kmtezSetNetCrossWorldFlag(uint8_t value);
uint8_t kmtezGetNetCrossWorldFlag();

// The answers to the crossword of the week and to the downloaded one.
void kmhobiGetCrossAnswer(hobiCrossAnswer* out);
void kmhobiGetNetCrossAnswer(hobiCrossAnswer* out);
void kmhobiSetCrossAnswer(const hobiCrossAnswer* in);
void kmhobiSetNetCrossAnswer(const hobiCrossAnswer* in);
int32_t kmhobiGetCrossAnswerID();
int32_t kmhobiGetNetCrossAnswerID();
void kmhobiSetCrossAnswerID(int32_t id);
void kmhobiSetNetCrossAnswerID(int32_t id);
// Every entry "０", every mark 0, id -1.
void kmhobiClearCrossAnswer();
void kmhobiClearNetCrossAnswer();
// The day change: the crossword window reloads the crossword of the week.
void kmhobiReloadCrossword();

// Save blocks "hobicwsavedata" and "hobinetcwsavedata" (580 bytes each).
void* kmhobiGetSaveCrossAnswer(int32_t* size);
void kmhobiSetSaveCrossAnswer(const void* data, int32_t size);
void* kmhobiGetSaveNetCrossAnswer(int32_t* size);
void kmhobiSetSaveNetCrossAnswer(const void* data, int32_t size);
