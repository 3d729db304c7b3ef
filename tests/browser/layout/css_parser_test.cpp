// The style engine's scanner, sheet parser, value grammars and text output: values as tables of a
// declaration and the text its values give back, sheets as tables of style text and the rule text
// the sheet writes.
#include <string>
#include <vector>

#include "browser/layout/css/CssCascade.h"
#include "browser/layout/css/CssValues.h"
#include "tests/browser/layout/CssTestSupport.h"

namespace {

using css_test::CssTest;
using css_test::Take;
using css_test::U;
using css_test::W;

// Feeds short style texts to the engine and compares what it stored with what it writes back.
// Property texts go through css_parseDeclarationList into a chain of declarations, whose values
// are turned into text again or read field by field; whole sheets take the same round trip through
// Sheet and SheetText. The tables hold accepted spellings next to texts that are dropped, so they
// also fix how forgiving the scanner is. Later tests change parsed sheets and chains through the
// object-model calls and write them out to see the effect. A chain returned by the parser belongs
// to the test, which frees it with css_freeDeclarationChain.
struct DeclarationCase {
  const char* css;
  const char* values;  // the value text; "" when the declaration is dropped
  int count;           // values of the declaration
};

// The first declaration of a STYLE attribute text with its value text and value count.
std::string Values(const std::string& css, int* count, bool* important = nullptr) {
  // The wide string made by W is a temporary that lives until this statement ends, long enough for
  // the parse but not for a pointer kept afterwards.
  css_Declaration* d = css_parseDeclarationList(U(W(css)));
  *count = d ? d->count : 0;
  // A dropped declaration reads as not important, because the null chain is tested before the
  // flag.
  if (important) *important = d && d->important;
  // The text is copied into a std::string here, before the chain and its values are freed below.
  // An empty result alone does not tell a dropped declaration from an empty text, which is why the
  // count is returned too.
  std::string text = d ? Take(css_valueText(static_cast<css_Value*>(d->first))) : "";
  // Frees the whole chain, though only its first declaration was looked at; the chain is null when
  // nothing valid was found.
  css_freeDeclarationChain(d);
  return text;
}

// The text is normalised, not echoed. Box shorthands are filled up to four sides, so "margin: 1px
// 2px 3px" becomes 1px 2px 3px 2px, the left side repeating the right. Positions come out
// horizontal first and shadows colour first. What follows a usable start may be ignored: "border:
// 1px 2px" keeps 1px and "width: 10foo" keeps 10, while "background-position: top bottom" drops
// the whole declaration. Counters wrap at 16 bits: 70000 - 65536 = 4464.
TEST_F(CssTest, ValueGrammarsStoreWhatTheirPropertiesTake) {
  const DeclarationCase cases[] = {
      {"COLOR: #F0A", "rgb(255,0,170)", 1},
      {"color: ##f0a", "rgb(255,0,170)", 1},
      {"color: #f0a0", "", 0},
      {"color: 00ff00", "rgb(0,255,0)", 1},
      {"color: 0f0", "", 0},
      {"color: fff", "fff", 1},
      {"color: rgb(10 20 30)", "rgb(10,20,30)", 1},
      {"color: rgb(10)", "rgb(10,0,0)", 1},
      {"color: rgb(100%, 50%, 0%)", "rgb(100%,50%,0%)", 1},
      {"margin: 1px 2px", "1px 2px 1px 2px", 4},
      {"margin: 1px 2px 3px", "1px 2px 3px 2px", 4},
      {"margin: 7px", "7px 7px 7px 7px", 4},
      {"margin: inherit", "inherit", 1},
      {"padding: auto", "", 0},
      {"width: -5px", "-5px", 1},
      {"width: 5", "5", 1},
      {"width: 10foo", "10", 1},
      {"width: 1e3", "1", 1},
      {"width: 1.2.3cm", "1.2cm", 1},
      {"font-size: 1.5em", "1.5em", 1},
      {"height: 50%", "50%", 1},
      {"left: 2PX", "2px", 1},
      {"background-position: top left", "left top", 1},
      {"background-position: left", "left center", 1},
      {"background-position: center center", "center center", 1},
      {"background-position: top bottom", "", 0},
      {"background-position: 10px", "10px 10px", 1},
      {"border: 1px solid red blue", "1px solid red", 3},
      {"border-top: transparent", "transparent", 1},
      {"border: transparent", "transparent", 1},
      {"border: 1px 2px", "1px", 1},
      {"font-weight: 700", "700", 1},
      {"font-weight: 750", "", 0},
      {"font-weight: Bold", "bold", 1},
      {"font-family: Arial,serif", "\"Arial,serif\"", 1},
      {"font-family: serif, 'MS Gothic'", "serif \"MS Gothic\"", 2},
      {"font: bold 20px serif", "bold 20px serif", 3},
      {"font: italic 12px/14px monospace, 'a'", "italic 12px 14px monospace \"a\"", 5},
      {"font: menu", "menu", 1},
      {"text-shadow: 1px 1px red, 2px 2px blue", "red 1px 1px blue 2px 2px", 2},
      {"text-shadow: 1px 2px 3px 4px", "", 0},
      {"text-shadow: d, 'x", "d", 1},
      {"text-shadow: \xff", "", 0},
      {"page: auto", "", 0},
      {"cursor: pointer", "", 0},
      {"background: url(a.gif) red no-repeat", "url(a.gif) red no-repeat", 3},
      {"background: url( \"b c.gif\" ) fixed top", "url(b c.gif) fixed center top", 3},
      {"background-image: url()", "url", 1},
      {"counter-reset: a 2, b", "a 2 b 0", 2},
      // kept in 16 bits: 70000 keeps its low bits, numbers beyond the int range stop at the ends
      {"counter-increment: a 70000 b 299999999999999999999999999 c -3000000000 d -2.9", "a 4464 b 32767 c -32768 d -2",
       4},
      {"counter-increment: none", "none", 1},
      {"clip: rect(1px, 2px, auto 4px)", "rect(1px,2px,auto,4px)", 1},
      {"clip: rect(1px, 2px)", "", 0},
      {"content: \"x\" counter(c, disc) counters(d, '.', decimal) attr(title) open-quote",
       "\"x\" counter(c,disc) counter(d,decimal,.) attr(title) open-quote", 5},
      {"quotes: '<' '>' x", "\"<\" \">\"", 2},
      {"text-decoration: underline, overline blink", "underline overline blink", 3},
      {"text-decoration: underline bogus", "underline", 1},
      {"marks: crop cross", "crop", 1},
      {"text-align: 'x'", "\"x\"", 1},
      {"border-spacing: 2px", "2px 2px", 1},
      {"outline-style: inherit", "", 0},
      {"outline: invert hidden", "invert", 1},
      {"vertical-align: -2px", "-2px", 1},
      {"list-style: square inside url(m.png)", "square inside url(m.png)", 3},
      {"z-index: auto", "auto", 1},
      {"display: inline-table", "inline-table", 1},
      {"color: inheritance", "inheritance", 1},
      {"color: 'red'", "", 0},
      {"color /* c */ : /* d */ red", "red", 1},
  };
  // Text and count are compared separately because the text does not show how values are divided:
  // "Arial,serif" without a space is one string value, while serif, 'MS Gothic' makes two, and a
  // clip rectangle with four sides counts as one.
  for (const DeclarationCase& c : cases) {
    int count = 0;
    EXPECT_EQ(Values(c.css, &count), c.values) << c.css;
    EXPECT_EQ(count, c.count) << c.css;
  }
}

// Reads the stored fields directly, since the text output cannot show whether a word became a
// keyword id or stayed a string. Lengths keep the unit they were written in: 1.5in is stored as
// type CSS_T_IN with the number 1.5, not as pixels.
TEST_F(CssTest, ValuesKeepTheirTypesNumbersAndKeywords) {
  css_Declaration* d = css_parseDeclarationList(U(W("margin-left: 1.5in; color: inherit; float: LEFT")));
  // The chain is dereferenced right below, so a failed parse has to stop the test here.
  ASSERT_NE(d, nullptr);
  const auto* v = static_cast<css_Value*>(d->first);
  EXPECT_EQ(d->property, CSS_P_MARGIN_LEFT);
  EXPECT_EQ(v->valueKind, CSS_V_PRIMITIVE);
  EXPECT_EQ(v->prim[0].type, CSS_T_IN);
  EXPECT_DOUBLE_EQ(v->prim[0].number, 1.5);
  auto* next = static_cast<css_Declaration*>(d->next);
  ASSERT_NE(next, nullptr);
  // "inherit" is a value kind of its own, so code that reads prim[0] has to look at valueKind
  // first.
  EXPECT_EQ(static_cast<css_Value*>(next->first)->valueKind, CSS_V_INHERIT);
  next = static_cast<css_Declaration*>(next->next);
  ASSERT_NE(next, nullptr);
  // The word was written LEFT; it is matched without regard to case and kept as an id.
  EXPECT_EQ(static_cast<css_Value*>(next->first)->prim[0].keyword, CSS_K_LEFT);
  css_freeDeclarationChain(d);
}

// "page" gives -1 although CSS_P_PAGE is a valid index of the property table, which is also why
// "page: auto" is dropped in the grammar table above. Unknown names and the empty name give -1 as
// well.
TEST_F(CssTest, PropertyNamesAreFoundWithTheirCaseFoldedAndPageNever) {
  const struct {
    const char* name;
    int id;
  } cases[] = {{"azimuth", CSS_P_AZIMUTH},
               {"Z-INDEX", CSS_P_Z_INDEX},
               {"word-spacing", CSS_P_WORD_SPACING},
               {"color", CSS_P_COLOR},
               {"page", -1},
               {"page-break-inside", CSS_P_PAGE_BREAK_INSIDE},
               {"gap", -1},
               {"-moz-x", -1},
               {"colour", -1},
               {"", -1},
               {"top", CSS_P_TOP},
               {"white-space", CSS_P_WHITE_SPACE}};
  for (const auto& c : cases) EXPECT_EQ(css_lookupProperty(U(W(c.name))), c.id) << c.name;
  // Every other name is found, the ones that sort around "@page" included.
  for (int id = 0; id < CSS_PROPERTY_COUNT; ++id) {
    // The one id whose table entry is not reachable as a property name.
    if (id != CSS_P_PAGE) {
      EXPECT_EQ(css_lookupProperty(U(W(css_propertyTable[id]))), id) << css_propertyTable[id];
    }
  }
  // Ties the keyword enum to the table it indexes: an entry added to only one of them moves the
  // words away from their ids.
  EXPECT_STREQ(css_keywordTable[CSS_K_INHERIT], "inherit");
  // These two pin the numbers themselves, so a keyword inserted ahead of them in the enum fails
  // here even if the table was changed to match.
  EXPECT_EQ(CSS_K_NONE, 121);
  EXPECT_EQ(CSS_K_URL, 194);
}

// Space after the exclamation mark and capitals are accepted. With "!importantx" only the flag is
// lost; the declaration stays, as the sheet table below shows for the same text.
TEST_F(CssTest, ImportantNeedsTheWholeWord) {
  const struct {
    const char* css;
    bool important;
  } cases[] = {{"color: red ! important", true},
               {"color: red !IMPORTANT;", true},
               {"color: red !importantx", false},
               {"color: red", false}};
  for (const auto& c : cases) {
    // Values writes the count through this pointer without a null check, so a variable is passed
    // although the count is not looked at.
    int count = 0;
    bool important = false;
    Values(c.css, &count, &important);
    EXPECT_EQ(important, c.important) << c.css;
  }
}

// A bad declaration costs only itself: the unknown name "bogus" and "width 3px", which has no
// colon, are skipped, and parsing goes on after the next semicolon. The doubled semicolon is
// harmless, and "margin" stays one declaration instead of four.
TEST_F(CssTest, StyleAttributeTextGivesItsValidDeclarationsInOrder) {
  css_Declaration* d = css_parseDeclarationList(U(W("color:red;;margin:2px; bogus: 1; width 3px; top: 1px")));
  std::vector<int> ids;
  for (css_Declaration* x = d; x; x = static_cast<css_Declaration*>(x->next)) ids.push_back(x->property);
  EXPECT_EQ(ids, (std::vector<int>{CSS_P_COLOR, CSS_P_MARGIN, CSS_P_TOP}));
  css_freeDeclarationChain(d);
  // With nothing valid the result is a null chain, not an empty declaration, so callers must
  // expect null; there is nothing to free either.
  EXPECT_EQ(css_parseDeclarationList(U(W("bogus: 1; color: 'x'"))), nullptr);
}

// A style text and the exact text its sheet writes, tabs and newlines included; "" when nothing is
// written for it.
struct SheetCase {
  const char* css;
  const char* text;
};

// Class and id names are lowered but element names keep their case, so "P.Intro" becomes
// "P.intro". A selector list becomes one rule per selector; empty places between commas are passed
// over, but a malformed selector such as "2h" drops the whole rule. Rules with the same selector
// merge, the later width of 3px replacing 2px. An import after a style rule is written without its
// semicolon, in the way unknown at-rules are. The double space after "@media" comes from the media
// text, which starts with a space of its own.
TEST_F(CssTest, SheetsKeepTheirRulesAndWriteThemBack) {
  const SheetCase cases[] = {
      {"p.Big > a:link { color: red }", "p.big > a:link{\n\tcolor : red\n}\n"},
      {"div + P#X.a.b[title] p { color: red; margin: 0 !important }",
       "div + P#x.a.b[title] p{\n\tcolor : red; \n\tmargin : 0 0 0 0 !important\n}\n"},
      {"@import url(a.css) print; p{color:red}", "@import url(a.css) print;\np{\n\tcolor : red\n}\n"},
      {"@import url(a.css) screen, print;", "@import url(a.css) screen, print;\n"},
      {"@import 'b.css';", "@import url(b.css);\n"},
      {"p{} @import url(b.css);", "@import url(b.css)\n"},
      {"<!-- p { color: red } -->", "p{\n\tcolor : red\n}\n"},
      {"@media print { p { color: red } }", "@media  print {\np{\n\tcolor : red\n}\n}\n"},
      {"@media print { p { margin: 0 } }", "@media  print {\np{\n\tmargin : 0 0 0 0\n}\n}\n"},
      {"@media tv, handheld {}", ""},
      {"@media all { @foo x; }", "@media  all {\n@foo x\n}\n"},
      {"@media screen { @media print { p {color:red} } }", "@media  screen {\n@media print { p {color:red} }\n}\n"},
      {"@font-face { font-family: x } @page :first { margin: 1in }", ""},
      {"@foo bar; p { color: red }", "@foo bar\np{\n\tcolor : red\n}\n"},
      {"@charset \"Shift_JIS\"; p{color:red}", "@charset \"Shift_JIS\";\np{\n\tcolor : red\n}\n"},
      {"h1, h2 { color: red }", "h1{\n\tcolor : red\n}\nh2{\n\tcolor : red\n}\n"},
      {"h1, 2h { color: red }", ""},
      {"h1,,, h2 { color: red }", "h1{\n\tcolor : red\n}\nh2{\n\tcolor : red\n}\n"},
      {"p { color: red; bogus: 1; margin: 1px }", "p{\n\tcolor : red; \n\tmargin : 1px 1px 1px 1px\n}\n"},
      {"p { color: red ! important }", "p{\n\tcolor : red !important\n}\n"},
      {"p { color: red !importantx }", "p{\n\tcolor : red\n}\n"},
      {"P.Intro { color: red }", "P.intro{\n\tcolor : red\n}\n"},
      {"a:lang(ja) { color: red }", "a:lang(ja){\n\tcolor : red\n}\n"},
      {"p { bogus: 1 }", ""},
      {"; } p { color: red }", "p{\n\tcolor : red\n}\n"},
      {"p { font-size: 1.5em; width: 2px; height: 50% }",
       "p{\n\tfont-size : 1.5em; \n\twidth : 2px; \n\theight : 50%\n}\n"},
      {"p { width: 2px } p { color: red; width: 3px }", "p{\n\tcolor : red; \n\twidth : 3px\n}\n"},
  };
  for (const SheetCase& c : cases) {
    css_StyleSheet* sheet = Sheet(c.css);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(css_test::SheetText(sheet), c.text) << c.css;
  }
}

// Media names are folded to bits of a mask. HANDHELD matches in capitals and the unknown "foo"
// adds no bit, so the list "tv, HANDHELD, foo" ends as TV | HANDHELD.
TEST_F(CssTest, RulesKeepTheirMediaMasksAndUrls) {
  css_StyleSheet* sheet = Sheet("@import url(a.css) print; @media tv, HANDHELD, foo { p { color: red } }");
  ASSERT_NE(sheet->first, nullptr);
  // The kind is checked before the cast, since static_cast would accept any node and read the
  // wrong fields.
  ASSERT_EQ(sheet->first->kind, CSS_NODE_IMPORT_RULE);
  auto* import = static_cast<css_ImportRule*>(sheet->first);
  EXPECT_EQ(import->media, CSS_MEDIA_PRINT);
  EXPECT_EQ(css_asciiCaseCmp(import->url, "a.css"), 0);
  ASSERT_NE(sheet->last, nullptr);
  ASSERT_EQ(sheet->last->kind, CSS_NODE_MEDIA_RULE);
  EXPECT_EQ(static_cast<css_MediaRule*>(sheet->last)->media, CSS_MEDIA_TV | CSS_MEDIA_HANDHELD);
  // The text begins with a space so that it can be put straight after a url or "@media"; an empty
  // mask gives no text at all.
  EXPECT_EQ(Take(css_mediaText(CSS_MEDIA_ALL)), " all");
  EXPECT_EQ(Take(css_mediaText(0)), "");
}

TEST_F(CssTest, EveryStyleTextOfAPageGoesIntoOneSheet) {
  const std::u16string first = W("p { color: red }");
  const std::u16string second = W("p { color: blue } div { margin: 1px }");
  // A null sheet asks for a new one. The length is counted in characters, and 16 is all of the
  // first text.
  sheet_ = static_cast<css_StyleSheet*>(css_parseStyleText(nullptr, U(first), 16));
  ASSERT_NE(sheet_, nullptr);
  EXPECT_EQ(sheet_->sheetKind, CSS_SHEET_PAGE);
  // A length shorter than the text takes that much only.
  EXPECT_EQ(css_parseStyleText(sheet_, U(second), 17), sheet_);
  EXPECT_EQ(css_test::SheetText(sheet_), "p{\n\tcolor : blue\n}\n");
  // Both texts held a rule for p, so the second changed the first one's colour instead of adding a
  // rule.
  EXPECT_EQ(sheet_->count, 1);
}

// Each text stops or goes wrong in a place where the scanner is waiting for more: inside a string,
// after a backslash, in a function, a comment or an open block. A sheet must still come back,
// whatever could be kept of the text.
TEST_F(CssTest, BrokenTextEndsTheParseWithoutReadingPastIt) {
  const char* cases[] = {
      "p { content: 'abc",
      "p { content: 'ab\\",
      "p { content: \"\\",
      "p[title=\"x",
      "p:lang(",
      "@media print { p {",
      "@import url(",
      "@charset '",
      "p { color: rgb(",
      "/* open",
      "p { clip: rect(1px",
      "a, { color: red }",
      "@foo { { } ",
      "p > { color: red }",
      "#",
      "p { font: 12px/",
      "p { text-shadow: 1px,",
      "p { counter-reset: 3 }",
      "@media",
      "<!--",
      "p { background: url('a') url(b) }",
  };
  for (const char* css : cases) {
    css_StyleSheet* sheet = Sheet(css);
    ASSERT_NE(sheet, nullptr) << css;
    // The text is not compared; writing it walks every rule and value the cut-off input left
    // behind, so a half-built node would be met here.
    css_test::SheetText(sheet);
  }
}

// A primitive holds one number with one unit and converts nothing: asked for the type it was set
// with, it gives the number back, and asked for milliseconds it gives 0.
TEST_F(CssTest, PrimitivesWriteTheirNumbersAndUnits) {
  const struct {
    int type;
    double number;
    const char* text;
  } cases[] = {{CSS_T_EM, 1.5, "1.5em"}, {CSS_T_PX, 2, "2px"},         {CSS_T_PERCENTAGE, 50, "50%"},
               {CSS_T_NUMBER, -3, "-3"}, {CSS_T_KHZ, 0.25, "0.25kHz"}, {CSS_T_GRAD, 100, "100grad"}};
  for (const auto& c : cases) {
    css_Primitive p = {};
    ASSERT_EQ(css_setPrimitiveNumber(&p, c.type, c.number), 0);
    EXPECT_EQ(Take(css_primitiveText(&p)), c.text);
    EXPECT_DOUBLE_EQ(css_getPrimitiveNumber(&p, c.type), c.number);
    EXPECT_EQ(css_getPrimitiveNumber(&p, CSS_T_MS), 0);
  }
  css_Primitive p = {};
  // A string type cannot take a number, and the call reports that with -1.
  EXPECT_EQ(css_setPrimitiveNumber(&p, CSS_T_STRING, 1), -1);
  // Keyword text is turned into an id without regard to case; a word outside the keyword table is
  // refused with -1, as the next call but one shows.
  EXPECT_EQ(css_setPrimitiveText(&p, CSS_T_KEYWORD, css_wideFromAscii("No-Repeat")), 0);
  EXPECT_EQ(p.keyword, CSS_K_NO_REPEAT);
  EXPECT_EQ(css_setPrimitiveText(&p, CSS_T_KEYWORD, css_wideFromAscii("nothing")), -1);
  EXPECT_EQ(css_setPrimitiveText(&p, CSS_T_URI, css_wideFromAscii("x.png")), 0);
  EXPECT_EQ(Take(css_primitiveText(&p)), "url(x.png)");
  // The primitive still holds the url text set above, so it is cleared before it goes out of
  // scope.
  css_clearPrimitive(&p);
}

// The two declarations cover a shadow, which holds several parts, and an rgb colour. The copy is
// freed before the chain, so any storage the two shared would be released twice.
TEST_F(CssTest, ValuesCloneDeeply) {
  css_Declaration* d = css_parseDeclarationList(U(W("text-shadow: red 1px 2px; color: rgb(1,2,3)")));
  ASSERT_NE(d, nullptr);
  for (css_Declaration* x = d; x; x = static_cast<css_Declaration*>(x->next)) {
    auto* v = static_cast<css_Value*>(x->first);
    css_Value* copy = css_cloneValue(v);
    ASSERT_NE(copy, nullptr);
    const std::string before = Take(css_valueText(v));
    EXPECT_EQ(Take(css_valueText(copy)), before);
    css_freeValue(copy);
  }
  css_freeDeclarationChain(d);
}

// Insert and delete return the index they worked on, or -1 with the sheet unchanged. The order
// charset, imports, then other rules is kept by refusing positions that would break it.
TEST_F(CssTest, TheObjectModelInsertsDeletesAndReplacesRules) {
  css_StyleSheet* sheet = Sheet("@import url(a.css); p { color: red }");
  EXPECT_EQ(css_ruleType(sheet->first), CSS_NODE_IMPORT_RULE);
  // Style rules do not stand in the sheet's own list; they are reached through an index node, here
  // the last one.
  EXPECT_EQ(css_ruleType(sheet->last), CSS_NODE_RULE_INDEX);
  // Style rules are not inserted into a sheet; a charset goes first, an import only at 0.
  EXPECT_EQ(css_sheetInsertRule(sheet, U(W("div { color: red }")), 0), -1);
  EXPECT_EQ(css_sheetInsertRule(sheet, U(W("@import url(c.css);")), 1), -1);
  EXPECT_EQ(css_sheetInsertRule(sheet, U(W("@charset 'x';")), 0), 0);
  // The sheet now has three rules, so 3 is the end position; a charset is refused there too.
  EXPECT_EQ(css_sheetInsertRule(sheet, U(W("@charset 'y';")), 3), -1);
  EXPECT_EQ(css_importCount(sheet), 1);
  EXPECT_EQ(css_asciiCaseCmp(css_importItem(sheet, 0)->url, "a.css"), 0);
  // Replaces the rule's content in place, and its string is written with double quotes whichever
  // kind was read.
  EXPECT_EQ(css_setRuleText(static_cast<css_Rule*>(sheet->first), U(W("@charset 'z';"))), 0);
  EXPECT_EQ(css_test::SheetText(sheet), "@charset \"z\";\n@import url(a.css);\np{\n\tcolor : red\n}\n");
  EXPECT_EQ(css_sheetDeleteRule(sheet, 1), 1);
  EXPECT_EQ(css_sheetDeleteRule(sheet, 5), -1);
  // While the flag is set, even calls with a valid index are refused.
  sheet->readOnly = 1;
  EXPECT_EQ(css_sheetDeleteRule(sheet, 0), -1);
  EXPECT_EQ(css_sheetInsertRule(sheet, U(W("@import url(c.css);")), 0), -1);
  sheet->readOnly = 0;

  sheet = Sheet("@media print { p { color: red } }");
  auto* media = static_cast<css_MediaRule*>(sheet->first);
  ASSERT_EQ(media->kind, CSS_NODE_MEDIA_RULE);
  // The unknown rule is taken and goes in front of p, whereas the @page rule after it is refused
  // inside a media block.
  EXPECT_EQ(css_mediaInsertRule(media, U(W("@foo bar;")), 0), 0);
  EXPECT_EQ(css_mediaInsertRule(media, U(W("@page { }")), 0), -1);
  EXPECT_EQ(css_test::SheetText(sheet), "@media  print {\n@foo bar\np{\n\tcolor : red\n}\n}\n");
  EXPECT_EQ(css_mediaDeleteRule(media, 0), 0);
  EXPECT_EQ(css_mediaDeleteRule(media, 3), -1);
  // Takes the address of the mask and replaces it, so the next text shows both names instead of
  // print alone.
  css_setMediaText(&media->media, U(W("screen, print")));
  EXPECT_EQ(css_test::SheetText(sheet), "@media  screen, print {\np{\n\tcolor : red\n}\n}\n");
}

// Property names are compared without regard to case. The count and the item index run over
// declarations, not values, so margin with its four values is item 1 of 2.
TEST_F(CssTest, DeclarationChainsAreReadAndChangedByPropertyName) {
  css_Declaration* d = css_parseDeclarationList(U(W("color: red !important; margin: 1px 2px")));
  EXPECT_EQ(css_declarationCount(d), 2);
  EXPECT_STREQ(css_declarationItem(d, 1), "margin");
  EXPECT_EQ(css_declarationItem(d, 2), nullptr);
  EXPECT_STREQ(css_propertyPriority(d, U(W("COLOR"))), "important");
  EXPECT_EQ(css_propertyPriority(d, U(W("margin"))), nullptr);
  EXPECT_EQ(Take(css_propertyValueText(d, U(W("Margin")))), "1px 2px 1px 2px");
  // Writes the one declaration it is given and does not follow the chain: margin is missing from
  // the text.
  EXPECT_EQ(Take(css_declarationText(d)), "color : red !important");
  // Takes the address of the chain's head, because color is the first declaration and removing it
  // makes margin the new head. The returned text leaves out the priority; a name that is absent
  // gives null.
  EXPECT_EQ(Take(css_removeProperty(&d, U(W("color")))), "red");
  EXPECT_EQ(css_declarationCount(d), 1);
  EXPECT_EQ(css_removeProperty(&d, U(W("color"))), nullptr);
  css_freeDeclarationChain(d);
}

// Selectors with an ancestor or an attribute test are left out, and so is the print-only block,
// while "screen, print" counts. Each description gets the declarations of its closest rule alone:
// with id a the result is width, without the color of the plain p rule.
TEST_F(CssTest, TheMediaAwareWalkCollectsSimpleRulesForScreenMedia) {
  css_StyleSheet* sheet = Sheet(
      "p { color: red } p.x { margin: 1px } div p { top: 1px } p[t] { left: 1px } "
      "@media print { p { height: 1px } } @media screen, print { P#A { width: 1px } }");
  // The table below stores pointers into these strings, so they are named variables that outlive
  // it and not temporaries.
  const std::u16string p = W("p"), a = W("a"), x = W("X");
  const struct {
    const uint16_t* id;
    const uint16_t* klass;
    std::vector<int> properties;
  } cases[] = {{nullptr, nullptr, {CSS_P_COLOR}}, {U(a), nullptr, {CSS_P_WIDTH}}, {nullptr, U(x), {CSS_P_MARGIN}}};
  for (const auto& c : cases) {
    const css_ElementDescription e{U(p), c.id, c.klass, nullptr};
    css_Declaration* list = css_collectDeclarations(sheet, &e);
    std::vector<int> got;
    for (css_Declaration* d = list; d; d = static_cast<css_Declaration*>(d->next)) got.push_back(d->property);
    EXPECT_EQ(got, c.properties);
    // The same sheet is searched again for the next case, so freeing a collected list must leave
    // the sheet's own declarations intact.
    css_freeCollected(list);
  }
  // The mask of the sheet is tested as well: once it names print alone, even the plain p rule
  // gives nothing and the list is null.
  sheet->media = CSS_MEDIA_PRINT;
  const css_ElementDescription e{U(p), nullptr, nullptr, nullptr};
  EXPECT_EQ(css_collectDeclarations(sheet, &e), nullptr);
}

}  // namespace
