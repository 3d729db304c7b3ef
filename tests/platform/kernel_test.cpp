/*
 * Checks the platform kernel's threads, semaphores, mailboxes, event flags, callbacks and process
 * exit against a virtual clock. The fixture restarts that clock before each of its tests, so
 * microsecond readings count from zero and can be compared exactly. Thread bodies are plain
 * functions or lambdas without captures, so they share ids and results with the test body through
 * static or namespace-level variables. Start launches a thread and Finish collects its status and
 * deletes it; results are read after that. The death tests do without the fixture, because their
 * statements end the process and are judged by exit code and stderr.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "common/ThreadWait.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformKernel.h"

namespace {

constexpr ScePspDateTime kStart{2005, 9, 30, 23, 59, 59, 0};

class KernelTest : public ::testing::Test {
 protected:
  // Restarting the clock here is what makes absolute readings such as 1000000 valid whatever tests
  // ran before.
  void SetUp() override { PlatformClockUseVirtualTime(kStart); }
};

// Guards gEvents while kernel threads append. The tests clear the list before starting threads and
// compare it after Finish, so they touch it without the lock.
std::mutex gLogLock;
std::vector<std::string> gEvents;
void Event(const std::string& e) {
  std::lock_guard<std::mutex> g(gLogLock);
  gEvents.push_back(e);
}

// Returns the id of a thread that is already started, at priority 32 with a 0x4000 stack. The
// checks are EXPECT because gtest's ASSERT macros need a function returning void; a failed
// creation is therefore reported and the call goes on. Pass the id to Finish once, since Finish
// deletes the thread.
SceUID Start(const char* name, SceKernelThreadEntry entry, const void* arg = nullptr, SceSize len = 0) {
  SceUID id = sceKernelCreateThread(name, entry, 32, 0x4000, 0, nullptr);
  EXPECT_GT(id, 0);
  EXPECT_EQ(sceKernelStartThread(id, len, const_cast<void*>(arg)), 0);
  return id;
}

// The status must be fetched before the deletion, which gives up the id. It is the entry
// function's return value, or the argument of sceKernelExitThread if the thread ended that way.
int Finish(SceUID id) {
  int status = quj_test::WaitThreadEnd(id);
  EXPECT_EQ(sceKernelDeleteThread(id), 0);
  return status;
}

TEST_F(KernelTest, ThreadsRecordTheirAttributesAndCopyTheirArguments) {
  static char seen[16];
  SceUID id = sceKernelCreateThread(
      "AppMain",
      [](SceSize len, void* argp) -> int {
        std::memcpy(seen, argp, len);
        // Returning the length plus 100 lets the exit status prove which length arrived: 7 bytes
        // give 107.
        return int(len) + 100;
      },
      21, 0x60000, 0x4000, nullptr);
  ASSERT_GT(id, 0);
  PlatformThreadInfo info;
  ASSERT_TRUE(PlatformGetThreadInfo(id, &info));
  EXPECT_STREQ(info.name, "AppMain");
  EXPECT_EQ(info.priority, 21);
  EXPECT_EQ(info.stackSize, 0x60000);
  EXPECT_GE(info.hostStack, size_t(0x60000));
  EXPECT_EQ(info.attr, 0x4000u);
  EXPECT_EQ(PlatformFindThread("AppMain"), id);
  // Created but not yet started, the thread is dormant, and a wait for its end reports that at
  // once instead of blocking.
  EXPECT_EQ(sceKernelWaitThreadEnd(id, nullptr), kSceErrorDormant);
  char block[] = "\0room\0";
  // The 7 bytes are the leading NUL, the four letters, the written NUL and the literal's own
  // terminator. Embedded NULs must survive, so the block is passed by length and compared with
  // memcmp.
  ASSERT_EQ(sceKernelStartThread(id, 7, block), 0);
  block[1] = 'X';  // the thread has its own copy
  EXPECT_EQ(Finish(id), 107);
  EXPECT_EQ(std::memcmp(seen, "\0room\0", 7), 0);

  // small stacks are raised for the host
  SceUID small = sceKernelCreateThread(
      "small", [](SceSize, void*) { return 0; }, 50, 0x2800, 0, nullptr);
  ASSERT_TRUE(PlatformGetThreadInfo(small, &info));
  EXPECT_GE(info.hostStack, kPlatformMinThreadStack);
  sceKernelDeleteThread(small);
}

TEST_F(KernelTest, CreationRefusesBadPrioritiesAndStacks) {
  auto entry = [](SceSize, void*) { return 0; };
  // Each call has one bad value, so the code returned shows which check refused it. Priority 32 in
  // the stack case is the one Start uses for its threads.
  EXPECT_EQ(sceKernelCreateThread("t", entry, 0, 0x1000, 0, nullptr), kSceErrorIllegalPriority);
  EXPECT_EQ(sceKernelCreateThread("t", entry, 127, 0x1000, 0, nullptr), kSceErrorIllegalPriority);
  EXPECT_EQ(sceKernelCreateThread("t", entry, 32, 0x100, 0, nullptr), kSceErrorIllegalStackSize);
  EXPECT_EQ(sceKernelStartThread(999999, 0, nullptr), kSceErrorUnknownThread);
}

TEST_F(KernelTest, DelaysRunOnVirtualTimeInWakeOrder) {
  gEvents.clear();
  // Both threads wait at a gate until both are started: a thread that delays alone would let the
  // clock jump before the other exists.
  static SceUID gate;
  // The gate starts at 0 with a maximum of 2, so the single signal of 2 below lets both threads
  // through at virtual time 0. It is static because a lambda converts to a thread entry only if it
  // captures nothing.
  gate = sceKernelCreateSema("gate", 0, 0, 2, nullptr);
  ASSERT_GT(gate, 0);
  SceUID slow = Start("slow", [](SceSize, void*) {
    sceKernelWaitSema(gate, 1, nullptr);
    sceKernelDelayThread(3000000);
    Event("slow " + std::to_string(PlatformClockNowUs()));
    return 0;
  });
  SceUID fast = Start("fast", [](SceSize, void*) {
    sceKernelWaitSema(gate, 1, nullptr);
    sceKernelDelayThread(1000000);
    Event("fast " + std::to_string(PlatformClockNowUs()));
    sceKernelDelayThread(500000);
    Event("fast " + std::to_string(PlatformClockNowUs()));
    return 0;
  });
  EXPECT_EQ(sceKernelSignalSema(gate, 2), 0);
  Finish(slow);
  Finish(fast);
  sceKernelDeleteSema(gate);
  // Both delays count from 0: fast wakes at 1000000, then 500000 later at 1500000, and slow at
  // 3000000. Starting slow first shows that wake time, not start order, decides.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"fast 1000000", "fast 1500000", "slow 3000000"}));
  // a host thread's own delay jumps the clock at once
  sceKernelDelayThread(250);
  EXPECT_EQ(PlatformClockNowUs(), 3000250);
}

TEST_F(KernelTest, SemaphoreWaitPollSignalAndTimeOut) {
  static SceUID sema;
  // Created with count 1 and maximum 1, so the first poll takes it and the second finds nothing.
  sema = sceKernelCreateSema("GXO_UMD_IO_SEMA", 0, 1, 1, nullptr);
  ASSERT_GT(sema, 0);
  EXPECT_EQ(sceKernelPollSema(sema, 1), 0);
  EXPECT_EQ(sceKernelPollSema(sema, 1), kSceErrorSemaZero);  // held: a disc access is in progress
  // At count 0, adding 2 would pass the maximum of 1. The refused signal must leave the count at
  // 0; otherwise the wait below would succeed at time 0 rather than at 1000000.
  EXPECT_EQ(sceKernelSignalSema(sema, 2), kSceErrorSemaOverflow);

  // a holder releases after a (virtual) second; the waiter gets it then
  SceUID holder = Start("holder", [](SceSize, void*) {
    sceKernelDelayThread(1000000);
    return sceKernelSignalSema(sema, 1);
  });
  EXPECT_EQ(quj_test::WaitSema(sema, 1), 0);
  EXPECT_EQ(PlatformClockNowUs(), 1000000);
  EXPECT_EQ(Finish(holder), 0);
  // The holder's signal raised the count to 1 and the wait took it back to 0, which leaves the
  // next wait nothing to take.
  EXPECT_EQ(PlatformSemaCount(sema), 0);

  SceUInt timeout = 2000;
  EXPECT_EQ(sceKernelWaitSema(sema, 1, &timeout), kSceErrorWaitTimeout);
  // The clock stood at 1000000, and the timeout of 2000 microseconds ran out in full.
  EXPECT_EQ(PlatformClockNowUs(), 1002000);

  // deleting wakes a waiter with an error
  SceUID waiter = Start("waiter", [](SceSize, void*) { return sceKernelWaitSema(sema, 1, nullptr); });
  sceKernelDelayThread(10);  // lets the waiter block
  EXPECT_EQ(sceKernelDeleteSema(sema), 0);
  EXPECT_EQ(Finish(waiter), kSceErrorWaitDeleted);
  EXPECT_EQ(sceKernelPollSema(sema, 1), kSceErrorUnknownSema);
}

SceUID gMbx = 0;
// Loops until a receive fails, so deleting the mailbox is what ends this thread. The last event
// holds 1 if the failure was the deletion and 0 for another error.
int MbxReceiver(SceSize, void*) {
  for (;;) {
    void* m = nullptr;
    int r = sceKernelReceiveMbx(gMbx, &m, nullptr);
    if (r != 0) {
      Event("ended " + std::to_string(r == kSceErrorWaitDeleted));
      return 0;
    }
    Event(static_cast<const char*>(m) + 8);  // after the kernel's two words
  }
}

TEST_F(KernelTest, MailboxHandsMessagesOverInOrderAndDeletionEndsTheWait) {
  gEvents.clear();
  gMbx = sceKernelCreateMbx("box", 0, nullptr);
  ASSERT_GT(gMbx, 0);
  // The eight dots fill the space ahead of the text, which the receiver skips. The arrays are
  // local to the test, so the receiver must be finished before the test returns.
  char first[16] = "........one", second[16] = "........two";
  ASSERT_EQ(sceKernelSendMbx(gMbx, first), 0);  // queued before anyone waits
  SceUID t = Start("receiver", MbxReceiver);
  sceKernelDelayThread(1000);  // the receiver takes it and waits again
  ASSERT_EQ(sceKernelSendMbx(gMbx, second), 0);
  sceKernelDelayThread(1000);
  void* m = nullptr;
  SceUInt timeout = 500;
  EXPECT_EQ(sceKernelReceiveMbx(12345, &m, &timeout), kSceErrorUnknownMbx);
  ASSERT_EQ(sceKernelDeleteMbx(gMbx), 0);
  Finish(t);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"one", "two", "ended 1"}));
}

TEST_F(KernelTest, EventFlagWaitForAnyBitWithClear) {
  static SceUID flag;
  static SceUInt got[2];
  flag = sceKernelCreateEventFlag("GXO_DVDUMD_RETRY_READ", kSceEventFlagAttrMultiWaiters, 0, nullptr);
  ASSERT_GT(flag, 0);
  auto waiter = [](SceSize, void* argp) -> int {
    // The int is read through the thread's argument block and picks the element of got this waiter
    // fills, so one lambda serves several threads.
    int slot = *static_cast<int*>(argp);
    return sceKernelWaitEventFlag(flag, 0x1 | 0x2, kSceEventFlagWaitOr | kSceEventFlagWaitClear, &got[slot], nullptr);
  };
  int s0 = 0, s1 = 1;
  SceUID a = Start("a", waiter, &s0, sizeof s0);
  sceKernelDelayThread(10);  // a waits first
  SceUID b = Start("b", waiter, &s1, sizeof s1);
  sceKernelDelayThread(10);
  // Waiter a asked for 0x1 or 0x2 and gets 0x1. Its clear empties the flag before b is considered,
  // so b keeps waiting although the same bit would have satisfied it.
  EXPECT_EQ(sceKernelSetEventFlag(flag, 0x1), 0);  // wakes the first; cleared before the second
  sceKernelDelayThread(10);
  EXPECT_EQ(sceKernelSetEventFlag(flag, 0x6), 0);
  EXPECT_EQ(Finish(a), 0);
  EXPECT_EQ(Finish(b), 0);
  EXPECT_EQ(got[0], 0x1u);
  // The result is the whole pattern before clearing, including 0x4, which b did not ask for.
  // Clearing then removes just the awaited bits: 0x6 without 0x3 leaves 0x4.
  EXPECT_EQ(got[1], 0x6u);
  SceUInt bits = 0;
  EXPECT_EQ(sceKernelPollEventFlag(flag, 0x4, kSceEventFlagWaitAnd, &bits), 0);  // 0x2 cleared, 0x4 kept
  EXPECT_EQ(bits, 0x4u);
  EXPECT_EQ(sceKernelPollEventFlag(flag, 0x1, kSceEventFlagWaitOr, &bits), kSceErrorEventFlagCondition);
  EXPECT_EQ(sceKernelWaitEventFlag(flag, 0, kSceEventFlagWaitOr, &bits, nullptr), kSceErrorEventFlagZeroPattern);
  sceKernelDeleteEventFlag(flag);

  // without the attribute a second waiter is refused
  flag = sceKernelCreateEventFlag("single", 0, 0, nullptr);
  SceUID c = Start("c", waiter, &s0, sizeof s0);
  sceKernelDelayThread(10);
  EXPECT_EQ(sceKernelWaitEventFlag(flag, 1, kSceEventFlagWaitOr, &bits, nullptr), kSceErrorEventFlagMulti);
  // Bit 0x2 satisfies c's either-bit wait, so c can end before the flag is deleted.
  sceKernelSetEventFlag(flag, 2);
  EXPECT_EQ(Finish(c), 0);
  sceKernelDeleteEventFlag(flag);
}

// Atomic because the callback can run on a kernel thread while the test thread reads the results.
std::atomic<int> gCallbackRuns;
std::atomic<int> gCallbackCount;
std::atomic<int> gCallbackArg;
std::atomic<SceUID> gCallbackThread;
int CountingCallback(int count, int arg, void*) {
  gCallbackRuns++;
  gCallbackCount = count;
  gCallbackArg = arg;
  gCallbackThread = sceKernelGetThreadId();
  return 0;
}

TEST_F(KernelTest, CallbacksRunOnTheirThreadOnlyWhenServiced) {
  gCallbackRuns = 0;
  SceUID cb = sceKernelCreateCallback("POWER", CountingCallback, nullptr);
  ASSERT_GT(cb, 0);
  ASSERT_EQ(scePowerRegisterCallback(0, cb), 0);
  PlatformRaisePowerEvent(kScePowerSuspending);
  PlatformRaisePowerEvent(kScePowerResumeComplete);
  EXPECT_EQ(gCallbackRuns, 0);  // queued until serviced
  EXPECT_EQ(sceKernelCheckCallback(), 1);
  EXPECT_EQ(gCallbackRuns, 1);
  // Two events raised before servicing merge into one run: the count says 2 and the argument is
  // that of the later event.
  EXPECT_EQ(gCallbackCount, 2);
  EXPECT_EQ(gCallbackArg, kScePowerResumeComplete);
  EXPECT_EQ(gCallbackThread, sceKernelGetThreadId());
  EXPECT_EQ(sceKernelCheckCallback(), 0);
  // The power slot gives up the callback before the callback itself is deleted.
  EXPECT_EQ(scePowerUnregisterCallback(0), 0);
  EXPECT_EQ(sceKernelDeleteCallback(cb), 0);
}

TEST_F(KernelTest, WaitsWithCallbacksServiceThemAndKeepWaiting) {
  static SceUID cbid, sema;
  gCallbackRuns = 0;
  sema = sceKernelCreateSema("s", 0, 0, 1, nullptr);
  SceUID t = Start("owner", [](SceSize, void*) {
    cbid = sceKernelCreateCallback("UMD", CountingCallback, nullptr);
    sceUmdRegisterUMDCallBack(cbid);
    // the plain wait does not run the callback; the CB wait does and goes on waiting
    int r = sceKernelWaitSemaCB(sema, 1, nullptr);
    // One status carries both facts: the wait ended without error, and the callback had run once
    // by then. A failed wait gives -1.
    return r == 0 ? gCallbackRuns.load() : -1;
  });
  sceKernelDelayThread(100);
  PlatformRaiseDiscEvent(0x32);
  sceKernelDelayThread(100);
  EXPECT_EQ(gCallbackRuns, 1);
  EXPECT_EQ(gCallbackArg, 0x32);
  // The event was raised from the test's thread, but the callback ran on the thread that created
  // it and was waiting.
  EXPECT_EQ(gCallbackThread, t);
  sceKernelSignalSema(sema, 1);
  EXPECT_EQ(Finish(t), 1);
  sceUmdUnRegisterUMDCallBack(cbid);
  sceKernelDeleteCallback(cbid);
  sceKernelDeleteSema(sema);

  // a delay with callbacks services them too, and still ends on time; the callback is notified by a
  // second thread, and both wait at a gate until both are started (a thread that delays alone would
  // let the clock jump to its own wake time before the other exists)
  gCallbackRuns = 0;
  static SceUID gate;
  gate = sceKernelCreateSema("gate", 0, 0, 2, nullptr);
  SceUID d = Start("delayer", [](SceSize, void*) {
    cbid = sceKernelCreateCallback("ExitGame", CountingCallback, nullptr);
    sceKernelWaitSema(gate, 1, nullptr);
    sceKernelDelayThreadCB(1000000);
    return gCallbackRuns.load();
  });
  SceUID n = Start("notifier", [](SceSize, void*) {
    sceKernelWaitSema(gate, 1, nullptr);
    sceKernelDelayThread(10);
    return sceKernelNotifyCallback(cbid, 7);
  });
  EXPECT_EQ(sceKernelSignalSema(gate, 2), 0);
  EXPECT_EQ(Finish(n), 0);
  EXPECT_EQ(Finish(d), 1);
  // The first half used two delays of 100. The notification arrives 10 microseconds into the
  // delay, and servicing it neither shortens nor extends the full second.
  EXPECT_EQ(PlatformClockNowUs(), 200 + 1000000);
  sceKernelDeleteCallback(cbid);
  sceKernelDeleteSema(gate);
}

TEST_F(KernelTest, SleepAndWakeUpKeepAnEarlyWakeUp) {
  static SceUID sleeper;
  sleeper = Start("sleeper", [](SceSize, void*) {
    sceKernelSleepThread();
    // The wake-up time becomes the exit status, so 5000 shows that the thread slept until the test
    // woke it.
    return int(PlatformClockNowUs());
  });
  sceKernelDelayThread(5000);
  EXPECT_EQ(sceKernelWakeupThread(sleeper), 0);
  EXPECT_EQ(Finish(sleeper), 5000);
  SceUID self = sceKernelGetThreadId();
  EXPECT_EQ(sceKernelWakeupThread(self), kSceErrorUnknownThread);  // host threads are not named
}

TEST_F(KernelTest, ExitThreadEndsWithItsStatus) {
  // The return type is spelled out because a body without a return statement would be deduced as
  // void and not convert to a thread entry.
  SceUID t = Start("quitter", [](SceSize, void*) -> int { sceKernelExitThread(42); });
  EXPECT_EQ(Finish(t), 42);
}

// A thread that exits from inside a frame whose destructor still has work (a wait) ends for its waiters
// only after that work: a waiter let go earlier could free what the destructor writes.
std::atomic<bool> gUnwound{false};
struct SlowUnwind {
  ~SlowUnwind() {
    // The delay comes before the flag is set, so a waiter released too early would still see
    // false.
    sceKernelDelayThread(100000);
    gUnwound = true;
  }
};
// Each level holds its own SlowUnwind. Depth 3 makes four frames, 3 down to 0, and the exit from
// the deepest runs their destructors innermost first.
[[noreturn]] void ExitFromDepth(int depth) {
  SlowUnwind slow;
  if (depth == 0) sceKernelExitThread(7);
  ExitFromDepth(depth - 1);
}

TEST_F(KernelTest, ExitThreadEndsOnlyAfterEveryFrameOfItsStackUnwound) {
  gUnwound = false;
  SceUID t = Start("unwinder", [](SceSize, void*) -> int { ExitFromDepth(3); });
  EXPECT_EQ(Finish(t), 7);
  EXPECT_TRUE(gUnwound);
}

TEST(KernelDeathTest, ExitRequestWithoutAnExitCallbackEndsTheProcessWithZero) {
  EXPECT_EXIT(PlatformRaiseExitRequest(), ::testing::ExitedWithCode(0), "");
}

TEST(KernelDeathTest, ExitRequestRunsTheExitCallback) {
  // The expected output fixes the order: the request alone runs nothing, the check runs the
  // callback, and the callback ends the process. The closing $ rules out text after that, such as
  // "not reached".
  EXPECT_EXIT(
      {
        SceUID cb = sceKernelCreateCallback(
            "ExitGame",
            [](int, int, void*) -> int {
              fprintf(stderr, "exit callback ran\n");
              sceKernelExitGame();
            },
            nullptr);
        sceKernelRegisterExitCallback(cb);
        PlatformRaiseExitRequest();
        fprintf(stderr, "not yet\n");
        sceKernelCheckCallback();
        fprintf(stderr, "not reached\n");
      },
      ::testing::ExitedWithCode(0), "not yet\nexit callback ran\n$");
}

TEST(KernelDeathTest, PlainExitCodesAndTheEndlessLoopAreVisible) {
  EXPECT_EXIT(PlatformExitProcess(1), ::testing::ExitedWithCode(1), "");
  // The clock is set inside the statement because no fixture does it here. The halt is expected to
  // end the process with its own exit code and put its reason on stderr.
  EXPECT_EXIT(
      {
        PlatformClockUseVirtualTime(kStart);
        PlatformHalt("engine context size");
      },
      ::testing::ExitedWithCode(kPlatformHaltExitCode), "endless loop: engine context size");
}

}  // namespace
