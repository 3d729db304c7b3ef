// Table layout: percentage columns capped at 100 and rescaled, a spanning cell's minimum shared over
// its columns, NOWRAP cells, tables shrinking to their content or filling their width, rows growing
// under a taller row-spanning cell, and cell content placed by its vertical alignment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/layout/LoLayout.h"
#include "browser/layout/LoTable.h"
#include "tests/browser/layout/BoxPageFixture.h"

namespace {

using lo_test::BoxPageTest;

class TableLayoutTest : public BoxPageTest {
 protected:
  // The page built and laid out; its first table box.
  lo_Box* LaidOut(const std::string& html) {
    Restart();
    root_ = Build(html);
    if (!root_) return nullptr;
    lo_layoutDocument(root_);
    std::vector<lo_Box*> tables = Of(LO_EL_TABLE);
    return tables.empty() ? nullptr : tables[0];
  }
  std::vector<lo_Box*> Of(int elementId) const {
    std::vector<lo_Box*> out;
    if (root_) lo_test::CollectBoxes(root_, elementId, out);
    return out;
  }
  static std::vector<int> Columns(lo_Box* table, int lo_TableColumn::*field) {
    std::vector<int> out;
    const lo_TableData* t = lo_tableData(table);
    for (int i = 0; t->columnArray && i < t->columns; ++i) out.push_back(t->columnArray[i].*field);
    return out;
  }
  lo_Box* root_ = nullptr;
};

TEST_F(TableLayoutTest, PercentagesAreCappedAndRescaled) {
  const struct {
    const char* cells;
    std::vector<int> percent;
  } kCases[] = {
      {"<td width=50%>a<td width=40%>b<td width=30%>c", {50, 40, 10}},
      {"<td width=50%>a<td width=40%>b<td width=30%>c<td width=5%>d", {50, 40, 10, 0}},
      {"<td width=20%><td width=40%>", {33, 67}},
  };
  for (const auto& c : kCases) {
    lo_Box* table = LaidOut(std::string("<table width=400><tr>") + c.cells + "</table>");
    ASSERT_NE(table, nullptr) << c.cells;
    EXPECT_EQ(Columns(table, &lo_TableColumn::percent), c.percent) << c.cells;
  }
}

TEST_F(TableLayoutTest, SpanningMinimumIsSharedOverItsColumns) {
  // 300 pixels of picture and 2 of cell padding span two empty columns with cellspacing 2.
  lo_Box* table = LaidOut("<table><tr><td colspan=2><img width=300 height=1><tr><td><td></table>");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(Columns(table, &lo_TableColumn::minWidth), (std::vector<int>{150, 150}));
  // Shrunk to its content: the columns and three spacings.
  EXPECT_EQ(table->width, 150 + 150 + 3 * 2);
}

TEST_F(TableLayoutTest, WidthsOfCellsAndTables) {
  lo_Box* table = LaidOut("<table><tr><td nowrap>aaa bbb ccc<td>dd ee</table>");
  ASSERT_NE(table, nullptr);
  std::vector<lo_Box*> cells = Of(LO_EL_TD);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(lo_cellData(cells[0])->minWidth, lo_cellData(cells[0])->maxWidth);
  EXPECT_EQ(lo_cellData(cells[0])->maxWidth, 11 * 8 + 2);
  EXPECT_EQ(lo_cellData(cells[1])->minWidth, 2 * 8 + 2);  // "dd" and "ee" are the pieces
  EXPECT_EQ(cells[1]->x, cells[0]->x + cells[0]->width + 2);

  table = LaidOut("<table width=100%><tr><td width=50>a<td>b</table>");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->width, 480);
  cells = Of(LO_EL_TD);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0]->width, 50);  // the surplus goes to the column without width
  EXPECT_EQ(cells[1]->width, 480 - 50 - 3 * 2);
}

TEST_F(TableLayoutTest, RowsGrowUnderATallRowSpanningCell) {
  lo_Box* table = LaidOut("<table><tr><td rowspan=2><img width=10 height=100><td>a<tr><td>b</table>");
  ASSERT_NE(table, nullptr);
  const std::vector<lo_Box*> rows = Of(LO_EL_TR), cells = Of(LO_EL_TD);
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(cells.size(), 3u);
  // 100 + 2 padding less one spacing over two rows of 20 each.
  EXPECT_EQ(rows[0]->height, 50);
  EXPECT_EQ(rows[1]->height, 50);
  EXPECT_EQ(cells[0]->height, 102);
  EXPECT_EQ(rows[1]->y, rows[0]->y + 50 + 2);
  EXPECT_EQ(cells[2]->y, rows[1]->y);
}

TEST_F(TableLayoutTest, CellContentFollowsVerticalAlignment) {
  const struct {
    const char* valign;
    int offset;  // of the text below the top of its cell's content
  } kCases[] = {{"top", 0}, {"middle", 40}, {"bottom", 80}, {"", 40}};
  for (const auto& c : kCases) {
    lo_Box* table = LaidOut(std::string("<table><tr><td height=100>x<td valign=") + c.valign + ">y</table>");
    ASSERT_NE(table, nullptr) << c.valign;
    const std::vector<lo_Box*> cells = Of(LO_EL_TD);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[1]->height, 100) << c.valign;  // the row takes the pixel height
    EXPECT_EQ(cells[1]->child->y - cells[1]->y - 1, c.offset) << c.valign;
  }
}

TEST_F(TableLayoutTest, DeeplyNestedTablesLayOutWithinBounds) {
  std::string html;
  for (int i = 0; i < 300; ++i) html += "<table><tr><td>";
  lo_Box* table = LaidOut(html + "deep");
  ASSERT_NE(table, nullptr);
  EXPECT_GE(table->width, 0);
  EXPECT_GT(table->height, 0);
}

}  // namespace
