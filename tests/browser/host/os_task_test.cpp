// The browser's operating-system layer: named queues of 36-byte messages, threads with join, and
// mutexes without an owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "BrowserPoolFixture.h"
#include "browser/host/api/CoreConfig.h"
#include "browser/host/os/OSTask.h"
#include "common/ThreadWait.h"
#include "platform/PlatformKernel.h"

namespace {

using OsTaskTest = quj_test::BrowserPoolTest;

OS_mq_msg Msg(int code, int arg1 = 0) {
  OS_mq_msg m{};
  m.source = MQ_UI;
  m.code = code;
  m.arg1 = arg1;
  return m;
}

TEST_F(OsTaskTest, OpenFindsCreatesAndRefusesByFlags) {
  struct Case {
    const char* what;
    const char* name;
    int flags;
    bool ok;
  };
  const Case cases[] = {
      {"unknown without create", "/tmp/mq_none", OS_O_RDWR, false},
      {"create", "/tmp/mq_ps", OS_O_RDWR | OS_O_CREAT, true},
      {"again with create", "/tmp/mq_ps", OS_O_RDWR | OS_O_CREAT, true},
      {"again exclusive", "/tmp/mq_ps", OS_O_RDWR | OS_O_CREAT | OS_O_EXCL, false},
      {"existing without create", "/tmp/mq_ps", OS_O_RDWR, true},
      {"existing, non-blocking", "/tmp/mq_ps", OS_O_RDWR | OS_O_NONBLOCK, true},
      {"names compare exactly", "/tmp/mq_PS", OS_O_RDWR, false},
  };
  std::vector<OS_mqd_t> open;
  for (const Case& c : cases) {
    const OS_mqd_t d = OS_mq_open(c.name, c.flags, 0, nullptr);
    EXPECT_EQ(d != -1, c.ok) << c.what;
    if (d != -1) open.push_back(d);
  }
  // every descriptor of a name reaches the one queue
  ASSERT_EQ(open.size(), 4u);
  OS_mq_msg m = Msg(7);
  ASSERT_EQ(OS_mq_send(open[0], &m, OS_MQ_MSG_SIZE, 0), 0);
  OS_mq_msg got{};
  EXPECT_EQ(OS_mq_receive(open[3], &got, OS_MQ_MSG_SIZE, nullptr), OS_MQ_MSG_SIZE);
  EXPECT_EQ(got.code, 7);
  OS_mq_attr a{};
  ASSERT_EQ(OS_mq_getattr(open[3], &a), 0);
  EXPECT_EQ(a.mq_flags, OS_O_NONBLOCK);
  EXPECT_EQ(a.mq_maxmsg, 128);
  EXPECT_EQ(a.mq_msgsize, 36);
  for (OS_mqd_t d : open) EXPECT_EQ(OS_mq_close(d), 0);
  EXPECT_EQ(OS_mq_unlink("/tmp/mq_ps"), 0);
  EXPECT_EQ(OS_mq_unlink("/tmp/mq_ps"), -1);
}

TEST_F(OsTaskTest, AttributesAreCheckedAndOnlyTheNonBlockingBitChanges) {
  const OS_mq_attr bad[] = {{0, 0, 36, 0}, {0, 64, 0, 0}};
  for (const OS_mq_attr& a : bad) EXPECT_EQ(OS_mq_open("/tmp/mq_ui", OS_O_RDWR | OS_O_CREAT, 0, &a), -1);
  const OS_mqd_t d = OS_mq_open("/tmp/mq_ui", OS_O_RDWR | OS_O_CREAT, 0, &OS_MQ_HOST_ATTR);
  ASSERT_NE(d, -1);
  OS_mq_attr now{}, old{};
  const OS_mq_attr change{OS_O_NONBLOCK | 0x1, 5, 5, 5};
  ASSERT_EQ(OS_mq_setattr(d, &change, &old), 0);
  EXPECT_EQ(old.mq_maxmsg, 64);
  EXPECT_EQ(old.mq_flags, 0);
  ASSERT_EQ(OS_mq_getattr(d, &now), 0);
  EXPECT_EQ(now.mq_flags, OS_O_NONBLOCK);
  EXPECT_EQ(now.mq_maxmsg, 64);
  EXPECT_EQ(OS_mq_setattr(d, nullptr, &old), -1);
  OS_mq_msg m{};
  EXPECT_EQ(OS_mq_receive(d, &m, OS_MQ_MSG_SIZE, nullptr), -1);  // non-blocking now, and empty
  EXPECT_EQ(OS_getErrno(), OS_EAGAIN);
  OS_mq_close(d);
  OS_mq_unlink("/tmp/mq_ui");
}

TEST_F(OsTaskTest, MessagesArriveInTheOrderSentWithTheirPriorities) {
  const OS_mqd_t d = OS_mq_open("/tmp/mq_lo", OS_O_RDWR | OS_O_CREAT | OS_O_NONBLOCK, 0, nullptr);
  ASSERT_NE(d, -1);
  const int priorities[] = {5, 0, 9};
  for (int i = 0; i < 3; i++) {
    OS_mq_msg m = Msg(0x300 + i);
    ASSERT_EQ(OS_mq_send(d, &m, OS_MQ_MSG_SIZE, priorities[i]), 0);
  }
  for (int i = 0; i < 3; i++) {
    OS_mq_msg m{};
    int priority = -1;
    ASSERT_EQ(OS_mq_receive(d, &m, OS_MQ_MSG_SIZE, &priority), OS_MQ_MSG_SIZE);
    EXPECT_EQ(m.code, 0x300 + i);
    EXPECT_EQ(priority, priorities[i]);
  }
  OS_mq_msg m{};
  EXPECT_EQ(OS_mq_receive(d, &m, OS_MQ_MSG_SIZE, nullptr), -1);
  EXPECT_EQ(OS_getErrno(), OS_EAGAIN);
  OS_mq_close(d);
  OS_mq_unlink("/tmp/mq_lo");
}

TEST_F(OsTaskTest, TheMessageAfterTheLastWaitingOneIsRefused) {
  const OS_mqd_t d = OS_mq_open("/tmp/mq_iom", OS_O_RDWR | OS_O_CREAT | OS_O_NONBLOCK, 0, nullptr);
  ASSERT_NE(d, -1);
  for (int i = 0; i < OS_MQ_MAX_WAITING; i++) {
    OS_mq_msg m = Msg(1, i);
    ASSERT_EQ(OS_mq_send(d, &m, OS_MQ_MSG_SIZE, 0), 0) << i;
  }
  OS_mq_msg extra = Msg(2);
  EXPECT_EQ(OS_mq_send(d, &extra, OS_MQ_MSG_SIZE, 0), -1);
  EXPECT_EQ(OS_getErrno(), OS_EAGAIN);
  // the queue is as it was: 1024 messages, the refused one not among them
  for (int i = 0; i < OS_MQ_MAX_WAITING; i++) {
    OS_mq_msg m{};
    ASSERT_EQ(OS_mq_receive(d, &m, OS_MQ_MSG_SIZE, nullptr), OS_MQ_MSG_SIZE);
    ASSERT_EQ(m.arg1, i);
  }
  OS_mq_msg m{};
  EXPECT_EQ(OS_mq_receive(d, &m, OS_MQ_MSG_SIZE, nullptr), -1);
  OS_mq_close(d);
  OS_mq_unlink("/tmp/mq_iom");
}

TEST_F(OsTaskTest, BadDescriptorsAndShortBuffersAreRefused) {
  const OS_mqd_t d = OS_mq_open("/tmp/mq_js", OS_O_RDWR | OS_O_CREAT | OS_O_NONBLOCK, 0, nullptr);
  ASSERT_NE(d, -1);
  // a message longer than the buffer stays in the queue
  OS_mq_msg m = Msg(42);
  ASSERT_EQ(OS_mq_send(d, &m, OS_MQ_MSG_SIZE, 3), 0);
  char small[8] = {};
  EXPECT_EQ(OS_mq_receive(d, small, sizeof small, nullptr), -1);
  EXPECT_EQ(OS_getErrno(), OS_EMSGSIZE);
  OS_mq_msg got{};
  EXPECT_EQ(OS_mq_receive(d, &got, OS_MQ_MSG_SIZE, nullptr), OS_MQ_MSG_SIZE);
  EXPECT_EQ(got.code, 42);

  ASSERT_EQ(OS_mq_close(d), 0);
  int local = 0;
  const OS_mqd_t bad[] = {d, 0, -1, 12345, OS_mqd_t(reinterpret_cast<uintptr_t>(&local) / 2)};
  for (OS_mqd_t b : bad) {
    EXPECT_EQ(OS_mq_send(b, &m, OS_MQ_MSG_SIZE, 0), -1) << b;
    EXPECT_EQ(OS_getErrno(), OS_EBADF);
    EXPECT_EQ(OS_mq_receive(b, &got, OS_MQ_MSG_SIZE, nullptr), -1) << b;
    EXPECT_EQ(OS_getErrno(), OS_EBADF);
    EXPECT_EQ(OS_mq_close(b), -1) << b;
  }
  OS_mq_unlink("/tmp/mq_js");
}

// The owner of a queue unlinks it when it stops while another task still holds a descriptor: the
// mailbox lives on until the last descriptor is closed, every later send and receive through it fails
// cleanly, and the name is free for a new queue that the old descriptor never reaches.
TEST_F(OsTaskTest, AnUnlinkedQueueLivesUntilItsLastDescriptorIsClosedAndRefusesTraffic) {
  const int usedBefore = pool()->usedBytes;
  const OS_mqd_t owner = OS_mq_open("/tmp/mq_ps", OS_O_RDWR | OS_O_CREAT | OS_O_NONBLOCK, 0, nullptr);
  const OS_mqd_t sender = OS_mq_open("/tmp/mq_ps", OS_O_RDWR | OS_O_NONBLOCK, 0, nullptr);
  ASSERT_NE(owner, -1);
  ASSERT_NE(sender, -1);
  OS_mq_msg early = Msg(1);
  ASSERT_EQ(OS_mq_send(sender, &early, OS_MQ_MSG_SIZE, 0), 0);  // left waiting at the stop
  // the owner's stop: its descriptor closed, the name unlinked
  ASSERT_EQ(OS_mq_close(owner), 0);
  ASSERT_EQ(OS_mq_unlink("/tmp/mq_ps"), 0);
  OS_mq_msg late = Msg(2);
  EXPECT_EQ(OS_mq_send(sender, &late, OS_MQ_MSG_SIZE, 0), -1);
  EXPECT_EQ(OS_getErrno(), OS_EBADF);
  OS_mq_msg got{};
  EXPECT_EQ(OS_mq_receive(sender, &got, OS_MQ_MSG_SIZE, nullptr), -1);
  EXPECT_EQ(OS_getErrno(), OS_EBADF);
  OS_mq_attr a{};
  EXPECT_EQ(OS_mq_getattr(sender, &a), 0);  // the descriptor itself is still open

  // a new queue of the name is another mailbox
  const OS_mqd_t fresh = OS_mq_open("/tmp/mq_ps", OS_O_RDWR | OS_O_CREAT | OS_O_NONBLOCK, 0, nullptr);
  ASSERT_NE(fresh, -1);
  EXPECT_EQ(OS_mq_send(sender, &late, OS_MQ_MSG_SIZE, 0), -1);
  EXPECT_EQ(OS_mq_receive(fresh, &got, OS_MQ_MSG_SIZE, nullptr), -1);
  EXPECT_EQ(OS_getErrno(), OS_EAGAIN);
  EXPECT_EQ(OS_mq_close(fresh), 0);
  EXPECT_EQ(OS_mq_unlink("/tmp/mq_ps"), 0);

  // the last close gives the old mailbox and its waiting message back
  EXPECT_EQ(OS_mq_close(sender), 0);
  EXPECT_EQ(OS_mq_send(sender, &late, OS_MQ_MSG_SIZE, 0), -1);
  EXPECT_EQ(OS_getErrno(), OS_EBADF);
  EXPECT_EQ(pool()->usedBytes, usedBefore);
}

// ---- Threads

struct Echo {
  OS_mqd_t in;
  OS_mqd_t out;
};

// A task: answers every message with its code + 1 until code 0, then ends from a nested call.
[[noreturn]] void EndDeep(int depth, void* value) {
  if (depth == 0) OS_thread_exit(value);
  EndDeep(depth - 1, value);
}

void* EchoTask(void* arg) {
  auto* e = static_cast<Echo*>(arg);
  for (;;) {
    OS_mq_msg m{};
    if (OS_mq_receive(e->in, &m, OS_MQ_MSG_SIZE, nullptr) != OS_MQ_MSG_SIZE) break;
    if (m.code == 0) EndDeep(20, reinterpret_cast<void*>(intptr_t(77)));
    m.code += 1;
    m.source = MQ_PS;
    OS_mq_send(e->out, &m, OS_MQ_MSG_SIZE, 0);
  }
  return nullptr;
}

TEST_F(OsTaskTest, ATaskAnswersOnItsQueueBlocksWhileEmptyAndIsJoined) {
  Echo e{OS_mq_open("/tmp/mq_ps", OS_O_RDWR | OS_O_CREAT, 0, nullptr),
         OS_mq_open("/tmp/mq_ui", OS_O_RDWR | OS_O_CREAT, 0, nullptr)};
  ASSERT_TRUE(OS_thread_registerEntry("pspBrowser-Parser", EchoTask));
  OS_thread_t t = 0;
  ASSERT_EQ(OS_thread_create(&t, nullptr, EchoTask, &e), 0);
  PlatformThreadInfo info{};
  ASSERT_TRUE(PlatformGetThreadInfo(OS_thread_kernelId(t), &info));
  EXPECT_STREQ(info.name, "pspBrowser-Parser");
  EXPECT_EQ(info.stackSize, 0x4000);
  EXPECT_EQ(info.priority, CONFIG_DEFAULT_THREAD_PRIORITY);
  EXPECT_EQ(info.attr, 0x204000u);
  for (int i = 1; i <= 50; i++) {
    OS_mq_msg m = Msg(i * 10);
    ASSERT_EQ(OS_mq_send(e.in, &m, OS_MQ_MSG_SIZE, 0), 0);
    OS_mq_msg answer{};
    ASSERT_EQ(OS_mq_receive(e.out, &answer, OS_MQ_MSG_SIZE, nullptr), OS_MQ_MSG_SIZE);  // blocks
    EXPECT_EQ(answer.code, i * 10 + 1);
    EXPECT_EQ(answer.source, MQ_PS);
  }
  OS_mq_msg stop = Msg(0);
  OS_mq_send(e.in, &stop, OS_MQ_MSG_SIZE, 0);
  void* value = nullptr;
  ASSERT_EQ(OS_thread_join(t, &value), 0);
  EXPECT_EQ(value, reinterpret_cast<void*>(intptr_t(77)));
  EXPECT_EQ(OS_thread_join(t, &value), OS_EINVAL);  // gone
  OS_thread_registerEntry("pspBrowser-Parser", nullptr);
  OS_mq_close(e.in);
  OS_mq_close(e.out);
  OS_mq_unlink("/tmp/mq_ps");
  OS_mq_unlink("/tmp/mq_ui");
}

// A task that holds each message it takes until the test lets it go, and ends on code 0 while it
// handles that message.
struct Holder {
  OS_mqd_t in;
  SceUID letGo;
};

void* HoldingTask(void* arg) {
  auto* h = static_cast<Holder*>(arg);
  for (;;) {
    OS_mq_msg m{};
    if (OS_mq_receive(h->in, &m, OS_MQ_MSG_SIZE, nullptr) != OS_MQ_MSG_SIZE || m.code == 0) break;
    sceKernelWaitSema(h->letGo, 1, nullptr);
  }
  return nullptr;
}

// The work left to the tasks: a message is work from its send until its task comes back to a blocking
// receive; messages of a queue nobody may read any more, and a task that ended, are not.
TEST_F(OsTaskTest, PendingWorkCountsMessagesUntilTheirTaskWaitsAgain) {
  Holder h{OS_mq_open("/tmp/mq_ps", OS_O_RDWR | OS_O_CREAT, 0, nullptr),
           sceKernelCreateSema("let go", 0, 0, 10, nullptr)};
  ASSERT_GE(h.letGo, 0);
  OS_thread_t t = 0;
  ASSERT_EQ(OS_thread_create(&t, nullptr, HoldingTask, &h), 0);
  EXPECT_EQ(OS_mq_pendingWork(), 0);
  for (int code : {5, 6}) {
    OS_mq_msg m = Msg(code);
    ASSERT_EQ(OS_mq_send(h.in, &m, OS_MQ_MSG_SIZE, 0), 0);
  }
  EXPECT_EQ(OS_mq_pendingWork(), 2);  // queued or taken, both are work
  sceKernelDelayThread(20000);
  EXPECT_EQ(OS_mq_pendingWork(), 2);  // the first is held, the second waits
  sceKernelSignalSema(h.letGo, 1);
  EXPECT_TRUE(quj_test::WaitUntil([] { return OS_mq_pendingWork() == 1; }));  // the second is held
  sceKernelDelayThread(20000);
  EXPECT_EQ(OS_mq_pendingWork(), 1);
  sceKernelSignalSema(h.letGo, 1);
  EXPECT_TRUE(quj_test::WaitUntil([] { return OS_mq_pendingWork() == 0; }));  // back in its receive
  OS_mq_msg stop = Msg(0);
  ASSERT_EQ(OS_mq_send(h.in, &stop, OS_MQ_MSG_SIZE, 0), 0);
  ASSERT_EQ(OS_thread_join(t, nullptr), 0);
  EXPECT_EQ(OS_mq_pendingWork(), 0);  // it ended while handling the stop

  OS_mqd_t unread = OS_mq_open("/tmp/mq_ui", OS_O_RDWR | OS_O_CREAT, 0, nullptr);
  for (int i = 0; i < 3; i++) {
    OS_mq_msg m = Msg(i + 1);
    ASSERT_EQ(OS_mq_send(unread, &m, OS_MQ_MSG_SIZE, 0), 0);
  }
  EXPECT_EQ(OS_mq_pendingWork(), 3);
  OS_mq_unlink("/tmp/mq_ui");
  EXPECT_EQ(OS_mq_pendingWork(), 0);
  OS_mq_close(unread);
  OS_mq_close(h.in);
  OS_mq_unlink("/tmp/mq_ps");
  sceKernelDeleteSema(h.letGo);
}

// Two tasks pass one message back and forth, each sending it on before it goes back to its receive: the
// message is work all the way, queued or held, so the count never reads 0 before the last task let it go;
// nor more than 3 (the message queued, and both tasks not yet back in their receive).
struct Passer {
  OS_mqd_t in;
  OS_mqd_t next;
  std::atomic<bool>* done;
};

void* PassingTask(void* arg) {
  auto* p = static_cast<Passer*>(arg);
  for (;;) {
    OS_mq_msg m{};
    if (OS_mq_receive(p->in, &m, OS_MQ_MSG_SIZE, nullptr) != OS_MQ_MSG_SIZE || m.code == 0) break;
    if (m.arg1 == 0) {
      p->done->store(true);  // before this task waits again: the count cannot reach 0 before this
      continue;
    }
    m.arg1--;
    OS_mq_send(p->next, &m, OS_MQ_MSG_SIZE, 0);
  }
  return nullptr;
}

TEST_F(OsTaskTest, PendingWorkNeverReadsZeroWhileTasksPassAMessageOn) {
  std::atomic<bool> done{false};
  const OS_mqd_t ps = OS_mq_open("/tmp/mq_ps", OS_O_RDWR | OS_O_CREAT, 0, nullptr);
  const OS_mqd_t ui = OS_mq_open("/tmp/mq_ui", OS_O_RDWR | OS_O_CREAT, 0, nullptr);
  Passer a{ps, ui, &done}, b{ui, ps, &done};
  OS_thread_t ta = 0, tb = 0;
  ASSERT_EQ(OS_thread_create(&ta, nullptr, PassingTask, &a), 0);
  ASSERT_EQ(OS_thread_create(&tb, nullptr, PassingTask, &b), 0);
  OS_mq_msg token = Msg(1, 10000);
  ASSERT_EQ(OS_mq_send(ps, &token, OS_MQ_MSG_SIZE, 0), 0);
  int low = 1, high = 1;
  for (;;) {
    const int work = OS_mq_pendingWork();
    if (done.load()) break;
    low = std::min(low, work);
    high = std::max(high, work);
  }
  EXPECT_EQ(low, 1);
  EXPECT_LE(high, 3);
  EXPECT_TRUE(quj_test::WaitUntil([] { return OS_mq_pendingWork() == 0; }));
  OS_mq_msg stop = Msg(0);
  ASSERT_EQ(OS_mq_send(ps, &stop, OS_MQ_MSG_SIZE, 0), 0);
  ASSERT_EQ(OS_mq_send(ui, &stop, OS_MQ_MSG_SIZE, 0), 0);
  ASSERT_EQ(OS_thread_join(ta, nullptr), 0);
  ASSERT_EQ(OS_thread_join(tb, nullptr), 0);
  EXPECT_EQ(OS_mq_pendingWork(), 0);
  OS_mq_close(ps);
  OS_mq_close(ui);
  OS_mq_unlink("/tmp/mq_ps");
  OS_mq_unlink("/tmp/mq_ui");
}

// A task that ends from deep inside frames whose destructors still write to its records (as the script
// engine's root guards do) is joined only after the last of them ran: the joiner frees those records.
struct Unwinding {
  int* written;  // freed by the joiner
};
struct WritesOnUnwind {
  Unwinding* u;
  int depth;
  ~WritesOnUnwind() {
    sceKernelDelayThread(50000);
    *u->written += depth;
  }
};
[[noreturn]] void EndUnwinding(Unwinding* u, int depth) {
  WritesOnUnwind w{u, depth};
  if (depth == 0) OS_thread_exit(reinterpret_cast<void*>(intptr_t(5)));
  EndUnwinding(u, depth - 1);
}
void* UnwindingTask(void* arg) { EndUnwinding(static_cast<Unwinding*>(arg), 4); }

TEST_F(OsTaskTest, AThreadEndingFromDepthIsJoinedAfterItsWholeStackUnwound) {
  Unwinding u{static_cast<int*>(E_calloc(nullptr, sizeof(int)))};
  ASSERT_NE(u.written, nullptr);
  OS_thread_t t = 0;
  ASSERT_EQ(OS_thread_create(&t, nullptr, UnwindingTask, &u), 0);
  void* value = nullptr;
  ASSERT_EQ(OS_thread_join(t, &value), 0);
  EXPECT_EQ(value, reinterpret_cast<void*>(intptr_t(5)));
  EXPECT_EQ(*u.written, 4 + 3 + 2 + 1);
  E_free(nullptr, u.written);
}

// A pool run dry under the layer's own locks (a queue opened, a thread made) looks its caller's hook up
// without them: the call fails instead of waiting for itself.
void* OpenOnAFullPool(void* arg) {
  auto* result = static_cast<int*>(arg);
  std::vector<void*> held;
  for (size_t size : {4096, 256, 16}) {
    // every failure gives back part of the reserve: fill until none is left
    for (;;) {
      if (void* p = E_malloc(nullptr, size))
        held.push_back(p);
      else if (!E_getPool(nullptr)->reserve)
        break;
    }
  }
  result[0] = OS_mq_open("/tmp/mq_full", OS_O_RDWR | OS_O_CREAT, 0, nullptr);
  result[1] = OS_getErrno();
  OS_thread_t t = 0;
  result[2] = OS_thread_create(&t, nullptr, OpenOnAFullPool, nullptr);
  for (void* p : held) E_free(nullptr, p);
  return nullptr;
}

TEST_F(OsTaskTest, AQueueOrThreadMadeOnAFullPoolFailsCleanly) {
  int result[3] = {0, 0, 0};
  OS_thread_t t = 0;
  ASSERT_EQ(OS_thread_create(&t, nullptr, OpenOnAFullPool, result), 0);
  ASSERT_EQ(OS_thread_join(t, nullptr), 0);
  EXPECT_EQ(result[0], -1);
  EXPECT_EQ(result[1], OS_ENODESC);
  EXPECT_EQ(result[2], OS_ENOMEM);
  EXPECT_EQ(OS_mq_unlink("/tmp/mq_full"), -1);
}

void* ReportSelf(void* arg) {
  *static_cast<OS_thread_t*>(arg) = OS_thread_self();
  return nullptr;
}

TEST_F(OsTaskTest, ThreadsAreNamedByEntryOrAttributes) {
  OS_thread_t seen = 0, t = 0;
  ASSERT_EQ(OS_thread_create(&t, nullptr, ReportSelf, &seen), 0);
  PlatformThreadInfo info{};
  ASSERT_TRUE(PlatformGetThreadInfo(OS_thread_kernelId(t), &info));
  EXPECT_STREQ(info.name, "pspBrowser-Unknown");
  EXPECT_EQ(info.stackSize, 0x8000);
  ASSERT_EQ(OS_thread_join(t, nullptr), 0);
  EXPECT_EQ(seen, t);

  const OS_thread_attr attr{0x2000, 40};
  ASSERT_EQ(OS_thread_create(&t, &attr, ReportSelf, &seen), 0);
  ASSERT_TRUE(PlatformGetThreadInfo(OS_thread_kernelId(t), &info));
  EXPECT_STREQ(info.name, "");
  EXPECT_EQ(info.stackSize, 0x2000);
  EXPECT_EQ(info.priority, 40);
  ASSERT_EQ(OS_thread_join(t, nullptr), 0);

  const OS_thread_attr refused{0x2000, 500};
  EXPECT_EQ(OS_thread_create(&t, &refused, ReportSelf, &seen), OS_EFAIL);
  // a thread this layer did not make has no record (a new host thread: the test's own may hold kernel id
  // 1, the program's first thread, by what ran before it in this process)
  OS_thread_t other = 0;
  std::thread([&other] { other = OS_thread_self(); }).join();
  EXPECT_EQ(other, -1);
}

// ---- Mutexes

TEST_F(OsTaskTest, UnlockingAnUnlockedMutexLetsOneHolderInAsBefore) {
  OS_mutex_t m = OS_mutex_create();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(OS_mutex_init(m, nullptr), 0);
  EXPECT_EQ(OS_mutex_unlock(m), 0);
  EXPECT_EQ(OS_mutex_unlock(m), 0);
  EXPECT_EQ(OS_mutex_trylock(m), 0);
  EXPECT_EQ(OS_mutex_trylock(m), OS_EBUSY);
  EXPECT_EQ(OS_mutex_unlock(m), 0);
  EXPECT_EQ(OS_mutex_lock(nullptr), OS_EINVAL);
  EXPECT_EQ(OS_mutex_trylock(nullptr), OS_EINVAL);
  EXPECT_EQ(OS_mutex_unlock(nullptr), OS_EINVAL);
  EXPECT_EQ(OS_mutex_init(nullptr, nullptr), OS_EINVAL);
  OS_mutex_delete(m);
  OS_mutex_delete(nullptr);
}

struct Handoff {
  OS_mutex_t mutex;
  std::atomic<int> step{0};
};

void* UnlockForOther(void* arg) {
  auto* h = static_cast<Handoff*>(arg);
  // the test thread locked it; this thread lets it go
  EXPECT_EQ(OS_mutex_unlock(h->mutex), 0);
  h->step = 1;
  return nullptr;
}

void* LockAndHold(void* arg) {
  auto* h = static_cast<Handoff*>(arg);
  EXPECT_EQ(OS_mutex_lock(h->mutex), 0);  // waits until the test thread unlocks
  h->step = 2;
  return nullptr;  // ends holding it: released below by the test thread
}

TEST_F(OsTaskTest, AMutexTakenOnOneThreadIsReleasedOnAnother) {
  Handoff h;
  h.mutex = OS_mutex_create();
  ASSERT_EQ(OS_mutex_init(h.mutex, nullptr), 0);
  ASSERT_EQ(OS_mutex_lock(h.mutex), 0);
  OS_thread_t t;
  ASSERT_EQ(OS_thread_create(&t, nullptr, UnlockForOther, &h), 0);
  ASSERT_EQ(OS_thread_join(t, nullptr), 0);
  EXPECT_EQ(h.step, 1);
  ASSERT_EQ(OS_mutex_lock(h.mutex), 0);  // free again
  ASSERT_EQ(OS_thread_create(&t, nullptr, LockAndHold, &h), 0);
  EXPECT_EQ(OS_mutex_unlock(h.mutex), 0);
  ASSERT_EQ(OS_thread_join(t, nullptr), 0);
  EXPECT_EQ(h.step, 2);
  EXPECT_EQ(OS_mutex_trylock(h.mutex), OS_EBUSY);  // the ended thread still holds it
  EXPECT_EQ(OS_mutex_unlock(h.mutex), 0);
  EXPECT_EQ(OS_mutex_trylock(h.mutex), 0);
  OS_mutex_delete(h.mutex);
}

void* ReleaseIfOwned(void* arg) {
  auto* h = static_cast<Handoff*>(arg);
  h->step = OS_mutex_unlockOwned(h->mutex);  // the test thread holds it: refused
  return nullptr;
}

void* LockThenReleaseOwned(void* arg) {
  auto* h = static_cast<Handoff*>(arg);
  EXPECT_EQ(OS_mutex_lock(h->mutex), 0);
  h->step = OS_mutex_unlockOwned(h->mutex);
  return nullptr;
}

// An out-of-memory path releases only what its own thread holds: another thread's section stays closed.
TEST_F(OsTaskTest, AnOwnedReleaseLeavesAnotherThreadsLockTaken) {
  Handoff h;
  h.mutex = OS_mutex_create();
  ASSERT_EQ(OS_mutex_init(h.mutex, nullptr), 0);
  EXPECT_EQ(OS_mutex_unlockOwned(h.mutex), OS_EBUSY);  // nobody holds it
  ASSERT_EQ(OS_mutex_lock(h.mutex), 0);
  OS_thread_t t;
  ASSERT_EQ(OS_thread_create(&t, nullptr, ReleaseIfOwned, &h), 0);
  ASSERT_EQ(OS_thread_join(t, nullptr), 0);
  EXPECT_EQ(h.step, OS_EBUSY);
  EXPECT_EQ(OS_mutex_trylock(h.mutex), OS_EBUSY);  // still taken
  // Released by another thread (a lock without an owner), then taken by a third: not the first's any more.
  ASSERT_EQ(OS_thread_create(&t, nullptr, UnlockForOther, &h), 0);
  ASSERT_EQ(OS_thread_join(t, nullptr), 0);
  ASSERT_EQ(OS_thread_create(&t, nullptr, LockThenReleaseOwned, &h), 0);
  ASSERT_EQ(OS_thread_join(t, nullptr), 0);
  EXPECT_EQ(h.step, 0);
  EXPECT_EQ(OS_mutex_unlockOwned(h.mutex), OS_EBUSY);
  EXPECT_EQ(OS_mutex_trylock(h.mutex), 0);
  EXPECT_EQ(OS_mutex_unlockOwned(h.mutex), 0);
  EXPECT_EQ(OS_mutex_unlockOwned(nullptr), OS_EINVAL);
  OS_mutex_delete(h.mutex);
}

// Many threads count under one mutex and trade messages: the count and every message arrive.
struct Counter {
  OS_mutex_t mutex;
  OS_mqd_t queue;
  long value = 0;
};

void* CountAndPost(void* arg) {
  auto* c = static_cast<Counter*>(arg);
  for (int i = 0; i < 200; i++) {
    OS_mutex_lock(c->mutex);
    c->value++;
    OS_mutex_unlock(c->mutex);
    OS_mq_msg m = Msg(1, i);
    while (OS_mq_send(c->queue, &m, OS_MQ_MSG_SIZE, 0) != 0) {
    }
  }
  return nullptr;
}

TEST_F(OsTaskTest, ConcurrentSendersAndOneLockKeepEveryCountAndMessage) {
  Counter c;
  c.mutex = OS_mutex_create();
  ASSERT_EQ(OS_mutex_init(c.mutex, nullptr), 0);
  c.queue = OS_mq_open("/tmp/mq_ps", OS_O_RDWR | OS_O_CREAT, 0, nullptr);
  OS_thread_t threads[4];
  for (OS_thread_t& t : threads) ASSERT_EQ(OS_thread_create(&t, nullptr, CountAndPost, &c), 0);
  long sum = 0;
  for (int i = 0; i < 4 * 200; i++) {
    OS_mq_msg m{};
    ASSERT_EQ(OS_mq_receive(c.queue, &m, OS_MQ_MSG_SIZE, nullptr), OS_MQ_MSG_SIZE);
    sum += m.arg1;
  }
  for (OS_thread_t t : threads) ASSERT_EQ(OS_thread_join(t, nullptr), 0);
  EXPECT_EQ(c.value, 800);
  EXPECT_EQ(sum, 4L * (199 * 200 / 2));
  OS_mutex_delete(c.mutex);
  OS_mq_close(c.queue);
  OS_mq_unlink("/tmp/mq_ps");
}

// Threads that take one mutex by lock and by trylock, many times over: never two inside at once, and
// every update made inside is kept (the uncontended path and the waiting one alike).
struct Turns {
  OS_mutex_t mutex;
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> spin{0};
  long value = 0;
};

void* TakeTurns(void* arg) {
  auto* t = static_cast<Turns*>(arg);
  for (int i = 0; i < 5000; i++) {
    if (i % 3 == 0) {
      if (OS_mutex_trylock(t->mutex) != 0) continue;
    } else if (OS_mutex_lock(t->mutex) != 0) {
      continue;
    }
    if (t->inside.fetch_add(1) != 0) t->overlaps++;
    const long v = t->value;
    // a while inside, for another thread to come in if it could
    for (int k = 0; k < 50; k++) t->spin.fetch_add(1, std::memory_order_relaxed);
    t->value = v + 1;
    t->inside.fetch_sub(1);
    OS_mutex_unlock(t->mutex);
  }
  return nullptr;
}

TEST_F(OsTaskTest, OneThreadAtATimeHoldsAMutex) {
  Turns t;
  t.mutex = OS_mutex_create();
  ASSERT_EQ(OS_mutex_init(t.mutex, nullptr), 0);
  OS_thread_t threads[4];
  for (OS_thread_t& th : threads) ASSERT_EQ(OS_thread_create(&th, nullptr, TakeTurns, &t), 0);
  for (OS_thread_t th : threads) ASSERT_EQ(OS_thread_join(th, nullptr), 0);
  EXPECT_EQ(t.overlaps, 0);
  EXPECT_GE(t.value, 4L * 3333);            // every lock got its turn
  EXPECT_EQ(OS_mutex_trylock(t.mutex), 0);  // and it was left free
  OS_mutex_delete(t.mutex);
}

}  // namespace
