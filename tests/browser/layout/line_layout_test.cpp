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
    Restart();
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

// A larger text size setting gives every style the font one size up, and text is measured again in it
// on the next layout; the normal setting gives the fonts back.
TEST_F(LineLayoutTest, TheTextSizeSettingChoosesTheFontsTextIsMeasuredWith) {
  const std::vector<lo_Box*> ps = LaidOut("<p>abc def</p>", LO_EL_P);
  ASSERT_EQ(ps.size(), 1u);
  lo_Box* text = ps[0]->child;
  lo_Setup* setup = lo_state.setup;
  EXPECT_EQ(text->style->font, setup->fonts[CSS_FONT_SIZE_NORMAL]);
  EXPECT_EQ(text->width, 7 * 8);
  // The next size's font is twice as wide in this test.
  static_cast<fnt_Obj*>(setup->fonts[CSS_FONT_SIZE_NORMAL + 1])->halfWidth = 16;
  const int prev = lo_state.prevFontSize, cur = lo_state.curFontSize;
  const struct {
    int setting, width;
  } kSteps[] = {{LO_FONT_SETTING_NORMAL + 1, 7 * 16},
                {LO_FONT_SETTING_NORMAL + 1, 7 * 16},  // unchanged: measured as before
                {LO_FONT_SETTING_NORMAL, 7 * 8}};
  for (const auto& step : kSteps) {
    setup->fontSizeIndex = step.setting;
    lo_state.curFontSize = step.setting;
    lo_layoutDocument(root_);
    lo_state.prevFontSize = lo_state.curFontSize;
    EXPECT_EQ(text->style->font, setup->fonts[step.setting - LO_FONT_SETTING_NORMAL + CSS_FONT_SIZE_NORMAL]);
    EXPECT_EQ(text->width, step.width) << step.setting;
  }
  lo_state.prevFontSize = prev;
  lo_state.curFontSize = cur;
}

TEST_F(LineLayoutTest, PercentageHeightsTakeTheirShareOfTheReference) {
  const struct {
    const char* html;
    size_t div;  // which DIV
    int height;
  } kCases[] = {
      {"<div style=\"height: 50%\">x</div>", 0, 136},  // half the 272-pixel view
      {"<div style=\"height: 100px\"><div style=\"height: 50%\">x</div></div>", 0, 100},
      {"<div style=\"height: 100px\"><div style=\"height: 50%\">x</div></div>", 1, 50},
      {"<div style=\"height: 25%; padding: 4px\">x</div>", 0, 68},
      // Inside a table cell there is no reference: the content's height stands.
      {"<table><tr><td><div style=\"height: 50%\">x</div></table>", 0, 18},
  };
  for (const auto& c : kCases) {
    const std::vector<lo_Box*> divs = LaidOut(c.html, LO_EL_DIV);
    ASSERT_GT(divs.size(), c.div) << c.html;
    EXPECT_EQ(divs[c.div]->height, c.height) << c.html << " " << c.div;
  }
}

TEST_F(LineLayoutTest, MinimumContentWidthIsTheWidestUnbreakablePiece) {
  constexpr int kWestern = 0;  // the character code of a page that breaks only at blanks
  const struct {
    const char* body;
    int code;   // the document's character code; the fixture's page is Japanese
    int width;  // of the document (a BODY without margins, borders or padding)
  } kCases[] = {
      {"<p>abc defghi</p>", kWestern, 4 * 8},  // the text up to its first blank
      {"<p>abcdefgh</p>", kWestern, 8 * 8},    // no blank: all of it
      {"<div style=\"padding: 0 5px\"><p>abcdefgh</p></div>", kWestern, 8 * 8 + 10},
      {"<div style=\"width: 200px\">a</div>", kWestern, 200},
      {"<hr width=120>", kWestern, 120},
      {"<p><nobr>abc def</nobr></p>", kWestern, 7 * 8},                       // no breaking: its whole width
      {"<table><tr><td>abcd efgh</table>", kWestern, 4 * 8 + 2 * 1 + 2 * 2},  // the table's minimum
      {"<p>abc defghi</p>", -1, 2 * 8},  // Japanese text may break anywhere: "AA" at the most
      {"<p>a</p>", -1, 8},
  };
  for (const auto& c : kCases) {
    LaidOut(std::string("<body>") + c.body + "</body>", LO_EL_BODY);
    ASSERT_NE(root_, nullptr) << c.body;
    if (c.code >= 0) lo_docData(root_)->charCode = c.code;
    lo_LayoutContext ctx{root_, root_, root_, &lo_docData(root_)->line, root_->floats, 0};
    EXPECT_EQ(lo_minContentWidth(&ctx, root_), c.width) << c.body << " " << c.code;
  }
}

}  // namespace
