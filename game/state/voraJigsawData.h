// The jigsaw record: the piece hunt of the current jigsaw (20 pieces hidden on the island's maps) and
// the boards of the 25 jigsaws and of the downloaded bonus jigsaw, saved whole as the block
// "vorajigsawdata"; and the trivia counts and texts.
//
// Getters with an index outside its field give -1; setters with such an index change nothing.
#pragma once

#include <cstddef>
#include <cstdint>

enum {
  VORA_JIGSAW_PIECES = 20,
  VORA_JIGSAW_COUNT = 25,
  VORA_JIGSAW_COLUMNS = 6,  // columns 0-4 form the picture, column 5 is spare
  VORA_JIGSAW_ROWS = 4,
  VORA_JIGSAW_NO_MAP = 255,
  VORA_JIGSAW_FIRST_MAP = 27,  // piece 0 is always hidden there
};

struct voraJigsawData {
  int8_t pieceNum;                        // pieces found in the current hunt, 0-20
  int8_t pieceOrder[VORA_JIGSAW_PIECES];  // the piece number of the n-th piece found
  uint8_t pad[3];
  int32_t pieceMap[VORA_JIGSAW_PIECES];  // 255 none
  int32_t pieceX[VORA_JIGSAW_PIECES];    // grid cell, -1 until placed on the map
  int32_t pieceZ[VORA_JIGSAW_PIECES];
  int32_t board[VORA_JIGSAW_COUNT][VORA_JIGSAW_ROWS][VORA_JIGSAW_COLUMNS];  // piece laid in a cell, -1 empty
  int32_t bonusBoard[VORA_JIGSAW_ROWS][VORA_JIGSAW_COLUMNS];
};
static_assert(sizeof(voraJigsawData) == 2760, "the jigsaw block is 2760 bytes");
static_assert(offsetof(voraJigsawData, pieceMap) == 24 && offsetof(voraJigsawData, board) == 264 &&
                  offsetof(voraJigsawData, bonusBoard) == 2664,
              "jigsaw record layout");

// Save block "vorajigsawdata" (2760 bytes). A stored piece count outside 0-20 is taken as 0.
void* kmvoraGetJigsawData(int32_t* size);
void kmvoraSetJigsawData(const void* data, int32_t size);

int8_t kmvoraGetJigsawPieceNum();
void kmvoraSetJigsawPieceNum(int8_t n);
int8_t kmvoraGetJigsawPieceNo(int32_t n);
void kmvoraSetJigsawPieceNo(int32_t n, int8_t piece);
// Map id, grid x and z of piece i (255, -1, -1 for a piece outside 0-19).
void kmvoraGetJigsawPiecePos(int32_t i, int32_t* map, int32_t* x, int32_t* z);
void kmvoraSetJigsawPiecePos(int32_t i, int32_t map, int32_t x, int32_t z);
// Every piece on no map, not placed (the new game).
void kmvoraResetJigsawPieces();
int32_t kmvoraGetJigsawBoard(int32_t jigsaw, int32_t column, int32_t row);
void kmvoraSetJigsawBoard(int32_t jigsaw, int32_t column, int32_t row, int32_t piece);
int32_t kmvoraGetBonusJigsawBoard(int32_t column, int32_t row);
void kmvoraSetBonusJigsawBoard(int32_t column, int32_t row, int32_t piece);
// A new hunt for jigsaw 0-24: no piece found, a shuffled piece order, an empty board, piece 0 on map
// 27 and the others on random maps that may hold pieces.
void kmvoraStartJigsawHunt(int32_t jigsaw);

// Trivia flags equal to 1 of a trivia type: numbers 0-299 of types 0-3, 0-454 of type 4; 0 for other
// types.
int32_t kmvoraGetUnchikuNum(int32_t type);
// The text of trivia entry n of a type in the trivia text file ("data/unchiku/unchiku.bin", chunk
// n + 300 x type); a fixed sample text for a type outside 0-4. The file is the block a load returned
// (its size comes from the load); an entry the file does not hold whole gives an empty text.
const char* kmvoraGetUnchikuText(const void* file, int32_t type, int32_t n);
// The same over a file of `size` bytes.
const char* kmvoraGetUnchikuTextSized(const void* file, uint32_t size, int32_t type, int32_t n);
