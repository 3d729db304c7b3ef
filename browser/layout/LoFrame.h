// Framesets: the FRAMESET, FRAME and NOFRAMES builders, the ROWS and COLS length lists (pixels,
// percentages and relative "*" lengths) turned into pixel sizes, the rectangle of each frame cell, the
// border bars between the cells and their drags, the sizing of framesets, frames and bars in the layout
// pass, and the check that every frame of a page is laid out. Cells are numbered row by row; at most 16
// rows and 16 columns are used. A FRAME's box is a document box; the frame's own document is built into
// it once the page loader has it (lo_bindFrameDocument).
#pragma once

#include <cstdint>

#include "browser/layout/LoBox.h"

struct lo_LayoutContext;

constexpr int LO_FRAME_LINES = 16;  // rows or columns of a frameset
constexpr int LO_FRAME_DEFAULT_BORDER = 4;

// The kind record of a frameset box.
struct lo_FramesetData {
  int resolved;                        // 1 once the lengths were resolved for a size: later sizes refit the pixel sizes
  int rowHeights[LO_FRAME_LINES + 1];  // ends with -1
  int rowCount;
  int columnWidths[LO_FRAME_LINES + 1];  // ends with -1
  int columnCount;
  int x, y, width, height;
  void* word2;
  uint32_t borderColour;  // 0 when not given
  int borderSize;
  int cellIndex;  // among the cells of the parent frameset (nested framesets)
  lo_Box* precedingBorder;
  char* cols;  // owned
  char* rows;  // owned
};

// Resolves a length list against the available length: at most capacity - 1 pixel sizes followed by
// -1; answers how many sizes were written.
int lo_resolveLengths(const char* text, int available, int* out, int capacity);
// Fills the column widths from COLS against the frameset's width and the row heights from ROWS against
// its height, each less the borders between the cells.
void lo_parseFramesetLengths(lo_FramesetData* frameset, const char* cols, const char* rows);
// The rectangle of cell `index`; nothing is written for a row or column of 16 or more.
void lo_frameCellRect(int* width, int* height, int* x, int* y, const lo_FramesetData* frameset, int index);

// The two kinds of border bar.
enum lo_BorderOrientation : int {
  LO_BORDER_HORIZONTAL = 0,  // between two rows
  LO_BORDER_VERTICAL = 1,    // between two columns
};

// The kind record of a frame border bar.
struct lo_FrameBorderData {
  int orientation;  // lo_BorderOrientation
  void* outline;    // the drag outline widget while the bar is dragged
};

// ---- Builders (the element table's entries)

lo_Box* lo_buildFrameset(dom_Node* node, lo_Box* parent, lo_Box* after);
// NULL for a FRAME outside a FRAMESET or beyond its grid of cells.
lo_Box* lo_buildFrame(dom_Node* node, lo_Box* parent, lo_Box* after);
// NOFRAMES content is never shown: nothing is built inside, and the box goes when the element closes.
lo_Box* lo_buildNoframes(dom_Node* node, lo_Box* parent, lo_Box* after);
void lo_closeNoframes(dom_Node* node, lo_Box* box);

// Makes the FRAME's document box the box of the frame's document (when it is not bound to another
// box); false when it cannot be.
bool lo_bindFrameDocument(lo_Box* frame, dom_Node* document);
// The FRAME box that shows the history node's document (a FRAME of the frame's name in its page's
// document is bound to the node on first ask), NULL when none does.
lo_Box* lo_frameBoxOf(HST_Node* frame);
// Drops the frame document's pointer to the FRAME box that is going away.
void lo_unbindFrameDocument(lo_Box* frame);

// Frees what a frameset's or border bar's record owns (the record itself goes with the box); a bar
// being dragged stops being the drag target.
void lo_freeFrameRecord(lo_Box* box);

// ---- Lengths and cells

// After the frameset was resized: the current pixel sizes resolved again against the new width
// (height) less the borders between cells, so that every cell keeps its share.
void lo_refitFramesetLengths(lo_FramesetData* frameset, int columns, int rows);
// Stores a cell's width into the column list (with columns) and its height into the row list (with
// rows); nothing for a row or column of 16 or more.
void lo_setFrameCellSize(int width, int height, lo_FramesetData* frameset, int index);
// The vertical bar of the box's column and the horizontal bar of its row (frame or frameset box).
lo_Box* lo_columnBorderOf(lo_Box* box);
lo_Box* lo_rowBorderOf(lo_Box* box);

// ---- Border drags

// Moves a bar by `distance` (x for a vertical bar, y for a horizontal one), stopping at the nearest
// bar of the same kind or the frameset's edge; the frames beside it take the change and are laid out
// again, then the top page is repainted. Answers the distance moved.
int lo_moveFrameBorder(lo_Box* bar, int distance);
// Installs the frameset's side of the border drag into the input commands.
void lo_installFrameHooks();

// ---- The layout pass

// A frame's document box: its cell as its frame rectangle, its bars beside it, its content size and
// float area fitted (keep = 1 stores the frame's size into its frameset instead).
void lo_sizeDocument(lo_Box* document, int keep);
// A frameset: its rectangle (its cell in a parent frameset, else its document's frame) and its lengths
// (refit = 1: the pixel sizes refitted, else resolved from ROWS and COLS).
void lo_sizeFrameset(lo_Box* frameset, int refit);
void lo_placeFrameBorder(lo_Box* bar);
// The walk's steps for frames: entering a frame makes it the context's document; leaving it returns
// the context to the enclosing document.
void lo_enterFrame(lo_LayoutContext* ctx, lo_Box* document);
void lo_leaveFrame(lo_LayoutContext* ctx, lo_Box* document);
// Entering a frameset: sized, its lengths resolved on the first layout and refitted on later ones.
void lo_enterFrameset(lo_Box* frameset);
// A frame or frameset laid out again after a border moved.
void lo_layoutFrame(lo_Box* document);
void lo_layoutFrameset(lo_Box* frameset);

// 1 when every frame below the history node that has a document box has it laid out completely (a
// frame the frameset did not take never holds the page up).
int lo_framesComplete(HST_Node* page);

inline lo_FramesetData* lo_framesetData(lo_Box* box) { return static_cast<lo_FramesetData*>(box->data); }
inline lo_FrameBorderData* lo_borderData(lo_Box* box) { return static_cast<lo_FrameBorderData*>(box->data); }
