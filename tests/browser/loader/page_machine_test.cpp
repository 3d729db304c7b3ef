// Scripted scenarios of the page-loading state machine with the test playing the host, the layout task
// and the I/O manager: an ordinary load, navigation during a load, the abort states, the password
// dialog round, secure-site notices, redirects, top-level requests, downloads, start and stop.
#include <gtest/gtest.h>

#include "browser/host/base/AuthCache.h"
#include "browser/loader/net/IoManager.h"
#include "tests/browser/loader/PageMachineFixture.h"

namespace {

using quj_test::PageMachineTest;
using quj_test::Sent;
using CodeList = std::vector<int>;

constexpr char kHeader[] = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";

class PageMachineScenario : public PageMachineTest {
 protected:
  // Opens a URL with no page shown and answers it up to the page being shown; the page's session.
  int LoadFirstPage(const char* url) {
    OpenURL(url);
    EXPECT_EQ(ps_state.state, PS_ST_REQUEST);
    const int session = LastRequest(Iom());
    EXPECT_NE(session, 0);
    Header(session, 200, kHeader);
    Data(session, "<html><body>hi</body></html>");
    End(session);
    EXPECT_EQ(ps_state.state, PS_ST_RENDER);
    Shown(session);
    EXPECT_EQ(ps_state.state, PS_ST_IDLE);
    Ui();
    Lo();
    return session;
  }
};

TEST_F(PageMachineScenario, AnOrdinaryLoadReplacesTheShownPageInFiveSteps) {
  LoadFirstPage("http://a.example/one.html");

  // 1. The open unloads the shown page first and is held.
  OpenURL("http://a.example/two.html");
  EXPECT_EQ(ps_state.state, PS_ST_UNLOAD);
  std::vector<Sent> lo = Lo();
  ASSERT_EQ(lo.size(), 1u);
  EXPECT_EQ(lo[0].code, PS_LO_STOP_PAGE);
  EXPECT_EQ(lo[0].arg4, 1);
  EXPECT_EQ(lo[0].arg5, ps_state.unloadID);
  EXPECT_TRUE(Iom().empty());

  // 2. The layout lets go: the page is requested, the UI hears its URL and that loading began.
  LayoutStopped();
  EXPECT_EQ(ps_state.state, PS_ST_REQUEST);
  std::vector<Sent> iom = Iom();
  ASSERT_EQ(iom.size(), 1u);
  EXPECT_EQ(iom[0].code, PS_IOM_GET);
  EXPECT_EQ(RequestURL(iom[0]), "http://a.example/two.html");
  const int session = iom[0].arg1;
  std::vector<Sent> ui = Ui();
  ASSERT_EQ(Codes(ui), (CodeList{PS_UI_URL, PS_UI_LOADING}));
  EXPECT_EQ(ui[0].bytes.substr(4), "http://a.example/two.html");
  EXPECT_EQ(ui[0].arg1, 7);
  EXPECT_EQ(ui[0].arg5, 9);

  // 3. Header alone, then body data: the document grows while loading.
  Header(session, 200, kHeader);
  EXPECT_EQ(ps_state.state, PS_ST_REQUEST);
  EXPECT_TRUE(Lo().empty());
  Data(session, "<html><body>two");
  EXPECT_EQ(ps_state.state, PS_ST_LOADING);
  Data(session, "</body></html>");
  EXPECT_EQ(ps_state.state, PS_ST_LOADING);
  lo = Lo();
  ASSERT_EQ(lo.size(), 2u);
  EXPECT_EQ(lo[0].code, PS_LO_DOCUMENT);
  EXPECT_EQ(lo[0].arg4, 0);
  EXPECT_NE(HST_getHeadHistoryNode()->document, nullptr);

  // 4. The end completes the document.
  End(session);
  EXPECT_EQ(ps_state.state, PS_ST_RENDER);
  lo = Lo();
  ASSERT_FALSE(lo.empty());
  EXPECT_EQ(lo.back().code, PS_LO_DOCUMENT);
  EXPECT_EQ(lo.back().arg4, 1);

  // 5. Once shown, the UI hears the page is complete and loading finished without failure.
  Shown(session);
  EXPECT_EQ(ps_state.state, PS_ST_IDLE);
  ui = Ui();
  ASSERT_EQ(Codes(ui), (CodeList{PS_UI_COMPLETE, PS_UI_DONE}));
  EXPECT_EQ(ui[0].arg4, 0);
  EXPECT_EQ(ui[1].arg4, 0);
  EXPECT_EQ(HST_getHistoryCount(), 2);
}

// A page of frames is done, and the loader idle, only once the page and every frame are shown: a
// frame shown while the other still loads (at any step of its load) changes neither.
TEST_F(PageMachineScenario, AFramesetPageIsDoneOnlyOnceEveryDocumentIsShown) {
  enum Step { kAsked, kHeaded, kSomeData, kWhole };
  for (Step laggard : {kAsked, kHeaded, kSomeData, kWhole}) {
    OpenURL("http://a.example/frames.html");
    const int page = LastRequest(Iom());
    Header(page, 200, kHeader);
    Data(page, "<html><frameset cols='*,*'>");
    // The layout's frame builders add the frames to the page's history node; the next data asks for them.
    HST_Node* pageNode = HST_getNodeBySessionID(page);
    ASSERT_NE(pageNode, nullptr);
    for (const char* uri : {"http://a.example/left.html", "http://a.example/right.html"}) {
      HST_Node* frame = HST_newNode();
      ASSERT_NE(frame, nullptr);
      HST_setCurURI(frame, uri, int(strlen(uri)));
      ASSERT_EQ(HST_addChildNode(pageNode, frame), 0);
    }
    Data(page, "</frameset></html>");
    std::vector<int> frames;
    for (const Sent& s : Iom())
      if (s.code == PS_IOM_GET) frames.push_back(s.arg1);
    ASSERT_EQ(frames.size(), 2u) << int(laggard);
    End(page);
    Shown(page);
    // The first frame comes and is shown; the second is at the step of the case.
    Header(frames[0], 200, kHeader);
    Data(frames[0], "<html>left</html>");
    End(frames[0]);
    if (laggard >= kHeaded) Header(frames[1], 200, kHeader);
    if (laggard >= kSomeData) Data(frames[1], "<html>right");
    if (laggard >= kWhole) End(frames[1]);
    Ui();
    Shown(frames[0]);
    EXPECT_NE(ps_state.state, PS_ST_IDLE) << int(laggard);
    EXPECT_TRUE(Ui().empty()) << int(laggard);
    // The second frame completes and is shown: now the page is done.
    if (laggard < kHeaded) Header(frames[1], 200, kHeader);
    if (laggard < kSomeData) Data(frames[1], "<html>right");
    if (laggard < kWhole) End(frames[1]);
    Shown(frames[1]);
    EXPECT_EQ(ps_state.state, PS_ST_IDLE) << int(laggard);
    const std::vector<Sent> ui = Ui();
    EXPECT_EQ(Codes(ui), (CodeList{PS_UI_COMPLETE, PS_UI_DONE})) << int(laggard);
    TearDown();
    SetUp();
  }
}

TEST_F(PageMachineScenario, AnImageURLOpensWithoutARequestAndAFailureIsReportedAfterItIsShown) {
  OpenURL("http://a.example/pic.gif");
  EXPECT_EQ(ps_state.state, PS_ST_RENDER);
  EXPECT_TRUE(Iom().empty());
  const int session = HST_getHeadHistoryNode()->sessionID;
  Shown(session);
  EXPECT_EQ(ps_state.state, PS_ST_IDLE);
  Ui();

  OpenURL("http://a.example/missing.html");
  LayoutStopped();
  const int page = LastRequest(Iom());
  Event(MQ_IOM, PS_EV_FAILED, page, 1, 1404, 0, IOM_ERROR_PAGE, int(strlen(IOM_ERROR_PAGE)) + 1);
  EXPECT_EQ(ps_state.state, PS_ST_RENDER);
  Ui();
  Shown(page);
  const std::vector<Sent> ui = Ui();
  ASSERT_EQ(Codes(ui), (CodeList{PS_UI_COMPLETE, PS_UI_DONE}));
  EXPECT_EQ(ui[0].arg4, 1);
  EXPECT_EQ(ui[1].arg4, -1404);
}

TEST_F(PageMachineScenario, EachAbortStateEndsOnceEveryPartHasAnswered) {
  struct Case {
    const char* name;
    int loadUntil;  // 0 request out, 1 data arriving, 2 complete and rendering
    int abortState;
    bool iomAnswer, layoutAnswer;
  };
  const Case cases[] = {
      {"request", 0, PS_ST_ABORT_IOM, true, false},
      {"loading", 1, PS_ST_ABORT_BOTH, true, true},
      {"rendering", 2, PS_ST_ABORT_LAYOUT, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenURL("http://a.example/page.html");
    const int session = LastRequest(Iom());
    if (c.loadUntil >= 1) {
      Header(session, 200, kHeader);
      Data(session, "<html>");
    }
    if (c.loadUntil >= 2) End(session);
    Ui();
    Lo();
    Event(MQ_UI, PS_EV_CANCEL);
    EXPECT_EQ(ps_state.state, c.abortState);
    std::vector<Sent> iom = Iom();
    std::vector<Sent> lo = Lo();
    EXPECT_EQ(iom.size(), c.iomAnswer ? 1u : 0u);
    if (c.iomAnswer) {
      EXPECT_EQ(iom[0].code, PS_IOM_ABORT);
      EXPECT_EQ(iom[0].arg1, session);
      EXPECT_EQ(iom[0].arg4, 1);
    }
    EXPECT_EQ(lo.size(), c.layoutAnswer ? 1u : 0u);
    if (c.layoutAnswer) {
      LayoutStopped();
      if (c.iomAnswer) {
        EXPECT_EQ(ps_state.state, c.abortState);
      }
    }
    if (c.iomAnswer) {
      Event(MQ_IOM, PS_EV_FAILED, session, 1, 400, 0, IOM_ERROR_PAGE, int(strlen(IOM_ERROR_PAGE)) + 1);
    }
    EXPECT_EQ(ps_state.state, PS_ST_IDLE);
    const std::vector<Sent> ui = Ui();
    ASSERT_GE(ui.size(), 2u);
    EXPECT_EQ(ui[ui.size() - 2].code, PS_UI_COMPLETE);
    EXPECT_EQ(ui.back().code, PS_UI_DONE);
    HST_term();
    ASSERT_EQ(HST_create(), 0);
  }
}

TEST_F(PageMachineScenario, AFailureWithoutSessionEndsTheAbortAtOnce) {
  OpenURL("http://a.example/page.html");
  Iom();
  Event(MQ_UI, PS_EV_CANCEL);
  ASSERT_EQ(ps_state.state, PS_ST_ABORT_IOM);
  Ui();
  Event(MQ_IOM, PS_EV_FAILED, 0, 0, 0, 0, "x", 2);
  EXPECT_EQ(ps_state.state, PS_ST_IDLE);
  const std::vector<Sent> ui = Ui();
  ASSERT_EQ(Codes(ui), (CodeList{PS_UI_DONE}));
  EXPECT_EQ(ui[0].arg4, 1);
}

TEST_F(PageMachineScenario, NavigationDuringALoadAbortsItAndThenRunsTheHeldOpen) {
  LoadFirstPage("http://a.example/one.html");
  OpenURL("http://a.example/two.html");
  LayoutStopped();
  const int two = LastRequest(Iom());
  Header(two, 200, kHeader);
  Data(two, "<html><body>");
  ASSERT_EQ(ps_state.state, PS_ST_LOADING);
  Ui();
  Lo();

  // A third open while two loads: both the I/O manager and the layout are stopped, the open held.
  OpenURL("http://a.example/three.html");
  EXPECT_EQ(ps_state.state, PS_ST_ABORT_BOTH);
  std::vector<Sent> iom = Iom();
  ASSERT_EQ(iom.size(), 1u);
  EXPECT_EQ(iom[0].code, PS_IOM_ABORT);
  EXPECT_EQ(iom[0].arg1, two);
  // A fourth open meanwhile is held as well.
  OpenURL("http://a.example/four.html");
  EXPECT_EQ(ps_state.state, PS_ST_ABORT_BOTH);

  Event(MQ_IOM, PS_EV_FAILED, two, 1, 400, 0, IOM_ERROR_PAGE, int(strlen(IOM_ERROR_PAGE)) + 1);
  EXPECT_EQ(ps_state.state, PS_ST_ABORT_LAYOUT);
  Lo();
  // The layout's answer ends the abort; the first held open and link are taken up, the others dropped.
  LayoutStopped();
  const std::vector<Sent> ui = Ui();
  ASSERT_GE(ui.size(), 2u);
  EXPECT_EQ(ui[0].code, PS_UI_COMPLETE);
  EXPECT_EQ(ui[1].code, PS_UI_DONE);
  // The held open ran from the idle state: it unloads the shown page before loading three.
  EXPECT_EQ(ps_state.state, PS_ST_UNLOAD);
  LayoutStopped();
  EXPECT_EQ(ps_state.state, PS_ST_REQUEST);
  iom = Iom();
  ASSERT_EQ(iom.size(), 1u);
  EXPECT_EQ(RequestURL(iom[0]), "http://a.example/three.html");
}

TEST_F(PageMachineScenario, AnOpenDuringAnAbortNamingNoHistoryEntryIsDropped) {
  OpenURL("http://a.example/one.html");
  const int one = LastRequest(Iom());
  Header(one, 200, kHeader);
  Data(one, "<html>");
  Event(MQ_UI, PS_EV_CANCEL);
  ASSERT_EQ(ps_state.state, PS_ST_ABORT_BOTH);
  Ui();
  Event(MQ_UI, PS_EV_OPEN, 3, 0, -5, 4);
  EXPECT_EQ(ps_state.state, PS_ST_ABORT_BOTH);
  const std::vector<Sent> ui = Ui();
  ASSERT_EQ(Codes(ui), (CodeList{PS_UI_DONE}));
  EXPECT_EQ(ui[0].arg4, -1);
  EXPECT_EQ(ui[0].arg1, 3);
  EXPECT_EQ(ui[0].arg5, 4);
}

TEST_F(PageMachineScenario, ThePasswordDialogRoundSendsTheRequestAgainWithTheCredentials) {
  OpenURL("http://a.example/private/index.html");
  const int session = LastRequest(Iom());
  Ui();
  Header(session, 401, "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n\r\n");
  EXPECT_EQ(ps_state.state, PS_ST_DIALOG);
  std::vector<Sent> ui = Ui();
  ASSERT_EQ(ui.size(), 1u);
  EXPECT_EQ(ui[0].code, MPU_REQ_SHOW_DIALOG);
  EXPECT_EQ(ui[0].arg5, PS_TAG_PASSWORD);
  EXPECT_EQ(ui[0].length, 92);
  EXPECT_EQ(ui[0].word(0), 3);
  EXPECT_EQ(ui[0].word(1), 33);
  EXPECT_EQ(ui[0].bytes.substr(8, 33), "ユーザ名とパスワードを");
  EXPECT_EQ(ui[0].word(11), 27);

  // The refused request's body and end arrive while the dialog is open: they are held.
  Data(session, "denied");
  End(session);
  EXPECT_EQ(ps_state.state, PS_ST_DIALOG);

  // The answer: kind 3, two empty message texts, the user name and the password.
  std::vector<char> answer(4 * 3 + 8 + 4 + 8, 0);
  int32_t words[] = {3, 0, 0, 4};
  memcpy(answer.data(), words, 16);
  memcpy(answer.data() + 16, "user", 4);
  const int32_t passwordLength = 6;
  memcpy(answer.data() + 20, &passwordLength, 4);
  memcpy(answer.data() + 24, "secret", 6);
  Event(MQ_UI, PS_EV_DIALOG_ANSWER, session, 0, 0, PS_TAG_PASSWORD, answer.data(), int(answer.size()));
  EXPECT_EQ(ps_state.state, PS_ST_REQUEST);
  const auth_Entry* auth = auth_find("http://a.example/private/index.html");
  ASSERT_NE(auth, nullptr);
  EXPECT_STREQ(auth->user, "user");
  EXPECT_STREQ(auth->password, "secret");
  const std::vector<Sent> iom = Iom();
  ASSERT_EQ(iom.size(), 1u);
  EXPECT_EQ(iom[0].code, PS_IOM_GET);
  EXPECT_NE(iom[0].bytes.find("Authorization: Basic user:secret"), std::string::npos);
  EXPECT_EQ(ps_state.ps_dialogCount, 0);
}

TEST_F(PageMachineScenario, ADeclinedPasswordShowsTheRefusalAsThePage) {
  OpenURL("http://a.example/private/index.html");
  const int session = LastRequest(Iom());
  Header(session, 401, "HTTP/1.1 401 Unauthorized\r\n\r\n");
  Data(session, "<html>denied</html>");
  End(session);
  Ui();
  Event(MQ_UI, PS_EV_DIALOG_ANSWER, session, 0, 1, PS_TAG_PASSWORD);
  // The held data and end come back and build the refusal page.
  EXPECT_EQ(ps_state.state, PS_ST_RENDER);
  EXPECT_TRUE(Iom().empty());
  EXPECT_NE(HST_getNodeBySessionID(session)->document, nullptr);
}

// Whatever the answer to the password dialog, the loader goes back to the state the dialog was raised
// from: the request of a page, or the top-level request of a URL of unknown type.
TEST_F(PageMachineScenario, AnsweringThePasswordDialogReturnsToTheStateBeforeIt) {
  struct Case {
    const char* url;
    int before;
    int answer;  // 0 and 2 accept, 1 declines
  };
  const Case cases[] = {
      {"http://a.example/private/index.html", PS_ST_REQUEST, 0},
      {"http://a.example/private/index.html", PS_ST_REQUEST, 2},
      {"http://a.example/private/index.html", PS_ST_REQUEST, 1},
      {"http://a.example/cgi", PS_ST_TOP_REQUEST, 0},
      {"http://a.example/cgi", PS_ST_TOP_REQUEST, 1},
  };
  for (const Case& c : cases) {
    OpenURL(c.url);
    ASSERT_EQ(ps_state.state, c.before) << c.url;
    const int session = LastRequest(Iom());
    Ui();
    Header(session, 401, "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n\r\n");
    ASSERT_EQ(ps_state.state, PS_ST_DIALOG) << c.url;
    Data(session, "<html>denied</html>");
    End(session);
    ASSERT_EQ(ps_state.state, PS_ST_DIALOG) << c.url;
    // The answer alone, before the held events come back.
    std::vector<char> answer(4 * 3 + 8 + 4 + 8, 0);
    const int32_t words[] = {3, 0, 0, 4};
    memcpy(answer.data(), words, sizeof words);
    memcpy(answer.data() + 16, "user", 4);
    const int32_t passwordLength = 6;
    memcpy(answer.data() + 20, &passwordLength, 4);
    memcpy(answer.data() + 24, "secret", 6);
    void* payload = E_malloc(nullptr, answer.size());
    memcpy(payload, answer.data(), answer.size());
    ps_Body body{
        MQ_UI, session, 0, PS_EV_DIALOG_ANSWER, c.answer, PS_TAG_PASSWORD, int(answer.size()), p32<void>(payload)};
    ps_dispatch(&body);
    EXPECT_EQ(ps_state.state, c.before) << c.url << " answer " << c.answer;
    EXPECT_EQ(ps_state.ps_dialogCount, 0) << c.url << " answer " << c.answer;
    Pump();
    // An accepted answer asks again with the credentials; a declined one shows the refusal.
    const std::vector<Sent> iom = Iom();
    EXPECT_EQ(LastRequest(iom) != 0, c.answer != 1) << c.url << " answer " << c.answer;
    // A fresh loader for the next case.
    TearDown();
    SetUp();
  }
}

// The state a page's password dialog returns to is the one it was raised from, not one an earlier
// dialog left: a top-level request's redirect into a secure site asks first (and would return to the
// top-level request); the page then opened there is refused with 401, and the answer to its password
// dialog returns to the page's request.
TEST_F(PageMachineScenario, APagesPasswordDialogReturnsToThePagesRequestAfterATopLevelNotice) {
  OpenURL("http://a.example/cgi");
  ASSERT_EQ(ps_state.state, PS_ST_TOP_REQUEST);
  const int top = LastRequest(Iom());
  int length = 0;
  void* block = RedirectBlock("https://s.example/cgi", &length);
  EventBlock(MQ_IOM, PS_EV_REDIRECT, top, 1, 302, 0, block, length);
  ASSERT_EQ(ps_state.state, PS_ST_DIALOG);
  const std::vector<Sent> notice = Ui();
  ASSERT_FALSE(notice.empty());
  ASSERT_EQ(notice.back().code, MPU_REQ_SHOW_DIALOG);
  Event(MQ_UI, PS_EV_DIALOG_ANSWER, notice.back().arg1, 0, 0, notice.back().arg5);
  ASSERT_EQ(ps_state.state, PS_ST_TOP_REQUEST);
  const int secure = LastRequest(Iom());
  ASSERT_NE(secure, 0);
  Header(secure, 200, kHeader);
  Data(secure, "<html>top</html>");
  End(secure);
  LayoutStopped();
  Shown(HST_getHeadHistoryNode()->sessionID);
  ASSERT_EQ(ps_state.state, PS_ST_IDLE);
  Ui();
  Lo();

  OpenURL("https://s.example/private/index.html");
  LayoutStopped();
  ASSERT_EQ(ps_state.state, PS_ST_REQUEST);
  const int page = LastRequest(Iom());
  // What the notice left.
  ASSERT_EQ(ps_state.ps_stateBeforeDialog, PS_ST_TOP_REQUEST);
  Header(page, 401, "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n\r\n");
  ASSERT_EQ(ps_state.state, PS_ST_DIALOG);
  Data(page, "<html>denied</html>");
  End(page);
  std::vector<char> answer(4 * 3 + 8 + 4 + 8, 0);
  const int32_t words[] = {3, 0, 0, 4};
  memcpy(answer.data(), words, sizeof words);
  memcpy(answer.data() + 16, "user", 4);
  Event(MQ_UI, PS_EV_DIALOG_ANSWER, page, 0, 0, PS_TAG_PASSWORD, answer.data(), int(answer.size()));
  EXPECT_EQ(ps_state.state, PS_ST_REQUEST);
  EXPECT_EQ(LastRequest(Iom()), page);
}

// The script task's result record as the layout task hands it on (12 bytes of 32-bit words; the third
// may refer to a block that goes with the record): the record and that block are freed, also when the
// page is gone. The fixture's end finds every block given back.
TEST_F(PageMachineScenario, AScriptsResultRecordIsFreedWithTheBlockItRefersTo) {
  ps_state.state = PS_ST_SCRIPT;
  auto* record = static_cast<int32_t*>(E_calloc(nullptr, 12));
  void* text = E_calloc(nullptr, 16);
  record[2] = int32_t(p32<void>(text).raw());
  EventBlock(MQ_LO, PS_EV_SCRIPT_DONE, 12345, 0, 0, 0, record, 12);
  EXPECT_EQ(ps_state.state, PS_ST_SCRIPT);
}

TEST_F(PageMachineScenario, SecureSiteNoticesAskOnceAndFollowTheAnswer) {
  // Entering: the page opens whatever the answer.
  OpenURL("https://s.example/a.html");
  EXPECT_EQ(ps_state.state, PS_ST_DIALOG);
  std::vector<Sent> ui = Ui();
  ASSERT_EQ(ui.size(), 1u);
  EXPECT_EQ(ui[0].code, MPU_REQ_SHOW_DIALOG);
  EXPECT_EQ(ui[0].arg5, PS_TAG_SSL_IN_OPEN);
  EXPECT_EQ(ui[0].word(0), 6);
  EXPECT_TRUE(Iom().empty());
  Event(MQ_UI, PS_EV_DIALOG_ANSWER, 7, 0, 1, PS_TAG_SSL_IN_OPEN);
  EXPECT_EQ(ps_state.ps_secureMode, 1);
  EXPECT_EQ(ps_state.state, PS_ST_REQUEST);
  const int a = LastRequest(Iom());
  Header(a, 200, kHeader);
  Data(a, "<html>");
  End(a);
  Shown(a);
  ASSERT_EQ(ps_state.state, PS_ST_IDLE);
  Ui();
  Lo();

  // Leaving, declined: the open is dropped and the shown page stays.
  OpenURL("http://p.example/b.html");
  EXPECT_EQ(ps_state.state, PS_ST_DIALOG);
  ui = Ui();
  ASSERT_EQ(ui.size(), 1u);
  EXPECT_EQ(ui[0].arg5, PS_TAG_SSL_OUT_OPEN);
  EXPECT_EQ(ui[0].word(0), 7);
  Event(MQ_UI, PS_EV_DIALOG_ANSWER, 7, 0, 1, PS_TAG_SSL_OUT_OPEN);
  EXPECT_EQ(ps_state.state, PS_ST_IDLE);
  EXPECT_EQ(ps_state.ps_secureMode, 1);
  EXPECT_TRUE(Iom().empty());
  EXPECT_TRUE(Lo().empty());
  EXPECT_EQ(std::string(HST_getHeadHistoryNode()->uri), "https://s.example/a.html");
}

TEST_F(PageMachineScenario, TenRedirectsAreFollowedAndTheEleventhIsAborted) {
  OpenURL("http://r.example/start.html");
  const int session = LastRequest(Iom());
  Ui();
  for (int i = 1; i <= 11; ++i) {
    SCOPED_TRACE(i);
    const std::string url = "http://r.example/hop" + std::to_string(i) + ".html";
    int length = 0;
    void* block = RedirectBlock(url.c_str(), &length);
    EventBlock(MQ_IOM, PS_EV_REDIRECT, session, 1, 302, 0, block, length);
    EXPECT_EQ(ps_state.state, PS_ST_REQUEST);
    const std::vector<Sent> iom = Iom();
    ASSERT_EQ(iom.size(), 1u);
    const std::vector<Sent> ui = Ui();
    if (i <= 10) {
      EXPECT_EQ(iom[0].code, PS_IOM_GET);
      EXPECT_EQ(RequestURL(iom[0]), url);
      ASSERT_EQ(ui.size(), 1u);
      EXPECT_EQ(ui[0].code, PS_UI_REDIRECT_URL);
    } else {
      EXPECT_EQ(iom[0].code, PS_IOM_ABORT);
      EXPECT_EQ(iom[0].arg1, session);
      EXPECT_NE(HST_getNodeBySessionID(session)->document, nullptr);
    }
  }
}

TEST_F(PageMachineScenario, ATopLevelResponseTheBrowserCannotShowBecomesADownloadNotice) {
  OpenURL("http://a.example/file.bin");
  EXPECT_EQ(ps_state.state, PS_ST_TOP_REQUEST);
  const int session = LastRequest(Iom());
  Ui();
  Event(MQ_IOM, PS_EV_DATA, session, 1, 200, 0,
        "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 1234\r\n\r\n", 81);
  std::vector<Sent> iom = Iom();
  ASSERT_EQ(iom.size(), 1u);
  EXPECT_EQ(iom[0].code, PS_IOM_ABORT);
  Event(MQ_IOM, PS_EV_FAILED, session, 1, -1);
  EXPECT_EQ(ps_state.state, PS_ST_IDLE);
  // The load ends (nothing failed, no page replaced) before the host hears of the download.
  const std::vector<Sent> ui = Ui();
  ASSERT_EQ(Codes(ui), (CodeList{PS_UI_COMPLETE, PS_UI_DONE, PS_UI_DOWNLOAD_NOTICE}));
  EXPECT_EQ(ui[0].arg4, 0);
  EXPECT_EQ(ui[1].arg4, 0);
  EXPECT_NE(ui[2].bytes.find("file.bin"), std::string::npos);
  EXPECT_NE(ui[2].bytes.find("application/octet-stream"), std::string::npos);
  EXPECT_EQ(HST_getHeadHistoryNode(), nullptr);
}

// The abort the page task sends for an answer it does not show may reach the I/O manager after that
// request has ended; its own refusal (-307 for the old session) then comes while the next top-level
// request runs, and must not end that one.
TEST_F(PageMachineScenario, ALateRefusalOfAnEndedRequestLeavesTheNextOneRunning) {
  OpenURL("http://a.example/file.bin");
  const int first = LastRequest(Iom());
  Header(first, 200, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n");
  ASSERT_EQ(Codes(Iom()), (CodeList{PS_IOM_ABORT}));
  End(first);
  ASSERT_EQ(ps_state.state, PS_ST_IDLE);
  Ui();
  OpenURL("http://a.example/cgi");
  ASSERT_EQ(ps_state.state, PS_ST_TOP_REQUEST);
  const int second = LastRequest(Iom());
  ASSERT_NE(second, first);
  Ui();
  Lo();
  Event(MQ_IOM, PS_EV_FAILED, first, 0, -307);
  EXPECT_EQ(ps_state.state, PS_ST_TOP_REQUEST);
  EXPECT_EQ(Codes(Ui()), CodeList{});
  // The second request's own answer becomes the page.
  Header(second, 200, kHeader);
  Data(second, "<html>top</html>");
  End(second);
  ASSERT_EQ(Codes(Lo()), (CodeList{PS_LO_STOP_PAGE}));
  LayoutStopped();
  HST_Node* page = HST_getHeadHistoryNode();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(std::string(page->uri), "http://a.example/cgi");
  Shown(page->sessionID);
  EXPECT_EQ(ps_state.state, PS_ST_IDLE);
  const std::vector<Sent> ui = Ui();
  const auto done = std::find_if(ui.begin(), ui.end(), [](const Sent& s) { return s.code == PS_UI_DONE; });
  ASSERT_NE(done, ui.end());
  EXPECT_EQ(done->arg4, 0);
}

TEST_F(PageMachineScenario, ATopLevelHtmlResponseBecomesThePage) {
  OpenURL("http://a.example/cgi");  // the last "." lies in the host name: type unknown
  ASSERT_EQ(ps_state.state, PS_ST_TOP_REQUEST);
  const int session = LastRequest(Iom());
  Header(session, 200, kHeader);
  Data(session, "<html>top</html>");
  End(session);
  EXPECT_EQ(ps_state.state, PS_ST_TOP_REQUEST);
  const std::vector<Sent> lo = Lo();
  ASSERT_EQ(lo.size(), 1u);
  EXPECT_EQ(lo[0].code, PS_LO_STOP_PAGE);
  LayoutStopped();
  // The collected response is dispatched as the new page's.
  EXPECT_EQ(ps_state.state, PS_ST_RENDER);
  HST_Node* page = HST_getHeadHistoryNode();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(std::string(page->uri), "http://a.example/cgi");
  Shown(page->sessionID);
  EXPECT_EQ(ps_state.state, PS_ST_IDLE);
}

TEST_F(PageMachineScenario, ADownloadReportsProgressAndItsEnd) {
  struct Req {
    ps_DownloadRequest r;
    char text[32];
  };
  auto* req = static_cast<Req*>(E_calloc(nullptr, sizeof(Req)));
  strcpy(req->text, "http://d.example/x.zip");
  req->r.url = req->text;
  req->r.callback = [](const void*, int n) { return n; };
  EventBlock(MQ_UI, PS_EV_DOWNLOAD, 0, 0, 0, 0, req, sizeof(Req));
  EXPECT_EQ(ps_state.state, PS_ST_DOWNLOAD);
  std::vector<Sent> iom = Iom();
  ASSERT_EQ(iom.size(), 1u);
  EXPECT_EQ(iom[0].code, PS_IOM_DOWNLOAD);
  iom_FetchRecord record;
  ASSERT_GE(iom[0].bytes.size(), sizeof record);
  memcpy(&record, iom[0].bytes.data(), sizeof record);
  EXPECT_EQ(record.urlLength, 22);
  EXPECT_EQ(record.headerLength, 0);
  EXPECT_EQ(iom[0].bytes.substr(sizeof record, 22), "http://d.example/x.zip");
  EXPECT_NE(record.callback, nullptr);

  const int32_t progress[4] = {250, 1000, 0, 0};
  Event(MQ_IOM, PS_EV_PROGRESS, 0, 0, 0, 0, progress, 16);
  std::vector<Sent> ui = Ui();
  ASSERT_EQ(ui.size(), 1u);
  EXPECT_EQ(ui[0].code, PS_UI_PROGRESS);
  EXPECT_EQ(ui[0].word(0), 25);
  EXPECT_EQ(ui[0].word(1), 250);
  EXPECT_EQ(ui[0].word(2), 1000);
  End(0);
  EXPECT_EQ(ps_state.state, PS_ST_IDLE);
  ui = Ui();
  ASSERT_EQ(ui.size(), 1u);
  EXPECT_EQ(ui[0].code, PS_UI_DONE);
  EXPECT_EQ(ui[0].arg4, 0);
}

TEST_F(PageMachineScenario, ACancelledDownloadEndsWithItsFailureNotItsEnd) {
  auth_Record cred{"http://d.example/", "u", "p"};
  ASSERT_EQ(auth_store(&cred), 0);
  struct Req {
    ps_DownloadRequest r;
    char text[32];
  };
  auto* req = static_cast<Req*>(E_calloc(nullptr, sizeof(Req)));
  strcpy(req->text, "http://d.example/x.zip");
  req->r.url = req->text;
  EventBlock(MQ_UI, PS_EV_DOWNLOAD, 0, 0, 0, 0, req, sizeof(Req));
  std::vector<Sent> iom = Iom();
  ASSERT_EQ(iom.size(), 1u);
  iom_FetchRecord record;
  memcpy(&record, iom[0].bytes.data(), sizeof record);
  // The header carries the stored credentials as "user:password" (the transport encodes them).
  EXPECT_EQ(record.headerLength, 24);
  EXPECT_EQ(iom[0].bytes.substr(sizeof record + 23, 25), std::string("Authorization: Basic u:p", 25));
  EXPECT_EQ(int(iom[0].bytes.size()), int(sizeof record) + 22 + 24 + 2);

  Event(MQ_UI, PS_EV_CANCEL);
  iom = Iom();
  ASSERT_EQ(iom.size(), 1u);
  EXPECT_EQ(iom[0].code, PS_IOM_ABORT);
  EXPECT_EQ(iom[0].arg1, 0);
  EXPECT_EQ(ps_downloadCancelWord(), 1);
  End(0);
  EXPECT_EQ(ps_state.state, PS_ST_DOWNLOAD);
  EXPECT_TRUE(Ui().empty());
  Event(MQ_IOM, PS_EV_FAILED, 0, 0, -1);
  EXPECT_EQ(ps_state.state, PS_ST_IDLE);
  const std::vector<Sent> ui = Ui();
  ASSERT_EQ(ui.size(), 1u);
  EXPECT_EQ(ui[0].code, PS_UI_DONE);
  EXPECT_EQ(ui[0].arg4, 1);
  EXPECT_EQ(ps_downloadCancelWord(), 0);
}

TEST_F(PageMachineScenario, StartAndStopRunOneMessageOfEachTaskInTurn) {
  ps_state.state = PS_ST_INIT;
  static int coreRecord = 0;
  ps_Body start{MQ_UI, 5, 0, PS_EV_START, 0, 6, 0, p32<void>(&coreRecord)};
  ps_dispatch(&start);
  EXPECT_EQ(ps_state.state, PS_ST_START_LAYOUT);
  EXPECT_EQ(Codes(Lo()), (CodeList{PS_LO_START}));
  Event(MQ_UI, PS_EV_START);  // a second start is ignored
  EXPECT_EQ(ps_state.state, PS_ST_START_LAYOUT);
  Event(MQ_LO, PS_EV_LAYOUT_READY);
  EXPECT_EQ(ps_state.state, PS_ST_START_IOM);
  EXPECT_EQ(Codes(Iom()), (CodeList{PS_IOM_START}));
  Event(MQ_IOM, PS_EV_IOM_READY, 0, 0, 0, 0, "ok", 3);
  EXPECT_EQ(ps_state.state, PS_ST_IDLE);
  std::vector<Sent> ui = Ui();
  ASSERT_EQ(ui.size(), 1u);
  EXPECT_EQ(ui[0].code, PS_UI_STARTED);
  EXPECT_EQ(ui[0].arg1, 5);
  EXPECT_EQ(ui[0].arg5, 6);
  EXPECT_EQ(ui[0].bytes, std::string("ok", 3));

  // A stop while a page loads goes straight to stopping the I/O manager.
  OpenURL("http://a.example/p.html");
  Header(LastRequest(Iom()), 200, kHeader);
  Data(HST_getHeadHistoryNode()->sessionID, "<html>");
  ASSERT_EQ(ps_state.state, PS_ST_LOADING);
  Ui();
  Lo();
  Event(MQ_UI, PS_EV_STOP, 8, 0, 0, 9);
  EXPECT_EQ(ps_state.state, PS_ST_STOP_IOM);
  EXPECT_EQ(Codes(Iom()), (CodeList{PS_IOM_STOP}));
  Event(MQ_IOM, PS_EV_IOM_EXIT);
  EXPECT_EQ(ps_state.state, PS_ST_STOP_LAYOUT);
  EXPECT_EQ(Codes(Lo()), (CodeList{PS_LO_TERMINATE}));
}

}  // namespace
