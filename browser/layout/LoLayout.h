// The layout pass: it walks a document's box tree in document order, stacks blocks with collapsing
// margins, fills lines with inline boxes and text (broken at blanks, hyphens and between CJK
// characters), aligns finished lines, and places floats in the containers' float areas. Positions are
// margin boxes in the coordinates of the document box; all arithmetic is in integer pixels.
#pragma once

#include <cstdint>

#include "browser/layout/LoBox.h"

struct lo_FloatArea;

struct lo_LayoutContext {
  lo_Box* document;
  lo_Box* block;      // the current containing block
  lo_Box* lineOwner;  // the document box, or the BUTTON whose content is laid out
  lo_BoxList* line;   // the boxes on the line being built
  lo_FloatArea* floats;
  int16_t force;
};

// Lays a document box out (a second pass follows when the first one marked it dirty).
void lo_layoutDocument(lo_Box* document, int force = 0);
void lo_layoutWalk(lo_LayoutContext* ctx, lo_Box* root);
void lo_enterBox(lo_LayoutContext* ctx, lo_Box* box);
void lo_leaveBox(lo_LayoutContext* ctx, lo_Box* box);
void lo_boxStart(lo_LayoutContext* ctx, lo_Box* box);
void lo_boxEnd(lo_LayoutContext* ctx, lo_Box* box);
// Closes the current line of the container: aligned horizontally and vertically, emptied, the pen
// back at the line's start. Answers the line's height (the caller advances the cursor).
int lo_closeLine(lo_LayoutContext* ctx, lo_Box* container);
// Puts the pen of the context's line owner (its document or BUTTON) back at the line's start.
void lo_resetPen(lo_LayoutContext* ctx);

// The bytes of text that fit in `available` pixels, broken after blanks and hyphens and around CJK
// characters. When nothing fits, the first piece's width goes to outWidth and, when lineWidth >= 0
// and the piece is wider than a whole line, its length is answered (it goes alone on a line).
int lo_fitText(const fnt_Obj* font, const char* text, int length, int available, int lineWidth, int* outWidth);
// Splits a text run at the last break that fits in `available`: the run keeps the first part and a
// continuation piece after it takes the rest (answered); NULL when nothing or everything fits.
lo_Box* lo_splitText(lo_Box* text, int available, int lineWidth, int* outWidth);
// Joins a continuation piece back into its run and frees it; false (nothing changed) on no memory.
bool lo_joinText(lo_Box* text, lo_Box* piece);
// Puts back the leading blank that line layout stripped from a text box: true when it did.
bool lo_restoreSpace(lo_Box* text);
// Before a run is placed: its stripped blank back, its pieces joined, measured again when changed.
void lo_prepareText(lo_Box* text);
void lo_stripLeadingSpace(lo_Box* text);

// The intrinsic size of a text run: its text in its style's font (2 more in height when not empty)
// plus its horizontal and vertical margins, borders and paddings.
void lo_measureText(lo_Box* box);
// Moves a box and its descendants and grows the document's content extent to the moved edges.
void lo_moveBox(lo_Box* box, int dx, int dy);
void lo_moveChildren(lo_Box* box, int dx, int dy);  // every box below, not the box itself
lo_FloatArea* lo_floatAreaOf(lo_Box* box);
// The box an out-of-flow box is placed against: the nearest document box or positioned block above it.
lo_Box* lo_positionAnchor(lo_Box* box);
// The box a percentage height refers to: the nearest ancestor with a pixel height or the nearest
// document box; null when a table or an inline-block comes first.
lo_Box* lo_heightReference(lo_Box* box);
// The pixel height a percentage of the box's height reference gives (0 without a reference).
int lo_percentHeight(lo_Box* box, int percent);
// The width of the box's content laid side by side without breaking (its longest line), with the
// box's own horizontal margins, borders and paddings: the width a shrinking block takes.
int lo_maxContentWidth(lo_LayoutContext* ctx, lo_Box* box);
// The width below which the box's content cannot shrink (its widest unbreakable piece), with the
// box's own horizontal margins, borders and paddings.
int lo_minContentWidth(lo_LayoutContext* ctx, lo_Box* box);
