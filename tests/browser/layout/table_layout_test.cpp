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

// A paragraph that ends a cell's content (right in the cell or through inline elements only) leaves
// its bottom margin out of the cell's height; one that text follows, or one inside a block, keeps it.
TEST_F(TableLayoutTest, ACellDropsTheBottomMarginOfItsLastParagraph) {
  struct Case {
    const char* cell;
    bool dropped;
  };
  const Case cases[] = {
      {"<p>x</p>", true},
      {"<b><p>x</p></b>", true},
      {"<p>x</p>y", false},
      {"<div><p>x</p></div>", false},
  };
  for (const Case& c : cases) {
    lo_Box* table = LaidOut(std::string("<table cellpadding=0 cellspacing=0><tr><td>") + c.cell + "</table>");
    ASSERT_NE(table, nullptr) << c.cell;
    const std::vector<lo_Box*> cells = Of(LO_EL_TD), paragraphs = Of(LO_EL_P);
    ASSERT_EQ(cells.size(), 1u) << c.cell;
    ASSERT_EQ(paragraphs.size(), 1u) << c.cell;
    const lo_Box* p = paragraphs[0];
    const int margin = p->style->margin[CSS_SIDE_BOTTOM];
    ASSERT_GT(margin, 0) << c.cell;
    const int paragraphEnd = p->y + p->height - cells[0]->y;
    if (c.dropped) {
      EXPECT_EQ(cells[0]->height, paragraphEnd - margin) << c.cell;
    } else {
      EXPECT_GE(cells[0]->height, paragraphEnd) << c.cell;
    }
  }
}

TEST_F(TableLayoutTest, CellContentFollowsVerticalAlignment) {
  const struct {
    const char* valign;
    int offset;  // of the text below the top of its cell's content
  } kCases[] = {{"top", 0}, {"middle", 40}, {"center", 40}, {"bottom", 80}, {"baseline", 80}, {"", 40}};
  for (const auto& c : kCases) {
    lo_Box* table = LaidOut(std::string("<table><tr><td height=100>x<td valign=") + c.valign + ">y</table>");
    ASSERT_NE(table, nullptr) << c.valign;
    const std::vector<lo_Box*> cells = Of(LO_EL_TD);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[1]->height, 100) << c.valign;  // the row takes the pixel height
    EXPECT_EQ(cells[1]->child->y - cells[1]->y - 1, c.offset) << c.valign;
  }
}

TEST_F(TableLayoutTest, AWideTableOverflowsItsContainerWithItsPercentageShares) {
  // 1000 pixels in the 480-pixel view: the table keeps its width and the percentage column takes
  // its share of what the three spacings leave (not of the view); the other column gets the rest.
  lo_Box* table = LaidOut("<table width=1000><tr><td width=50%>a<td>b</table>");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->width, 1000);
  const std::vector<lo_Box*> cells = Of(LO_EL_TD);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0]->width, (1000 - 3 * 2) / 2);
  EXPECT_EQ(cells[1]->width, 1000 - 3 * 2 - (1000 - 3 * 2) / 2);
}

TEST_F(TableLayoutTest, RowsTakeTheirPercentagesOfTheTableHeight) {
  // Cells of text are 20 high (18 and 2 of padding), the 60-high picture's 62; spacing 2.
  const struct {
    const char* rows;
    std::vector<int> heights;
  } kCases[] = {
      // 75 % beside a row of 20 without: the table would be 80, so the row takes 60.
      {"<tr height=75%><td>a<tr><td>b", {60, 20}},
      // Only percentages, summing to 60: rescaled to 50 and 50, so both take the taller one's 62.
      {"<tr height=30%><td>a<tr height=30%><td><img width=1 height=60>", {62, 62}},
      // 60 % and 60 %: the second keeps 40; the rows need 20 x 100 / 40 = 50 in all.
      {"<tr height=60%><td>a<tr height=60%><td>b", {30, 20}},
      // A row of 100 % has no height of its own to reach.
      {"<tr height=100%><td>a<tr><td>b", {20, 20}},
  };
  for (const auto& c : kCases) {
    ASSERT_NE(LaidOut(std::string("<table>") + c.rows + "</table>"), nullptr) << c.rows;
    std::vector<int> heights;
    for (const lo_Box* row : Of(LO_EL_TR)) heights.push_back(row->height);
    EXPECT_EQ(heights, c.heights) << c.rows;
  }
}

TEST_F(TableLayoutTest, APercentageTableHeightIsTakenOfTheView) {
  const struct {
    const char* html;
    int height;
  } kCases[] = {
      // Half the 272-pixel view; the two rows share what the spacing leaves.
      {"<table height=50%><tr><td>a<tr><td>b</table>", 136},
      // Not directly in the document: no height to take a percentage of.
      {"<div><table height=50%><tr><td>a<tr><td>b</table></div>", 2 * 20 + 3 * 2},
      {"<table><tr><td><table height=50%><tr><td>a<tr><td>b</table></table>", 2 * 20 + 3 * 2},
      // A pixel height as given.
      {"<table height=100><tr><td>a<tr><td>b</table>", 100},
  };
  for (const auto& c : kCases) {
    ASSERT_NE(LaidOut(c.html), nullptr) << c.html;
    const std::vector<lo_Box*> tables = Of(LO_EL_TABLE);
    EXPECT_EQ(tables.back()->height, c.height) << c.html;
  }
}

TEST_F(TableLayoutTest, CaptionGoesAboveItsTableUnlessAlignedToTheBottom) {
  const struct {
    const char* caption;
    bool above;
  } kCases[] = {{"<caption>", true},
                {"<caption align=top>", true},
                {"<caption align=BOTTOM>", false},
                {"<caption align=bottom>", false},
                {"<caption align=left>", true}};
  for (const auto& c : kCases) {
    lo_Box* table = LaidOut(std::string("<p>before</p><table border=1 align=center>") + c.caption +
                            "Title</caption><tr><td>cell</table><p>after</p>");
    ASSERT_NE(table, nullptr) << c.caption;
    const std::vector<lo_Box*> wraps = Of(LO_EL_TABLEWRAP), captions = Of(LO_EL_CAPTION), ps = Of(LO_EL_P);
    ASSERT_EQ(captions.size(), 1u);
    const lo_Box* wrap = wraps[0];
    const lo_Box* caption = captions[0];
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(testing::Message() << c.caption << (pass ? " relaid out" : ""));
      // The caption spans the centred table, and its text is centred over it.
      EXPECT_GT(table->x, 0);
      EXPECT_EQ(caption->x, table->x);
      EXPECT_EQ(caption->width, table->width);
      EXPECT_EQ(caption->child->x - caption->x, (caption->width - caption->child->width) / 2);
      const lo_Box* top = c.above ? caption : table;
      const lo_Box* bottom = c.above ? table : caption;
      EXPECT_EQ(top->y, wrap->y);
      EXPECT_EQ(bottom->y, top->y + top->height);
      EXPECT_EQ(wrap->height, table->height + caption->height);
      EXPECT_EQ(ps[1]->y, wrap->y + wrap->height);
      lo_layoutDocument(root_);
    }
  }
}

TEST_F(TableLayoutTest, FloatedAndPositionedTablesLeaveTheFlow) {
  // A table of 50 x 20 ("right" 40 wide, padding 1, spacing 2 on either side... no border).
  lo_Box* table = LaidOut("<table align=right><tr><td>right</table><p>text</p>");
  ASSERT_NE(table, nullptr);
  const lo_Box* text = Of(LO_EL_P)[0]->child;
  EXPECT_EQ(table->x + table->width, 480) << "at the right edge";
  EXPECT_EQ(text->y, table->y) << "the text goes beside it, not below";
  EXPECT_EQ(text->x, 0);

  table = LaidOut("<table align=left><tr><td>left</table><p>text</p>");
  ASSERT_NE(table, nullptr);
  text = Of(LO_EL_P)[0]->child;
  EXPECT_EQ(table->x, 0);
  EXPECT_EQ(text->x, table->x + table->width) << "beside the table";
  EXPECT_EQ(text->y, table->y);

  // Two right floats stand side by side.
  LaidOut("<table align=right><tr><td>one</table><table align=right><tr><td>two</table>");
  std::vector<lo_Box*> tables = Of(LO_EL_TABLE);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[1]->x + tables[1]->width, tables[0]->x);
  EXPECT_EQ(tables[1]->y, tables[0]->y);

  // A positioned table is placed at its offsets from the document and takes no room in the flow.
  table = LaidOut(
      "<p>first</p><table style=\"position: absolute; left: 100px; top: 50px\"><tr><td>abs</table>"
      "<p>second</p>");
  ASSERT_NE(table, nullptr);
  const std::vector<lo_Box*> ps = Of(LO_EL_P);
  EXPECT_EQ(table->x, 100);
  EXPECT_EQ(table->y, 50);
  EXPECT_EQ(Of(LO_EL_TABLEWRAP)[0]->x, 100);
  EXPECT_EQ(ps[1]->y, ps[0]->y + ps[0]->height) << "the second paragraph follows the first";
  EXPECT_GE(lo_docData(root_)->contentHeight, 50 + table->height);
}

TEST_F(TableLayoutTest, RowGroupsAndColumnsCoverWhatTheyGroup) {
  lo_Box* table = LaidOut(
      "<table><colgroup><col><col></colgroup><col span=2><thead><tr><td>a<td>b<td>c<td>d</thead>"
      "<tbody><tr><td>e<tr><td>f</tbody></table>");
  ASSERT_NE(table, nullptr);
  const std::vector<lo_Box*> rows = Of(LO_EL_TR), cells = Of(LO_EL_TD);
  const lo_Box* head = Of(LO_EL_THEAD)[0];
  const lo_Box* body = Of(LO_EL_TBODY)[0];
  EXPECT_EQ(head->y, rows[0]->y);
  EXPECT_EQ(head->height, rows[0]->height);
  EXPECT_EQ(body->y, rows[1]->y);
  EXPECT_EQ(body->y + body->height, rows[2]->y + rows[2]->height);
  EXPECT_EQ(body->x, rows[1]->x);
  EXPECT_EQ(body->width, rows[1]->width);
  lo_Box* group = Of(LO_EL_COLGROUP)[0];
  const std::vector<lo_Box*> cols = Of(LO_EL_COL);
  ASSERT_EQ(cols.size(), 3u);
  // The group and its two COLs cover columns 0 and 1; the last COL columns 2 and 3.
  EXPECT_EQ(group->x, cells[0]->x);
  EXPECT_EQ(group->x + group->width, cells[1]->x + cells[1]->width);
  EXPECT_EQ(cols[1]->x, cells[1]->x);
  EXPECT_EQ(cols[1]->width, cells[1]->width);
  EXPECT_EQ(cols[2]->x, cells[2]->x);
  EXPECT_EQ(cols[2]->x + cols[2]->width, cells[3]->x + cells[3]->width);
  for (lo_Box* col : {group, cols[0], cols[1], cols[2]}) {
    EXPECT_EQ(col->y, rows[0]->y);
    EXPECT_EQ(col->y + col->height, rows[2]->y + rows[2]->height);
  }
}

// A relayout leaves a table whose content and room did not change as it was, only moving it; a
// change below it or to its room lays it out again.
TEST_F(TableLayoutTest, UnchangedTablesAreSkippedOnRelayout) {
  lo_Box* table = LaidOut("<p id=top>above</p><table><tr><td>one two three<td>cell</table>");
  ASSERT_NE(table, nullptr);
  const std::vector<lo_Box*> cells = Of(LO_EL_TD);
  lo_Box* text = cells[1]->child;
  const int x = text->x, y = text->y, tableY = table->y;
  // A mark only a new layout of the table would undo.
  text->x = -999;
  lo_layoutDocument(root_);
  EXPECT_EQ(text->x, -999) << "skipped";
  EXPECT_EQ(table->y, tableY);

  // Content above grows: the skipped table moves down with everything in it.
  Of(LO_EL_P)[0]->style->padding[CSS_SIDE_TOP] = 10;
  lo_layoutDocument(root_);
  EXPECT_EQ(table->y, tableY + 10);
  EXPECT_EQ(text->x, -999);
  EXPECT_EQ(text->y, y + 10);

  // A cell marked changed (as a new box below it marks it) lays the table out again.
  cells[1]->flags |= LO_BOXF_DIRTY;
  table->flags |= LO_BOXF_DIRTY;
  lo_layoutDocument(root_);
  EXPECT_EQ(text->x, x);
  EXPECT_EQ(text->y, y + 10);

  // So does a forced layout.
  text->x = -999;
  lo_layoutDocument(root_, 1);
  EXPECT_EQ(text->x, x);

  // Other room lays the table out again, and a cell whose width changes with it; a cell that keeps
  // its width keeps its boxes.
  table = LaidOut("<table width=100%><tr><td width=100>fixed<td>wide</table>");
  ASSERT_NE(table, nullptr);
  const std::vector<lo_Box*> two = Of(LO_EL_TD);
  lo_Box* fixed = two[0]->child;
  lo_Box* wide = two[1]->child;
  fixed->y = wide->y = -999;
  lo_state.setup->viewWidth = 400;
  lo_layoutDocument(root_);
  lo_state.setup->viewWidth = 480;
  EXPECT_EQ(table->width, 400);
  EXPECT_EQ(fixed->y, -999) << "the 100-pixel cell was skipped";
  EXPECT_EQ(wide->y, two[1]->y + 1) << "the wide cell was laid out at its new width";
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
