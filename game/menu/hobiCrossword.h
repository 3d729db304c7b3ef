// The island's katakana crossword: the puzzle model (the current puzzle, its blocked cells and hint
// lists, the player's answers and when they are kept or reset, completion, the letters a crossword
// piece reveals) and its window (the board with a kana panel, and the piece view the script opens
// when the player examines a crossword piece).
//
// The current puzzle is the downloaded one while the player is on the second island and the
// crossword of the week everywhere else. Both arrive through the state's crossword checks (side
// 1-12, clue counts 0-60, texts terminated), so nothing here indexes a cell of a damaged record; a
// puzzle that failed to load has side 0: no cells, size class 0, never complete.
#pragma once

#include <cstdint>

#include "game/hobi/hobi2D.h"
#include "game/state/qujCrossword.h"

enum hobiCrossState : int32_t {
  HOBI_CROSS_CLOSED = 0,
  HOBI_CROSS_OPENING = 1,
  HOBI_CROSS_ANSWERING = 2,
  HOBI_CROSS_COMPLETED = 3,
  HOBI_CROSS_CLOSING = 4,
};

enum hobiCrossPieceState : int32_t {
  HOBI_PIECE_CLOSED = 0,
  HOBI_PIECE_OPENING = 1,
  HOBI_PIECE_SHOWN = 2,
  HOBI_PIECE_CLOSING = 3,
};

// What a crossword piece reveals: its cell, both words through it, or the whole puzzle.
enum hobiCrossReveal : int32_t {
  HOBI_REVEAL_CELL = 0,
  HOBI_REVEAL_WORDS = 1,
  HOBI_REVEAL_ALL = 2,
};

// The kana panel: off, just opened (waits for circle to be let go), taking keys.
enum hobiKanaPanelState : int32_t {
  HOBI_KANA_OFF = 0,
  HOBI_KANA_OPENED = 1,
  HOBI_KANA_ACTIVE = 2,
};

// Event flags of the crossword: the crossword of the week complete, the downloaded one complete, the
// second completion flag cleared with the first, and the completed-once flags 220 + puzzle id.
enum : int32_t {
  HOBI_FLAG_CROSS_COMP = 1,
  HOBI_FLAG_NET_CROSS_COMP = 23,
  HOBI_FLAG_CROSS_COMP_2 = 25,
  HOBI_FLAG_CROSS_ONCE = 220,
};

// Sound effects the window plays.
enum : int32_t { HOBI_CROSS_SE_OK = 0, HOBI_CROSS_SE_REFUSE = 2, HOBI_CROSS_SE_COMPLETE = 20 };

// Window module hooks: Load registers "cw_elmnt" and resets both answer records; Init loads the
// current puzzle and builds the window at each field start; Update runs the window and the piece view.
void hobiCrosswordLoad();
void hobiCrosswordInit();
void hobiCrosswordTerm();
void hobiCrosswordUpdate();
// The start-up hook of the module list: the work is the Load hook's.
void hobiCrosswordStartUp();
// The monuments' refresh after a completion (handed down by the program: it lives above this layer).
void hobiCrosswordSetRefreshObjects(void (*refresh)());

// ---- Model

// Size class of the current puzzle: side 5 -> 1, 8 -> 2, 10 -> 3, 12 -> 4, any other side 0.
int32_t kmhobiGetCrosswordSize();
// Index of cell (x, y) in the current puzzle, x + y * side: side 5, 8, 10 or 12 by the size class, 2
// when there is no puzzle of a known size.
int32_t kmvoraGetCrosswordPos2Idx(int32_t x, int32_t y);
// 0 when cell (x, y) can carry a crossword piece (an across and a down word of two or more letters
// cross there), -1 otherwise.
int32_t kmhobiCanPutCrossPiece(int32_t x, int32_t y);
// Title and comment of the current puzzle (the "<CROSS>" and "<CROSS_COME>" tags).
const char* kmhobiGetCrossTitle();
const char* kmhobiGetCrossComment();
// The day change: reads the new crossword of the week (unless on the second island).
void kmhobiReloadDailyCross();
// The blocked cells of the current puzzle in cell order; *count entries (at most 144).
void kmhobiGetCrossBlockCells(int32_t* xs, int32_t* ys, int32_t* count);
// The script's debug loader: puzzle id (over 120 taken as 120) becomes the downloaded crossword.
void kmhobiSetNetCrossData_Debug(int32_t id);

// The current puzzle's side (0 when none) and its answer and solution cells (tests and the window).
int32_t hobiCrossGetSide();
const char* hobiCrossGetAnswerCell(int32_t i);
const char* hobiCrossGetSolutionCell(int32_t i);
uint8_t hobiCrossGetMark(int32_t i);
int32_t hobiCrossIsBlocked(int32_t i);
// The word through cell (x, y): start cell and length of the across (down) word; 0 when the cell is
// blocked or outside. The hint of a word: found only from its start cell (nullptr when none).
int32_t hobiCrossAcrossWord(int32_t x, int32_t y, int32_t* startX);
int32_t hobiCrossDownWord(int32_t x, int32_t y, int32_t* startY);
const char* hobiCrossFindHint(int32_t across, int32_t x, int32_t y);
// Reveals of a piece at (x, y) of the given kind.
void hobiCrossReveal(int32_t x, int32_t y, int32_t kind);
// The completion test; `sound` 1 plays the completion sound. 1 when it completed the puzzle now.
int32_t hobiCrossCheckComplete(int32_t sound);
// Copies the working answers of the current puzzle into its save block.
void hobiCrossStoreAnswers();

// ---- Window

// The main menu's crossword entry: opens the window.
void kmhobiOpenCrossword();
// The window state (hobiCrossState).
int32_t kmhobiGetCrosswordStat();
// Takes the window down at once (from the answering state on) and stores the answers.
void kmhobiCloseCrossword();
// The piece view of cell (x, y) with a reveal kind; ignored while the view is not closed. The view
// closes itself on cross.
void kmhobiOpenCrossPiece(int32_t x, int32_t y, int32_t kind);
int32_t hobiCrossGetPieceState();

// What the window shows (tests): grid cursor, direction (1 across, 0 down), kana panel and cursor,
// the hint buffers, the cell, cursor and badge sprites, the bars and the frames of the down and across
// hint panes and of the kana panel.
struct hobiCrossView {
  int32_t cx, cy, across, gridMode, panel, kx, ky, barsShown;
  const char* acrossHint;
  const char* downHint;
  int32_t cursorSprite, kanaCursorSprite, badgeSprite;
  int32_t acrossBar[3], downBar[3];
  const hobiFrame* downFrame;
  const hobiFrame* acrossFrame;
  const hobiFrame* kanaFrame;
};
hobiCrossView hobiCrossGetView();
int32_t hobiCrossGetCellSprite(int32_t i);
