// The page request builders: the bytes of GET and POST requests handed to the I/O manager (URL without
// fragment and credentials, Authorization, Referer and Content-Type lines), the bookkeeping of the last
// top-level request, submissions, POST content splitting and redirect records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "browser/host/base/AuthCache.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/loader/page/PsRequest.h"
#include "browser/loader/page/PsTask.h"
#include "tests/browser/host/BrowserPoolFixture.h"

namespace {

// What the I/O manager receives.
struct Sent {
  ps_Body body{};
  std::string url, header, data;
  int payloadSize = 0;
};

class PageRequestTest : public quj_test::BrowserPoolTest {
 protected:
  void SetUp() override {
    BrowserPoolTest::SetUp();
    usedBefore_ = E_getPool(nullptr)->usedBytes;
    // The core's queues, then the task's own.
    for (const char* name : {"/tmp/mq_ps", "/tmp/mq_ui"}) {
      OS_mq_unlink(name);
      OS_mqd_t q = OS_mq_open(name, OS_O_CREAT | OS_O_RDWR, 0700, &OS_MQ_HOST_ATTR);
      ASSERT_GE(q, 0);
      OS_mq_close(q);
    }
    ASSERT_EQ(ps_openQueues(), 0);
    iom_ = OS_mq_open("/tmp/mq_iom", OS_O_RDWR | OS_O_NONBLOCK, 0, nullptr);
    ui_ = OS_mq_open("/tmp/mq_ui", OS_O_RDWR | OS_O_NONBLOCK, 0, nullptr);
    ASSERT_GE(iom_, 0);
    ps_resetState();
    ASSERT_EQ(HST_create(), 0);
    ASSERT_EQ(auth_create(), 0);
  }
  void TearDown() override {
    EXPECT_FALSE(next(iom_)) << "a request was left unread";
    OS_mq_close(iom_);
    OS_mq_close(ui_);
    ps_closeQueues();
    OS_mq_unlink("/tmp/mq_ui");
    auth_term();
    HST_term();
    ps_freeRedirects();
    for (ps_Text* t : {ps_state.lastURL, ps_state.lastReferer, ps_state.submitTargetName}) {
      if (t) E_free(nullptr, t);
    }
    if (ps_state.submitRecord) E_free(nullptr, ps_state.submitRecord);
    pl_destroyAll();
    ps_state = ps_State{};
    EXPECT_EQ(E_getPool(nullptr)->usedBytes, usedBefore_) << "pool blocks left";
  }

  static bool next(OS_mqd_t q, ps_Body* out = nullptr) {
    OS_mq_msg msg;
    if (OS_mq_receive(q, &msg, OS_MQ_MSG_SIZE, nullptr) < 0) return false;
    if (out) memcpy(out, &msg.source, sizeof(ps_Body));
    return true;
  }

  // Takes the next request for the I/O manager, copies its texts and frees it.
  Sent take() {
    Sent s;
    EXPECT_TRUE(next(iom_, &s.body));
    auto* request = static_cast<ps_Request*>(s.body.payload.get());
    if (!request) return s;
    EXPECT_EQ(request->reserved[0] | request->reserved[1] | request->reserved[2], 0);
    s.url.assign(request->url, size_t(request->urlLength));
    if (request->header) s.header.assign(request->header, size_t(request->headerLength));
    if (request->body) s.data.assign(request->body, size_t(request->bodyLength));
    s.payloadSize = E_blockPayload(nullptr, request);
    // The length is the whole block: record, URL and header each with a NUL, then the body.
    EXPECT_EQ(s.body.length, int(sizeof(ps_Request)) + request->urlLength + 1 +
                                 (request->header ? request->headerLength + 1 : 0) + request->bodyLength);
    EXPECT_GE(s.payloadSize, s.body.length);
    E_free(nullptr, request);
    return s;
  }

  static void store(const char* url, const char* user, const char* password) {
    const auth_Record record{url, user, password};
    ASSERT_EQ(auth_store(&record), 0);
  }

  static HST_Node* node(const char* uri, const char* referer = nullptr) {
    HST_Node* n = HST_newNode();
    HST_setCurURI(n, uri, int(strlen(uri)));
    if (referer) HST_setReferer(n, referer, int(strlen(referer)));
    HST_pushNode(n);
    return n;
  }

  static std::string text(const ps_Text* t) { return t ? std::string(t->bytes, size_t(t->length)) : "<none>"; }

  OS_mqd_t iom_ = -1, ui_ = -1;
  int usedBefore_ = 0;
};

TEST_F(PageRequestTest, TopLevelURLWithCredentialsAndFragment) {
  const std::string url = "http://user:secret@example.com/dir/page.html#part";
  ps_state.requestMode = 2;
  EXPECT_EQ(ps_HeadSend(int(url.size()), url.c_str(), 0, nullptr, nullptr, 0, 7), 1);
  Sent s = take();
  EXPECT_EQ(s.url, "http://example.com/dir/page.html");
  EXPECT_EQ(s.header, "Authorization: Basic user:secret");
  EXPECT_EQ(s.body.source, MQ_PS);
  EXPECT_EQ(s.body.code, PS_IOM_GET);
  EXPECT_EQ(s.body.arg2, 1);
  EXPECT_EQ(s.body.arg3, 2);  // the request mode
  EXPECT_EQ(s.body.arg4, 0);
  EXPECT_EQ(s.body.arg1, 1);  // a new session id
  // The cache keeps the pair for the shortened URL's directory.
  auth_Entry* entry = auth_find("http://example.com/dir/other.html");
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->user, "user");
  EXPECT_STREQ(entry->password, "secret");
  EXPECT_EQ(auth_find("http://elsewhere.example/dir/"), nullptr);
  // The task remembers the whole URL as given.
  EXPECT_EQ(text(ps_state.lastURL), url);
  EXPECT_EQ(ps_state.lastSessionID, 1);
  EXPECT_EQ(ps_state.lastRequestTag, 7);
}

TEST_F(PageRequestTest, CredentialsThatAreNoneAreSentUnchanged) {
  struct Case {
    const char* url;
    const char* sent;
  } cases[] = {
      {"http://user@example.com/a", "http://user@example.com/a"},    // no ":"
      {"http://user:@example.com/a", "http://user:@example.com/a"},  // empty password
      {"http://example.com/a:b@c", "http://example.com/a:b@c"},      // an "@" in the path
  };
  for (const Case& c : cases) {
    ps_HeadSend(int(strlen(c.url)), c.url, 0, nullptr, nullptr, 0, 0);
    Sent s = take();
    EXPECT_EQ(s.url, c.sent);
    EXPECT_EQ(s.header, "") << c.url;
  }
  EXPECT_EQ(auth_cache->first, nullptr);
}

TEST_F(PageRequestTest, RefererAloneHasNoLineBreak) {
  const char* url = "http://h/p";
  const char* referer = "http://h/from";
  ps_HeadSend(int(strlen(url)), url, int(strlen(referer)), referer, nullptr, 33, 0);
  Sent s = take();
  EXPECT_EQ(s.header, "Referer: http://h/from");
  EXPECT_EQ(s.body.arg1, 33);  // the given session id
  EXPECT_EQ(text(ps_state.lastReferer), referer);
}

TEST_F(PageRequestTest, EmptyCredentialsOnlyForFramesAndResources) {
  store("http://h/dir/x", nullptr, nullptr);
  store("http://h/both/x", "u", "p");
  HST_Node* frame = node("http://h/dir/frame.html#f", "http://h/dir/");
  ASSERT_EQ(ps_getsend(frame, 0, PS_KIND_DOCUMENT), 0);
  Sent s = take();
  EXPECT_EQ(s.url, "http://h/dir/frame.html");
  EXPECT_EQ(s.header, "Authorization: Basic :\r\nReferer: http://h/dir/");
  EXPECT_EQ(s.body.arg2, 1);
  EXPECT_EQ(s.body.arg1, HST_getSessionID(frame));
  EXPECT_NE(HST_getSessionID(frame), 0);
  EXPECT_EQ(HST_getState(frame), HST_STATE_REQUESTED);
  const char* top = "http://h/dir/top.html";
  ps_HeadSend(int(strlen(top)), top, 0, nullptr, nullptr, 0, 0);
  EXPECT_EQ(take().header, "");
  // Resource kinds go in words 2 and 5; the credentials are copied into the node.
  HST_Node* script = node("http://h/both/s.js");
  ps_getsend(script, 3, PS_KIND_SCRIPT);
  s = take();
  EXPECT_EQ(s.header, "Authorization: Basic u:p");
  EXPECT_EQ(s.body.arg2, 0);
  EXPECT_EQ(s.body.arg3, 3);
  EXPECT_EQ(s.body.arg4, 2);
  EXPECT_STREQ(HST_getAuthUser(script), "u");
  EXPECT_STREQ(HST_getAuthPassword(script), "p");
  HST_Node* sheet = node("http://h/s.css");
  ps_getsend(sheet, 0, PS_KIND_STYLE);
  EXPECT_EQ(take().body.arg4, 1);
}

TEST_F(PageRequestTest, TopLevelAuthorizationForms) {
  struct Case {
    const char* user;
    const char* password;
    const char* header;
  } cases[] = {{"u", "p", "Authorization: Basic u:p"},
               {"u", nullptr, "Authorization: Basic u:"},
               {nullptr, "p", "Authorization: Basic :p"},
               {"", "", ""}};
  for (const Case& c : cases) {
    auth_Entry entry{const_cast<char*>("http://h/"), const_cast<char*>(c.user), const_cast<char*>(c.password)};
    ps_HeadSend(9, "http://h/", 0, nullptr, &entry, 0, 0);
    EXPECT_EQ(take().header, c.header);
  }
}

TEST_F(PageRequestTest, PostRequests) {
  const char* url = "http://h/cgi/form.cgi#x";
  const char* type = "Content-Type: application/x-www-form-urlencoded";
  ps_postsend(int(strlen(url)), url, 13, "http://h/page", nullptr, int(strlen(type)), type, 7, "a=1&b=2", 0, 4);
  Sent s = take();
  EXPECT_EQ(s.url, "http://h/cgi/form.cgi");
  EXPECT_EQ(s.header, std::string("Referer: http://h/page\r\n") + type);
  // A form of another site: its page's address stays at home.
  ps_postsend(int(strlen(url)), url, 8, "http://r", nullptr, int(strlen(type)), type, 7, "a=1&b=2", 0, 4);
  EXPECT_EQ(take().header, type);
  EXPECT_EQ(s.data, "a=1&b=2");
  EXPECT_EQ(s.body.code, PS_IOM_POST);
  EXPECT_EQ(s.body.arg3, 0);
  EXPECT_EQ(ps_state.mimeType, 20);  // a server page by its extension
  EXPECT_EQ(text(ps_state.lastURL), url);

  // A re-post from the history: no referer and no credentials, so the text starts with Content-Type.
  HST_Node* n = node("http://h/cgi/again.cgi#y");
  HST_setPostData(n, type, int(strlen(type)), "q=1", 3);
  ASSERT_EQ(ps_postsend_history(n, 2), 0);
  s = take();
  EXPECT_EQ(s.header.rfind("Content-Type:", 0), 0u);
  EXPECT_EQ(s.data, "q=1");
  EXPECT_EQ(s.url, "http://h/cgi/again.cgi");
  EXPECT_EQ(s.body.arg3, 2);
  EXPECT_EQ(HST_getPostFlag(n), 1);
}

TEST_F(PageRequestTest, SplittingPostContent) {
  struct Case {
    std::string content, type, body;
  } cases[] = {
      {"Content-Type: a/b\r\n\r\nx=1", "Content-Type: a/b", "x=1"},
      {"content-type: a/b", "content-type: a/b", ""},
      {"x=1&y=2", "", "x=1&y=2"},
      {"Content-Type: a/b\r\n\r\n", "Content-Type: a/b", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    char *type, *body;
    int typeLength, bodyLength;
    ASSERT_EQ(ps_splitPostContent(c.content.data(), int(c.content.size()), &type, &typeLength, &body, &bodyLength), 0);
    EXPECT_EQ(type ? std::string(type, size_t(typeLength)) : "", c.type) << c.content;
    EXPECT_EQ(body ? std::string(body, size_t(bodyLength)) : "", c.body) << c.content;
    EXPECT_EQ(body == nullptr, c.body.empty());
    if (type) E_free(nullptr, type);
    if (body) E_free(nullptr, body);
  }
}

// A submission record as the layout task builds it: one block with the texts inline.
ps_SubmitRecord* submission(int method, const std::string& url, const std::string& post, const std::string& target) {
  const size_t size = sizeof(ps_SubmitRecord) + url.size() + post.size() + target.size() + 8;
  auto* r = static_cast<ps_SubmitRecord*>(E_calloc(nullptr, size));
  char* at = reinterpret_cast<char*>(r + 1);
  auto put = [&at](const std::string& s, char** field, int32_t* length) {
    memcpy(at, s.data(), s.size());
    *field = at;
    *length = int32_t(s.size());
    at += s.size() + 1;
  };
  r->method = method;
  r->requestTag = 1;
  put(url, &r->url, &r->urlLength);
  put(post, &r->post, &r->postLength);
  put(target, &r->target, &r->targetLength);
  return r;
}

TEST_F(PageRequestTest, Submissions) {
  // GET: the URL goes without its fragment; lastURL keeps it.
  ps_Body get{MQ_LO, 11, 0, PS_EV_SUBMIT, 0, 22, 0, submission(0, "http://h/s?a=1#frag", "a=1#frag", "main")};
  EXPECT_EQ(ps_submit(&get), PS_ST_TOP_REQUEST);
  Sent s = take();
  EXPECT_EQ(s.url, "http://h/s?a=1");
  EXPECT_EQ(text(ps_state.lastURL), "http://h/s?a=1#frag");
  EXPECT_EQ(text(ps_state.submitTargetName), "main");
  EXPECT_EQ(ps_state.submitting, 1);
  EXPECT_EQ(ps_state.lastRequestTag, 1);
  ps_Body notice;
  ASSERT_TRUE(next(ui_, &notice));
  EXPECT_EQ(notice.code, PS_UI_LOADING);
  EXPECT_EQ(notice.arg1, 11);
  EXPECT_EQ(notice.arg4, 22);

  // POST without a Content-Type line: the whole content is the body, no Content-Type header.
  ps_Body post{MQ_LO, 0, 0, PS_EV_SUBMIT, 0, 0, 0, submission(1, "http://h/p", "x=1", "")};
  EXPECT_EQ(ps_submit(&post), PS_ST_TOP_REQUEST);
  s = take();
  EXPECT_EQ(s.data, "x=1");
  EXPECT_EQ(s.header, "");
  EXPECT_EQ(s.body.code, PS_IOM_POST);
  ASSERT_TRUE(next(ui_));

  // Another method is refused: nothing is sent and the state stays.
  ps_state.state = PS_ST_IDLE;
  ps_Body bad{MQ_LO, 0, 0, PS_EV_SUBMIT, 0, 0, 0, submission(2, "http://h/p", "", "")};
  EXPECT_EQ(ps_submit(&bad), PS_ST_IDLE);
  EXPECT_FALSE(next(ui_));
}

TEST_F(PageRequestTest, RedirectsAndLocationRequests) {
  EXPECT_EQ(ps_findRedirect(5), nullptr);
  ps_setRedirect(5, 1, 0, 14, "http://h/first");
  ps_setRedirect(6, 0, 2, 12, "http://h/a.js");
  ps_setRedirect(5, 1, 0, 20, "http://h/second#keep");
  ASSERT_NE(ps_findRedirect(5), nullptr);
  EXPECT_EQ(ps_findRedirect(5)->useCount, 1);
  EXPECT_EQ(ps_findRedirect(6)->useCount, 0);

  HST_Node* n = node("http://h/old");
  HST_setSessionID(n, 5);
  ASSERT_EQ(ps_LocationGetSend(n), 0);
  Sent s = take();
  EXPECT_EQ(s.url, "http://h/second#keep");  // taken whole
  EXPECT_EQ(s.body.arg2, 1);                 // a document
  HST_setSessionID(n, 6);
  HST_setLoadMode(n, 1);
  ps_LocationGetSend(n);
  s = take();
  EXPECT_EQ(s.body.arg4, 2);  // a script
  EXPECT_EQ(s.body.arg3, 2);  // load mode 1 gives request mode 2
  HST_setSessionID(n, 7);
  EXPECT_EQ(ps_LocationGetSend(n), -1);
}

TEST_F(PageRequestTest, FragmentIndexAndCounters) {
  EXPECT_EQ(ps_fragmentIndex(5, "ab#cd"), 2);
  EXPECT_EQ(ps_fragmentIndex(5, "#abcd"), 0);
  EXPECT_EQ(ps_fragmentIndex(2, "ab#cd"), 0);
  ps_state.sessionCounter = 0x8000000;
  EXPECT_EQ(ps_newSessionID(), 1);
  ps_state.dialogCounter = 0x7ffffff;
  EXPECT_EQ(ps_newDialogID(), 1);
  ps_state.targetCounter = 0x7fffffe;
  EXPECT_EQ(ps_newTargetID(), 0x7ffffff);
  EXPECT_EQ(ps_newTargetID(), 1);
}

}  // namespace
