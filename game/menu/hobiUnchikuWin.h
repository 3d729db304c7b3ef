// The trivia window: a notebook page showing the trivia a resident told (single mode), the book of the
// four kinds with the number collected of each (book mode), and the pages of one kind's collected
// trivia read from the trivia file (page mode). Its module also steps the butterfly maxims window.
#pragma once

#include <cstdint>

// The window task's hooks of the trivia module.
void hobiUnchikuWinLoad();
void hobiUnchikuWinInit();
void hobiUnchikuWinTerm();
void hobiUnchikuWinUpdate();

// Shows the trivia `text` of the resident `npc` (12 English, 22 miscellany, 11 scientific, any other
// intellectual) numbered `number` (shown + 1). Ignored unless the window is closed.
void kmhobiOpenUnchiku(int32_t npc, const char* text, int32_t number);
// Opens the book of the four kinds; returns 1 (also when ignored because the window is open).
int32_t kmhobiOpenUnchikuBook();
// Asks a shown window to close (sound 4).
void kmhobiCloseUnchiku();
// Busy while a kind's pages are being opened or read.
enum hobiUnchikuStat : int32_t {
  HOBI_UNCHIKU_STAT_BUSY = -1,
  HOBI_UNCHIKU_STAT_CLOSED = 0,
  HOBI_UNCHIKU_STAT_OPEN = 1
};
int32_t kmhobiGetUnchikuStat();

enum hobiUnchikuMode : int32_t { HOBI_UNCHIKU_BOOK = 0, HOBI_UNCHIKU_PAGE = 1, HOBI_UNCHIKU_SINGLE = 2 };
// The frame step's states.
enum hobiUnchikuState : int32_t {
  HOBI_UNCHIKU_CLOSED = 0,
  HOBI_UNCHIKU_OPENING = 1,        // the wait counter passes 4, then the page shows
  HOBI_UNCHIKU_SHOWN = 2,          // book or single mode
  HOBI_UNCHIKU_KIND_CHOSEN = 3,    // the wait counter passes 4, then the trivia file is read
  HOBI_UNCHIKU_PAGES_OPENING = 4,  // the wait counter passes 1, then the pages open
  HOBI_UNCHIKU_PAGING = 5,
  HOBI_UNCHIKU_CLOSED_NEXT = 6,  // closed on the next frame
};

// What the window holds (tests).
struct hobiUnchikuView {
  int32_t state;  // hobiUnchikuState
  int32_t mode;
  int32_t row;   // the book's cursor row (the kind chosen)
  int32_t page;  // page index in page mode, the shown number in single mode
  int32_t count[4];
  const char* title[4];
  const char* text;
  int32_t cursorSprite;  // the left piece of the book's cursor bar, -1 when not built
};
hobiUnchikuView hobiUnchikuGetView();
