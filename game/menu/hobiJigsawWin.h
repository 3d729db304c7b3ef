// The jigsaw puzzle window: a 5 x 4 board of 48-pixel pieces beside a spare column of four cells; the
// player picks a piece up with circle and puts it into an empty cell until every piece lies in its
// own cell. Puzzles 0-24 are the main series (the one in progress is the count of completed ones);
// puzzle 25 is the bonus puzzle of the bonus file KMBJ.BIN, with its own picture and expiry date. The
// same module shows the finished picture alone for the script (the picture view).
#pragma once

#include <cstdint>

// The window's states.
enum voraJigsawState : int32_t {
  VORA_JIGSAW_IDLE = -1,
  VORA_JIGSAW_BUILD = 0,
  VORA_JIGSAW_BUILD_VIEW = 1,
  VORA_JIGSAW_FADE_IN = 2,
  VORA_JIGSAW_PLAY = 9,
  VORA_JIGSAW_BONUS_LOADING = 10,
  VORA_JIGSAW_BONUS_BUILD = 11,
  VORA_JIGSAW_BONUS_FAILED = 12,
  VORA_JIGSAW_EXPIRED = 20,
  VORA_JIGSAW_EXPIRED_WAIT = 21,
  VORA_JIGSAW_VIEW_FADE_OUT = 30,
  VORA_JIGSAW_VIEW_RELEASE = 31,
  VORA_JIGSAW_FADE_OUT = 40,
  VORA_JIGSAW_RELEASE = 41,
};

constexpr int32_t kVoraJigsawBonus = 25;

// The window task's frame hook.
void voraJigsawProc();

// Opens the window on puzzle 0-24, or 25 for the bonus puzzle.
void voraJigsawOpen(int32_t puzzle);
// 1 while the window or the picture view is up.
int32_t voraJigsawIsActive();
// The picture view of a puzzle, and the start of its closing.
void voraJigsawViewOpen(int32_t puzzle);
void voraJigsawViewStartClose();
// Clears the active flag only.
void voraJigsawSetInactive();

// Layouts: the piece in a cell (-1 empty) and its setting; the bonus puzzle's grid on the second
// island, in the online mode and for puzzle 25.
int32_t voraJigsawGetPiece(int32_t puzzle, int32_t column, int32_t row);
void voraJigsawSetPiece(int32_t puzzle, int32_t column, int32_t row, int32_t piece);
// Every piece in its own cell, the spare column empty; 30 random swaps of two cells.
void voraJigsawSetSolved(int32_t puzzle);
void voraJigsawShuffle(int32_t puzzle);
// 1 when every board cell holds its own piece.
int32_t voraJigsawIsSolved(int32_t puzzle);

// The bonus file's picture is taken only when its size is above 0, fits the record and it is a GIM.
int32_t voraJigsawBonusPictureOk(const uint8_t* record, uint32_t recordSize);
// 1 when the bonus file's expiry date lies before the date (the expiry day itself is still valid).
int32_t voraJigsawBonusExpired(const uint8_t* record, int32_t year, int32_t month, int32_t day);

// The debug solve takes the pieces still hidden on the island off through this (the residents'
// manager's, which lies above the windows).
void voraJigsawSetRemoveHiddenPieces(void (*remove)());

// The window as it stands (tests).
struct voraJigsawView {
  int32_t state, puzzle, column, row;
  int32_t holding, heldPiece;
  int32_t line, complete, edit, reset, view;
  int32_t alphaStep;
};
voraJigsawView voraJigsawGetView();
int32_t voraJigsawGetPieceSprite(int32_t piece);
int32_t voraJigsawGetCompletionSprite();
