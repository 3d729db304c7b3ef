// Table box construction: borders from BORDER and FRAME, the cell grid with column and row spans
// (hostile spans clamped), row backgrounds reaching the cells, TH defaults, heights from the row and
// the column elements that cover a column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/layout/LoTable.h"
#include "tests/browser/layout/BoxPageFixture.h"

namespace {

using lo_test::BoxPageTest;

// Builds small HTML pages through the page fixture and checks the table boxes, the cell grid and
// the styles that construction leaves, before any layout runs. Table() starts a new page, keeps
// its root in root_ and returns the first table; Of() then gathers boxes by element from that same
// root. Of() therefore has to follow the Table() call it belongs to, and boxes gathered earlier
// belong to the previous page.
class TableBuildTest : public BoxPageTest {
 protected:
  // The page built; its first table box (NULL without one).
  lo_Box* Table(const std::string& html) {
    Restart();
    root_ = Build(html);
    std::vector<lo_Box*> tables;
    if (root_) lo_test::CollectBoxes(root_, LO_EL_TABLE, tables);
    return tables.empty() ? nullptr : tables[0];
  }
  std::vector<lo_Box*> Of(int elementId) const {
    std::vector<lo_Box*> out;
    if (root_) lo_test::CollectBoxes(root_, elementId, out);
    return out;
  }
  // NULL before the first build or when a build yields no page; Table() and Of() then report no
  // boxes.
  lo_Box* root_ = nullptr;
};

// Same side order as the expected lists below, so the two vectors compare directly.
std::vector<int> Borders(const lo_Box* b) {
  const css_Style* s = b->style;
  return {s->borderWidth[CSS_SIDE_TOP], s->borderWidth[CSS_SIDE_RIGHT], s->borderWidth[CSS_SIDE_BOTTOM],
          s->borderWidth[CSS_SIDE_LEFT]};
}

TEST_F(TableBuildTest, BorderAndFrameGiveTableAndCellBorders) {
  // The BORDER number widens only the table's outer edge: border=3 gives 3 around the table but 1
  // around the cell. A negative, unreadable or missing number counts as 1. FRAME picks the sides,
  // works without BORDER and ignores case; even frame=void leaves the cell its border of 1.
  const struct {
    const char* attrs;
    std::vector<int> table;  // top, right, bottom, left
    int cell;
  } kCases[] = {
      {"", {0, 0, 0, 0}, 0},
      {"border", {1, 1, 1, 1}, 1},
      {"border=0", {0, 0, 0, 0}, 0},
      {"border=3", {3, 3, 3, 3}, 1},
      {"border=-4", {1, 1, 1, 1}, 1},
      {"border=x", {1, 1, 1, 1}, 1},
      {"frame=hsides border=2", {2, 0, 2, 0}, 1},
      {"frame=LHS", {0, 0, 0, 1}, 1},
      {"frame=box", {1, 1, 1, 1}, 1},
      {"frame=void border=2", {0, 0, 0, 0}, 1},
      {"frame=nonsense border=2", {2, 2, 2, 2}, 1},
  };
  for (const auto& c : kCases) {
    lo_Box* table = Table(std::string("<table ") + c.attrs + "><tr><td>x</table>");
    ASSERT_NE(table, nullptr) << c.attrs;
    EXPECT_EQ(Borders(table), c.table) << c.attrs;
    const std::vector<lo_Box*> cells = Of(LO_EL_TD);
    ASSERT_EQ(cells.size(), 1u) << c.attrs;
    // Parentheses make four copies of the cell width; braces would make a list of two numbers.
    EXPECT_EQ(Borders(cells[0]), std::vector<int>(4, c.cell)) << c.attrs;
    EXPECT_EQ(table->style->borderStyle[CSS_SIDE_TOP], CSS_BORDER_OUTSET) << c.attrs;
    EXPECT_EQ(cells[0]->style->padding[CSS_SIDE_LEFT], 1) << c.attrs;
  }
}

// The grid as text: one line per row, each slot the index of its cell in document order or '.'.
std::string GridOf(lo_Box* table, const std::vector<lo_Box*>& cells) {
  std::string out;
  const lo_TableData* t = lo_tableData(table);
  for (int r = 0; r < t->rows; ++r) {
    for (int c = 0; c < t->columns; ++c) {
      // A spanning cell is returned for each slot it covers, so its letter repeats. A slot whose
      // cell is not in the given list stays a dot.
      lo_Box* cell = lo_tableCellAt(table, r, c);
      char mark = '.';
      for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i] == cell) mark = char('a' + i);
      out += mark;
    }
    out += '\n';
  }
  return out;
}

TEST_F(TableBuildTest, CellsFillTheGridWithTheirSpans) {
  // Rows fill the first free slots from the left. In the last case b holds columns 1 and 2 of both
  // rows, so d lands in column 3 and widens the table to four columns, which leaves a dot at the
  // end of the first row. A rowspan past the last TR adds rows, and spans of zero, below zero or
  // unreadable count as 1.
  const struct {
    const char* html;
    const char* grid;
  } kCases[] = {
      {"<table><tr><td>a<td>b<tr><td>c</table>", "ab\nc.\n"},
      {"<table><tr><td colspan=3>a<tr><td>b</table>", "aaa\nb..\n"},
      {"<table><tr><td rowspan=2>a<td>b<tr><td>c<td>d</table>", "ab.\nacd\n"},
      {"<table><tr><td rowspan=3>a</table>", "a\na\na\n"},
      {"<table><tr><td colspan=0>a<td colspan=-2>b<td rowspan=x>c</table>", "abc\n"},
      {"<table><tr><td>a<td rowspan=2 colspan=2>b<tr><td>c<td>d</table>", "abb.\ncbbd\n"},
  };
  for (const auto& c : kCases) {
    lo_Box* table = Table(c.html);
    ASSERT_NE(table, nullptr) << c.html;
    std::vector<lo_Box*> cells = Of(LO_EL_TD);
    EXPECT_EQ(GridOf(table, cells), c.grid) << c.html;
  }
}

TEST_F(TableBuildTest, HostileSpansAreClamped) {
  // Two limits act here: the cell's span is cut to the span limit, the grid to the column limit.
  // The first cell reaches the last column, so the span limit must not be below the column limit.
  lo_Box* table = Table("<table><tr><td colspan=100000>a<td colspan=5>b</table>");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(lo_tableData(table)->columns, LO_TABLE_MAX_COLUMNS);
  std::vector<lo_Box*> cells = Of(LO_EL_TD);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(lo_cellData(cells[0])->colspan, LO_TABLE_MAX_SPAN);
  // The row is full: the next cell gets the column after the last and no slot.
  EXPECT_EQ(lo_cellData(cells[1])->column, LO_TABLE_MAX_COLUMNS);
  EXPECT_EQ(lo_tableCellAt(table, 0, LO_TABLE_MAX_COLUMNS - 1), cells[0]);

  // One TR is enough to reach the row limit, since the rowspan alone creates the other rows.
  table = Table("<table><tr><td rowspan=70000>a</table>");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(lo_tableData(table)->rows, LO_TABLE_MAX_SPAN);
  cells = Of(LO_EL_TD);
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(lo_cellData(cells[0])->rowspan, LO_TABLE_MAX_SPAN);
  EXPECT_EQ(lo_tableCellAt(table, LO_TABLE_MAX_SPAN - 1, 0), cells[0]);
}

TEST_F(TableBuildTest, RowsAndHeadersPassTheirLookToCells) {
  lo_Box* table = Table(
      "<table><tr bgcolor=#ff0000 height=40><td>a<td bgcolor=#00ff00 height=10>b"
      "<tr align=right valign=top><th>c<th align=left valign=bottom>d</table>");
  ASSERT_NE(table, nullptr);
  const std::vector<lo_Box*> rows = Of(LO_EL_TR), tds = Of(LO_EL_TD), ths = Of(LO_EL_TH);
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(tds.size(), 2u);
  ASSERT_EQ(ths.size(), 2u);
  EXPECT_EQ(rows[0]->style->bgSet, 0);  // the row's colour is painted by its cells
  EXPECT_EQ(lo_rowData(rows[0])->background, 1);
  EXPECT_EQ(tds[0]->style->bgSet, 1);
  EXPECT_EQ(tds[0]->style->bgColor, rows[0]->style->bgColor);
  // A cell's own colour wins over the row's.
  EXPECT_NE(tds[1]->style->bgColor, rows[0]->style->bgColor);
  EXPECT_EQ(tds[0]->style->height, 40);
  EXPECT_EQ(tds[0]->style->sizeUnits & CSS_HEIGHT_MASK, CSS_HEIGHT_PX);
  // The row's 40 is a default, not a minimum: the cell's own smaller height stays.
  EXPECT_EQ(tds[1]->style->height, 10);
  // Neither the row nor the cell names a vertical alignment here, so this is the default for
  // cells.
  EXPECT_EQ(tds[0]->style->verticalAlign, CSS_VALIGN_MIDDLE);
  EXPECT_TRUE(ths[0]->style->fontStyle & CSS_FONT_BOLD);
  // The row's alignment replaces the centring a TH starts with, and the cell's own attribute,
  // checked below, beats both.
  EXPECT_EQ(ths[0]->style->textAlign, CSS_ALIGN_RIGHT);
  EXPECT_EQ(ths[0]->style->verticalAlign, CSS_VALIGN_TOP);
  EXPECT_EQ(ths[1]->style->textAlign, CSS_ALIGN_LEFT);
  EXPECT_EQ(ths[1]->style->verticalAlign, CSS_VALIGN_BOTTOM);
  // A header with no alignment on itself or its row needs a page of its own to show the TH
  // default.
  Table("<table><tr><th>plain</table>");
  ASSERT_EQ(Of(LO_EL_TH).size(), 1u);
  EXPECT_EQ(Of(LO_EL_TH)[0]->style->textAlign, CSS_ALIGN_CENTER);
}

TEST_F(TableBuildTest, ColumnElementsCoverTheirColumns) {
  lo_Box* table = Table(
      "<table><colgroup span=2 align=center></colgroup><colgroup><col align=right><col span=2 "
      "width=30></colgroup><col valign=bottom><tr><td>a<td>b<td>c<td>d<td>e<td>f<td>g</table>");
  ASSERT_NE(table, nullptr);
  const std::vector<lo_Box*> cols = Of(LO_EL_COL), groups = Of(LO_EL_COLGROUP);
  // A group's span makes no COL boxes, and the COL outside the groups gets no group box around it.
  ASSERT_EQ(cols.size(), 3u);
  ASSERT_EQ(groups.size(), 2u);
  // The first group covers columns 0 and 1 by its span, the single COL column 2, the COL of span 2
  // columns 3 and 4, and the loose COL column 5. Where a group holds COLs, the COL is found and
  // not the group. Columns -1 and 6 lie outside on either side and give NULL.
  const struct {
    int column;
    lo_Box* covering;
  } kCases[] = {{-1, nullptr}, {0, groups[0]}, {1, groups[0]}, {2, cols[0]},
                {3, cols[1]},  {4, cols[1]},   {5, cols[2]},   {6, nullptr}};
  for (const auto& c : kCases) EXPECT_EQ(lo_tableFindColumn(table, c.column), c.covering) << c.column;
  const std::vector<lo_Box*> cells = Of(LO_EL_TD);
  ASSERT_EQ(cells.size(), 7u);
  // This alignment comes from a group without COLs; the next two come from COLs inside and outside
  // a group.
  EXPECT_EQ(cells[0]->style->textAlign, CSS_ALIGN_CENTER);
  EXPECT_EQ(cells[2]->style->textAlign, CSS_ALIGN_RIGHT);
  EXPECT_EQ(cells[5]->style->verticalAlign, CSS_VALIGN_BOTTOM);
  EXPECT_EQ(cols[1]->style->width, 30);
}

TEST_F(TableBuildTest, CaptionFollowsTheTableInItsOuterBox) {
  lo_Box* table = Table("<table><caption>Title</caption><tr><td>a</table>");
  ASSERT_NE(table, nullptr);
  // The caption comes first in the markup, yet its box is the table's next sibling, both under the
  // wrapper box.
  ASSERT_NE(table->next, nullptr);
  EXPECT_EQ(table->next->elementId, LO_EL_CAPTION);
  EXPECT_EQ(table->next->parent, table->parent);
  EXPECT_EQ(table->parent->elementId, LO_EL_TABLEWRAP);
  EXPECT_EQ(table->next->style->textAlign, CSS_ALIGN_CENTER);
}

}  // namespace
