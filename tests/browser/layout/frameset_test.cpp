// Framesets on the screen: a page whose FRAMESET divides the view, each frame's own document built into
// its cell, laid out there and painted through its own frame widget; the grid that leaves a fifth frame
// out; border bars dragged up to their limits (also through the pointer's drag hooks); a resized page
// refitting the frames it had.
//
// The page loader's tree builder makes no FRAMESET or FRAME elements, so these pages are made in the
// DOM directly; the frames' documents go through the document builder like any page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/host/view/View.h"
#include "browser/layout/LoBox.h"
#include "browser/layout/LoFocus.h"
#include "browser/layout/LoFrame.h"
#include "browser/layout/LoInput.h"
#include "browser/layout/LoTask.h"
#include "browser/layout/LoWidget.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/page/PsMachine.h"
#include "tests/browser/layout/DomElement.h"
#include "tests/browser/layout/PaintedPageFixture.h"

namespace {

using Attrs = std::initializer_list<std::pair<const char*, const char*>>;

struct Rect {
  int x, y, width, height;
  bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

Rect FrameRect(lo_Box* frame) {
  const lo_DocumentData* d = lo_docData(frame);
  return {d->frameX, d->frameY, d->frameWidth, d->frameHeight};
}

Rect BoxRect(const lo_Box* b) { return {b->x, b->y, b->width, b->height}; }

class FramesetTest : public lo_test::PaintedPageTest {
 protected:
  void TearDown() override {
    lo_setInputHooks(nullptr);
    PaintedPageTest::TearDown();
  }

  dom_Node* Document() { return static_cast<dom_Node*>(HST_getDocument(box_.page())); }

  // The page: an empty document whose FRAMESET (made by `make` under the HTML element) comes before
  // its BODY, so that it is the document's body element.
  template <typename Make>
  lo_Box* FramesetPage(Make make) {
    Feed("<html><body></body></html>", PS_DOM_FIRST_DATA);
    Feed("", PS_DOM_END_DATA);
    dom_Node* body = dom_getBodyElement(Document());
    if (!body) return nullptr;
    dom_Node* frameset = make();
    dom_insertBefore(dom_getParentNode(body), frameset, body);
    return lo_buildBoxes(box_.page(), 1);
  }

  dom_Node* El(const char* tag, Attrs attrs, std::initializer_list<dom_Node*> children = {}) {
    dom_Node* e = lo_test::NewElement(Document(), tag, attrs);
    for (dom_Node* c : children) dom_appendChild(e, c);
    return e;
  }

  // A frame of the page in the history, as the page loader enters it before it loads it.
  HST_Node* FrameNode(const char* name, int session) {
    HST_Node* n = HST_newNode();
    const std::string url = std::string("http://island.example/dir/") + name + ".html";
    HST_setCurURI(n, url.c_str(), int(url.size()));
    HST_setFrameName(n, name, int(std::char_traits<char>::length(name)));
    HST_setSessionID(n, session);
    HST_setState(n, 0);
    EXPECT_EQ(HST_addChildNode(box_.page(), n), 0);
    return n;
  }

  // The frame's document arriving: parsed and built into the box its FRAME made (NULL when none).
  lo_Box* Arrive(HST_Node* frame, const std::string& html) {
    const int session = HST_getSessionID(frame);
    box_.Feed(html, PS_DOM_FIRST_DATA, session);
    box_.Feed("", PS_DOM_END_DATA, session);
    return lo_buildBoxes(frame, 1);
  }

  std::vector<lo_Box*> Frames(lo_Box* top) {
    std::vector<lo_Box*> out;
    lo_test::CollectBoxes(top, LO_EL_FRAME, out);
    return out;
  }
  static std::vector<lo_Box*> Bars(lo_Box* frameset) {
    std::vector<lo_Box*> out;
    for (lo_Box* c = frameset->child; c; c = c->next)
      if (c->kind == LO_BOX_FRAMEBORDER) out.push_back(c);
    return out;
  }
  static lo_Box* FramesetBox(lo_Box* top) {
    for (lo_Box* c = top->child; c; c = c->next)
      if (c->kind == LO_BOX_FRAMESET) return c;
    return nullptr;
  }
  // A one-level frameset of three frames, each with a document of one word.
  lo_Box* ThreeFrames(const char* cols, const char* rows) {
    lo_Box* top = FramesetPage([&] {
      return El("FRAMESET", {{cols ? "COLS" : "ROWS", cols ? cols : rows}},
                {El("FRAME", {{"NAME", "a"}}), El("FRAME", {{"NAME", "b"}}), El("FRAME", {{"NAME", "c"}})});
    });
    int session = 21;
    for (const char* name : {"a", "b", "c"}) EXPECT_NE(Arrive(FrameNode(name, session++), "<p>text</p>"), nullptr);
    return LayOutAndPaint(top);
  }
  // The frames' sizes along the bars' direction (widths between columns, heights between rows).
  std::vector<int> Sizes(lo_Box* top, bool columns) {
    std::vector<int> out;
    for (lo_Box* f : Frames(top)) out.push_back(columns ? lo_docData(f)->frameWidth : lo_docData(f)->frameHeight);
    return out;
  }
};

TEST_F(FramesetTest, EachFramesDocumentIsLaidOutAndPaintedInItsCell) {
  // The frames are in the history before the page is built: each FRAME finds its own when it is built.
  std::vector<HST_Node*> nodes;
  int session = 31;
  for (const char* name : {"top", "menu", "middle", "main"}) nodes.push_back(FrameNode(name, session++));
  lo_Box* top = FramesetPage([&] {
    return El("FRAMESET", {{"ROWS", "60,*"}},
              {El("FRAME", {{"NAME", "top"}, {"SCROLLING", "no"}}),
               El("FRAMESET", {{"COLS", "100,*,2*"}, {"BORDERCOLOR", "#2040A0"}},
                  {El("FRAME", {{"NAME", "menu"}}), El("FRAME", {{"NAME", "middle"}, {"MARGINWIDTH", "10"}}),
                   El("FRAME", {{"NAME", "main"}})})});
  });
  ASSERT_NE(top, nullptr);
  struct Cell {
    const char* name;
    int session;
    const char* html;
    Rect cell;
  } const frames[] = {
      {"top", 31, "<body bgcolor=#FFE0C0><p>TOP</p></body>", {0, 0, 480, 60}},
      {"menu", 32, "<body bgcolor=#E0FFE0><p>MENU</p><p>A B C</p></body>", {0, 64, 100, 208}},
      // 372 pixels left beside the 100 are shared 1:2.
      {"middle", 33, "<body bgcolor=#E0E0FF><p>MIDDLE</p></body>", {104, 64, 124, 208}},
      {"main", 34, "<body bgcolor=#FFFFE0><p>MAIN TEXT</p><p>MORE</p></body>", {232, 64, 248, 208}},
  };
  for (size_t i = 0; i < nodes.size(); ++i) ASSERT_NE(Arrive(nodes[i], frames[i].html), nullptr) << frames[i].name;
  ASSERT_EQ(LayOutAndPaint(top), top);

  const std::vector<lo_Box*> boxes = Frames(top);
  ASSERT_EQ(boxes.size(), 4u);
  for (size_t i = 0; i < boxes.size(); ++i) {
    const Cell& f = frames[i];
    EXPECT_EQ(lo_docData(boxes[i])->session, f.session) << f.name;
    EXPECT_STREQ(lo_docData(boxes[i])->frameName, f.name);
    EXPECT_EQ(FrameRect(boxes[i]), f.cell) << f.name;
    // Its own frame widget sits on the cell; its content starts at the frame's own origin.
    int x = -1, y = -1, w = -1, h = -1;
    wgt_getPosition(Widget(boxes[i]), &x, &y);
    wgt_getSize(Widget(boxes[i]), &w, &h);
    EXPECT_EQ((Rect{x, y, w, h}), f.cell) << f.name;
    EXPECT_EQ(boxes[i]->x, 0);
    EXPECT_EQ(boxes[i]->width, f.cell.width) << f.name;
  }
  EXPECT_EQ(Widget(boxes[0])->scrolling1, 0) << "SCROLLING=no";
  // The bars: between the two rows across the page, between the columns down the lower row.
  lo_Box* outer = FramesetBox(top);
  ASSERT_NE(outer, nullptr);
  const std::vector<lo_Box*> rowBars = Bars(outer);
  ASSERT_EQ(rowBars.size(), 1u);
  EXPECT_EQ(BoxRect(rowBars[0]), (Rect{0, 60, 480, 4}));
  EXPECT_EQ(rowBars[0]->style->borderColor[CSS_SIDE_TOP], 0x808080u) << "gray without BORDERCOLOR";
  lo_Box* inner = rowBars[0]->next;
  ASSERT_EQ(inner->kind, LO_BOX_FRAMESET);
  const std::vector<lo_Box*> columnBars = Bars(inner);
  ASSERT_EQ(columnBars.size(), 2u);
  EXPECT_EQ(BoxRect(columnBars[0]), (Rect{100, 64, 4, 208}));
  EXPECT_EQ(BoxRect(columnBars[1]), (Rect{228, 64, 4, 208}));
  EXPECT_EQ(columnBars[1]->style->borderColor[CSS_SIDE_LEFT], 0x2040A0u);
  EXPECT_EQ(lo_rowBorderOf(inner), rowBars[0]);
  EXPECT_EQ(lo_columnBorderOf(boxes[3]), columnBars[1]);
  EXPECT_EQ(lo_columnBorderOf(boxes[1]), nullptr);

  // The pointer finds what lies under it in the frame there, and the bars between the frames.
  struct Hit {
    int x, y;
    lo_Box* document;
    int kind;
  } const hits[] = {
      {5, 5, boxes[0], LO_BOX_TEXT},         {300, 30, boxes[0], LO_BOX_DOCUMENT}, {240, 70, boxes[3], LO_BOX_TEXT},
      {110, 200, boxes[2], LO_BOX_DOCUMENT}, {240, 61, top, LO_BOX_FRAMEBORDER},   {229, 100, top, LO_BOX_FRAMEBORDER},
  };
  for (const Hit& h : hits) {
    lo_Box* hit = lo_hitTest(top, h.x, h.y);
    ASSERT_NE(hit, nullptr) << h.x << "," << h.y;
    EXPECT_EQ(hit->kind, h.kind) << h.x << "," << h.y;
    EXPECT_EQ(hit->kind == LO_BOX_DOCUMENT ? hit : lo_documentOf(hit->parent), h.document) << h.x << "," << h.y;
  }

  ExpectGolden(lo_test::DumpBoxes(top), "frameset-cells.boxes");
  while (Frame() != 0) {
  }
  ExpectScreen("frameset");
}

TEST_F(FramesetTest, AnEventInAFrameHasItsPagePositionFromTheFramesOrigin) {
  lo_Box* top = ThreeFrames("100,*,*", nullptr);
  ASSERT_NE(top, nullptr);
  const std::vector<lo_Box*> frames = Frames(top);
  ASSERT_EQ(frames.size(), 3u);
  std::vector<lo_Box*> paragraphs;
  lo_test::CollectBoxes(frames[1], LO_EL_P, paragraphs);
  ASSERT_FALSE(paragraphs.empty());
  int ox = -1, oy = -1;
  lo_frameOrigin(paragraphs[0], &ox, &oy);
  EXPECT_EQ(ox, lo_docData(frames[1])->frameX);
  EXPECT_EQ(oy, lo_docData(frames[1])->frameY);
  ASSERT_GT(ox, 0);
  js_EventRecord r;
  lo_eventInit(&r, JS_EV_CLICK, paragraphs[0]->node, ox + 20, 30);
  EXPECT_EQ(r.pageX, 20);
  EXPECT_EQ(r.pageY, 30 - oy);
  EXPECT_EQ(r.screenX, ox + 20);
  EXPECT_EQ(r.x, ox + 20);
}

TEST_F(FramesetTest, AFrameBeyondTheGridOrOutsideAFramesetGetsNoBox) {
  lo_Box* top = FramesetPage([&] {
    dom_Node* stray = El("FRAME", {{"NAME", "stray"}});
    dom_appendChild(dom_getBodyElement(Document()), stray);  // under BODY, outside every FRAMESET
    return El("FRAMESET", {{"ROWS", "*,*"}, {"COLS", "*,*"}},
              {El("FRAME", {{"NAME", "f1"}}), El("FRAME", {{"NAME", "f2"}}), El("FRAME", {{"NAME", "f3"}}),
               El("FRAME", {{"NAME", "f4"}}), El("FRAME", {{"NAME", "f5"}}), El("NOFRAMES", {}, {El("P", {})})});
  });
  ASSERT_NE(top, nullptr);
  const std::vector<lo_Box*> frames = Frames(top);
  ASSERT_EQ(frames.size(), 4u) << "a 2 x 2 frameset takes four frames";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lo_docData(frames[size_t(i)])->frameIndex, i);
  EXPECT_EQ(Bars(FramesetBox(top)).size(), 2u) << "one bar between the columns, one between the rows";
  std::vector<lo_Box*> none;
  lo_test::CollectBoxes(top, LO_EL_NOFRAMES, none);
  lo_test::CollectBoxes(top, LO_EL_P, none);
  EXPECT_TRUE(none.empty()) << "NOFRAMES content is never shown";

  // The fifth frame's document has nowhere to go and never holds the page up.
  std::vector<HST_Node*> nodes;
  int session = 41;
  for (const char* name : {"f1", "f2", "f3", "f4", "f5"}) nodes.push_back(FrameNode(name, session++));
  EXPECT_EQ(Arrive(nodes[4], "<p>five</p>"), nullptr);
  EXPECT_EQ(lo_pageBox(45), nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Arrive(nodes[size_t(i)], "<p>frame</p>"), frames[size_t(i)]);
  EXPECT_EQ(lo_framesComplete(box_.page()), 0);
  for (lo_Box* f : frames) lo_docData(f)->state = LO_DOC_DONE;
  EXPECT_EQ(lo_framesComplete(box_.page()), 1);
}

TEST_F(FramesetTest, AFrameWhoseDocumentHasNotArrivedStillGetsItsWidgetBesideTheOthers) {
  lo_Box* top = FramesetPage([&] {
    return El("FRAMESET", {{"COLS", "*,*,*"}},
              {El("FRAME", {{"NAME", "a"}}), El("FRAME", {{"NAME", "b"}}), El("FRAME", {{"NAME", "c"}})});
  });
  ASSERT_NE(Arrive(FrameNode("c", 51), "<p>c</p>"), nullptr);
  ASSERT_EQ(LayOutAndPaint(top), top);
  // Every frame widget lies in the page's own: freeing one frame never takes another's widget along.
  for (lo_Box* f : Frames(top)) EXPECT_EQ(wgt_getParent(Widget(f)), Widget(top));
}

TEST_F(FramesetTest, ABorderDragStopsAtTheNextBarOrTheFramesetsEdge) {
  struct Case {
    const char* cols;
    const char* rows;
    int bar;
    int distance;
    int moved;
    std::vector<int> sizes;  // along the drag, before: {150, 172, 150} (columns) or {80, 105, 79} (rows)
  } const cases[] = {
      {"150,*,150", nullptr, 0, 10, 10, {160, 162, 150}},
      {"150,*,150", nullptr, 0, -1000, -150, {0, 322, 150}},  // stops at the left edge
      {"150,*,150", nullptr, 0, 1000, 172, {322, 0, 150}},    // stops at the next bar
      {"150,*,150", nullptr, 1, -1000, -172, {150, 0, 322}},  // stops at the previous bar
      {"150,*,150", nullptr, 1, 1000, 150, {150, 322, 0}},    // stops at the right edge
      {"150,*,150", nullptr, 1, 0, 0, {150, 172, 150}},
      {nullptr, "30%,*,30%", 0, -1000, -80, {0, 185, 79}},  // rows: up to the top edge
      {nullptr, "30%,*,30%", 1, 1000, 79, {80, 184, 0}},    // down to the bottom edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cols ? c.cols : c.rows) + " bar " + std::to_string(c.bar) + " by " +
                 std::to_string(c.distance));
    Restart();
    lo_Box* top = ThreeFrames(c.cols, c.rows);
    ASSERT_NE(top, nullptr);
    const std::vector<lo_Box*> bars = Bars(FramesetBox(top));
    ASSERT_EQ(bars.size(), 2u);
    const int before = c.cols ? bars[size_t(c.bar)]->x : bars[size_t(c.bar)]->y;
    lo_beginChange();
    EXPECT_EQ(lo_moveFrameBorder(bars[size_t(c.bar)], c.distance), c.moved);
    lo_endChange();
    EXPECT_EQ((c.cols ? bars[size_t(c.bar)]->x : bars[size_t(c.bar)]->y) - before, c.moved);
    EXPECT_EQ(Sizes(top, c.cols != nullptr), c.sizes);
    // Every frame was laid out again in its new cell and its widget follows it.
    for (lo_Box* f : Frames(top)) {
      EXPECT_GE(f->width, lo_docData(f)->frameWidth);
      int x = -1, y = -1;
      wgt_getPosition(Widget(f), &x, &y);
      EXPECT_EQ(x, lo_docData(f)->frameX);
      EXPECT_EQ(y, lo_docData(f)->frameY);
    }
  }
}

TEST_F(FramesetTest, ThePointersDragMovesTheBarByItsTravelAcrossIt) {
  lo_installFrameHooks();
  lo_Box* top = ThreeFrames("150,*,150", nullptr);
  ASSERT_NE(top, nullptr);
  lo_Box* bar = Bars(FramesetBox(top))[0];
  const lo_InputHooks* hooks = lo_inputHooks();
  ASSERT_EQ(hooks->borderStart(bar), 0);
  auto* outline = static_cast<wgt_Node*>(lo_borderData(bar)->outline);
  ASSERT_NE(outline, nullptr);
  hooks->borderMove(bar, 25, 40);  // only the travel across a vertical bar counts
  int x = -1, y = -1;
  wgt_getPosition(outline, &x, &y);
  EXPECT_EQ(x, 175);
  EXPECT_EQ(y, 0);
  hooks->borderFinish(bar, 25, 40);
  EXPECT_EQ(lo_borderData(bar)->outline, nullptr);
  EXPECT_EQ(Sizes(top, true), (std::vector<int>{175, 147, 150}));
  // A cancelled drag only drops the outline.
  ASSERT_EQ(hooks->borderStart(bar), 0);
  hooks->borderCancel(bar);
  EXPECT_EQ(lo_borderData(bar)->outline, nullptr);
  EXPECT_EQ(Sizes(top, true), (std::vector<int>{175, 147, 150}));
}

TEST_F(FramesetTest, AResizedPageRefitsItsFramesKeepingTheirShares) {
  lo_Box* top = ThreeFrames("100,*,2*", nullptr);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(Sizes(top, true), (std::vector<int>{100, 124, 248}));
  lo_beginChange();
  lo_moveFrameBorder(Bars(FramesetBox(top))[0], 20);
  lo_endChange();
  ASSERT_EQ(Sizes(top, true), (std::vector<int>{120, 104, 248}));
  const int width = lo_state.setup->viewWidth;
  struct Step {
    int view;
    std::vector<int> sizes;
  } const steps[] = {
      {320, {79, 69, 164}},    // 312 pixels between the bars, shared as the dragged sizes were
      {480, {120, 104, 248}},  // and back
      {480, {120, 104, 248}},  // a relayout at the same size changes nothing
  };
  for (const Step& s : steps) {
    lo_state.setup->viewWidth = s.view;
    LayOutAndPaint(top);
    EXPECT_EQ(Sizes(top, true), s.sizes) << s.view;
    EXPECT_EQ(FramesetBox(top)->width, s.view);
  }
  lo_state.setup->viewWidth = width;
}

// Next frame walks the frames' documents in their order, from the last round to the first (backward the
// other way), and the pad's next-frame command gives the focus to the first link of the frame it reaches.
TEST_F(FramesetTest, NextFrameWalksTheFramesAndFocusesTheirFirstLinks) {
  lo_Box* top = FramesetPage([&] {
    return El("FRAMESET", {{"COLS", "*,*,*"}},
              {El("FRAME", {{"NAME", "a"}}), El("FRAME", {{"NAME", "b"}}), El("FRAME", {{"NAME", "c"}})});
  });
  ASSERT_NE(top, nullptr);
  int session = 41;
  for (const std::string name : {"a", "b", "c"})
    ASSERT_NE(Arrive(FrameNode(name.c_str(), session++),
                     "<p><a href=" + name + "1.html>one</a> <a href=" + name + "2.html>two</a></p>"),
              nullptr);
  ASSERT_EQ(LayOutAndPaint(top), top);
  const std::vector<lo_Box*> f = Frames(top);
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(lo_nextFrameDocument(f[0], LO_FRAME_FORWARD), f[1]);
  EXPECT_EQ(lo_nextFrameDocument(f[2], LO_FRAME_FORWARD), f[0]);
  EXPECT_EQ(lo_nextFrameDocument(f[0], LO_FRAME_BACKWARD), f[2]);
  EXPECT_EQ(lo_nextFrameDocument(f[1], LO_FRAME_BACKWARD), f[0]);

  lo_task->focusSession = lo_docData(f[0])->session;
  for (int next : {1, 2, 0}) {
    auto* c = static_cast<lo_InputCommand*>(E_calloc(nullptr, sizeof(lo_InputCommand)));
    ASSERT_NE(c, nullptr);
    c->code = LO_IN_NEXT_FRAME;
    ps_Body body{MQ_PS, lo_test::BoxPage::kSession, 0, LO_PS_INPUT, 0, 0, int(sizeof *c), p32<void>(c)};
    lo_beginChange();
    lo_inputCommand(&body);
    lo_endChange();
    EXPECT_EQ(lo_task->focusSession, lo_docData(f[next])->session) << next;
    ASSERT_NE(lo_focusFirst(f[next]), nullptr) << next;
    EXPECT_EQ(lo_focusCurrent(f[next]), lo_focusFirst(f[next])) << next;
  }
}

}  // namespace
