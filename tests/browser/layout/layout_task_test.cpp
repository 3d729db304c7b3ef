// The layout task's messages with the script task running: the start handshake, document ready,
// stopping and leaving a page, script text, the stop sequence and the out-of-memory path; the merge
// pass, request ids and the visited list as tables over the task's lists.
#include <cstring>
#include <string>
#include <vector>

#include "browser/host/base/AuthCache.h"
#include "browser/layout/LoBox.h"
#include "tests/browser/layout/LayoutTaskFixture.h"

namespace {

using quj_test::LayoutTaskTest;
using quj_test::LoMessage;

TEST_F(LayoutTaskTest, StartsThroughTheScriptTaskAndEndsWithBothThreadsAndQueuesGone) {
  Start();
  EXPECT_TRUE(Stop());
  // The task's own queues and the script task's are unlinked; the loader's stay.
  for (const char* name : {"/tmp/mq_js", "/tmp/mq_lo_reserve", "/tmp/mq_js_reserve"})
    EXPECT_LT(OS_mq_open(name, OS_O_RDWR, 0, nullptr), 0) << name;
  EXPECT_EQ(lo_task, nullptr);
  EXPECT_EQ(js_mutex, nullptr);
}

TEST_F(LayoutTaskTest, DocumentReadyStepsLayOutOnceAndReportTheCompletePage) {
  Start();
  Send(MQ_PS, kSession, LO_PS_DOCUMENT, LO_DOC_FIRST_BUILD);
  Send(MQ_PS, kSession, LO_PS_DOCUMENT, LO_DOC_COMPLETE);
  EXPECT_EQ(Next(ps()).code, PS_EV_DOC_SHOWN);
  const LoMessage list = Next(ps());
  ASSERT_EQ(list.code, PS_EV_LAYOUT_3C);
  ASSERT_EQ(list.length, 4);
  EXPECT_EQ(*static_cast<int32_t*>(list.payload.get()), 0);  // no "proc:" pictures
  Free(list);
  // A document write laid out after completion only gives the write lock back.
  ASSERT_EQ(OS_mutex_lock(lo_task->writeLock), 0);
  Send(MQ_PS, kSession, LO_PS_DOCUMENT, LO_DOC_AFTER_WRITE);
  Sync();
  EXPECT_EQ(OS_mutex_trylock(lo_task->writeLock), 0);
  OS_mutex_unlock(lo_task->writeLock);
  EXPECT_TRUE(Stop());
}

// A document laid out tells the page loader the view state of the focused document: scroll position,
// frame size and content size (the six words of 0x3a), before the page is reported shown.
TEST_F(LayoutTaskTest, ALaidOutDocumentReportsTheViewState) {
  Start();
  Send(MQ_PS, kSession, LO_PS_DOCUMENT, LO_DOC_FIRST_BUILD);
  LoMessage report = Next(ps(), true);
  while (report.code != PS_EV_LAYOUT_3A && report.code != -1) {
    Free(report);
    report = Next(ps(), true);
  }
  ASSERT_EQ(report.code, PS_EV_LAYOUT_3A);
  ASSERT_EQ(report.length, 24);
  int32_t words[6];
  memcpy(words, report.payload.get(), sizeof words);
  Free(report);
  EXPECT_EQ(words[0], 0);
  EXPECT_EQ(words[1], 0);
  EXPECT_GT(words[2], 0);
  EXPECT_GT(words[3], 0);
  EXPECT_GE(words[4], words[2]) << "the content covers the frame";
  EXPECT_GE(words[5], words[3]) << "the content covers the frame";
  Send(MQ_PS, kSession, LO_PS_DOCUMENT, LO_DOC_COMPLETE);
  EXPECT_EQ(Next(ps()).code, PS_EV_DOC_SHOWN);
  EXPECT_TRUE(Stop());
}

TEST_F(LayoutTaskTest, AfterAStopOnlyTheCompletionIsAcknowledged) {
  Start();
  Send(MQ_PS, kSession, LO_PS_LEAVE, LO_STOP_LOADING);
  LoMessage abort = Next(iom());
  EXPECT_EQ(abort.code, LO_IOM_ABORT);
  EXPECT_EQ(abort.arg1, 0);
  EXPECT_EQ(Next(ps()).code, PS_EV_LAYOUT_STOPPED);
  Send(MQ_PS, kSession, LO_PS_DOCUMENT, LO_DOC_COMPLETE);
  EXPECT_EQ(Next(ps()).code, PS_EV_DOC_SHOWN);
  Sync();  // no 0x3C came between
  EXPECT_TRUE(Stop());
}

TEST_F(LayoutTaskTest, LeavingAPageUnbindsItsScriptsAndResetsTheDocument) {
  Start();
  ShowPage();
  Send(MQ_PS, kSession, LO_PS_LEAVE, LO_LEAVE_PAGE);
  const LoMessage abort = Next(iom());
  EXPECT_EQ(abort.code, LO_IOM_ABORT);
  EXPECT_EQ(abort.arg1, kSession);
  EXPECT_EQ(Next(ps()).code, PS_EV_LAYOUT_3E);
  // 0x409 went to the script task, whose 0x80F made the document box go.
  const LoMessage stopped = Next(ps());
  EXPECT_EQ(stopped.code, PS_EV_LAYOUT_STOPPED);
  EXPECT_EQ(stopped.arg1, kSession);
  Sync();
  EXPECT_EQ(lo_pageBox(kSession), nullptr);
  EXPECT_TRUE(Stop());
}

TEST_F(LayoutTaskTest, ScriptTextIsAnsweredWithAnEmptyResult) {
  Start();
  ShowPage();
  // A live page (through the script task) and a page that has gone (answered by the layout task).
  for (int session : {kSession, 77}) {
    const std::u16string text = u"x = 1;";
    const int size = 12 + int(text.size()) * 2;
    auto* block = static_cast<uint8_t*>(E_calloc(nullptr, size_t(size)));
    const int32_t head[2] = {int32_t(p32<void>(doc_).raw()), int32_t(text.size())};
    memcpy(block, head, 8);
    memcpy(block + 12, text.data(), text.size() * 2);
    Send(MQ_PS, session, LO_PS_SCRIPT_TEXT, 0, size, block);
    const LoMessage done = Next(ps());
    ASSERT_EQ(done.code, PS_EV_SCRIPT_DONE) << session;
    EXPECT_EQ(done.arg1, session);
    const std::vector<uint8_t> zero(12, 0);
    ASSERT_TRUE(done.payload);
    EXPECT_EQ(memcmp(done.payload.get(), zero.data(), 12), 0);
    Free(done);
  }
  EXPECT_TRUE(Stop());
}

TEST_F(LayoutTaskTest, ScriptDialogsReachTheLoaderAsUtf8) {
  Start();
  ShowPage();
  // confirm("\u3042b"): kind 1, three units padded to four, no default text
  const uint16_t units[4] = {0x3042, 'b', 'c', 0};
  auto* request = static_cast<uint8_t*>(E_calloc(nullptr, 24));
  const int32_t head[2] = {1, 3};
  memcpy(request, head, 8);
  memcpy(request + 8, units, 8);
  Send(LO_SOURCE_SCRIPT, kSession, LO_JS_DIALOG, 0, 2 * (0 + 3 + 1) + 12, request);
  const LoMessage dialog = Next(ps());
  ASSERT_EQ(dialog.code, PS_EV_SCRIPT_DIALOG);
  const auto* bytes = static_cast<const uint8_t*>(dialog.payload.get());
  int32_t kind, l1, l2;
  memcpy(&kind, bytes, 4);
  memcpy(&l1, bytes + 4, 4);
  memcpy(&l2, bytes + 16, 4);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 8), size_t(l1)),
            "\xE3\x81\x82"
            "bc");
  EXPECT_EQ(l2, 0);
  EXPECT_EQ(dialog.length, 20);
  Free(dialog);
  EXPECT_TRUE(Stop());
}

TEST_F(LayoutTaskTest, RunningOutOfMemoryIsReportedOnceAndTheStopStillEndsTheTask) {
  Start();
  ShowPage();
  // Document text larger than what the pool has left: the task's copy of it fails.
  const int count = int(pool_.bytes() * 55 / 100 / 2);
  auto* text = static_cast<int32_t*>(E_calloc(nullptr, 4 + size_t(count) * 2));
  ASSERT_NE(text, nullptr);
  text[0] = count;
  Send(LO_SOURCE_SCRIPT, kSession, LO_JS_WRITE, 0, 4 + count * 2, text);
  const LoMessage report = Next(ui());
  ASSERT_EQ(report.code, LO_UI_ALLOC_ERROR);
  ASSERT_EQ(report.length, 8);
  const auto* words = static_cast<const int32_t*>(report.payload.get());
  EXPECT_EQ(words[0], -1);
  EXPECT_STREQ(p32<const char>::fromRaw(uint32_t(words[1])).get(), "AllocationError(Layout)");
  Free(report);
  // Everything but the stop is discarded now; the stop sequence runs as usual.
  Send(MQ_PS, kSession, LO_PS_DOCUMENT, LO_DOC_FIRST_BUILD);
  EXPECT_TRUE(Stop());
  OS_mq_msg msg;
  int reports = 0;
  while (OS_mq_receive(ui(), &msg, OS_MQ_MSG_SIZE, nullptr) >= 0) {
    reports += msg.code == LO_UI_ALLOC_ERROR;
    if (msg.payload) E_free(nullptr, msg.payload.get());
  }
  EXPECT_EQ(reports, 0);
}

// The bytes of the pool's used blocks but its out-of-memory reserve, which a failing allocation shrinks.
int UsedBlocks(const E_Pool* pool) {
  return pool->usedBytes - (pool->reserve ? E_blockPayload(const_cast<E_Pool*>(pool), pool->reserve) : 0);
}

// A task that runs out of memory in the middle of a message gives back, once it has stopped, every
// block it held: the pool holds what a run without the failure leaves. Here the document's text is
// copied, and the request that would carry the copy to the loader finds no memory.
TEST_F(LayoutTaskTest, RunningOutOfMemoryInAMessageLeavesNothingBehind) {
  Start();
  ShowPage();
  EXPECT_TRUE(Stop());
  auth_term();  // the credential cache the task made, which the page loader's stop frees
  const int plain = UsedBlocks(pool());

  Start();
  ShowPage();
  Sync();
  // A short text: the request that would carry its copy is larger than the text's block, which the task
  // gives back before it asks for the request.
  constexpr int kUnits = 10;
  auto* text = static_cast<int32_t*>(E_calloc(nullptr, 4 + size_t(kUnits) * 2));
  ASSERT_NE(text, nullptr);
  text[0] = kUnits;
  // Room for the message's queue record, then for the task's pending record of it, and for the copy of
  // the text, each between blocks that stay, so that no two of them make room for a request.
  std::vector<void*> kept;
  void* record = E_malloc(nullptr, 56);
  kept.push_back(E_malloc(nullptr, 8));
  void* copy = E_malloc(nullptr, 2 * kUnits + 1);
  kept.push_back(E_malloc(nullptr, 8));
  ASSERT_TRUE(record && copy && kept[0] && kept[1]);
  for (size_t size = size_t(1) << 22; size >= 1; size /= 2)
    while (void* block = E_tryMalloc(nullptr, size)) kept.push_back(block);
  E_free(nullptr, record);
  E_free(nullptr, copy);
  Send(LO_SOURCE_SCRIPT, kSession, LO_JS_WRITE, 0, 4 + kUnits * 2, text);
  const LoMessage report = Next(ui());
  EXPECT_EQ(report.code, LO_UI_ALLOC_ERROR);
  Free(report);
  for (void* block : kept) E_free(nullptr, block);
  EXPECT_TRUE(Stop());
  auth_term();
  EXPECT_EQ(UsedBlocks(pool()), plain);
}

// ---- Tables over the task's lists (no thread runs)

class LayoutListsTest : public quj_test::BrowserPoolTest {
 protected:
  void SetUp() override {
    BrowserPoolTest::SetUp();
    memset(&lo_state, 0, sizeof lo_state);
  }
  void TearDown() override {
    lo_dropRequests(&lo_state.requests, 0);
    lo_visitedClear();
  }
};

struct MergeRow {
  const char* name;
  std::vector<ps_Body> in;
  // per message left, in order: code (or timer kind), dispatch mode
  std::vector<std::pair<int, int>> out;
};

ps_Body Doc(int session, int step) { return ps_Body{MQ_PS, session, 0, LO_PS_DOCUMENT, step, 0, 0, p32<void>()}; }
ps_Body Data(int request) { return ps_Body{MQ_IOM, request, 0, LO_IOM_DATA, 0, 0, 0, p32<void>()}; }
ps_Body Tick() { return ps_Body{MQ_TIMER, 0, LO_TIMER_ANIMATION, 0, 0, 0, 0, p32<void>()}; }
ps_Body Refresh() { return ps_Body{MQ_TIMER, 5, LO_TIMER_REFRESH, 0, 0, 0, 0, p32<void>()}; }

TEST_F(LayoutListsTest, MergePassKeepsOneLayoutOneRepaintGroupPerDocumentAndOneTick) {
  // Two documents with one picture request each of frame A (ids 11, 12) and one of frame B (id 21).
  lo_Box docA{}, docB{}, imgA1{}, imgA2{}, imgB{};
  docA.kind = docB.kind = LO_BOX_DOCUMENT;
  imgA1.parent = imgA2.parent = &docA;
  imgB.parent = &docB;
  for (auto [id, box] : {std::pair{11, &imgA1}, std::pair{12, &imgA2}, std::pair{21, &imgB}}) {
    lo_Request* r = lo_newRequest(LO_TO_IOM, id, 0);
    r->box = box;
    lo_queueRequest(&lo_state.requests, r);
  }
  const int kDoc = LO_PS_DOCUMENT, kData = LO_IOM_DATA;
  const std::vector<MergeRow> rows = {
      {"three first builds of one session", {Doc(5, 0), Doc(5, 0), Doc(5, 0)}, {{kDoc, 1}}},
      {"first builds of two sessions", {Doc(5, 0), Doc(6, 0), Doc(5, 0)}, {{kDoc, 1}, {kDoc, 1}}},
      {"completions are never merged",
       {Doc(5, 1), Doc(5, 1), Doc(5, 2), Doc(5, 2)},
       {{kDoc, 1}, {kDoc, 1}, {kDoc, 1}, {kDoc, 1}}},
      {"a completion between first builds", {Doc(5, 0), Doc(5, 1), Doc(5, 0)}, {{kDoc, 1}, {kDoc, 1}}},
      {"picture data of two frames", {Data(11), Data(21), Data(12)}, {{kData, 0}, {kData, 1}, {kData, 2}}},
      {"a lone picture answer", {Data(21)}, {{kData, 1}}},
      {"an unknown request is never merged", {Data(99), Data(99), Data(11)}, {{kData, 1}, {kData, 1}, {kData, 1}}},
      {"ten ticks make one step", std::vector<ps_Body>(10, Tick()), {{0, 1}}},
      {"ticks around a refresh", {Tick(), Refresh(), Tick()}, {{0, 1}, {0, 1}}},
  };
  for (const MergeRow& row : rows) {
    lo_PendingMsg* pending = nullptr;
    for (const ps_Body& b : row.in) ASSERT_NE(lo_appendPending(&pending, &b), nullptr);
    lo_mergePending(&pending);
    std::vector<std::pair<int, int>> got;
    for (lo_PendingMsg* n = pending; n; n = n->next) got.emplace_back(n->body.code, n->mode);
    EXPECT_EQ(got, row.out) << row.name;
    // The order kept is the arrival order: the refresh stays between what is left of the ticks.
    if (std::string(row.name) == "ticks around a refresh") {
      EXPECT_EQ(pending->body.arg2, LO_TIMER_REFRESH);
    }
    lo_freePending(&pending, true);
  }
}

TEST_F(LayoutListsTest, RequestIdsWrapBackToTheFirstIdAfterTheLimit) {
  const struct {
    int last, next;
  } rows[] = {
      {0, 0x8000001},            // a zeroed counter restarts
      {0x8000001, 0x8000002},    // the counter's start: the first id handed out is one more
      {0x0FFFFFFF, 0x10000000},  // the limit itself is still an id
      {0x10000000, 0x8000001},   // past it: back to the first
  };
  for (const auto& row : rows) {
    lo_state.requestId = row.last;
    EXPECT_EQ(lo_nextRequestId(), row.next) << std::hex << row.last;
  }
}

char* Owned(const std::string& s) {
  auto* p = static_cast<char*>(E_malloc(nullptr, s.size() + 1));
  memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

// A stop drops the messages still pending with their payloads; a script's focus, select and click
// requests carry the element's DOM node, which stays with its document.
TEST_F(LayoutListsTest, DroppedMessagesFreeOnlyThePayloadsTheyOwn) {
  const struct {
    int source, code;
    bool owned;
  } kCases[] = {
      {LO_SOURCE_SCRIPT, LO_JS_FOCUS, false},       {LO_SOURCE_SCRIPT, LO_JS_SELECT, false},
      {LO_SOURCE_SCRIPT, LO_JS_FORM_ACTION, false}, {LO_SOURCE_SCRIPT, LO_JS_WRITE, true},
      {LO_SOURCE_SCRIPT, LO_JS_SCROLL, true},       {MQ_PS, LO_JS_FOCUS, true},
  };
  lo_PendingMsg* pending = nullptr;
  std::vector<void*> payloads;
  for (const auto& c : kCases) {
    void* payload = E_calloc(nullptr, 16);
    payloads.push_back(payload);
    const ps_Body body{c.source, 1, 0, c.code, 0, 0, 0, p32<void>(payload)};
    ASSERT_NE(lo_appendPending(&pending, &body), nullptr);
  }
  lo_freePending(&pending, true);
  EXPECT_EQ(pending, nullptr);
  for (size_t i = 0; i < payloads.size(); ++i) {
    EXPECT_EQ(E_blockPayload(nullptr, payloads[i]) == 0, kCases[i].owned) << std::hex << kCases[i].code;
    if (!kCases[i].owned) E_free(nullptr, payloads[i]);
  }
}

TEST_F(LayoutListsTest, VisitedListKeepsTheNewest256AndNoDuplicates) {
  for (int i = 0; i < 256; ++i) ASSERT_EQ(lo_visitedAdd(Owned("http://a/" + std::to_string(i))), 1);
  char* again = Owned("http://a/0");
  EXPECT_EQ(lo_visitedAdd(again), 0);  // present: the caller keeps its text
  E_free(nullptr, again);
  EXPECT_EQ(lo_state.visitedCount, 256);
  EXPECT_EQ(lo_visitedAdd(Owned("http://a/256")), 1);
  EXPECT_EQ(lo_state.visitedCount, 256);
  EXPECT_EQ(lo_visitedHas("http://a/0"), 0);
  EXPECT_EQ(lo_visitedHas("http://a/1"), 1);
  EXPECT_EQ(lo_visitedHas("http://a/256"), 1);
}

}  // namespace
