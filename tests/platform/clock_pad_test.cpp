/*
 * Tests the platform layer's calendar arithmetic, its virtual clock and its scripted pad through
 * the sce calls. In virtual time the display waits and thread delays move the clock, so the tests
 * can expect exact microseconds. The pad tests load a script as text, then take one latch per
 * frame and compare it with what the script gives that frame. Pad state outlives a test, so the
 * fixture resets it on both sides of each one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/PlatformClock.h"
#include "platform/PlatformPad.h"

namespace {

TEST(Rtc, CalendarServices) {
  struct Case {
    int y, m, d, dow, days, leap;
  };
  // The day of the week counts from Sunday as 0, so Friday 30 September 2005 gives 5. 1900 divides
  // by 100 but not by 400 and keeps a 28-day February; 2000 divides by 400 and has 29 days.
  const Case cases[] = {
      {2005, 9, 30, 5, 30, 0},  {2000, 2, 29, 2, 29, 1}, {1900, 2, 1, 4, 28, 0},
      {2004, 12, 31, 5, 31, 1}, {1, 1, 1, 1, 31, 0},     {2024, 2, 10, 6, 29, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    EXPECT_EQ(sceRtcGetDayOfWeek(c.y, c.m, c.d), c.dow);
    EXPECT_EQ(sceRtcGetDaysInMonth(c.y, c.m), c.days);
    EXPECT_EQ(sceRtcIsLeapYear(c.y), c.leap);
    ScePspDateTime t{uint16_t(c.y), uint16_t(c.m), uint16_t(c.d), 13, 4, 5, 678};
    SceUInt64 tick;
    ASSERT_EQ(sceRtcGetTick(&t, &tick), 0);
    ScePspDateTime back{};
    ASSERT_EQ(sceRtcSetTick(&back, &tick), 0);
    // The byte comparison covers every field at once, so the 678 microseconds must survive the
    // trip through the tick too.
    EXPECT_EQ(std::memcmp(&t, &back, sizeof t), 0);
  }
  // 2005 is a common year, so 29 February must be refused, not rolled over to 1 March.
  ScePspDateTime bad{2005, 2, 29, 0, 0, 0, 0};
  SceUInt64 tick;
  EXPECT_LT(sceRtcGetTick(&bad, &tick), 0);
  EXPECT_LT(sceRtcGetDaysInMonth(2005, 13), 0);
}

TEST(Rtc, StartTimeText) {
  ScePspDateTime t;
  ASSERT_TRUE(PlatformParseDateTime("2005-09-30 23:59:59", &t));
  EXPECT_EQ(t.year, 2005);
  EXPECT_EQ(t.second, 59);
  for (const char* bad : {"", "2005-09-30", "2005-02-29 10:00:00", "2005-09-30 24:00:00", "2005-09-30 23:59:59x",
                          "tomorrow", "2005-9-30T1:2:3"}) {
    EXPECT_FALSE(PlatformParseDateTime(bad, &t)) << bad;
  }
}

TEST(Rtc, VirtualClockCrossesMidnightWithTheVerticalBlanks) {
  PlatformClockUseVirtualTime(ScePspDateTime{2005, 12, 31, 23, 59, 59, 0});
  EXPECT_EQ(sceDisplayGetVcount(), 0u);
  // Sixty periods of 1/60 s make exactly one second, which carries 23:59:59 on 31 December into
  // midnight of 2006.
  for (int i = 0; i < 60; i++) ASSERT_EQ(sceDisplayWaitVblankStart(), 0);
  EXPECT_EQ(sceDisplayGetVcount(), 60u);
  EXPECT_EQ(PlatformClockNowUs(), 1000000);
  ScePspDateTime now;
  sceRtcGetCurrentClockLocalTime(&now);
  EXPECT_EQ(now.year, 2006);
  EXPECT_EQ(now.month, 1);
  EXPECT_EQ(now.day, 1);
  EXPECT_EQ(now.hour, 0);
  EXPECT_EQ(now.second, 0);
  // a delay that ends inside a display period: the next wait ends at the next vertical blank
  sceKernelDelayThread(5000);
  ASSERT_EQ(sceDisplayWaitVblankStart(), 0);
  EXPECT_EQ(sceDisplayGetVcount(), 61u);
  // The period's end is rounded up to a whole microsecond: 61000000 / 60 is 1016666.67, so the
  // clock reads 1016667. The delay had left it at 1005000, and the wait covers only the rest of
  // that period.
  EXPECT_EQ(PlatformClockNowUs(), (61 * 1000000 + 59) / 60);
  SceUInt64 t0, t1;
  sceRtcGetCurrentTick(&t0);
  sceKernelDelayThread(1234);
  sceRtcGetCurrentTick(&t1);
  EXPECT_EQ(t1 - t0, 1234u);
}

class PadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformPadReset();
    sceCtrlSetSamplingMode(1);
  }
  void TearDown() override { PlatformPadReset(); }
  // Takes one frame: the sample peeked first shows the same frame that the latch then reports. The
  // checks are EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
  SceCtrlLatch Read(SceCtrlData* sample = nullptr) {
    SceCtrlData d[6];
    EXPECT_EQ(sceCtrlPeekBufferPositive(d, 6), 6);
    if (sample) *sample = d[0];
    SceCtrlLatch l;
    sceCtrlReadLatch(&l);
    return l;
  }
};

TEST_F(PadTest, ScriptGivesTheLatchOfEachFrame) {
  std::string error;
  // A line is a frame or a range followed by its buttons, taps and stick; text after # and empty
  // lines are skipped.
  ASSERT_TRUE(
      PlatformPadParseScript("# a walk and a tap\n"
                             "2-3 right stick:128,0   # held two frames, stick up\n"
                             "4 tap:cross circle\n"
                             "\n"
                             "3 right start\n",  // a later line overrides frame 3
                             &error))
      << error;
  SceCtrlData s;
  SceCtrlLatch f1 = Read(&s);
  EXPECT_EQ(f1.make | f1.brk | f1.press, 0u);
  EXPECT_EQ(s.lx, 128);
  SceCtrlLatch f2 = Read(&s);
  EXPECT_EQ(f2.make, kSceCtrlRight);
  EXPECT_EQ(f2.press, kSceCtrlRight);
  EXPECT_EQ(s.buttons, kSceCtrlRight);
  EXPECT_EQ(s.ly, 0);
  SceCtrlLatch f3 = Read(&s);
  // Right is still held from frame 2, so only Start is newly made, while press lists both.
  EXPECT_EQ(f3.make, kSceCtrlStart);
  EXPECT_EQ(f3.press, kSceCtrlRight | kSceCtrlStart);
  EXPECT_EQ(s.ly, 128);  // the later line has no stick: centred
  SceCtrlLatch f4 = Read();
  // cross made and broken within the frame, never held
  EXPECT_EQ(f4.make, kSceCtrlCross | kSceCtrlCircle);
  // Frame 4 names neither Right nor Start, so both break here beside the tapped cross.
  EXPECT_EQ(f4.brk, kSceCtrlCross | kSceCtrlRight | kSceCtrlStart);
  EXPECT_EQ(f4.press, kSceCtrlCircle);
  EXPECT_EQ(f4.release & kSceCtrlCross, kSceCtrlCross);
  SceCtrlLatch f5 = Read();
  // No line covers frame 5, so circle goes up; cross already broke in frame 4 and is not reported
  // again.
  EXPECT_EQ(f5.brk, kSceCtrlCircle);
  EXPECT_EQ(PlatformPadFramesRead(), 5);
}

TEST_F(PadTest, DigitalModeCentresTheStick) {
  ASSERT_TRUE(PlatformPadParseScript("1 stick:0,255\n", nullptr));
  sceCtrlSetSamplingMode(0);
  SceCtrlData s;
  Read(&s);
  EXPECT_EQ(s.lx, 128);
  EXPECT_EQ(s.ly, 128);
}

TEST_F(PadTest, SlotRequestHoldsOverItsFrames) {
  // frames 2-4 ask for slot 1; the tap line inside them names no slot and keeps the request; frame 6
  // asks for slot 3 again back to 0 after it
  ASSERT_TRUE(PlatformPadParseScript("2-4 slot:1\n3 tap:cross\n6 slot:3 circle\n", nullptr));
  // Entry 0 belongs to frame 1; frames 1, 5 and 7 have no request and read 0.
  const int expected[] = {0, 1, 1, 1, 0, 3, 0};
  for (int frame = 1; frame <= 7; frame++) {
    const SceCtrlLatch l = Read();
    EXPECT_EQ(PlatformPadGetSlotRequest(), expected[frame - 1]) << frame;
    if (frame == 3) {
      EXPECT_EQ(l.make, kSceCtrlCross);
    }
    if (frame == 6) {
      EXPECT_EQ(l.press, kSceCtrlCircle);
    }
  }
}

TEST_F(PadTest, MalformedScriptsNameTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"1 circle\nx cross\n", "line 2: bad frame number 'x'"},
      {"0 circle\n", "line 1: bad frame number '0'"},
      {"5-3 up\n", "line 1: bad frame range '5-3'"},
      {"1-\n", "line 1: bad frame range"},
      {"1 jump\n", "line 1: unknown button 'jump'"},
      {"1 tap:\n", "line 1: unknown button in 'tap:'"},
      {"1 stick:300,1\n", "line 1: bad stick 'stick:300,1'"},
      {"1 stick:1\n", "line 1: bad stick"},
      {"99999999999 up\n", "line 1: bad frame number"},
      {"1 slot:4\n", "line 1: bad slot 'slot:4'"},
      {"1 slot:\n", "line 1: bad slot"},
      {"1 up\n\xEF\xBB\xBF"
       "2 down\n",
       "line 2: bad frame number"},  // a byte order mark only leads the text
  };
  ASSERT_TRUE(PlatformPadParseScript("7 up\n", nullptr));
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(PlatformPadParseScript(c.text, &error)) << c.text;
    // Messages are matched as substrings, so an entry may give only the start of the expected
    // text.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // a refused script leaves the last good one
  for (int i = 0; i < 6; i++) Read();
  EXPECT_EQ(Read().press, kSceCtrlUp);
  std::string error;
  EXPECT_FALSE(PlatformPadLoadScript("/nonexistent/pad.txt", &error));
  EXPECT_NE(error.find("cannot read pad script '/nonexistent/pad.txt'"), std::string::npos);
}

}  // namespace
