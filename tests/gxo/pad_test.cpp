/*
 * Drives the pad reader with scripted input and checks the hold, trigger, repeat, release and
 * analog values it gives. Each test parses a script whose lines name frames, then calls GxoReadPad
 * once per frame, so the count of reads decides which script line applies. The reader, the
 * selected slot and the dialog type are state shared by the whole program, which is why the
 * fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxo/GxoDialog.h"
#include "gxo/GxoPad.h"
#include "gxo/GxoSystem.h"
#include "platform/PlatformPad.h"

namespace {

class PadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformPadReset();
    GxoPadStartUp();
    GxoSetUtilType(0);
  }
  void TearDown() override {
    GxoSetUtilType(0);
    PlatformPadReset();
  }
  // A parse failure leaves only this helper, as ASSERT does; the calling test runs on and fails
  // too.
  void Script(const char* text) {
    std::string error;
    ASSERT_TRUE(PlatformPadParseScript(text, &error)) << error;
  }
};

// The first repeat comes seven reads after the press, the next eight later: 1, 8, 16. Read 18 is
// needed because the release shows on the read after the last held frame, 17.
TEST_F(PadTest, HeldButtonRepeatsOnItsFirstFrameAndEveryEighth) {
  Script("1-17 circle\n");
  std::vector<int> repeats, triggers;
  for (int frame = 1; frame <= 18; frame++) {
    GxoReadPad();
    if (GxoGetPadRepeat(0) & kSceCtrlCircle) repeats.push_back(frame);
    if (GxoGetPadTrigger(0) & kSceCtrlCircle) triggers.push_back(frame);
    if (frame <= 17) {
      EXPECT_TRUE(GxoGetPadHold(0) & kSceCtrlCircle);
    }
  }
  EXPECT_EQ(repeats, (std::vector<int>{1, 8, 16}));
  EXPECT_EQ(triggers, (std::vector<int>{1}));
  EXPECT_EQ(GxoGetPadRelease(0), kSceCtrlCircle);  // frame 18
  EXPECT_EQ(GxoGetPadHold(0), 0u);
}

// Read 1 is empty; read 2 reports press and release together while hold stays 0.
TEST_F(PadTest, PressAndReleaseWithinOneFrame) {
  Script("2 tap:cross\n");
  GxoReadPad();
  GxoReadPad();
  EXPECT_EQ(GxoGetPadTrigger(0), kSceCtrlCross);
  EXPECT_EQ(GxoGetPadRepeat(0), kSceCtrlCross);
  EXPECT_EQ(GxoGetPadRelease(0), kSceCtrlCross);
  EXPECT_EQ(GxoGetPadHold(0), 0u);
  GxoReadPad();
  EXPECT_EQ(GxoGetPadTrigger(0) | GxoGetPadRelease(0), 0u);
}

TEST_F(PadTest, StickThresholds) {
  struct Case {
    int x, y;
    uint32_t bits;
  };
  // 32 and 224 still count as centred; 31 and 225 are the first values that set a direction.
  const Case cases[] = {
      {128, 128, 0},
      {32, 224, 0},
      {31, 225, kGxoPadStickLeft | kGxoPadStickDown},
      {225, 31, kGxoPadStickRight | kGxoPadStickUp},
      {0, 255, kGxoPadStickLeft | kGxoPadStickDown},
  };
  std::string text;
  int frame = 1;
  for (const Case& c : cases)
    text += std::to_string(frame++) + " stick:" + std::to_string(c.x) + "," + std::to_string(c.y) + "\n";
  Script(text.c_str());
  for (const Case& c : cases) {
    GxoReadPad();
    EXPECT_EQ(GxoGetPadHold(0), c.bits) << c.x << "," << c.y;
    EXPECT_EQ(GxoGetPadTrigger(0), 0u);  // a stick direction is never newly pressed
    EXPECT_EQ(GxoGetPadAnalog(0, 1), c.x);
    EXPECT_EQ(GxoGetPadAnalog(0, 2), c.y);
  }
}

TEST_F(PadTest, NoButtonsWhileASystemDialogIsActive) {
  Script("1-4 circle stick:10,128\n3 circle cross stick:10,128\n");
  GxoReadPad();
  EXPECT_EQ(GxoGetPadTrigger(0), kSceCtrlCircle);
  GxoSetUtilType(2);
  GxoReadPad();
  GxoReadPad();  // cross made while the dialog runs
  for (int slot = 0; slot < 4; slot++) {
    EXPECT_EQ(GxoGetPadHold(slot) | GxoGetPadTrigger(slot) | GxoGetPadRepeat(slot) | GxoGetPadRelease(slot), 0u);
  }
  GxoSetUtilType(0);
  // Frame 4: circle was already down in frame 3, so it gives no trigger, while cross, down only in
  // frame 3, gives a release. Reads under the dialog therefore still record the buttons.
  GxoReadPad();
  // the first frame after: only what changed since the previous read
  EXPECT_EQ(GxoGetPadHold(0), kSceCtrlCircle | kGxoPadStickLeft);
  EXPECT_EQ(GxoGetPadTrigger(0), 0u);
  EXPECT_EQ(GxoGetPadRelease(0), kSceCtrlCross);
}

TEST_F(PadTest, SlotsAndOutOfRangeQueries) {
  Script("1-3 square\n");
  EXPECT_EQ(GxoSetPadSlot(4), -1);
  EXPECT_EQ(GxoSetPadSlot(1), 1);
  GxoReadPad();
  EXPECT_EQ(GxoGetPadHold(1), kSceCtrlSquare);
  EXPECT_EQ(GxoGetPadHold(0), 0u);
  EXPECT_EQ(GxoGetPadHold(4), 0u);
  EXPECT_EQ(GxoGetPadTrigger(-1), 0u);
  // Slots run from 0 to 3; a bad slot or axis reads as 127, near the stick's centre, not 0, which
  // would be full left or up.
  EXPECT_EQ(GxoGetPadAnalog(4, 1), 127);
  EXPECT_EQ(GxoGetPadAnalog(0, 3), 127);
  GxoPadInit();  // mode entry selects slot 0 again
  GxoReadPad();
  EXPECT_EQ(GxoGetPadHold(0), kSceCtrlSquare);
  EXPECT_EQ(GxoGetPadHold(1), kSceCtrlSquare);  // other slots keep their last values
  GxoClearPad();
  EXPECT_EQ(GxoGetPadHold(1), 0u);
}

}  // namespace
