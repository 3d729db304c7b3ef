// The host programming interface over a fake page-loading task: the status sequence a host sees
// (pending URL, READ_ERROR details, loads the loader answers before their command returns, dialog
// priority and the picture rule, the download and post protocols, the restart after FATAL_ERROR
// keeping the cookie block), the access-point bit, "proc:" handlers and their origin check, and the
// calls before start.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "BrowserHostFixture.h"
#include "browser/host/base/HstHistory.h"

namespace {

using quj_test::BrowserHostTest;
using quj_test::FakeLoader;
using quj_test::LoaderRequest;
using quj_test::WaitFor;

int code(uint32_t status) { return int(status & PSPBROWSER_STATUS_CODE); }

std::vector<uint8_t> Counted(const std::string& text) {
  std::vector<uint8_t> out(4 + text.size());
  const int32_t n = int32_t(text.size());
  memcpy(out.data(), &n, 4);
  memcpy(out.data() + 4, text.data(), text.size());
  return out;
}

// A dialog request as a task sends it: u16 kind, 2 bytes, then (length, text padded to 4) pairs.
std::vector<uint8_t> DialogPayload(int kind, const std::vector<std::string>& texts) {
  std::vector<uint8_t> out(4, 0);
  const uint16_t k = uint16_t(kind);
  memcpy(out.data(), &k, 2);
  for (const std::string& t : texts) {
    const int32_t n = int32_t(t.size());
    const size_t at = out.size();
    out.resize(at + 4 + ((t.size() + 3) & ~size_t(3)), 0);
    memcpy(out.data() + at, &n, 4);
    memcpy(out.data() + at + 4, t.data(), t.size());
  }
  return out;
}

// Waits until every message posted so far has reached the host interface (and a frame has run the
// pending "proc:" handlers): a failed load, then a good one, both seen in the status.
void Sync() {
  BrowserHostTest::PostUi(CORE_UI_DONE, 0, -1404);
  BrowserHostTest::UntilCode(PSPBROWSER_READ_ERROR);
  BrowserHostTest::PostUi(CORE_UI_DONE, 0, 0);
  BrowserHostTest::UntilCode(0);
}

void PostDialog(int kind, const std::vector<std::string>& texts, int arg1 = 0, int arg4 = 0) {
  std::vector<uint8_t> p = DialogPayload(kind, texts);
  BrowserHostTest::PostUi(CORE_UI_DIALOG, arg1, 0, arg4, p.data(), int(p.size()));
}

// Makes a page the current history entry (as the page loader would).
void ShowPage(const char* uri) {
  HST_Node* n = HST_newNode();
  HST_setCurURI(n, uri, int(strlen(uri)));
  HST_pushNode(n);
}

TEST_F(BrowserHostTest, BeforeStartAndTwice) {
  EXPECT_EQ(pspBrowserUpdate(nullptr), PSPBROWSER_STATUS_NOT_RUNNING);
  EXPECT_EQ(pspBrowserSetState(PSPBROWSER_CMD_OPEN, const_cast<char*>("http://x/")), -5);
  uint32_t word = 0;
  EXPECT_EQ(pspBrowserGetState(PSPBROWSER_QUERY_STATUS, &word), -5);
  EXPECT_EQ(pspBrowserAddProc(
                "prize", [](const char*, const char*, void*) { return 0; }, nullptr),
            -5);
  EXPECT_EQ(pspBrowserExit(), -1);
  EXPECT_EQ(pspBrowserAddFont(nullptr), -1);
  Start();
  EXPECT_EQ(pspBrowserInit(&data_), -1);
  EXPECT_EQ(FakeLoader::get().cookieKeeps, std::vector<int>{0});  // a new block is formatted
  EXPECT_EQ(pspBrowserGetState(PSPBROWSER_QUERY_STATUS, nullptr), -1);
  EXPECT_EQ(pspBrowserSetState(12345, nullptr), -1);
  // The user agent carries the host's suffix.
  EXPECT_STREQ(core_config->userAgent, "QDNV PSP BROWSER 0209 test");
}

TEST_F(BrowserHostTest, OnlyTheLastPendingURLIsOpened) {
  // both opens come while the core is still starting (its start is held), so both are pending
  FakeLoader::get().holdStart = true;
  ASSERT_EQ(pspBrowserInit(&data_), 0);
  pspBrowserSetState(PSPBROWSER_CMD_OPEN, const_cast<char*>("http://first/"));
  pspBrowserSetState(PSPBROWSER_CMD_OPEN, const_cast<char*>("http://second/"));
  FakeLoader::releaseStart();
  std::vector<LoaderRequest> r = Requests(1);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].msg.code, CORE_REQ_OPEN);
  EXPECT_EQ(r[0].openURL, "http://second/");
  const auto* open = reinterpret_cast<const core_OpenRequest*>(r[0].payload.data());
  EXPECT_EQ(open->kind, 0);
  EXPECT_EQ(open->flag, 1);
  EXPECT_TRUE(pspBrowserUpdate(nullptr) & PSPBROWSER_STATUS_BUSY);
  EXPECT_FALSE(pspBrowserUpdate(nullptr) & PSPBROWSER_STATUS_NOT_RUNNING);
}

TEST_F(BrowserHostTest, ReadErrorDetails) {
  Start();
  struct Case {
    int arg3;  // as the page loader reports the end of a load
    int detail;
  } cases[] = {{-1404, 0x10004}, {1, 0x10004}, {-1401, 0}, {-1600, 0x20000}, {-1400, 0x10000}};
  for (const Case& c : cases) {
    // Each failure after a good load (which leaves the detail as it is).
    PostUi(CORE_UI_DONE, 0, 0);
    UntilCode(0);
    PostUi(CORE_UI_DONE, 0, c.arg3);
    EXPECT_EQ(code(UntilCode(PSPBROWSER_READ_ERROR)), PSPBROWSER_READ_ERROR) << c.arg3;
    int detail = -1;
    ASSERT_EQ(pspBrowserGetState(PSPBROWSER_READ_ERROR, &detail), 0);
    EXPECT_EQ(detail, c.detail) << c.arg3;
  }
  // A new load ending well clears it; so does a navigation command.
  PostUi(CORE_UI_DONE, 0, 0);
  EXPECT_EQ(code(UntilCode(0)), 0);
  PostUi(CORE_UI_DONE, 0, -1404);
  UntilCode(PSPBROWSER_READ_ERROR);
  ASSERT_EQ(pspBrowserSetState(PSPBROWSER_CMD_OPEN, const_cast<char*>("http://next/")), 0);
  EXPECT_EQ(code(pspBrowserUpdate(nullptr)), 0);
  int detail = -1;
  pspBrowserGetState(PSPBROWSER_READ_ERROR, &detail);
  EXPECT_EQ(detail, 0);
}

// The page loader's whole answer to one request, played from inside the host's send of that request:
// the test's wrapper of the queue send (linked in by the build) posts it when the request armed here
// leaves, and returns only when the message thread has taken all of it, as a fast loader on a busy
// machine may answer before the command that sent the request returns.
struct LoaderAnswer {
  int request;               // the request code that sets the answer off
  std::vector<int> uiCodes;  // the messages posted back, in order
  std::vector<int> results;  // the done message's result for each (arg3), else 0
};
std::atomic<const LoaderAnswer*> gAnswer{nullptr};
std::atomic<int> gMarker{1000};

void PlayAnswer(const LoaderAnswer& a) {
  const std::vector<uint8_t> url = Counted("http://h/next");
  const int progress[3] = {100, 10, 10};
  for (size_t i = 0; i < a.uiCodes.size(); ++i) {
    const int c = a.uiCodes[i];
    if (c == CORE_UI_OPENING) {
      BrowserHostTest::PostUi(c, 0, 0, 0, url.data(), int(url.size()));
    } else if (c == CORE_UI_PROGRESS) {
      BrowserHostTest::PostUi(c, 0, 0, 0, progress, sizeof progress);
    } else {
      BrowserHostTest::PostUi(c, 0, a.results[i]);
    }
  }
  // A geometry message last: once the host reports its width, everything before it was taken.
  const int marker = ++gMarker;
  const int32_t geometry[6] = {0, 0, 0, 0, marker, marker};
  BrowserHostTest::PostUi(CORE_UI_GEOMETRY, 0, 0, 0, geometry, sizeof geometry);
  WaitFor([marker] {
    int g[4] = {};
    return pspBrowserGetState(PSPBROWSER_QUERY_GEOMETRY, g) == 0 && g[2] == marker;
  });
}

}  // namespace

extern "C" int __real__Z10OS_mq_sendiPKvii(OS_mqd_t mqd, const void* msg, int length, int priority);
extern "C" int __wrap__Z10OS_mq_sendiPKvii(OS_mqd_t mqd, const void* msg, int length, int priority) {
  const int sent = __real__Z10OS_mq_sendiPKvii(mqd, msg, length, priority);
  const auto* m = static_cast<const OS_mq_msg*>(msg);
  const LoaderAnswer* a = gAnswer.load();
  if (sent == 0 && a && m && m->source == MQ_UI && m->code == a->request && gAnswer.exchange(nullptr)) PlayAnswer(*a);
  return sent;
}

namespace {

// A load the loader answers before the command that asked for it has returned: the host still sees the
// load end (not loading for ever, nor a post or a download that never ends).
TEST_F(BrowserHostTest, ALoadAnsweredBeforeItsCommandReturnsEnds) {
  Start();
  ShowPage("http://start.example/");
  static const api_PostArgs post{"http://h/send.cgi", "a=1", 3};
  static const api_DownloadArgs download{"http://h/file.bin", [](const void*, int count) { return count; }};
  const struct {
    const char* name;
    int command;
    const void* argument;
    LoaderAnswer answer;
    int code;  // the status code once the answer is taken
  } cases[] = {
      {"open",
       PSPBROWSER_CMD_OPEN,
       "http://h/next",
       {CORE_REQ_OPEN, {CORE_UI_OPENING, CORE_UI_PROGRESS, CORE_UI_DONE}, {0, 0, 0}},
       0},
      {"reload", PSPBROWSER_CMD_RELOAD, nullptr, {CORE_REQ_OPEN, {CORE_UI_OPENING, CORE_UI_DONE}, {0, 0}}, 0},
      {"failed open",
       PSPBROWSER_CMD_OPEN,
       "http://h/gone",
       {CORE_REQ_OPEN, {CORE_UI_OPENING, CORE_UI_DONE}, {0, -1404}},
       PSPBROWSER_READ_ERROR},
      {"post", PSPBROWSER_CMD_POST, &post, {CORE_REQ_POST, {CORE_UI_SUBMISSION, CORE_UI_DONE}, {0, 0}}, 0},
      {"download",
       PSPBROWSER_EXEC_DOWNLOAD_READY,
       &download,
       {CORE_REQ_DOWNLOAD, {CORE_UI_PROGRESS, CORE_UI_DONE}, {0, 0}},
       PSPBROWSER_EXEC_DOWNLOAD_END},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gAnswer = &c.answer;
    ASSERT_EQ(pspBrowserSetState(c.command, const_cast<void*>(c.argument)), 0);
    EXPECT_EQ(gAnswer.load(), nullptr) << "the request was never sent";
    gAnswer = nullptr;
    const uint32_t status = pspBrowserUpdate(nullptr);
    EXPECT_EQ(status & PSPBROWSER_STATUS_BUSY, 0u) << std::hex << status;
    EXPECT_EQ(code(status), c.code) << std::hex << status;
    // Back to a quiet browser for the next case.
    if (c.code == PSPBROWSER_EXEC_DOWNLOAD_END) pspBrowserSetState(PSPBROWSER_EXEC_DOWNLOAD_END, nullptr);
    if (c.code == PSPBROWSER_READ_ERROR) Sync();
    FakeLoader::get().take();
  }
}

TEST_F(BrowserHostTest, InputIsHeldBackWhileAStatusIsPending) {
  Start();
  const view_Input press{10, 10, 0x10};
  const int before = view_inspect().inputFrames;
  pspBrowserUpdate(&press);
  EXPECT_EQ(view_inspect().inputFrames, before + 1);
  // The press became a pointer input for the page.
  std::vector<LoaderRequest> r = Requests(1);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r[0].msg.code, CORE_REQ_INPUT);
  // The press moved the focus, which asked for a picture: the host takes it.
  pspBrowserSetState(PSPBROWSER_EXEC_UPDATE, nullptr);
  PostUi(CORE_UI_DONE, 0, -1404);
  UntilCode(PSPBROWSER_READ_ERROR);
  const int held = view_inspect().inputFrames;
  pspBrowserUpdate(&press);
  pspBrowserUpdate(&press);
  EXPECT_EQ(view_inspect().inputFrames, held);
}

TEST_F(BrowserHostTest, DialogsByPriorityAndThePictureRule) {
  Start();
  // A picture is pending when an alert comes: the picture is reported first.
  view_requestRedraw();
  PostDialog(0, {"hello"}, 7, 70);
  uint32_t status = 0;
  const view_Input idle{0, 0, 0};
  WaitFor([&] {
    status = pspBrowserUpdate(&idle);
    api_TextQuery q{};
    return pspBrowserGetState(PSPBROWSER_ALERT, &q) == 0;
  });
  EXPECT_EQ(code(status), PSPBROWSER_EXEC_UPDATE);
  pspBrowserSetState(PSPBROWSER_EXEC_UPDATE, nullptr);
  EXPECT_EQ(code(pspBrowserUpdate(nullptr)), PSPBROWSER_ALERT);
  // A new picture while the alert is unanswered: the alert keeps being reported.
  view_requestRedraw();
  EXPECT_EQ(code(pspBrowserUpdate(nullptr)), PSPBROWSER_ALERT);
  EXPECT_EQ(code(pspBrowserUpdate(nullptr)), PSPBROWSER_ALERT);
  char buffer[16];
  api_TextQuery q{buffer, sizeof buffer};
  ASSERT_EQ(pspBrowserGetState(PSPBROWSER_ALERT, &q), 0);
  EXPECT_STREQ(buffer, "hello");
  EXPECT_EQ(q.length, 5);
  EXPECT_EQ(pspBrowserSetState(PSPBROWSER_CONFIRM, nullptr), -1);  // not a confirm
  ASSERT_EQ(pspBrowserSetState(PSPBROWSER_ALERT, nullptr), 0);
  EXPECT_EQ(pspBrowserSetState(PSPBROWSER_ALERT, nullptr), -1);  // answered already
  std::vector<LoaderRequest> r = Requests(1);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].msg.code, CORE_REQ_DIALOG_ANSWER);
  EXPECT_EQ(r[0].msg.arg1, 7);
  EXPECT_EQ(r[0].msg.arg3, 0);  // accepted
  EXPECT_EQ(r[0].msg.arg4, 70);
  EXPECT_EQ(r[0].payload, DialogPayload(0, {"hello"}));  // handed back
  pspBrowserSetState(PSPBROWSER_EXEC_UPDATE, nullptr);

  // An alert while a confirm is pending: 17, then 18 again.
  PostDialog(1, {"sure?"});
  UntilCode(PSPBROWSER_CONFIRM);
  PostDialog(0, {"note"});
  EXPECT_EQ(code(UntilCode(PSPBROWSER_ALERT)), PSPBROWSER_ALERT);
  pspBrowserSetState(PSPBROWSER_ALERT, nullptr);
  EXPECT_EQ(code(pspBrowserUpdate(nullptr)), PSPBROWSER_CONFIRM);
  EXPECT_EQ(pspBrowserSetState(PSPBROWSER_CONFIRM, nullptr), -1);  // NULL: still pending
  EXPECT_EQ(code(pspBrowserUpdate(nullptr)), PSPBROWSER_CONFIRM);
  int no = 1;
  ASSERT_EQ(pspBrowserSetState(PSPBROWSER_CONFIRM, &no), 0);
  r = Requests(2);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].msg.arg3, 1);  // declined
  EXPECT_EQ(code(pspBrowserUpdate(nullptr)), 0);

  // Kinds 2 and 5 are declined at once; kind 2 hands back {2, 0, 0}.
  PostDialog(2, {"a", "b"}, 3);
  r = Requests(1);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].msg.code, CORE_REQ_DIALOG_ANSWER);
  EXPECT_EQ(r[0].msg.arg3, 1);
  EXPECT_EQ(r[0].payload, (std::vector<uint8_t>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(code(pspBrowserUpdate(nullptr)), 0);

  // A prompt accepted with a text; an SSL-in notice is sent as accepted whatever the answer.
  PostDialog(4, {"name?"});
  UntilCode(PSPBROWSER_PROMPT);
  api_PromptAnswer prompt{"Taro", 0};
  ASSERT_EQ(pspBrowserSetState(PSPBROWSER_PROMPT, &prompt), 0);
  r = Requests(1);
  ASSERT_EQ(r.size(), 1u);
  const std::vector<uint8_t> expected = {4, 0, 0, 0, 4, 0, 0, 0, 'T', 'a', 'r', 'o', 0, 0, 0, 0};
  EXPECT_EQ(r[0].payload, expected);
  PostDialog(6, {});
  UntilCode(PSPBROWSER_SSL_IN);
  ASSERT_EQ(pspBrowserSetState(PSPBROWSER_SSL_IN, nullptr), 0);
  r = Requests(1);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].msg.arg3, 0);
}

TEST_F(BrowserHostTest, DownloadProtocol) {
  Start();
  auto offer = [](const char* mime) {
    const std::string url = "http://h/file.bin";
    std::vector<uint8_t> p(sizeof(core_DownloadNotice) + url.size() + strlen(mime) + 8, 0);
    auto* n = reinterpret_cast<core_DownloadNotice*>(p.data());
    // The texts are copied by the bridge's handler before the payload goes: point into a static copy.
    static std::string keepURL, keepMime;
    keepURL = url;
    keepMime = mime;
    *n = core_DownloadNotice{keepURL.data(), nullptr, keepMime.data(), 1234};
    PostUi(CORE_UI_DOWNLOAD, 0, 0, 0, p.data(), int(p.size()));
  };
  offer("text/html");  // not a download type
  Sync();
  EXPECT_EQ(code(pspBrowserUpdate(nullptr)), 0);

  offer("application/x-psp");
  EXPECT_EQ(code(UntilCode(PSPBROWSER_EXEC_DOWNLOAD)), PSPBROWSER_EXEC_DOWNLOAD);
  char url[4];
  char mime[64];
  api_TextQuery q{url, sizeof url};
  q.mimeBuffer = mime;
  q.mimeSize = sizeof mime;
  ASSERT_EQ(pspBrowserGetState(PSPBROWSER_EXEC_DOWNLOAD, &q), 0);
  EXPECT_STREQ(url, "htt");
  EXPECT_EQ(q.length, 17);
  EXPECT_STREQ(mime, "application/x-psp");
  EXPECT_EQ(q.offeredSize, 1234);

  ASSERT_EQ(pspBrowserSetState(PSPBROWSER_EXEC_DOWNLOAD, nullptr), 0);
  EXPECT_EQ(code(pspBrowserUpdate(nullptr)), PSPBROWSER_EXEC_DOWNLOAD_READY);
  api_DownloadArgs args{"http://h/file.bin", [](const void*, int count) { return count; }};
  PostUi(CORE_UI_OPENING, 0, 0, 0, Counted("http://h/file.bin").data(), 21);
  WaitFor([] { return (pspBrowserUpdate(nullptr) & PSPBROWSER_STATUS_BUSY) != 0; });
  EXPECT_EQ(pspBrowserSetState(PSPBROWSER_EXEC_DOWNLOAD_READY, &args), -1);  // a load is under way
  PostUi(CORE_UI_DONE, 0, 0);
  WaitFor([] { return (pspBrowserUpdate(nullptr) & PSPBROWSER_STATUS_BUSY) == 0; });
  ASSERT_EQ(pspBrowserSetState(PSPBROWSER_EXEC_DOWNLOAD_READY, &args), 0);
  std::vector<LoaderRequest> r = Requests(1);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].msg.code, CORE_REQ_DOWNLOAD);
  const auto* d = reinterpret_cast<const core_DownloadRequest*>(r[0].payload.data());
  EXPECT_EQ(d->callback, args.callback);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r[0].payload.data() + sizeof(core_DownloadRequest))),
            "http://h/file.bin");
  EXPECT_EQ(code(pspBrowserUpdate(nullptr)), PSPBROWSER_EXEC_DOWNLOADING);
  const int progress[3] = {50, 600, 1234};
  PostUi(CORE_UI_PROGRESS, 0, 0, 0, progress, sizeof progress);
  int received = 0;
  WaitFor([&] {
    pspBrowserUpdate(nullptr);
    return pspBrowserGetState(PSPBROWSER_EXEC_DOWNLOADING, &received) == 0 && received == 600;
  });
  EXPECT_EQ(received, 600);
  PostUi(CORE_UI_DONE, 0, 0);
  EXPECT_EQ(code(UntilCode(PSPBROWSER_EXEC_DOWNLOAD_END)), PSPBROWSER_EXEC_DOWNLOAD_END);
  EXPECT_EQ(pspBrowserSetState(PSPBROWSER_EXEC_DOWNLOAD_ERROR, nullptr), -1);
  ASSERT_EQ(pspBrowserSetState(PSPBROWSER_EXEC_DOWNLOAD_END, nullptr), 0);
  EXPECT_EQ(code(pspBrowserUpdate(nullptr)), 0);

  // Refusing an offer frees it; cancelling a running download keeps 34 until the load ends.
  offer("application/x-psp");
  UntilCode(PSPBROWSER_EXEC_DOWNLOAD);
  ASSERT_EQ(pspBrowserSetState(PSPBROWSER_EXEC_DOWNLOADING, nullptr), 0);
  EXPECT_EQ(pspBrowserGetState(PSPBROWSER_EXEC_DOWNLOAD, &q), -1);
  offer("application/x-psp");
  UntilCode(PSPBROWSER_EXEC_DOWNLOAD);
  pspBrowserSetState(PSPBROWSER_EXEC_DOWNLOAD, nullptr);
  pspBrowserSetState(PSPBROWSER_EXEC_DOWNLOAD_READY, &args);
  ASSERT_EQ(pspBrowserSetState(PSPBROWSER_EXEC_DOWNLOADING, nullptr), 0);
  r = Requests(2);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].msg.code, CORE_REQ_STOP_LOADING);
  EXPECT_EQ(code(pspBrowserUpdate(nullptr)), PSPBROWSER_EXEC_DOWNLOADING);
  PostUi(CORE_UI_DONE, 0, -1600);
  EXPECT_EQ(code(UntilCode(0)), 0);
}

TEST_F(BrowserHostTest, PostProtocol) {
  Start();
  api_PostArgs post{"http://h/send.cgi", "a=1", 3};
  ASSERT_EQ(pspBrowserSetState(PSPBROWSER_CMD_POST, &post), 0);
  EXPECT_EQ(pspBrowserSetState(PSPBROWSER_CMD_POST, &post), -1);  // one at a time
  EXPECT_EQ(code(pspBrowserUpdate(nullptr)), PSPBROWSER_SUBMIT_BUSY);
  std::vector<LoaderRequest> r = Requests(1);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].msg.code, CORE_REQ_POST);
  const auto* p = reinterpret_cast<const core_PostRequest*>(r[0].payload.data());
  const std::string header = CORE_POST_HEADER;
  EXPECT_EQ(p->length, int(header.size()) + 3);
  const std::string tail(reinterpret_cast<const char*>(r[0].payload.data()) + sizeof(core_PostRequest),
                         r[0].payload.size() - sizeof(core_PostRequest));
  EXPECT_EQ(tail, std::string("http://h/send.cgi") + '\0' + header + "a=1");

  // The submission reaches the host side (it is let go on first), then the load fails.
  PostUi(CORE_UI_SUBMISSION, 5, 6);
  r = Requests(1);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].msg.code, CORE_REQ_SUBMIT_GO);
  EXPECT_EQ(r[0].msg.arg1, 5);
  EXPECT_EQ(r[0].msg.arg3, 6);
  PostUi(CORE_UI_DONE, 0, -500);
  EXPECT_EQ(code(UntilCode(PSPBROWSER_SUBMIT_ERROR)), PSPBROWSER_SUBMIT_ERROR);
  ASSERT_EQ(pspBrowserSetState(PSPBROWSER_SUBMIT_ERROR, nullptr), 0);
  EXPECT_EQ(code(pspBrowserUpdate(nullptr)), 0);

  // Cancelled before the submission came: it is stopped when it comes, and ends without error.
  ASSERT_EQ(pspBrowserSetState(PSPBROWSER_CMD_POST, &post), 0);
  ASSERT_EQ(pspBrowserSetState(PSPBROWSER_CMD_STOP_LOADING, nullptr), 0);
  EXPECT_EQ(code(pspBrowserUpdate(nullptr)), PSPBROWSER_SUBMIT_BUSY);
  PostUi(CORE_UI_SUBMISSION);
  r = Requests(3);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[2].msg.code, CORE_REQ_STOP_LOADING);
  PostUi(CORE_UI_DONE, 0, 0);
  EXPECT_EQ(code(UntilCode(0)), 0);
}

TEST_F(BrowserHostTest, FatalErrorRestartKeepsCookiesAndReopensTheLastPage) {
  static const pspBrowserFont ranges[3] = {
      {1, 0x20, 0x7e, nullptr, nullptr}, {0, 0x3000, 0x30ff, nullptr, nullptr}, {0, 0x4e00, 0x9fff, nullptr, nullptr}};
  Start();
  for (const pspBrowserFont& f : ranges) ASSERT_EQ(pspBrowserAddFont(&f), 0);
  static int prizeCalls = 0;
  prizeCalls = 0;
  ASSERT_EQ(pspBrowserAddProc(
                "prize", [](const char*, const char*, void*) { return ++prizeCalls; }, nullptr),
            0);
  EXPECT_EQ(pspBrowserAddProc(
                "prize", [](const char*, const char*, void*) { return 0; }, nullptr),
            -1);
  ShowPage("http://last.example/page.html");
  Sync();  // the load ends: its URL is the page to reopen

  const core_AllocError report{-1, p32<const char>("AllocationError(PS)")};
  PostUi(CORE_UI_OUT_OF_MEMORY, 0, 0, 0, &report, sizeof report);
  EXPECT_EQ(code(UntilCode(PSPBROWSER_FATAL_ERROR)), PSPBROWSER_FATAL_ERROR);
  EXPECT_EQ(pspBrowserSetState(PSPBROWSER_CMD_OPEN, const_cast<char*>("http://x/")), 0);
  EXPECT_EQ(code(pspBrowserUpdate(nullptr)), PSPBROWSER_FATAL_ERROR);
  Requests(1);
  ASSERT_EQ(pspBrowserSetState(PSPBROWSER_FATAL_ERROR, nullptr), 0);
  EXPECT_EQ(pspBrowserSetState(PSPBROWSER_FATAL_ERROR, nullptr), -1);
  // The core stops; the next frame after its end rebuilds the browser.
  ASSERT_TRUE(WaitFor([] {
    pspBrowserUpdate(nullptr);
    return FakeLoader::get().starts == 2;
  }));
  EXPECT_EQ(FakeLoader::get().terminates, 1);
  std::vector<LoaderRequest> r = Requests(1);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].openURL, "http://last.example/page.html");
  EXPECT_EQ(FakeLoader::get().cookieKeeps, (std::vector<int>{0, 1}));
  EXPECT_EQ(fnt_getRangeCount(), 3);
  // The host's handlers are gone: "prize" can be registered again; "psp" is there.
  EXPECT_EQ(pspBrowserAddProc(
                "prize", [](const char*, const char*, void*) { return 0; }, nullptr),
            0);
  EXPECT_EQ(pspBrowserAddProc(
                "psp", [](const char*, const char*, void*) { return 0; }, nullptr),
            -1);
  EXPECT_NE(code(pspBrowserUpdate(nullptr)), PSPBROWSER_FATAL_ERROR);
}

TEST_F(BrowserHostTest, AccessPointBitFollowsThePlatform) {
  Start();
  ASSERT_EQ(sceNetInit(0x20000, 0, 0, 0, 0), 0);
  ASSERT_EQ(sceNetInetInit(), 0);
  ASSERT_EQ(sceNetApctlInit(0x1000, 0), 0);
  PlatformNetSetApctlState(4);
  EXPECT_TRUE(pspBrowserUpdate(nullptr) & PSPBROWSER_STATUS_CONNECTED);
  PlatformNetSetApctlState(2);
  EXPECT_FALSE(pspBrowserUpdate(nullptr) & PSPBROWSER_STATUS_CONNECTED);
  PlatformNetSetApctlState(4);
  sceNetApctlTerm();
  EXPECT_FALSE(pspBrowserUpdate(nullptr) & PSPBROWSER_STATUS_CONNECTED);
  sceNetInetTerm();
  sceNetTerm();
}

TEST_F(BrowserHostTest, ProcHandlersOnlyForAllowedOrigins) {
  Start();
  static std::string seen;
  seen.clear();
  ASSERT_EQ(pspBrowserAddProc(
                "prize",
                [](const char* path, const char* query, void* user) {
                  seen = std::string(path ? path : "(null)") + "|" + (query ? query : "(null)") + "|" +
                         static_cast<const char*>(user);
                  return 0;
                },
                const_cast<char*>("u")),
            0);
  for (const char* notABase : {"game.example", "", "file://ms0:/", "http://", "ftp://game.example/"})
    EXPECT_EQ(pspBrowserAllowProcOrigin(notABase), PSPBROWSER_ERROR) << notABase;
  ASSERT_EQ(pspBrowserAllowProcOrigin("http://game.example:8080/net/"), 0);
  auto proc = [](const std::string& url) {
    std::vector<uint8_t> p = Counted(url);
    PostUi(CORE_UI_PROC, 0, 0, 0, p.data(), int(p.size()));
    Sync();
  };
  // Only pages with the allowed URL's scheme, host and port, under its path, reach the handlers.
  const struct {
    const char* page;
    bool allowed;
  } pages[] = {
      {"http://game.example:8080/net/x", true},
      {"HTTP://GAME.example:8080/net/top.php?uid=1", true},
      {"http://evil.example/x", false},
      {"https://game.example:8080/net/x", false},  // another scheme
      {"http://game.example/net/x", false},        // another port
      {"http://game.example:9090/net/x", false},
      {"http://game.example:80801/net/x", false},
      {"http://user@game.example:8080/net/x", false},
      {"http://game.example:8080@evil.example/net/x", false},
      {"http://game.example:8080.evil.example/net/x", false},
      {"http://game.example:8080/other/x", false},
      {"http://game.example:8080/network/x", false},
      {"http://evil.example/?http://game.example:8080/net/", false},
      {"http://evil.example/http://game.example:8080/net/", false},
      {"file://ms0:/net/x", false},
  };
  for (const auto& c : pages) {
    seen.clear();
    ShowPage(c.page);
    proc("proc://prize/item?n=1");
    EXPECT_EQ(seen, c.allowed ? "item|n=1|u" : "") << c.page;
  }
  ShowPage("http://game.example:8080/net/x");
  seen.clear();
  proc("proc://nobody/item");  // no such handler: dropped
  proc("proc://prize");
  EXPECT_EQ(seen, "(null)|(null)|u");
  // The layout task's link payload: the length, a pointer word, then the text with its NUL.
  std::vector<uint8_t> linked(8 + 21 + 1, 0);
  const int32_t n = 21;
  memcpy(linked.data(), &n, 4);
  memcpy(linked.data() + 8, "proc://prize/item?n=2", 21);
  PostUi(CORE_UI_PROC, 0, 0, 0, linked.data(), int(linked.size()));
  Sync();
  EXPECT_EQ(seen, "item|n=2|u");
  // The built-in handler: "backward" goes back one page.
  ShowPage("http://game.example:8080/net/y");
  std::vector<uint8_t> back = Counted("proc://psp/backward");
  PostUi(CORE_UI_PROC, 0, 0, 0, back.data(), int(back.size()));
  ASSERT_TRUE(WaitFor([] {
    pspBrowserUpdate(nullptr);
    return FakeLoader::get().count() >= 1;
  }));
  std::vector<LoaderRequest> r = Requests(1);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].msg.code, CORE_REQ_OPEN);
  EXPECT_EQ(r[0].msg.arg3, -1);
  // Pages of the game disc are allowed.
  seen.clear();
  ShowPage("file://disc0:/PSP_GAME/USRDIR/data/browser/a.htm");
  proc("proc://prize/disc");
  EXPECT_EQ(seen, "disc|(null)|u");
}

// The layout task's focus notice: three 32-bit words (tag, address, parameter) pointing at the texts
// that follow them; the host hands the address and the parameter to its text hook.
TEST_F(BrowserHostTest, AFocusNoticeReachesTheTextHook) {
  Start();
  static std::string seen;
  seen.clear();
  ASSERT_EQ(pspBrowserSetTextHook(
                [](const char* first, const char* second, int value) {
                  seen = std::string(first ? first : "(null)") + "|" + (second ? second : "(null)") + "|" +
                         std::to_string(value);
                },
                7),
            0);
  for (const bool withParameter : {true, false}) {
    auto* block = static_cast<uint8_t*>(E_calloc(nullptr, 64));
    ASSERT_NE(block, nullptr);
    const char* texts[3] = {"A", "http://game.example/next", withParameter ? "p=1" : nullptr};
    uint8_t* at = block + 12;
    for (int i = 0; i < 3; ++i) {
      if (!texts[i]) continue;
      const uint32_t word = p32<uint8_t>(at).raw();
      memcpy(block + 4 * i, &word, 4);
      memcpy(at, texts[i], strlen(texts[i]) + 1);
      at += strlen(texts[i]) + 1;
    }
    // The posted copy's words point at this block's texts, which live until the notice is taken.
    PostUi(CORE_UI_TEXT_PAIR, 0, 0, 0, block, 64);
    Sync();
    E_free(nullptr, block);
    EXPECT_EQ(seen, withParameter ? "http://game.example/next|p=1|7" : "http://game.example/next|(null)|7");
  }
}

TEST_F(BrowserHostTest, DisplayModesAndQueries) {
  Start();
  uint32_t modes = 0;
  EXPECT_EQ(pspBrowserSetState(PSPBROWSER_CMD_DISPLAY_MODES, nullptr), -1);
  ASSERT_EQ(pspBrowserSetState(PSPBROWSER_CMD_DISPLAY_MODES, &modes), 0);
  const uint32_t status = pspBrowserUpdate(nullptr);
  EXPECT_EQ(status & 0x7000000, 0x1000000u);  // only the key-repeat mode is left
  EXPECT_TRUE(status & PSPBROWSER_STATUS_POINTER);
  int geometry[4] = {-1, -1, -1, -1};
  ASSERT_EQ(pspBrowserGetState(PSPBROWSER_QUERY_GEOMETRY, geometry), 0);
  EXPECT_EQ(geometry[0], 0);
  EXPECT_EQ(geometry[2], kWidth);
  EXPECT_EQ(geometry[3], kHeight);
  char unit[4];
  api_TextQuery q{unit, sizeof unit};
  ASSERT_EQ(pspBrowserGetState(PSPBROWSER_QUERY_UNIT_ID, &q), 0);
  EXPECT_STREQ(unit, "ULJ");
  EXPECT_EQ(q.length, 9);
  EXPECT_EQ(pspBrowserGetState(PSPBROWSER_QUERY_URL, &q), -1);  // no page yet
  ShowPage("http://shown.example/");
  char url[64];
  api_TextQuery u{url, sizeof url};
  ASSERT_EQ(pspBrowserGetState(PSPBROWSER_QUERY_URL, &u), 0);
  EXPECT_STREQ(url, "http://shown.example/");
}

TEST(BrowserHostText, CopyTextKeepsWholeCharacters) {
  char buffer[4];
  EXPECT_EQ(api_copyText("abcdef", buffer, 4), 6);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(api_copyText("\xE3\x81\x82\xE3\x81\x84", buffer, 4), 6);  // two 3-byte characters
  EXPECT_STREQ(buffer, "\xE3\x81\x82");
  EXPECT_EQ(api_copyText("ab", buffer, 4), 2);
  EXPECT_STREQ(buffer, "ab");
  EXPECT_EQ(api_copyText("ab", nullptr, 4), 2);
  EXPECT_EQ(api_readErrorDetail(1416), 0x10010);
  EXPECT_EQ(api_readErrorDetail(1417), 0);
  EXPECT_EQ(api_readErrorDetail(1604), 0x20004);
}

}  // namespace
