// The page-loading task with the real I/O manager and HTTP transport against the loopback test server,
// the layout and script tasks answering; the test plays the host side on the UI
// queue: an ordinary page, a redirect chain, a password asked through the host's dialog, a download.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "browser/host/api/Core.h"
#include "browser/host/api/CoreConfig.h"
#include "browser/host/base/ChrConvert.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/host/os/OSTimer.h"
#include "browser/host/view/Draw.h"
#include "browser/host/view/View.h"
#include "browser/layout/LoInput.h"
#include "browser/layout/LoStyle.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/dom/DomDump.h"
#include "browser/loader/net/CookieJar.h"
#include "browser/loader/net/IoManager.h"
#include "browser/loader/page/PsMachine.h"
#include "browser/script/jsTask.h"
#include "common/HttpTestServer.h"
#include "common/TempFiles.h"
#include "common/ThreadWait.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformHttp.h"
#include "platform/PlatformPng.h"
#include "tests/browser/host/BrowserPoolFixture.h"
#include "tests/common/GoldenPicture.h"

namespace {

using quj_test::Encoded;
using quj_test::HttpTestServer;

std::mutex gDownloadLock;
std::string gDownloaded;

int CollectDownload(const void* bytes, int count) {
  std::lock_guard<std::mutex> hold(gDownloadLock);
  gDownloaded.append(static_cast<const char*>(bytes), size_t(count));
  return count;
}

struct Notice {
  int code, arg1, arg4, arg5;
  std::string bytes;
  void* kept = nullptr;  // a submission's record, kept for handing back

  int32_t Word(size_t i) const {
    int32_t w = 0;
    if (bytes.size() >= 4 * (i + 1)) memcpy(&w, bytes.data() + 4 * i, 4);
    return w;
  }
  // A dialog request's text ({kind, length, the text}); empty when the record is short.
  std::string DialogText() const {
    const size_t n = size_t(Word(1));
    return bytes.size() >= 8 && n <= bytes.size() - 8 ? bytes.substr(8, n) : "";
  }
};

class PageLoopbackTest : public quj_test::BrowserPoolTest {
 protected:
  void SetUp() override {
    BrowserPoolTest::SetUp();
    // On the host's clock, the pages' timers fire while the page arrives over the network; on the virtual
    // clock they wait for it, which moves only while every task waits.
    if (realTime_) PlatformClockUseRealTime();
    timers_ = OS_timer_init() == 0;
    ASSERT_TRUE(server().ok()) << server().error();
    server().ForgetLog();
    PlatformHttpSetCaBundle(server().CaBundle().c_str());
    ASSERT_EQ(config_setDefaults(&config_), 0);
    core_config = &config_;
    block_ = PlatformHeapAlloc(0x4000, 16);
    ASSERT_EQ(ck_attachBlock(0, block_, 0x4000), 0);
    for (const char* name : {"/tmp/mq_ps", "/tmp/mq_ui"}) {
      OS_mq_unlink(name);
      OS_mqd_t q = OS_mq_open(name, OS_O_CREAT | OS_O_RDWR, 0700, &OS_MQ_HOST_ATTR);
      ASSERT_GE(q, 0);
      OS_mq_close(q);
    }
    ps_ = OS_mq_open("/tmp/mq_ps", OS_O_RDWR, 0, nullptr);
    ui_ = OS_mq_open("/tmp/mq_ui", OS_O_RDWR | OS_O_NONBLOCK, 0, nullptr);
    ps_setTaskEntries(lo_main, iom_main);
    js_installTask();
    ASSERT_EQ(OS_thread_create(&thread_, nullptr, ps_main, nullptr), 0);
    static int coreRecord = 0;
    Send(PS_EV_START, 0, 0, &coreRecord, 0);
    const Notice started = Until(PS_UI_STARTED);
    ASSERT_EQ(started.code, PS_UI_STARTED);
    seen_.clear();
  }

  void TearDown() override {
    Send(PS_EV_STOP);
    EXPECT_EQ(Until(PS_UI_STOPPED).code, PS_UI_STOPPED);
    OS_thread_join(thread_, nullptr);
    // Widgets the layout made without a view made the view's default font in this test's pool; the
    // next test's pool is a new one, so the font goes with this one.
    if (fnt_Obj* font = fnt_getDefault()) {
      fnt_setDefault(nullptr);
      E_hostFree(font);
    }
    if (timers_) OS_timer_term();
    ps_setTaskEntries(nullptr, nullptr);
    lo_setScriptEntries(nullptr);
    OS_mq_close(ps_);
    OS_mq_close(ui_);
    OS_mq_unlink("/tmp/mq_ui");
    HST_term();
    PlatformHeapFree(block_);
    core_config = nullptr;
    config_free(&config_);
    PlatformHttpSetCaBundle(nullptr);
  }

  static HttpTestServer& server() { return HttpTestServer::Get(); }
  // The server's log of requests whose target begins with the text, once it holds `count` of them (the
  // server writes its log beside answering).
  static std::vector<quj_test::LoggedRequest> Logged(const std::string& text, size_t count) {
    std::vector<quj_test::LoggedRequest> out;
    quj_test::WaitOnHost([&] {
      out = server().Starting(text);
      return out.size() >= count;
    });
    return out;
  }

  void Send(int code, int arg4 = 0, int arg5 = 0, void* payload = nullptr, int length = 0, int arg1 = 0) {
    OS_mq_msg msg{0, MQ_UI, arg1, 0, code, arg4, arg5, length, p32<void>(payload)};
    ASSERT_EQ(OS_mq_send(ps_, &msg, OS_MQ_MSG_SIZE, 0), 0);
  }

  void Open(const std::string& url) {
    const size_t size = sizeof(ps_OpenRequest) + url.size() + 2;
    auto* block = static_cast<char*>(E_calloc(nullptr, size));
    auto* r = reinterpret_cast<ps_OpenRequest*>(block);
    r->requestMode = 1;
    r->urlLength = int32_t(url.size());
    r->url = block + sizeof(ps_OpenRequest);
    memcpy(r->url, url.data(), url.size());
    Send(PS_EV_OPEN, 0, 0, block, int(size), 7);
  }

  // UI notices until one with the code arrives (every notice seen is kept in seen_); code -1 when the
  // loader never sent it.
  Notice Until(int code) {
    for (int i = 0; i < 100000; ++i) {
      OS_mq_msg msg;
      if (OS_mq_receive(ui_, &msg, OS_MQ_MSG_SIZE, nullptr) < 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        continue;
      }
      Notice n{msg.code, msg.arg1, msg.arg3, msg.arg4, {}};
      if (msg.payload) {
        if (msg.length > 0 && msg.code != PS_UI_STARTED) {
          n.bytes.assign(static_cast<const char*>(msg.payload.get()), size_t(msg.length));
        }
        if (msg.code == PS_UI_SUBMIT && msg.code == code)
          n.kept = msg.payload.get();
        else
          E_free(nullptr, msg.payload.get());
      }
      seen_.push_back(n.code);
      if (n.code == code) return n;
    }
    return Notice{-1, 0, 0, 0, {}};
  }

  core_Config config_{};
  void* block_ = nullptr;
  OS_mqd_t ps_ = -1, ui_ = -1;
  OS_thread_t thread_ = 0;
  bool timers_ = false;
  bool realTime_ = false;
  std::vector<int> seen_;
};

TEST_F(PageLoopbackTest, AnOrdinaryPageIsRequestedReceivedAndShown) {
  Open(server().Url("/page.html?body=%3Chtml%3E%3Cbody%3Ehello%3C%2Fbody%3E%3C%2Fhtml%3E&h=Content-Type:text/html"));
  const Notice done = Until(PS_UI_DONE);
  ASSERT_EQ(done.code, PS_UI_DONE);
  EXPECT_EQ(done.arg4, 0);
  EXPECT_EQ(done.arg1, 7);
  EXPECT_EQ(seen_.front(), PS_UI_URL);
  EXPECT_NE(std::find(seen_.begin(), seen_.end(), PS_UI_COMPLETE), seen_.end());
  EXPECT_EQ(Logged("/page.html", 1).size(), 1u);
}

TEST_F(PageLoopbackTest, AShiftJisPageWithMetaAndCookiesBecomesADocumentTree) {
  // "島の広場" in Shift_JIS, declared by META only; the answer also sets two cookies.
  const std::string html =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"
      "<title>\x93\x87\x82\xCC\x8DL\x8F\xEA</title></head><body><p>\x93\x87</p></body></html>";
  Open(server().Url("/sjis.html?body=" + Encoded(html) + "&cookies=2&h=Content-Type:text/html"));
  const Notice done = Until(PS_UI_DONE);
  ASSERT_EQ(done.code, PS_UI_DONE);
  EXPECT_NE(std::find(seen_.begin(), seen_.end(), PS_UI_COMPLETE), seen_.end());
  // The I/O manager stores the answer's cookies in the step after it reported the answer done, on its
  // own thread (before it takes another request): wait for them.
  EXPECT_TRUE(quj_test::WaitOnHost([] { return ck_count() >= 2; }));
  EXPECT_EQ(ck_count(), 2);
  // The loader is idle once the page is done: its history and document can be read.
  HST_Node* page = HST_getHeadHistoryNode();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(HST_getCharset(page), CHR_DOC_SJIS);
  EXPECT_STREQ(HST_getTitle(page), "\xE5\xB3\xB6\xE3\x81\xAE\xE5\xBA\x83\xE5\xA0\xB4");
  auto* doc = static_cast<dom_Node*>(HST_getDocument(page));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(dom_dumpTree(dom_getBodyElement(doc)),
            "<BODY>\n  <META CONTENT=\"text/html; charset=Shift_JIS\" HTTP-EQUIV=\"Content-Type\">\n  <P>\n"
            "    \"\xE5\xB3\xB6\"\n");
}

TEST_F(PageLoopbackTest, ARedirectChainEndsInThePage) {
  Open(server().Url("/chain.html?redir=3"));
  const Notice done = Until(PS_UI_DONE);
  ASSERT_EQ(done.code, PS_UI_DONE);
  EXPECT_EQ(done.arg4, 0);
  const auto requests = Logged("/chain.html", 4);
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests.back().target, "/chain.html?redir=0");
}

// The resend with credentials may reach the I/O manager while the refused request is still being
// stored after its end was answered: it waits for the slot rather than being refused as a duplicate.
TEST_F(PageLoopbackTest, APasswordEnteredInTheHostsDialogIsSentAsBasicCredentials) {
  // Each run asks for a path of its own, so that the server's log tells its requests apart.
  static int run = 0;
  const std::string path = "/private" + std::to_string(++run) + ".html";
  Open(server().Url(path + "?auth=user:pw&h=Content-Type:text/html"));
  const Notice dialog = Until(MPU_REQ_SHOW_DIALOG);
  ASSERT_EQ(dialog.code, MPU_REQ_SHOW_DIALOG);
  ASSERT_EQ(dialog.arg5, PS_TAG_PASSWORD);
  // The host's answer: kind 3, two empty texts, the user name and the password.
  auto* answer = static_cast<int32_t*>(E_calloc(nullptr, 28));
  answer[0] = 3;
  answer[3] = 4;
  memcpy(&answer[4], "user", 4);
  answer[5] = 2;
  memcpy(&answer[6], "pw", 2);
  Send(PS_EV_DIALOG_ANSWER, 0, PS_TAG_PASSWORD, answer, 28, dialog.arg1);
  const Notice done = Until(PS_UI_DONE);
  ASSERT_EQ(done.code, PS_UI_DONE);
  EXPECT_EQ(done.arg4, 0);
  // Refused without credentials (the transport may try once more on its own), then sent with them.
  const auto requests = Logged(path, 2);
  ASSERT_GE(requests.size(), 2u);
  EXPECT_FALSE(requests.front().Has("Authorization"));
  EXPECT_EQ(requests.back().Header("Authorization"), "Basic dXNlcjpwdw==");
  int withCredentials = 0;
  for (const auto& r : requests) withCredentials += r.Has("Authorization") ? 1 : 0;
  EXPECT_EQ(withCredentials, 1);
}

TEST_F(PageLoopbackTest, ADownloadGoesToTheHostsCallback) {
  {
    std::lock_guard<std::mutex> hold(gDownloadLock);
    gDownloaded.clear();
  }
  const std::string url = server().Url("/file.zip?len=5000");
  struct Request {
    ps_DownloadRequest r;
    char text[128];
  };
  auto* req = static_cast<Request*>(E_calloc(nullptr, sizeof(Request)));
  ASSERT_LT(url.size(), sizeof req->text);
  memcpy(req->text, url.data(), url.size());
  req->r.url = req->text;
  req->r.callback = CollectDownload;
  Send(PS_EV_DOWNLOAD, 0, 0, req, int(sizeof(Request)));
  const Notice done = Until(PS_UI_DONE);
  ASSERT_EQ(done.code, PS_UI_DONE);
  EXPECT_EQ(done.arg4, 0);
  std::lock_guard<std::mutex> hold(gDownloadLock);
  EXPECT_EQ(gDownloaded, quj_test::BodyPattern(5000));
}

// A link whose path has no extension goes out as a top-level request; an answer the browser cannot show
// (no Content-Type at all, or a type it does not show) becomes a download notice, and the load still ends
// with the done notices, so the host does not report it as loading for ever. A page named by its
// extension is shown as HTML without any Content-Type.
TEST_F(PageLoopbackTest, AnAnswerWithoutAShownTypeEndsTheLoad) {
  const struct {
    const char* target;
    bool download;
  } cases[] = {
      {"/untyped?body=plain", true},
      {"/octets?body=bytes&h=Content-Type:application/octet-stream", true},
      {"/untyped.html?body=%3Cp%3Ehi%3C%2Fp%3E", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    seen_.clear();
    Open(server().Url(c.target));
    const Notice done = Until(PS_UI_DONE);
    ASSERT_EQ(done.code, PS_UI_DONE);
    EXPECT_EQ(done.arg4, 0);
    if (c.download && std::count(seen_.begin(), seen_.end(), PS_UI_DOWNLOAD_NOTICE) == 0) {
      EXPECT_EQ(Until(PS_UI_DOWNLOAD_NOTICE).code, PS_UI_DOWNLOAD_NOTICE);
    }
    EXPECT_EQ(std::count(seen_.begin(), seen_.end(), PS_UI_DOWNLOAD_NOTICE), c.download ? 1 : 0);
    EXPECT_EQ(std::count(seen_.begin(), seen_.end(), PS_UI_COMPLETE), 1);
  }
}

// A page's script writes into the page and asks the host's dialog; the written text becomes part of
// the document, and the script goes on once the host has answered.
TEST_F(PageLoopbackTest, APageScriptWritesIntoThePageAndWaitsForTheHostsDialog) {
  const std::string html =
      "<html><body><script>document.write('<p>wr' + 'itten</p>'); alert('hi' + (1 + 1));"
      "document.write(document.forms.length)</script><form name=f></form>"
      "<script>document.write(document.f.name, document.forms.length)</script></body></html>";
  Open(server().Url("/script.html?body=" + Encoded(html) + "&h=Content-Type:text/html"));
  const Notice dialog = Until(MPU_REQ_SHOW_DIALOG);
  ASSERT_EQ(dialog.code, MPU_REQ_SHOW_DIALOG);
  ASSERT_GE(dialog.bytes.size(), 12u);
  EXPECT_EQ(dialog.Word(0), 0);  // alert
  EXPECT_EQ(dialog.DialogText(), "hi2");
  auto* answer = static_cast<int32_t*>(E_calloc(nullptr, 12));
  Send(PS_EV_DIALOG_ANSWER, 0, dialog.arg5, answer, 12, dialog.arg1);
  const Notice done = Until(PS_UI_DONE);
  ASSERT_EQ(done.code, PS_UI_DONE);
  auto* doc = static_cast<dom_Node*>(HST_getDocument(HST_getHeadHistoryNode()));
  ASSERT_NE(doc, nullptr);
  // The form is not there yet for the first script, and is for the second.
  EXPECT_EQ(dom_dumpTree(dom_getBodyElement(doc)),
            "<BODY>\n  <P>\n    \"written\"\n  \"0\"\n  <FORM NAME=\"f\">\n  \"f1\"\n");
}

// The same tasks on the host's clock, for pages whose timers are to fire while they arrive.
class RealTimePageLoopbackTest : public PageLoopbackTest {
 protected:
  RealTimePageLoopbackTest() { realTime_ = true; }

  // Once the page is done: its body is the dump, and every element of the body has its box.
  void ExpectBuiltWhole(const std::string& dump) {
    ASSERT_EQ(Until(PS_UI_DONE).code, PS_UI_DONE);
    auto* doc = static_cast<dom_Node*>(HST_getDocument(HST_getHeadHistoryNode()));
    ASSERT_NE(doc, nullptr);
    dom_Node* body = dom_getBodyElement(doc);
    EXPECT_EQ(dom_dumpTree(body), dump);
    for (dom_Node* e = dom_getFirstChild(body); e; e = dom_getNextSibling(e)) {
      SCOPED_TRACE(dom_dumpTree(e));
      EXPECT_NE(dom_getLayoutBox(e), nullptr);
    }
  }
};

// A page of many scripts that write into it: after each script the loader parses on while the layout
// builds the boxes of what was written, and a timer's script keeps the script engine busy, so the loader
// waits for it to make the forms' objects while the layout waits for the loader. The whole page is
// built, every element of it gets its box, and nothing waits for ever.
TEST_F(RealTimePageLoopbackTest, APageWrittenByManyScriptsIsBuiltWholeWhileATimerRuns) {
  std::string html =
      "<html><body><script>var n = 0;"
      "setInterval(function () { for (var i = 0; i < 20000; i++) n++; }, 1)</script>";
  std::string dump = "<BODY>\n";
  for (int k = 0; k < 20; ++k) {
    const std::string id = std::to_string(k);
    html += "<script>document.write('<p title=w' + " + id + " + '>' + (" + id +
            " * 2) + '</p>')</script>"
            "<form name=f" +
            id + "><input name=a value=" + id + "></form>";
    dump += "  <P TITLE=\"w" + id + "\">\n    \"" + std::to_string(k * 2) + "\"\n  <FORM NAME=\"f" + id +
            "\">\n    <INPUT NAME=\"a\" VALUE=\"" + id + "\">\n";
  }
  html += "</body></html>";
  Open(server().Url("/many.html?body=" + Encoded(html) + "&h=Content-Type:text/html"));
  ExpectBuiltWhole(dump);
}

// A timer's script that never ends holds the script engine while the rest of the page still arrives: the
// loader waits for the engine to make the form's objects and the layout for the loader, until the budget
// stops the script; then the page is built whole.
TEST_F(RealTimePageLoopbackTest, APageArrivingWhileATimersScriptNeverEndsIsBuiltOnceTheBudgetStopsIt) {
  const std::string html =
      "<html><body><script>setTimeout(function () { for (;;) {} }, 0)</script>"
      "<p>one</p><form name=f><input name=a></form><p>two</p></body></html>";
  Open(server().Url("/endless.html?drip=2&body=" + Encoded(html) + "&h=Content-Type:text/html"));
  ExpectBuiltWhole("<BODY>\n  <P>\n    \"one\"\n  <FORM NAME=\"f\">\n    <INPUT NAME=\"a\">\n  <P>\n    \"two\"\n");
}

// A timer's script reads the page's forms and their controls and renames them while the rest of the page
// still arrives a byte at a time: the script task holds the document-tree lock while it runs, so its
// reads and renames never overlap the loader's parsing into the same document. The last script renames
// what the timer has not reached yet and stops the timer; the page is built whole with every rename.
TEST_F(RealTimePageLoopbackTest, APageArrivingWhileATimersScriptReadsAndRenamesItsFormsIsBuiltWhole) {
  std::string html =
      "<html><body><script>var seen = 0;"
      "function tick() {"
      "  var fs = document.forms;"
      "  for (var i = 0; i < fs.length; i++) {"
      "    var f = fs[i];"
      "    seen += f.length + f.name.length;"
      "    if (f.name.charAt(0) == 'f') f.name = 'g' + f.name.substring(1);"
      "    if (f.elements.length) {"
      "      var e = f.elements[0];"
      "      seen += e.value.length;"
      "      if (e.name == 'a') e.name = 'b';"
      "    }"
      "  }"
      "}"
      "var t = setInterval(tick, 1)</script>";
  std::string dump = "<BODY>\n";
  for (int k = 0; k < 12; ++k) {
    const std::string id = std::to_string(k);
    html += "<p title=p" + id + ">" + id + "</p><form name=f" + id + "><input name=a value=v" + id + "></form>";
    dump += "  <P TITLE=\"p" + id + "\">\n    \"" + id + "\"\n  <FORM NAME=\"g" + id +
            "\">\n    <INPUT NAME=\"b\" VALUE=\"v" + id + "\">\n";
  }
  html += "<script>tick(); clearInterval(t)</script></body></html>";
  Open(server().Url("/renamed.html?drip=1&body=" + Encoded(html) + "&h=Content-Type:text/html"));
  ExpectBuiltWhole(dump);
}

// The pointer moves, presses and clicks over a page that still arrives a byte at a time, whose elements
// have mouse and click handlers that read the page's forms: the layout's hit tests, its events and its
// control code read the nodes the loader is inserting, under the same document-tree lock. The page is
// built whole and nothing waits for ever.
TEST_F(RealTimePageLoopbackTest, APageArrivingUnderAMovingAndClickingPointerIsBuiltWhole) {
  const std::string mouse =
      "onmouseover=\"seen += document.forms.length\" onmouseout=\"seen++\" onmousedown=\"seen++\" "
      "onmouseup=\"seen++\" onmousemove=\"seen++\"";
  // The dump lists attributes by name.
  const std::string mouseDump =
      "ONMOUSEDOWN=\"seen++\" ONMOUSEMOVE=\"seen++\" ONMOUSEOUT=\"seen++\" "
      "ONMOUSEOVER=\"seen += document.forms.length\" ONMOUSEUP=\"seen++\"";
  const std::string click = "seen += this.form.elements.length; return false";
  std::string html = "<html><body onclick=\"seen += document.forms.length\"><script>var seen = 0</script>";
  std::string dump = "<BODY ONCLICK=\"seen += document.forms.length\">\n";
  for (int k = 0; k < 10; ++k) {
    const std::string id = std::to_string(k);
    html += "<p " + mouse + ">line " + id + "</p><form name=f" + id + "><input type=button name=b value=B" + id +
            " onclick=\"" + click + "\" " + mouse + "></form>";
    dump += "  <P " + mouseDump + ">\n    \"line " + id + "\"\n  <FORM NAME=\"f" + id +
            "\">\n    <INPUT NAME=\"b\" ONCLICK=\"" + click + "\" " + mouseDump + " TYPE=\"button\" VALUE=\"B" + id +
            "\">\n";
  }
  html += "</body></html>";
  Open(server().Url("/pointer.html?drip=1&body=" + Encoded(html) + "&h=Content-Type:text/html"));
  // A second thread plays the pointer until the page is done (or the test gives up).
  struct Pointer {
    std::atomic<bool> done{false};
    std::thread thread;
    ~Pointer() {
      done = true;
      if (thread.joinable()) thread.join();
    }
  } pointer;
  pointer.thread = std::thread([this, &pointer] {
    const int16_t codes[] = {LO_IN_MOVE, LO_IN_PRESS, LO_IN_RELEASE, LO_IN_CLICK};
    for (int i = 0; !pointer.done && i < 100000; ++i) {
      auto* c = static_cast<lo_InputCommand*>(E_calloc(nullptr, sizeof(lo_InputCommand)));
      c->code = codes[i % 4];
      c->value = (i * 37) % 470;
      c->y = (i * 13) % 260;
      c->button = LO_BUTTON_MAIN;
      OS_mq_msg msg{0, MQ_UI, 7, 0, PS_EV_INPUT, 0, 0, int(sizeof(lo_InputCommand)), p32<void>(c)};
      if (OS_mq_send(ps_, &msg, OS_MQ_MSG_SIZE, 0) != 0) E_free(nullptr, c);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  ExpectBuiltWhole(dump);
}

// The same tasks with a screen: a view over a 480 x 272 picture, the core's widget root and fonts of fixed
// metrics whose half-width characters are solid 8 x 16 cells, so that the page the layout task paints can
// be compared with a stored picture.
class PaintedPageTest : public PageLoopbackTest {
 protected:
  static constexpr int kW = 480, kH = 272;

  void SetUp() override {
    pixels_.assign(size_t(kW) * kH, 0x1234);
    const view_Display d{pixels_.data(), kW, kH, kW, kH, VIEW_POINTER | VIEW_SCROLL_X | VIEW_SCROLL_Y, 16};
    ASSERT_EQ(view_init(&d), 0);
    fnt_setMetrics(0, 16, 8, 16);
    glyphs_.assign(size_t(0x7E - 0x20 + 1) * 16, 0xFF);
    const pspBrowserFont half{FNT_RANGE_HALF, 0x21, 0x7E, glyphs_.data() + 16, nullptr};
    fnt_addRange(&half);
    const pspBrowserFont full{FNT_RANGE_FULL, 0x100, 0xFFFF, nullptr, nullptr};
    fnt_addRange(&full);
    for (int i = 0; i < CORE_FONT_COUNT; ++i)
      record_.fonts[i] = fnt_create(nullptr, i % CSS_FONT_SIZES, i / CSS_FONT_SIZES);
    record_.root = wgt_create(nullptr);
    ASSERT_NE(record_.root, nullptr);
    wgt_setSize(record_.root, kW, kH);
    ASSERT_EQ(wgt_systemInit(record_.root, [](wgt_Node*, view_Event*) { return 0; }), 0);
    core_record = &record_;
    PageLoopbackTest::SetUp();
  }

  void TearDown() override {
    PageLoopbackTest::TearDown();
    core_record = nullptr;
    wgt_destroyAll();
    wgt_systemTerm();
    view_term();
    for (fnt_Obj*& f : record_.fonts) {
      if (f) E_hostFree(f);
      f = nullptr;
    }
  }

  // The frames drawn until the view has nothing left to draw (a repaint the layout's data lock made
  // the view skip is drawn in a later frame) and the picture stays the same, as the 32-bit picture.
  std::vector<uint32_t> Picture() {
    std::vector<uint16_t> last;
    bool drawing = true;
    for (int i = 0; i < 2000 && (drawing || last != pixels_); ++i) {
      last = pixels_;
      const view_Input in{0, 0, 0};
      drawing = view_update(&in) != 0;
      view_framePresented();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return quj_test::FromRgb15(pixels_.data(), pixels_.size());
  }

  core_Record record_{};
  std::vector<uint16_t> pixels_;
  std::vector<uint8_t> glyphs_;
};

// A page from the server whose script changes it while it loads: the background colour set by the
// script, three bars written by a loop and a line of text computed by it, between the page's own lines;
// the painted page is compared with the stored picture.
TEST_F(PaintedPageTest, APageChangedByItsScriptsIsPaintedAsChanged) {
  const std::string html =
      "<html><body bgcolor=#FFFFFF><p>before</p><script>"
      "document.bgColor = '#E0F0E0';"
      "var colours = ['#C00000', '#00A000', '#0000C0'];"
      "for (var i = 0; i < colours.length; i++)"
      "  document.write('<div style=\"background-color: ' + colours[i] + '; width: ' + 60 * (i + 1) +"
      "                 'px; height: 20px\"></div>');"
      "document.writeln('<p>' + document.title + (2 + 3) + ' written</p>');"
      "</script><p>after</p></body></html>";
  Open(server().Url("/painted.html?body=" + Encoded(html) + "&h=Content-Type:text/html"));
  ASSERT_EQ(Until(PS_UI_DONE).code, PS_UI_DONE);
  const std::vector<uint32_t> picture = Picture();
  quj_test::ExpectGoldenPicture(picture.data(), kW,
                                std::string(QUJ_SOURCE_DIR) + "/tests/browser/loader/pages/script_changed.png",
                                "script_changed");
}

// A page's load handler reads and changes what its controls show on screen: a checkbox, two radio
// buttons of one group, a drop-down and a text field; checking the second radio button unchecks the
// first, and the field's new text is on screen while its VALUE attribute stays.
TEST_F(PaintedPageTest, AScriptReadsAndChangesTheControlsOnScreen) {
  const std::string html =
      "<html><head><script>"
      "function show(f) {"
      "  return [f.c.checked, f.r[0].checked, f.r[1].checked, f.s.selectedIndex, f.t.value].join();"
      "}"
      "function change() {"
      "  var f = document.f, before = show(f);"
      "  f.c.checked = false; f.r[1].checked = true; f.s.selectedIndex = 2; f.t.value = 'xyz';"
      "  alert(before + '/' + show(f));"
      "}</script></head><body onload=change()><form name=f><input type=checkbox name=c checked>"
      "<input type=radio name=r value=1 checked><input type=radio name=r value=2>"
      "<select name=s><option>a<option selected>b<option>c</select><input name=t value=abc></form></body></html>";
  Open(server().Url("/controls.html?body=" + Encoded(html) + "&h=Content-Type:text/html"));
  const Notice dialog = Until(MPU_REQ_SHOW_DIALOG);
  ASSERT_EQ(dialog.code, MPU_REQ_SHOW_DIALOG);
  ASSERT_GE(dialog.bytes.size(), 8u);
  EXPECT_EQ(dialog.DialogText(), "true,true,false,1,abc/false,false,true,2,xyz");
  auto* doc = static_cast<dom_Node*>(HST_getDocument(HST_getHeadHistoryNode()));
  ASSERT_NE(doc, nullptr);
  EXPECT_NE(dom_dumpTree(dom_getBodyElement(doc)).find("VALUE=\"abc\""), std::string::npos);
  auto* answer = static_cast<int32_t*>(E_calloc(nullptr, 12));
  Send(PS_EV_DIALOG_ANSWER, 0, dialog.arg5, answer, 12, dialog.arg1);
}

// A page's load handler renames a submit button's caption and changes options through the lists on
// screen: an option's selected state and text read from the widget, a drop-down's option selected and
// renamed (keeping its selection), a multiple list's two options selected. The caption reaches the
// button's record and its VALUE, a new option text the OPTION's text in the document.
TEST_F(PaintedPageTest, AScriptChangesCaptionsAndOptionsOnScreen) {
  const std::string html =
      "<html><head><script>"
      "function show(f) {"
      "  var s = f.s.options, m = f.m.options;"
      "  return [f.b.value, f.s.selectedIndex, s[1].selected, s[2].selected, s[2].text, m[1].selected,"
      "          m[2].selected, m[1].text].join();"
      "}"
      "function change() {"
      "  var f = document.f, before = show(f);"
      "  f.b.value = 'Send now'; f.s.options[2].text = 'cc'; f.s.options[2].selected = true;"
      "  f.m.options[1].selected = true; f.m.options[2].selected = true; f.m.options[1].text = 'yy';"
      "  alert(before + '/' + show(f));"
      "}</script></head><body onload=change()><form name=f><input type=submit name=b value=Go>"
      "<select name=s><option>a<option selected>b<option>c</select>"
      "<select name=m multiple size=3><option>x<option>y<option>z</select></form></body></html>";
  Open(server().Url("/options.html?body=" + Encoded(html) + "&h=Content-Type:text/html"));
  const Notice dialog = Until(MPU_REQ_SHOW_DIALOG);
  ASSERT_EQ(dialog.code, MPU_REQ_SHOW_DIALOG);
  ASSERT_GE(dialog.bytes.size(), 8u);
  EXPECT_EQ(dialog.DialogText(), "Go,1,true,false,c,false,false,y/Send now,2,false,true,cc,true,true,yy");
  auto* doc = static_cast<dom_Node*>(HST_getDocument(HST_getHeadHistoryNode()));
  ASSERT_NE(doc, nullptr);
  const std::string tree = dom_dumpTree(dom_getBodyElement(doc));
  EXPECT_NE(tree.find("VALUE=\"Send now\""), std::string::npos);
  EXPECT_NE(tree.find("\"cc\""), std::string::npos) << tree;
  auto* answer = static_cast<int32_t*>(E_calloc(nullptr, 12));
  Send(PS_EV_DIALOG_ANSWER, 0, dialog.arg5, answer, 12, dialog.arg1);
}

// A page's form sent by GET and by POST: the submit control's access key reaches the layout as an input
// command, the layout hands the submission to the loader, the host confirms it, and the server gets the
// form data as the query or as the body.
TEST_F(PageLoopbackTest, AFormIsSubmittedToTheServerByGetAndByPost) {
  struct Case {
    const char* method;
    const char* action;
    const char* target;  // what the server receives
    const char* body;
  };
  const Case cases[] = {
      {"get", "/sent-get.html?old=1#end", "/sent-get.html?q=a+b&n=2&go=Send", ""},
      {"PoSt", "/sent-post.html?h=Content-Type:text/html", "/sent-post.html?h=Content-Type:text/html",
       "q=a+b&n=2&go=Send"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const std::string html = std::string("<html><body><form method=") + c.method + " action=\"" + c.action +
                             "\"><input type=hidden name=q value=\"a b\"><input name=n value=2>"
                             "<input type=submit name=go value=Send accesskey=s></form></body></html>";
    const std::string page =
        server().Url(std::string("/form-") + c.method + ".html?body=" + Encoded(html) + "&h=Content-Type:text/html");
    Open(page);
    ASSERT_EQ(Until(PS_UI_DONE).code, PS_UI_DONE);
    auto* key = static_cast<lo_InputCommand*>(E_calloc(nullptr, sizeof(lo_InputCommand)));
    key->code = LO_IN_ACCESS_KEY;
    key->value = 'S';
    Send(PS_EV_INPUT, 0, 0, key, int(sizeof(lo_InputCommand)), 7);
    // The host is asked to confirm the submission and hands the record back.
    const Notice submit = Until(PS_UI_SUBMIT);
    ASSERT_EQ(submit.code, PS_UI_SUBMIT);
    ASSERT_NE(submit.kept, nullptr);
    Send(PS_EV_SUBMIT_GO, submit.arg4, submit.arg5, submit.kept, int(submit.bytes.size()), submit.arg1);
    const std::string target = c.target;
    const auto sent = Logged(target.substr(0, target.find('?')), 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, target);
    EXPECT_EQ(sent[0].method, *c.body ? "POST" : "GET");
    EXPECT_EQ(sent[0].body, c.body);
    EXPECT_EQ(sent[0].Header("Referer"), page);
    EXPECT_EQ(sent[0].Header("Content-Type"), *c.body ? "application/x-www-form-urlencoded" : "");
    EXPECT_EQ(Until(PS_UI_DONE).code, PS_UI_DONE);
  }
}

// A picture of w x h as PNG bytes: red with a green diagonal.
std::string PngPicture(int w, int h) {
  std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0xFF0000C8);
  for (int i = 0; i < w && i < h; ++i) pixels[size_t(i) * size_t(w) + size_t(i)] = 0xFF00A000;
  const std::string file = quj_test::TempPath("painted-picture.png");
  std::string error;
  EXPECT_TRUE(PlatformPngWrite(file, pixels.data(), w, h, w, false, &error)) << error;
  return quj_test::ReadText(file);
}

// A page's load handler gives a small picture the source of a larger one the page already shows: the
// picture grows at once, and the buttons after it are painted where the layout moves them. The handler's
// alert comes after the layout task has taken the new source.
TEST_F(PaintedPageTest, ControlsAfterAPictureAScriptEnlargesArePaintedWhereTheyMove) {
  const std::string big = server().Url("/big.png?body=" + Encoded(PngPicture(40, 40)) + "&h=Content-Type:image/png");
  const std::string small =
      server().Url("/small.png?body=" + Encoded(PngPicture(10, 10)) + "&h=Content-Type:image/png");
  const std::string html = "<html><body bgcolor=#FFFFFF onload=\"document.images[0].src = '" + big +
                           "'; alert('enlarged')\"><form><img src=\"" + small +
                           "\"><input type=submit value=go><input type=reset value=no></form><img src=\"" + big +
                           "\"></body></html>";
  Open(server().Url("/enlarged.html?body=" + Encoded(html) + "&h=Content-Type:text/html"));
  const Notice dialog = Until(MPU_REQ_SHOW_DIALOG);
  ASSERT_EQ(dialog.code, MPU_REQ_SHOW_DIALOG);
  EXPECT_EQ(dialog.DialogText(), "enlarged");
  Send(PS_EV_DIALOG_ANSWER, 0, dialog.arg5, E_calloc(nullptr, 12), 12, dialog.arg1);
  const std::vector<uint32_t> picture = Picture();
  quj_test::ExpectGoldenPicture(picture.data(), kW,
                                std::string(QUJ_SOURCE_DIR) + "/tests/browser/loader/pages/picture_enlarged.png",
                                "picture_enlarged");
}

}  // namespace
