// Framesets: the ROWS and COLS length lists (pixels, percentages and relative "*" lengths) turned into
// pixel sizes, and the rectangle of each frame cell. Cells are numbered row by row; at most 16 rows and
// 16 columns are used.
#pragma once

#include <cstdint>

struct lo_Box;

constexpr int LO_FRAME_LINES = 16;  // rows or columns of a frameset
constexpr int LO_FRAME_DEFAULT_BORDER = 4;

// The kind record of a frameset box.
struct lo_FramesetData {
  void* word;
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
