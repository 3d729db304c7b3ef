// The browser's timer service on the platform's virtual clock: one-shot and periodic timers fire at the
// right times (the test's own delays move the clock), stopped and deleted timers are quiet.
#include <gtest/gtest.h>

#include <vector>

#include "BrowserPoolFixture.h"
#include "browser/host/os/OSTask.h"
#include "browser/host/os/OSTimer.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformKernel.h"

namespace {

class TimerServiceTest : public quj_test::BrowserPoolTest {
 protected:
  void SetUp() override {
    BrowserPoolTest::SetUp();
    queue_ = OS_mq_open("/tmp/mq_timer_test", OS_O_RDWR | OS_O_CREAT | OS_O_NONBLOCK, 0, nullptr);
    ASSERT_NE(queue_, -1);
    ASSERT_EQ(OS_timer_init(), 0);
    start_ = PlatformClockNowUs();
  }
  void TearDown() override {
    OS_timer_term();
    OS_mq_close(queue_);
    OS_mq_unlink("/tmp/mq_timer_test");
  }
  // Moves the clock to `ms` after the service started (5 ms past a tick, so no tick is shared) and
  // returns the messages posted meanwhile.
  std::vector<OS_mq_msg> At(int ms) {
    const int64_t until = start_ + int64_t(ms) * 1000 + 5000;
    const int64_t now = PlatformClockNowUs();
    if (until > now) sceKernelDelayThread(SceUInt(until - now));
    std::vector<OS_mq_msg> got;
    OS_mq_msg m{};
    while (OS_mq_receive(queue_, &m, OS_MQ_MSG_SIZE, nullptr) == OS_MQ_MSG_SIZE) got.push_back(m);
    return got;
  }

  OS_mqd_t queue_ = -1;
  int64_t start_ = 0;
};

TEST_F(TimerServiceTest, APeriodicTimerPostsEveryPeriodWithItsId) {
  const int id = OS_timer_create(queue_, OS_TIMER_PERIODIC, 100, 11, 22);
  ASSERT_NE(id, -1);
  EXPECT_TRUE(At(300).empty());  // created stopped
  ASSERT_EQ(OS_timer_start(id), 0);
  // started at 305 ms: counted down from 310 on, so it fires at 400, 500, ... 1300
  EXPECT_EQ(At(390).size(), 0u);
  const auto got = At(1300);
  ASSERT_EQ(got.size(), 10u);
  for (const OS_mq_msg& m : got) {
    EXPECT_EQ(m.source, MQ_TIMER);
    EXPECT_EQ(m.arg1, 11);
    EXPECT_EQ(m.arg2, 22);
    EXPECT_EQ(m.code, 0);
    EXPECT_EQ(m.arg3, id);
  }
}

TEST_F(TimerServiceTest, AOneShotFiresOnceAndAgainWhenStartedAgain) {
  const int id = OS_timer_create(queue_, 0, 50, 1, 2);
  ASSERT_EQ(OS_timer_start(id), 0);
  EXPECT_EQ(At(40).size(), 0u);
  EXPECT_EQ(At(55).size(), 1u);  // at 50 ms
  EXPECT_EQ(At(500).size(), 0u);
  ASSERT_EQ(OS_timer_start(id), 0);  // at 505: five ticks later, at 550
  EXPECT_EQ(At(540).size(), 0u);
  EXPECT_EQ(At(550).size(), 1u);
  EXPECT_EQ(At(1000).size(), 0u);
}

TEST_F(TimerServiceTest, AZeroPeriodFiresAtTheNextWakeUp) {
  const int id = OS_timer_create(queue_, 0, 0, 0, 0);
  ASSERT_EQ(OS_timer_start(id), 0);
  EXPECT_EQ(At(10).size(), 1u);
}

TEST_F(TimerServiceTest, StoppingOrDeletingAPendingTimerIsSafeAndQuiet) {
  const int stopped = OS_timer_create(queue_, OS_TIMER_PERIODIC, 100, 1, 0);
  const int deleted = OS_timer_create(queue_, OS_TIMER_PERIODIC, 100, 2, 0);
  const int kept = OS_timer_create(queue_, 0, 100, 3, 0);
  for (int id : {stopped, deleted, kept}) ASSERT_EQ(OS_timer_start(id), 0);
  EXPECT_EQ(At(60).size(), 0u);
  EXPECT_EQ(OS_timer_stop(stopped), 0);  // 40 ms left, kept
  OS_timer_delete(deleted);
  auto got = At(300);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].arg1, 3);
  EXPECT_EQ(OS_timer_start(deleted), -1);
  EXPECT_EQ(OS_timer_stop(deleted), -1);
  OS_timer_delete(deleted);               // unknown: ignored
  ASSERT_EQ(OS_timer_start(stopped), 0);  // at 305: the 40 ms left run out at the tick of 340
  EXPECT_EQ(At(330).size(), 0u);
  got = At(340);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].arg1, 1);
}

TEST_F(TimerServiceTest, TheServiceRunsOnceAndStopsWithItsTimers) {
  EXPECT_EQ(OS_timer_init(), -1);
  const int id = OS_timer_create(queue_, OS_TIMER_PERIODIC, 10, 0, 0);
  ASSERT_EQ(OS_timer_start(id), 0);
  EXPECT_GE(At(100).size(), 9u);
  OS_timer_term();
  EXPECT_EQ(OS_timer_create(queue_, 0, 10, 0, 0), -1);
  EXPECT_EQ(OS_timer_start(id), -1);
  EXPECT_EQ(At(300).size(), 0u);  // nothing fires any more
  ASSERT_EQ(OS_timer_init(), 0);  // and it starts again
}

// A stopped service leaves no alarm behind: one started after it (3 ms later, off the old tick) wakes
// once per tick, so a timer that is due at every wake-up posts ten times in 100 ms, not twenty.
TEST_F(TimerServiceTest, AServiceStartedAgainWakesOncePerTick) {
  OS_timer_term();
  sceKernelDelayThread(3000);
  ASSERT_EQ(OS_timer_init(), 0);
  const int id = OS_timer_create(queue_, OS_TIMER_PERIODIC, 1, 0, 0);
  ASSERT_EQ(OS_timer_start(id), 0);
  start_ = PlatformClockNowUs();
  EXPECT_EQ(At(100).size(), 10u);  // the ticks of 10 .. 100 ms
}

TEST(BrowserClock, GivesTheSystemTimeAsSecondsAndNanoseconds) {
  PlatformClockUseVirtualTime(ScePspDateTime{2024, 5, 1, 12, 0, 0, 0});
  sceKernelDelayThread(2500123);
  OS_timespec ts{};
  ASSERT_EQ(OS_clock_gettime(0, &ts), 0);
  EXPECT_EQ(ts.tv_sec, 2);
  EXPECT_EQ(ts.tv_nsec, 500123000);
  EXPECT_EQ(OS_clock_gettime(0, nullptr), -1);
}

}  // namespace
