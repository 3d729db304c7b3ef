// The input task: the game's button word, the arrow keys' repeat, the stick's dead zone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/field/qujPad.h"
#include "gxo/GxoPad.h"
#include "gxo/GxoSystem.h"
#include "platform/PlatformPad.h"

namespace {

// Feeds scripted pad input through GxoReadPad and then qujPadTaskFrame, one pair of calls per
// frame, and checks the words left in the global qujPadState. Tests that loop over cases call
// SetUp again before each script, so no held button or repeat delay carries over.
class Pad : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformPadReset();
    GxoPadStartUp();
    GxoSetUtilType(0);
    qujPadState = QUJPADSTATE{};
  }
  void TearDown() override { PlatformPadReset(); }
  void Script(const char* text) {
    std::string error;
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(PlatformPadParseScript(text, &error)) << error;
  }
  // Runs the frames and gives the frames in which the bit was set in the port-0 word.
  static std::vector<int> Frames(int count, uint32_t QUJPADSTATE::*, uint32_t bit, const uint32_t* word) {
    std::vector<int> out;
    // Frames count from 1, as in the scripts. The word comes by pointer because it is read again
    // after each frame.
    for (int f = 1; f <= count; f++) {
      GxoReadPad();
      qujPadTaskFrame();
      if (*word & bit) out.push_back(f);
    }
    return out;
  }
};

TEST_F(Pad, HeldDirectionRepeatsAfterTenFramesEverySecondFrame) {
  // the arrow key, and the same direction pushed with the stick (no newly pressed bit: frame 1 by the
  // count of 0, then one frame later than the key)
  struct Case {
    const char* script;
    // The key's first repeat comes at 1 + 10 = 11, then every second frame.
    std::vector<int> pressed;
  } cases[] = {
      {"1-20 up\n", {1, 11, 13, 15, 17, 19}},
      {"1-20 stick:128,0\n", {1, 12, 14, 16, 18, 20}},
  };
  for (const Case& c : cases) {
    SetUp();
    Script(c.script);
    EXPECT_EQ(Frames(20, nullptr, QUJ_PAD_UP, &qujPadState.pressed[0]), c.pressed) << c.script;
  }
}

TEST_F(Pad, ANewButtonRestartsTheDelayAndLAndRRepeatOnlyInTheRepeatWord) {
  Script("1-30 up\n5 up tap:circle\n");
  // Circle in frame 5 restarts the delay, so up repeats at 5 + 10 = 15 instead of 11.
  EXPECT_EQ(Frames(20, nullptr, QUJ_PAD_UP, &qujPadState.pressed[0]), (std::vector<int>{1, 15, 17, 19}));
  SetUp();
  Script("1-14 l\n");
  std::vector<int> pressed, repeat;
  // One run has to record both words, since calling Frames twice would advance the script twice.
  for (int f = 1; f <= 14; f++) {
    GxoReadPad();
    qujPadTaskFrame();
    if (qujPadState.pressed[0] & QUJ_PAD_L) pressed.push_back(f);
    if (qujPadState.repeat[0] & QUJ_PAD_L) repeat.push_back(f);
    EXPECT_TRUE(qujPadState.held[0] & QUJ_PAD_L);
  }
  EXPECT_EQ(pressed, (std::vector<int>{1}));
  EXPECT_EQ(repeat, (std::vector<int>{1, 11, 13}));
}

TEST_F(Pad, TheStickReadsCentredInsideTheDeadZone) {
  struct Case {
    int raw;
    int read;
  } cases[] = {{97, 128}, {159, 128}, {128, 128}, {96, 96}, {160, 160}, {0, 0}, {255, 255}};
  for (const Case& c : cases) {
    SetUp();
    const std::string line = "1 stick:" + std::to_string(c.raw) + "," + std::to_string(c.raw) + "\n";
    Script(line.c_str());
    GxoReadPad();
    qujPadTaskFrame();
    // All three words carry the stick position.
    for (uint32_t word : {qujPadState.held[0], qujPadState.pressed[0], qujPadState.repeat[0]}) {
      EXPECT_EQ(qujPadStickX(word), c.read) << c.raw;
      EXPECT_EQ(qujPadStickY(word), c.read) << c.raw;
    }
  }
}

TEST_F(Pad, ButtonsAreRemappedAndTheOtherPortsStayEmpty) {
  Script("1 circle cross square triangle select start l r left\n");
  GxoReadPad();
  qujPadTaskFrame();
  // The mask drops the stick's bits, which are not zero even at rest.
  EXPECT_EQ(qujPadState.held[0] & QUJ_PAD_BUTTONS,
            uint32_t(QUJ_PAD_CIRCLE | QUJ_PAD_CROSS | QUJ_PAD_SQUARE | QUJ_PAD_TRIANGLE | QUJ_PAD_SELECT |
                     QUJ_PAD_START | QUJ_PAD_L | QUJ_PAD_R | QUJ_PAD_LEFT));
  EXPECT_EQ(qujPadState.held[0] & 0xf000u, 0u);
  for (int port = 1; port < QUJ_PAD_PORTS; port++) EXPECT_EQ(qujPadState.held[port] & QUJ_PAD_BUTTONS, 0u);
}

}  // namespace
