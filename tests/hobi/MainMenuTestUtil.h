// The main menu tests' frame: the window task and the menu task in the field mode, one frame at a time
// with the buttons pressed for that frame, the frame loop's clearing of the menu status after it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "HobiTestUtil.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayerItem.h"
#include "game/hobi/hobi2D.h"
#include "game/kmGame.h"
#include "game/menu/hobiMainMenu.h"
#include "game/state/qujCrossword.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/kmMain.h"

namespace hobi_test {

constexpr uint32_t kTriangle = QUJ_PAD_TRIANGLE, kCircle = QUJ_PAD_CIRCLE, kCross = QUJ_PAD_CROSS;

class MainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kmInstallGame();  // the window task's module lists
    Gxo2DExit();
    qujPadState = {};
    kmStatusFlags = 0;
    EnterMode(KM_MODE_FIELD);
    kmwemSetPlayerMapID(22);
    kmhobiClearCrossAnswer();  // the crossword starts unsolved, whatever an earlier test filled in
    hobiStringInit();
    hobi2DInit();
    hobiMainMenuStartUp();
    hobiMainMenuInit();
  }
  void TearDown() override {
    hobiMainMenuTerm();
    hobi2DTerm();
    Gxo2DExit();
    qujPadState = {};
    kmStatusFlags = 0;
  }
  // One frame: the window task, the menu task, then the frame loop's clearing of the menu status.
  static void Frame(uint32_t pressed = 0) {
    GxoFontClearBuffer(0);
    qujPadState.pressed[0] = pressed;
    hobi2DUpdate();
    hobiMainMenuUpdate();
    qujPlayerUpdateOutfit();  // the player task's outfit step
    qujPadState.pressed[0] = 0;
    if (GxoClearMenuStatusReq == 1) {
      GxoClearMenuStatusReq = 0;
      kmStatusFlags &= ~KM_STATUS_MENU;
    }
  }
  static void Frames(int n) {
    for (int i = 0; i < n; i++) Frame();
  }
  // Opens the menu and waits for its top list.
  static void OpenTop() {
    Frame(kTriangle);
    for (int i = 0; i < 10 && hobiMainMenuGetStep() != 1; i++) Frame();
    ASSERT_EQ(hobiMainMenuGetStep(), 1);
  }
  static std::vector<int32_t> Disabled(int32_t win) {
    int32_t rows[kHobiMenuWinRows];
    const int32_t n = hobiGetMenuWinDisabled(win, rows);
    return std::vector<int32_t>(rows, rows + (n > 0 ? n : 0));
  }
};

}  // namespace hobi_test
