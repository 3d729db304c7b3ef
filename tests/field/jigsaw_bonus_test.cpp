// The bonus jigsaw from the bonus save file KMBJ.BIN through the savedata stand-in: an expired file
// shows the expiry dialog and the window ends when it closes; a new identifier lays the bonus puzzle
// out afresh and keeps the identifier, the same one keeps the player's arrangement; a picture size
// that does not fit the record is refused like a failed load; no file ends the window silently.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "common/PictureSamples.h"
#include "common/TempFiles.h"
#include "field/FieldFixture.h"
#include "game/field/qujSave.h"
#include "game/hobi/hobiDialog.h"
#include "game/menu/hobiJigsawWin.h"
#include "game/state/voraBrowserData.h"
#include "game/state/voraJigsawData.h"
#include "game/state/wemBonusJigsaw.h"
#include "game/state/wemGameData.h"
#include "gxo/kmMain.h"
#include "platform/PlatformSavedata.h"

namespace {

namespace fs = std::filesystem;

class BonusJigsaw : public FieldFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    root_ = quj_test::TempPath(std::string("bonus_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    PlatformSavedataReset();
    PlatformSavedataSetRoot(root_);
    EnterField(22, 1);
    kmwemSetGameTime(2006, 5, 1, 12, 0, 0);
    kmwemUpdateGameTime();
    kmvoraClearBonusJigsawID();
  }
  void TearDown() override {
    PlatformSavedataReset();
    fs::remove_all(root_);
    kmwemResetGameTimeOffset();
    FieldFixture::TearDown();
  }
  // A bonus file: identifier, expiry date and a picture of `size` bytes (the real size when 0).
  void PutBonus(const char* id, int32_t year, int32_t month, int32_t day, uint32_t size = 0) {
    std::vector<uint8_t> record(WEM_BONUS_JIGSAW_SIZE);
    picwrite::GimOptions o;
    o.layout = picwrite::Layout::kT8;
    const std::vector<uint8_t> gim = samples::Gim({samples::Pattern(240, 192, 16)}, o);
    ASSERT_FALSE(gim.empty());
    ASSERT_LE(gim.size(), size_t(71680));
    const uint32_t stored = size ? size : uint32_t(gim.size());
    std::memcpy(record.data(), &stored, 4);
    std::memcpy(record.data() + 80, id, 8);
    std::memcpy(record.data() + 144, gim.data(), gim.size());
    const int32_t date[3] = {year, month, day};
    std::memcpy(record.data() + 71824, date, sizeof date);
    fs::create_directories(root_ + "/ZQPV482130002");
    quj_test::WriteFile(root_ + "/ZQPV482130002/KMBJ.BIN", record);
  }
  // Frames until the window is in play or has ended; its state then.
  int32_t OpenBonus() {
    voraJigsawOpen(kVoraJigsawBonus);
    for (int i = 0; i < 120; i++) {
      kmFrameLoopOnce();
      const int32_t s = voraJigsawGetView().state;
      if (s == VORA_JIGSAW_PLAY || s == VORA_JIGSAW_EXPIRED_WAIT || !voraJigsawIsActive()) return s;
    }
    return voraJigsawGetView().state;
  }
  void CloseWindow() {
    Tap("cross");
    for (int i = 0; i < 30 && voraJigsawIsActive(); i++) kmFrameLoopOnce();
    EXPECT_EQ(voraJigsawIsActive(), 0);
  }
  static std::vector<int32_t> Layout() {
    std::vector<int32_t> cells;
    for (int32_t r = 0; r < 4; r++)
      for (int32_t c = 0; c < 6; c++) cells.push_back(kmvoraGetBonusJigsawBoard(c, r));
    return cells;
  }
  std::string root_;
};

// The game clock stands at 2006-05-01.
TEST_F(BonusJigsaw, ANewIdentifierShufflesAndTheSameOneKeepsTheArrangement) {
  voraJigsawSetSolved(kVoraJigsawBonus);
  PutBonus("bonus-01", 2006, 5, 1);  // the expiry day itself is still valid
  ASSERT_EQ(OpenBonus(), VORA_JIGSAW_PLAY);
  EXPECT_EQ(kmvoraIsBonusJigsawID(reinterpret_cast<const uint8_t*>("bonus-01")), 1);
  EXPECT_EQ(voraJigsawIsSolved(kVoraJigsawBonus), 0);
  EXPECT_EQ(voraJigsawGetView().line, 1);
  CloseWindow();
  // The player's arrangement stays with the same file.
  kmvoraSetBonusJigsawBoard(5, 3, kmvoraGetBonusJigsawBoard(0, 0));
  kmvoraSetBonusJigsawBoard(0, 0, -1);
  const std::vector<int32_t> moved = Layout();
  ASSERT_EQ(OpenBonus(), VORA_JIGSAW_PLAY);
  EXPECT_EQ(Layout(), moved);
  CloseWindow();
  // Another identifier lays it out afresh.
  PutBonus("bonus-09", 2006, 6, 1);
  ASSERT_EQ(OpenBonus(), VORA_JIGSAW_PLAY);
  EXPECT_NE(Layout(), moved);
  EXPECT_EQ(kmvoraIsBonusJigsawID(reinterpret_cast<const uint8_t*>("bonus-09")), 1);
  CloseWindow();
}

TEST_F(BonusJigsaw, AnExpiredFileShowsTheDialogAndLeavesTheLayout) {
  voraJigsawSetSolved(kVoraJigsawBonus);
  PutBonus("bonus-02", 2006, 4, 30);
  ASSERT_EQ(OpenBonus(), VORA_JIGSAW_EXPIRED_WAIT);
  EXPECT_NE(kmhobiGetDialog1Stat(), 0);
  EXPECT_EQ(voraJigsawIsSolved(kVoraJigsawBonus), 1);
  EXPECT_EQ(kmvoraIsBonusJigsawID(reinterpret_cast<const uint8_t*>("bonus-02")), 0);
  for (int i = 0; i < 120 && voraJigsawIsActive(); i++) {
    if (i % 10 == 5) Tap("cross");  // the dialog of kind 0 closes with cross
    kmFrameLoopOnce();
  }
  EXPECT_EQ(voraJigsawIsActive(), 0);
}

TEST_F(BonusJigsaw, APictureThatDoesNotFitOrNoFileEndsTheWindow) {
  voraJigsawSetSolved(kVoraJigsawBonus);
  PutBonus("bonus-03", 2007, 1, 1, 71681);
  EXPECT_EQ(OpenBonus(), VORA_JIGSAW_IDLE);
  EXPECT_EQ(voraJigsawIsActive(), 0);
  EXPECT_EQ(voraJigsawIsSolved(kVoraJigsawBonus), 1);
  EXPECT_EQ(kmvoraIsBonusJigsawID(reinterpret_cast<const uint8_t*>("bonus-03")), 0);
  fs::remove_all(root_ + "/ZQPV482130002");
  EXPECT_EQ(OpenBonus(), VORA_JIGSAW_IDLE);
  EXPECT_EQ(voraJigsawIsActive(), 0);
}

}  // namespace
