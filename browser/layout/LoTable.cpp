// Table box construction: the table builders, the records and the cell grid.
#include "browser/layout/LoTable.h"

#include <algorithm>
#include <cstring>

#include "browser/host/os/EMem.h"
#include "browser/host/view/ColValue.h"
#include "browser/layout/LoBuild.h"
#include "browser/layout/LoElements.h"
#include "browser/layout/LoFloat.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/dom/DomNode.h"

namespace {

constexpr int kDefaultCellpadding = 1;
// Caps the grid at 4,194,304 pointers. With 1000 columns, 4194 rows still fit and row 4195 makes
// resizeGrid answer false.
constexpr size_t kMaxGridSlots = size_t(1) << 22;
constexpr int kDefaultCellspacing = 2;
// Tables take the light shade at top and left, cells the dark one there, so a table looks raised
// and its cells look sunken.
constexpr uint32_t kTableLight = 0xbbbbbb, kTableDark = 0x999999;
constexpr uint32_t kCellDark = 0x777777, kCellLight = 0xdddddd;

// The FRAME keywords and the flags word each gives.
struct FrameKeyword {
  const char* name;
  uint32_t flags;
};
// The low four bits pick sides, 16 says FRAME was given and 32 turns borders on. ABOVE is 0x31 =
// 32 + 16 + 1, the top side. VOID picks no side but keeps 32, so without a BORDER attribute the
// cells still get their lines.
constexpr FrameKeyword kFrames[] = {
    {"VOID", LO_TABLE_FRAME_GIVEN | LO_TABLE_BORDER_ON},
    {"ABOVE", 0x31},
    {"BELOW", 0x34},
    {"HSIDES", 0x35},
    {"LHS", 0x38},
    {"RHS", 0x32},
    {"VSIDES", 0x3A},
    {"BOX", 0x3F},
    {"BORDER", 0x3F},
};

// The boxes of the element's DOM ancestors in turn, until `take` answers one or gives up.
enum class Seek { kTake, kGiveUp, kGoOn };
// The walk starts at the parent, so the element's own box is not tested. Ancestors without a box
// are passed over, and running out of ancestors answers null just as giving up does.
template <typename F>
lo_Box* ancestorBox(dom_Node* node, F take) {
  for (dom_Node* n = dom_getParentNode(node); n; n = dom_getParentNode(n)) {
    auto* box = static_cast<lo_Box*>(dom_getLayoutBox(n));
    if (!box) continue;
    switch (take(box)) {
      case Seek::kTake: return box;
      case Seek::kGiveUp: return nullptr;
      case Seek::kGoOn: break;
    }
  }
  return nullptr;
}

bool isRowGroup(const lo_Box* b) {
  return b->elementId == LO_EL_TBODY || b->elementId == LO_EL_THEAD || b->elementId == LO_EL_TFOOT;
}

// Stops at a cell, so a table part lying loose inside a cell's content does not attach itself to
// the table around that cell.
lo_Box* lo_findTableAncestor(dom_Node* node) {
  return ancestorBox(node, [](lo_Box* b) {
    if (b->kind == LO_BOX_TABLE) return Seek::kTake;
    return b->kind == LO_BOX_CELL || b->kind == LO_BOX_DOCUMENT ? Seek::kGiveUp : Seek::kGoOn;
  });
}

// Answers either a row group or the table itself, whichever is nearer. Callers tell them apart
// with isRowGroup.
lo_Box* lo_findRowGroupAncestor(dom_Node* node) {
  return ancestorBox(node, [](lo_Box* b) {
    if (b->kind == LO_BOX_TABLE || isRowGroup(b)) return Seek::kTake;
    return b->kind == LO_BOX_CELL || b->kind == LO_BOX_DOCUMENT ? Seek::kGiveUp : Seek::kGoOn;
  });
}

// A cell does not end this walk, unlike the others: a TD nested in another TD's content reaches
// the same row. A table does end it, so a cell cannot join a row outside its own table.
lo_Box* lo_findRowAncestor(dom_Node* node) {
  return ancestorBox(node, [](lo_Box* b) {
    if (b->kind == LO_BOX_ROW) return Seek::kTake;
    return b->kind == LO_BOX_TABLE || b->kind == LO_BOX_DOCUMENT ? Seek::kGiveUp : Seek::kGoOn;
  });
}

lo_Box* lo_findColGroupAncestor(dom_Node* node) {
  return ancestorBox(node, [](lo_Box* b) {
    if (b->kind == LO_BOX_TABLE || b->elementId == LO_EL_COLGROUP) return Seek::kTake;
    return b->kind == LO_BOX_CELL || b->kind == LO_BOX_DOCUMENT ? Seek::kGiveUp : Seek::kGoOn;
  });
}

// A box of the element with a zeroed record, appended to the container, style initialised from it.
lo_Box* newPart(dom_Node* node, lo_Box* container, size_t recordSize, lo_Flow flow) {
  // A record size of 0 asks for a box without a record, as the row groups do. Their data stays
  // null, so code that meets one has to go by elementId.
  void* data = recordSize ? E_calloc(nullptr, recordSize) : nullptr;
  lo_Box* box = (data || !recordSize) ? lo_newBox(node, 1) : nullptr;
  if (!box) {
    // The record is not attached to a box yet, so it has to be freed here.
    if (data) E_free(nullptr, data);
    return nullptr;
  }
  box->data = data;
  box->flow = flow;
  box->elementId = int16_t(lo_elementIdOf(node));
  lo_Box* last = container->child;
  while (last && last->next) last = last->next;
  // The box goes behind the container's last child, whatever position the builder was handed. It
  // must be linked before lo_initStyle, which takes the style from the parent.
  lo_appendBox(box, container, last);
  lo_initStyle(box);
  return box;
}

// A span attribute: absent, negative or without digits gives 1; at most LO_TABLE_MAX_SPAN.
int spanOf(dom_Node* node, const char* name) {
  // A span of 0 also counts as 1, and 5000 becomes 1000, so a span read here lies between 1 and
  // LO_TABLE_MAX_SPAN and fits the 16-bit fields of lo_CellData.
  const int v = lo_getAttrInt(node, name);
  return v <= 0 ? 1 : std::min(v, LO_TABLE_MAX_SPAN);
}

// leftKeeps decides what an unknown keyword does. For columns, row groups and rows it is false and
// the unknown word gives left; for cells it is true and the alignment found so far stays. Without
// the attribute, current stays in both cases.
uint8_t alignOf(dom_Node* node, uint8_t current, bool leftKeeps) {
  char* v = lo_getAttrText(node, "ALIGN");
  if (!v) return current;
  uint8_t a = CSS_ALIGN_LEFT;
  if (lo_keyIs(v, "CENTER") || lo_keyIs(v, "MIDDLE"))
    a = CSS_ALIGN_CENTER;
  else if (lo_keyIs(v, "RIGHT"))
    a = CSS_ALIGN_RIGHT;
  else if (leftKeeps && !lo_keyIs(v, "LEFT"))
    a = current;
  E_free(nullptr, v);
  return a;
}

// An unknown keyword keeps the current value. BASELINE is treated as BOTTOM here.
uint8_t valignOf(dom_Node* node, uint8_t current) {
  char* v = lo_getAttrText(node, "VALIGN");
  if (!v) return current;
  uint8_t a = current;
  if (lo_keyIs(v, "TOP"))
    a = CSS_VALIGN_TOP;
  else if (lo_keyIs(v, "MIDDLE") || lo_keyIs(v, "CENTER"))
    a = CSS_VALIGN_MIDDLE;
  else if (lo_keyIs(v, "BOTTOM") || lo_keyIs(v, "BASELINE"))
    a = CSS_VALIGN_BOTTOM;
  E_free(nullptr, v);
  return a;
}

// ALIGN, VALIGN and (for columns) WIDTH of COL, COLGROUP and the row groups.
void columnSteps(dom_Node* node, lo_Box* box, lo_Box* group, bool width) {
  css_Style* s = box->style;
  // Both alignments restart from the group, or from the unset values, replacing what lo_initStyle
  // left. Otherwise an alignment inherited from around the table would look like one given on the
  // column and override the cells.
  s->textAlign = group ? group->style->textAlign : uint8_t(CSS_ALIGN_UNSET);
  s->verticalAlign = group ? group->style->verticalAlign : uint8_t(CSS_VALIGN_BASELINE);
  s->textAlign = alignOf(node, s->textAlign, false);
  s->verticalAlign = valignOf(node, s->verticalAlign);
  if (!width) return;
  if (group) {
    s->width = group->style->width;
    // Replaces the width unit bits alone; sizeUnits holds the height unit in the same word.
    s->sizeUnits = (s->sizeUnits & ~CSS_WIDTH_MASK) | (group->style->sizeUnits & CSS_WIDTH_MASK);
  }
  // lo_attrWidth writes into the style directly, so the group's width is kept aside. A COL whose
  // own WIDTH comes out as 0 inside a COLGROUP with width 50 falls back to 50.
  const css_Style saved = *s;
  lo_attrWidth(node, box);
  if (s->width <= 0) {
    s->width = saved.width;
    s->sizeUnits = saved.sizeUnits;
  }
}

// The column after the table's last column element.
int nextColumn(lo_Box* table) {
  // A COLGROUP with COL children ends where they end, and its own SPAN is ignored. With first 0,
  // SPAN 5 and two COLs of span 1, covered is 2 and the next column is 2, not 5.
  const lo_BoxEntry* last = lo_tableData(table)->colList.last;
  if (!last) return 0;
  const lo_ColData* c = lo_colData(last->box);
  return c->first + (c->group && c->covered > 0 ? c->covered : c->span);
}

// Rebuilds the grid with the given size, old slots copied and new ones empty; false on no memory.
bool resizeGrid(lo_TableData* t, int rows, int columns) {
  // The product is taken in size_t, so large row and column counts cannot overflow int before the
  // check. When false is returned, the old grid and its size are untouched and the caller can go
  // on with them.
  if (size_t(rows) * size_t(columns) > kMaxGridSlots) return false;
  auto** grid = static_cast<lo_Box**>(E_calloc(nullptr, sizeof(lo_Box*) * size_t(rows) * size_t(columns)));
  if (!grid) return false;
  if (t->grid) {
    // Slots are copied by row and column because the row stride changes. Slot (1,0) is index 2 in
    // a grid of two columns and index 3 in one of three.
    for (int r = 0; r < std::min<int>(rows, t->rows); ++r)
      for (int c = 0; c < std::min<int>(columns, t->columns); ++c)
        grid[size_t(r) * size_t(columns) + size_t(c)] = t->grid[size_t(r) * t->columns + size_t(c)];
    E_free(nullptr, t->grid);
  }
  t->grid = grid;
  t->rows = uint16_t(rows);
  t->columns = uint16_t(columns);
  return true;
}

void setBorderColours(css_Style* s, uint32_t topLeft, uint32_t bottomRight) {
  s->borderColor[CSS_SIDE_TOP] = s->borderColor[CSS_SIDE_LEFT] = topLeft;
  s->borderColor[CSS_SIDE_RIGHT] = s->borderColor[CSS_SIDE_BOTTOM] = bottomRight;
}

// Without the attribute, out is left as it was; the result tells the caller whether to use it.
bool readColour(dom_Node* node, const char* name, uint32_t* out) {
  char* v = lo_getAttrText(node, name);
  if (!v) return false;
  *out = uint32_t(col_parse(v));
  E_free(nullptr, v);
  return true;
}

}  // namespace

// A spanning cell is answered for each slot it holds. Callers that want to handle a cell once
// compare its row and column with the slot they asked for.
lo_Box* lo_tableCellAt(lo_Box* table, int row, int column) {
  const lo_TableData* t = lo_tableData(table);
  if (!t || !t->grid || row < 0 || column < 0 || row >= t->rows || column >= t->columns) return nullptr;
  return t->grid[size_t(row) * t->columns + size_t(column)];
}

lo_Box* lo_tableFindColumn(lo_Box* table, int column) {
  if (column < 0 || !table->data) return nullptr;
  lo_Box* found = nullptr;
  // List entries are in rising order of their first column, so the last one that starts at or
  // before the column is the candidate.
  for (lo_BoxEntry* e = lo_tableData(table)->colList.first; e; e = e->next)
    if (lo_colData(e->box)->first <= column) found = e->box;
  if (!found) return nullptr;
  const lo_ColData* c = lo_colData(found);
  // A group with COL children hands over to them, and the answer is the COL, not the group. With
  // first 2 and covered 3 it answers for columns 2 to 4, and column 5 gives null.
  if (c->group && c->covered > 0) {
    if (column >= c->first + c->covered) return nullptr;
    lo_Box* col = nullptr;
    for (lo_BoxEntry* e = c->cols.first; e; e = e->next)
      if (lo_colData(e->box)->first <= column) col = e->box;
    return col;
  }
  return column < c->first + c->span ? found : nullptr;
}

void lo_freeTableRecord(lo_Box* box) {
  if (!box->data) return;
  lo_Box* table = lo_tableOf(box);
  // The table, or its record, may already be gone when a part is freed. Then there is no list or
  // grid left to clean.
  lo_TableData* t = table && table->data ? lo_tableData(table) : nullptr;
  switch (box->kind) {
    case LO_BOX_TABLE: {
      lo_TableData* own = lo_tableData(box);
      if (own->grid) E_free(nullptr, own->grid);
      if (own->columnArray) E_free(nullptr, own->columnArray);
      lo_boxListClear(&own->rowList);
      lo_boxListClear(&own->colList);
      break;
    }
    case LO_BOX_ROW:
      if (t) lo_boxListRemove(&t->rowList, box);
      break;
    case LO_BOX_CELL:
      if (t && t->grid) {
        const lo_CellData* c = lo_cellData(box);
        // Walks the area the cell asked for, cut to the grid. A slot is cleared just when it still
        // points to this cell, because a later overlapping cell may have taken it over.
        for (int r = c->row; r < c->row + c->rowspan && r < t->rows; ++r)
          for (int col = c->column; col < c->column + c->colspan && col < t->columns; ++col)
            if (t->grid[size_t(r) * t->columns + size_t(col)] == box)
              t->grid[size_t(r) * t->columns + size_t(col)] = nullptr;
      }
      break;
    case LO_BOX_COL:
      lo_boxListClear(&lo_colData(box)->cols);
      if (t) lo_boxListRemove(&t->colList, box);
      // A COL inside a group is listed in the group's record rather than the table's, so the
      // group's list must drop it too, provided that record still exists.
      if (box->parent && box->parent->elementId == LO_EL_COLGROUP && box->parent->data)
        lo_boxListRemove(&lo_colData(box->parent)->cols, box);
      break;
    default: break;
  }
}

lo_Box* lo_buildTable(dom_Node* node, lo_Box* parent, lo_Box* after) {
  lo_Box* wrap = lo_newBlockBox(node, parent, after);
  if (!wrap) return nullptr;
  wrap->elementId = LO_EL_TABLEWRAP;
  lo_initStyle(wrap);
  // The outer box loses its borders and gets a plain font before the inner box is initialised
  // under it, so the table's text does not start from the font of the surrounding text.
  css_Style* ws = wrap->style;
  for (int16_t& w : ws->borderWidth) w = 0;
  ws->fontSize = 2;
  ws->fontStyle = 0;
  lo_setStyleFont(ws);
  auto* t = static_cast<lo_TableData*>(E_calloc(nullptr, sizeof(lo_TableData)));
  lo_Box* inner = t ? lo_newBox(node, 1) : nullptr;
  // From here a failure has to undo everything: the record is not attached yet and is freed by
  // hand, and the outer box is unlinked before it is freed.
  if (!inner) {
    if (t) E_free(nullptr, t);
    lo_unlinkBox(wrap);
    lo_freeBox(wrap);
    return nullptr;
  }
  lo_appendBox(inner, wrap, nullptr);
  inner->flow = LO_FLOW_BLOCK;
  inner->kind = LO_BOX_TABLE;
  inner->elementId = LO_EL_TABLE;
  inner->data = t;
  inner->flags |= LO_BOXF_DIRTY;
  inner->width = lo_contentWidth(wrap);
  t->cellpadding = kDefaultCellpadding;
  t->cellspacing = kDefaultCellspacing;
  // lo_buildRow numbers a row currentRow + 1, so -1 makes the first row 0.
  t->currentRow = -1;
  // One column to begin with, so that the first row allocates a slot; with 0 columns the grid size
  // would come out as 0.
  t->columns = 1;
  lo_initStyle(inner);
  css_Style* s = inner->style;

  // An unknown keyword matches no entry and leaves the flags at 0, as if FRAME were absent.
  if (char* frame = lo_getAttrText(node, "FRAME")) {
    for (const FrameKeyword& k : kFrames)
      if (lo_keyIs(frame, k.name)) t->flags = k.flags;
    E_free(nullptr, frame);
  }
  const bool frameGiven = (t->flags & LO_TABLE_FRAME_GIVEN) != 0;
  for (int16_t& w : s->borderWidth) w = 0;
  // -1 stands for no BORDER attribute, which differs from BORDER=0: the latter switches borders
  // off even when FRAME is given.
  int width = -1;
  if (char* border = lo_getAttrText(node, "BORDER")) {
    bool digits = false;
    for (const char* p = border; *p; ++p) digits = digits || (*p >= '0' && *p <= '9');
    const int v = lo_getAttrInt(node, "BORDER");
    const bool negative = std::strchr(border, '-') != nullptr && v == 0 && digits;
    // A value without digits, such as BORDER=yes, counts as 1. So does one with a minus sign that
    // lo_getAttrInt reads as 0.
    width = !digits || negative ? 1 : v;
    E_free(nullptr, border);
  } else if (lo_hasAttrName(node, "BORDER") == 0) {
    // BORDER stands there without a value, which counts as 1. lo_hasAttrName answers 0 when the
    // attribute is present.
    width = 1;
  }
  if (width >= 0) {
    // FRAME limits which sides get the width: FRAME=ABOVE with BORDER=3 gives 3 at the top and 0
    // elsewhere. The shift relies on the side numbers following the order of the LO_TABLE_FRAME
    // bits.
    for (int side = 0; side < CSS_SIDE_COUNT; ++side)
      if (!frameGiven || (t->flags & (1u << side))) s->borderWidth[side] = lo_clamp16(width);
    // This bit is what lo_buildCell reads to give cells their one-pixel lines, so BORDER=0 removes
    // those too.
    t->flags = width != 0 ? (t->flags | LO_TABLE_BORDER_ON) : (t->flags & ~uint32_t(LO_TABLE_BORDER_ON));
  } else if (frameGiven) {
    for (int side = 0; side < CSS_SIDE_COUNT; ++side)
      if (t->flags & (1u << side)) s->borderWidth[side] = 1;
  }
  for (int16_t& b : s->borderStyle) b = CSS_BORDER_OUTSET;
  setBorderColours(s, kTableLight, kTableDark);
  uint32_t colour = 0;
  if (readColour(node, "BORDERCOLOR", &colour)) setBorderColours(s, colour, colour);
  // A negative result keeps the default, while 0 is taken as a real value.
  if (const int v = lo_getAttrInt(node, "CELLPADDING"); v >= 0) t->cellpadding = std::min(v, LO_MAX_LENGTH);
  if (const int v = lo_getAttrInt(node, "CELLSPACING"); v >= 0) t->cellspacing = std::min(v, LO_MAX_LENGTH);
  s->sizeUnits = 0;
  lo_attrWidth(node, inner);
  lo_attrHeight(node, inner);
  lo_attrBgColor(node, inner);
  lo_attrBackground(node, inner);
  if (char* align = lo_getAttrText(node, "ALIGN")) {
    if (lo_keyIs(align, "LEFT")) {
      // The side is set on the outer box as well, because that is the box standing in the
      // surrounding flow.
      s->floatSide = ws->floatSide = CSS_FLOAT_LEFT;
    } else if (lo_keyIs(align, "RIGHT")) {
      s->floatSide = ws->floatSide = CSS_FLOAT_RIGHT;
    } else if (lo_keyIs(align, "CENTER") || lo_keyIs(align, "MIDDLE")) {
      // Centring is kept as the table's text alignment; lo_tableStart reads it to shift the table
      // within the free width.
      s->textAlign = CSS_ALIGN_CENTER;
    }
    E_free(nullptr, align);
  }
  // Runs after the attribute steps, so that they do not overwrite what it sets.
  lo_cascade(node, inner);
  return inner;
}

lo_Box* lo_buildCaption(dom_Node* node, lo_Box* parent, lo_Box* after) {
  lo_Box* box = lo_newBox(node, 1);
  if (!box) return nullptr;
  box->flow = LO_FLOW_BLOCK;
  box->elementId = LO_EL_CAPTION;
  lo_Box* table = lo_tableOf(parent);
  // Holds for the first caption, while nothing follows the table in its outer box. A further one
  // goes where the caller asked.
  if (table && !table->next && table->parent) {
    // Below the table, in its outer box; styled as the table's child.
    lo_appendBox(box, table->parent, table);
    box->parent = table;
    lo_initStyle(box);
    // The real parent has to be back before the width is taken from it below.
    box->parent = table->parent;
  } else {
    lo_appendBox(box, parent, after);
    lo_initStyle(box);
  }
  box->width = lo_contentWidth(box->parent);
  box->style->textAlign = CSS_ALIGN_CENTER;
  lo_cascade(node, box);
  return box;
}

lo_Box* lo_buildColumn(dom_Node* node, lo_Box* parent, lo_Box*) {
  const bool group = lo_elementIdOf(node) == LO_EL_COLGROUP;
  // A COLGROUP hangs directly under the table, a COL under its COLGROUP or, when it stands alone,
  // under the table.
  lo_Box* container = group ? lo_findTableAncestor(node) : lo_findColGroupAncestor(node);
  if (!container) return nullptr;
  lo_Box* table = lo_tableOf(container);
  if (!table || !table->data) return nullptr;
  lo_Box* box = newPart(node, container, sizeof(lo_ColData), LO_FLOW_INLINE);
  if (!box) return nullptr;
  (void)parent;
  box->kind = LO_BOX_COL;
  lo_ColData* c = lo_colData(box);
  c->group = group ? 1 : 0;
  c->span = spanOf(node, "SPAN");
  lo_Box* owner = container->elementId == LO_EL_COLGROUP ? container : nullptr;
  columnSteps(node, box, owner, true);
  bool listed;
  if (owner && owner->data) {
    lo_ColData* g = lo_colData(owner);
    const lo_BoxEntry* last = g->cols.last;
    // The first COL starts where its group starts, later ones behind their predecessor. In a group
    // at column 2, COLs of span 1 and 2 get first 2 and 3, and covered becomes 3.
    c->first = last ? lo_colData(last->box)->first + lo_colData(last->box)->span : g->first;
    listed = lo_boxListAppend(&g->cols, box);
    if (listed) g->covered += c->span;
  } else {
    // Must come before the append, since nextColumn looks at the last listed element, which would
    // otherwise be this box with first still 0.
    c->first = nextColumn(table);
    listed = lo_boxListAppend(&lo_tableData(table)->colList, box);
  }
  // An unlisted column could not be found by lo_tableFindColumn, so the box is taken out again.
  if (!listed) {
    lo_unlinkBox(box);
    lo_freeBox(box);
    return nullptr;
  }
  lo_cascade(node, box);
  return box;
}

lo_Box* lo_buildRowGroup(dom_Node* node, lo_Box*, lo_Box*) {
  lo_Box* table = lo_findTableAncestor(node);
  if (!table) return nullptr;
  lo_Box* box = newPart(node, table, 0, LO_FLOW_INLINE);
  if (!box) return nullptr;
  columnSteps(node, box, nullptr, false);
  lo_cascade(node, box);
  return box;
}

lo_Box* lo_buildRow(dom_Node* node, lo_Box*, lo_Box*) {
  lo_Box* container = lo_findRowGroupAncestor(node);
  lo_Box* table = container ? lo_tableOf(container) : nullptr;
  if (!table || !table->data) return nullptr;
  lo_Box* box = newPart(node, container, sizeof(lo_RowData), LO_FLOW_BLOCK);
  if (!box) return nullptr;
  box->kind = LO_BOX_ROW;
  box->width = lo_contentWidth(table);
  css_Style* s = box->style;
  lo_attrBgColor(node, box);
  // The container is either a row group, whose alignment and background the row takes over, or the
  // table, which hands down neither here.
  const lo_Box* group = isRowGroup(container) ? container : nullptr;
  s->textAlign = group ? group->style->textAlign : uint8_t(CSS_ALIGN_UNSET);
  s->textAlign = alignOf(node, s->textAlign, false);
  if (group && group->style->verticalAlign) s->verticalAlign = group->style->verticalAlign;
  s->verticalAlign = valignOf(node, s->verticalAlign);
  // Drops height bits left from initialising the style, so that the row has a height unit just
  // when its own HEIGHT is positive.
  s->sizeUnits &= ~uint32_t(CSS_HEIGHT_MASK);
  lo_attrHeight(node, box);
  if (s->height <= 0) s->sizeUnits &= ~uint32_t(CSS_HEIGHT_MASK);

  lo_TableData* t = lo_tableData(table);
  const int index = t->currentRow + 1;
  // The grid may already reach this row: a first cell with ROWSPAN=3 makes three rows, and the
  // next two TRs need no growth. The limit keeps the index within int16_t.
  const bool grown = index < t->rows || (index < INT16_MAX && resizeGrid(t, index + 1, t->columns));
  if (!grown || !lo_boxListAppend(&t->rowList, box)) {
    lo_unlinkBox(box);
    lo_freeBox(box);
    return nullptr;
  }
  // Advanced only after the row is listed, so a failed row uses up no index. Layout depends on
  // entry n of rowList being grid row n.
  t->currentRow = int16_t(index);
  lo_rowData(box)->index = int16_t(index);
  lo_cascade(node, box);
  if (s->bgSet) {
    lo_rowData(box)->background = 1;
  } else if (group && group->style->bgSet) {
    // The group's colour is used when the row has none after the cascade. The record's background
    // flag tells the cells that bgColor is valid, as bgSet is cleared below.
    s->bgColor = group->style->bgColor;
    lo_rowData(box)->background = 1;
  }
  s->bgSet = 0;  // the cells paint the row's colour
  return box;
}

lo_Box* lo_buildCell(dom_Node* node, lo_Box*, lo_Box*) {
  lo_Box* row = lo_findRowAncestor(node);
  lo_Box* table = row ? lo_tableOf(row) : nullptr;
  if (!table || !table->data) return nullptr;
  lo_Box* box = newPart(node, row, sizeof(lo_CellData), LO_FLOW_BLOCK);
  if (!box) return nullptr;
  box->kind = LO_BOX_CELL;
  box->flags |= LO_BOXF_DIRTY;
  // The float area starts with width 0; lo_cellStart gives it the real width once the columns are
  // known.
  box->floats = lo_newFloatArea(box, 0);
  css_Style* s = box->style;
  if (box->elementId == LO_EL_TH) {
    s->fontStyle = int16_t(s->fontStyle | CSS_FONT_BOLD);
    lo_setStyleFont(s);
  }
  lo_TableData* t = lo_tableData(table);
  if (t->flags & LO_TABLE_BORDER_ON) {
    for (int16_t& w : s->borderWidth) w = 1;
    for (int16_t& b : s->borderStyle) b = CSS_BORDER_SOLID;
  }
  setBorderColours(s, kCellDark, kCellLight);
  if (lo_hasAttrName(table->node, "BORDERCOLOR") == 0) {
    // Takes the colour lo_buildTable already parsed from the attribute, and uses it for all four
    // sides, which removes the sunken look.
    const uint32_t c = table->style->borderColor[CSS_SIDE_TOP];
    setBorderColours(s, c, c);
  }
  for (int16_t& p : s->padding) p = lo_clamp16(t->cellpadding);
  s->bgColor = row->style->bgColor;
  s->bgSet = lo_rowData(row)->background ? 1 : 0;
  lo_attrBgColor(node, box);
  lo_attrBackground(node, box);
  lo_CellData* c = lo_cellData(box);
  c->colspan = uint16_t(spanOf(node, "COLSPAN"));
  c->rowspan = uint16_t(spanOf(node, "ROWSPAN"));
  s->sizeUnits &= ~uint32_t(CSS_WIDTH_MASK);
  lo_attrWidth(node, box);
  if (s->width <= 0) s->sizeUnits &= ~uint32_t(CSS_WIDTH_MASK);
  // The row's height and its unit are the starting point; a positive HEIGHT on the cell replaces
  // them.
  s->height = row->style->height;
  s->sizeUnits = (s->sizeUnits & ~uint32_t(CSS_HEIGHT_MASK)) | (row->style->sizeUnits & CSS_HEIGHT_MASK);
  if (lo_getAttrInt(node, "HEIGHT") > 0) lo_attrHeight(node, box);
  s->whiteSpace = CSS_WS_NORMAL;
  c->flags = lo_hasAttrName(node, "NOWRAP") == 0 ? LO_CELL_NOWRAP : 0;

  // The first free slot of the current row; the grid grows to hold the span.
  const int r = std::max<int>(0, t->currentRow);
  int column = 0;
  while (column < t->columns && lo_tableCellAt(table, r, column)) ++column;
  int colspan = c->colspan;
  // A cell at column 998 with COLSPAN=5 gets two slots. At column 1000 it gets none: the box
  // exists but is not found through the grid.
  if (column + colspan > LO_TABLE_MAX_COLUMNS) colspan = std::max(0, LO_TABLE_MAX_COLUMNS - column);
  // The grid grows for the whole rowspan at once, ahead of the rows themselves, so that later rows
  // find those slots taken.
  const int rows = std::max<int>(t->rows, std::min<int>(r + c->rowspan, INT16_MAX));
  const int columns = std::max<int>(t->columns, column + colspan);
  // Without memory the cell takes no slots, since writing them could run past the old grid.
  if ((rows != t->rows || columns != t->columns) && !resizeGrid(t, rows, columns)) colspan = 0;
  c->row = uint16_t(r);
  c->column = uint16_t(column);
  // Slots beyond the first are not tested for being free, so where a colspan runs into a rowspan
  // from above, the later cell takes the slot.
  for (int dr = 0; dr < c->rowspan && r + dr < t->rows; ++dr)
    for (int dc = 0; dc < colspan; ++dc) t->grid[size_t(r + dr) * t->columns + size_t(column + dc)] = box;

  // From here each step overrides the one before: the TH default, then the column, the row and the
  // cell's own ALIGN. The vertical alignment follows the same order, starting from middle.
  if (box->elementId == LO_EL_TH && s->textAlign == CSS_ALIGN_UNSET) s->textAlign = CSS_ALIGN_CENTER;
  lo_Box* col = lo_tableFindColumn(table, column);
  if (col && col->style->textAlign) s->textAlign = col->style->textAlign;
  if (row->style->textAlign) s->textAlign = row->style->textAlign;
  s->textAlign = alignOf(node, s->textAlign, true);
  s->verticalAlign = CSS_VALIGN_MIDDLE;
  if (col && col->style->verticalAlign) s->verticalAlign = col->style->verticalAlign;
  if (row->style->verticalAlign) s->verticalAlign = row->style->verticalAlign;
  s->verticalAlign = valignOf(node, s->verticalAlign);
  lo_cascade(node, box);
  // The column's colour comes last: it shows just when neither the cell nor its row or row group
  // has set a background.
  if (!s->bgSet && col && col->style->bgSet) {
    s->bgColor = col->style->bgColor;
    s->bgSet = 1;
  }
  return box;
}
