// The quiz count-down window, frame by frame: one second every 30 frames from the opening frame, the
// exact time left, the limits of the start value and the two frames a close takes.
#include <gtest/gtest.h>

#include "game/hobi/hobi2D.h"
#include "game/menu/hobiCountDownWin.h"
#include "gxo/gxo2d/Gxo2D.h"

namespace {

class CountDownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Gxo2DExit();
    hobiCountDownWinLoad();
    hobiCountDownWinInit();
  }
  void TearDown() override {
    kmhobiCloseCountDown();
    for (int i = 0; i < 3; i++) hobiCountDownWinUpdate();
  }
};

TEST_F(CountDownTest, ThreeCountsDownToZeroThirtyFramesASecond) {
  kmhobiOpenCountDown(3);
  EXPECT_EQ(kmhobiIsCountDownOpen(), 1);
  EXPECT_FLOAT_EQ(kmhobiGetCountDownTime(), 3.0f);
  int frames = 0;
  for (int expected : {3, 2, 1}) {
    for (int f = 0; f < 30; f++, frames++) {
      hobiCountDownWinUpdate();
      EXPECT_EQ(kmhobiGetCountDownLeft(), f < 29 ? expected : expected - 1) << frames;
    }
  }
  EXPECT_EQ(frames, 90);
  EXPECT_EQ(kmhobiGetCountDownLeft(), 0);
  EXPECT_FLOAT_EQ(kmhobiGetCountDownTime(), 0.0f) << "0.0 from the moment 0 is shown";
  // The second in which 0 is shown ends the count at -1; the window stays until it is closed.
  for (int f = 0; f < 60; f++) hobiCountDownWinUpdate();
  EXPECT_EQ(kmhobiGetCountDownLeft(), 0);
  EXPECT_EQ(kmhobiIsCountDownOpen(), 1);
}

TEST_F(CountDownTest, TheTimeLeftCountsHundredthsWithinTheSecond) {
  kmhobiOpenCountDown(5);
  EXPECT_FLOAT_EQ(kmhobiGetCountDownTime(), 5.0f);
  hobiCountDownWinUpdate();  // the opening frame counts
  for (int f = 1; f < 15; f++) hobiCountDownWinUpdate();
  EXPECT_NEAR(kmhobiGetCountDownTime(), 4.5f, 0.001f);
  EXPECT_EQ(kmhobiGetCountDownLeft(), 5);
}

TEST_F(CountDownTest, StartValuesAreLimitedToZeroToTen) {
  struct Case {
    int seconds, left;
  } cases[] = {{12, 10}, {10, 10}, {0, 0}, {-4, 0}};
  for (const Case& c : cases) {
    kmhobiOpenCountDown(c.seconds);
    EXPECT_EQ(kmhobiGetCountDownLeft(), c.left) << c.seconds;
    if (c.left == 0) {
      EXPECT_FLOAT_EQ(kmhobiGetCountDownTime(), 0.0f) << "time-out at once";
    }
    kmhobiCloseCountDown();
    for (int i = 0; i < 3; i++) hobiCountDownWinUpdate();
  }
}

TEST_F(CountDownTest, AReopenIsIgnoredUntilTheCloseHasPassed) {
  kmhobiOpenCountDown(3);
  hobiCountDownWinUpdate();
  kmhobiCloseCountDown();
  kmhobiOpenCountDown(7);  // ignored: still open
  hobiCountDownWinUpdate();
  EXPECT_EQ(kmhobiIsCountDownOpen(), 1) << "closed this frame";
  kmhobiOpenCountDown(7);  // ignored: closing
  hobiCountDownWinUpdate();
  EXPECT_EQ(kmhobiIsCountDownOpen(), 0);
  kmhobiCloseCountDown();  // outside states 1 and 2: ignored
  kmhobiOpenCountDown(7);
  EXPECT_EQ(kmhobiGetCountDownLeft(), 7);
}

}  // namespace
