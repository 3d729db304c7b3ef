// The focus list and the direction pad: tab order, FOCUSNAVI names, the geometric direction search
// (the nearest row against the nearest entry, the cone of the second pass, the shrunk view) and the
// moves that scroll when nothing new is in reach. Geometry cases run on hand-made boxes; tab order and
// names on pages built and laid out with the fixed-metric font (em width 8, so a line step is 18).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "browser/host/os/EMem.h"
#include "browser/layout/LoBuild.h"
#include "browser/layout/LoFocus.h"
#include "browser/layout/LoLayout.h"
#include "tests/browser/layout/BoxPageFixture.h"

namespace {

using lo_test::BoxPageTest;

// A document box of a given view and content size whose entries are bare boxes at given rectangles.
class HandPage {
 public:
  HandPage(int viewWidth, int viewHeight, int contentWidth, int contentHeight) {
    doc_.kind = LO_BOX_DOCUMENT;
    doc_.data = &data_;
    data_.frameWidth = viewWidth;
    data_.frameHeight = viewHeight;
    data_.contentWidth = contentWidth;
    data_.contentHeight = contentHeight;
    data_.state = LO_DOC_DONE;
  }
  ~HandPage() { lo_freeFocusList(&doc_); }
  HandPage(const HandPage&) = delete;
  HandPage& operator=(const HandPage&) = delete;

  lo_FocusEntry* Add(const lo_Rect& r) {
    boxes_.push_back(std::make_unique<lo_Box>());
    lo_Box* b = boxes_.back().get();
    b->kind = LO_BOX_INPUTBUTTON;
    b->elementId = LO_EL_INPUT;
    b->x = r.x;
    b->y = r.y;
    b->width = r.width;
    b->height = r.height;
    entries_.push_back(lo_addFocusEntry(&doc_, LO_FOCUS_ELEMENT, b, 0, nullptr));
    return entries_.back();
  }
  // The position of an entry in the order added; -1 for none.
  int IndexOf(const lo_FocusEntry* e) const {
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i] == e) return int(i);
    return -1;
  }
  lo_Box* doc() { return &doc_; }
  lo_DocumentData& data() { return data_; }
  lo_FocusEntry* list() { return lo_focusFirst(&doc_); }
  lo_FocusEntry* entry(int i) { return entries_[size_t(i)]; }

 private:
  lo_Box doc_{};
  lo_DocumentData data_{};
  std::vector<std::unique_ptr<lo_Box>> boxes_;
  std::vector<lo_FocusEntry*> entries_;
};

class FocusNavigationTest : public BoxPageTest {};

lo_FocusEntry* Search(int direction, HandPage& page, lo_FocusEntry* current) {
  switch (direction) {
    case LO_NAVI_UP: return lo_navUp(page.doc(), page.list(), current, nullptr);
    case LO_NAVI_DOWN: return lo_navDown(page.doc(), page.list(), current, nullptr);
    case LO_NAVI_LEFT: return lo_navLeft(page.doc(), page.list(), current);
    default: return lo_navRight(page.doc(), page.list(), current);
  }
}

TEST_F(FocusNavigationTest, DirectionSearchPicksTheEntryTheGeometryGives) {
  constexpr int kStays = 0;  // the current entry (always added first)
  struct Case {
    int direction;
    int expected;
    std::vector<lo_Rect> entries;  // [0] is the current entry
  };
  const Case cases[] = {
      // The nearest row below wins over a nearer entry of a further row.
      {LO_NAVI_DOWN, 1, {{100, 10, 40, 10}, {300, 40, 40, 10}, {110, 80, 40, 10}}},
      // Within that row the nearest entry wins when it lies beside the row's top-most one.
      {LO_NAVI_DOWN, 2, {{100, 10, 40, 10}, {300, 40, 40, 10}, {120, 45, 40, 30}}},
      // A nearer entry overlapping the row's top-most one across loses to it.
      {LO_NAVI_DOWN, 1, {{100, 10, 40, 10}, {300, 40, 40, 10}, {290, 45, 40, 10}}},
      // Entries of one row: the nearer by distance.
      {LO_NAVI_DOWN, 2, {{100, 10, 40, 10}, {300, 40, 40, 10}, {130, 40, 40, 10}}},
      // Up mirrors down.
      {LO_NAVI_UP, 1, {{100, 200, 40, 10}, {300, 170, 40, 10}, {110, 120, 40, 10}}},
      // Left takes an entry overlapping the current one vertically.
      {LO_NAVI_LEFT, 2, {{200, 100, 40, 10}, {150, 10, 40, 10}, {100, 95, 40, 10}}},
      // Left: a far-above entry outside the narrow cone is not reached.
      {LO_NAVI_LEFT, kStays, {{200, 100, 40, 10}, {150, 10, 40, 10}}},
      // Right: an entry off the row inside the narrow cone is reached.
      {LO_NAVI_RIGHT, 1, {{10, 100, 40, 10}, {400, 70, 40, 10}}},
      // Down: a beside entry inside the wide cone is reached.
      {LO_NAVI_DOWN, 1, {{200, 10, 40, 10}, {240, 19, 40, 10}}},
      // Down: a beside entry outside the cone is not.
      {LO_NAVI_DOWN, kStays, {{200, 10, 40, 10}, {260, 19, 40, 10}}},
      // An entry below the view is ignored.
      {LO_NAVI_DOWN, kStays, {{100, 10, 40, 10}, {100, 300, 40, 10}}},
      // Nothing beyond in the direction.
      {LO_NAVI_UP, kStays, {{100, 10, 40, 10}, {100, 100, 40, 10}}},
  };
  for (const Case& c : cases) {
    HandPage page(480, 272, 480, 272);
    for (const lo_Rect& r : c.entries) page.Add(r);
    EXPECT_EQ(page.IndexOf(Search(c.direction, page, page.entry(0))), c.expected) << "case " << &c - cases;
  }
}

TEST_F(FocusNavigationTest, WithoutACurrentEntryEveryDirectionGivesTheFirst) {
  for (int direction : {LO_NAVI_UP, LO_NAVI_DOWN, LO_NAVI_LEFT, LO_NAVI_RIGHT}) {
    HandPage page(480, 272, 480, 272);
    page.Add({300, 200, 10, 10});
    page.Add({10, 10, 10, 10});
    EXPECT_EQ(Search(direction, page, nullptr), page.entry(0)) << direction;
  }
}

TEST_F(FocusNavigationTest, MovesScrollOneStepWhenNothingNewIsInReach) {
  struct Case {
    const char* what;
    std::vector<lo_Rect> entries;  // the first one focused when present
    int expectedEntry;             // -1 none
    int expectedScrollY;
  };
  const Case cases[] = {
      // The view is 480 x 100 over 500 pixels of page: the bottom 18 pixels count as beyond.
      {"an entry within a line step of the bottom is reached by scrolling once",
       {{10, 10, 40, 10}, {10, 85, 40, 10}},
       1,
       18},
      {"with no entry the page scrolls a line and nothing is focused", {}, -1, 18},
      {"with one entry the focus stays and the page scrolls a line", {{10, 10, 40, 10}}, 0, 18},
      {"an entry found on screen is not scrolled to", {{10, 10, 40, 10}, {10, 40, 40, 10}}, 1, 0},
  };
  for (const Case& c : cases) {
    HandPage page(480, 100, 480, 500);
    for (const lo_Rect& r : c.entries) page.Add(r);
    lo_FocusEntry* current = c.entries.empty() ? nullptr : page.entry(0);
    lo_FocusEntry* got = lo_moveDown(page.doc(), page.list(), current);
    EXPECT_EQ(page.IndexOf(got), c.expectedEntry) << c.what;
    EXPECT_EQ(page.data().scrollY, c.expectedScrollY) << c.what;
    EXPECT_EQ(lo_focusCurrent(page.doc()), got) << c.what;
  }
}

TEST_F(FocusNavigationTest, AnEntryFoundNearTheViewsEdgeIsScrolledOnScreen) {
  // The page ends 10 pixels below the view, so the view is not shrunk: the entry is chosen where it is
  // and the view moves a line (as far as the page goes).
  HandPage page(480, 100, 480, 110);
  page.Add({10, 10, 40, 10});
  page.Add({10, 85, 40, 20});
  EXPECT_EQ(lo_moveDown(page.doc(), page.list(), page.entry(0)), page.entry(1));
  EXPECT_EQ(page.data().scrollY, 10);
}

TEST_F(FocusNavigationTest, ScrollingMovesKeepAVisibleEntryElseTakeTheNextVisible) {
  HandPage page(480, 100, 480, 400);
  for (int y : {10, 120, 230, 340}) page.Add({10, y, 40, 10});
  EXPECT_EQ(lo_pageDown(page.doc(), page.list(), page.entry(0)), page.entry(1));
  EXPECT_EQ(page.data().scrollY, 100);
  EXPECT_EQ(lo_scrollLineDown(page.doc(), page.list(), page.entry(1)), page.entry(1));
  EXPECT_EQ(page.data().scrollY, 118);
  EXPECT_EQ(lo_scrollEnd(page.doc(), page.list(), page.entry(1)), page.entry(3));
  EXPECT_EQ(page.data().scrollY, 300);
  EXPECT_EQ(lo_pageUp(page.doc(), page.list(), page.entry(3)), page.entry(2));
  EXPECT_EQ(page.data().scrollY, 200);
  EXPECT_EQ(lo_scrollHome(page.doc(), page.list(), page.entry(2)), page.entry(0));
  EXPECT_EQ(page.data().scrollY, 0);
  // A page move without a current entry focuses nothing.
  EXPECT_EQ(lo_pageDown(page.doc(), page.list(), nullptr), nullptr);
}

TEST_F(FocusNavigationTest, TabOrderWrapsAroundAndScrollsTheEntryIntoView) {
  HandPage page(480, 100, 480, 400);
  for (int y : {10, 300, 50}) page.Add({10, y, 40, 10});
  EXPECT_EQ(lo_focusPrevious(page.doc(), page.list(), page.entry(0)), page.entry(2));
  EXPECT_EQ(lo_focusNext(page.doc(), page.list(), page.entry(2)), page.entry(0));
  EXPECT_EQ(lo_focusNext(page.doc(), page.list(), page.entry(0)), page.entry(1));
  EXPECT_EQ(page.data().scrollY, 210) << "the entry's end meets the view's end";
  EXPECT_EQ(lo_focusNext(page.doc(), page.list(), page.entry(1)), page.entry(2));
  EXPECT_EQ(page.data().scrollY, 50) << "the view goes back to the entry's start";
  EXPECT_EQ(lo_focusIndex(page.doc()), 2);
}

TEST_F(FocusNavigationTest, FocusMarksFollowTheFocus) {
  lo_Box* root = Build("<body><a href=a>one</a> <a href=b><b>two</b></a></body>");
  ASSERT_NE(root, nullptr);
  lo_layoutDocument(root);
  lo_FocusEntry* first = lo_focusFirst(root);
  ASSERT_NE(first, nullptr);
  lo_FocusEntry* second = first->next;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(lo_focusCurrent(root), first) << "the first entry is current without a mark";
  EXPECT_EQ(first->box->style->focusMark, 0);
  lo_setFocus(root, second, LO_FOCUS_GIVE);
  EXPECT_EQ(second->box->style->focusMark, 1);
  EXPECT_EQ(second->box->child->style->focusMark, 1) << "the boxes below a link are marked too";
  lo_setFocus(root, first, LO_FOCUS_GIVE);
  EXPECT_EQ(second->box->style->focusMark, 0);
  EXPECT_EQ(second->box->child->style->focusMark, 0);
  EXPECT_EQ(first->box->style->focusMark, 1);
  lo_setFocus(root, second, LO_FOCUS_TAKE_AWAY);
  EXPECT_EQ(lo_focusCurrent(root), first) << "taking the focus from an entry without it changes nothing";
  lo_setFocus(root, first, LO_FOCUS_TAKE_AWAY);
  EXPECT_EQ(lo_focusCurrent(root), nullptr);
  EXPECT_EQ(first->box->style->focusMark, 0);
}

std::string HrefOf(const lo_FocusEntry* e) {
  char* href = lo_getAttrText(e->box->node, "HREF");
  std::string out = href ? href : "";
  if (href) E_free(nullptr, href);
  return out;
}

TEST_F(FocusNavigationTest, LinksAreListedInTabOrder) {
  lo_Box* root = Build(
      "<body><a href=a1 tabindex=2>1</a><a href=a2>2</a><a>no href</a><a href=a3 tabindex=1>3</a>"
      "<a href=a4 tabindex=2>4</a><a href=a5 tabindex=-3>5</a></body>");
  ASSERT_NE(root, nullptr);
  std::vector<std::string> order;
  for (lo_FocusEntry* e = lo_focusFirst(root); e; e = e->next) order.push_back(HrefOf(e));
  EXPECT_EQ(order, (std::vector<std::string>{"a3", "a1", "a4", "a2", "a5"}));
  EXPECT_EQ(HrefOf(lo_focusCurrent(root)), "a1") << "the first entry added becomes current";
  EXPECT_EQ(lo_focusIndex(root), 1);
  EXPECT_EQ(lo_focusLast(root), lo_focusEntryAt(root, 4));
}

TEST_F(FocusNavigationTest, FocusNaviNamesTheEntryOfADirection) {
  lo_Box* root = Build(
      "<body><a href=x focusnavi=\"navi-down:'Target'; navi-up:nowhere\">first</a><br>"
      "<a href=y>second</a><br><a href=z name=target>third</a></body>");
  ASSERT_NE(root, nullptr);
  lo_layoutDocument(root);
  lo_FocusEntry* first = lo_focusFirst(root);
  ASSERT_NE(first, nullptr);
  lo_FocusEntry* got = lo_moveDown(root, lo_focusFirst(root), first);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(HrefOf(got), "z") << "the named entry, not the nearer one";
  EXPECT_EQ(lo_moveUp(root, lo_focusFirst(root), first), first) << "no such name: the focus stays";
}

std::string Text(const char* s) { return s ? s : "(none)"; }

TEST_F(FocusNavigationTest, FocusNaviPairsFillTheirSlots) {
  struct Case {
    const char* text;
    const char* slots[LO_NAVI_COUNT];  // up, down, left, right
  };
  const Case cases[] = {
      {"navi-up:a;navi-down:b", {"a", "b", nullptr, nullptr}},
      {"NAVI-LEFT:'x y';navi-right:\"q\"", {nullptr, nullptr, "x y", "q"}},
      {"navi-up:a;navi-up:b", {"a", nullptr, nullptr, nullptr}},
      {"color:red;navi-right:r", {nullptr, nullptr, nullptr, "r"}},
      {"navi-up:'abc", {"abc", nullptr, nullptr, nullptr}},
      {"\t;navi-down\tname with blanks", {nullptr, "name with blanks", nullptr, nullptr}},
  };
  for (const Case& c : cases) {
    lo_NaviTargets* t = lo_parseFocusNavi(c.text);
    ASSERT_NE(t, nullptr) << c.text;
    for (int i = 0; i < LO_NAVI_COUNT; ++i) EXPECT_EQ(Text(t->name[i]), Text(c.slots[i])) << c.text << " slot " << i;
    lo_freeNaviTargets(t);
  }
  for (const char* none : {"", ":;", "navi-up:", "unknown:x"}) EXPECT_EQ(lo_parseFocusNavi(none), nullptr) << none;
}

}  // namespace
