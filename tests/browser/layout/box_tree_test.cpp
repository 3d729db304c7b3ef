// The box tree of pages of our own: golden dumps of a small corpus, the same tree whether a page is
// parsed at once or in two halves, the element table's lookup, and the builders' edge cases (FONT
// SIZE, HR, PRE, BASE, META, content outside a table's cells, links, LEGEND), plus the tree links.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/host/base/HstHistory.h"
#include "browser/layout/LoBuild.h"
#include "browser/layout/LoLayout.h"
#include "browser/loader/dom/DomApi.h"
#include "tests/browser/layout/BoxPageFixture.h"

namespace {

using lo_test::BoxPageTest;
using lo_test::DumpBoxes;

const char* const kCorpus[] = {"text", "table", "tables", "pre", "head", "forms", "japanese", "frameset"};

std::string PagePath(const std::string& name) {
  return std::string(QUJ_SOURCE_DIR) + "/tests/browser/layout/pages/" + name + ".html";
}

// The boxes of one element kind, in document order.
std::vector<lo_Box*> Boxes(lo_Box* root, int elementId) {
  std::vector<lo_Box*> out;
  lo_test::CollectBoxes(root, elementId, out);
  return out;
}

std::vector<std::string> Texts(lo_Box* root) {
  std::vector<std::string> out;
  for (lo_Box* b : Boxes(root, LO_EL_TEXT)) out.emplace_back(lo_textData(b)->text);
  return out;
}

// The dump of a laid-out tree without the geometry of OPTION boxes, which layout does not place (they
// keep the width their builder preset).
std::string LaidOutBoxes(lo_Box* root) {
  std::string out, line;
  for (char c : DumpBoxes(root)) {
    line += c;
    if (c != '\n') continue;
    const size_t option = line.find(" PLAIN OPTION ");
    out += option == std::string::npos ? line : line.substr(0, option + 13) + "\n";
    line.clear();
  }
  return out;
}

TEST_F(BoxPageTest, CorpusPagesGiveTheirGoldenTrees) {
  for (const char* name : kCorpus) {
    Restart();
    lo_Box* root = Build(ReadFile(PagePath(name)));
    ASSERT_NE(root, nullptr) << name;
    lo_layoutDocument(root);
    const std::string dump = DumpBoxes(root);
    ExpectGolden(dump, std::string(name) + ".boxes");
    lo_layoutDocument(root);  // the pieces of the first layout are joined and split the same way again
    EXPECT_EQ(DumpBoxes(root), dump) << name;
  }
}

// The geometry that builders preset (a block's width from its parent's) is the layout pass's to settle:
// a BODY whose attributes arrive after its first children were built presets other widths, so the
// trees are compared as built without geometry, and with it once laid out.
TEST_F(BoxPageTest, APageParsedInTwoHalvesGivesTheTreeOfOneParse) {
  for (const char* name : kCorpus) {
    const std::string html = ReadFile(PagePath(name));
    Restart();
    lo_Box* root = Build(html);
    const std::string whole = lo_test::DumpStructure(root);
    lo_layoutDocument(root);
    const std::string laidOut = DumpBoxes(root);
    for (size_t cut = 1; cut < html.size(); cut += 3) {
      Restart();
      root = BuildInTwo(html, cut);
      ASSERT_EQ(lo_test::DumpStructure(root), whole) << name << " cut at " << cut;
      lo_layoutDocument(root);
      ASSERT_EQ(DumpBoxes(root), laidOut) << name << " cut at " << cut;
    }
  }
}

// The layout task lays a page out while it is still loading, at whatever byte the network has reached;
// the page must end as the page laid out once, whatever those layouts met (a paragraph built but not
// yet given its text looks empty for a while).
TEST_F(BoxPageTest, APageLaidOutWhileItLoadsEndsAsThePageLaidOutAtOnce) {
  std::vector<std::string> pages;
  for (const char* name : kCorpus) pages.push_back(ReadFile(PagePath(name)));
  // Empty blocks whose margins collapse, one with unequal margins, beside blocks that only look empty
  // until their text arrives.
  pages.push_back(
      "<body><p>one</p><div style='margin: 4px 10px 12px'></div><p></p><h1>two</h1>"
      "<blockquote><p>three</p></blockquote><div style='margin-top: 3px; margin-bottom: 9px'></div><p>four</p>");
  for (const std::string& html : pages) {
    Restart();
    lo_Box* root = Build(html);
    ASSERT_NE(root, nullptr);
    lo_layoutDocument(root);
    const std::string once = LaidOutBoxes(root);
    lo_layoutDocument(root);  // and again, as a picture arriving lays it out again
    ASSERT_EQ(LaidOutBoxes(root), once) << html;
    for (size_t cut = 1; cut < html.size(); cut += 2) {
      Restart();
      Feed(html.substr(0, cut), PS_DOM_FIRST_DATA);
      if (lo_Box* partial = lo_buildBoxes(box_.page(), 0)) lo_layoutDocument(partial);
      Feed(html.substr(cut), PS_DOM_MORE_DATA);
      Feed("", PS_DOM_END_DATA);
      root = lo_buildBoxes(box_.page(), 1);
      ASSERT_NE(root, nullptr);
      lo_layoutDocument(root);
      ASSERT_EQ(LaidOutBoxes(root), once) << html << "\ncut at " << cut;
    }
  }
}

TEST_F(BoxPageTest, TheLastNodeOfAPartialRunWaitsForTheNextRun) {
  Feed("<html><body><p>one</p><p>tw", PS_DOM_FIRST_DATA);
  lo_Box* root = lo_buildBoxes(box_.page(), 0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Texts(root), (std::vector<std::string>{"one"}));
  Feed("o</p></body></html>", PS_DOM_MORE_DATA);
  Feed("", PS_DOM_END_DATA);
  lo_buildBoxes(box_.page(), 1);
  EXPECT_EQ(Texts(root), (std::vector<std::string>{"one", "two"}));
}

TEST(ElementTable, NamesMatchInAnyCaseAndUnknownNamesTakeTheTextBuilder) {
  const std::u16string forms[] = {u"table", u"Table", u"TABLE", u"tAbLe"};
  const lo_Builder table = lo_findBuilder(reinterpret_cast<const uint16_t*>(forms[2].data()), 5);
  EXPECT_NE(table, lo_buildText);
  for (const std::u16string& f : forms)
    EXPECT_EQ(lo_findBuilder(reinterpret_cast<const uint16_t*>(f.data()), uint32_t(f.size())), table);
  for (const std::u16string& other : {std::u16string(u"tables"), std::u16string(u"tabl"), std::u16string(u"blink2"),
                                      std::u16string(u"#text"), std::u16string()})
    EXPECT_EQ(lo_findBuilder(reinterpret_cast<const uint16_t*>(other.data()), uint32_t(other.size())), lo_buildText);
  // Every entry finds itself: the table is sorted.
  for (const char* name : {"A", "ABBR", "BODY", "H1", "H6", "LEGEND", "S", "STRIKE", "XMP", "VAR"}) {
    std::u16string n(name, name + std::strlen(name));
    EXPECT_NE(lo_findBuilder(reinterpret_cast<const uint16_t*>(n.data()), uint32_t(n.size())), lo_buildText) << name;
  }
}

TEST_F(BoxPageTest, FontSizeAddsSubtractsAndClamps) {
  const struct {
    const char* html;
    int size;
  } cases[] = {
      {"<font size=+2>x</font>", 4}, {"<big><big><big><font size=+2>x</font></big></big></big>", 6},  // 5 + 2 clamped
      {"<font size=9>x</font>", 6},  {"<font size=0>x</font>", 0},
      {"<font size=1>x</font>", 0},  {"<font size=-1>x</font>", 1},
      {"<font size=-9>x</font>", 0}, {"<font size=big>x</font>", 2},
      {"<font size=+0>x</font>", 2},
  };
  for (const auto& c : cases) {
    Restart();
    const std::vector<lo_Box*> fonts = BuildAndFind(std::string("<body>") + c.html + "</body>", LO_EL_FONT);
    ASSERT_EQ(fonts.size(), 1u) << c.html;
    EXPECT_EQ(fonts[0]->style->fontSize, c.size) << c.html;
    EXPECT_EQ(fonts[0]->style->font, lo_styleFont(0, c.size)) << c.html;
  }
}

TEST_F(BoxPageTest, RulesTakeTheirSizeShadeAndAlignment) {
  const std::vector<lo_Box*> rules = BuildAndFind(
      "<body><hr><hr noshade size=8><hr size=1><hr size=-4 width=50%><hr size=300 width=120 align=left>"
      "<div align=right><hr></div></body>",
      LO_EL_HR);
  ASSERT_EQ(rules.size(), 6u);
  const struct {
    int height, top, right, bottom, left, align;
    uint32_t units;
    int width;
  } expected[] = {
      {2, 1, 1, 1, 1, CSS_ALIGN_CENTER, CSS_HEIGHT_PX, 0},
      {8, 8, 0, 0, 0, CSS_ALIGN_CENTER, CSS_HEIGHT_PX, 0},
      {1, 1, 1, 0, 1, CSS_ALIGN_CENTER, CSS_HEIGHT_PX, 0},  // under 2 pixels: the bottom keeps the cascade's 0
      {2, 1, 1, 1, 1, CSS_ALIGN_CENTER, CSS_HEIGHT_PX | CSS_WIDTH_PERCENT, 50},
      {100, 1, 1, 1, 1, CSS_ALIGN_LEFT, CSS_HEIGHT_PX | CSS_WIDTH_PX, 120},
      {2, 1, 1, 1, 1, CSS_ALIGN_RIGHT, CSS_HEIGHT_PX, 0},
  };
  for (size_t i = 0; i < rules.size(); ++i) {
    const css_Style* s = rules[i]->style;
    const auto& e = expected[i];
    EXPECT_EQ(rules[i]->kind, LO_BOX_RULE);
    EXPECT_EQ(s->height, e.height) << i;
    EXPECT_EQ(s->borderWidth[CSS_SIDE_TOP], e.top) << i;
    EXPECT_EQ(s->borderWidth[CSS_SIDE_RIGHT], e.right) << i;
    EXPECT_EQ(s->borderWidth[CSS_SIDE_BOTTOM], e.bottom) << i;
    EXPECT_EQ(s->borderWidth[CSS_SIDE_LEFT], e.left) << i;
    EXPECT_EQ(s->borderStyle[CSS_SIDE_TOP], CSS_BORDER_SOLID) << i;
    EXPECT_EQ(s->textAlign, e.align) << i;
    EXPECT_EQ(s->sizeUnits, e.units) << i;
    EXPECT_EQ(s->width, e.width) << i;
    EXPECT_EQ(s->margin[CSS_SIDE_TOP], 4) << i;
  }
  EXPECT_EQ(rules[0]->style->borderColor[CSS_SIDE_TOP], 0xAAAAAAu);
  EXPECT_EQ(rules[0]->style->borderColor[CSS_SIDE_BOTTOM], 0xEEEEEEu);
}

TEST_F(BoxPageTest, PreKeepsLinesTabsAndBlankLines) {
  const std::vector<lo_Box*> pre = BuildAndFind(
      "<body><pre>\r\na\tb\r\n\r\nc\x01"
      "d\re</pre></body>",
      LO_EL_PRE);
  ASSERT_EQ(pre.size(), 1u);
  std::string shape;
  for (lo_Box* b = pre[0]->child; b; b = b->next)
    shape += b->elementId == LO_EL_BR ? std::string("|") : std::string("[") + lo_textData(b)->text + "]";
  // The first CR LF shows no empty line, a blank line still breaks, a tab is 8 spaces, control bytes go.
  EXPECT_EQ(shape, "[a        b]||[cd]|[e]");
  // The runs share the first run's style.
  const std::vector<lo_Box*> runs = Boxes(pre[0], LO_EL_TEXT);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1]->style, runs[0]->style);
  EXPECT_EQ(runs[2]->style, runs[0]->style);
}

TEST_F(BoxPageTest, TextRunsShareTheStyleOfTheirInlineParentOrThePreviousRun) {
  lo_Box* root = Build("<body><div>one <span>two</span> three</div><p>four</p></body>");
  ASSERT_NE(root, nullptr);
  const std::vector<lo_Box*> runs = Boxes(root, LO_EL_TEXT);
  ASSERT_EQ(runs.size(), 4u);
  const lo_Box* span = Boxes(root, LO_EL_SPAN).at(0);
  EXPECT_EQ(runs[1]->style, span->style);
  EXPECT_EQ(runs[2]->style, runs[0]->style);  // after the SPAN: the block's earlier run
  EXPECT_NE(runs[0]->style, runs[0]->parent->style);
  EXPECT_EQ(runs[0]->style->borderWidth[CSS_SIDE_TOP], 0);
  EXPECT_NE(runs[3]->style, runs[0]->style);
}

TEST_F(BoxPageTest, BaseReplacesTheBaseUrlOnlyWithSchemeAndHost) {
  const struct {
    const char* base;
    const char* expected;
  } cases[] = {
      {"http://other.example/x/", "http://other.example/x/"},
      {"/relative/", kUrl},
      {"other.example/x/", kUrl},
      {"", kUrl},
  };
  for (const auto& c : cases) {
    Restart();
    lo_Box* root = Build(std::string("<head><base href=\"") + c.base + "\"></head><body>x</body>");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(lo_docData(root)->baseURL, c.expected) << c.base;
  }
}

TEST_F(BoxPageTest, MetaRefreshTakesTheFirstValidRefresh) {
  const struct {
    const char* metas;
    const char* url;  // NULL: no refresh
  } cases[] = {
      {"<meta http-equiv=refresh content=5>", kUrl},
      {"<meta http-equiv=REFRESH content=\"2.5;url = 'next.html'\">", "http://island.example/dir/next.html"},
      {"<meta http-equiv=refresh content=\"0; URL='/top\">", "http://island.example/top"},  // no closing quote
      {"<meta http-equiv=refresh content=\" 5\">", nullptr},
      {"<meta http-equiv=refresh content=\"5x\">", nullptr},
      {"<meta http-equiv=expires content=5>", nullptr},
      {"<meta http-equiv=refresh>", nullptr},
      {"<meta http-equiv=refresh content=\"1;URL=a.html\"><meta http-equiv=refresh content=\"1;URL=b.html\">",
       "http://island.example/dir/a.html"},
      {"<meta http-equiv=refresh content=\"99999999999;url=big.html\">", "http://island.example/dir/big.html"},
  };
  for (const auto& c : cases) {
    Restart();
    lo_Box* root = Build(std::string("<head>") + c.metas + "</head><body>x</body>");
    ASSERT_NE(root, nullptr);
    const char* got = lo_docData(root)->refreshURL;
    if (!c.url)
      EXPECT_EQ(got, nullptr) << c.metas;
    else
      EXPECT_STREQ(got, c.url) << c.metas;
  }
}

TEST_F(BoxPageTest, ContentOutsideTheCellsOfATableShowsBeforeTheTable) {
  lo_Box* root = Build("<body><table><tr>stray<td>cell</td></tr></table></body>");
  ASSERT_NE(root, nullptr);
  const std::vector<lo_Box*> wraps = Boxes(root, LO_EL_TABLEWRAP);
  ASSERT_EQ(wraps.size(), 1u);
  lo_Box* stray = wraps[0]->prev;
  ASSERT_NE(stray, nullptr);
  ASSERT_EQ(stray->kind, LO_BOX_TEXT);
  EXPECT_STREQ(lo_textData(stray)->text, "stray");
  const std::vector<lo_Box*> cells = Boxes(root, LO_EL_TD);
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_STREQ(lo_textData(cells[0]->child)->text, "cell");
  EXPECT_EQ(wraps[0]->child->kind, LO_BOX_TABLE);
  EXPECT_TRUE(wraps[0]->child->flags & LO_BOXF_DIRTY);
}

TEST_F(BoxPageTest, LinksTakeTheLinkColourUnderlineAndFocusColourSwitch) {
  lo_Box* root = Build(
      "<body link=#00ff00><a href=\"a.html\">a</a><a name=x>b</a><a href=b.html focuscolor=#000000>c</a>"
      "<button><a href=c.html>d</a></button></body>");
  ASSERT_NE(root, nullptr);
  const std::vector<lo_Box*> links = Boxes(root, LO_EL_A);
  ASSERT_EQ(links.size(), 3u);  // none inside the BUTTON
  EXPECT_EQ(links[0]->style->color, 0x00FF00u);
  EXPECT_EQ(links[0]->style->borderColor[CSS_SIDE_LEFT], 0x00FF00u);
  EXPECT_TRUE(links[0]->style->textDecoration & CSS_DECO_UNDERLINE);
  EXPECT_EQ(links[1]->style->color, 0u);
  EXPECT_FALSE(links[1]->style->textDecoration & CSS_DECO_UNDERLINE);
  EXPECT_EQ(links[2]->style->noFocusColor, 1);
  EXPECT_EQ(links[2]->style->focusColor, 0u);
  EXPECT_EQ(links[0]->style->noFocusColor, 0);
}

TEST_F(BoxPageTest, ALegendIsPlacedOnItsFieldsetOnce) {
  const std::string html = "<body><fieldset><legend>Title</legend>inside</fieldset></body>";
  lo_Box* root = Build(html);
  ASSERT_NE(root, nullptr);
  lo_Box* legend = Boxes(root, LO_EL_LEGEND).at(0);
  lo_Box* fieldset = Boxes(root, LO_EL_FIELDSET).at(0);
  const int legendX = legend->x, legendY = legend->y, fieldsetY = fieldset->y;
  EXPECT_EQ(legendX, 8);
  EXPECT_TRUE(legend->style->bgSet);
  // A second close of the same element (as the walk does after an unfinished run) moves nothing.
  lo_closeNodeBox(legend->node);
  EXPECT_EQ(legend->x, legendX);
  EXPECT_EQ(legend->y, legendY);
  EXPECT_EQ(fieldset->y, fieldsetY);
}

// A legend holding an element followed by more text is walked once through its boxes (the walk used
// to go back down into the element it had climbed out of, for ever).
TEST_F(BoxPageTest, ALegendWithNestedElementsIsWalkedOnce) {
  lo_Box* root = Build("<body><fieldset><legend><b><i>x</i>y</b>z</legend>in</fieldset></body>");
  ASSERT_NE(root, nullptr);
  lo_Box* legend = Boxes(root, LO_EL_LEGEND).at(0);
  EXPECT_EQ(legend->x, 8);
  EXPECT_TRUE(legend->style->bgSet);
}

TEST_F(BoxPageTest, HeadingsChangeSizeAndMarginsButNotTheFace) {
  lo_Box* root = Build("<body><h1>a</h1><h3>b</h3><h6>c</h6><p>d</p><blockquote>e</blockquote></body>");
  ASSERT_NE(root, nullptr);
  const struct {
    int element, size, top, left;
  } cases[] = {{LO_EL_H1, 5, 16, 0},
               {LO_EL_H3, 3, 16, 0},
               {LO_EL_H6, 0, 16, 0},
               {LO_EL_P, 2, 16, 0},
               {LO_EL_BLOCKQUOTE, 2, 16, 32}};
  for (const auto& c : cases) {
    const lo_Box* b = Boxes(root, c.element).at(0);
    EXPECT_EQ(b->style->fontSize, c.size) << c.element;
    EXPECT_EQ(b->style->fontStyle, 0) << c.element;
    EXPECT_EQ(b->style->margin[CSS_SIDE_TOP], c.top) << c.element;
    EXPECT_EQ(b->style->margin[CSS_SIDE_BOTTOM], c.top) << c.element;
    EXPECT_EQ(b->style->margin[CSS_SIDE_LEFT], c.left) << c.element;
  }
}

// The loader gives a page's node a new document (a page rebuilt, a new load, a redirect) while the
// layout still has boxes made of the old one's nodes: the old document stays until those boxes are
// freed, which reads them, and goes with the document box.
TEST_F(BoxPageTest, ADocumentDroppedWhileItsBoxesLiveGoesWithTheirDocumentBox) {
  lo_Box* root = Build("<body><p>a <b>b</b></p><form><input name=x><select><option>o</select></form></body>");
  ASSERT_NE(root, nullptr);
  auto* old = static_cast<dom_Node*>(HST_getDocument(box_.page()));
  Feed("<body><p>next</p></body>", PS_DOM_FIRST_DATA);
  ASSERT_NE(HST_getDocument(box_.page()), old);
  EXPECT_EQ(root->node, old);
  EXPECT_GT(E_blockPayload(nullptr, old), 0) << "the boxes still read it";
  lo_freeBox(root);
  EXPECT_EQ(E_blockPayload(nullptr, old), 0) << "gone with its boxes";
  // The new document is shown as any other.
  lo_Box* next = lo_buildBoxes(box_.page(), 1);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->node, HST_getDocument(box_.page()));
}

// Tree links without a page: inserting, unlinking and freeing subtrees.
class BoxLinksTest : public BoxPageTest {
 protected:
  lo_Box* Make(lo_Box* parent, int16_t element) {
    lo_Box* b = lo_newBox(nullptr, 1);
    b->elementId = element;
    if (parent) lo_appendBox(b, parent, parent->child ? Last(parent) : nullptr);
    return b;
  }
  static lo_Box* Last(lo_Box* parent) {
    lo_Box* c = parent->child;
    while (c->next) c = c->next;
    return c;
  }
};

TEST_F(BoxLinksTest, InsertingAsFirstChildKeepsBothDirectionsLinked) {
  lo_Box* root = Make(nullptr, LO_EL_DIV);
  lo_Box* old = Make(root, LO_EL_P);
  lo_Box* first = lo_newBox(nullptr, 0);
  lo_insertBox(first, root, nullptr);
  EXPECT_EQ(root->child, first);
  EXPECT_EQ(first->next, old);
  EXPECT_EQ(old->prev, first);
  lo_Box* middle = lo_newBox(nullptr, 0);
  lo_insertBox(middle, root, first);
  EXPECT_EQ(first->next, middle);
  EXPECT_EQ(middle->next, old);
  EXPECT_EQ(old->prev, middle);
  lo_unlinkBox(middle);
  EXPECT_EQ(first->next, old);
  EXPECT_EQ(old->prev, first);
  lo_insertBox(middle, nullptr, nullptr);  // no parent: nothing
  EXPECT_EQ(middle->parent, nullptr);
  lo_freeBox(middle);
  lo_freeBox(root);  // with its children
}

TEST_F(BoxLinksTest, FreeingAChildlessSubtreeLeavesItsSiblingsAlone) {
  lo_Box* root = Make(nullptr, LO_EL_DIV);
  lo_Box* a = Make(root, LO_EL_P);
  lo_Box* b = Make(root, LO_EL_P);
  Make(b, LO_EL_SPAN);
  lo_freeBoxTree(a, 0);  // no children: nothing is freed, a's siblings stay
  EXPECT_EQ(root->child, a);
  EXPECT_EQ(a->next, b);
  ASSERT_NE(b->child, nullptr);
  lo_freeBoxTree(b, 0);
  EXPECT_EQ(b->child, nullptr);
  EXPECT_EQ(a->next, b);
  lo_freeBox(root);
}

// Box lists: the entries of the boxes in order, both ways.
std::vector<lo_Box*> Entries(const lo_BoxList& list) {
  std::vector<lo_Box*> out;
  const lo_BoxEntry* prev = nullptr;
  for (const lo_BoxEntry* e = list.first; e; prev = e, e = e->next) {
    EXPECT_EQ(e->prev, prev);
    out.push_back(e->box);
  }
  EXPECT_EQ(list.last, prev);
  EXPECT_EQ(list.count, int(out.size()));
  return out;
}

TEST_F(BoxLinksTest, BoxListsCutDropAndCopyKeepTheirLinks) {
  lo_Box* root = Make(nullptr, LO_EL_DIV);
  lo_Box* b[4] = {Make(root, LO_EL_P), Make(root, LO_EL_P), Make(root, LO_EL_P), Make(root, LO_EL_P)};
  lo_Box* absent = Make(root, LO_EL_SPAN);
  const struct {
    int cutAt;  // -1: a box not on the list
    size_t kept;
  } kCases[] = {{0, 0}, {1, 1}, {3, 3}, {-1, 3}};
  for (const auto& c : kCases) {
    lo_BoxList list{};
    for (lo_Box* x : b) ASSERT_TRUE(lo_boxListAppend(&list, x));
    ASSERT_TRUE(lo_boxListAppend(&list, b[1]));  // a box held twice is cut at its first entry
    lo_BoxList cut{};
    lo_boxListCutFrom(&list, c.cutAt < 0 ? absent : b[c.cutAt], &cut.first, &cut.last);
    const std::vector<lo_Box*> kept = Entries(list);
    if (c.cutAt < 0) {
      EXPECT_EQ(cut.first, nullptr);
      EXPECT_EQ(cut.last, nullptr);
      EXPECT_EQ(kept.size(), 5u);
    } else {
      EXPECT_EQ(kept, std::vector<lo_Box*>(b, b + c.kept)) << c.cutAt;
      for (const lo_BoxEntry* e = cut.first; e; e = e->next) ++cut.count;
      std::vector<lo_Box*> rest(b + c.cutAt, b + 4);
      rest.push_back(b[1]);
      EXPECT_EQ(Entries(cut), rest) << c.cutAt;
    }
    lo_boxListClear(&cut);
    lo_boxListClear(&list);
  }

  lo_BoxList list{}, copy{};
  for (lo_Box* x : b) ASSERT_TRUE(lo_boxListAppend(&list, x));
  ASSERT_TRUE(lo_boxListAppend(&copy, absent));
  ASSERT_TRUE(lo_boxListCopy(&copy, &list));  // what the copy held goes
  EXPECT_EQ(Entries(copy), std::vector<lo_Box*>(b, b + 4));
  lo_boxListDropLast(&list);
  lo_boxListDropLast(&list);
  EXPECT_EQ(Entries(list), std::vector<lo_Box*>(b, b + 2));
  lo_boxListDropLast(&list);
  lo_boxListDropLast(&list);
  lo_boxListDropLast(&list);  // empty: nothing
  EXPECT_TRUE(Entries(list).empty());
  EXPECT_EQ(list.first, nullptr);
  lo_boxListClear(&copy);
  lo_freeBox(root);
}

TEST_F(BoxLinksTest, MovingChildrenLeavesTheBoxAndASelectsOptions) {
  lo_Box* root = Make(nullptr, LO_EL_DIV);
  lo_Box* cell = Make(root, LO_EL_TD);
  lo_Box* p = Make(cell, LO_EL_P);
  lo_Box* span = Make(p, LO_EL_SPAN);
  lo_Box* select = Make(cell, LO_EL_SELECT);
  lo_Box* option = Make(select, LO_EL_OPTION);
  lo_moveChildren(cell, 3, 7);
  EXPECT_EQ(cell->x, 0);
  EXPECT_EQ(cell->y, 0);
  for (lo_Box* moved : {p, span, select}) {
    EXPECT_EQ(moved->x, 3);
    EXPECT_EQ(moved->y, 7);
  }
  EXPECT_EQ(option->x, 0);
  EXPECT_EQ(option->y, 0);
  lo_moveBox(cell, 1, 1);
  EXPECT_EQ(cell->x, 1);
  EXPECT_EQ(span->y, 8);
  EXPECT_EQ(option->y, 0);
  lo_freeBox(root);
}

}  // namespace
