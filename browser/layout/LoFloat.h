// Float areas: the free rectangles of a box's content area that floating boxes leave, in horizontal
// bands from the top down to the lowest float's bottom. The document box, table cells, BUTTON boxes and
// frames own one; block and line layout asks it where a float goes, how much of a line is free and how
// far down content must move to clear floats. Positions passed in and out are relative to the content
// box of the container being laid out, which lies inside the owner.
#pragma once

#include <cstdint>

struct lo_Box;

struct lo_FreeRect {
  int32_t x, y, width, height;  // in the owner's content coordinates
  lo_FreeRect* next;
  lo_FreeRect* prev;
};

struct lo_FloatArea {
  lo_Box* owner;
  int width;          // of the owner's content area
  int bottom;         // the lowest y reached by a float; everything below is free
  lo_FreeRect* head;  // an empty node before the first rectangle
  lo_FreeRect* tail;  // the last rectangle (the head when there is none)
};

enum lo_FloatSide : int { LO_FLOAT_LEFT = 1, LO_FLOAT_RIGHT = 3 };

// What lo_findFloatClear looks for.
enum lo_ClearMode : int {
  LO_CLEAR_ROOM = 1,   // a band of at least the width asked (or the container's whole content width)
  LO_CLEAR_LEFT = 2,   // no left float
  LO_CLEAR_RIGHT = 3,  // no right float
  LO_CLEAR_BOTH = 4,   // no float at all
};

// An empty area for the owner's content (ownerWidth less its horizontal margins, borders, paddings).
lo_FloatArea* lo_newFloatArea(lo_Box* owner, int ownerWidth);
void lo_resetFloatArea(lo_FloatArea* area, int width);
void lo_freeFloatArea(lo_FloatArea* area);
// Places a float of w x h at y on a side (LO_FLOAT_LEFT, any other value right); its position comes
// back in outX, outY. -1 without writing them when no memory is left.
int lo_placeFloat(lo_FloatArea* area, lo_Box* container, int y, int w, int h, int side, int* outX, int* outY);
// The free band at y beside the floats: its offset from the content's left edge and its width. 1 when
// there is room (or y is below every float), 0 when y lies beside floats with no room (width 0).
int lo_getLineSpace(lo_FloatArea* area, lo_Box* container, int y, int* outOffset, int* outWidth);
// The first y at or below y that satisfies the mode.
int lo_findFloatClear(lo_FloatArea* area, lo_Box* container, int y, int mode, int width);
inline int lo_getFloatBottom(const lo_FloatArea* area) { return area->bottom; }
