// The page-loading task on its own thread with fake layout and I/O-manager tasks: start and stop
// through the task's queues, dispatch order with stops overtaking the backlog, forwarding to the I/O
// manager, relays, and the out-of-memory path after which a new task starts cleanly.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "browser/host/base/ChrConvert.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/loader/html/HtmlDocument.h"
#include "browser/loader/page/PsMachine.h"
#include "browser/loader/page/PsTask.h"
#include "common/ThreadWait.h"
#include "tests/browser/host/BrowserPoolFixture.h"

namespace {

// A fake task: answers its start and terminate codes and logs everything else it receives.
struct FakeTask {
  const char* queue;
  int startCode, readyEvent, stopCode, exitEvent;
  std::mutex lock;
  std::vector<OS_mq_msg> log;

  void run() {
    const OS_mqd_t in = OS_mq_open(queue, OS_O_RDWR, 0, nullptr);
    const OS_mqd_t ps = OS_mq_open("/tmp/mq_ps", OS_O_RDWR, 0, nullptr);
    for (;;) {
      OS_mq_msg msg;
      if (OS_mq_receive(in, &msg, OS_MQ_MSG_SIZE, nullptr) < 0) break;
      if (msg.code == startCode || msg.code == stopCode) {
        void* payload = nullptr;
        if (msg.code == startCode && readyEvent == PS_EV_IOM_READY) {
          payload = E_malloc(nullptr, 4);  // the I/O manager's ready event carries a payload to the UI
          memcpy(payload, "rdy", 4);
        }
        OS_mq_msg answer{0,
                         msg.code == startCode ? MQ_LO : MQ_IOM,
                         msg.arg1,
                         0,
                         msg.code == startCode ? readyEvent : exitEvent,
                         0,
                         0,
                         payload ? 4 : 0,
                         p32<void>(payload)};
        OS_mq_send(ps, &answer, OS_MQ_MSG_SIZE, 0);
        if (msg.code == stopCode) break;
        continue;
      }
      if (msg.payload) E_free(nullptr, msg.payload.get());
      std::lock_guard<std::mutex> hold(lock);
      log.push_back(msg);
    }
    OS_mq_close(in);
    OS_mq_close(ps);
    OS_thread_exit(nullptr);
  }
  std::vector<OS_mq_msg> take() {
    std::lock_guard<std::mutex> hold(lock);
    std::vector<OS_mq_msg> out;
    out.swap(log);
    return out;
  }
};

FakeTask gLayout{"/tmp/mq_lo", PS_LO_START, PS_EV_LAYOUT_READY, PS_LO_TERMINATE, PS_EV_LAYOUT_EXIT, {}, {}};
FakeTask gIom{"/tmp/mq_iom", PS_IOM_START, PS_EV_IOM_READY, PS_IOM_STOP, PS_EV_IOM_EXIT, {}, {}};

// Handlers the tests put into the table: a log of (code, word 1) in dispatch order, and a gate.
std::mutex gLogLock;
std::vector<std::pair<int, int>> gDispatched;
std::mutex gGateLock;
std::condition_variable gGateCv;
bool gGateOpen = false;
std::atomic<bool> gGateEntered{false};

int LogHandler(ps_Body* body) {
  {
    std::lock_guard<std::mutex> hold(gLogLock);
    gDispatched.emplace_back(body->code, body->arg1);
  }
  if (body->payload) E_free(nullptr, body->payload.get());
  return ps_state.state;
}

int GateHandler(ps_Body* body) {
  gGateEntered = true;
  std::unique_lock<std::mutex> hold(gGateLock);
  gGateCv.wait(hold, [] { return gGateOpen; });
  return LogHandler(body);
}

int StopLogged(ps_Body* body) {
  {
    std::lock_guard<std::mutex> hold(gLogLock);
    gDispatched.emplace_back(body->code, body->arg1);
  }
  return ps_u0103(body);
}

int HugeAllocation(ps_Body* body) {
  void* p = E_malloc(nullptr, 64u << 20);  // never fits: the task's hook takes over and does not return
  if (p) E_free(nullptr, p);
  return LogHandler(body);
}

// Builds a page of 30,000 DIVs nested in each other: deeper than the 4 MB heap holds, so an allocation
// fails on the way and the task's hook takes over.
int DeepPage(ps_Body* body) {
  if (body->payload) E_free(nullptr, body->payload.get());
  std::string page = "<html><body>";
  for (int i = 0; i < 30000; ++i) page += "<div>x";
  HST_Node* node = HST_newNode();
  HST_setSessionID(node, 77);
  HST_pushNode(node);
  ps_DomBuild r{};
  r.kind = PS_DOM_HTML;
  r.sessionID = 77;
  r.charCode = CHR_CODE_AUTO;
  r.phase = PS_DOM_FIRST_DATA;
  r.data = page.data();
  r.dataLength = int32_t(page.size());
  ps_freeDomResult(html_domBuild(&r));
  return ps_state.state;
}

bool WaitFor(const std::function<bool()>& done) { return quj_test::WaitOnHost(done, std::chrono::microseconds(200)); }

class PageTaskTest : public quj_test::BrowserPoolTest {
 protected:
  void SetUp() override {
    BrowserPoolTest::SetUp();
    usedBefore_ = E_getPool(nullptr)->usedBytes;
    CoreQueues();
    ASSERT_EQ(HST_create(), 0);
    ps_setTaskEntries(
        [](void*) -> void* {
          gLayout.run();
          return nullptr;
        },
        [](void*) -> void* {
          gIom.run();
          return nullptr;
        });
    gLayout.take();
    gIom.take();
    gDispatched.clear();
    gGateOpen = false;
    gGateEntered = false;
  }
  // The core's part: it makes the two queues anew at each start.
  void CoreQueues() {
    if (ps_ >= 0) OS_mq_close(ps_);
    if (ui_ >= 0) OS_mq_close(ui_);
    for (const char* name : {"/tmp/mq_ps", "/tmp/mq_ui"}) {
      OS_mq_unlink(name);
      OS_mqd_t q = OS_mq_open(name, OS_O_CREAT | OS_O_RDWR, 0700, &OS_MQ_HOST_ATTR);
      ASSERT_GE(q, 0);
      OS_mq_close(q);
    }
    ps_ = OS_mq_open("/tmp/mq_ps", OS_O_RDWR, 0, nullptr);
    ui_ = OS_mq_open("/tmp/mq_ui", OS_O_RDWR | OS_O_NONBLOCK, 0, nullptr);
  }

  void TearDown() override {
    OS_mq_close(ps_);
    OS_mq_close(ui_);
    OS_mq_unlink("/tmp/mq_ps");
    OS_mq_unlink("/tmp/mq_ui");
    HST_term();
    ps_setTaskEntries(nullptr, nullptr);
    ps_setDomBuilder(nullptr);
    if (checkPool_) {
      EXPECT_EQ(E_getPool(nullptr)->usedBytes, usedBefore_) << "pool blocks left";
    }
  }

  void Send(int source, int code, int arg1 = 0, void* payload = nullptr, int length = 0) {
    OS_mq_msg msg{0, source, arg1, 0, code, 0, 0, length, p32<void>(payload)};
    ASSERT_EQ(OS_mq_send(ps_, &msg, OS_MQ_MSG_SIZE, 0), 0);
  }

  // The next UI notice, waiting for it.
  OS_mq_msg Ui() {
    OS_mq_msg msg{};
    msg.code = -1;
    WaitFor([&] { return OS_mq_receive(ui_, &msg, OS_MQ_MSG_SIZE, nullptr) >= 0; });
    return msg;
  }

  // Starts the task and waits until it is idle (UI notice 0 with the I/O manager's payload).
  void StartTask() {
    ASSERT_EQ(OS_thread_create(&thread_, nullptr, ps_main, nullptr), 0);
    static int coreRecord = 0;  // lent by the core, never freed by the task
    Send(MQ_UI, PS_EV_START, 0, &coreRecord);
    OS_mq_msg started = Ui();
    ASSERT_EQ(started.code, PS_UI_STARTED);
    ASSERT_EQ(started.length, 4);
    EXPECT_STREQ(static_cast<const char*>(started.payload.get()), "rdy");
    E_free(nullptr, started.payload.get());
  }

  // Stops it and waits until its thread has ended (UI notice 1).
  void StopTask(bool alreadySent = false) {
    if (!alreadySent) Send(MQ_UI, PS_EV_STOP);
    OS_mq_msg stopped = Ui();
    EXPECT_EQ(stopped.code, PS_UI_STOPPED);
    EXPECT_EQ(OS_thread_join(thread_, nullptr), 0);
    EXPECT_EQ(ps_mutex, nullptr);
    EXPECT_EQ(ps_treeMutex, nullptr);
  }

  OS_mqd_t ps_ = -1, ui_ = -1;
  OS_thread_t thread_ = 0;
  int usedBefore_ = 0;
  // A page whose script is running takes the script task's answer, and what the builder does then
  // runs out of memory: the task reports it and, once stopped, leaves nothing of the page's in the pool.
  void ScriptAnswerRunsOutOfMemory(ps_DomBuilder builder);

  bool checkPool_ = true;
};

TEST_F(PageTaskTest, StartsAndStopsItsTasks) {
  StartTask();
  StopTask();
  OS_mq_msg none;
  EXPECT_LT(OS_mq_receive(ui_, &none, OS_MQ_MSG_SIZE, nullptr), 0);
  // Its own queues are gone; "/tmp/mq_ui" stays for the core.
  EXPECT_LT(OS_mq_open("/tmp/mq_iom", OS_O_RDWR, 0, nullptr), 0);
  EXPECT_LT(OS_mq_open("/tmp/mq_ps_su", OS_O_RDWR, 0, nullptr), 0);
}

TEST_F(PageTaskTest, AStopBeforeTheTaskIsReadyRunsOnceItIs) {
  ASSERT_EQ(OS_thread_create(&thread_, nullptr, ps_main, nullptr), 0);
  static int coreRecord = 0;
  Send(MQ_UI, PS_EV_START, 0, &coreRecord);
  Send(MQ_UI, PS_EV_STOP);
  OS_mq_msg started = Ui();
  EXPECT_EQ(started.code, PS_UI_STARTED);
  if (started.payload) E_free(nullptr, started.payload.get());
  StopTask(true);
}

TEST_F(PageTaskTest, AStopOvertakesTheBacklog) {
  StartTask();
  ps_StateTable[PS_ST_IDLE * PS_EVENT_COUNT + 0x07] = GateHandler;
  for (int state : {PS_ST_IDLE, PS_ST_STOP_IOM, PS_ST_STOP_LAYOUT}) {
    ps_StateTable[state * PS_EVENT_COUNT + 0x08] = LogHandler;
  }
  ps_StateTable[PS_ST_IDLE * PS_EVENT_COUNT + PS_EV_STOP] = StopLogged;
  Send(MQ_UI, 0x07, 100);
  ASSERT_TRUE(WaitFor([] { return gGateEntered.load(); }));
  // While the gate holds the task, twenty ordinary events and a stop arrive.
  for (int i = 1; i <= 20; ++i) Send(MQ_UI, 0x08, i, E_malloc(nullptr, 16), 16);
  Send(MQ_UI, PS_EV_STOP, 99);
  {
    std::lock_guard<std::mutex> hold(gGateLock);
    gGateOpen = true;
  }
  gGateCv.notify_all();
  StopTask(true);
  // The stop came before every event of the backlog; those handled before the tasks' exits (which
  // overtake the rest in turn) kept their order.
  ASSERT_GE(gDispatched.size(), 2u);
  EXPECT_EQ(gDispatched[0], std::make_pair(0x07, 100));
  EXPECT_EQ(gDispatched[1], std::make_pair(int(PS_EV_STOP), 99));
  for (size_t i = 2; i < gDispatched.size(); ++i) {
    EXPECT_EQ(gDispatched[i], std::make_pair(0x08, int(i) - 1));
  }
}

TEST_F(PageTaskTest, ForwardsAndRelays) {
  StartTask();
  // A message posted for the I/O manager goes on with source 5 and nothing else changed.
  OS_mq_msg via{0, MQ_VIA_PS, 7, 8, 0x2A, 9, 10, 0, p32<void>()};
  ASSERT_EQ(OS_mq_send(ps_, &via, OS_MQ_MSG_SIZE, 0), 0);
  // Input relayed to the layout as 0x306 with its payload.
  void* input = E_malloc(nullptr, 20);
  Send(MQ_UI, PS_EV_INPUT, 5, input, 20);
  ASSERT_TRUE(WaitFor([] {
    std::lock_guard<std::mutex> hold(gIom.lock);
    return !gIom.log.empty();
  }));
  ASSERT_TRUE(WaitFor([] {
    std::lock_guard<std::mutex> hold(gLayout.lock);
    return !gLayout.log.empty();
  }));
  std::vector<OS_mq_msg> iom = gIom.take();
  ASSERT_EQ(iom.size(), 1u);
  EXPECT_EQ(iom[0].source, MQ_IOM);
  EXPECT_EQ(iom[0].arg1, 7);
  EXPECT_EQ(iom[0].arg2, 8);
  EXPECT_EQ(iom[0].code, 0x2A);
  EXPECT_EQ(iom[0].arg3, 9);
  EXPECT_EQ(iom[0].arg4, 10);
  std::vector<OS_mq_msg> layout = gLayout.take();
  ASSERT_EQ(layout.size(), 1u);
  EXPECT_EQ(layout[0].code, 0x306);
  EXPECT_EQ(layout[0].source, MQ_PS);
  EXPECT_EQ(layout[0].arg1, 5);
  EXPECT_EQ(layout[0].length, 20);
  // Codes outside the table are ignored, their payloads freed.
  Send(MQ_UI, 0x4000, 0, E_malloc(nullptr, 8), 8);
  StopTask();
}

TEST_F(PageTaskTest, OutOfMemoryEndsTheTaskAndANewOneStarts) {
  StartTask();
  ps_StateTable[PS_ST_IDLE * PS_EVENT_COUNT + 0x08] = HugeAllocation;
  Send(MQ_UI, 0x08, 1);
  OS_mq_msg report = Ui();
  ASSERT_EQ(report.code, PS_UI_OUT_OF_MEMORY);
  ASSERT_EQ(report.length, 8);
  const auto* words = static_cast<const int32_t*>(report.payload.get());
  EXPECT_EQ(words[0], -1);
  EXPECT_STREQ(p32<const char>::fromRaw(uint32_t(words[1])).get(), "AllocationError(PS)");
  E_free(nullptr, report.payload.get());
  // From now on only the stop sequence is served: ordinary events go with their payloads, messages for
  // the I/O manager are still passed on, and no second report comes.
  Send(MQ_UI, 0x08, 2, E_malloc(nullptr, 32), 32);
  OS_mq_msg via{0, MQ_VIA_PS, 1, 0, 0x2A, 0, 0, 0, p32<void>()};
  ASSERT_EQ(OS_mq_send(ps_, &via, OS_MQ_MSG_SIZE, 0), 0);
  ASSERT_TRUE(WaitFor([] {
    std::lock_guard<std::mutex> hold(gIom.lock);
    return !gIom.log.empty();
  }));
  StopTask();
  EXPECT_TRUE(gDispatched.empty());
  EXPECT_EQ(ps_state.outOfMemory, 1);

  // The core's restart starts a new task, which comes up as the first did; a run leaves nothing behind
  // (counted from a run after the failure, which made the pool's reserve smaller).
  CoreQueues();
  StartTask();
  StopTask();
  const int afterRun = E_getPool(nullptr)->usedBytes;
  CoreQueues();
  StartTask();
  StopTask();
  EXPECT_EQ(E_getPool(nullptr)->usedBytes, afterRun);
  checkPool_ = false;
}

// The pool's used bytes without its out-of-memory reserve, which every failed allocation shrinks.
int UsedWithoutReserve() {
  E_Pool* p = E_getPool(nullptr);
  return p->usedBytes - (p->reserve ? E_blockPayload(p, p->reserve) : 0);
}

TEST_F(PageTaskTest, AnEventTheBacklogFindsNoMemoryForLeavesNothingInThePool) {
  // Counted from a run's end, as the core's queues stand then.
  StartTask();
  StopTask();
  const int before = UsedWithoutReserve();
  CoreQueues();
  StartTask();
  ps_StateTable[PS_ST_IDLE * PS_EVENT_COUNT + 0x07] = GateHandler;
  Send(MQ_UI, 0x07, 100);
  ASSERT_TRUE(WaitFor([] { return gGateEntered.load(); }));
  // While the gate holds the task, the pool fills up, its reserve spent first (every failed allocation
  // shrinks it), but for one 80-byte block between used ones, where an event with a payload waits in
  // the queue. Once the task took it, the block has room for its backlog entry (40 bytes) but not for
  // the entry's copy of the event (48), nor for the task's report.
  void* payload = E_malloc(nullptr, 16);
  std::vector<void*> spots;
  for (int i = 0; i < 8; ++i) spots.push_back(E_malloc(nullptr, 64));
  while (E_getPool(nullptr)->reserve) ASSERT_EQ(E_malloc(nullptr, 64u << 20), nullptr);
  std::vector<void*> filler;
  for (size_t size = 1u << 16; size >= 8; size /= 2) {
    while (void* p = E_tryMalloc(nullptr, size)) filler.push_back(p);
  }
  std::vector<E_FreeArea> areas(size_t(E_listFree(nullptr, nullptr, 0)));
  E_listFree(nullptr, areas.data(), int(areas.size()));
  void* hole = nullptr;
  for (void*& spot : spots) {
    const auto* block = static_cast<const uint8_t*>(spot) - E_HEADER_SIZE;
    bool besideFree = false;
    for (const E_FreeArea& a : areas) {
      const auto* at = static_cast<const uint8_t*>(a.block);
      besideFree = besideFree || at + a.size == block || at == block + 80;
    }
    if (!hole && !besideFree) std::swap(hole, spot);
  }
  ASSERT_NE(hole, nullptr);
  E_free(nullptr, hole);
  Send(MQ_UI, 0x08, 1, payload, 16);
  filler.insert(filler.end(), spots.begin(), spots.end());
  {
    std::lock_guard<std::mutex> hold(gGateLock);
    gGateOpen = true;
  }
  gGateCv.notify_all();
  // The task waits in its out-of-memory path, and the pool has room again for its stop.
  ASSERT_TRUE(WaitFor([] { return OS_mq_pendingWork() == 0; }));
  for (void* p : filler) {
    if (p) E_free(nullptr, p);
  }
  StopTask();
  EXPECT_EQ(ps_state.outOfMemory, 1);
  EXPECT_EQ(UsedWithoutReserve(), before) << "pool blocks left";
  checkPool_ = false;
}

// A page of session 77 whose script is running: the task waits in its script state for the answer.
int PageWithRunningScript(ps_Body* body) {
  if (body->payload) E_free(nullptr, body->payload.get());
  HST_Node* node = HST_newNode();
  HST_setSessionID(node, 77);
  HST_pushNode(node);
  return PS_ST_SCRIPT;
}

// The builder of the page's documents, whose parse after a script finds no memory.
ps_DomBuildResult* BuildWithoutMemory(const ps_DomBuild* r) {
  if (r->kind == PS_DOM_HTML && r->phase == PS_DOM_MORE_DATA) {
    void* p = E_malloc(nullptr, 64u << 20);  // never fits: the task's hook takes over and does not return
    if (p) E_free(nullptr, p);
  }
  return html_domBuild(r);
}

void PageTaskTest::ScriptAnswerRunsOutOfMemory(ps_DomBuilder builder) {
  ps_setDomBuilder(builder);
  // Counted from a run's end, as the core's queues stand then.
  StartTask();
  StopTask();
  const int before = UsedWithoutReserve();
  CoreQueues();
  StartTask();
  ps_StateTable[PS_ST_IDLE * PS_EVENT_COUNT + 0x08] = PageWithRunningScript;
  Send(MQ_UI, 0x08, 1);
  // The script task's answer to the page's script, passed on by the layout task.
  Send(MQ_LO, PS_EV_SCRIPT_DONE, 77, E_calloc(nullptr, 12), 12);
  OS_mq_msg report = Ui();
  ASSERT_EQ(report.code, PS_UI_OUT_OF_MEMORY);
  E_free(nullptr, report.payload.get());
  StopTask();
  EXPECT_EQ(ps_state.outOfMemory, 1);
  // The page's node goes with the history, which the count started with.
  HST_term();
  ASSERT_EQ(HST_create(), 0);
  EXPECT_EQ(UsedWithoutReserve(), before) << "pool blocks left";
  checkPool_ = false;
}

TEST_F(PageTaskTest, AScriptAnswerWhoseParseFindsNoMemoryGoesBackToThePool) {
  ScriptAnswerRunsOutOfMemory(BuildWithoutMemory);
}

// The builder of the page's documents, whose parse after a script finds another script, longer than the
// pool can hold for the layout task.
ps_DomBuildResult* BuildAScriptTooLongToHandOver(const ps_DomBuild* r) {
  if (r->kind != PS_DOM_HTML || r->phase != PS_DOM_MORE_DATA) return html_domBuild(r);
  auto* result = static_cast<ps_DomBuildResult*>(E_calloc(nullptr, sizeof(ps_DomBuildResult)));
  if (!result) return nullptr;
  result->outcome = 1;
  result->text = static_cast<uint16_t*>(E_calloc(nullptr, 64));
  result->length = 1 << 25;
  return result;
}

TEST_F(PageTaskTest, AScriptTheHandOverFindsNoMemoryForGoesBackToThePoolWithItsText) {
  ScriptAnswerRunsOutOfMemory(BuildAScriptTooLongToHandOver);
}

// The progress handler a test runs, and the blocks that filled the pool before it ran.
ps_Handler gProgressHandler = nullptr;
std::vector<void*> gFiller;

// Fills the pool but for one hole the size of a progress notice's record, then lets the progress
// handler take the event: the record fits, the queue's copy of the notice does not.
int ProgressWithoutRoomForItsNotice(ps_Body* body) {
  void* hole = E_malloc(nullptr, 12);
  for (size_t size = 1u << 16; size >= 8; size /= 2) {
    while (void* p = E_tryMalloc(nullptr, size)) gFiller.push_back(p);
  }
  E_free(nullptr, hole);
  return gProgressHandler(body);
}

TEST_F(PageTaskTest, AProgressNoticeTheQueueFindsNoMemoryForGoesBackToThePoolWithTheProgressRecord) {
  // Counted from a run's end, as the core's queues stand then.
  StartTask();
  StopTask();
  const int before = UsedWithoutReserve();
  // The page's progress ({received, expected, two words}) and a download's ({received, expected}).
  const struct {
    ps_Handler handler;
    int length;
  } kCases[] = {{ps_pageProgress, 16}, {ps_i2606, 8}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(ps_handlerName(c.handler));
    CoreQueues();
    StartTask();
    gProgressHandler = c.handler;
    ps_StateTable[PS_ST_IDLE * PS_EVENT_COUNT + 0x08] = ProgressWithoutRoomForItsNotice;
    auto* progress = static_cast<int32_t*>(E_calloc(nullptr, size_t(c.length)));
    progress[0] = 10;
    progress[1] = 40;
    Send(MQ_IOM, 0x08, 3, progress, c.length);
    // The failed copy gave back the pool's reserve, which has room for the task's report.
    OS_mq_msg report = Ui();
    ASSERT_EQ(report.code, PS_UI_OUT_OF_MEMORY);
    E_free(nullptr, report.payload.get());
    for (void* p : gFiller) E_free(nullptr, p);
    gFiller.clear();
    StopTask();
    EXPECT_EQ(ps_state.outOfMemory, 1);
    EXPECT_EQ(UsedWithoutReserve(), before) << "pool blocks left";
  }
  checkPool_ = false;
}

TEST_F(PageTaskTest, APageNestedDeeperThanTheHeapHoldsEndsInTheOutOfMemoryPath) {
  StartTask();
  ps_StateTable[PS_ST_IDLE * PS_EVENT_COUNT + 0x08] = DeepPage;
  Send(MQ_UI, 0x08, 1);
  OS_mq_msg report = Ui();
  ASSERT_EQ(report.code, PS_UI_OUT_OF_MEMORY);
  const auto* words = static_cast<const int32_t*>(report.payload.get());
  ASSERT_NE(words, nullptr);
  EXPECT_STREQ(p32<const char>::fromRaw(uint32_t(words[1])).get(), "AllocationError(PS)");
  E_free(nullptr, report.payload.get());
  StopTask();
  EXPECT_EQ(ps_state.outOfMemory, 1);
  checkPool_ = false;
}

TEST(PageTaskLists, PendingListsKeepOrderAndOwnCopies) {
  quj_test::BrowserPool pool;
  ASSERT_TRUE(pool.ok());
  const int before = E_getPool(nullptr)->usedBytes;
  pl_init();
  const int a = pl_create(), b = pl_create();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  for (int i = 1; i <= 3; ++i) {
    ps_Body body{MQ_UI, i, 0, 0x08, 0, 0, 0, p32<void>()};
    EXPECT_EQ(pl_append(a, &body), 1);
  }
  ps_Body first{MQ_UI, 0, 0, 0x08, 0, 0, 8, p32<void>(E_malloc(nullptr, 8))};
  EXPECT_EQ(pl_prepend(a, &first), 1);
  EXPECT_EQ(pl_append(99, &first), 0);
  EXPECT_EQ(pl_count(a), 4);
  ps_Body out;
  ASSERT_EQ(pl_popTail(a, &out), 1);
  EXPECT_EQ(out.arg1, 3);
  pl_moveAppend(a, b, 42);
  EXPECT_EQ(pl_count(a), 0);
  ASSERT_EQ(pl_popHead(b, &out), 1);
  EXPECT_EQ(out.arg1, 42);
  EXPECT_EQ(out.length, 8);
  E_free(nullptr, out.payload.get());
  EXPECT_EQ(pl_popHead(a, &out), 0);
  EXPECT_EQ(out.code, 0);
  pl_destroyAll();  // frees the rest with their payloads
  EXPECT_EQ(pl_count(b), -1);
  EXPECT_EQ(E_getPool(nullptr)->usedBytes, before);
}

}  // namespace
