// Framesets, frames and their border bars (see LoFrame.h).
#include "browser/layout/LoFrame.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/host/view/ColValue.h"
#include "browser/host/view/View.h"
#include "browser/layout/LoBuild.h"
#include "browser/layout/LoFloat.h"
#include "browser/layout/LoFocus.h"
#include "browser/layout/LoInput.h"
#include "browser/layout/LoLayout.h"
#include "browser/layout/LoStyle.h"
#include "browser/layout/LoTask.h"
#include "browser/layout/LoWidget.h"
#include "browser/loader/dom/DomApi.h"

namespace {

// The class of one entry in a COLS or ROWS list, chosen by parse: a piece holding '*' is relative,
// else one holding '%' is a percentage, and everything else is pixels.
enum class Unit : uint8_t { kPixels = 'd', kPercent = 'p', kRelative = 'a' };

// One entry of a length list: the number as parsed, its class, and the pixels it is given. The
// result starts at 0, so an entry whose class gets no space ends up with size 0.
struct Length {
  int value;
  Unit unit;
  int result;
};

// Splits the text at commas. "50%,2*,100" gives 50 percent, 2 relative and 100 pixels; a piece
// without leading digits counts as 0. The piece is added before the end is tested, so the list has
// at least one entry: a NULL or empty text gives a single 0 pixels, and a trailing comma adds one
// more such entry.
std::vector<Length> parse(const char* text) {
  std::vector<Length> out;
  const char* p = text ? text : "";
  for (;;) {
    const char* end = std::strchr(p, ',');
    const size_t n = end ? size_t(end - p) : std::strlen(p);
    const std::string piece(p, n);
    Length l{int(std::strtol(piece.c_str(), nullptr, 10)), Unit::kPixels, 0};
    if (piece.find('*') != std::string::npos) {
      l.unit = Unit::kRelative;
      if (l.value == 0) l.value = 1;  // "*" is "1*"
    } else if (piece.find('%') != std::string::npos) {
      l.unit = Unit::kPercent;
    }
    out.push_back(l);
    if (!end) break;
    p = end + 1;
  }
  return out;
}

// Sums in 64 bits: a page may give values near the int limits.
int64_t sumOf(const std::vector<Length>& list, Unit unit) {
  int64_t s = 0;
  for (const Length& l : list)
    if (l.unit == unit) s += l.value;
  return s;
}

bool all(const std::vector<Length>& list, Unit unit) {
  for (const Length& l : list)
    if (l.unit != unit) return false;
  return true;
}

// The range is tested before the cast, because converting a double outside the range of int is
// undefined.
int clampInt(double v) { return v < 0 ? 0 : v > 2147483647.0 ? 2147483647 : int(v); }

// The entries of a class share the space in proportion to their values; a class summing to 0 (or
// less) gets nothing, so no size goes below 0.
void scale(std::vector<Length>& list, Unit unit, int space) {
  // Each share is rounded to the nearest pixel on its own, so the results need not add up to the
  // space: "*,*,*" in 100 gives 33 three times, 99 in all. lo_resolveLengths corrects the
  // difference.
  const int64_t s = sumOf(list, unit);
  if (s <= 0 || space <= 0) return;
  for (Length& l : list)
    if (l.unit == unit) l.result = clampInt(double(l.value) * space / double(s) + 0.5);
}

}  // namespace

// Turns a length list into pixel sizes that fill the available space: pixels are served first,
// then percentages of what is left, then the relative entries. For "100,50%,*" in 500, 100 goes to
// the pixels, 200 to the percentage (half of the remaining 400) and 200 to the star. The result is
// the number of sizes written; capacity also counts the -1 that ends them.
int lo_resolveLengths(const char* text, int available, int* out, int capacity) {
  if (!out || capacity < 1) return 0;
  std::vector<Length> list = parse(text);
  // A list of only pixels or only percentages that sums to 0 has no proportions to share by, so
  // each entry becomes 1: "0,0" in 300 gives 150 and 150. This is also how an empty text yields
  // one entry with the whole space.
  if ((all(list, Unit::kPixels) && sumOf(list, Unit::kPixels) == 0) ||
      (all(list, Unit::kPercent) && sumOf(list, Unit::kPercent) == 0))
    for (Length& l : list) l.value = 1;
  const int64_t p = sumOf(list, Unit::kPixels), q = sumOf(list, Unit::kPercent);
  bool relative = false;
  for (const Length& l : list) relative = relative || l.unit == Unit::kRelative;
  // Pixels that fill or exceed the space, or that have no other class beside them, are scaled to
  // fit it in either direction: "100,300" in 800 becomes 200 and 600. Percentages and relative
  // entries keep 0 in this case.
  if (p >= available || all(list, Unit::kPixels)) {
    scale(list, Unit::kPixels, available);
  } else {
    for (Length& l : list)
      if (l.unit == Unit::kPixels) l.result = l.value;
    const int rest = int(available - p);
    // Percentages share all that the pixels left when they reach 100 or when no relative entry
    // could take the remainder: "100,50%" in 500 gives 100 and 400. With "60%,60%,*" in 300 the
    // two percentages get 150 each and the star nothing.
    if (q >= 100 || !relative) {
      scale(list, Unit::kPercent, rest);
    } else {
      for (Length& l : list)
        if (l.unit == Unit::kPercent) l.result = int(int64_t(rest) * l.value / 100);
      const int space = clampInt(double(rest) * double(100 - q) / 100);
      scale(list, Unit::kRelative, space);
      // The rounding remainder goes to the first relative entry.
      int64_t given = 0;
      // The correction can go either way: "*,*" in 101 rounds to 51 and 51, so the first drops to
      // 50, while "*,*,*" in 100 raises the first from 33 to 34.
      Length* first = nullptr;
      for (Length& l : list) {
        if (l.unit != Unit::kRelative) continue;
        given += l.result;
        if (!first) first = &l;
      }
      if (first && sumOf(list, Unit::kRelative) > 0)
        first->result = clampInt(double(first->result) + double(space - given));
    }
  }
  int count = 0;
  int64_t total = 0;
  // One place is held back for the closing -1. Entries beyond the capacity are dropped, and the
  // space they would have had counts as missing in the total, so the first size takes it.
  for (; count < int(list.size()) && count < capacity - 1; ++count) {
    out[count] = list[size_t(count)].result < 0 ? 0 : list[size_t(count)].result;
    total += out[count];
  }
  out[count] = -1;
  // Any shortfall goes to the first size. The count is tested because with a capacity of 1 out[0]
  // is the closing -1 and must stay as it is.
  if (count > 0 && total < available) out[0] += int(available - total);
  // An excess is taken from the front: values it exceeds become 0, the next one absorbs the rest.
  int64_t excess = total - available;
  // For example, sizes 10, 50 and 40 in 70 have an excess of 30: the first becomes 0, the second
  // 30, and the third stays 40.
  for (int i = 0; i < count && excess > 0; ++i) {
    if (excess > out[i]) {
      excess -= out[i];
      out[i] = 0;
    } else {
      out[i] -= int(excess);
      excess = 0;
    }
  }
  return count;
}

// Resolves COLS against the frameset's width and ROWS against its height. An axis without a text
// gets the count 0 and an empty list, which lo_frameCellRect reads as one undivided extent. The
// border size must be set beforehand, since it is taken off the space.
void lo_parseFramesetLengths(lo_FramesetData* f, const char* cols, const char* rows) {
  if (!f) return;
  auto resolve = [f](const char* text, int whole, int* out, int* count) {
    if (!text) {
      *count = 0;
      out[0] = -1;
      return;
    }
    // The list is resolved twice: the first pass only tells how many entries there are, so that
    // the bars between them can be taken off. With "50%,50%", a width of 600 and bars of 6, the
    // second pass shares 594 and gives 297 each.
    const int k = lo_resolveLengths(text, whole, out, LO_FRAME_LINES + 1);
    int space = k < 2 ? whole : whole - f->borderSize * (k - 1);
    if (space < 0) space = 0;
    *count = lo_resolveLengths(text, space, out, LO_FRAME_LINES + 1);
  };
  resolve(cols, f->width, f->columnWidths, &f->columnCount);
  resolve(rows, f->height, f->rowHeights, &f->rowCount);
}

// Cells are numbered row by row, so in a grid of 3 columns index 4 is row 1, column 1. Without
// columns the index is the row itself. The outputs are left untouched for a NULL frameset, a
// negative index or a cell beyond LO_FRAME_LINES, which is why callers set them to 0 first.
void lo_frameCellRect(int* width, int* height, int* x, int* y, const lo_FramesetData* f, int index) {
  if (!f || index < 0) return;
  const int c = f->columnCount, r = f->rowCount;
  const int row = c > 0 ? index / c : index, column = c > 0 ? index % c : 0;
  if (row >= LO_FRAME_LINES || column >= LO_FRAME_LINES) return;
  // An axis without a list gives the cell the frameset's full extent, but a frameset with neither
  // list has cells of size 0.
  int cx = f->x, cy = f->y, w = c > 0 || r > 0 ? f->width : 0, h = c > 0 || r > 0 ? f->height : 0;
  if (c > 0) {
    w = column < c ? f->columnWidths[column] : 0;
    // Each earlier column moves the cell on by its width and one bar: with widths 100 and 200 and
    // bars of 5, column 1 starts 105 from the frameset's left edge.
    for (int i = 0; i < column && i < c; ++i) cx += f->columnWidths[i] + f->borderSize;
  }
  if (r > 0) {
    h = row < r ? f->rowHeights[row] : 0;
    for (int i = 0; i < row && i < r; ++i) cy += f->rowHeights[i] + f->borderSize;
  }
  *width = w;
  *height = h;
  *x = cx;
  *y = cy;
}

// Fits the present sizes to the frameset's present extent, keeping their proportions, by writing
// them out as a pixel list and resolving that. Sizes of 100 and 300 in a space of 800 become 200
// and 600. Sizes changed by dragging a bar survive this way, which reading COLS and ROWS again
// would undo.
void lo_refitFramesetLengths(lo_FramesetData* f, int columns, int rows) {
  if (!f) return;
  auto refit = [f](int* sizes, int count, int whole) {
    if (count <= 0) return;
    std::string text;
    char number[16];
    for (int i = 0; i < count && i < LO_FRAME_LINES; ++i) {
      std::snprintf(number, sizeof number, "%d,", std::max(sizes[i], 0));
      text += number;
    }
    // The last comma has to go, or parse would see one more entry of 0 pixels.
    if (!text.empty()) text.pop_back();
    const int64_t space = count < 2 ? int64_t(whole) : int64_t(whole) - int64_t(f->borderSize) * (count - 1);
    // The old sizes are already held in the text, so the results can be written over them.
    lo_resolveLengths(text.c_str(), int(std::max<int64_t>(space, 0)), sizes, LO_FRAME_LINES + 1);
  };
  if (columns) refit(f->columnWidths, f->columnCount, f->width);
  if (rows) refit(f->rowHeights, f->rowCount, f->height);
}

// Stores a cell's size in its column and row entries, and so changes it for every cell that shares
// them. An axis without a list is skipped, and the neighbouring entries are not adjusted; that is
// up to the caller.
void lo_setFrameCellSize(int width, int height, lo_FramesetData* f, int index) {
  if (!f || index < 0) return;
  const int c = f->columnCount;
  const int row = c > 0 ? index / c : index, column = c > 0 ? index % c : 0;
  if (row >= LO_FRAME_LINES || column >= LO_FRAME_LINES) return;
  if (c > 0) f->columnWidths[column] = std::max(width, 0);
  if (f->rowCount > 0) f->rowHeights[row] = std::max(height, 0);
}

namespace {

constexpr int kBorderMax = 1000;  // a wider BORDER is taken as this (sizes stay far from the int limits)
constexpr uint32_t kDefaultBorderColour = 0x808080;  // "gray"

// A frameset's children are its cells and the border bars between them. Only frames and nested
// framesets are cells, so the bars must be left out wherever cells are counted or searched.
bool isCell(const lo_Box* b) { return b->kind == LO_BOX_DOCUMENT || b->kind == LO_BOX_FRAMESET; }

// The cell index of a frame or nested frameset box.
int cellIndexOf(lo_Box* b) {
  if (b->kind == LO_BOX_DOCUMENT && b->data) return lo_docData(b)->frameIndex;
  if (b->kind == LO_BOX_FRAMESET && b->data) return lo_framesetData(b)->cellIndex;
  return -1;
}

// The bar that was built together with this cell, or NULL. In a grid most cells have none of their
// own; lo_columnBorderOf and lo_rowBorderOf find the one that applies to them.
lo_Box* precedingBorderOf(lo_Box* b) {
  if (b->kind == LO_BOX_DOCUMENT && b->data) return lo_docData(b)->precedingBorder;
  if (b->kind == LO_BOX_FRAMESET && b->data) return lo_framesetData(b)->precedingBorder;
  return nullptr;
}

// While the frameset is being built, this count is also the index of the next cell.
int cellCount(lo_Box* frameset) {
  int n = 0;
  for (lo_Box* c = frameset->child; c; c = c->next) n += isCell(c) ? 1 : 0;
  return n;
}

lo_Box* cellAt(lo_Box* frameset, int index) {
  for (lo_Box* c = frameset->child; c; c = c->next)
    if (isCell(c) && cellIndexOf(c) == index) return c;
  return nullptr;
}

lo_Box* lastChildOf(lo_Box* box) {
  lo_Box* c = box->child;
  while (c && c->next) c = c->next;
  return c;
}

// Whether the lists have a place for cell i: 2 rows of 3 columns take the indices 0 to 5. The
// product is formed in 64 bits, and a frameset with neither list takes no cell.
bool fitsGrid(const lo_FramesetData* f, int i) {
  const int r = f->rowCount, c = f->columnCount;
  if (r > 0 && c > 0) return int64_t(i) < int64_t(r) * c;
  if (r > 0) return i < r;
  if (c > 0) return i < c;
  return false;
}

bool insideFramesetElement(dom_Node* node) {
  for (dom_Node* n = dom_getParentNode(node); n; n = dom_getParentNode(n)) {
    const char* name = lo_elementName(n);
    if (name && std::strcmp(name, "FRAMESET") == 0) return true;
  }
  return false;
}

// A styled box with a zeroed kind record of `size` bytes; NULL (nothing kept) on no memory.
lo_Box* newRecordBox(dom_Node* node, size_t size) {
  void* data = E_calloc(nullptr, size);
  lo_Box* box = data ? lo_newBox(node, 1) : nullptr;
  if (!box) {
    if (data) E_free(nullptr, data);
    return nullptr;
  }
  box->data = data;
  return box;
}

// The orientation of the bar that precedes cell i, or -1 when the cell gets none.
int barBefore(const lo_FramesetData* f, int i) {
  // A bar spans the whole frameset, so in a grid only the first row and the first column bring
  // one. With 3 columns and 2 rows, cells 1 and 2 bring vertical bars, cell 3 the horizontal one,
  // and cells 0, 4 and 5 none.
  const int c = f->columnCount, r = f->rowCount;
  if (c > 0 && r > 0) {
    const int row = i / c, column = i % c;
    if (row == 0 && column > 0) return LO_BORDER_VERTICAL;
    if (column == 0 && row > 0) return LO_BORDER_HORIZONTAL;
    return -1;
  }
  if (i == 0) return -1;
  return c > 0 ? LO_BORDER_VERTICAL : LO_BORDER_HORIZONTAL;
}

// The bar before cell i at (x, y), inserted right after the last frame or frameset of the frameset;
// NULL when the cell gets none, there is no earlier cell or memory runs out.
lo_Box* newBorderBar(lo_Box* frameset, int i, int x, int y) {
  lo_FramesetData* f = lo_framesetData(frameset);
  const int orientation = barBefore(f, i);
  if (orientation < 0) return nullptr;
  lo_Box* previous = nullptr;
  for (lo_Box* c = frameset->child; c; c = c->next)
    if (isCell(c)) previous = c;
  if (!previous) return nullptr;
  lo_Box* bar = newRecordBox(nullptr, sizeof(lo_FrameBorderData));
  if (!bar) return nullptr;
  lo_borderData(bar)->orientation = orientation;
  bar->kind = LO_BOX_FRAMEBORDER;
  bar->elementId = LO_EL_NONE;
  bar->flow = LO_FLOW_BLOCK;
  lo_insertBox(bar, frameset, previous);
  lo_initStyle(bar);
  const int b = f->borderSize;
  for (int side = 0; side < CSS_SIDE_COUNT; ++side) {
    bar->style->borderStyle[side] = CSS_BORDER_SOLID;
    bar->style->borderWidth[side] = int16_t(b);
    bar->style->borderColor[side] = f->borderColour ? f->borderColour : kDefaultBorderColour;
  }
  // The point (x, y) is the corner of the cell that follows, and lo_frameCellRect left one border
  // size free before it, so the bar reaches back from there. With a cell at x 105 and bars of 5, a
  // vertical bar covers 100 to 105.
  if (orientation == LO_BORDER_HORIZONTAL) {
    bar->x = x;
    bar->y = y - b;
    bar->width = f->width;
    bar->height = b;
  } else {
    bar->x = x - b;
    bar->y = y;
    bar->width = b;
    bar->height = f->height;
  }
  return bar;
}

char* attrText(dom_Node* node, const char* name) { return lo_getAttrText(node, name); }

// The frame's history node: the child of the page whose frame name is the FRAME's NAME, else the one
// at the frame's place among the named children that are frames (load state 0 or more).
HST_Node* frameNodeFor(HST_Node* page, const char* name, int place) {
  if (!page) return nullptr;
  const size_t n = name ? std::strlen(name) : 0;
  int seen = 0;
  HST_Node* byPlace = nullptr;
  for (HST_Node* c = HST_getChildNode(page); c; c = HST_getNextNode(c)) {
    // Children left out here do not count towards the place either.
    if (HST_getState(c) < 0 || HST_getFrameNameLength(c) <= 0) continue;
    const char* own = HST_getFrameName(c);
    if (n > 0 && size_t(HST_getFrameNameLength(c)) == n && own && std::memcmp(own, name, n) == 0) return c;
    if (seen++ == place) byPlace = c;
  }
  // A FRAME whose NAME matches no child stays unbound instead of taking a child by its place;
  // lo_frameBoxOf can bind it later by that name.
  return n > 0 ? nullptr : byPlace;
}

void bindHistoryNode(lo_DocumentData* d, HST_Node* node) {
  d->frameContext = node;
  d->session = HST_getSessionID(node);
  d->charCode = HST_getCharset(node);
  if (!d->baseURL) d->baseURL = lo_copyText(HST_getCurURI(node), HST_getCurURILength(node));
}

void moveBy(lo_Box* b, int dx, int dy) {
  b->x += dx;
  b->y += dy;
}

}  // namespace

// ---- Builders

lo_Box* lo_buildFrameset(dom_Node* node, lo_Box* parent, lo_Box* after) {
  // The outermost frameset covers its document's frame area, while a nested one takes the next
  // free cell of its parent. In either case the rectangle and the border size must be known before
  // the lengths are resolved at the end.
  lo_Box* doc = lo_documentOf(parent);
  if (!doc || !doc->data) return nullptr;
  lo_DocumentData* dd = lo_docData(doc);
  dd->hasFrameset = 1;
  const bool nested = parent->kind == LO_BOX_FRAMESET;
  int index = 0, x = 0, y = 0, w = dd->frameWidth, h = dd->frameHeight;
  if (nested) {
    index = cellCount(parent);
    w = h = 0;
    lo_frameCellRect(&w, &h, &x, &y, lo_framesetData(parent), index);
  }
  lo_Box* box = newRecordBox(node, sizeof(lo_FramesetData));
  if (!box) return nullptr;
  lo_FramesetData* f = lo_framesetData(box);
  // A nested frameset comes after the bar that precedes its cell.
  lo_Box* bar = nested ? newBorderBar(parent, index, x, y) : nullptr;
  if (nested)
    lo_appendBox(box, parent, lastChildOf(parent));
  else
    lo_linkBox(box, parent, after);
  box->flow = LO_FLOW_BLOCK;
  box->elementId = LO_EL_FRAMESET;
  box->kind = LO_BOX_FRAMESET;
  lo_initStyle(box);
  f->x = box->x = x;
  f->y = box->y = y;
  f->width = box->width = w;
  f->height = box->height = h;
  f->borderSize = LO_FRAME_DEFAULT_BORDER;
  // Both lists start out empty, with only the closing -1, until the lengths are resolved.
  f->rowHeights[0] = f->columnWidths[0] = -1;
  f->cellIndex = index;
  f->precedingBorder = bar;
  if (char* colour = attrText(node, "BORDERCOLOR")) {
    const int c = col_parse(colour);
    if (c >= 0) f->borderColour = uint32_t(c);
    E_free(nullptr, colour);
  }
  if (lo_hasAttrName(node, "BORDER") == 0) {
    const int b = lo_getAttrInt(node, "BORDER");
    // A negative BORDER falls back to the default and a large one is cut to kBorderMax. A value of
    // 0 is kept, so the cells then touch each other.
    f->borderSize = b < 0 ? LO_FRAME_DEFAULT_BORDER : std::min(b, kBorderMax);
  }
  // The record owns both texts and keeps them, because lo_sizeFrameset may resolve them again;
  // lo_freeFrameRecord frees them.
  f->cols = attrText(node, "COLS");
  f->rows = attrText(node, "ROWS");
  // With neither attribute the frameset becomes one row of full height. Without any list fitsGrid
  // would refuse every frame.
  if (!f->cols && !f->rows) f->rows = lo_copyText("*", 1);
  lo_parseFramesetLengths(f, f->cols, f->rows);
  return box;
}

// Builds a FRAME as a document box of its own that is also a cell of the frameset. A FRAME outside
// a FRAMESET element, or one more than the grid has places for, gets no box, and nothing has been
// allocated or linked by then.
lo_Box* lo_buildFrame(dom_Node* node, lo_Box* parent, lo_Box*) {
  lo_Box* doc = lo_documentOf(parent);
  lo_Box* frameset = lo_framesetOf(parent);
  if (!doc || !doc->data || !frameset || !frameset->data || !insideFramesetElement(node)) return nullptr;
  lo_FramesetData* f = lo_framesetData(frameset);
  const int i = cellCount(frameset);
  if (!fitsGrid(f, i)) return nullptr;
  int w = 0, h = 0, x = 0, y = 0;
  lo_frameCellRect(&w, &h, &x, &y, f, i);
  lo_Box* box = newRecordBox(node, sizeof(lo_DocumentData));
  if (!box) return nullptr;
  lo_DocumentData* d = lo_docData(box);
  // The bar has to be made before the frame is appended: newBorderBar puts it after the last cell
  // present, which would otherwise be this frame.
  lo_Box* bar = newBorderBar(frameset, i, x, y);
  lo_appendBox(box, frameset, lastChildOf(frameset));
  box->flow = LO_FLOW_BLOCK;
  box->elementId = LO_EL_FRAME;
  box->kind = LO_BOX_DOCUMENT;
  d->state = LO_DOC_NEW;
  lo_initStyle(box);
  // The padding is cleared ahead of the margin attributes, since clearing it afterwards would wipe
  // any padding they set.
  for (int16_t& p : box->style->padding) p = 0;
  lo_attrMarginWidth(node, box);
  lo_attrMarginHeight(node, box);
  d->frameIndex = i;
  d->scrolling = attrText(node, "SCROLLING");
  lo_addFocusEntry(box, LO_FOCUS_ELEMENT, box, 0, nullptr);
  d->precedingBorder = bar;
  d->frameX = x;
  d->frameY = y;
  d->frameWidth = d->contentWidth = w;
  d->frameHeight = d->contentHeight = h;
  box->width = w;
  d->frameName = attrText(node, "NAME");
  lo_DocumentData* dd = lo_docData(doc);
  // Read before the frame is appended, so it is the frame's own place counted from 0, as
  // frameNodeFor expects.
  const int place = dd->frameBoxes.count;
  lo_boxListAppend(&dd->frameBoxes, box);
  box->floats = lo_newFloatArea(box, w);
  // The frame shows the document of its history node, which the page loader loads.
  if (HST_Node* node = frameNodeFor(dd->frameContext, d->frameName, place)) bindHistoryNode(d, node);
  // The frame joins the front of the task's document list, which lo_frameBoxOf searches.
  d->nextDocument = lo_state.documents;
  lo_state.documents = box;
  return box;
}

// The content is built as an ordinary block while the document's flag is set, and lo_closeNoframes
// then discards it, so nothing of it is left for layout.
lo_Box* lo_buildNoframes(dom_Node* node, lo_Box* parent, lo_Box* after) {
  lo_Box* box = lo_newBlockBox(node, parent, after);
  if (!box) return nullptr;
  box->elementId = LO_EL_NOFRAMES;
  lo_initStyle(box);
  if (lo_Box* doc = lo_documentOf(parent)) lo_docData(doc)->inNoframes = 1;
  return box;
}

void lo_closeNoframes(dom_Node*, lo_Box* box) {
  // The document is looked up while the box is still linked, because the way to it leads through
  // the parents.
  if (lo_Box* doc = lo_documentOf(box)) lo_docData(doc)->inNoframes = 0;
  if (box->child) lo_freeBoxTree(box, 0);
  lo_unlinkBox(box);
  lo_freeBox(box);
}

// A DOM document belongs to one layout box at a time. Binding it again to the same frame succeeds,
// but a document held by another box is refused and keeps its binding.
bool lo_bindFrameDocument(lo_Box* frame, dom_Node* document) {
  if (!frame || !document || frame->elementId != LO_EL_FRAME) return false;
  void* bound = dom_getLayoutBox(document);
  if (bound == frame) return true;
  if (bound) return false;
  dom_setLayoutBox(document, frame);
  return true;
}

lo_Box* lo_frameBoxOf(HST_Node* frame) {
  if (!frame) return nullptr;
  for (lo_Box* b = lo_state.documents; b; b = lo_docData(b)->nextDocument)
    if (b->elementId == LO_EL_FRAME && lo_docData(b)->frameContext == frame) return b;
  // A frame entered in the history after its FRAME was built: the unbound FRAME of the same name in
  // the document of the frame's page.
  HST_Node* page = HST_getParentNode(frame);
  const char* name = HST_getFrameName(frame);
  const int length = HST_getFrameNameLength(frame);
  lo_Box* pageBox = page ? lo_pageBox(HST_getSessionID(page)) : nullptr;
  if (!pageBox || !name || length <= 0) return nullptr;
  // Finding a frame by name also binds it to the history node, so the next call already succeeds
  // in the search above. The name's length is compared as well as its bytes, so "nav" does not
  // match "navbar".
  for (lo_BoxEntry* e = lo_docData(pageBox)->frameBoxes.first; e; e = e->next) {
    lo_DocumentData* d = lo_docData(e->box);
    if (d->frameContext || !d->frameName || std::strlen(d->frameName) != size_t(length) ||
        std::memcmp(d->frameName, name, size_t(length)) != 0)
      continue;
    bindHistoryNode(d, frame);
    return e->box;
  }
  return nullptr;
}

void lo_unbindFrameDocument(lo_Box* frame) {
  if (!frame || frame->elementId != LO_EL_FRAME || !frame->data) return;
  HST_Node* node = HST_getNodeBySessionID(lo_docData(frame)->session);
  auto* document = node ? static_cast<dom_Node*>(HST_getDocument(node)) : nullptr;
  // The link is cleared only if it still points to this box; the document may have been bound to
  // another one.
  if (document && dom_getLayoutBox(document) == frame) dom_setLayoutBox(document, nullptr);
}

// Frees what the record owns, not the record itself. The pointers are cleared, so a second call
// finds nothing left to free.
void lo_freeFrameRecord(lo_Box* box) {
  if (!box || !box->data) return;
  if (box->kind == LO_BOX_FRAMESET) {
    lo_FramesetData* f = lo_framesetData(box);
    for (char** text : {&f->cols, &f->rows}) {
      if (*text) E_free(nullptr, *text);
      *text = nullptr;
    }
  } else if (box->kind == LO_BOX_FRAMEBORDER) {
    // A drag in progress must not keep pointing to a bar that is going away.
    if (lo_task && lo_task->borderDrag == box) lo_task->borderDrag = nullptr;
    lo_freeWidget(static_cast<wgt_Node*>(lo_borderData(box)->outline));
    lo_borderData(box)->outline = nullptr;
  }
}

// ---- Bars and cells

lo_Box* lo_columnBorderOf(lo_Box* box) {
  // The vertical bar to the left of the cell's column. In a grid it belongs to the column's top
  // cell: with 3 columns, cell 4 leads to cell 1 (4 % 3). Cells of the first column get NULL,
  // because cell 0 has no bar.
  lo_Box* frameset = box ? box->parent : nullptr;
  if (!frameset || frameset->kind != LO_BOX_FRAMESET || !isCell(box)) return nullptr;
  const lo_FramesetData* f = lo_framesetData(frameset);
  const int i = cellIndexOf(box), c = f->columnCount;
  if (c <= 0 || i < 0) return nullptr;
  lo_Box* owner = cellAt(frameset, f->rowCount > 0 ? i % c : i);
  lo_Box* bar = owner ? precedingBorderOf(owner) : nullptr;
  return bar && lo_borderData(bar)->orientation == LO_BORDER_VERTICAL ? bar : nullptr;
}

// The horizontal bar above the cell's row, which in a grid belongs to the row's first cell: with 3
// columns, cell 4 leads to cell 3 (4 - 4 % 3). Cells of the first row get NULL.
lo_Box* lo_rowBorderOf(lo_Box* box) {
  lo_Box* frameset = box ? box->parent : nullptr;
  if (!frameset || frameset->kind != LO_BOX_FRAMESET || !isCell(box)) return nullptr;
  const lo_FramesetData* f = lo_framesetData(frameset);
  const int i = cellIndexOf(box), c = f->columnCount;
  if (f->rowCount <= 0 || i < 0) return nullptr;
  lo_Box* owner = cellAt(frameset, c > 0 ? i - i % c : i);
  lo_Box* bar = owner ? precedingBorderOf(owner) : nullptr;
  return bar && lo_borderData(bar)->orientation == LO_BORDER_HORIZONTAL ? bar : nullptr;
}

// ---- The layout pass

namespace {

// A cell's bars moved beside its rectangle: the row's bar just above it, the column's just left of it.
void moveBarsBeside(lo_Box* cell, int x, int y) {
  if (lo_Box* row = lo_rowBorderOf(cell)) row->y = y - row->height;
  if (lo_Box* column = lo_columnBorderOf(cell)) column->x = x - column->width;
}

}  // namespace

// Prepares a document box for a new layout pass. With keep set, the frame's own size is written
// into the frameset's lists; otherwise the frame takes its rectangle from those lists and its bars
// move along.
void lo_sizeDocument(lo_Box* d, int keep) {
  if (!d || d->kind != LO_BOX_DOCUMENT || !d->data) return;
  lo_DocumentData* data = lo_docData(d);
  d->usedHeight = 0;
  d->flags &= uint16_t(~LO_BOXF_DIRTY);
  data->penX = 0;
  lo_Box* frameset = d->parent;
  if (frameset && frameset->kind == LO_BOX_FRAMESET && frameset->data) {
    lo_FramesetData* f = lo_framesetData(frameset);
    if (keep) {
      lo_setFrameCellSize(data->frameWidth, data->frameHeight, f, data->frameIndex);
    } else {
      int w = 0, h = 0, x = 0, y = 0;
      lo_frameCellRect(&w, &h, &x, &y, f, data->frameIndex);
      data->frameX = x;
      data->frameY = y;
      data->frameWidth = data->contentWidth = w;
      data->frameHeight = data->contentHeight = h;
      moveBarsBeside(d, x, y);
    }
  }
  // The box's own position is 0, as its content is laid out from its own corner; the place within
  // the frameset is held in frameX and frameY. The width must be set before the float area is
  // reset, which reads the content width.
  d->x = d->y = 0;
  d->width = data->frameWidth;
  d->height = 0;
  if (d->floats) lo_resetFloatArea(d->floats, lo_contentWidth(d));
  lo_boxListClear(&data->line);
}

// Takes the frameset's rectangle from its cell in the parent, or from the document when it is the
// outermost, and then divides it. The parent must have been sized first, as the cell is read from
// its lists. With refit set the present sizes are kept in proportion; otherwise COLS and ROWS are
// resolved afresh.
void lo_sizeFrameset(lo_Box* box, int refit) {
  if (!box || box->kind != LO_BOX_FRAMESET || !box->data) return;
  lo_FramesetData* f = lo_framesetData(box);
  lo_Box* parent = box->parent;
  if (parent && parent->kind == LO_BOX_FRAMESET && parent->data) {
    int w = 0, h = 0, x = 0, y = 0;
    lo_frameCellRect(&w, &h, &x, &y, lo_framesetData(parent), f->cellIndex);
    f->x = x;
    f->y = y;
    f->width = w;
    f->height = h;
    moveBarsBeside(box, x, y);
  } else if (lo_Box* doc = lo_documentOf(box)) {
    f->x = f->y = 0;
    f->width = lo_docData(doc)->frameWidth;
    f->height = lo_docData(doc)->frameHeight;
  }
  box->x = f->x;
  box->y = f->y;
  box->width = f->width;
  box->height = f->height;
  if (refit)
    lo_refitFramesetLengths(f, 1, 1);
  else
    lo_parseFramesetLengths(f, f->cols, f->rows);
  f->resolved = 1;
}

// Sets a bar's length to the frameset's present extent. In a real grid its position is left to
// moveBarsBeside; with a single row or column the bar is also put at the far edge of the cell
// before it.
void lo_placeFrameBorder(lo_Box* bar) {
  lo_Box* frameset = bar ? bar->parent : nullptr;
  if (!frameset || frameset->kind != LO_BOX_FRAMESET || !frameset->data) return;
  const lo_FramesetData* f = lo_framesetData(frameset);
  lo_Box* next = bar;
  while (next && !isCell(next)) next = next->next;
  lo_Box* previous = bar;
  while (previous && !isCell(previous)) previous = previous->prev;
  if (!previous) return;
  const int i = next ? cellIndexOf(next) : cellCount(frameset);
  const int c = f->columnCount, r = f->rowCount;
  // A frame's box lies at 0, 0, so its edges come from frameX and frameY, whereas a nested
  // frameset's box carries its real place.
  const bool frame = previous->kind == LO_BOX_DOCUMENT;
  const int right =
      frame ? lo_docData(previous)->frameX + lo_docData(previous)->frameWidth : previous->x + previous->width;
  const int bottom =
      frame ? lo_docData(previous)->frameY + lo_docData(previous)->frameHeight : previous->y + previous->height;
  if (c >= 2 && r >= 2) {
    if (i / c == 0 && i % c > 0) bar->height = f->height;
    if (i / c > 0 && i % c == 0) bar->width = f->width;
  } else if (c >= 2 && i > 0) {
    bar->height = f->height;
    bar->y = f->y;
    bar->x = right;
  } else if (c < 2 && r > 0 && i > 0) {
    bar->width = f->width;
    bar->x = f->x;
    bar->y = bottom;
  }
}

// Points the layout walk at the frame's own line and floats, so its content does not flow into the
// enclosing document. lo_leaveFrame must follow to switch back.
void lo_enterFrame(lo_LayoutContext* ctx, lo_Box* d) {
  ctx->document = ctx->block = ctx->lineOwner = d;
  ctx->line = &lo_docData(d)->line;
  ctx->floats = d->floats;
  lo_sizeDocument(d, 0);
}

void lo_leaveFrame(lo_LayoutContext* ctx, lo_Box* d) {
  lo_DocumentData* data = lo_docData(d);
  // The box ends up at least as large as the frame, even when its content is smaller.
  d->width = std::max(d->width, data->contentWidth);
  d->height = std::max(d->height, data->contentHeight);
  lo_Box* above = lo_documentOf(d->parent);
  if (!above) return;
  ctx->document = ctx->block = ctx->lineOwner = above;
  ctx->line = &lo_docData(above)->line;
  ctx->floats = above->floats;
}

void lo_enterFrameset(lo_Box* frameset) {
  if (!frameset || !frameset->data) return;
  // The first pass resolves the attributes; later passes refit, so sizes set by dragging are kept.
  lo_sizeFrameset(frameset, lo_framesetData(frameset)->resolved);
}

// Lays out this one frame with a context of its own, without a pass over the page around it. The
// rectangle is read from the frameset's lists, so a new size must be stored there first.
void lo_layoutFrame(lo_Box* d) {
  if (!d || d->kind != LO_BOX_DOCUMENT || !d->data) return;
  lo_LayoutContext ctx{d, d, d, &lo_docData(d)->line, d->floats, 0};
  lo_sizeDocument(d, 0);
  lo_layoutWalk(&ctx, d);
  lo_boxEnd(&ctx, d);
  d->width = std::max(d->width, lo_docData(d)->contentWidth);
  d->height = std::max(d->height, lo_docData(d)->contentHeight);
}

void lo_layoutFrameset(lo_Box* frameset) {
  lo_Box* d = frameset ? lo_documentOf(frameset->parent) : nullptr;
  if (!d || frameset->kind != LO_BOX_FRAMESET || !frameset->data) return;
  lo_LayoutContext ctx{d, frameset, d, &lo_docData(d)->line, d->floats, 0};
  lo_sizeFrameset(frameset, 1);
  lo_layoutWalk(&ctx, frameset);
}

// ---- Border drags

int lo_moveFrameBorder(lo_Box* bar, int a) {
  // Moves a bar by a pixels, right or down when positive, and resizes the cells it touches. The
  // move is limited by the nearest bars of the same orientation or the frameset's edges, and the
  // result is the distance really moved, 0 when there is no room.
  lo_Box* frameset = bar ? bar->parent : nullptr;
  if (!frameset || bar->kind != LO_BOX_FRAMEBORDER || frameset->kind != LO_BOX_FRAMESET || !bar->data) return 0;
  const lo_FramesetData* f = lo_framesetData(frameset);
  const bool vertical = lo_borderData(bar)->orientation == LO_BORDER_VERTICAL;
  // Coordinates along the drag and across it.
  auto along = [vertical](const lo_Box* b) { return vertical ? b->x : b->y; };
  auto length = [vertical](const lo_Box* b) { return vertical ? b->width : b->height; };
  const int start = vertical ? f->x : f->y, extent = vertical ? f->width : f->height;
  auto sameKind = [bar](const lo_Box* b) {
    return b->kind == LO_BOX_FRAMEBORDER && b->data &&
           lo_borderData(const_cast<lo_Box*>(b))->orientation == lo_borderData(bar)->orientation;
  };
  lo_Box* before = bar->prev;
  while (before && !sameKind(before)) before = before->prev;
  lo_Box* after = bar->next;
  while (after && !sameKind(after)) after = after->next;
  if (a < 0) {
    // With the bar at 200 and the previous one covering 100 to 105, the gap is 95, so a move of
    // -150 is cut to -95.
    const int64_t gap = int64_t(along(bar)) - (before ? int64_t(along(before)) + length(before) : start);
    if (gap < -int64_t(a)) a = int(-std::max<int64_t>(gap, 0));
  } else {
    const int64_t room = (after ? int64_t(along(after)) : int64_t(start) + extent) - along(bar) - int64_t(length(bar));
    a = int(std::min<int64_t>(a, std::max<int64_t>(room, 0)));
  }
  if (a == 0) return 0;
  if (vertical)
    moveBy(bar, a, 0);
  else
    moveBy(bar, 0, a);
  // The cells beside the bar's old place, within its span across, take the change.
  const int oldNear = along(bar) - a, oldFar = along(bar) + length(bar) - a;
  const int acrossStart = vertical ? bar->y : bar->x;
  const int acrossEnd = acrossStart + (vertical ? bar->height : bar->width);
  lo_FramesetData* fs = lo_framesetData(frameset);
  for (lo_Box* c = frameset->child; c; c = c->next) {
    if (!isCell(c)) continue;
    const bool frame = c->kind == LO_BOX_DOCUMENT;
    int* pos;
    int* size;
    int* crossPos;
    int crossSize;
    lo_DocumentData* d = frame ? lo_docData(c) : nullptr;
    lo_FramesetData* n = frame ? nullptr : lo_framesetData(c);
    if (frame) {
      pos = vertical ? &d->frameX : &d->frameY;
      size = vertical ? &d->frameWidth : &d->frameHeight;
      crossPos = vertical ? &d->frameY : &d->frameX;
      crossSize = vertical ? d->frameHeight : d->frameWidth;
    } else {
      pos = vertical ? &n->x : &n->y;
      size = vertical ? &n->width : &n->height;
      crossPos = vertical ? &n->y : &n->x;
      crossSize = vertical ? n->height : n->width;
    }
    const int64_t farEdge = int64_t(*crossPos) + crossSize;
    // Only cells within the bar's span are considered; a frame may reach one pixel past its end.
    const bool within = *crossPos >= acrossStart && (frame ? farEdge <= int64_t(acrossEnd) + 1 : farEdge <= acrossEnd);
    if (!within) continue;
    bool changed = false;
    // A cell that began at the bar's far edge gives up space on its near side and keeps its far
    // edge: at 205 with size 100, a move of 20 leaves it at 225 with size 80.
    if (*pos == oldFar) {
      const int grown = std::max(*size - a, 0);
      *pos += *size - grown;
      *size = grown;
      changed = true;
    } else if (int64_t(*pos) + *size == oldNear) {
      *size = std::max(*size + a, 0);
      changed = true;
    }
    if (!changed) continue;
    const int w = frame ? d->frameWidth : n->width, h = frame ? d->frameHeight : n->height;
    // The new size must reach the lists before the cell is laid out, because that pass reads the
    // rectangle back from them and would otherwise restore the old size.
    lo_setFrameCellSize(w, h, fs, cellIndexOf(c));
    if (frame) {
      lo_layoutFrame(c);
    } else {
      c->x = n->x;
      c->y = n->y;
      c->width = n->width;
      c->height = n->height;
      lo_layoutFrameset(c);
    }
  }
  // The whole tree is painted from its root, since the bar and the cells on both sides have
  // changed.
  lo_Box* top = frameset;
  while (top->parent) top = top->parent;
  lo_paintDocument(top);
  return a;
}

namespace {

wgt_Node* outlineOf(lo_Box* bar) { return static_cast<wgt_Node*>(lo_borderData(bar)->outline); }

void dropOutline(lo_Box* bar) {
  if (!bar->data) return;
  lo_freeWidget(outlineOf(bar));
  lo_borderData(bar)->outline = nullptr;
}

bool isVertical(lo_Box* bar) { return lo_borderData(bar)->orientation == LO_BORDER_VERTICAL; }

// Starts a drag by placing an outline widget for the bar. Until borderFinish only this outline
// moves, and the bar and cells keep their places. The result is -1 when there is no bar or the
// outline could not be made.
int borderStart(lo_Box* bar) {
  if (!bar || !bar->data) return -1;
  lo_beginChange();
  dropOutline(bar);
  wgt_Node* outline = lo_newBorderOutline(bar);
  lo_borderData(bar)->outline = outline;
  lo_endChange();
  return outline ? 0 : -1;
}

void borderMove(lo_Box* bar, int dx, int dy) {
  if (!bar || !bar->data) return;
  lo_beginChange();
  // Only movement across the bar counts: a vertical bar follows dx and ignores dy, a horizontal
  // one the reverse.
  lo_moveWidget(outlineOf(bar), isVertical(bar) ? dx : 0, isVertical(bar) ? 0 : dy);
  lo_endChange();
}

void borderFinish(lo_Box* bar, int dx, int dy) {
  if (!bar || !bar->data) return;
  lo_beginChange();
  dropOutline(bar);
  // The distance applies to the bar's own place, which borderMove left unchanged; only now are the
  // cells resized and laid out.
  lo_moveFrameBorder(bar, isVertical(bar) ? dx : dy);
  lo_endChange();
}

void borderCancel(lo_Box* bar) {
  if (!bar || !bar->data) return;
  lo_beginChange();
  dropOutline(bar);
  lo_endChange();
}

}  // namespace

void lo_installFrameHooks() {
  // The current hooks are copied first, so that setting the four border entries leaves the others
  // as they were.
  lo_InputHooks hooks = *lo_inputHooks();
  hooks.borderStart = borderStart;
  hooks.borderMove = borderMove;
  hooks.borderFinish = borderFinish;
  hooks.borderCancel = borderCancel;
  lo_setInputHooks(&hooks);
}

// ---- Completion

int lo_framesComplete(HST_Node* page) {
  // Searches the frames below the page at every depth and gives 0 as soon as one has a box whose
  // document is not done. A child with a negative state is skipped with everything below it. One
  // without a box does not hold the page back, but its own children are still checked. A NULL page
  // counts as complete.
  for (HST_Node* c = page ? HST_getChildNode(page) : nullptr; c; c = HST_getNextNode(c)) {
    if (HST_getState(c) < 0) continue;
    lo_Box* box = lo_pageBox(HST_getSessionID(c));
    if (box && lo_docData(box)->state < LO_DOC_DONE) return 0;
    if (!lo_framesComplete(c)) return 0;
  }
  return 1;
}
