// The style engine over pages of our own: the cascade's order as a table of rules and the colour the
// element ends with, selector matching, the resolvers' conversions and box-kind rules through STYLE
// attributes, and a golden dump of the styles of a page with a STYLE element.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "browser/host/base/HstHistory.h"
#include "browser/host/view/ColValue.h"
#include "browser/layout/css/CssParser.h"
#include "browser/layout/css/CssStyle.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/html/HtmlParser.h"
#include "tests/browser/layout/BoxPageFixture.h"

namespace {

// Builds small pages through the HTML parser and layout, then reads the computed style off the
// resulting boxes. The fixture connects the style engine by two process-wide hooks, one that
// parses the text of a STYLE element and one that releases a page's sheets with its history node.
// Most tests are tables: Styled loads a fresh page for a case and returns the boxes of one
// element, and a colour or another field of its style is compared. The rest check that sheets give
// back their memory and that a whole page's styles match a stored dump.
class CssStyleTest : public lo_test::BoxPageTest {
 protected:
  // The hooks are set before the base class starts, so they are in place for anything loaded from
  // then on.
  void SetUp() override {
    html_imports.parseStyleText = css_parseStyleText;
    HST_setStyleSheetRelease(css_releasePageSheets);
    BoxPageTest::SetUp();
  }
  void TearDown() override {
    // The base class is taken down first, while the release hook is still set; a page sheet
    // released during that step still reaches css_releasePageSheets.
    BoxPageTest::TearDown();
    html_imports = {};
    HST_setStyleSheetRelease(nullptr);
  }
  // A new page of the style text and body (the last page's sheet goes with its history node); the
  // boxes of the element.
  std::vector<lo_Box*> Styled(const std::string& css, const std::string& body, int elementId) {
    // Boxes returned by an earlier call belong to the page that is dropped here, so they must not
    // be used after another call.
    Restart();
    return BuildAndFind("<html><head><style>" + css + "</style></head><body>" + body + "</body></html>", elementId);
  }
  // The text colour of the first box of the element.
  uint32_t ColorOf(const std::string& css, const std::string& body, int elementId) {
    const std::vector<lo_Box*> boxes = Styled(css, body, elementId);
    // The number marks an element without boxes and equals none of the named colours, so the
    // comparison reports it.
    return boxes.empty() ? 0xDEADBEEF : boxes[0]->style->color;
  }
};

// Expected colours come from the colour parser, not from constants written here, so the tables do
// not depend on the numbers behind the names.
const uint32_t kRed = uint32_t(col_parse("red"));
const uint32_t kBlue = uint32_t(col_parse("blue"));
const uint32_t kGreen = uint32_t(col_parse("green"));
const uint32_t kBlack = uint32_t(col_parse("black"));
constexpr uint32_t kUnstyled = 0xFFFFFFFF;  // the colour the element has without any rule

// Matching rules are applied in index order, and the last one applied wins. "P" (0x50) sorts
// before "p" (0x70), so the p rule decides even when it is written first. For p#x against p.y the
// class lists are compared first: p#x has none, sorts earlier and loses to p.y. A contextual "div
// p" comes after plain "p". Importance beats this order among rules, but not a STYLE attribute.
// Class tests take whole words, so .a does not match "aa", and ignore case.
TEST_F(CssStyleTest, TheCascadeAppliesRulesInIndexOrderNotBySpecificity) {
  const struct {
    const char* css;
    const char* body;
    int element;
    uint32_t color;
  } cases[] = {
      // Buckets sort by name, case counting: "P" before "p".
      {"p { color: red } P { color: blue }", "<p>x</p>", LO_EL_P, kRed},
      {".a { color: red } .b { color: blue }", "<p class='b a'>x</p>", LO_EL_P, kBlue},
      {".b { color: blue } .a { color: red }", "<p class='b a'>x</p>", LO_EL_P, kBlue},
      // Class lists are compared before id lists.
      {"p#x { color: red } p.y { color: blue }", "<p id=x class=y>x</p>", LO_EL_P, kBlue},
      {"div p { color: red } p { color: blue }", "<div><p>x</p></div>", LO_EL_P, kRed},
      {"p { color: red !important } p { color: blue }", "<p>x</p>", LO_EL_P, kRed},
      {"p { color: red } p { color: blue !important }", "<p>x</p>", LO_EL_P, kBlue},
      {"p { color: red } p { color: blue }", "<p>x</p>", LO_EL_P, kBlue},
      // "*" sorts before letters; the element's own bucket wins.
      {"p { color: red } * { color: blue }", "<p>x</p>", LO_EL_P, kRed},
      {"a:link { color: green }", "<a href=x>x</a>", LO_EL_A, kGreen},
      {"a:visited { color: green }", "<a href=x>x</a>", LO_EL_A, kUnstyled},
      {"a:link:hover { color: green }", "<a href=x>x</a>", LO_EL_A, kUnstyled},
      {"p[title=none] { color: green }", "<p>x</p>", LO_EL_P, kGreen},
      {"p.x.y { color: green }", "<p class=x>x</p>", LO_EL_P, kGreen},
      {".a { color: green }", "<p class='aa b'>x</p>", LO_EL_P, kBlack},
      {".a { color: green }", "<p class=A>x</p>", LO_EL_P, kGreen},
      {"#Top { color: green }", "<p id=TOP>x</p>", LO_EL_P, kGreen},
      {"@media screen { p { color: green } }", "<p>x</p>", LO_EL_P, kBlack},
      {"div > p { color: green }", "<div><p>x</p></div>", LO_EL_P, kGreen},
      {"div > p { color: green }", "<div><span><p>x</p></span></div>", LO_EL_P, kBlack},
      {"h1 + p { color: green }", "<h1>t</h1> <p>x</p>", LO_EL_P, kGreen},
      {"h2 + p { color: green }", "<h1>t</h1><p>x</p>", LO_EL_P, kBlack},
      // The nearest ancestor that fits is taken; the search does not go back for a further one.
      {".a > .b p { color: green }", "<div class=a><div class=b><div class=b><p>x</p></div></div></div>", LO_EL_P,
       kBlack},
      {".a > .b p { color: green }", "<div class=a><div class=b><div><p>x</p></div></div></div>", LO_EL_P, kGreen},
      // A STYLE attribute comes after every rule.
      {"p { color: red !important }", "<p style='color: blue'>x</p>", LO_EL_P, kBlue},
  };
  for (const auto& c : cases) {
    // Links have a colour of their own, so for these cases the expected value is measured on the
    // same body with an empty style text. Any other case uses its constant.
    const uint32_t expected = c.color == kUnstyled ? ColorOf("", c.body, c.element) : c.color;
    EXPECT_EQ(ColorOf(c.css, c.body, c.element), expected) << c.css << " on " << c.body;
  }
}

// Class and id match without regard to case, and the STYLE text is parsed with its names in
// capitals. None of that may write folded text back into the document, so the attributes are read
// after layout and must have their first spelling.
TEST_F(CssStyleTest, MatchingLeavesTheDocumentsClassIdAndStyleTextsAsTheyAre) {
  const std::vector<lo_Box*> boxes =
      Styled(".a { color: green } #b { color: red }", "<p class=A id=B style='COLOR: Blue'>x</p>", LO_EL_P);
  ASSERT_EQ(boxes.size(), 1u);
  dom_Node* p = boxes[0]->node;
  ASSERT_NE(p, nullptr);
  // The first pair is spelled out because the element type of the list is deduced from it; the
  // bare braces after it could not supply one.
  for (const auto& [name, value] : {std::pair{"CLASS", "A"}, {"ID", "B"}, {"STYLE", "COLOR: Blue"}}) {
    dom_String n = dom_strFromASCII(name);
    const dom_String v = dom_getAttribute(p, &n);
    // The DOM text is compared by its stored length, not up to a terminator, and the plain
    // expected text is widened character by character through the iterator constructor.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(v.data), v.length),
              std::u16string(value, value + std::char_traits<char>::length(value)))
        << name;
    dom_freeString(&n);
  }
  EXPECT_EQ(boxes[0]->style->color, kBlue);
}

// One STYLE attribute on an element; the field read from the element's first box.
struct FieldCase {
  const char* body;
  int element;
  // A function pointer lets one table read many different members; each reader therefore returns
  // int, with colours and flags cast to fit.
  int (*field)(const lo_Box*);
  int expected;
};

// An auto margin gives 0 here. This reader and those below follow the style pointer without a
// check, so they need a box that has a style.
int MarginTop(const lo_Box* b) { return b->style->margin[CSS_SIDE_TOP]; }
// Fractions are cut toward zero, so -7.9px is -7 and not -8. Table cells take no margin: 10px on a
// TD stays 0.
int MarginLeft(const lo_Box* b) { return b->style->margin[CSS_SIDE_LEFT]; }
// Also shows marker-offset, which is stored as the right margin.
int MarginRight(const lo_Box* b) { return b->style->margin[CSS_SIDE_RIGHT]; }
int PaddingTop(const lo_Box* b) { return b->style->padding[CSS_SIDE_TOP]; }
// Unlike a margin, a negative padding is not kept: -3px ends as 0.
int PaddingLeft(const lo_Box* b) { return b->style->padding[CSS_SIDE_LEFT]; }
int BorderTop(const lo_Box* b) { return b->style->borderWidth[CSS_SIDE_TOP]; }
// A width needs a border style to count. "border: red" leaves 0 for lack of one, "none 3px" gives
// 0, and "dashed thick" gives 5. Table rows take neither width nor style.
int BorderLeft(const lo_Box* b) { return b->style->borderWidth[CSS_SIDE_LEFT]; }
int BorderStyleTop(const lo_Box* b) { return b->style->borderStyle[CSS_SIDE_TOP]; }
// With two values the first is top and bottom and the second left and right, so "solid dotted" is
// dotted here and solid at the top.
int BorderStyleLeft(const lo_Box* b) { return b->style->borderStyle[CSS_SIDE_LEFT]; }
int BorderColorLeft(const lo_Box* b) { return int(b->style->borderColor[CSS_SIDE_LEFT]); }
// The number has no meaning without the units field: 50% is stored as 50 with CSS_WIDTH_PERCENT. A
// later auto or negative width leaves the earlier 100 standing, and an inline SPAN keeps 0.
int Width(const lo_Box* b) { return b->style->width; }
int Height(const lo_Box* b) { return b->style->height; }
int Units(const lo_Box* b) { return int(b->style->sizeUnits); }
// Components are cut to eight bits, so rgb(300, 0, 0) has 300 - 256 = 44 as its red. Percentages
// are taken of 255 and cut: 50% is 127.5, stored as 0x7F.
int Color(const lo_Box* b) { return int(b->style->color); }
// Packs the set flag above the 24 colour bits so that one comparison checks both; #010203 with the
// flag set reads as 0x1010203. A later transparent does not clear an earlier colour.
int Background(const lo_Box* b) { return int(b->style->bgColor) | b->style->bgSet << 24; }
int Repeat(const lo_Box* b) { return b->style->bgRepeat; }
// An index into the engine's font sizes from 0 to 6, not a height in pixels.
int FontSize(const lo_Box* b) { return b->style->fontSize; }
// Bits for bold and italic. The font shorthand resets what it does not name, so "font: 10px serif"
// inside B gives 0; a weight of 300 also takes the inherited bold away.
int Face(const lo_Box* b) { return b->style->fontStyle; }
// Lines add up with the inherited ones: overline and blink inside U give three bits. Only "none"
// clears them.
int Decoration(const lo_Box* b) { return b->style->textDecoration; }
// Justified text is stored as left aligned.
int Align(const lo_Box* b) { return b->style->textAlign; }
int VAlign(const lo_Box* b) { return b->style->verticalAlign; }
int Position(const lo_Box* b) { return b->style->position; }
// A child's inherit takes over the hidden state of its parent, while collapse counts as visible.
int Visibility(const lo_Box* b) { return b->style->visibility; }
int Top(const lo_Box* b) { return b->style->top; }
int Left(const lo_Box* b) { return b->style->left; }
// Gives 1 when the stored font is the one that belongs to the style's face and size, which catches
// a size changed without its font.
int FontMatches(const lo_Box* b) { return b->style->font == lo_styleFont(b->style->fontStyle, b->style->fontSize); }

// An inch is 127 pixels here. 12pt and 1pc are both a sixth of that, 21.17, cut to 21. The test
// font makes 1em 16 pixels and 1ex half of it, so 2em is 32 and 2ex is 16. In "font: italic 12pt
// serif" the size is again 21 pixels, above 16, and so gives index 6.
TEST_F(CssStyleTest, ResolversConvertUnitsAndKeepTheBoxKindsRules) {
  // The fixed test font draws every size 16 pixels high: sizes below 16 pixels give index 0, others 6.
  const FieldCase cases[] = {
      {"<div style='margin-left: 1in'>x</div>", LO_EL_DIV, MarginLeft, 127},
      {"<div style='margin-left: 12pt'>x</div>", LO_EL_DIV, MarginLeft, 21},
      {"<div style='padding-top: 2cm'>x</div>", LO_EL_DIV, PaddingTop, 100},
      {"<div style='padding-top: 100mm'>x</div>", LO_EL_DIV, PaddingTop, 502},
      {"<div style='margin-left: 1pc'>x</div>", LO_EL_DIV, MarginLeft, 21},
      {"<div style='margin-left: 2em'>x</div>", LO_EL_DIV, MarginLeft, 32},
      {"<div style='margin-left: 2ex'>x</div>", LO_EL_DIV, MarginLeft, 16},
      {"<div style='margin-left: -7.9px'>x</div>", LO_EL_DIV, MarginLeft, -7},
      {"<div style='padding-left: -3px'>x</div>", LO_EL_DIV, PaddingLeft, 0},
      {"<div style='margin: 1px 2px 3px'>x</div>", LO_EL_DIV, MarginRight, 2},
      {"<div style='margin-top: auto'>x</div>", LO_EL_DIV, MarginTop, 0},
      {"<div style='marker-offset: 4px'>x</div>", LO_EL_DIV, MarginRight, 4},
      {"<div style='top: 1in; left: -2px'>x</div>", LO_EL_DIV, Top, 127},
      {"<div style='top: 1in; left: -2px'>x</div>", LO_EL_DIV, Left, -2},
      {"<table><tr><td style='margin: 10px'>x</table>", LO_EL_TD, MarginLeft, 0},
      {"<div style='width: 50%'>x</div>", LO_EL_DIV, Width, 50},
      {"<div style='width: 50%'>x</div>", LO_EL_DIV, Units, CSS_WIDTH_PERCENT},
      {"<div style='width: 100px; width: auto'>x</div>", LO_EL_DIV, Width, 100},
      {"<div style='width: 100px; width: -5px'>x</div>", LO_EL_DIV, Width, 100},
      {"<div style='height: 1in'>x</div>", LO_EL_DIV, Units, CSS_HEIGHT_PX},
      {"<div style='height: 1in'>x</div>", LO_EL_DIV, Height, 127},
      {"<span style='width: 100px'>x</span>", LO_EL_SPAN, Width, 0},
      {"<div style='border: solid'>x</div>", LO_EL_DIV, BorderStyleLeft, CSS_BORDER_SOLID},
      {"<div style='border: red'>x</div>", LO_EL_DIV, BorderLeft, 0},
      {"<div style='border: red'>x</div>", LO_EL_DIV, BorderColorLeft, int(kRed)},
      {"<div style='border-top: none 3px'>x</div>", LO_EL_DIV, BorderTop, 0},
      {"<div style='border-top: dashed thick'>x</div>", LO_EL_DIV, BorderTop, 5},
      {"<div style='border-width: 4px; border-style: solid dotted'>x</div>", LO_EL_DIV, BorderLeft, 4},
      {"<div style='border-width: 4px; border-style: solid dotted'>x</div>", LO_EL_DIV, BorderStyleLeft,
       CSS_BORDER_DOTTED},
      {"<div style='border-width: 4px; border-style: solid dotted'>x</div>", LO_EL_DIV, BorderStyleTop,
       CSS_BORDER_SOLID},
      {"<table><tr style='border-width: 4px'><td>x</table>", LO_EL_TR, BorderLeft, 0},
      {"<table><tr style='border: 4px solid'><td>x</table>", LO_EL_TR, BorderStyleLeft, CSS_BORDER_NONE},
      {"<div style='color: rgb(300, 0, 0)'>x</div>", LO_EL_DIV, Color, 44 << 16},
      {"<div style='color: rgb(100%, 50%, 0%)'>x</div>", LO_EL_DIV, Color, 0xFF7F00},
      {"<div style='color: #F0A'>x</div>", LO_EL_DIV, Color, 0xFF00AA},
      {"<div style='background-color: red; background-color: transparent'>x</div>", LO_EL_DIV, Background,
       int(kRed) | 1 << 24},
      {"<div style='background-color: red'><p style='background-color: inherit'>x</p></div>", LO_EL_P, Background,
       int(kRed) | 1 << 24},
      {"<div style='background-color: #010203'>x</div>", LO_EL_DIV, Background, 0x1010203},
      {"<div style='background: url(a.gif) no-repeat #010203'>x</div>", LO_EL_DIV, Background, 0x1010203},
      {"<div style='background: url(a.gif) no-repeat #010203'>x</div>", LO_EL_DIV, Repeat, CSS_NO_REPEAT},
      {"<div style='font-size: 1.5em'>x</div>", LO_EL_DIV, FontSize, 0},  // the height of 1em: 12
      {"<div style='font-size: 150%'>x</div>", LO_EL_DIV, FontSize, 6},   // 18 pixels
      {"<div style='font-size: 0.5em'>x</div>", LO_EL_DIV, FontSize, 0},
      {"<div style='font-size: x-large'>x</div>", LO_EL_DIV, FontSize, 4},
      {"<div style='font-size: larger'>x</div>", LO_EL_DIV, FontSize, 3},
      {"<div style='font-size: x-large'>x</div>", LO_EL_DIV, FontMatches, 1},
      {"<div style='font: bold 20px serif'>x</div>", LO_EL_DIV, Face, CSS_FONT_BOLD},
      {"<div style='font: bold 20px serif'>x</div>", LO_EL_DIV, FontSize, 6},
      {"<div style='font: italic 12pt serif'>x</div>", LO_EL_DIV, FontSize, 6},
      {"<b><div style='font: 10px serif'>x</div></b>", LO_EL_DIV, Face, 0},
      {"<div style='font-weight: 700; font-style: oblique'>x</div>", LO_EL_DIV, Face, CSS_FONT_BOLD | CSS_FONT_ITALIC},
      {"<b><span style='font-weight: 300'>x</span></b>", LO_EL_SPAN, Face, 0},
      {"<u><span style='text-decoration: overline blink'>x</span></u>", LO_EL_SPAN, Decoration,
       CSS_DECO_UNDERLINE | CSS_DECO_OVERLINE | CSS_DECO_BLINK},
      {"<u><span style='text-decoration: none'>x</span></u>", LO_EL_SPAN, Decoration, 0},
      {"<div style='text-align: justify'>x</div>", LO_EL_DIV, Align, CSS_ALIGN_LEFT},
      {"<div style='vertical-align: text-bottom'>x</div>", LO_EL_DIV, VAlign, CSS_VALIGN_TEXT_BOTTOM},
      {"<div style='position: fixed'>x</div>", LO_EL_DIV, Position, CSS_POS_FIXED},
      {"<div style='visibility: hidden'>x<span style='visibility: inherit'>y</span></div>", LO_EL_SPAN, Visibility,
       CSS_HIDDEN},
      {"<div style='visibility: collapse'>x</div>", LO_EL_DIV, Visibility, CSS_VISIBLE},
      {"<div style='margin-left: 3px'><div style='margin-left: inherit'>x</div></div>", LO_EL_DIV, MarginLeft, 3},
  };
  for (const FieldCase& c : cases) {
    // The sheet text is empty, so what the STYLE attributes say is the only page styling at work.
    const std::vector<lo_Box*> boxes = Styled("", c.body, c.element);
    ASSERT_FALSE(boxes.empty()) << c.body;
    // Where DIVs are nested the inner one carries the declaration under test, so the last box is
    // read; other elements use their first.
    const lo_Box* box = c.element == LO_EL_DIV && boxes.size() > 1 ? boxes.back() : boxes[0];
    EXPECT_EQ(c.field(box), c.expected) << c.body;
  }
}

// "larger" and "smaller" step the inherited size by one, and hold at the largest and smallest sizes.
TEST_F(CssStyleTest, FontSizeLargerAndSmallerHoldAtTheEndsOfTheRange) {
  struct Case {
    const char* outer;  // the size the inner DIV inherits
    const char* inner;
    int expected;
  };
  // By the table above, 150% gives size 6. "larger" has nowhere to go from there and stays at 6,
  // while "smaller" steps down to 5. From "small" one step reaches 0, and from "x-small" it stays
  // at 0.
  const Case cases[] = {
      {"xx-large", "larger", 6}, {"150%", "larger", 6},   {"medium", "larger", 3},
      {"x-small", "smaller", 0}, {"small", "smaller", 0}, {"150%", "smaller", 5},
  };
  for (const Case& c : cases) {
    const std::string body =
        std::string("<div style='font-size: ") + c.outer + "'><div style='font-size: " + c.inner + "'>x</div></div>";
    const std::vector<lo_Box*> boxes = Styled("", body.c_str(), LO_EL_DIV);
    // Exactly two boxes are needed, the outer DIV and then the inner one, because the inner is
    // read by its index.
    ASSERT_EQ(boxes.size(), 2u) << body;
    EXPECT_EQ(FontSize(boxes[1]), c.expected) << body;
    // The step has to renew the font along with the index, or text would be drawn in the inherited
    // size.
    EXPECT_EQ(FontMatches(boxes[1]), 1) << body;
  }
}

TEST_F(CssStyleTest, PaddingOfATablesInnerBoxStaysZero) {
  const std::vector<lo_Box*> tables = Styled("table { padding: 5px }", "<table><tr><td>x</table>", LO_EL_TABLE);
  ASSERT_FALSE(tables.empty());
  for (const lo_Box* t : tables) {
    // The rule matches the element, and a table element can have boxes of more than one kind. Only
    // the box of this kind has to stay without padding, so the others are passed over.
    if (t->kind == LO_BOX_TABLE) {
      EXPECT_EQ(t->style->padding[CSS_SIDE_LEFT], 0);
    }
  }
}

// Counts the bytes in use around the life of one history node that owns a sheet. The sheet has a
// plain rule and a media block, so nested rules have to be released too.
TEST_F(CssStyleTest, APagesSheetIsFreedWithItsHistoryNode) {
  // Clears what earlier work left waiting, so that the later call of the same function does not
  // free older records and lower the final count.
  HST_freeReleasedSessions();
  const int before = pool()->usedBytes;
  HST_Node* node = HST_newNode();
  ASSERT_NE(node, nullptr);
  const std::u16string css = u"p { color: red } @media print { p { margin: 1px } }";
  // From here the node owns the sheet: the test does not free it, and HST_freeNode reaches it
  // through the release hook set in SetUp.
  HST_setStyleSheets(node,
                     css_parseStyleText(nullptr, reinterpret_cast<const uint16_t*>(css.c_str()), uint32_t(css.size())));
  // Without a sheet the byte counts would agree and prove nothing.
  ASSERT_NE(HST_getStyleSheets(node), nullptr);
  HST_freeNode(node);
  HST_freeReleasedSessions();  // the record of the node's released session
  EXPECT_EQ(pool()->usedBytes, before);
}

// Every size of the test font is 16 pixels high. At 16 all of them fit and the largest index, 6,
// is taken; at 15 none fits and the result falls back to 0, as it does for a negative height.
TEST_F(CssStyleTest, FontIndexForHeightTakesTheLargestSizeThatFits) {
  EXPECT_EQ(css_fontIndexForHeight(15), 0);
  EXPECT_EQ(css_fontIndexForHeight(16), 6);
  EXPECT_EQ(css_fontIndexForHeight(-4), 0);
}

// The styles of every box of a page as text, one box a line.
void DumpStyles(std::string& out, const lo_Box* box, int depth) {
  // The indent counts towards these 240 bytes as well, so a field added to the format needs room
  // here; snprintf cuts a line that is too long, including its newline.
  char line[240];
  const css_Style* s = box->style;
  // A box without a style writes no line, but its children are still visited, one level deeper.
  if (s) {
    // The stored dump is compared with this text, so a change to the order or form of the fields
    // needs a new golden file. The empty string padded to twice the depth makes the indent.
    std::snprintf(line, sizeof line,
                  "%*s%s color %06X bg %06X/%d margin %d %d %d %d padding %d %d %d %d border %d/%d %d/%d %d/%d %d/%d "
                  "size %d face %d deco %d align %d width %d/%u\n",
                  2 * depth, "", lo_test::ElementName(box->elementId), s->color, s->bgColor, s->bgSet, s->margin[0],
                  s->margin[1], s->margin[2], s->margin[3], s->padding[0], s->padding[1], s->padding[2], s->padding[3],
                  s->borderWidth[0], s->borderStyle[0], s->borderWidth[1], s->borderStyle[1], s->borderWidth[2],
                  s->borderStyle[2], s->borderWidth[3], s->borderStyle[3], s->fontSize, s->fontStyle, s->textDecoration,
                  s->textAlign, s->width, s->sizeUnits);
    out += line;
  }
  for (const lo_Box* c = box->child; c; c = c->next) DumpStyles(out, c, depth + 1);
}

TEST_F(CssStyleTest, APageWithAStyleElementGivesItsBoxesTheirStyles) {
  const std::string page = ReadFile(std::string(QUJ_SOURCE_DIR) + "/tests/browser/layout/pages/style.html");
  // An empty text means the page could not be read, which is reported here and not as a difference
  // in the dump.
  ASSERT_FALSE(page.empty());
  lo_Box* root = Build(page);
  ASSERT_NE(root, nullptr);
  std::string dump;
  DumpStyles(dump, root, 0);
  ExpectGolden(dump, "style.styles");
  // The box structure is compared on its own, so a change in layout can be told from a change in
  // styles alone.
  ExpectGolden(lo_test::DumpStructure(root), "style.boxes");
}

}  // namespace
