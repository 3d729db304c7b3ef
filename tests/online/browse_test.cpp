// The online task browsing real pages in its own mode: the browser started as the task starts it (its
// page-loading, layout and script tasks, the game's font), pages from the loopback test server and the
// stand-in service, the pointer moved with the stick and pressed with circle.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/HttpTestServer.h"
#include "online/OnlineTaskFixture.h"
#include "online/ServiceStandin.h"
#include "platform/PlatformGu.h"

namespace {

using quj_test::HttpTestServer;

class OnlineBrowse : public FieldFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    PlatformDialogReset();
    kmFrameLoopOnce();  // the start mode's entry
    ASSERT_EQ(GxoGetMode(), KM_MODE_ONLINE);
    quj_test::OnlineNetUp();
    // The game's frames run whole but draw nothing: these tests read the page and the requests, and
    // the frames they wait for cost less time.
    PlatformGuSetDrawHook([](void*, const GeDraw&, const GeState&) {}, nullptr);
    ASSERT_TRUE(server().ok()) << server().error();
    voraBrowserTexts* t = voraGetBrowserTexts();
    std::snprintf(t->uid, sizeof t->uid, "%s", quj_test::kOnlineUid);
    voraStartBrowser();
    started_ = true;
  }
  void TearDown() override {
    if (started_) voraStopBrowser();
    PlatformGuSetDrawHook(nullptr, nullptr);
    quj_test::OnlineNetDown();
    PlatformDialogReset();
    FieldFixture::TearDown();
  }
  static HttpTestServer& server() { return HttpTestServer::Get(); }

  // One frame of the game. The busy watchdog is left out of these tests (it has its own).
  static void Frame() {
    kmFrameLoopOnce();
    voraClearBusyCounter();
  }
  static bool FramesUntil(const std::function<bool()>& done, int limit = 20000) {
    for (int i = 0; i < limit; ++i) {
      Frame();
      if (done()) return true;
    }
    return false;
  }
  static bool Loading() {
    uint32_t status = 0;
    pspBrowserGetState(PSPBROWSER_QUERY_STATUS, &status);
    return (status & PSPBROWSER_STATUS_BUSY) != 0;
  }
  // The page opened (as a link is followed) and browsed once it has loaded. The task keeps the first 511
  // bytes of a URL; the test server's pages carry their bodies in longer ones.
  static void Open(const std::string& url) {
    voraBrowserState = VORA_BROWSER_STATE_BROWSE;
    ASSERT_EQ(pspBrowserSetState(PSPBROWSER_CMD_OPEN, const_cast<char*>(url.c_str())), 0);
    const voraBrowserTexts* t = voraGetBrowserTexts();
    ASSERT_TRUE(FramesUntil([&] { return !Loading() && *t->current && url.rfind(t->current, 0) == 0; }));
    ASSERT_EQ(voraBrowserState, VORA_BROWSER_STATE_BROWSE);
    Settle();
  }
  // Frames until the browser has been idle for a while (the page shown, its answers to the last input
  // taken).
  static void Settle() {
    int idle = 0;
    for (int i = 0; i < 20000 && idle < 10; ++i) {
      Frame();
      idle = Loading() ? 0 : idle + 1;
    }
  }
  // The pointer taken to (x, y) with the stick alone (the d-pad's presses would reach the page too).
  static void PointAt(int x, int y) {
    for (int i = 0; i < 400 && (voraBrowserInput.x != x || voraBrowserInput.y != y); ++i) {
      // 32 to 224: up to 3 pixels a frame, short of where the stick counts as a direction button too
      auto step = [](int d) { return 128 + 32 * (d > 0 ? std::min(d, 3) : -std::min(-d, 3)); };
      Hold("stick:" + std::to_string(step(x - voraBrowserInput.x)) + "," + std::to_string(step(y - voraBrowserInput.y)),
           1);
      Frame();
    }
    ASSERT_EQ(voraBrowserInput.x, x);
    ASSERT_EQ(voraBrowserInput.y, y);
  }
  static void Press(const char* button) {
    Tap(button);
    Frame();
    Frame();
  }

  bool started_ = false;
};

// A page of the test server in Shift_JIS whose form has a text field.
std::string SjisForm(const std::string& path, const std::string& value) {
  const std::string html =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\"></head>"
      "<body style=\"margin: 0\"><form action=\"/" +
      path + "-sent?h=Content-Type:text/html\" method=post><input name=who value=\"" + value +
      "\" style=\"width: 200px; height: 24px\"><input type=submit value=send style=\"width: 80px; height: 24px\">"
      "</form></body></html>";
  return HttpTestServer::Get().Url("/" + path + ".html?body=" + quj_test::Encoded(html));
}

// 山田太郎 in and out of a field of another site: the keyboard closed unedited keeps the field's text,
// typed into an empty field it becomes the field's, and either way the form (Shift_JIS) sends its
// Shift-JIS bytes.
TEST_F(OnlineBrowse, JapaneseGoesThroughAFieldIntoAShiftJisFormUnchanged) {
  struct Case {
    const char* path;
    const char* value;  // the field's text in the page (Shift-JIS)
    DialogAnswer answer;
    const char* typed;  // UTF-8
  } cases[] = {
      {"sjis-kept", "山田太郎", DialogAnswer::kOk, ""},
      {"sjis-typed", "", DialogAnswer::kText, reinterpret_cast<const char*>(u8"山田太郎")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Open(SjisForm(c.path, c.value));
    PointAt(100, 12);
    Press("circle");
    ASSERT_TRUE(FramesUntil([] { return PlatformDialogGetView().kind == PlatformDialogView::kKeyboard; }));
    PlatformDialogAnswer(c.answer, c.typed);
    ASSERT_TRUE(FramesUntil([] { return voraKeypadMode == 0; }));
    Settle();
    PointAt(240, 12);
    Press("circle");
    ASSERT_TRUE(FramesUntil([&] { return !server().Find(std::string("/") + c.path + "-sent").empty(); }));
    const std::vector<quj_test::LoggedRequest> sent = server().Find(std::string("/") + c.path + "-sent");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, "who=%8ER%93c%91%BE%98Y");
    Settle();
  }
}

// A tap of circle on a link lands on a frame on which the page takes no input: the page is being laid
// out (an update bracket is open), or the browser reported a new picture on the frame before. The task
// hands the press over until the page takes it, so the link is followed all the same.
TEST_F(OnlineBrowse, ATapOnAFrameThePageTakesNoInputOnStillFollowsTheLink) {
  const struct {
    const char* what;
    std::function<void()> before, after;  // around the tap's frame
    bool skipsTheFrame;                   // no input step runs in the tap's whole game frame
  } cases[] = {
      {"the page being laid out", [] { wgt_beginUpdate(); }, [] { wgt_endUpdate(); }, true},
      {"a picture reported on the frame before",
       [] {
         view_requestRedraw();
         Frame();
       },
       [] {}, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string target = "/tapped-" + std::to_string(++n);
    const std::string page =
        "<html><body style=\"margin: 0\"><a href=\"" + target + "?h=Content-Type:text/html\">a link</a></body></html>";
    Open(server().Url("/tap-page-" + std::to_string(n) + ".html?body=" + quj_test::Encoded(page)));
    PointAt(8, 6);
    const int taken = view_inspect().inputFrames;
    c.before();
    Tap("circle");
    Frame();
    c.after();
    if (c.skipsTheFrame) {
      EXPECT_EQ(view_inspect().inputFrames, taken) << "the tap's frame took input";
    }
    ASSERT_TRUE(FramesUntil([&] { return !server().Find(target).empty(); }, 600)) << "the link was not followed";
    Settle();
  }
}

// A link to an answer without a Content-Type (nor an extension that names a type) shows nothing new, and
// the load still ends: the shown page stays and takes the next tap, which follows the link again.
TEST_F(OnlineBrowse, ALinkToAnAnswerWithoutATypeEndsItsLoadAndTheNextTapIsTaken) {
  const std::string page = "<html><body style=\"margin: 0\"><a href=\"/untyped-answer\">a link</a></body></html>";
  Open(server().Url("/untyped-link.html?body=" + quj_test::Encoded(page)));
  for (size_t tap = 1; tap <= 2; ++tap) {
    SCOPED_TRACE(tap);
    PointAt(8, 6);
    Press("circle");
    ASSERT_TRUE(FramesUntil([&] { return server().Find("/untyped-answer").size() == tap; }))
        << "the link was not followed";
    ASSERT_TRUE(FramesUntil([] { return !Loading(); })) << "the load never ended";
    Settle();
  }
}

// The player's id is in the service's page addresses; it never leaves for another site: following a
// link to another site, directly or through a redirect of the service, sends no Referer, and the other
// site's page does not learn the address it came from. A link within the service keeps its Referer.
TEST_F(OnlineBrowse, ThePlayersIdStaysOnTheServiceWhenALinkLeavesIt) {
  const std::string report =
      "<html><body><script>document.write('<img src=\\\"/away-ref?r=' + escape(document.referrer) + "
      "'\\\">')</script></body></html>";
  quj_test::ServiceStandin service(
      "online-referer", R"({"top": "away", "away": ")" + server().Url("") + R"(", "away_page": ")" + report + "\"}");
  ASSERT_TRUE(service.ok());
  voraBrowserTexts* t = voraGetBrowserTexts();
  const std::string base = "http://" + service.Host() + "/";
  const std::string top = base + "top.php?uid=" + quj_test::kOnlineUid;
  std::snprintf(t->base, sizeof t->base, "%s", base.c_str());
  std::snprintf(t->top, sizeof t->top, "%s", top.c_str());
  std::snprintf(t->open, sizeof t->open, "%sbgcolor.php?uid=%s", base.c_str(), quj_test::kOnlineUid);
  voraNetClearUserInfoSent();
  voraBrowserState = VORA_BROWSER_STATE_OPEN_PAGE;
  // The visit: the home page, the user information and the mail exchange, then the top page.
  ASSERT_TRUE(FramesUntil(
      [&] { return voraBrowserState == VORA_BROWSER_STATE_BROWSE && std::string(t->current) == top && !Loading(); }));
  Settle();
  struct Case {
    const char* link;
    int x, y;            // where it lies on the top page
    const char* target;  // the request it leads to
    bool service;        // on the service (else the other site)
  } cases[] = {
      {"away", 8, 6, "/away-link", false},
      {"through a redirect", 8, 30, "/away-redirect", false},
      {"within the service", 8, 54, "/top.php?again=1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    PointAt(c.x, c.y);
    Press("circle");
    auto requests = [&] { return c.service ? service.Starting(c.target) : server().Find(c.target); };
    ASSERT_TRUE(FramesUntil([&] { return !requests().empty(); }));
    const quj_test::LoggedRequest r = requests()[0];
    if (c.service) {
      EXPECT_EQ(r.Header("Referer"), top);
    } else {
      EXPECT_FALSE(r.Has("Referer")) << r.Header("Referer");
    }
    Settle();
    Open(top);
  }
  // The other site's page read where it came from and reported it to its site: not the service's page.
  const std::vector<quj_test::LoggedRequest> reported = server().Find("/away-ref");
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(reported[0].target.find(quj_test::kOnlineUid), std::string::npos) << reported[0].target;
}

// On a page of another site the pointer pushed past an edge of the screen stays on the edge and the page
// scrolls in that edge's direction by the overshoot: the stick at 224 or 32 moves the pointer 3 pixels
// a frame, the d-pad 6, and fully pushed the stick counts as the d-pad too.
TEST_F(OnlineBrowse, ThePointerPushedPastAnEdgeScrollsThePageByTheOvershoot) {
  const std::string html =
      "<html><body style=\"margin: 0\"><div style=\"width: 1600px; height: 1600px\">far</div></body></html>";
  Open(server().Url("/wide-page.html?body=" + quj_test::Encoded(html) + "&h=Content-Type:text/html"));
  auto view = [] {
    int v[4] = {0, 0, 0, 0};
    pspBrowserGetState(PSPBROWSER_QUERY_GEOMETRY, v);
    return std::pair<int, int>(v[0], v[1]);
  };
  struct Case {
    const char* edge;
    int x, y;           // the pointer on the edge
    const char* stick;  // pushed past it for a frame
    int dx, dy;         // the page's scroll
  } cases[] = {
      {"right", 479, 136, "stick:224,128", 3, 0},
      {"left", 0, 136, "stick:32,128", -3, 0},
      {"bottom", 240, 271, "stick:128,224", 0, 3},
      {"top", 240, 0, "stick:128,32", 0, -3},
      {"right by one pixel", 479, 136, "stick:160,128", 1, 0},
      {"bottom by one pixel", 240, 271, "stick:128,160", 0, 1},
      {"right with the d-pad", 479, 100, "right", 6, 0},
      {"top, the stick fully pushed", 100, 0, "stick:128,0", 0, -10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    int middle[2] = {500, 500};
    ASSERT_EQ(pspBrowserSetState(PSPBROWSER_CMD_SCROLL, middle), 0);
    PointAt(c.x, c.y);
    Settle();
    const std::pair<int, int> before = view();
    ASSERT_EQ(before, std::make_pair(500, 500));
    Hold(c.stick, 1);
    Frame();
    EXPECT_EQ(view(), std::make_pair(before.first + c.dx, before.second + c.dy));
    EXPECT_EQ(voraBrowserInput.x, c.x);
    EXPECT_EQ(voraBrowserInput.y, c.y);
  }
}

}  // namespace
