// The jigsaw record, the piece hunt and the trivia index (see voraJigsawData.h). Compiled with
// Shift-JIS literals.
#include "game/state/voraJigsawData.h"

#include <cstdlib>
#include <cstring>

#include "game/state/kmStateImport.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraSaveBlock.h"
#include "game/state/voraShop.h"
#include "game/state/voraTextChunk.h"
#include "gxo/GxoFile.h"

namespace {

// Keeps the static jigsaw record behind index-checked accessors and sets up each new piece hunt in
// it. Starting a hunt resets the found count, shuffles the piece order, empties that jigsaw's
// board and draws a map for each piece, leaving grid cells at -1 to be filled in through the
// position setter. The trivia functions do not use the record: counts come from the event flags
// and texts from a chunk file the caller has loaded.
voraJigsawData voraJigsaw;

constexpr int32_t kMapDraw = 80;          // maps drawn for the pieces 1-19
constexpr int32_t kUnchikuPerType = 300;  // chunks per trivia type in the file
// Type 4 may exceed the 300-chunk stride because it comes last: its entries fill chunks 1200 to
// 1654 and run into no other type.
constexpr int32_t kUnchikuCount[5] = {300, 300, 300, 300, 455};

const char kUnchikuSample[] =
    "サンプル：ゴシック建築とかのゴシック。<n>あれって「ゴート族風の」って意味で、<p>"
    "イタリア人が敵対してたゴート人のことを<n>"
    "こきおろして言った悪口なんだほ。<p>悪口も言ってみるもんだほ。";

// The cast turns a negative index into a huge one, so one comparison covers both ends; count
// itself must not be negative.
bool inRange(int32_t i, int32_t count) { return (uint32_t)i < (uint32_t)count; }

// Leaves out the map reserved for piece 0, so no other piece of a new hunt is drawn onto it.
bool pieceMap(int32_t m) { return m != VORA_JIGSAW_FIRST_MAP && kmvoraIsMapClass5(m); }

}  // namespace

void* kmvoraGetJigsawData(int32_t* size) {
  *size = (int32_t)sizeof voraJigsaw;
  return &voraJigsaw;
}

void kmvoraSetJigsawData(const void* data, int32_t size) {
  voraCopySaveBlock(&voraJigsaw, (int32_t)sizeof voraJigsaw, data, size);
  // The count is a signed byte, so a stored 200 arrives as -56 and the test against zero catches
  // it. Only the count is reset; order, positions and boards stay as loaded.
  if (voraJigsaw.pieceNum < 0 || voraJigsaw.pieceNum > VORA_JIGSAW_PIECES) {
    kmStateImport().debugPrintf("jigsaw: stored piece count %d refused\n", voraJigsaw.pieceNum);
    voraJigsaw.pieceNum = 0;
  }
}

int8_t kmvoraGetJigsawPieceNum() { return voraJigsaw.pieceNum; }
void kmvoraSetJigsawPieceNum(int8_t n) { voraJigsaw.pieceNum = n; }
int8_t kmvoraGetJigsawPieceNo(int32_t n) { return inRange(n, VORA_JIGSAW_PIECES) ? voraJigsaw.pieceOrder[n] : -1; }
void kmvoraSetJigsawPieceNo(int32_t n, int8_t piece) {
  if (inRange(n, VORA_JIGSAW_PIECES)) voraJigsaw.pieceOrder[n] = piece;
}

void kmvoraGetJigsawPiecePos(int32_t i, int32_t* map, int32_t* x, int32_t* z) {
  const bool ok = inRange(i, VORA_JIGSAW_PIECES);
  *map = ok ? voraJigsaw.pieceMap[i] : VORA_JIGSAW_NO_MAP;
  *x = ok ? voraJigsaw.pieceX[i] : -1;
  *z = ok ? voraJigsaw.pieceZ[i] : -1;
}

void kmvoraSetJigsawPiecePos(int32_t i, int32_t map, int32_t x, int32_t z) {
  if (!inRange(i, VORA_JIGSAW_PIECES)) return;
  voraJigsaw.pieceMap[i] = map;
  voraJigsaw.pieceX[i] = x;
  voraJigsaw.pieceZ[i] = z;
}

// Touches positions only; the found count, piece order and boards keep their contents.
void kmvoraResetJigsawPieces() {
  for (int32_t i = 0; i < VORA_JIGSAW_PIECES; i++) kmvoraSetJigsawPiecePos(i, VORA_JIGSAW_NO_MAP, -1, -1);
}

int32_t kmvoraGetJigsawBoard(int32_t jigsaw, int32_t column, int32_t row) {
  if (!inRange(jigsaw, VORA_JIGSAW_COUNT) || !inRange(column, VORA_JIGSAW_COLUMNS) || !inRange(row, VORA_JIGSAW_ROWS))
    return -1;
  // Callers pass column before row, but storage is row first. Empty cells are -1 because 0 is a
  // valid piece number.
  return voraJigsaw.board[jigsaw][row][column];
}
void kmvoraSetJigsawBoard(int32_t jigsaw, int32_t column, int32_t row, int32_t piece) {
  if (inRange(jigsaw, VORA_JIGSAW_COUNT) && inRange(column, VORA_JIGSAW_COLUMNS) && inRange(row, VORA_JIGSAW_ROWS))
    voraJigsaw.board[jigsaw][row][column] = piece;
}
int32_t kmvoraGetBonusJigsawBoard(int32_t column, int32_t row) {
  if (!inRange(column, VORA_JIGSAW_COLUMNS) || !inRange(row, VORA_JIGSAW_ROWS)) return -1;
  return voraJigsaw.bonusBoard[row][column];
}
void kmvoraSetBonusJigsawBoard(int32_t column, int32_t row, int32_t piece) {
  if (inRange(column, VORA_JIGSAW_COLUMNS) && inRange(row, VORA_JIGSAW_ROWS))
    voraJigsaw.bonusBoard[row][column] = piece;
}

void kmvoraStartJigsawHunt(int32_t jigsaw) {
  if (!inRange(jigsaw, VORA_JIGSAW_COUNT)) {
    kmStateImport().debugPrintf("jigsaw: no jigsaw %d\n", jigsaw);
    return;
  }
  voraJigsaw.pieceNum = 0;
  for (int32_t i = 0; i < VORA_JIGSAW_PIECES; i++) voraJigsaw.pieceOrder[i] = (int8_t)i;
  // Twenty swaps of randomly chosen slots. Since entries are only exchanged, the order still holds
  // each piece 0-19 exactly once; drawing the same slot twice changes nothing.
  for (int32_t k = 0; k < VORA_JIGSAW_PIECES; k++) {
    const int32_t a = std::rand() % VORA_JIGSAW_PIECES;
    const int32_t b = std::rand() % VORA_JIGSAW_PIECES;
    const int8_t t = voraJigsaw.pieceOrder[a];
    voraJigsaw.pieceOrder[a] = voraJigsaw.pieceOrder[b];
    voraJigsaw.pieceOrder[b] = t;
  }
  // Clears this jigsaw's board only, so progress on the other jigsaws and the bonus board survives
  // a new hunt.
  for (auto& row : voraJigsaw.board[jigsaw])
    for (int32_t& cell : row) cell = -1;
  kmvoraSetJigsawPiecePos(0, VORA_JIGSAW_FIRST_MAP, -1, -1);
  kmStateImport().debugPrintf("jigsaw:0 map:%d\n", VORA_JIGSAW_FIRST_MAP);
  // the draw below ends only if some map may hold pieces
  bool any = false;
  for (int32_t m = 0; m < kMapDraw && !any; m++) any = pieceMap(m);
  for (int32_t i = 1; i < VORA_JIGSAW_PIECES; i++) {
    int32_t m = VORA_JIGSAW_NO_MAP;
    if (any) {
      // Redraws until a map qualifies, which gives each qualifying map the same chance up to the
      // slight bias of the remainder. Several pieces may land on one map. When none qualifies, the
      // loop is skipped and the piece stays on map 255.
      do m = std::rand() % kMapDraw;
      while (!pieceMap(m));
    }
    kmvoraSetJigsawPiecePos(i, m, -1, -1);
    kmStateImport().debugPrintf("jigsaw:%d map:%d\n", i, m);
  }
}

int32_t kmvoraGetUnchikuNum(int32_t type) {
  if (!inRange(type, 5)) return 0;
  int32_t n = 0;
  // Adds 1 only for a flag of exactly 1; an entry whose flag holds another nonzero value is not
  // counted.
  for (int32_t i = 0; i < kUnchikuCount[type]; i++) n += kmvoraGetUnchikuFlag(type, i) == 1;
  return n;
}

const char* kmvoraGetUnchikuTextSized(const void* file, uint32_t size, int32_t type, int32_t n) {
  if (!inRange(type, 5)) return kUnchikuSample;
  if (!inRange(n, kUnchikuCount[type])) return "";
  // Each type starts 300 chunks after the previous one: entry 5 of type 2 is chunk 605.
  const char* text = kmvoraGetTextChunk(file, size, n + kUnchikuPerType * type);
  if (!text) {
    kmStateImport().debugPrintf("unchiku: no text %d of type %d\n", n, type);
    return "";
  }
  return text;
}

const char* kmvoraGetUnchikuText(const void* file, int32_t type, int32_t n) {
  uint32_t size = 0;
  // With no file or an unknown size, the lookup goes on with size 0. The type is still checked
  // first, so an unknown type gives the sample text even without a file.
  if (file && !GxoLoadedBlockSize(file, &size)) size = 0;
  return kmvoraGetUnchikuTextSized(file, size, type, n);
}
