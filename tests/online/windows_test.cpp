// The online task's two windows: the download window's bar and icon, and the browser keypad's cursor,
// keys and closing.
#include <gtest/gtest.h>

#include "game/comm/hobiBrowserKeyboard.h"
#include "game/comm/hobiDownloadWin.h"
#include "hobi/HobiTestUtil.h"

namespace {

using OnlineDownloadWindow = hobi_test::WindowTaskTest;

TEST_F(OnlineDownloadWindow, TheBarAndTheIconFollowTheProgress) {
  hobiOpenDownloadGauge(HOBI_DOWNLOAD_WIN_LARGE, 0.0f);
  ASSERT_EQ(hobiGetDownloadWinState(), HOBI_DOWNLOAD_WIN_OPEN);
  const int32_t bar = hobiGetDownloadWinBar();
  ASSERT_GE(bar, 0);
  struct Case {
    float percent;
    int32_t icon;
    float width;
  } cases[] = {
      {55.0f, 5, 136.4f},  // 55 < 66
      {0.0f, 0, 0.0f},      {10.99f, 0, 248.0f * 0.1099f}, {11.0f, 1, 27.28f},
      {98.9f, 8, 245.272f}, {99.5f, 8, 246.76f},  // from 99 below 100 the icon stays
      {100.0f, 9, 248.0f},  {150.0f, 9, 248.0f},           {-5.0f, 0, 0.0f},
  };
  for (const Case& c : cases) {
    hobiSetDownloadGauge(c.percent);
    EXPECT_EQ(hobiGetDownloadWinIconStep(), c.icon) << c.percent;
    EXPECT_NEAR(Gxo2DGetSpriteW(bar), c.width, 0.001f) << c.percent;
  }
  // A second open is ignored while the window is open; closing frees it on the next update.
  hobiOpenDownloadGauge(HOBI_DOWNLOAD_WIN_SMALL, 50.0f);
  EXPECT_EQ(hobiGetDownloadWinBar(), bar);
  hobiCloseDownloadGauge();
  EXPECT_EQ(hobiGetDownloadWinState(), HOBI_DOWNLOAD_WIN_CLOSING);
  hobi_test::UpdateFrame(hobiDownloadWinUpdate);
  EXPECT_EQ(hobiGetDownloadWinState(), HOBI_DOWNLOAD_WIN_CLOSED);
  EXPECT_EQ(hobiGetDownloadWinBar(), -1);
  EXPECT_FALSE(Gxo2DGetSpriteDisp(bar));
  // The small form's bar is 120 wide.
  hobiOpenDownloadGauge(HOBI_DOWNLOAD_WIN_SMALL, 50.0f);
  EXPECT_FLOAT_EQ(Gxo2DGetSpriteW(hobiGetDownloadWinBar()), 60.0f);
  EXPECT_EQ(Gxo2DGetSpriteX(hobiGetDownloadWinBar()), 317.0f + 22.0f);
  hobiCloseDownloadGauge();
  hobi_test::UpdateFrame(hobiDownloadWinUpdate);
}

class OnlineKeypad : public hobi_test::WindowTaskTest {
 protected:
  static void Press(uint32_t buttons) { hobi_test::UpdateFrame(hobiBrowserKeyboardUpdate, buttons); }
  static void Cursor(int32_t column, int32_t row) {
    int32_t c = -1, r = -1;
    hobiBrowserKeypadCursor(&c, &r);
    EXPECT_EQ(c, column);
    EXPECT_EQ(r, row);
  }
  // The digit key pressed: the cursor taken to the top left, then to the key.
  static void Type(int32_t d) {
    for (int i = 0; i < 4; i++) Press(QUJ_PAD_LEFT);
    Press(QUJ_PAD_UP);
    for (int i = 0; i < d % 5; i++) Press(QUJ_PAD_RIGHT);
    if (d >= 5) Press(QUJ_PAD_DOWN);
    Press(QUJ_PAD_CIRCLE);
    EXPECT_EQ(hobiBrowserKeypadResult(), HOBI_BROWSER_KEYPAD_NONE);
  }
};

TEST_F(OnlineKeypad, DigitsFillFourPlacesAndTheFifthReplacesTheLast) {
  hobiBrowserKeypadOpen(2, 0, 100.0f, 50.0f);
  ASSERT_EQ(hobiBrowserKeypadState(), HOBI_BROWSER_KEYPAD_OPEN);
  Type(0);
  Type(7);
  EXPECT_EQ(hobiBrowserKeypadValue(), 7);  // 0 then 7 gives 7
  Type(1);
  Type(2);
  Type(3);
  EXPECT_EQ(hobiBrowserKeypadValue(), 7123);
  Type(5);
  EXPECT_EQ(hobiBrowserKeypadValue(), 7125);
}

TEST_F(OnlineKeypad, TheTypedExampleAndTheWideKeys) {
  hobiBrowserKeypadOpen(9, 12345, 100.0f, 50.0f);  // field and value clamped
  EXPECT_EQ(hobiBrowserKeypadValue(), 9999);
  hobiBrowserKeypadClose();
  Press(0);
  Press(0);
  EXPECT_EQ(hobiBrowserKeypadState(), HOBI_BROWSER_KEYPAD_CLOSED);
  hobiBrowserKeypadOpen(1, 0, 100.0f, 50.0f);
  for (int d = 1; d <= 5; d++) Type(d);
  EXPECT_EQ(hobiBrowserKeypadValue(), 1235);
  // The wide keys: down from column 3 reaches cancel, down again enter, left stays on enter.
  Press(QUJ_PAD_UP);
  Press(QUJ_PAD_RIGHT | QUJ_PAD_RIGHT);
  Cursor(1, 0);
  for (int i = 0; i < 2; i++) Press(QUJ_PAD_RIGHT);
  Cursor(3, 0);
  Press(QUJ_PAD_DOWN);
  Press(QUJ_PAD_DOWN);
  Cursor(1, 2);
  Press(QUJ_PAD_CIRCLE);
  EXPECT_EQ(hobiBrowserKeypadResult(), HOBI_BROWSER_KEYPAD_CANCEL);
  Press(QUJ_PAD_DOWN);
  Press(QUJ_PAD_LEFT);
  Cursor(1, 3);
  Press(QUJ_PAD_CIRCLE);
  EXPECT_EQ(hobiBrowserKeypadResult(), HOBI_BROWSER_KEYPAD_ENTER);
  Press(QUJ_PAD_UP);
  Press(QUJ_PAD_UP);
  Cursor(4, 1);  // from cancel up to the last digit column
  // Delete: from the delete key, down stays in its row (enter sits under cancel only).
  Press(QUJ_PAD_DOWN);
  Press(QUJ_PAD_LEFT);
  Press(QUJ_PAD_DOWN);
  Cursor(0, 2);
  Press(QUJ_PAD_CIRCLE);
  EXPECT_EQ(hobiBrowserKeypadResult(), HOBI_BROWSER_KEYPAD_DELETE);
  EXPECT_EQ(hobiBrowserKeypadValue(), 123);
  for (int i = 0; i < 3; i++) Press(QUJ_PAD_CIRCLE);
  EXPECT_EQ(hobiBrowserKeypadValue(), 0);  // delete on one digit gives 0, and 0 stays 0
}

TEST_F(OnlineKeypad, ClosingTakesTwoUpdatesAndIgnoresAnOpen) {
  hobiBrowserKeypadOpen(3, 42, 100.0f, 50.0f);
  hobiBrowserKeypadClose();
  hobiBrowserKeypadOpen(4, 7, 0.0f, 0.0f);  // still closing: ignored
  EXPECT_EQ(hobiBrowserKeypadValue(), 42);
  Press(0);
  EXPECT_EQ(hobiBrowserKeypadState(), HOBI_BROWSER_KEYPAD_JUST_CLOSED);
  hobiBrowserKeypadOpen(4, 7, 0.0f, 0.0f);
  EXPECT_EQ(hobiBrowserKeypadValue(), 42);
  Press(0);
  EXPECT_EQ(hobiBrowserKeypadState(), HOBI_BROWSER_KEYPAD_CLOSED);
  hobiBrowserKeypadOpen(4, 7, 0.0f, 0.0f);
  EXPECT_EQ(hobiBrowserKeypadValue(), 7);
  hobiBrowserKeypadClose();
  Press(0);
  Press(0);
}

}  // namespace
