// A page on the screen: the frame widget its document gets after a layout, the repaint through the
// frame's draw callback into a started view, a golden picture of a sample page, the repaint skipped
// while the layout holds its data lock, and a page relaid out and repainted every frame from two
// threads (run under ThreadSanitizer in CI).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/host/os/OSTask.h"
#include "browser/host/view/View.h"
#include "browser/layout/LoBox.h"
#include "browser/layout/LoBuild.h"
#include "browser/layout/LoFocus.h"
#include "browser/layout/LoInput.h"
#include "browser/layout/LoLayout.h"
#include "browser/layout/LoTask.h"
#include "browser/layout/LoWidget.h"
#include "browser/layout/css/CssParser.h"
#include "browser/layout/css/CssStyle.h"
#include "browser/loader/html/HtmlParser.h"
#include "browser/loader/page/PsMachine.h"
#include "tests/browser/layout/PaintedPageFixture.h"
#include "tests/common/GoldenPicture.h"

namespace {

using lo_test::kH;
using lo_test::kW;

// A sample page: a coloured body, bordered blocks of the border styles, and text.
const char* const kSample =
    "<html><body bgcolor=#E0F0FF>"
    "<div style=\"border: 3px double #203060; background-color: #FFFFE0; width: 200px\">double</div>"
    "<div style=\"border: 5px groove #A0A0A0; width: 200px\">groove</div>"
    "<div style=\"border: 2px dashed #800000; width: 200px\">dashed</div>"
    "<div style=\"border-left: 2px solid #FF0000; border-top: 6px solid #00A000; width: 120px\">mitre</div>"
    "<p><u>under</u> <s>struck</s></p>"
    "</body></html>";

class PagePaintTest : public lo_test::PaintedPageTest {};

TEST_F(PagePaintTest, DocumentGetsOneFrameWidgetPlacedAndScrollingSet) {
  lo_Box* d = Show("<body><p>text</p></body>");
  ASSERT_NE(d, nullptr);
  wgt_Node* frame = Widget(d);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->flags & WGT_TYPE_MASK, uint32_t(WGT_FRAME));
  EXPECT_EQ(wgt_getParent(frame), root_);
  EXPECT_EQ(frame->scrolling1, LO_SCROLL_AUTO);

  // A second update makes no new widget; it moves the one there and takes the SCROLLING text anew.
  struct Case {
    const char* scrolling;
    int displayMode, want;
  } cases[] = {{"NO", 0, LO_SCROLL_NEVER},
               {"Yes", 0, LO_SCROLL_ALWAYS},
               {"auto", 0, LO_SCROLL_AUTO},
               {"yes", 1, LO_SCROLL_NEVER}};
  lo_DocumentData* data = lo_docData(d);
  char text[8] = {};
  data->scrolling = text;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scrolling);
    std::snprintf(text, sizeof text, "%s", c.scrolling);
    lo_state.displayMode = c.displayMode;
    data->frameX = 10;
    data->frameWidth = 300;
    ASSERT_EQ(lo_paintDocument(d), LO_WIDGET_OK);
    EXPECT_EQ(Widget(d), frame);
    EXPECT_EQ(frame->scrolling1, c.want);
    EXPECT_EQ(frame->scrolling2, c.want);
    int x = 0, y = 0, w = 0, h = 0;
    wgt_getPosition(frame, &x, &y);
    wgt_getSize(frame, &w, &h);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(w, 300);
  }
  data->scrolling = nullptr;
  lo_state.displayMode = 0;
  EXPECT_EQ(lo_paintDocument(nullptr), LO_WIDGET_OK);
}

TEST_F(PagePaintTest, ScrollingStaysInsideTheContent) {
  lo_Box* d = Show("<body><p>short</p></body>");
  ASSERT_NE(d, nullptr);
  int x = -1, y = -1;
  ASSERT_EQ(lo_scrollBy(d, 50, 50), LO_WIDGET_OK);
  lo_getScrollPos(d, &x, &y);
  EXPECT_EQ(x, 0) << "content no larger than the view";
  EXPECT_EQ(y, 0);
  // A box outside any document has no frame to invalidate or scroll.
  lo_Box loose{};
  EXPECT_EQ(lo_invalidateBox(&loose), LO_WIDGET_ERROR);
  EXPECT_EQ(lo_scrollBy(&loose, 1, 1), LO_WIDGET_ERROR);
}

TEST_F(PagePaintTest, SamplePageGoldenPicture) {
  ASSERT_NE(Show(kSample), nullptr);
  EXPECT_EQ(Frame(), 1);
  const std::vector<uint32_t> picture = Picture();
  quj_test::ExpectGoldenPicture(picture.data(), kW,
                                std::string(QUJ_SOURCE_DIR) + "/tests/browser/layout/pages/sample.png", "sample");
}

// While a frame border is dragged, a checkered outline widget stands over the bar in the document's
// frame widget; it moves by offsets and goes away when freed.
TEST_F(PagePaintTest, BorderOutlineIsACheckerOverTheBar) {
  lo_Box* d = Show("<body bgcolor=#FFFFFF></body>");
  ASSERT_NE(d, nullptr);
  lo_Box bar{};
  bar.kind = LO_BOX_FRAMEBORDER;
  bar.parent = d;
  bar.x = 100;
  bar.y = 40;
  bar.width = 6;
  bar.height = 80;
  wgt_Node* outline = lo_newBorderOutline(&bar);
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(wgt_getParent(outline), Widget(d));
  Frame();
  const uint16_t light = drw_rgb15(0x80, 0xB4, 0xFF), dark = drw_rgb15(0x20, 0x20, 0x20),
                 white = drw_rgb15(255, 255, 255);
  EXPECT_EQ(Px(100, 40), light);
  EXPECT_EQ(Px(101, 40), dark);
  EXPECT_EQ(Px(100, 41), dark);
  EXPECT_EQ(Px(105, 119), light);
  EXPECT_EQ(Px(99, 40), white);
  EXPECT_EQ(Px(106, 40), white);
  EXPECT_EQ(Px(100, 120), white);

  // A drag moves it and repaints the frame: the page shows where it was, the checker where it is.
  ASSERT_EQ(lo_moveWidget(outline, 10, 1), LO_WIDGET_OK);
  ASSERT_EQ(lo_invalidateBox(d), LO_WIDGET_OK);
  Frame();
  EXPECT_EQ(Px(100, 40), white);
  EXPECT_EQ(Px(110, 41), light);
  EXPECT_EQ(Px(111, 41), dark);
  ASSERT_EQ(lo_freeWidget(outline), LO_WIDGET_OK);
  EXPECT_EQ(Widget(d)->firstChild, nullptr);

  // Only a border bar inside a document with a widget gets an outline; null widgets are refused.
  lo_Box block = bar;
  block.kind = LO_BOX_PLAIN;
  EXPECT_EQ(lo_newBorderOutline(&block), nullptr);
  lo_Box loose = bar;
  loose.parent = nullptr;
  EXPECT_EQ(lo_newBorderOutline(&loose), nullptr);
  EXPECT_EQ(lo_newBorderOutline(nullptr), nullptr);
  EXPECT_EQ(lo_moveWidget(nullptr, 1, 1), LO_WIDGET_ERROR);
  EXPECT_EQ(lo_freeWidget(nullptr), LO_WIDGET_ERROR);
}

// Pages of the corpus painted: one whose STYLE element gives its boxes colours, borders, a width in
// percent and a margin in inches, and a table-heavy one (caption, row and column groups, spans, a
// floated table, nested lists).
TEST_F(PagePaintTest, CorpusPagesGoldenPictures) {
  for (const char* name : {"style", "tables"}) {
    SCOPED_TRACE(name);
    Restart();
    const std::string pages = std::string(QUJ_SOURCE_DIR) + "/tests/browser/layout/pages/";
    const std::string page = ReadFile(pages + name + ".html");
    ASSERT_FALSE(page.empty());
    ASSERT_NE(Show(page), nullptr);
    EXPECT_EQ(Frame(), 1);
    const std::vector<uint32_t> picture = Picture();
    quj_test::ExpectGoldenPicture(picture.data(), kW, pages + name + ".png", name);
  }
}

TEST_F(PagePaintTest, RepaintWaitsWhileTheLayoutHoldsItsDataLock) {
  ASSERT_NE(Show("<body bgcolor=#00FF00></body>"), nullptr);
  ASSERT_EQ(OS_mutex_lock(lo_task->dataLock), 0);
  Frame();
  EXPECT_NE(Px(100, 100), drw_rgb15(0, 255, 0)) << "nothing painted while the boxes may change";
  ASSERT_EQ(OS_mutex_unlock(lo_task->dataLock), 0);
  Frame();
  EXPECT_EQ(Px(100, 100), drw_rgb15(0, 255, 0)) << "the skipped frame is painted later";
}

TEST_F(PagePaintTest, PageRelaidOutAndRepaintedEveryFrameFromTwoThreads) {
  lo_Box* d = Show(kSample);
  ASSERT_NE(d, nullptr);
  std::atomic<bool> stop{false};
  std::thread layout([&] {
    while (!stop.load()) {
      lo_beginChange();
      lo_layoutDocument(d, 1);
      lo_paintDocument(d);
      lo_endChange();
    }
  });
  for (int i = 0; i < 200; ++i) Frame();
  stop = true;
  layout.join();
  // Once the layout rests, the next frames show the same picture as a single-threaded run.
  for (int i = 0; i < 3; ++i) Frame();
  const std::vector<uint32_t> picture = Picture();
  quj_test::ExpectGoldenPicture(picture.data(), kW,
                                std::string(QUJ_SOURCE_DIR) + "/tests/browser/layout/pages/sample.png", "sample");
}

// The pad over a page of links: down twice and right once move the focus, painted as the focus frame;
// activation opens the focused link.
TEST_F(PagePaintTest, PadMovesTheFocusOverLinksAndOpensOne) {
  lo_Box* d = Show(
      "<body bgcolor=#FFFFFF><p><a href=top>top</a></p><p><a href=left>left</a> <a href=right>right</a></p>"
      "<p><a href=bottom>bottom</a></p></body>");
  ASSERT_NE(d, nullptr);
  lo_task->focusSession = lo_docData(d)->session;
  auto pad = [](int code) {
    auto* c = static_cast<lo_InputCommand*>(E_calloc(nullptr, sizeof(lo_InputCommand)));
    c->code = int16_t(code);
    ps_Body body{MQ_PS, lo_test::BoxPage::kSession, 0, LO_PS_INPUT, 0, 0, int(sizeof *c), p32<void>(c)};
    lo_beginChange();
    lo_inputCommand(&body);
    lo_endChange();
  };
  for (int code : {LO_IN_DOWN, LO_IN_RIGHT}) pad(code);
  lo_FocusEntry* focused = lo_focusCurrent(d);
  ASSERT_NE(focused, nullptr);
  char* href = lo_getAttrText(focused->box->node, "HREF");
  EXPECT_STREQ(href, "right");
  if (href) E_free(nullptr, href);
  Frame();
  const std::vector<uint32_t> picture = Picture();
  quj_test::ExpectGoldenPicture(picture.data(), kW,
                                std::string(QUJ_SOURCE_DIR) + "/tests/browser/layout/pages/focus.png", "focus");
  lo_dropRequests(&lo_state.requests, 0);
  pad(LO_IN_ACTIVATE);
  lo_Request* sent = lo_state.requests.tail;
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->body.code, PS_EV_LINK);
  const char* url = static_cast<const ps_OpenRequest*>(sent->body.payload.get())->url;
  EXPECT_STREQ(url, "http://island.example/dir/right");
  lo_dropRequests(&lo_state.requests, 0);
}

}  // namespace
