// The title screen on the sample disc: where the cursor starts, the logos shown once, the menu, the
// continue path with its crossword load results and dialogs, a cancelled load, and the title menu's
// picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/GoldenPicture.h"
#include "common/TempFiles.h"
#include "field/FieldFixture.h"
#include "game/field/qujSave.h"
#include "game/field/qujSeason.h"
#include "game/field/qujTitle.h"
#include "game/hobi/hobiDialog.h"
#include "game/state/qujCrossword.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoSaveData.h"
#include "gxo/GxoSystem.h"
#include "gxo/kmMain.h"
#include "platform/PlatformDisplay.h"
#include "platform/PlatformPad.h"
#include "platform/PlatformSavedata.h"

namespace {

namespace fs = std::filesystem;

class Title : public FieldFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    root_ = quj_test::TempPath(std::string("title_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    PlatformSavedataReset();
    PlatformSavedataSetRoot(root_);
  }
  void TearDown() override {
    PlatformSavedataReset();
    PlatformPadSetLive(0, 128, 128);
    FieldFixture::TearDown();
  }
  // Enters the title mode (as the program start does) and runs frames until the menu takes input.
  void EnterTitle(uint8_t logosShown = 1) {
    qujTitleState.launchFlag = logosShown;
    Reenter();
    RunUntil([] { return qujTitleState.phase == 1 && qujTitleState.state == 10; }, 600);
  }
  // Leaves for the blank mode and enters the title again. A request made between frames skips the
  // mode's exit hooks, so the mode left for starts nothing that an exit would end (the staff roll's
  // opening fade would hold the fade flag).
  void Reenter() {
    GxoSetMode(KM_MODE_BLANK);
    kmFrameLoopOnce();
    qujTitleState.phase = -1;
    GxoSetMode(KM_MODE_TITLE);
  }
  template <class F>
  int RunUntil(F done, int most = 200) {
    int frames = 0;
    while (!done() && frames < most) {
      kmFrameLoopOnce();
      frames++;
    }
    EXPECT_TRUE(done());
    return frames;
  }
  // A button pressed in the next frame.
  void Press(uint32_t button) {
    PlatformPadSetLive(button, 128, 128);
    kmFrameLoopOnce();
    PlatformPadSetLive(0, 128, 128);
    kmFrameLoopOnce();
  }
  void SaveGame() {
    qujSaveGame();
    RunUntil([] { return qujSaveIsBusy() == 0; });
    ASSERT_EQ(qujSaveGetResult(), GXO_UTIL_STAT_SUCCESS);
  }
  static void Put(const std::string& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    quj_test::WriteFile(path, bytes);
  }
  std::string root_;
};

TEST_F(Title, TheCursorStartsOnContinueOnlyWhenASaveExists) {
  EnterTitle();
  EXPECT_EQ(qujTitleState.cursor, 0);
  SaveGame();
  EnterTitle();
  EXPECT_EQ(qujTitleState.cursor, 1);
  // back from the staff roll: on the staff roll item, without the save check
  qujTitleState.launchArgCount = 1;
  EnterTitle();
  EXPECT_EQ(qujTitleState.cursor, 2);
}

TEST_F(Title, TheLogosAreShownTheFirstTimeOnly) {
  // three logos faded in (25 frames), held (60) and faded out (25), then the title faded in
  qujTitleState.launchFlag = 0;
  Reenter();
  const int first = RunUntil([] { return qujTitleState.phase == 1 && qujTitleState.state == 10; }, 600);
  EXPECT_GE(first, 3 * (25 + 60 + 25) + 25);
  EXPECT_EQ(qujTitleState.launchFlag, 1);
  Reenter();
  const int again = RunUntil([] { return qujTitleState.phase == 1 && qujTitleState.state == 10; }, 600);
  EXPECT_LT(again, 40);
}

TEST_F(Title, TheMenuMovesBothWaysAndIgnoresInputDuringAWipe) {
  EnterTitle();
  const int32_t moves[][2] = {
      {kSceCtrlRight, 1}, {kSceCtrlRight, 2}, {kSceCtrlRight, 0}, {kSceCtrlLeft, 2}, {kSceCtrlLeft, 1}};
  for (const auto& m : moves) {
    Press(uint32_t(m[0]));
    EXPECT_EQ(qujTitleState.cursor, m[1]);
  }
  kmStatusFlags |= KM_STATUS_FADE;
  Press(kSceCtrlRight);
  EXPECT_EQ(qujTitleState.cursor, 1);
  kmStatusFlags &= ~KM_STATUS_FADE;
}

TEST_F(Title, ACancelledLoadReturnsToTheMenuWithTheMusicAgain) {
  SaveGame();
  EnterTitle();
  ASSERT_EQ(qujTitleState.cursor, 1);
  ASSERT_EQ(qujMusicGetState(), QUJ_MUSIC_NONE);  // the music is off in these tests
  const int32_t money = kmwemGetPlayerMoney();
  kmwemSetPlayerMoney(money + 10);
  PlatformSavedataAnswerNext(1);
  Press(kSceCtrlCircle);
  RunUntil([] { return qujTitleState.state == 101; });
  RunUntil([] { return qujTitleState.state == 10; });
  EXPECT_EQ(kmwemGetPlayerMoney(), money + 10);
  EXPECT_EQ(qujSaveGetResult(), GXO_UTIL_STAT_CANCEL);
  // a save of the wrong size is refused the same way
  Put(root_ + "/ZQPV482130000/REVO.BIN", std::vector<uint8_t>(1000, 0x55));
  Press(kSceCtrlCircle);
  RunUntil([] { return qujTitleState.state == 101; });
  RunUntil([] { return qujTitleState.state == 10; });
  EXPECT_EQ(qujSaveGetResult(), -16);
  EXPECT_EQ(kmwemGetPlayerMoney(), money + 10);
}

// The state after the first crossword load (203) and after a retry (212), by the load's outcome.
TEST_F(Title, TheCrosswordLoadResultTable) {
  EnterTitle();
  const std::string file = root_ + "/ZQPV482130001/KMCW.BIN";
  qujCrossData good{};
  good.side = 5;
  std::vector<uint8_t> goodBytes(reinterpret_cast<uint8_t*>(&good), reinterpret_cast<uint8_t*>(&good) + sizeof good);
  struct Case {
    const char* what;
    int32_t answer;  // the dialog's record result (0: none)
    int bytes;       // the file: 0 none, 1 a good crossword, else that many bytes
    int32_t first, retry;
  } cases[] = {
      {"taken", 0, 1, 400, 400},
      {"refused by the store", 0, 100, 205, 205},
      {"no file", 0, 0, 400, 207},
      {"memory stick removed (-11)", int32_t(0x80110301), 1, 204, 204},
      {"no memory stick (-12)", int32_t(0x80110302), 1, 204, 204},
      {"broken (-16)", int32_t(0x80110306), 1, 205, 205},
      {"access error (-15)", int32_t(0x80110305), 1, 206, 206},
      {"another error", int32_t(0x80110300), 1, 206, 206},
  };
  for (const Case& c : cases) {
    for (int32_t start : {202, 211}) {
      SCOPED_TRACE(std::string(c.what) + (start == 202 ? " first" : " retry"));
      fs::remove(file);
      if (c.bytes == 1) Put(file, goodBytes);
      if (c.bytes > 1) Put(file, std::vector<uint8_t>(size_t(c.bytes), 2));
      if (c.answer) PlatformSavedataAnswerNext(c.answer);
      qujTitleState.state = start;
      RunUntil([start] { return qujTitleState.state != start && qujTitleState.state != start + 1; });
      EXPECT_EQ(qujTitleState.state, start == 202 ? c.first : c.retry);
      qujTitleState.state = 10;  // back to the menu for the next case
      kmFrameLoopOnce();
      if (hobiGetDialogStat() != HOBI_DIALOG_NONE) {
        kmhobiCloseDialog();
        RunUntil([] { return hobiGetDialogStat() == HOBI_DIALOG_NONE; });
      }
    }
  }
}

TEST_F(Title, AnsweringNoShowsTheAutoloadNoticeAndLoadsAgain) {
  EnterTitle();
  qujTitleState.state = 207;  // no crossword file on a retry
  RunUntil([] { return qujTitleState.state == 208 && hobiGetDialogStat() == HOBI_DIALOG_OPEN; });
  EXPECT_EQ(kmhobiGetDialog2Select(), 1);  // "no" preselected
  Press(kSceCtrlCircle);
  RunUntil([] { return qujTitleState.state == 210 && hobiGetDialogStat() == HOBI_DIALOG_OPEN; });
  Press(kSceCtrlCross);
  RunUntil([] { return qujTitleState.state == 207 && hobiGetDialogStat() == HOBI_DIALOG_NONE; });
  // "yes" enters the field on map 3
  RunUntil([] { return qujTitleState.state == 208 && hobiGetDialogStat() == HOBI_DIALOG_OPEN; });
  PlatformPadSetLive(kSceCtrlLeft, 128, 128);
  kmFrameLoopOnce();
  PlatformPadSetLive(0, 128, 128);
  kmFrameLoopOnce();
  ASSERT_EQ(kmhobiGetDialog2Select(), 0);
  Press(kSceCtrlCircle);
  RunUntil([] { return GxoGetMode() == KM_MODE_FIELD; }, 300);
  EXPECT_EQ(kmwemGetPlayerMapID(), 3);
}

TEST_F(Title, TheTitleMenuPicture) {
  EnterTitle();
  Press(kSceCtrlRight);  // the cursor on "continue"
  kmFrameLoopOnce();
  std::vector<uint32_t> pixels(480 * 272);
  ASSERT_TRUE(PlatformDisplayCopyShown(pixels.data()));
  quj_test::ExpectGoldenPicture(pixels.data(), 480, QUJ_SOURCE_DIR "/tests/field/golden/title-menu.png", "title-menu");
}

}  // namespace
