// Block and line layout with the fixed-metric font (8 pixels a half-width character, 16 a full-width
// one, lines 16 high and text boxes 18): margins collapse, text breaks at blanks and between CJK
// characters, an overlong word goes alone on its line, floats shorten the lines beside them, BR CLEAR
// goes below them, and a second layout gives the same boxes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/layout/LoLayout.h"
#include "tests/browser/layout/BoxPageFixture.h"

namespace {

using lo_test::BoxPageTest;

class LineLayoutTest : public BoxPageTest {
 protected:
  // The page built and laid out; its boxes of one element in document order.
  std::vector<lo_Box*> LaidOut(const std::string& html, int elementId) {
    root_ = Build(html);
    std::vector<lo_Box*> out;
    if (!root_) return out;
    lo_layoutDocument(root_);
    lo_test::CollectBoxes(root_, elementId, out);
    return out;
  }

  struct Run {
    std::string text;
    int x, y;
  };
  std::vector<Run> Runs() const {
    std::vector<Run> out;
    std::vector<lo_Box*> boxes;
    lo_test::CollectBoxes(root_, LO_EL_TEXT, boxes);
    for (lo_Box* b : boxes)
      if (lo_textData(b)->length > 0) out.push_back({lo_textData(b)->text, b->x, b->y});
    return out;
  }

  // The page laid out with the first box of the element given a pixel width (no style sheets yet
  // give one), and laid out again; the runs directly in that box.
  std::vector<Run> Narrowed(const std::string& html, int elementId, int width) {
    const std::vector<lo_Box*> boxes = LaidOut(html, elementId);
    std::vector<Run> runs;
    if (boxes.empty()) return runs;
    boxes[0]->style->sizeUnits = CSS_WIDTH_PX;
    boxes[0]->style->width = width;
    lo_layoutDocument(root_);
    for (lo_Box* b = boxes[0]->child; b; b = b->next)
      if (b->kind == LO_BOX_TEXT) runs.push_back({lo_textData(b)->text, b->x, b->y});
    return runs;
  }

  static std::vector<std::string> TextsOf(const std::vector<Run>& runs) {
    std::vector<std::string> out;
    for (const Run& r : runs) out.push_back(r.text);
    return out;
  }

  lo_Box* root_ = nullptr;
};

TEST_F(LineLayoutTest, AdjoiningMarginsCollapseToTheLarger) {
  const std::vector<lo_Box*> ps = LaidOut("<body>x<p>a</p><h1>b</h1></body>", LO_EL_P);
  ASSERT_EQ(ps.size(), 1u);
  lo_Box* first = ps[0];
  lo_Box* second = first->next;
  ASSERT_NE(second, nullptr);
  // As built, both margins are 16 (the height of "m"): the gap is 16, not 32.
  const struct {
    int16_t bottom, top;
    int gap;
  } cases[] = {{16, 16, 16}, {10, 16, 16}, {16, 10, 16}, {4, 6, 6}, {0, 7, 7}};
  for (const auto& c : cases) {
    first->style->margin[CSS_SIDE_BOTTOM] = c.bottom;
    second->style->margin[CSS_SIDE_TOP] = c.top;
    lo_layoutDocument(root_);
    // From the first block's border edge to the second's.
    EXPECT_EQ(second->y + c.top - (first->y + first->height - c.bottom), c.gap) << c.bottom << " " << c.top;
  }
}

TEST_F(LineLayoutTest, TextBreaksAfterTheBlankThatFits) {
  // A 40-pixel paragraph: "abc " (32) fits, "def" (24) goes to the next line.
  const std::vector<Run> runs = Narrowed("<body><p>abc def</p></body>", LO_EL_P, 40);
  ASSERT_EQ(TextsOf(runs), (std::vector<std::string>{"abc ", "def"}));
  EXPECT_EQ(runs[1].x, runs[0].x);
  EXPECT_EQ(runs[1].y, runs[0].y + 18);
}

TEST_F(LineLayoutTest, AnOverlongWordGoesAloneOnItsLine) {
  const std::vector<Run> runs = Narrowed("<body><p>ab abcdefghijkl cd</p></body>", LO_EL_P, 48);
  ASSERT_EQ(TextsOf(runs), (std::vector<std::string>{"ab ", "abcdefghijkl", "cd"}));
  EXPECT_EQ(runs[1].y, runs[0].y + 18);
  EXPECT_EQ(runs[2].y, runs[1].y + 18);
}

TEST_F(LineLayoutTest, JapaneseTextBreaksBetweenAnyTwoCharacters) {
  // Five full-width characters (80 pixels) in 40: two a line.
  const std::vector<Run> runs =
      Narrowed("<body><p>\xe5\x90\x89\xe5\x90\x89\xe5\xb3\xb6\xe3\x81\xae\xe4\xbd\x8f</p></body>", LO_EL_P, 40);
  EXPECT_EQ(TextsOf(runs),
            (std::vector<std::string>{"\xe5\x90\x89\xe5\x90\x89", "\xe5\xb3\xb6\xe3\x81\xae", "\xe4\xbd\x8f"}));
}

TEST_F(LineLayoutTest, FitTextBreaksAtBlanksHyphensAndCjk) {
  const fnt_Obj* font = lo_styleFont(0, CSS_FONT_SIZE_NORMAL);
  const struct {
    const char* text;
    int available, line, bytes;
  } cases[] = {
      {"abc def", 40, 40, 4},
      {"abc def", 56, 56, 7},
      {"well-known", 48, 80, 5},  // "well-" (40) fits
      {"abcdefgh", 40, 40, 8},    // wider than a line: alone
      {"abcdefgh", 40, 100, 0},   // would fit on a whole line: moved on
      {"\xe5\x90\x89\xe5\x90\x89\xe5\xb3\xb6", 40, 40, 6},
      {"ab \xe5\x90\x89", 40, 40, 6},
  };
  for (const auto& c : cases) {
    int width = 0;
    EXPECT_EQ(lo_fitText(font, c.text, int(std::strlen(c.text)), c.available, c.line, &width), c.bytes) << c.text;
  }
}

TEST_F(LineLayoutTest, TwoLeftFloatsPutTheLineAtTwoHundred) {
  const std::vector<Run> runs =
      Narrowed("<body><div><img align=left width=100 height=40><img align=left width=100 height=40>text</div></body>",
               LO_EL_DIV, 400);
  std::vector<lo_Box*> images;
  lo_test::CollectBoxes(root_, LO_EL_IMG, images);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0]->x, 0);
  EXPECT_EQ(images[1]->x, 100);
  EXPECT_EQ(images[1]->y, images[0]->y);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].x, 200);
  EXPECT_EQ(runs[0].y, images[0]->y);
}

TEST_F(LineLayoutTest, BrClearAllGoesBelowTheFloats) {
  LaidOut("<body><img align=left width=50 height=60>one<br clear=all>two</body>", LO_EL_BR);
  const std::vector<Run> runs = Runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "one");
  EXPECT_EQ(runs[0].x, 50);
  EXPECT_EQ(runs[1].text, "two");
  EXPECT_EQ(runs[1].x, 0);
  EXPECT_GE(runs[1].y, 60);
}

TEST_F(LineLayoutTest, CentredAndRightAlignedLines) {
  LaidOut("<body><p align=center>ab</p><p align=right>cd</p></body>", LO_EL_P);
  const std::vector<Run> runs = Runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].x, (480 - 16) / 2);
  EXPECT_EQ(runs[1].x, 480 - 16);
}

TEST_F(LineLayoutTest, ASecondLayoutGivesTheSameBoxes) {
  LaidOut(
      "<body><p>one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen "
      "sixteen seventeen eighteen nineteen twenty <b>bold words here</b> and the end</p></body>",
      LO_EL_P);
  const std::string first = lo_test::DumpBoxes(root_);
  EXPECT_NE(first.find("twenty"), std::string::npos);
  lo_layoutDocument(root_);
  EXPECT_EQ(lo_test::DumpBoxes(root_), first);
}

TEST_F(LineLayoutTest, AbsoluteBlocksSitAtTheirOffsetsAndShrinkToTheirContent) {
  const std::string html =
      "<body><div style=\"position: absolute; left: 10px; top: 20px\">ab cd<br>efghi</div><p>flow</p>"
      "<div style=\"position: absolute; left: 470px; top: 0\">too wide for the view</div></body>";
  const std::vector<lo_Box*> divs = LaidOut(html, LO_EL_DIV);
  ASSERT_EQ(divs.size(), 2u);
  EXPECT_EQ(divs[0]->x, 10);
  EXPECT_EQ(divs[0]->y, 20);
  EXPECT_EQ(divs[0]->width, 40);  // its longest line, "efghi"
  EXPECT_EQ(divs[1]->x, 470);
  EXPECT_EQ(divs[1]->width, 10);  // up to the view's right edge
  // The paragraph takes no notice of them: it starts the flow.
  const std::vector<Run> runs = Runs();
  ASSERT_FALSE(runs.empty());
  bool found = false;
  for (const Run& r : runs)
    if (r.text == "flow") {
      found = true;
      EXPECT_EQ(r.x, 0);
      EXPECT_EQ(r.y, 0);  // the first block of the flow, without its top margin
    }
  EXPECT_TRUE(found);
}

}  // namespace
