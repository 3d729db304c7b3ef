// Lists: OL numbering (START, VALUE, what follows a VALUE), the marker texts of every numeral kind,
// bullet kinds by nesting and TYPE, items outside lists, and where layout puts a marker.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "browser/host/os/EMem.h"
#include "browser/layout/LoLayout.h"
#include "browser/layout/LoList.h"
#include "tests/browser/layout/BoxPageFixture.h"

namespace {

using lo_test::BoxPageTest;

class ListTest : public BoxPageTest {
 protected:
  // Each item's marker: its text, or "disc", "circle" or "square" for a bullet.
  std::vector<std::string> Markers(const std::string& html) {
    std::vector<std::string> out;
    for (lo_Box* item : BuildAndFind(html, LO_EL_LI)) {
      lo_Box* m = item->child;
      if (!m || m->elementId != LO_EL_MARKER) {
        out.push_back("(none)");
      } else if (m->kind == LO_BOX_TEXT) {
        out.push_back(lo_textData(m)->text);
      } else {
        static const char* const kNames[] = {"disc", "circle", "square"};
        out.push_back(kNames[static_cast<lo_BulletData*>(m->data)->picture]);
      }
    }
    return out;
  }
};

std::string Text(int number, int kind) {
  char* t = lo_markerText(number, kind);
  std::string s = t ? t : "(null)";
  E_free(nullptr, t);
  return s;
}

TEST_F(ListTest, MarkerTextsOfEveryNumeral) {
  const struct {
    int number, kind;
    const char* text;
  } kCases[] = {
      {1, LO_MARKER_DECIMAL, "1."},
      {42, LO_MARKER_NOT_GIVEN, "42."},
      {1, LO_MARKER_UPPER_ALPHA, "A."},
      {26, LO_MARKER_UPPER_ALPHA, "Z."},
      {27, LO_MARKER_UPPER_ALPHA, "AA."},
      {52, LO_MARKER_LOWER_ALPHA, "az."},
      {702, LO_MARKER_UPPER_ALPHA, "ZZ."},
      {703, LO_MARKER_LOWER_ALPHA, "aaa."},
      {4, LO_MARKER_UPPER_ROMAN, "IV."},
      {9, LO_MARKER_LOWER_ROMAN, "ix."},
      {1994, LO_MARKER_UPPER_ROMAN, "MCMXCIV."},
      {3999, LO_MARKER_UPPER_ROMAN, "MMMCMXCIX."},
      {4000, LO_MARKER_UPPER_ROMAN, "4000."},
      {2147483647, LO_MARKER_UPPER_ALPHA, "FXSHRXW."},
  };
  for (const auto& c : kCases) EXPECT_EQ(Text(c.number, c.kind), c.text) << c.number << " kind " << c.kind;
}

TEST_F(ListTest, OrderedListsNumberFromStartAndValue) {
  const struct {
    const char* html;
    std::vector<std::string> markers;
  } kCases[] = {
      {"<ol start=5><li>a<li>b<li>c</ol>", {"5.", "6.", "7."}},
      {"<ol start=5><li>a<li value=10>b<li>c<li>d</ol>", {"5.", "10.", "11.", "12."}},
      {"<ol start=0><li>a<li>b</ol>", {"1.", "2."}},
      {"<ol start=-3><li>a</ol>", {"1."}},
      {"<ol type=i><li>a<li>b<li>c</ol>", {"i.", "ii.", "iii."}},
      {"<ol type=A><li>a<li type=I value=1994>b<li>c</ol>", {"A.", "MCMXCIV.", "BXS."}},
      {"<ol type=disc><li>a</ol>", {"1."}},
      {"<ol type=x><li type=a>a<li>b</ol>", {"a.", "2."}},
      {"<ol><li>a<ol><li>b</ol><li>c</ol>", {"1.", "1.", "2."}},
      {"<ol start=2147483647><li>a<li>b</ol>", {"2147483647.", "2147483647."}},
  };
  for (const auto& c : kCases) {
    Restart();
    EXPECT_EQ(Markers(c.html), c.markers) << c.html;
  }
}

TEST_F(ListTest, LettersRunPastZ) {
  std::string html = "<ol type=a>";
  for (int i = 0; i < 52; ++i) html += "<li>x";
  const std::vector<std::string> m = Markers(html + "</ol>");
  ASSERT_EQ(m.size(), 52u);
  EXPECT_EQ(m[0], "a.");
  EXPECT_EQ(m[25], "z.");
  EXPECT_EQ(m[26], "aa.");
  EXPECT_EQ(m[51], "az.");
}

TEST_F(ListTest, BulletsByNestingAndType) {
  const struct {
    const char* html;
    std::vector<std::string> markers;
  } kCases[] = {
      {"<ul><li>1<ul><li>2<ul><li>3<ul><li>4</ul></ul></ul></ul>", {"disc", "circle", "square", "disc"}},
      {"<ul type=square><li>a<li type=CIRCLE>b<li type=A>c</ul>", {"square", "circle", "disc"}},
      {"<ul type=Circle><li>a<ul><li>b</ul></ul>", {"circle", "square"}},
      {"<dir><li>a</dir><menu><li>b</menu>", {"disc", "disc"}},
      {"<li>alone", {"disc"}},
      {"<ol><li>a<ul><li>b</ul></ol>", {"1.", "disc"}},
  };
  for (const auto& c : kCases) {
    Restart();
    EXPECT_EQ(Markers(c.html), c.markers) << c.html;
  }
}

TEST_F(ListTest, ItemsJoinTheirListAndMarkersComeFirst) {
  lo_Box* root = Build("<ol><li>one<li>two</ol><ul><li>three</ul>");
  ASSERT_NE(root, nullptr);
  std::vector<lo_Box*> lists, items;
  lo_test::CollectBoxes(root, LO_EL_OL, lists);
  lo_test::CollectBoxes(root, LO_EL_LI, items);
  ASSERT_EQ(lists.size(), 1u);
  ASSERT_EQ(items.size(), 3u);
  const lo_ListData* data = lo_listData(lists[0]);
  ASSERT_EQ(data->items.count, 2);
  EXPECT_EQ(data->items.first->box, items[0]);
  EXPECT_EQ(data->items.last->box, items[1]);
  EXPECT_EQ(lo_listItemData(items[1])->number, 2);
  EXPECT_EQ(lo_listItemData(items[2])->number, 0);
  for (lo_Box* item : items) {
    EXPECT_EQ(item->kind, LO_BOX_LISTITEM);
    ASSERT_NE(item->child, nullptr);
    EXPECT_EQ(item->child->elementId, LO_EL_MARKER);
    EXPECT_EQ(item->child->node, nullptr);
  }
  EXPECT_EQ(lo_itemNumber(lists[0], items[0]), 1);
}

TEST_F(ListTest, MarkersSitLeftOfTheFirstLine) {
  // The second item's first line starts 10 pixels into the item and is followed by a second line;
  // the third item's text wraps. Each marker's bottom is on the bottom of its item's first line.
  lo_Box* root = Build(
      "<ol><li>one</ol><ul><li><div style=\"padding-top: 10px\">two<br>lines</div>"
      "<li>three words wrap</ul>");
  ASSERT_NE(root, nullptr);
  lo_Setup* setup = lo_state.setup;
  setup->viewWidth = 120;  // "three words " does not fit beside the indent
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "first layout" : "second layout");
    lo_layoutDocument(root);
    std::vector<lo_Box*> items, texts;
    lo_test::CollectBoxes(root, LO_EL_LI, items);
    lo_test::CollectBoxes(root, LO_EL_TEXT, texts);
    ASSERT_EQ(items.size(), 3u);
    // The first text box of each item: "one", "two", "three " (its first line's piece).
    const lo_Box* firsts[] = {texts[0], texts[1], texts[3]};
    EXPECT_EQ(firsts[1]->y, items[1]->y + 10);
    EXPECT_GT(texts[2]->y, firsts[1]->y) << "a second line";
    EXPECT_GT(texts[4]->y, firsts[2]->y) << "the third item wraps";
    for (size_t i = 0; i < items.size(); ++i) {
      const lo_Box* marker = items[i]->child;
      ASSERT_EQ(marker->elementId, LO_EL_MARKER);
      EXPECT_GT(marker->width, 0) << i;
      // The text starts at the item's left edge; the marker ends there (its right margin included).
      EXPECT_EQ(firsts[i]->x, items[i]->x) << i;
      EXPECT_EQ(marker->x + marker->width, items[i]->x) << i;
      EXPECT_EQ(marker->y + marker->height, firsts[i]->y + firsts[i]->height) << i;
    }
    // The list indents its items by four em widths.
    EXPECT_GT(items[0]->x, 0);
  }
  setup->viewWidth = 480;
}

// A rule that starts a list item is the item's first line: the marker sits left of it, its bottom on
// the rule's bottom, not beside the text after the rule.
TEST_F(ListTest, ARuleThatStartsAnItemCarriesItsMarker) {
  lo_Box* root = Build("<ul><li><hr>after the rule</ul>");
  ASSERT_NE(root, nullptr);
  lo_layoutDocument(root);
  std::vector<lo_Box*> items, rules;
  lo_test::CollectBoxes(root, LO_EL_LI, items);
  lo_test::CollectBoxes(root, LO_EL_HR, rules);
  ASSERT_EQ(items.size(), 1u);
  ASSERT_EQ(rules.size(), 1u);
  const lo_Box* marker = items[0]->child;
  ASSERT_EQ(marker->elementId, LO_EL_MARKER);
  EXPECT_EQ(marker->x + marker->width, rules[0]->x);
  EXPECT_EQ(marker->y + marker->height, rules[0]->y + rules[0]->height);
}

// An item outside any list has its marker on its first line, before its text, like other content; a
// marker wider than its item's indent still starts on the page.
TEST_F(ListTest, AStrayItemsMarkerIsLaidOutOnTheLineAndNoMarkerLeavesThePage) {
  lo_Box* root = Build("<div><li>alone</div><ol start=1000000000><li>wide</ol>");
  ASSERT_NE(root, nullptr);
  lo_layoutDocument(root);
  std::vector<lo_Box*> items, texts;
  lo_test::CollectBoxes(root, LO_EL_LI, items);
  lo_test::CollectBoxes(root, LO_EL_TEXT, texts);
  ASSERT_EQ(items.size(), 2u);
  ASSERT_EQ(texts.size(), 2u);
  const lo_Box* stray = items[0]->child;
  ASSERT_EQ(stray->elementId, LO_EL_MARKER);
  EXPECT_EQ(stray->x, items[0]->x);
  EXPECT_GE(stray->y, texts[0]->y) << "on the text's line";
  EXPECT_LE(stray->y + stray->height, texts[0]->y + texts[0]->height) << "on the text's line";
  EXPECT_EQ(texts[0]->x, stray->x + stray->width) << "the text follows the marker on its line";
  const lo_Box* wide = items[1]->child;
  ASSERT_EQ(wide->elementId, LO_EL_MARKER);
  EXPECT_GT(wide->width, items[1]->x) << "the marker is wider than the indent";
  EXPECT_EQ(wide->x, 0);
  EXPECT_EQ(wide->y + wide->height, texts[1]->y + texts[1]->height);
}

}  // namespace
