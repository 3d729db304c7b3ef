// Frameset length lists turned into pixel sizes (pixels exact, percentages of what is left, relative
// lengths sharing the rest, the last class scaled to fill) and the rectangles of the frame cells.
#include <gtest/gtest.h>

#include <vector>

#include "browser/layout/LoFrame.h"

namespace {

std::vector<int> Resolve(const char* text, int available, int capacity = LO_FRAME_LINES + 1) {
  std::vector<int> out(size_t(capacity), 99);
  const int n = lo_resolveLengths(text, available, out.data(), capacity);
  out.resize(size_t(n) + 1);
  return out;
}

TEST(FramesetLengths, ListsResolveToPixelSizes) {
  struct Case {
    const char* text;
    int available;
    std::vector<int> want;  // ends with -1
  };
  const Case cases[] = {
      {"100,*,2*", 422, {100, 107, 215, -1}},  // the rounding remainder would go to the first "*"
      {"30%,70%", 272, {82, 190, -1}},         // percentages are the last class: scaled to fill
      {"0,0", 200, {100, 100, -1}},            // pixels summing to 0 count 1 each
      {"*", 300, {300, -1}},
      {"100,100", 300, {150, 150, -1}},                  // pixels alone are scaled to fill
      {"200,50%,*", 300, {200, 50, 50, -1}},             // percent of what pixels leave, the rest relative
      {"400,*", 300, {300, 0, -1}},                      // pixels beyond the space: scaled, relative gets 0
      {"10%,10%,*,*,*", 100, {10, 10, 26, 27, 27, -1}},  // 80 shared 1:1:1, the extra 1 off the first
      {"1,2,3,4,5", 15, {10, 2, 3, -1}},                 // capacity 4: three sizes, the first takes what is missing
      {"-50,*", 100, {0, 100, -1}},                      // nothing goes below 0
      {"*", 0, {0, -1}},
  };
  for (const Case& c : cases) {
    const int capacity = c.want.size() == 4 && c.want[0] == 10 ? 4 : LO_FRAME_LINES + 1;
    EXPECT_EQ(Resolve(c.text, c.available, capacity), c.want) << c.text << " on " << c.available;
  }
}

TEST(FramesetLengths, CellsLieBetweenTheBorders) {
  lo_FramesetData f{};
  f.x = 0;
  f.y = 0;
  f.width = 430;
  f.height = 272;
  f.borderSize = LO_FRAME_DEFAULT_BORDER;
  lo_parseFramesetLengths(&f, "100,*,2*", "30%,70%");
  ASSERT_EQ(f.columnCount, 3);
  ASSERT_EQ(f.rowCount, 2);
  EXPECT_EQ(std::vector<int>(f.columnWidths, f.columnWidths + 4), (std::vector<int>{100, 107, 215, -1}));
  EXPECT_EQ(std::vector<int>(f.rowHeights, f.rowHeights + 3), (std::vector<int>{80, 188, -1}));

  struct Cell {
    int index, width, height, x, y;
  } cells[] = {{0, 100, 80, 0, 0}, {2, 215, 80, 215, 0}, {4, 107, 188, 104, 84}, {5, 215, 188, 215, 84}};
  for (const Cell& c : cells) {
    int w = -1, h = -1, x = -1, y = -1;
    lo_frameCellRect(&w, &h, &x, &y, &f, c.index);
    EXPECT_EQ(w, c.width) << c.index;
    EXPECT_EQ(h, c.height) << c.index;
    EXPECT_EQ(x, c.x) << c.index;
    EXPECT_EQ(y, c.y) << c.index;
  }
  // Rows only: a cell index past the sixteenth row gets nothing.
  lo_parseFramesetLengths(&f, nullptr, "*");
  int w = -1, h = -1, x = -1, y = -1;
  lo_frameCellRect(&w, &h, &x, &y, &f, 0);
  EXPECT_EQ(w, 430);
  EXPECT_EQ(h, 272);
  w = -1;
  lo_frameCellRect(&w, &h, &x, &y, &f, LO_FRAME_LINES);
  EXPECT_EQ(w, -1);
}

}  // namespace
