// Alarms on the platform clock and the semaphore status the browser's transport reads.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/PlatformClock.h"
#include "platform/PlatformKernel.h"

namespace {

// Checks alarm timing, rearming and cancelling, and the semaphore status, on a virtual clock that
// restarts before each test. Time moves when the test thread delays, so a handler's firing times
// can be compared exactly. Alarm tests pass a Record to Note, which logs each firing and decides
// whether the alarm runs again.
class AlarmTest : public ::testing::Test {
 protected:
  void SetUp() override { PlatformClockUseVirtualTime(ScePspDateTime{2024, 5, 1, 12, 0, 0, 0}); }
};

struct Record {
  std::vector<int64_t> at;
  SceUInt again = 0;
  int limit = 0;
};

SceUInt Note(void* common) {
  auto* r = static_cast<Record*>(common);
  r->at.push_back(PlatformClockNowUs());
  // The result is the delay to the next firing, and 0 ends the alarm. With limit 4 the first three
  // calls return again and the fourth returns 0; a limit of 0 or 1 gives a single firing.
  return int(r->at.size()) < r->limit ? r->again : 0;
}

TEST_F(AlarmTest, AlarmsFireAtTheirVirtualTimesAndRearmByTheirResult) {
  Record once, repeat;
  once.limit = 1;
  repeat.again = 30000;
  repeat.limit = 4;
  ASSERT_GT(sceKernelSetAlarm(50000, Note, &once), 0);
  ASSERT_GT(sceKernelSetAlarm(20000, Note, &repeat), 0);
  sceKernelDelayThread(10000);  // nothing is due yet
  EXPECT_TRUE(once.at.empty());
  EXPECT_TRUE(repeat.at.empty());
  sceKernelDelayThread(200000);
  EXPECT_EQ(once.at, (std::vector<int64_t>{50000}));
  // First firing at 20000, then three steps of 30000; the two delays reach 210000, so a fifth at
  // 140000 would show up here.
  EXPECT_EQ(repeat.at, (std::vector<int64_t>{20000, 50000, 80000, 110000}));
}

TEST_F(AlarmTest, AlarmsDoNotMoveTheClockByThemselves) {
  Record r;
  r.limit = 1;
  ASSERT_GT(sceKernelSetAlarm(1000, Note, &r), 0);
  const int64_t before = PlatformClockNowUs();
  EXPECT_EQ(PlatformClockNowUs(), before);  // no wait yet: nothing fired, time stands
  EXPECT_TRUE(r.at.empty());
  sceKernelDelayThread(2000);
  EXPECT_EQ(r.at.size(), 1u);
}

TEST_F(AlarmTest, CancelledAlarmsNeverFire) {
  Record r;
  r.limit = 10;
  r.again = 1000;
  const SceUID id = sceKernelSetAlarm(5000, Note, &r);
  ASSERT_GT(id, 0);
  sceKernelDelayThread(1000);
  // Cancelled at 1000, before the first firing at 5000; the second cancel finds the id already
  // gone.
  EXPECT_EQ(sceKernelCancelAlarm(id), 0);
  EXPECT_EQ(sceKernelCancelAlarm(id), kSceErrorUnknownAlarm);
  sceKernelDelayThread(20000);
  EXPECT_TRUE(r.at.empty());
  EXPECT_EQ(sceKernelSetAlarm(1, nullptr, nullptr), kSceErrorIllegalArgument);
}

// The wait's result becomes the thread's exit status, so a failed wait shows up in
// sceKernelWaitThreadEnd.
int WaitOnce(SceSize, void* argp) { return sceKernelWaitSema(*static_cast<SceUID*>(argp), 1, nullptr); }

TEST_F(AlarmTest, SemaphoreStatusCountsWaiters) {
  SceUID s = sceKernelCreateSema("status", 0, 1, 3, nullptr);
  SceKernelSemaInfo info{};
  ASSERT_EQ(sceKernelReferSemaStatus(s, &info), 0);
  EXPECT_STREQ(info.name, "status");
  EXPECT_EQ(info.initCount, 1);
  EXPECT_EQ(info.currentCount, 1);
  EXPECT_EQ(info.maxCount, 3);
  EXPECT_EQ(info.numWaitThreads, 0);
  // Takes the only unit, so both threads started below must block.
  ASSERT_EQ(sceKernelWaitSema(s, 1, nullptr), 0);
  SceUID threads[2];
  for (SceUID& t : threads) {
    t = sceKernelCreateThread("waiter", WaitOnce, 32, 0x4000, 0, nullptr);
    ASSERT_EQ(sceKernelStartThread(t, sizeof s, &s), 0);
  }
  // the threads are waiting once the clock can move: every kernel thread waits then
  sceKernelDelayThread(1000);
  ASSERT_EQ(sceKernelReferSemaStatus(s, &info), 0);
  EXPECT_EQ(info.currentCount, 0);
  EXPECT_EQ(info.numWaitThreads, 2);
  // One unit for each waiter, so both can end.
  sceKernelSignalSema(s, 2);
  for (SceUID t : threads) {
    EXPECT_EQ(sceKernelWaitThreadEnd(t, nullptr), 0);
    sceKernelDeleteThread(t);
  }
  EXPECT_EQ(sceKernelReferSemaStatus(s, nullptr), kSceErrorIllegalArgument);
  sceKernelDeleteSema(s);
  EXPECT_EQ(sceKernelReferSemaStatus(s, &info), kSceErrorUnknownSema);
}

}  // namespace
