// Table boxes: the TABLE, CAPTION, COLGROUP, COL, TBODY, THEAD, TFOOT, TR, TD and TH builders, the
// table, row, cell and column records, and the cell grid the builders fill while rows and cells
// arrive. A TABLE gives an outer block box (LO_EL_TABLEWRAP) holding the table box and, after it, the
// CAPTION.
#pragma once

#include <cstdint>

#include "browser/layout/LoBox.h"

// Bits of lo_TableData.flags: the sides FRAME selects, FRAME given, border on.
enum lo_TableFlag : uint32_t {
  LO_TABLE_FRAME_TOP = 1,
  LO_TABLE_FRAME_RIGHT = 2,
  LO_TABLE_FRAME_BOTTOM = 4,
  LO_TABLE_FRAME_LEFT = 8,
  LO_TABLE_FRAME_SIDES = 15,
  LO_TABLE_FRAME_GIVEN = 16,
  LO_TABLE_BORDER_ON = 32,
};

// Bits of lo_CellData.flags.
enum lo_CellFlag : uint16_t { LO_CELL_NOWRAP = 1 };

// The largest row and column span a cell keeps, and the most columns a grid gets: a hostile span
// cannot make the grid (rows x columns pointers) huge.
constexpr int LO_TABLE_MAX_SPAN = 1000;
constexpr int LO_TABLE_MAX_COLUMNS = 1000;

struct lo_TableColumn {
  int32_t minWidth, maxWidth, target, percent, finalWidth;
};

struct lo_TableData {
  uint32_t flags;  // lo_TableFlag
  int32_t cellpadding;
  int32_t cellspacing;
  int32_t lastContainerWidth;
  int32_t lastAvailableWidth;
  uint16_t rows;
  int16_t currentRow;  // -1 before the first TR
  uint16_t columns;
  lo_TableColumn* columnArray;
  lo_Box** grid;  // rows x columns, row by row; a spanning cell fills every slot it covers
  int32_t minWidth, maxWidth;
  lo_BoxList rowList;
  lo_BoxList colList;  // COL and COLGROUP boxes in document order
};

struct lo_RowData {
  int16_t background;  // 1 when the row or its row group gives a background
  int16_t index;
};

struct lo_CellData {
  int32_t minWidth, maxWidth, lastWidth, contentHeight;
  uint16_t row, column, colspan, rowspan;
  uint16_t flags;  // lo_CellFlag
  lo_Box* lastParagraph;
};

struct lo_ColData {
  int32_t first;
  int32_t span;
  int32_t covered;  // columns the child COLs of a COLGROUP cover
  uint8_t group;    // 1 for COLGROUP
  lo_BoxList cols;
};

inline lo_TableData* lo_tableData(lo_Box* box) { return static_cast<lo_TableData*>(box->data); }
inline lo_RowData* lo_rowData(lo_Box* box) { return static_cast<lo_RowData*>(box->data); }
inline lo_CellData* lo_cellData(lo_Box* box) { return static_cast<lo_CellData*>(box->data); }
inline lo_ColData* lo_colData(lo_Box* box) { return static_cast<lo_ColData*>(box->data); }

// The cell in grid slot (row, column); NULL when empty or outside the grid.
lo_Box* lo_tableCellAt(lo_Box* table, int row, int column);
// The COL or COLGROUP box covering a column; NULL for a negative index or when none covers it.
lo_Box* lo_tableFindColumn(lo_Box* table, int column);
// Frees what a table, row, cell or column record owns (not the record) and drops the grid's and the
// lists' references to a box that goes before its table.
void lo_freeTableRecord(lo_Box* box);

lo_Box* lo_buildTable(dom_Node* node, lo_Box* parent, lo_Box* after);
lo_Box* lo_buildCaption(dom_Node* node, lo_Box* parent, lo_Box* after);
lo_Box* lo_buildColumn(dom_Node* node, lo_Box* parent, lo_Box* after);  // COL and COLGROUP
lo_Box* lo_buildRowGroup(dom_Node* node, lo_Box* parent, lo_Box* after);
lo_Box* lo_buildRow(dom_Node* node, lo_Box* parent, lo_Box* after);
lo_Box* lo_buildCell(dom_Node* node, lo_Box* parent, lo_Box* after);  // TD and TH
