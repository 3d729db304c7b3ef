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

// A page of more boxes of the largest height than an int can sum stops growing at the page's limit
// instead of wrapping round: every box lies below the one before it and the page keeps a height.
TEST_F(LineLayoutTest, APageTallerThanAnIntCanHoldStopsAtItsLimit) {
  std::string html = "<body>";
  for (int i = 0; i < 2100; ++i) html += "<div style='height: 2000000px'>x</div>";
  const std::vector<lo_Box*> divs = LaidOut(html + "</body>", LO_EL_DIV);
  ASSERT_EQ(divs.size(), 2100u);
  int previous = -1;
  for (const lo_Box* d : divs) {
    ASSERT_GE(d->y, previous) << "a box above the one before it";
    ASSERT_LE(int64_t(d->y) + d->height, int64_t(LO_MAX_PAGE_LENGTH) + LO_MAX_LENGTH);
    previous = d->y;
  }
  const lo_DocumentData* data = lo_docData(root_);
  EXPECT_GT(data->contentHeight, 0);
  EXPECT_GT(root_->height, 0);
  EXPECT_GE(data->contentHeight, divs.back()->y);
}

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

TEST_F(LineLayoutTest, UnbrokenTextMovesThePenLikeAnyOtherRun) {
  // Text that is never broken (NOBR, PRE, MARQUEE) still ends where the next run on its line starts.
  const struct {
    const char* html;
    std::vector<int> x;
  } kCases[] = {
      {"<body><p>aa <nobr>bb cc</nobr> dd</p></body>", {0, 24, 64}},
      {"<body><p>aa <nobr>bb <b>cc</b> dd</nobr></p></body>", {0, 24, 48, 64}},
      {"<body><pre>aa <b>bb</b> cc</pre></body>", {0, 24, 40}},
      {"<body><marquee>aa <b>bb</b> cc</marquee></body>", {0, 24, 40}},
  };
  for (const auto& c : kCases) {
    LaidOut(c.html, LO_EL_P);
    std::vector<int> x;
    for (const Run& r : Runs()) {
      x.push_back(r.x - Runs()[0].x);
      EXPECT_EQ(r.y, Runs()[0].y) << c.html;
    }
    EXPECT_EQ(x, c.x) << c.html;
  }
}

TEST_F(LineLayoutTest, ANoBreakRunThatOverflowsMovesWholeToTheNextLine) {
  // In 64 pixels "aa " (24) fits; "bb cc dd" (64) under NOBR does not fit after it and goes down
  // whole, its runs side by side from the left edge.
  Narrowed("<body><p>aa <nobr>bb <b>cc</b> dd</nobr></p></body>", LO_EL_P, 64);
  const std::vector<Run> runs = Runs();
  ASSERT_EQ(TextsOf(runs), (std::vector<std::string>{"aa ", "bb ", "cc", " dd"}));
  EXPECT_EQ(runs[1].x, runs[0].x);
  EXPECT_EQ(runs[1].y, runs[0].y + 18);
  EXPECT_EQ(runs[2].x, runs[1].x + 3 * 8);
  EXPECT_EQ(runs[3].x, runs[2].x + 2 * 8);
  EXPECT_EQ(runs[2].y, runs[1].y);
  EXPECT_EQ(runs[3].y, runs[1].y);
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

// A BUTTON sits on the line at the pen, as wide as its content laid side by side (or as its style
// says), its content on lines of its own; a button that does not fit starts the next line.
TEST_F(LineLayoutTest, ButtonsSitOnTheLineAsWideAsTheirContent) {
  const std::string longText(58, 'x');  // 464 pixels
  // The button's margins are 1, borders 2 and paddings 2 a side: 10 pixels around its content.
  const struct {
    std::string html;
    int x, y, width, height;
    int textX, textY;  // the first run inside
  } kCases[] = {
      {"ab <button>OK</button> cd", 24, 0, 26, 28, 29, 5},
      {"ab <button style=\"width: 60px\">OK</button>", 24, 0, 62, 28, 29, 5},
      {"<button style=\"width: 50%\">OK</button>", 0, 0, 1 + 478 / 2 + 1, 28, 5, 5},
      {"<button>ab<br>cdef</button>", 0, 0, 42, 46, 5, 5},
      // Centred: the line with the button moves once, by half of its free width.
      {"<p align=center>ab <button>OK</button></p>", 215 + 24, 0, 26, 28, 215 + 29, 5},
      {longText + " <button>OK</button>", 0, 18, 26, 28, 5, 23},
      // A table inside lays out on the button's line (its pen is the button's, not the document's).
      {"<button><table><tr><td>in</table></button>", 0, 0, 10 + 22, 10 + 24, 5, 5},
  };
  for (const auto& c : kCases) {
    const std::vector<lo_Box*> buttons = LaidOut("<body>" + c.html + "</body>", LO_EL_BUTTON);
    ASSERT_EQ(buttons.size(), 1u) << c.html;
    for (int pass = 0; pass < 2; ++pass) {
      lo_Box* b = buttons[0];
      EXPECT_EQ(b->x, c.x) << c.html << " pass " << pass;
      EXPECT_EQ(b->y, c.y) << c.html;
      EXPECT_EQ(b->width, c.width) << c.html;
      EXPECT_EQ(b->height, c.height) << c.html;
      ASSERT_NE(b->child, nullptr);
      EXPECT_EQ(b->child->x, c.textX) << c.html;
      EXPECT_EQ(b->child->y, c.textY) << c.html;
      lo_layoutDocument(root_);  // a second layout gives the same boxes
    }
  }
  // Text after the button goes on at its right edge, on the baseline of the line's bottom.
  std::vector<lo_Box*> buttons = LaidOut("<body>ab <button>OK</button> cd</body>", LO_EL_BUTTON);
  ASSERT_EQ(buttons.size(), 1u);
  const std::vector<Run> runs = Runs();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[2].text, " cd");
  EXPECT_EQ(runs[2].x, 24 + 26);
  EXPECT_EQ(runs[2].y, 28 - 18);
}

// Form controls and images with percentage sizes take their share of the line's width and of the
// view's height; a page's percentage as large as an int does not overflow.
TEST_F(LineLayoutTest, PercentageSizesOfControlsAndImages) {
  const struct {
    const char* html;
    int elementId, width, height;
  } kCases[] = {
      // A text field's margins are 2 a side; 50 % of the 480-pixel line, 10 % of the 272-pixel view.
      {"<input style=\"width: 50%; height: 10%\">", LO_EL_INPUT, 4 + 240, 4 + 27},
      {"<input type=checkbox style=\"width: 25%\">", LO_EL_INPUT, 4 + 120, 4 + 16},
      {"<select style=\"width: 10%\"><option>a</select>", LO_EL_SELECT, 4 + 48, 24},
      // Beside floats the band is narrower.
      {"<img width=100 height=10 align=left><input style=\"width: 50%\">", LO_EL_INPUT, 4 + 190, 24},
      // No height reference inside a table: the measured height stands.
      {"<table><tr><td><input style=\"height: 50%\"></table>", LO_EL_INPUT, 88, 24},
      {"<img width=50% height=20>", LO_EL_IMG, 240, 20},
      {"<img width=10 height=25%>", LO_EL_IMG, 10, 68},
      {"<img width=2147483647% height=2147483647>", LO_EL_IMG, LO_MAX_LENGTH, LO_MAX_LENGTH},
  };
  for (const auto& c : kCases) {
    const std::vector<lo_Box*> boxes = LaidOut(std::string("<body>") + c.html + "</body>", c.elementId);
    ASSERT_FALSE(boxes.empty()) << c.html;
    lo_Box* b = boxes.back();
    EXPECT_EQ(b->width, c.width) << c.html;
    EXPECT_EQ(b->height, c.height) << c.html;
  }
}

// A bigger text size setting measures text fields, input buttons and SELECTs again in the bigger font.
TEST_F(LineLayoutTest, ControlsAreMeasuredAgainAfterATextSizeChange) {
  const std::vector<lo_Box*> inputs =
      LaidOut("<body><input size=4> <input type=submit value=Go> <select><option>abc</select></body>", LO_EL_INPUT);
  const std::vector<lo_Box*> selects = lo_test::BoxesOf(root_, LO_EL_SELECT);
  ASSERT_EQ(inputs.size(), 2u);
  ASSERT_EQ(selects.size(), 1u);
  const std::vector<lo_Box*> controls = {inputs[0], inputs[1], selects[0]};
  std::vector<int> normal;
  for (lo_Box* b : controls) normal.push_back(b->width);
  lo_Setup* setup = lo_state.setup;
  static_cast<fnt_Obj*>(setup->fonts[CSS_FONT_SIZE_NORMAL + 1])->halfWidth = 16;
  const int prev = lo_state.prevFontSize, cur = lo_state.curFontSize;
  for (const int setting : {LO_FONT_SETTING_NORMAL + 1, LO_FONT_SETTING_NORMAL}) {
    setup->fontSizeIndex = setting;
    lo_state.curFontSize = setting;
    lo_layoutDocument(root_);
    lo_state.prevFontSize = lo_state.curFontSize;
    for (size_t i = 0; i < controls.size(); ++i) {
      if (setting == LO_FONT_SETTING_NORMAL)
        EXPECT_EQ(controls[i]->width, normal[i]) << i;
      else
        EXPECT_GT(controls[i]->width, normal[i]) << i;
    }
  }
  lo_state.prevFontSize = prev;
  lo_state.curFontSize = cur;
}

// Controls of different heights on one line share its bottom, also when a BR ends the line (the BR
// measures the line without moving its boxes, and closing the line aligns them once).
TEST_F(LineLayoutTest, ControlsOfOneLineShareItsBottom) {
  const char* kPages[] = {
      "<select><option>aa</select><select size=3><option>a<option>b</select>",
      "<select><option>aa</select><select size=3><option>a<option>b</select><br>x",
      "<select size=3><option>a<option>b</select> <select><option>aa</select><br>x",
      "<textarea rows=3></textarea> <input> <select><option>aa</select><br>",
  };
  for (const char* page : kPages) {
    LaidOut(std::string("<body>") + page + "</body>", LO_EL_SELECT);
    std::vector<lo_Box*> controls = lo_test::BoxesOf(root_, LO_EL_SELECT);
    for (lo_Box* b : lo_test::BoxesOf(root_, LO_EL_TEXTAREA)) controls.push_back(b);
    for (lo_Box* b : lo_test::BoxesOf(root_, LO_EL_INPUT)) controls.push_back(b);
    ASSERT_GE(controls.size(), 2u) << page;
    int top = INT32_MAX, bottom = 0;
    for (lo_Box* b : controls) {
      top = std::min(top, b->y);
      bottom = std::max(bottom, b->y + b->height);
    }
    EXPECT_EQ(top, 0) << page;
    for (lo_Box* b : controls) EXPECT_EQ(b->y + b->height, bottom) << page << " " << lo_test::ElementName(b->elementId);
  }
}
