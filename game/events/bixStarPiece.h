// Star pieces: seven maps each have star pieces of one colour floating above the ground, as many as
// the island event record holds for today (set by moon age at the day's reset). Circle in front of
// one catches it and it becomes an inventory item of its colour; a caught piece is gone for the day.
#pragma once

#include <cstdint>

constexpr int32_t kBixStarColours = 7;
constexpr int32_t kBixStarPiecesMax = 5;

enum BixStarPieceFloat : int32_t { BIX_STAR_FLOATING = 0, BIX_STAR_HELD = 1 };

// The catch, step by step: the wait for a circle in reach, the catch motion, the "got" message, the
// item added, the count message, the piece put away while it shrinks, and the camera given back.
enum BixStarPieceStep : int32_t {
  BIX_STAR_OFF = 0,
  BIX_STAR_WAITING = 1,
  BIX_STAR_CATCHING = 2,
  BIX_STAR_GOT_MESSAGE = 3,
  BIX_STAR_ADDING = 4,
  BIX_STAR_COUNT_MESSAGE = 5,
  BIX_STAR_PUTTING_AWAY = 6,
  BIX_STAR_DONE = 7,
};

struct bixStarPieceOne {
  int32_t sprite;  // 3D sprite, -1 none
  int32_t shadow;  // ground shadow, -1 none
  int32_t state;   // BixStarPieceFloat
  int32_t x, z;    // cell
  float a, b;      // phases
};

struct bixStarPieceModule {
  int32_t active;
  int32_t colour;  // 0-6, -1 none
  int32_t count;
  bixStarPieceOne piece[kBixStarPiecesMax];
  int32_t picked;  // -1 none
  int32_t counter;
  int32_t texture;
  int32_t state;  // BixStarPieceStep
  float scale;    // the held piece's shrinking size
};

// Host hooks.
void bixStarPieceStartUp();
void bixInitStarPiece();
void bixStarPieceProc();
void bixExitStarPiece();

// The colour index 0-6 of a star map, -1 for other maps; the colour name of an item id (131-137).
int32_t bixGetStarMapIndex(int32_t map);
const char* bixGetStarPieceName(int32_t item);
// The item id of a colour, the k-th (0-4) floating place of a colour.
int32_t bixGetStarPieceItem(int32_t colour);
void bixGetStarPiecePlace(int32_t colour, int32_t k, int32_t* x, int32_t* z);
const bixStarPieceModule* bixGetStarPiece();
