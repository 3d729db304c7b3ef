// Crossword files, the net crossword store and the answer records (see qujCrossword.h). Compiled with
// Shift-JIS literals.
#include "game/state/qujCrossword.h"

#include <cstdio>
#include <cstring>

#include "game/state/hobiSmallData.h"
#include "game/state/kmStateImport.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"

namespace {

// Keeps the last puzzle read from disc, the downloaded puzzle and the two answer records in static
// memory. A puzzle from a file, a download or a save block is first copied to a scratch record,
// checked and terminated there, and only then copied over a stored one, so a refused puzzle leaves
// the stores as they were. Answer records carry the id of their puzzle, and handing out the net
// store for saving changes the id of the net answers.
qujCrossData qujCrossCache;
// Changes only together with the cache, after a file has passed the check.
int32_t qujCrossCacheId = -1;
qujCrossData qujNetCross;
uint8_t tezNetCrossWorldFlag;
hobiCrossAnswer hobiCrossDaily;
hobiCrossAnswer hobiCrossNet;

const char kEmptyCell[] = "０";  // two bytes in Shift-JIS

// A text that fills its whole field loses its last byte; shorter texts are unaffected.
void terminate(char* field, size_t size) { field[size - 1] = 0; }

void clearAnswer(hobiCrossAnswer* a) {
  std::memset(a, 0, sizeof *a);
  // Copies the two character bytes only; the memset has already left the third byte 0 as
  // terminator.
  for (auto& e : a->entry) std::memcpy(e, kEmptyCell, 2);
  a->id = HOBI_CROSS_ID_NONE;
}

void loadAnswer(hobiCrossAnswer* a, const void* data, int32_t size, const char* name) {
  hobiCopySaveBlock(a, (int32_t)sizeof *a, data, size, name);
  // The loaded block may hold anything in the third byte, so each entry is terminated again.
  for (auto& e : a->entry) e[2] = 0;
}

}  // namespace

int32_t kmqujCheckCrossData(qujCrossData* data) {
  // The limits are tested before anything is written, so a refused record is not altered. Side 12
  // gives 12 x 12 = 144 cells, exactly the answer array.
  if (data->side < 1 || data->side > QUJ_CROSS_SIDE_MAX || data->acrossNum < 0 || data->acrossNum > QUJ_CROSS_CLUES ||
      data->downNum < 0 || data->downNum > QUJ_CROSS_CLUES) {
    return 0;
  }
  terminate(data->cross, sizeof data->cross);
  terminate(data->crossCome, sizeof data->crossCome);
  for (auto& t : data->acrossText) terminate(t, sizeof t);
  for (auto& t : data->downText) terminate(t, sizeof t);
  return 1;
}

void kmqujReadCrossData(qujCrossData* data, int32_t n) {
  if (n == qujCrossCacheId) {
    std::memcpy(data, &qujCrossCache, sizeof *data);
    return;
  }
  char path[96];
  std::snprintf(path, sizeof path, "disc0:/PSP_GAME/USRDIR/data/cwdat/%d.bin", n);
  void* file = GxoLoadFile(path, GXO_MEM_WORK, 0);
  if (!file) {
    GxoPrintf("[CROSSWORD] Read Faild.\n%s\n", path);
    return;
  }
  uint32_t size = 0;
  static qujCrossData read;
  const bool whole = GxoLoadedBlockSize(file, &size) && size >= sizeof read;
  // Copied out before the reset below, because the block was loaded into the work section. Bytes
  // beyond 9816 are ignored. For a shorter file nothing is copied and the static record keeps its
  // earlier contents, so the size result must be tested before the check.
  if (whole) std::memcpy(&read, file, sizeof read);
  GxoResetMemSection(GXO_MEM_WORK, 0);
  if (!whole || !kmqujCheckCrossData(&read)) {
    // a short or damaged file is a failed read
    GxoPrintf("[CROSSWORD] Read Faild.\n%s\n", path);
    return;
  }
  GxoPrintf("[CROSSWORD] Read %s\n", path);
  std::memcpy(data, &read, sizeof *data);
  std::memcpy(&qujCrossCache, &read, sizeof read);
  qujCrossCacheId = n;
}

void kmqujSetNetCrossData(const qujCrossData* data) {
  static qujCrossData copy;
  // The check writes terminators, so it runs on a copy and not on the caller's const data.
  std::memcpy(&copy, data, sizeof copy);
  if (!kmqujCheckCrossData(&copy)) {
    GxoPrintf("[QUJ CW] ERROR. downloaded crossword refused (side %d, clues %d %d)\n", copy.side, copy.acrossNum,
              copy.downNum);
    return;
  }
  // Unlike kmqujSetSaveCW, this leaves the net-crossword flag alone.
  std::memcpy(&qujNetCross, &copy, sizeof copy);
}

void kmqujGetNetCrossData(qujCrossData* data) { std::memcpy(data, &qujNetCross, sizeof *data); }

void* kmqujGetSaveCW(int32_t* size) {
  GxoPrintf("---------- netcross set -2 ------------\n");
  // Only the id changes; the entries and marks stay.
  hobiCrossNet.id = HOBI_CROSS_ID_NEW_DOWNLOAD;
  *size = (int32_t)sizeof qujNetCross;
  return &qujNetCross;
}

int32_t kmqujSetSaveCW(const void* data, int32_t size) {
  // The size must match exactly, whereas a disc file may be longer.
  if (size != (int32_t)sizeof qujNetCross) {
    GxoPrintf("[QUJ CW] ERROR. %s %d %d \n ", "AS_CROSSWORLD", size, (int32_t)sizeof qujNetCross);
    return QUJ_CROSS_REFUSED;
  }
  static qujCrossData copy;
  std::memcpy(&copy, data, sizeof copy);  // the block may lie at any alignment
  if (!kmqujCheckCrossData(&copy)) {
    GxoPrintf("[QUJ CW] ERROR. %s side %d clues %d %d\n", "AS_CROSSWORLD", copy.side, copy.acrossNum, copy.downNum);
    return QUJ_CROSS_REFUSED;
  }
  std::memcpy(&qujNetCross, &copy, sizeof copy);
  tezNetCrossWorldFlag = 1;
  GxoPrintf("Set Save CW.\n");
  return QUJ_CROSS_TAKEN;
}

void kmtezSetNetCrossWorldFlag(uint8_t value) { tezNetCrossWorldFlag = value; }
uint8_t kmtezGetNetCrossWorldFlag() { return tezNetCrossWorldFlag; }

void kmhobiGetCrossAnswer(hobiCrossAnswer* out) { std::memcpy(out, &hobiCrossDaily, sizeof *out); }
void kmhobiGetNetCrossAnswer(hobiCrossAnswer* out) { std::memcpy(out, &hobiCrossNet, sizeof *out); }
void kmhobiSetCrossAnswer(const hobiCrossAnswer* in) { std::memcpy(&hobiCrossDaily, in, sizeof *in); }
void kmhobiSetNetCrossAnswer(const hobiCrossAnswer* in) { std::memcpy(&hobiCrossNet, in, sizeof *in); }
int32_t kmhobiGetCrossAnswerID() { return hobiCrossDaily.id; }
int32_t kmhobiGetNetCrossAnswerID() { return hobiCrossNet.id; }
// Changes the id alone; the entries are not cleared with it.
void kmhobiSetCrossAnswerID(int32_t id) { hobiCrossDaily.id = id; }
void kmhobiSetNetCrossAnswerID(int32_t id) { hobiCrossNet.id = id; }
void kmhobiClearCrossAnswer() { clearAnswer(&hobiCrossDaily); }
void kmhobiClearNetCrossAnswer() { clearAnswer(&hobiCrossNet); }

void kmhobiReloadCrossword() { kmStateImport().reloadCrossData(); }

void* kmhobiGetSaveCrossAnswer(int32_t* size) {
  *size = (int32_t)sizeof hobiCrossDaily;
  // Points at the live record, so later changes to the answers show through it.
  return &hobiCrossDaily;
}
void kmhobiSetSaveCrossAnswer(const void* data, int32_t size) { loadAnswer(&hobiCrossDaily, data, size, "hobi cw"); }
void* kmhobiGetSaveNetCrossAnswer(int32_t* size) {
  *size = (int32_t)sizeof hobiCrossNet;
  return &hobiCrossNet;
}
void kmhobiSetSaveNetCrossAnswer(const void* data, int32_t size) {
  loadAnswer(&hobiCrossNet, data, size, "hobi net cw");
}
