// The main menu in the player's room on the running game: triangle opens the room list; circle at the
// bed sleeps, at the wardrobe crosses into the pose mode and back, and at the PC opens its list, whose
// home page entry (the terms accepted once before) saves the game and then replaces the program by the
// browser-mode one (the load-and-execute recorded here instead of run).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FieldFixture.h"
#include "common/TempFiles.h"
#include "game/field/qujPlayer.h"
#include "game/field/qujPlayerTravel.h"
#include "game/field/qujSave.h"
#include "game/hobi/hobi2D.h"
#include "game/menu/hobiMainMenu.h"
#include "game/menu/hobiMenuNetwork.h"
#include "game/state/hobiSmallData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoTask.h"
#include "gxo/kmMain.h"
#include "platform/PlatformModule.h"
#include "platform/PlatformSavedata.h"

namespace {

void RecordLoadExec(const char* path, const std::vector<std::string>& args) {
  std::fprintf(stderr, "load-exec %s with %zu arguments\n", path, args.size());
}

class RoomMenu : public FieldFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    root_ = quj_test::TempPath("room_pc");
    std::filesystem::remove_all(root_);
    PlatformSavedataReset();
    PlatformSavedataSetRoot(root_);
    Stand(5, 2, -90.0f);  // at the desk, facing it
    ASSERT_EQ(qujPlayerGetDir8(), 2);
  }
  void Stand(int32_t x, int32_t z, float degrees) {
    EnterAfterTheWipe(99, x, z);
    qujPlayerSetRotY(degrees * 3.14159265f / 180.0f);
  }
  void TearDown() override {
    PlatformSavedataReset();
    FieldFixture::TearDown();
  }
  template <class F>
  static bool Until(F done, int most = 200) {
    for (int i = 0; i < most && !done(); i++) kmFrameLoopOnce();
    return done();
  }
  // Circle at the PC and on its first entry.
  static void HomePage() {
    Tap("circle");
    kmFrameLoopOnce();
    ASSERT_EQ(hobiMainMenuGetMode(), MAINMENU_ROOM);
    ASSERT_TRUE(Until([] { return hobiMenuNetworkGetView().list >= 0; }));
    kmFrameLoopOnce();
    Tap("circle");
    kmFrameLoopOnce();
  }
  std::string root_;
};

TEST_F(RoomMenu, TheHomePageSavesAndStartsTheBrowserProgram) {
  kmhobiSetBrowserCOU(1);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        PlatformSetLoadExecRecorder(RecordLoadExec);
        HomePage();
        Until([] { return false; }, 400);  // the save, then the launch, which ends the program
        std::fprintf(stderr, "still running\n");
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "load-exec disc0:/PSP_GAME/USRDIR/netquj.psp.prx with 0 arguments");
  EXPECT_TRUE(std::filesystem::exists(root_ + "/ZQPV482130000/REVO.BIN"));  // saved before the launch
}

// The save that the launch waits for is written; a save the player cancels launches nothing and
// gives the field back.
TEST_F(RoomMenu, ACancelledSaveLeavesThePcWithoutLaunching) {
  kmhobiSetBrowserCOU(1);
  PlatformSetLoadExecRecorder(RecordLoadExec);
  PlatformSavedataAnswerNext(kSceUtilityResultCancelled);
  HomePage();
  ASSERT_TRUE(Until([] { return hobiMainMenuGetMode() == MAINMENU_CLOSED; }, 400));
  EXPECT_NE(qujSaveGetResult(), 1);
  EXPECT_EQ(kmStatusFlags & KM_STATUS_MENU, 0u);
  PlatformSetLoadExecRecorder(nullptr);
}

TEST_F(RoomMenu, TriangleOpensTheRoomListAndTheBedSleeps) {
  Tap("triangle");
  ASSERT_TRUE(Until([] { return hobiMainMenuGetTopWin() >= 0; }));
  EXPECT_EQ(hobiMainMenuGetMode(), MAINMENU_ROOM);
  EXPECT_EQ(hobiGetMenuWinRows(hobiMainMenuGetTopWin()), 9);
  Tap("cross");
  ASSERT_TRUE(Until([] { return hobiMainMenuGetMode() == MAINMENU_CLOSED && !(kmStatusFlags & KM_STATUS_MENU); }));
  // the bed takes only the facings 0, 1 and 7
  Stand(2, 2, 90.0f);
  ASSERT_NE(qujPlayerGetDir8(), 0);
  Tap("circle");
  Until([] { return false; }, 3);
  EXPECT_EQ(qujPlayerGetTravelState()->sleeping, 0);
  Stand(2, 2, -180.0f);
  ASSERT_EQ(qujPlayerGetDir8(), 0);
  Tap("circle");
  ASSERT_TRUE(Until([] { return qujPlayerGetTravelState()->sleeping != 0; }, 5));
  EXPECT_EQ(hobiMainMenuGetMode(), MAINMENU_CLOSED);
}

TEST_F(RoomMenu, TheWardrobeGoesIntoThePoseModeAndBackToCellOneOne) {
  Stand(0, 1, 0.0f);
  Tap("circle");
  ASSERT_TRUE(Until([] {
    return GxoGetMode() == KM_MODE_FIELD_POSE && hobiGetLastMenuWin() >= 0 &&
           hobiGetMenuWinRows(hobiGetLastMenuWin()) == 2;
  }));
  Until([] { return false; }, 3);
  Tap("cross");
  ASSERT_TRUE(Until([] { return GxoGetMode() == KM_MODE_FIELD && !(kmStatusFlags & KM_STATUS_FADE); }, 300));
  EXPECT_EQ(kmwemGetPlayerGridX(), 1);
  EXPECT_EQ(kmwemGetPlayerGridZ(), 1);
  EXPECT_NEAR(qujPlayerGetRotY() * 180.0f / 3.14159265f, 90.0f, 0.5f);
  EXPECT_EQ(kmStatusFlags & KM_STATUS_MENU, 0u);
}

}  // namespace
