// Find in page: searches a text in the text boxes of a frame's layout box tree, forward or backward
// from the previous match, with or without regard to ASCII letter case. A match may run on from one
// text box into the next sibling text box; its bytes are marked as each box's selection, the frame is
// scrolled so that the match shows, and a repaint is asked for. Runs on the layout task, which owns the
// box tree and hands down how to read and act on it (find_setBoxOps).
#pragma once

#include <cstdint>

struct lo_Box;

// A text box's type data, as the layout keeps it.
struct find_TextData {
  const char* text;  // UTF-8 bytes
  int selectionStart;
  int selectionEnd;
  int length;
};

enum find_BoxKind : int {
  FIND_BOX_OTHER = 0,
  FIND_BOX_FRAME = 1,
  FIND_BOX_TEXT = 9,
};

// What the search reads of a box and asks of the layout.
struct find_BoxOps {
  lo_Box* (*parent)(lo_Box* box);
  lo_Box* (*firstChild)(lo_Box* box);
  lo_Box* (*previousSibling)(lo_Box* box);
  lo_Box* (*nextSibling)(lo_Box* box);
  int (*kind)(lo_Box* box);  // find_BoxKind
  // x, y, width, height in the frame's content coordinates.
  void (*bounds)(lo_Box* box, int* x, int* y, int* w, int* h);
  // Twelve edge widths, three per side: top, right, bottom, left.
  void (*edges)(lo_Box* box, int16_t out[12]);
  find_TextData* (*textData)(lo_Box* box);  // text boxes
  int (*scrollFrameBy)(lo_Box* frame, int dx, int dy);
  int (*getFrameScroll)(lo_Box* frame, int* x, int* y);
  int (*getFrameViewSize)(lo_Box* frame, int* w, int* h);
  int (*invalidateBox)(lo_Box* box);
};
void find_setBoxOps(const find_BoxOps* ops);

constexpr int FIND_NO_MEMORY = -100;

// 1 found (selected, scrolled into view, repaint asked for), 0 not found, FIND_NO_MEMORY.
int find_text(lo_Box* frame, const char* text, int backward, int caseSensitive);
// Forgets the last search (and clears the selection its match marked).
void find_reset();
int find_charEqual(uint8_t a, uint8_t b, int caseSensitive);
