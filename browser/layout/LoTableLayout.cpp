// Table layout: cell content widths, column widths from the cells' minimum and maximum widths with
// pixel and percentage widths and column spans, cell places, and row heights with row spans and
// vertical alignment of cell content.
#include <algorithm>
#include <cstring>
#include <vector>

#include "browser/host/os/EMem.h"
#include "browser/layout/LoFloat.h"
#include "browser/layout/LoLayout.h"
#include "browser/layout/LoTable.h"
#include "browser/layout/LoTableLayout.h"
#include "browser/layout/LoTask.h"

namespace {

// Counts tables being measured inside one another. Deeper ones answer the widths they have stored,
// which bounds the recursion through the cells.
constexpr int kMaxNesting = 64;

// Counts margins too, for boxes inside a cell. hInner leaves them out and is the one used for the
// cells themselves.
int hExtras(const css_Style* s) {
  if (!s) return 0;
  return s->margin[CSS_SIDE_LEFT] + s->borderWidth[CSS_SIDE_LEFT] + s->padding[CSS_SIDE_LEFT] +
         s->padding[CSS_SIDE_RIGHT] + s->borderWidth[CSS_SIDE_RIGHT] + s->margin[CSS_SIDE_RIGHT];
}
int hInner(const css_Style* s) {
  return s->borderWidth[CSS_SIDE_LEFT] + s->padding[CSS_SIDE_LEFT] + s->padding[CSS_SIDE_RIGHT] +
         s->borderWidth[CSS_SIDE_RIGHT];
}
int vInner(const css_Style* s) {
  return s->borderWidth[CSS_SIDE_TOP] + s->padding[CSS_SIDE_TOP] + s->padding[CSS_SIDE_BOTTOM] +
         s->borderWidth[CSS_SIDE_BOTTOM];
}
int vExtras(const css_Style* s) {
  if (!s) return 0;
  return s->margin[CSS_SIDE_TOP] + s->margin[CSS_SIDE_BOTTOM] + vInner(s);
}
int unitOf(const css_Style* s, uint32_t mask) { return s ? int(s->sizeUnits & mask) : 0; }
bool pxWidth(const css_Style* s) { return unitOf(s, CSS_WIDTH_MASK) == CSS_WIDTH_PX; }
bool pctWidth(const css_Style* s) { return unitOf(s, CSS_WIDTH_MASK) == CSS_WIDTH_PERCENT; }

bool isReplaced(const lo_Box* b) {
  switch (b->kind) {
    case LO_BOX_IMAGE:
    case LO_BOX_TEXTFIELD:
    case LO_BOX_CHECKBOX:
    case LO_BOX_RADIO:
    case LO_BOX_INPUTBUTTON:
    case LO_BOX_SELECT: return b->elementId != LO_EL_MARKER;
    default: return b->kind == LO_BOX_PLAIN && b->elementId == LO_EL_IMG;
  }
}

// The widest unbreakable piece of a text run.
int widestPiece(lo_Box* text) {
  const lo_TextData* t = lo_textData(text);
  if (!t || !text->style) return 0;
  int widest = 0;
  for (int off = 0; off < t->length;) {
    int w = 0;
    // Each call measures the piece at off and answers its length, which moves off forward. The
    // test for n <= 0 below keeps a run that yields nothing from looping for ever.
    const int n = lo_fitText(text->style->font, t->text + off, t->length - off, 0, 0, &w);
    widest = std::max(widest, w);
    if (n <= 0) break;
    off += n;
  }
  return widest + hExtras(text->style);
}

// Walks a cell's content; `visit` answers whether to descend into a box. Indentation of the blocks
// the walk is inside is handed to it.
template <typename F>
void walkCell(lo_Box* cell, F visit) {
  // The walk goes down, across and back up by the box links, without recursion, so deeply nested
  // content does not use up the stack.
  int indent = 0;
  lo_Box* b = cell->child;
  while (b) {
    const bool block = b->flow == LO_FLOW_BLOCK && b->kind != LO_BOX_TABLE && b->style;
    // The visitor is called before the child test, so boxes without children are seen as well. The
    // indent it gets does not yet include the extras of the box itself.
    const bool descend = visit(b, indent) && b->child;
    if (descend) {
      // Added on entering a block and taken off under the same condition on leaving it below. The
      // two conditions must stay alike or the indent drifts for the rest of the cell.
      if (block) indent += hExtras(b->style);
      b = b->child;
      continue;
    }
    for (;;) {
      if (b->next) {
        b = b->next;
        break;
      }
      b = b->parent;
      if (!b || b == cell) return;
      if (b->flow == LO_FLOW_BLOCK && b->kind != LO_BOX_TABLE && b->style) indent -= hExtras(b->style);
    }
  }
}

}  // namespace

// The answer is the widest single thing that cannot be broken, together with the blocks around it:
// a 60 wide word in a block with 20 of extras needs 80, plus the cell's own border and padding.
int lo_cellMinWidth(lo_LayoutContext* ctx, lo_Box* cell, int available) {
  int widest = 0;
  walkCell(cell, [&](lo_Box* b, int indent) {
    if (b->elementId == LO_EL_MARKER) {
      if (!lo_findListAncestor(b)) widest = std::max(widest, b->width + indent);  // a stray item's marker
      return false;
    }
    if (b->kind == LO_BOX_TABLE) {
      int mn = 0;
      // Measures the nested table through lo_tableMinMax, which comes back to this function for
      // the inner cells; gMeasureDepth follows that recursion.
      lo_tableGetMinMax(ctx, b, &mn, nullptr, available);
      if (pxWidth(b->style))
        mn = std::max(mn, b->style->width + b->style->margin[CSS_SIDE_LEFT] + b->style->margin[CSS_SIDE_RIGHT]);
      widest = std::max(widest, mn + indent);
      return false;
    }
    if (b->kind == LO_BOX_TEXT) {
      if (b->data && !lo_textData(b)->continuation) {
        lo_prepareText(b);
        widest = std::max(widest, widestPiece(b) + indent);
      }
      return false;
    }
    if (b->kind == LO_BOX_RULE) {
      // A rule without a pixel width adapts to the cell and so demands nothing beyond the indent.
      widest = std::max(widest, (pxWidth(b->style) ? b->style->width : 0) + indent);
      return false;
    }
    if (isReplaced(b)) {
      widest = std::max(widest, b->width + indent);
      return false;
    }
    if (b->flow == LO_FLOW_INLINE_BLOCK) {
      widest = std::max(widest, lo_minContentWidth(ctx, b) + indent);
      return false;
    }
    if (b->flow == LO_FLOW_BLOCK && pxWidth(b->style)) {
      // A block with a pixel width counts with that width, and its content is not looked at.
      widest = std::max(widest, b->style->width + hExtras(b->style) + indent);
      return false;
    }
    return true;
  });
  int result = widest + hInner(cell->style);
  // NOWRAP raises the minimum to the maximum. If the cell also has WIDTH=200, lo_cellMaxWidth
  // answers 200, so the content may still break down to that width.
  if (lo_cellData(cell)->flags & LO_CELL_NOWRAP) result = std::max(result, lo_cellMaxWidth(ctx, cell, available));
  return result;
}

int lo_cellMaxWidth(lo_LayoutContext* ctx, lo_Box* cell, int available) {
  // A pixel width replaces the content's maximum. measureCell lifts the result again when the
  // content's minimum is larger.
  if (pxWidth(cell->style)) return cell->style->width;
  // line adds up what would stand side by side if nothing wrapped, and longest keeps the best
  // finished line. Text of 40, an image of 30, a BR and text of 50 give lines of 70 and 50, so 70.
  int line = 0, longest = 0;
  walkCell(cell, [&](lo_Box* b, int indent) {
    if (b->elementId == LO_EL_MARKER) {
      if (!lo_findListAncestor(b)) line += b->width;  // a stray item's marker sits on the line
      return false;
    }
    // Ends the current line. Tables, rules, BR and blocks call it before their own width counts,
    // because they do not share a line with what came before.
    const auto close = [&] {
      longest = std::max(longest, indent + line);
      line = 0;
    };
    if (b->kind == LO_BOX_TABLE) {
      close();
      int mn = 0, mx = 0;
      lo_tableGetMinMax(ctx, b, &mn, &mx, available);
      if (pxWidth(b->style))
        mx = std::max(mn, b->style->width + b->style->margin[CSS_SIDE_LEFT] + b->style->margin[CSS_SIDE_RIGHT]);
      longest = std::max(longest, indent + mx);
      return false;
    }
    if (b->kind == LO_BOX_TEXT) {
      if (b->data && !lo_textData(b)->continuation) {
        lo_prepareText(b);
        line += b->width;
      }
      return false;
    }
    if (b->kind == LO_BOX_RULE) {
      close();
      if (pxWidth(b->style)) longest = std::max(longest, indent + b->style->width);
      return false;
    }
    if (isReplaced(b)) {
      line += b->width;
      return false;
    }
    if (b->flow == LO_FLOW_INLINE_BLOCK) {
      line += lo_maxContentWidth(ctx, b);
      return false;
    }
    if ((b->kind == LO_BOX_PLAIN && b->elementId == LO_EL_BR) || b->flow == LO_FLOW_BLOCK) close();
    return true;
  });
  return std::max(longest, line) + hInner(cell->style);
}

namespace {

// Caps a percentage against the running total of the percentages before it: a column (or row) past
// 100 keeps what is left, later ones nothing. The total keeps the uncapped sum.
void capPercent(int* percent, int* total) {
  if (*percent <= 0) return;
  if (*total >= 100) {
    *percent = 0;
    return;
  }
  // With 60, 50 and 20 in turn, the second becomes 40 and the total 110, then the third becomes 0.
  const int old = *total;
  *total += *percent;
  if (*total > 100) *percent = 100 - old;
}

// Nesting of the measuring in progress: nested tables are measured from inside their cells.
thread_local int gMeasureDepth = 0;

// One measuring of a table's columns.
struct MinMaxPass {
  lo_LayoutContext* ctx;
  lo_Box* table;
  lo_TableData* t;
  lo_TableColumn* cols;
  int n;          // columns
  int total;      // the percentages so far, uncapped
  int available;  // the width percentage columns are capped against
  bool forced;    // every cell measured again
};

// A cell's minimum and maximum content widths, measured again when forced, flagged or never measured.
void measureCell(MinMaxPass& p, lo_Box* cell) {
  lo_CellData* c = lo_cellData(cell);
  // A maximum of 0 stands for never measured, so a cell that really measures 0 is measured again
  // on each pass.
  if (!p.forced && !(cell->flags & LO_BOXF_DIRTY) && c->maxWidth != 0) return;
  c->minWidth = lo_cellMinWidth(p.ctx, cell, p.available);
  // Keeps the maximum at or above the minimum, which the sharing among columns below relies on.
  c->maxWidth = std::max(c->minWidth, lo_cellMaxWidth(p.ctx, cell, p.available));
  cell->flags &= uint16_t(~LO_BOXF_DIRTY);
  c->lastWidth = -1;  // measured content is laid out again, even at the same width
}

// Each column from its column element and the cells that stand in it alone.
void measureColumns(MinMaxPass& p) {
  for (int col = 0; col < p.n; ++col) {
    lo_TableColumn& k = p.cols[col];
    if (lo_Box* ce = lo_tableFindColumn(p.table, col)) {
      // The column element's pixel width is a starting value that cells can raise. With WIDTH=50
      // on the COL, one cell of WIDTH=60 and another of maximum 80, the target is 60 and the
      // maximum 80.
      if (pxWidth(ce->style)) k.target = k.maxWidth = ce->style->width;
      if (pctWidth(ce->style)) k.percent = ce->style->width;
    }
    for (int r = 0; r < p.t->rows; ++r) {
      lo_Box* cell = lo_tableCellAt(p.table, r, col);
      if (!cell) continue;
      const lo_CellData* c = lo_cellData(cell);
      // Takes a cell at its origin slot alone, so one with a rowspan counts once. Cells with a
      // colspan wait for measureSpanningCells, which needs these results.
      if (c->colspan != 1 || c->row != r || c->column != col) continue;
      measureCell(p, cell);
      k.minWidth = std::max(k.minWidth, c->minWidth);
      k.maxWidth = std::max(k.maxWidth, c->maxWidth);
      if (pxWidth(cell->style)) k.target = std::max(k.target, cell->style->width);
      if (pctWidth(cell->style)) k.percent = std::max(k.percent, cell->style->width);
    }
    // Capped after all rows are seen, so columns use up the 100 percent from left to right.
    capPercent(&k.percent, &p.total);
  }
}

// A spanning cell's percentage beyond those of its columns goes to its columns without one, in
// proportion to their maxima (evenly when they have none), as long as the total stays within 100.
void spreadSpanPercent(MinMaxPass& p, const lo_Box* cell, int j, int span) {
  int e = 0, k = 0;
  // e is the percentage the spanned columns already have, k how many of them have one.
  for (int i = j; i < j + span; ++i)
    if (p.cols[i].percent > 0) e += p.cols[i].percent, ++k;
  if (!pctWidth(cell->style) || p.total >= 100 || k >= span || e >= cell->style->width) return;
  int rest = cell->style->width - e, w = span - k, sum = 0;
  for (int i = j; i < j + span; ++i)
    if (p.cols[i].percent <= 0) sum += p.cols[i].maxWidth;
  for (int i = j; i < j + span && rest > 0; ++i) {
    if (p.cols[i].percent > 0) continue;
    // Both the rest and the sum shrink as shares are given out, so rounding is made up by the last
    // column. A 60 percent cell over a column with 20 percent and two without, of maxima 30 and
    // 10, leaves 40, shared as 30 and 10.
    int share = sum == 0 ? rest / std::max(1, w) : lo_scaleLength(rest, p.cols[i].maxWidth, std::max(1, sum));
    if (sum == 0)
      --w;
    else
      sum -= p.cols[i].maxWidth;
    rest -= share;
    if (p.total + share > 100) {
      // The share would pass 100 in all: this column gets what is left, and the remaining ones
      // stay without a percentage.
      p.cols[i].percent = 100 - p.total;
      p.total = 100;
      break;
    }
    p.total += share;
    p.cols[i].percent = share;
  }
}

// A spanning cell's minimum u raises the minima of its columns (whose minima sum to s and maxima to f).
void spreadSpanMinimum(lo_TableColumn* cols, int j, int span, int u, int f, int s) {
  if (s >= u) return;
  if (f == 0) {
    // With no maxima to go by, the width is split evenly, dividing by the columns still to come:
    // 10 over three columns gives 3, 3 and 4.
    for (int i = j, m = span; i < j + span; ++i, --m) {
      const int share = u / m;
      cols[i].minWidth = share;
      u -= share;
    }
  } else if (u < f) {
    // The minimum fits below the sum of the maxima, so each column comes down from its maximum in
    // proportion to its range. For min/max of 10/50 and 20/30 with u = 60, v is 50 and w is 20;
    // the cuts are 16 and 4, and the minima become 34 and 26, together 60.
    int v = f - s, w = f - u;
    for (int i = j; i < j + span && v > 0; ++i) {
      const int range = cols[i].maxWidth - cols[i].minWidth;
      const int cut = lo_scaleLength(w, range, v);
      cols[i].minWidth = cols[i].maxWidth - cut;
      v -= range;
      w -= cut;
    }
  } else {
    // The minimum reaches or passes the maxima, so it is shared by them: 120 over maxima of 50 and
    // 30 gives 75 and 45. Minima can now exceed maxima, which the caller evens out.
    int rem = f;
    for (int i = j; i < j + span && rem > 0; ++i) {
      const int mx = cols[i].maxWidth;
      const int share = lo_scaleLength(u, mx, rem);
      cols[i].minWidth = share;
      u -= share;
      rem -= mx;
    }
  }
}

// A spanning cell's maximum tmax raises the maxima of its columns (which sum to f).
void spreadSpanMaximum(lo_TableColumn* cols, int j, int span, int tmax, int f) {
  if (f >= tmax) return;
  if (f == 0) {
    for (int i = j, m = span; i < j + span; ++i, --m) {
      const int share = tmax / m;
      cols[i].maxWidth = share;
      tmax -= share;
    }
    return;
  }
  // Same sharing as for the minimum: the columns keep their proportions, and tmax and rem shrink
  // together so that the shares add up to the cell's maximum.
  int rem = f;
  for (int i = j; i < j + span && rem > 0; ++i) {
    const int mx = cols[i].maxWidth;
    const int share = lo_scaleLength(tmax, mx, rem);
    cols[i].maxWidth = share;
    tmax -= share;
    rem -= mx;
  }
}

// Cells spanning columns, row by row at their origin column, share their widths out over them.
void measureSpanningCells(MinMaxPass& p) {
  const int spacing = p.t->cellspacing;
  for (int r = 0; r < p.t->rows; ++r) {
    for (int j = 0; j < p.n; ++j) {
      lo_Box* cell = lo_tableCellAt(p.table, r, j);
      if (!cell) continue;
      lo_CellData* c = lo_cellData(cell);
      if (c->colspan <= 1 || c->row != r || c->column != j) continue;
      // The cell's colspan can be larger than the slots it got, when the grid reached its column
      // limit, so it is cut to the columns that exist.
      const int span = std::min<int>(c->colspan, p.n - j);
      spreadSpanPercent(p, cell, j, span);
      // Taken after the percentages and before any width is spread. spreadSpanMinimum changes
      // minima alone, so f is still right for spreadSpanMaximum.
      int f = 0, s = 0;
      for (int i = j; i < j + span; ++i) {
        f += p.cols[i].maxWidth;
        s += p.cols[i].minWidth;
      }
      measureCell(p, cell);
      // The gaps between the spanned columns belong to the cell. A minimum of 100 over three
      // columns with spacing 2 leaves 96 for the columns.
      spreadSpanMinimum(p.cols, j, span, c->minWidth - (span - 1) * spacing, f, s);
      spreadSpanMaximum(p.cols, j, span, c->maxWidth - (span - 1) * spacing, f);
      // Restores maximum >= minimum for each column before the next spanning cell uses them.
      for (int i = j; i < j + span; ++i) p.cols[i].maxWidth = std::max(p.cols[i].maxWidth, p.cols[i].minWidth);
    }
  }
}

// Percentages below 100 in all: the columns without one share the rest in proportion to their maxima
// (or, when they have none, the percentages are scaled up to 100); answers the table width the
// columns without percentage imply.
int sharePercentRest(MinMaxPass& p) {
  lo_TableColumn* cols = p.cols;
  int e = 0;
  for (int i = 0; i < p.n; ++i)
    if (cols[i].percent <= 0) e += cols[i].maxWidth;
  // No column can take the rest, so the given percentages are stretched: 20 and 30 become 40 and
  // 60.
  if (e <= 0) {
    int h = 100, rem = p.total;
    for (int i = 0; i < p.n && rem > 0; ++i) {
      if (cols[i].percent <= 0) continue;
      const int pc = cols[i].percent;
      cols[i].percent = lo_scaleLength(h, pc, rem);
      h -= cols[i].percent;
      rem -= pc;
    }
  } else {
    // With 40 percent given and other columns of maxima 90 and 30, the remaining 60 is split into
    // 45 and 15. From then on these columns count as percentage columns.
    int rest = 100 - p.total, rem = e;
    for (int i = 0; i < p.n && rem > 0; ++i) {
      if (cols[i].percent > 0) continue;
      const int mx = cols[i].maxWidth;
      const int share = lo_scaleLength(rest, mx, rem);
      cols[i].percent = share;
      rest -= share;
      rem -= mx;
    }
  }
  // The plain columns must fit into what the percentages leave: 120 wide in 60 percent asks for a
  // table of 200. Callers make sure the total is at most 99, so the divisor is not 0.
  return lo_scaleLength(e, 100, 100 - p.total);
}

// Percentage columns: the table width their percentages need gives each its target; against a
// smaller available width the targets shrink in proportion.
void resolvePercentColumns(MinMaxPass& p) {
  if (p.total <= 0) return;
  lo_TableColumn* cols = p.cols;
  // d becomes the table width at which each percentage column can show its maximum. A column of
  // maximum 50 at 20 percent asks for 250.
  int d = p.total <= 99 ? sharePercentRest(p) : 0;
  for (int i = 0; i < p.n; ++i)
    if (cols[i].percent > 0) d = std::max(d, lo_scaleLength(cols[i].maxWidth, 100, cols[i].percent));
  int m = 0;
  for (int i = 0; i < p.n; ++i) {
    lo_TableColumn& k = cols[i];
    if (k.percent == 0) {
      // No percentage is left for this column, for instance because earlier ones reached 100, so
      // it is held at its minimum.
      k.target = k.maxWidth = k.minWidth;
    } else if (k.percent >= 100) {
      // A column at 100 percent gets no target. lo_tableLayoutColumns gives it its maximum and
      // lets it stretch the table instead.
      k.target = 0;
    } else {
      k.target = lo_percentOf(d, k.percent);
      k.maxWidth = std::max(k.maxWidth, k.target);
    }
    m += k.maxWidth;
  }
  if (p.available >= m || m <= 0) return;
  for (int i = 0; i < p.n; ++i) {
    lo_TableColumn& k = cols[i];
    if (k.percent <= 0) continue;
    // Available 300 against maxima of 400 turns a target of 200 into 150. The product is formed in
    // 64 bits because two lengths multiplied can pass the range of int.
    k.target = int(int64_t(p.available) * k.target / m);
    // The maximum follows the smaller target but stops at the minimum. A target of 0, the 100
    // percent column, leaves its maximum alone.
    if (k.target > k.minWidth)
      k.maxWidth = k.target;
    else if (k.target > 0)
      k.maxWidth = k.minWidth;
  }
}

}  // namespace

// Answers -1 when there is nothing to measure or no memory, otherwise 0. outChanged becomes 1 only
// when a new measuring was done, and 0 when the stored widths were handed out.
int lo_tableMinMax(lo_LayoutContext* ctx, lo_Box* table, int* outMin, int* outMax, int* outChanged, int available) {
  lo_TableData* t = lo_tableData(table);
  if (outChanged) *outChanged = 0;
  if (!t || t->columns == 0 || !t->grid) {
    if (outMin) *outMin = 0;
    if (outMax) *outMax = 0;
    return -1;
  }
  // A forced pass measures the outermost table again; nested tables and cells measured once in a
  // measuring keep their widths (each measuring clears their dirty flags), so the cost stays linear.
  const bool forced = ctx->force && gMeasureDepth == 0;
  const bool force = forced || (table->flags & LO_BOXF_DIRTY) || !t->columnArray;
  // Measuring descends into nested tables; past a sane depth the cached widths stand.
  if (!force || gMeasureDepth >= kMaxNesting) {
    if (outMin) *outMin = t->minWidth;
    if (outMax) *outMax = t->maxWidth;
    return 0;
  }
  const int n = t->columns;
  // The new array is filled beside the old one, which is replaced only after the pass. If the
  // allocation fails, the earlier widths remain.
  auto* cols = static_cast<lo_TableColumn*>(E_calloc(nullptr, sizeof(lo_TableColumn) * size_t(n)));
  if (!cols) return -1;
  // Its destructor lowers the depth again when the function is left, so each increment is matched.
  struct Nest {
    Nest() { ++gMeasureDepth; }
    ~Nest() { --gMeasureDepth; }
  } nest;
  MinMaxPass pass{ctx, table, t, cols, n, 0, available, forced};
  // The order matters: spanning cells share out over columns that already have their own widths,
  // and the percentages are resolved on the result of both.
  measureColumns(pass);
  measureSpanningCells(pass);
  resolvePercentColumns(pass);
  const css_Style* s = table->style;
  // n columns have n + 1 gaps, as there is one at each outer edge too: three columns with spacing
  // 2 take 8. The table's own padding is not counted.
  const int frame = s->margin[CSS_SIDE_LEFT] + s->borderWidth[CSS_SIDE_LEFT] + s->borderWidth[CSS_SIDE_RIGHT] +
                    s->margin[CSS_SIDE_RIGHT] + (n + 1) * t->cellspacing;
  int mn = frame, mx = frame;
  for (int i = 0; i < n; ++i) {
    mn += cols[i].minWidth;
    mx += cols[i].maxWidth;
  }
  t->minWidth = mn;
  t->maxWidth = mx;
  // A measured table is laid out again: its clean flag no longer tells that nothing changed below it.
  t->lastContainerWidth = -1;
  // Cleared only after the pass succeeded; with the flag still set, the next call measures again.
  table->flags &= uint16_t(~LO_BOXF_DIRTY);
  if (t->columnArray) E_free(nullptr, t->columnArray);
  t->columnArray = cols;
  if (outMin) *outMin = mn;
  if (outMax) *outMax = mx;
  if (outChanged) *outChanged = 1;
  return 0;
}

int lo_tableGetMinMax(lo_LayoutContext* ctx, lo_Box* table, int* outMin, int* outMax, int available) {
  return lo_tableMinMax(ctx, table, outMin, outMax, nullptr, available);
}

// Writes the final column widths into the cells. A cell over columns of 50 and 70 with spacing 2
// gets 122, since the gap it covers is part of it. Slots that are not a cell's origin are skipped.
void lo_tableSetCellWidths(lo_Box* table) {
  lo_TableData* t = lo_tableData(table);
  const lo_TableColumn* cols = t->columnArray;
  if (!cols) return;
  for (int r = 0; r < t->rows; ++r)
    for (int j = 0; j < t->columns; ++j) {
      lo_Box* cell = lo_tableCellAt(table, r, j);
      if (!cell) continue;
      const lo_CellData* c = lo_cellData(cell);
      if (c->row != r || c->column != j) continue;
      const int span = std::min<int>(c->colspan, t->columns - j);
      int w = (span - 1) * t->cellspacing;
      for (int i = j; i < j + span; ++i) w += cols[i].finalWidth;
      cell->width = w;
    }
}

void lo_tableLayoutColumns(lo_LayoutContext* ctx, lo_Box* table, int available, int container) {
  lo_TableData* t = lo_tableData(table);
  int mn = 0, mx = 0, changed = 0;
  if (lo_tableMinMax(ctx, table, &mn, &mx, &changed, available) < 0 || !t->columnArray) {
    table->width = 0;
    return;
  }
  // The same widths as last time and no new measuring mean the same columns. The flag tells
  // lo_tableStart to move the table as a whole, and lo_tableEnd clears it.
  if (!changed && container == t->lastContainerWidth && available == t->lastAvailableWidth) {
    table->flags |= LO_BOXF_UNCHANGED;
    return;
  }
  const css_Style* s = table->style;
  const int mh = s->margin[CSS_SIDE_LEFT] + s->margin[CSS_SIDE_RIGHT];
  const int bh = s->borderWidth[CSS_SIDE_LEFT] + s->borderWidth[CSS_SIDE_RIGHT];
  // The minimum without margins and borders, but still with the cell spacing.
  const int m = mn - mh - bh;
  int x = mx - mh - bh;
  int a = available;
  if (pxWidth(s))
    a = s->width;
  else if (pctWidth(s))
    a = lo_percentOf(container, s->width);
  lo_TableColumn* cols = t->columnArray;
  const int n = t->columns;
  const int spacing = (n + 1) * t->cellspacing;
  // Even the minima do not fit, or just do: each column gets its minimum and the table may stick
  // out of its container.
  if (bh + m >= a) {
    table->width = mn;
    for (int i = 0; i < n; ++i) cols[i].finalWidth = cols[i].minWidth;
  } else {
    table->width = a + mh;
    bool full = false;
    x = spacing;
    for (int i = 0; i < n; ++i) {
      lo_TableColumn& k = cols[i];
      if (k.target > 0) {
        // A target below what the content needs is raised, so final widths start at or above the
        // minimum.
        if (k.target < k.minWidth) k.target = k.minWidth;
        k.finalWidth = k.target;
      } else {
        k.finalWidth = k.maxWidth;
      }
      x += k.finalWidth;
      // A column asking for exactly 100 percent makes the table take all the available width
      // below, as if the table itself had a width.
      if (k.percent == 100) full = true;
    }
    if (bh + x < a) {
      int g = a - bh - x;
      if (!pxWidth(s) && !pctWidth(s) && !full) {
        // Nothing asks for more room, so the table closes around its columns.
        table->width = mh + bh + x;
      } else {
        int free = 0, targets = 0;
        // Sums the two kinds of columns apart. Those without a target take the surplus; when there
        // are none with any width, the columns with a target share it.
        for (int i = 0; i < n; ++i)
          (cols[i].target > 0 ? targets : free) += cols[i].target > 0 ? cols[i].target : cols[i].finalWidth;
        if (free > 0) {
          for (int i = 0; i < n && free > 0; ++i) {
            if (cols[i].target > 0) continue;
            const int f = cols[i].finalWidth;
            // A surplus of 60 over columns of 100 and 50 gives 40 and then 20. Surplus and sum
            // both shrink along the way, so no pixel is lost to rounding.
            const int share = int(int64_t(g) * f / free);
            cols[i].finalWidth += share;
            g -= share;
            free -= f;
          }
        } else {
          for (int i = 0; i < n && targets > 0; ++i) {
            if (cols[i].target <= 0) continue;
            const int tg = cols[i].target;
            const int share = int(int64_t(g) * tg / targets);
            cols[i].finalWidth += share;
            g -= share;
            targets -= tg;
          }
        }
      }
    } else if (a < bh + x) {
      int deficit = bh + x - a, q = 0;
      // q is how far the columns without a target can shrink. They give way first, and fixed and
      // percentage widths hold as long as that is enough.
      for (int i = 0; i < n; ++i)
        if (cols[i].target <= 0) q += cols[i].maxWidth - cols[i].minWidth;
      if (q >= deficit && q > 0) {
        for (int i = 0; i < n && q > 0; ++i) {
          if (cols[i].target > 0) continue;
          const int range = cols[i].maxWidth - cols[i].minWidth;
          // A deficit of 30 over ranges of 40 and 20 cuts 20 and 10, so each column gives up the
          // same part of its range.
          const int cut = int(int64_t(deficit) * range / q);
          cols[i].finalWidth = cols[i].maxWidth - cut;
          deficit -= cut;
          q -= range;
        }
      } else {
        for (int i = 0; i < n; ++i)
          if (cols[i].target <= 0) {
            // Not enough room there: these columns go down to their minima, and what is still
            // missing is taken from the columns with a target.
            deficit -= cols[i].finalWidth - cols[i].minWidth;
            cols[i].finalWidth = cols[i].minWidth;
          }
        int sum = 0;
        for (int i = 0; i < n; ++i)
          if (cols[i].target > 0) sum += cols[i].target - cols[i].minWidth;
        for (int i = 0; i < n && deficit > 0 && sum > 0; ++i) {
          if (cols[i].target <= 0) continue;
          const int range = cols[i].target - cols[i].minWidth;
          // The table is wider than the sum of the minima in this branch, so the deficit left is
          // smaller than sum and no column drops below its minimum.
          const int cut = int(int64_t(deficit) * range / sum);
          cols[i].finalWidth = cols[i].target - cut;
          deficit -= cut;
          sum -= range;
        }
      }
    }
  }
  // Cells get their widths before any of them is started, because lo_cellStart compares them with
  // the last width used.
  lo_tableSetCellWidths(table);
}

namespace {

struct TableOrigin {
  int x, y;
};
// The corner inside margin and border. Rows, cells and groups are placed from here, with the first
// gap still to be added.
TableOrigin innerOrigin(const lo_Box* table) {
  const css_Style* s = table->style;
  return {table->x + s->margin[CSS_SIDE_LEFT] + s->borderWidth[CSS_SIDE_LEFT],
          table->y + s->margin[CSS_SIDE_TOP] + s->borderWidth[CSS_SIDE_TOP]};
}

}  // namespace

void lo_tableStart(lo_LayoutContext* ctx, lo_Box* table) {
  lo_Box* c = lo_containingBlock(table);
  if (!c || !table->style || !table->data) return;
  // A line still open above the table is finished first, so that the table's top lies below it.
  if (ctx->line->first) c->usedHeight = lo_pageLength(int64_t(c->usedHeight) + lo_closeLine(ctx, c));
  const css_Style* s = table->style;
  // Kept so that an unchanged table can be moved by the distance between its old and new place.
  const int oldX = table->x, oldY = table->y;
  int left = 0, avail = lo_contentWidth(c), container = avail;
  const bool outOfFlow = s->position >= CSS_POS_ABSOLUTE;
  lo_Box* anchor = outOfFlow ? lo_positionAnchor(table) : nullptr;
  if (anchor && anchor->style) {
    // At its offsets from the inner border edge of the nearest document or positioned block.
    const css_Style* a = anchor->style;
    table->x = anchor->x + a->margin[CSS_SIDE_LEFT] + a->borderWidth[CSS_SIDE_LEFT] + s->left;
    table->y = anchor->y + a->margin[CSS_SIDE_TOP] + a->borderWidth[CSS_SIDE_TOP] + s->top;
    avail = container = anchor->width - a->margin[CSS_SIDE_LEFT] - a->margin[CSS_SIDE_RIGHT] -
                        a->borderWidth[CSS_SIDE_LEFT] - a->borderWidth[CSS_SIDE_RIGHT];
  } else {
    // Floats narrow the room and push the left edge, but container keeps the full content width as
    // the base for percentages.
    if (ctx->floats) lo_getLineSpace(ctx->floats, c, c->usedHeight, &left, &avail);
    const css_Style* cs = c->style;
    const int ox =
        c->x + (cs ? cs->margin[CSS_SIDE_LEFT] + cs->borderWidth[CSS_SIDE_LEFT] + cs->padding[CSS_SIDE_LEFT] : 0);
    const int oy =
        c->y + (cs ? cs->margin[CSS_SIDE_TOP] + cs->borderWidth[CSS_SIDE_TOP] + cs->padding[CSS_SIDE_TOP] : 0);
    table->x = ox + left;
    table->y = oy + c->usedHeight;
  }
  if (table->parent && table->parent->elementId == LO_EL_TABLEWRAP) {
    // The outer box gets the place before the alignment shift below, which moves the table alone.
    table->parent->x = table->x;
    table->parent->y = table->y;
  }
  // Must come before the alignment, which needs the table's final width.
  lo_tableLayoutColumns(ctx, table, avail, container);
  if (!outOfFlow && s->floatSide == CSS_FLOAT_NONE && table->width < avail) {
    // With 500 available and a table of 300, centring moves it by 100. Floating and positioned
    // tables are left where they are.
    if (s->textAlign == CSS_ALIGN_CENTER) table->x += (avail - table->width) / 2;
    if (s->textAlign == CSS_ALIGN_RIGHT) table->x += avail - table->width;
  }
  lo_TableData* t = lo_tableData(table);
  if (table->flags & LO_BOXF_UNCHANGED) {
    // Nothing below the table changed and it has the same room: its boxes only move with it.
    const int dx = table->x - oldX, dy = table->y - oldY;
    // Back to the old place first, as lo_moveBox shifts the table together with its content by the
    // difference. Setting the new place directly would leave the content behind.
    table->x = oldX;
    table->y = oldY;
    if (dx || dy) lo_moveBox(table, dx, dy);
    lo_state.skipChildren = 1;
    return;
  }
  // Stored for the comparison in lo_tableLayoutColumns the next time. Measuring sets the container
  // width to -1, so a measured table does not match by accident.
  t->lastContainerWidth = container;
  t->lastAvailableWidth = avail;
  // Starts with the gap above the first row; rows and cells take their y from this running height.
  table->usedHeight = t->cellspacing;
  lo_resetPen(ctx);
}

void lo_rowStart(lo_LayoutContext*, lo_Box* row) {
  lo_Box* table = lo_tableOf(row);
  if (!table || !table->data) return;
  const lo_TableData* t = lo_tableData(table);
  const TableOrigin o = innerOrigin(table);
  const css_Style* s = table->style;
  row->x = o.x + t->cellspacing;
  // A first place only. placeRowsAndCells sets the final y once all row heights are known.
  row->y = lo_pageLength(int64_t(o.y) + table->usedHeight);
  row->width = table->width - s->margin[CSS_SIDE_LEFT] - s->margin[CSS_SIDE_RIGHT] - s->borderWidth[CSS_SIDE_LEFT] -
               s->borderWidth[CSS_SIDE_RIGHT] - 2 * t->cellspacing;
  row->usedHeight = 0;
}

void lo_cellStart(lo_LayoutContext* ctx, lo_Box* cell) {
  lo_Box* table = lo_tableOf(cell);
  if (!table || !table->data || !cell->data) return;
  const lo_TableData* t = lo_tableData(table);
  lo_CellData* c = lo_cellData(cell);
  const TableOrigin o = innerOrigin(table);
  // Column n has n + 1 gaps to its left: for column 2 with spacing 2 and columns of 50 and 70, x
  // is 6 + 120 = 126 from the origin.
  int x = o.x + (c->column + 1) * t->cellspacing;
  for (int i = 0; t->columnArray && i < c->column && i < t->columns; ++i) x += t->columnArray[i].finalWidth;
  const int y = lo_pageLength(int64_t(o.y) + table->usedHeight);
  // Measuring clears the dirty flag, so the width test has to catch measured cells: measureCell
  // sets lastWidth to -1, which matches no real width.
  if (!ctx->force && !(cell->flags & LO_BOXF_DIRTY) && cell->width == c->lastWidth) {
    // Laid out at this width before and nothing in it changed: it keeps its boxes and its height.
    if (x != cell->x || y != cell->y) lo_moveBox(cell, x - cell->x, y - cell->y);
    // Makes lo_cellEnd leave the stored height alone; placeRowsAndCells clears the flag again.
    cell->flags |= LO_BOXF_UNCHANGED;
    lo_state.skipChildren = 1;
    return;
  }
  cell->x = x;
  cell->y = y;
  cell->height = 0;
  // Floats get the width inside border and padding, held at 0 when these are wider than the cell.
  if (cell->floats) lo_resetFloatArea(cell->floats, std::max(0, cell->width - hInner(cell->style)));
  cell->usedHeight = 0;
  c->lastParagraph = nullptr;
  cell->flags &= uint16_t(~(LO_BOXF_DIRTY | LO_BOXF_UNCHANGED));
  c->lastWidth = cell->width;
  lo_resetPen(ctx);
}

void lo_cellEnd(lo_LayoutContext*, lo_Box* cell) {
  if (!cell->data || !cell->style || (cell->flags & LO_BOXF_UNCHANGED)) return;
  lo_CellData* c = lo_cellData(cell);
  // The last paragraph's bottom margin does not count when nothing follows it in the cell.
  if (const lo_Box* p = c->lastParagraph; p && p->style) {
    const int contentTop = cell->y + cell->style->margin[CSS_SIDE_TOP] + cell->style->borderWidth[CSS_SIDE_TOP] +
                           cell->style->padding[CSS_SIDE_TOP];
    // The paragraph is last just when its bottom edge is exactly the height used so far. Anything
    // placed after it would have raised usedHeight further.
    if (p->y + p->height - contentTop == cell->usedHeight) cell->usedHeight -= p->style->margin[CSS_SIDE_BOTTOM];
  }
  c->lastParagraph = nullptr;
  // A float can reach below the text, and the cell has to contain it.
  const int content = std::max(cell->floats ? lo_getFloatBottom(cell->floats) : 0, cell->usedHeight);
  cell->height = content + vInner(cell->style);
  // Kept apart from height, which is later stretched to the row. The next row layout starts from
  // this value, so rows can also become lower again.
  c->contentHeight = cell->height;
}

namespace {

// target is a height the row was given, 0 when it has none, and marks rows that should stay as
// they are when others can grow. height is the working result.
struct RowWork {
  int target, percent, height;
};

// Rows with percentages of the table's height (their capped sum is below `total` when it passed
// 100): the table height they imply raises each such row to its share.
void percentRows(RowWork* work, int rows, int total) {
  int d = 0;
  if (total < 100) {
    int e = 0;
    for (int r = 0; r < rows; ++r)
      if (work[r].percent <= 0) e += work[r].height;
    for (int r = 0; r < rows; ++r) {
      if (e <= 0 && work[r].percent > 0) work[r].percent = int(int64_t(work[r].percent) * 100 / total);
      // Rows without a percentage share the rest by their heights. With a 40 percent row of height
      // 20 and a plain row of 90, the plain row gets 60 percent and the table height is 90 * 100 /
      // 60 = 150, so the first row grows to 60.
      if (e > 0 && work[r].percent <= 0) work[r].percent = int(int64_t(100 - total) * work[r].height / e);
    }
    d = int(int64_t(e) * 100 / (100 - total));
  }
  for (int r = 0; r < rows; ++r)
    if (work[r].percent > 0) d = std::max<int>(d, int(int64_t(work[r].height) * 100 / work[r].percent));
  for (int r = 0; r < rows; ++r) {
    if (work[r].percent >= 100) {
      // A row at 100 percent would claim the whole table, so it gets no target and keeps its
      // height.
      work[r].target = 0;
    } else if (work[r].percent > 0) {
      work[r].target = int(int64_t(d) * work[r].percent / 100);
      work[r].height = std::max(work[r].height, work[r].target);
    }
  }
}

// Row groups and column elements take no room of their own; they get the rectangle of what they
// group: a row group its rows, a column element its columns from the top to the bottom row.
void placeGroups(lo_Box* table) {
  const lo_TableData* t = lo_tableData(table);
  const TableOrigin o = innerOrigin(table);
  const lo_BoxEntry* firstRow = t->rowList.first;
  const lo_BoxEntry* lastRow = t->rowList.last;
  // Without rows, top and bottom fall together and the column elements get height 0.
  const int top = firstRow ? firstRow->box->y : o.y + t->cellspacing;
  const int bottom = lastRow ? lastRow->box->y + lastRow->box->height : top;
  auto columnLeft = [&](int column) {
    int x = o.x + (column + 1) * t->cellspacing;
    for (int i = 0; t->columnArray && i < column && i < t->columns; ++i) x += t->columnArray[i].finalWidth;
    return x;
  };
  auto placeColumns = [&](lo_Box* col) {
    const lo_ColData* d = static_cast<const lo_ColData*>(col->data);
    // A column element can start or end beyond the grid, for instance with a large SPAN. Clamping
    // gives it the columns that exist, or width 0.
    const int first = d ? std::clamp<int>(d->first, 0, t->columns) : 0;
    const int span = d ? (d->group && d->covered > 0 ? d->covered : d->span) : 1;
    const int last = std::clamp<int>(first + std::max(span, 1), first, t->columns);
    col->x = columnLeft(first);
    col->y = top;
    // columnLeft(last) already includes the gap before the next column, which is taken off again.
    // Columns of 50 and 70 with spacing 2 give 126 - 2 - 2 = 122.
    col->width = last > first ? columnLeft(last) - t->cellspacing - col->x : 0;
    col->height = bottom - top;
  };
  for (lo_Box* g = table->child; g; g = g->next) {
    if (g->kind == LO_BOX_COL) {
      placeColumns(g);
      for (lo_Box* c = g->child; c; c = c->next)
        if (c->kind == LO_BOX_COL) placeColumns(c);
      continue;
    }
    if (g->elementId != LO_EL_TBODY && g->elementId != LO_EL_THEAD && g->elementId != LO_EL_TFOOT) continue;
    int left = INT32_MAX, up = INT32_MAX, right = INT32_MIN, down = INT32_MIN;
    for (const lo_Box* r = g->child; r; r = r->next) {
      if (r->kind != LO_BOX_ROW) continue;
      left = std::min(left, r->x);
      up = std::min(up, r->y);
      right = std::max(right, r->x + r->width);
      down = std::max(down, r->y + r->height);
    }
    // No row was found: the group gets an empty rectangle at the top instead of the extreme
    // starting values.
    if (left == INT32_MAX) {
      g->x = o.x;
      g->y = top;
      g->width = g->height = 0;
      continue;
    }
    g->x = left;
    g->y = up;
    g->width = right - left;
    g->height = down - up;
  }
}

// The height a cell needs: its content, at least its pixel height.
int cellHeight(lo_Box* cell) {
  // Uses the natural height, not cell->height, which may still hold the stretched height of an
  // earlier layout.
  int h = lo_cellData(cell)->contentHeight;
  if (unitOf(cell->style, CSS_HEIGHT_MASK) == CSS_HEIGHT_PX) h = std::max(h, cell->style->height);
  return h;
}

// Each row from its own height and the cells that span it alone; answers the rows' percentages in all
// (uncapped).
int rowHeightsFromCells(lo_Box* table, RowWork* work) {
  lo_TableData* t = lo_tableData(table);
  const int rows = t->rows;
  int r = 0;
  // Walks list and grid rows together. Rows that exist only because a rowspan reached past the
  // last TR have no entry and stay at 0 unless cells raise them.
  for (lo_BoxEntry* e = t->rowList.first; e && r < rows; e = e->next, ++r) {
    const css_Style* s = e->box->style;
    if (unitOf(s, CSS_HEIGHT_MASK) == CSS_HEIGHT_PX) work[r].target = work[r].height = s->height;
    if (unitOf(s, CSS_HEIGHT_MASK) == CSS_HEIGHT_PERCENT) work[r].percent = s->height;
  }
  int total = 0;
  for (r = 0; r < rows; ++r) {
    for (int j = 0; j < t->columns; ++j) {
      lo_Box* cell = lo_tableCellAt(table, r, j);
      if (!cell) continue;
      const lo_CellData* c = lo_cellData(cell);
      // Cells with a rowspan are left to spreadRowSpans, which needs the heights found here. A
      // colspan makes no difference to a row's height, so such cells count at their origin.
      if (c->rowspan != 1 || c->row != r || c->column != j) continue;
      work[r].height = std::max(work[r].height, cellHeight(cell));
      if (unitOf(cell->style, CSS_HEIGHT_MASK) == CSS_HEIGHT_PX)
        work[r].target = std::max(work[r].target, cell->style->height);
      if (unitOf(cell->style, CSS_HEIGHT_MASK) == CSS_HEIGHT_PERCENT)
        work[r].percent = std::max(work[r].percent, cell->style->height);
    }
    capPercent(&work[r].percent, &total);
    // A given height smaller than the content is raised to it.
    if (work[r].target > 0 && work[r].target < work[r].height) work[r].target = work[r].height;
  }
  return total;
}

// Cells spanning rows, each at its last row: rows that fall short grow, those without a height of
// their own first.
void spreadRowSpans(lo_Box* table, RowWork* work) {
  lo_TableData* t = lo_tableData(table);
  const int rows = t->rows;
  for (int r = 0; r < rows; ++r)
    for (int j = 0; j < t->columns; ++j) {
      lo_Box* cell = lo_tableCellAt(table, r, j);
      if (!cell) continue;
      const lo_CellData* c = lo_cellData(cell);
      const int last = std::min<int>(c->row + c->rowspan, rows) - 1;
      // Handling a span at its last row means that spans ending higher up have already enlarged
      // their rows, so a longer span adds just what is still missing.
      if (c->rowspan <= 1 || last != r || c->column != j) continue;
      const int need = cellHeight(cell) - (c->rowspan - 1) * t->cellspacing;
      int sum = 0, free = 0;
      for (int i = c->row; i <= last; ++i) {
        sum += work[i].height;
        if (work[i].target <= 0) free += work[i].height;
      }
      if (sum == 0) {
        // All spanned rows are empty, so there are no proportions to go by and the first one takes
        // the whole height.
        work[c->row].height = need;
      } else if (sum < need) {
        for (int i = c->row; i <= last; ++i) {
          if (free > 0) {
            // A row fixed at 20 and a free row of 30 with 80 needed: the free row becomes 30 * (80
            // + 30 - 50) / 30 = 60, and the fixed row stays.
            if (work[i].target <= 0) work[i].height = int(int64_t(work[i].height) * (need + free - sum) / free);
          } else {
            // No free row has any height, so all spanned rows grow in proportion, given heights
            // included.
            work[i].height = int(int64_t(work[i].height) * need / sum);
          }
        }
      }
    }
}

// A height wanted for the table (in pixels, or a percentage of the view of the document it sits in)
// that its rows do not fill is shared out: among the rows without a height of their own, else all.
void fillWantedHeight(lo_Box* table, RowWork* work) {
  const lo_TableData* t = lo_tableData(table);
  const int rows = t->rows;
  const css_Style* s = table->style;
  int wanted = -1;
  if (unitOf(s, CSS_HEIGHT_MASK) == CSS_HEIGHT_PX) wanted = s->height;
  if (unitOf(s, CSS_HEIGHT_MASK) == CSS_HEIGHT_PERCENT) {
    // Starts from the outer box when there is one, as otherwise the search could end at the
    // table's own wrapper instead of the block around it.
    lo_Box* block = table->parent && table->parent->elementId == LO_EL_TABLEWRAP ? lo_containingBlock(table->parent)
                                                                                 : lo_containingBlock(table);
    // A percentage counts only when the table stands directly in the document block; elsewhere
    // wanted stays -1 and the rows keep their heights.
    if (block && block->kind == LO_BOX_DOCUMENT && block->data)
      wanted = lo_percentOf(lo_docData(block)->frameHeight, s->height) - vExtras(block->style);
  }
  if (wanted < 0) return;
  wanted -= (rows + 1) * t->cellspacing;
  int sum = 0, loose = 0, looseCount = 0;
  for (int r = 0; r < rows; ++r) {
    sum += work[r].height;
    if (work[r].target <= 0) loose += work[r].height, ++looseCount;
  }
  int extra = wanted - sum;
  // Rows are not shrunk: a wanted height below what the content takes has no effect.
  if (extra <= 0) return;
  const bool someLoose = looseCount > 0;
  int base = someLoose ? loose : sum, count = looseCount;
  for (int r = 0; r < rows && extra > 0; ++r) {
    if (someLoose && work[r].target > 0) continue;
    int share;
    // Rows without any height share evenly, and count falls with each of them so that the last
    // takes the remainder.
    if (base == 0) {
      share = extra / std::max(1, count--);
    } else {
      // A wanted 106 with two rows and spacing 2 leaves 100. Rows of 20 and 60 are 20 short and
      // get 5 and 15. base is reduced by the old height, so that must happen before the height is
      // raised.
      share = int(int64_t(extra) * work[r].height / base);
      base -= work[r].height;
    }
    work[r].height += share;
    extra -= share;
  }
}

// Rows go one below the other; each cell takes the height of its rows and moves its content to its
// vertical alignment. Answers the y below the last row's spacing.
int placeRowsAndCells(lo_Box* table, const RowWork* work) {
  lo_TableData* t = lo_tableData(table);
  const int rows = t->rows;
  const TableOrigin o = innerOrigin(table);
  // Kept by grid row, because there can be more grid rows than row boxes and the cells need a y
  // for each.
  std::vector<int> rowY(size_t(rows), 0);
  int y = o.y + t->cellspacing;
  lo_BoxEntry* e = t->rowList.first;
  for (int r = 0; r < rows; ++r) {
    rowY[size_t(r)] = y;
    if (e) {
      e->box->y = y;
      e->box->height = work[r].height;
      e = e->next;
    }
    y = lo_pageLength(int64_t(y) + work[r].height + t->cellspacing);
  }
  for (int r = 0; r < rows; ++r)
    for (int j = 0; j < t->columns; ++j) {
      lo_Box* cell = lo_tableCellAt(table, r, j);
      if (!cell) continue;
      const lo_CellData* c = lo_cellData(cell);
      if (c->row != r || c->column != j) continue;
      const int last = std::min<int>(c->row + c->rowspan, rows) - 1;
      // A spanning cell also covers the gaps between its rows; two rows of 30 with spacing 2 make
      // it 62 high.
      int height = (last - r) * t->cellspacing;
      for (int i = r; i <= last; ++i) height += work[i].height;
      const int old = cell->height;
      cell->flags &= uint16_t(~LO_BOXF_UNCHANGED);
      int offset = 0;
      // Measured against the height the cell had, because the content of an unchanged cell is
      // already shifted for that. Content of 20 in a cell of 60 was moved by 20; when the row
      // grows to 80, a further 10 gives the 30 it needs.
      if (cell->style->verticalAlign == CSS_VALIGN_MIDDLE) offset = (height - old) / 2;
      if (cell->style->verticalAlign == CSS_VALIGN_BOTTOM) offset = height - old;
      const int dy = rowY[size_t(r)] - cell->y;
      cell->y = rowY[size_t(r)];
      cell->height = height;
      // The cell's y is set directly above, so its children have to follow by the same distance
      // plus the alignment offset.
      if (dy + offset) lo_moveChildren(cell, 0, dy + offset);
    }
  return y;
}

}  // namespace

void lo_tableLayoutRows(lo_Box* table) {
  lo_TableData* t = lo_tableData(table);
  const int rows = t->rows;
  if (rows == 0 || !t->grid) return;
  auto* work = static_cast<RowWork*>(E_calloc(nullptr, sizeof(RowWork) * size_t(rows)));
  if (!work) return;
  // The steps build on each other: single cells, then spans, then percentages, then the wanted
  // height. Each can only be placed correctly when all heights are final.
  const int total = rowHeightsFromCells(table, work);
  spreadRowSpans(table, work);
  // percentRows divides by the total, so it must not run with 0.
  if (total > 0) percentRows(work, rows, total);
  fillWantedHeight(table, work);
  const int y = placeRowsAndCells(table, work);
  const css_Style* s = table->style;
  // y already includes the gap below the last row, so just borders and margins are added to the
  // inner extent.
  table->height = y - innerOrigin(table).y + s->margin[CSS_SIDE_TOP] + s->borderWidth[CSS_SIDE_TOP] +
                  s->borderWidth[CSS_SIDE_BOTTOM] + s->margin[CSS_SIDE_BOTTOM];
  E_free(nullptr, work);
  // Comes last, as groups and columns take their rectangles from the placed rows.
  placeGroups(table);
}

void lo_tableEnd(lo_LayoutContext* ctx, lo_Box* table) {
  if (!table->data) return;
  table->flags &= uint16_t(~LO_BOXF_DIRTY);
  // An unchanged table was moved as a whole by lo_tableStart and its rows are still right. The
  // flag is used up here, so that the next layout decides anew.
  if (table->flags & LO_BOXF_UNCHANGED)
    table->flags &= uint16_t(~LO_BOXF_UNCHANGED);
  else
    lo_tableLayoutRows(table);
  // The sum is formed in 64 bits before lo_pageLength turns it into a length, so very tall content
  // does not overflow int on the way.
  if (lo_Box* c = lo_containingBlock(table)) c->usedHeight = lo_pageLength(int64_t(c->usedHeight) + table->height);
  lo_DocumentData* d = lo_docData(ctx->document);
  d->contentHeight = std::max(d->contentHeight, table->y + table->height);
}
