// The debug controller driven with pad port 2 (and port 0 for the text overlay): the switch of debug
// mode, the pages and their cursors, and the switches of the miscellaneous page.
#include <gtest/gtest.h>

#include "game/field/qujDebug.h"
#include "game/field/qujPad.h"
#include "gxo/kmMain.h"

namespace {

class DebugMode : public ::testing::Test {
 protected:
  void SetUp() override {
    qujPadState = {};
    qujDebugStartUp();
    if (S().on) Press(QUJ_PAD_SELECT);  // debug mode off
    kmStatusFlags &= ~KM_STATUS_DEBUG;
  }
  void TearDown() override {
    if (S().on) Press(QUJ_PAD_SELECT);
    if (S().debugDisp) Press(0, QUJ_PAD_L | QUJ_PAD_R);
    qujPadState = {};
    kmStatusFlags &= ~KM_STATUS_DEBUG;
  }
  // One controller frame with these buttons pressed on port 2 (and on port 0), `held` held on port 2.
  static void Press(uint32_t port2, uint32_t port0 = 0, uint32_t held = 0) {
    qujPadState.pressed[2] = port2;
    qujPadState.held[2] = held | port2;
    qujPadState.pressed[0] = port0;
    qujDebugControl();
    qujPadState = {};
  }
  static const qujDebugState& S() { return *qujDebugGetState(); }
  // Turns pages with START until `page`.
  static void GoToPage(int32_t page) {
    for (int i = 0; i < 8 && S().page != page; i++) Press(QUJ_PAD_START);
    ASSERT_EQ(S().page, page);
  }
};

TEST_F(DebugMode, WithDebugModeOffNoPageKeyActs) {
  const int32_t page = S().page;
  Press(QUJ_PAD_START);
  Press(QUJ_PAD_DOWN);
  EXPECT_EQ(S().page, page);
  EXPECT_EQ(S().lightCursor, 0);
  Press(QUJ_PAD_SELECT);
  EXPECT_EQ(S().on, 1);
  Press(QUJ_PAD_START, 0, QUJ_PAD_L);  // START with L held turns no page
  EXPECT_EQ(S().page, page);
  Press(QUJ_PAD_START);
  EXPECT_EQ(S().page, (page + 1) % 8);
}

TEST_F(DebugMode, CursorsWrapOnTheirPages) {
  Press(QUJ_PAD_SELECT);
  struct Case {
    int32_t page, count;
    const int32_t qujDebugState::*cursor;
  };
  const Case cases[] = {
      {2, 16, &qujDebugState::lightCursor}, {3, 7, &qujDebugState::fogCursor}, {7, 6, &qujDebugState::iroiroCursor}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    GoToPage(c.page);
    ASSERT_EQ(S().*c.cursor, 0);
    Press(QUJ_PAD_UP);
    EXPECT_EQ(S().*c.cursor, c.count - 1);
    Press(QUJ_PAD_DOWN);
    EXPECT_EQ(S().*c.cursor, 0);
  }
}

TEST_F(DebugMode, TheTextOverlayTogglesOnlyWithLAndRInOneFrame) {
  Press(0, QUJ_PAD_L);
  Press(0, QUJ_PAD_R);
  EXPECT_EQ(S().debugDisp, 0);
  EXPECT_FALSE(kmStatusFlags & KM_STATUS_DEBUG);
  Press(0, QUJ_PAD_L | QUJ_PAD_R);
  EXPECT_EQ(S().debugDisp, 1);
  EXPECT_TRUE(kmStatusFlags & KM_STATUS_DEBUG);
  Press(0, QUJ_PAD_L | QUJ_PAD_R);
  EXPECT_EQ(S().debugDisp, 0);
  EXPECT_TRUE(kmStatusFlags & KM_STATUS_DEBUG) << "the status bit is not cleared here";
}

TEST_F(DebugMode, TheMiscellaneousPageTogglesTheCollisionSpheres) {
  Press(QUJ_PAD_SELECT);
  GoToPage(7);
  Press(QUJ_PAD_DOWN);  // line 1
  const uint8_t before = qujDebugIsCollisionDisp();
  Press(QUJ_PAD_TRIANGLE);
  EXPECT_EQ(qujDebugIsCollisionDisp(), before ^ 1);
  Press(QUJ_PAD_TRIANGLE);
  EXPECT_EQ(qujDebugIsCollisionDisp(), before);
}

}  // namespace
