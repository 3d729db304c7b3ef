// The main menu's play page (遊び): the list of the island's collections and puzzles, and its
// sub-pages: the crossword, the jigsaw puzzles (the bonus puzzle on the co-op island), the star
// panels, the search path's finds, the certificates, the bottle mail desk and the trivia book. The
// collections show their finished items as icon panels whose cells open the item's own window.
#pragma once

#include <cstdint>

enum hobiPlayRow : int32_t {
  HOBI_PLAY_CROSSWORD = 0,
  HOBI_PLAY_JIGSAW = 1,
  HOBI_PLAY_STAR_PANEL = 2,
  HOBI_PLAY_SEARCH = 3,
  HOBI_PLAY_CERTIFICATE = 4,
  HOBI_PLAY_BOTTLE_MAIL = 5,
  HOBI_PLAY_TRIVIA = 6,
  HOBI_PLAY_ROWS
};

void hobiMenuPlayOpen();
int32_t hobiMenuPlayUpdate();
void hobiMenuPlayClose();
// The play list's menu window (-1 while closed), where the menu puts the cursor back.
int32_t hobiMenuPlayGetList();

// Sub-page `row` (hobiPlayRow).
void hobiMenuPlaySubOpen(int32_t row);
int32_t hobiMenuPlaySubUpdate(int32_t row);
void hobiMenuPlaySubClose(int32_t row);

// The sub-pages' steps and icon cursors cleared (a fresh opening or the menu's closing).
void hobiMenuPlayReset();

// What the sub-pages hold (tests): the step of sub-page `row` and the search path's finds counted at
// its opening.
int32_t hobiMenuPlayGetSubStep(int32_t row);
int32_t hobiMenuPlayGetSearchCount();
