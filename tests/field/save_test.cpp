// The save files and the save task on the sample disc, through the savedata dialog over a scratch
// save folder: the layout of REVO.BIN, loads taken, cancelled, refused for their size or for a start
// the dialog refused, a save that meets a full disk, the crossword file, the wiped request machine.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/TempFiles.h"
#include "field/FieldFixture.h"
#include "game/field/qujSave.h"
#include "game/field/qujScreenFx.h"
#include "game/kmGame.h"
#include "game/state/hobiSmallData.h"
#include "game/state/qujCrossword.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoSaveData.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoSystem.h"
#include "gxo/kmMain.h"
#include "platform/PlatformSavedata.h"

namespace {

namespace fs = std::filesystem;

class SaveTask : public FieldFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    root_ = quj_test::TempPath(std::string("save_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    PlatformSavedataReset();
    PlatformSavedataSetRoot(root_);
    EnterField(22, 1);
  }
  void TearDown() override {
    PlatformSavedataReset();
    FieldFixture::TearDown();
  }
  static void Put(const std::string& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    quj_test::WriteFile(path, bytes);
  }
  std::string GameFile() const { return root_ + "/ZQPV482130000/REVO.BIN"; }
  std::string CrossFile() const { return root_ + "/ZQPV482130001/KMCW.BIN"; }
  // Frames until the condition holds (at most 120); the frames it took.
  template <class F>
  int RunUntil(F done) {
    int frames = 0;
    while (!done() && frames < 120) {
      kmFrameLoopOnce();
      frames++;
    }
    EXPECT_TRUE(done());
    return frames;
  }
  int32_t SaveNow() {
    qujSaveGame();
    RunUntil([] { return qujSaveIsBusy() == 0; });
    return qujSaveGetResult();
  }
  int32_t LoadNow() {
    qujLoadGame();
    RunUntil([] { return qujIsGameLoading() == 0; });
    return qujSaveGetResult();
  }
  std::string root_;
};

TEST(SaveTable, RowsPackTheGameFileInTheirOrder) {
  kmInstallGame();  // some getters do the game state's bookkeeping
  struct Row {
    const char* name;
    int32_t offset;
  };
  // a few rows at the offsets the file format fixes, among them the odd ones
  const Row rows[] = {{"tezfielditem", 0},         {"tezplayerinfo", 248},         {"vorapsydata", 21486},
                      {"voranpc", 83326},          {"wemplayerdata", 147958},      {"hobicwsavedata", 152838},
                      {"hobincbsavedata", 204906}, {"hobibldhtnsavedata", 226572}, {"hobidummydata", 226574}};
  int32_t offset = 0, count = 0;
  for (const kmSaveBlock* row = kmSaveBlockTable; row->name[0] != 0; ++row, ++count) {
    for (const Row& r : rows)
      if (std::strcmp(r.name, row->name) == 0) {
        EXPECT_EQ(offset, r.offset) << r.name;
      }
    int32_t size = -1;
    row->get(&size);
    EXPECT_EQ(size, row->size) << row->name;
    EXPECT_EQ(row->reserved, 0);
    offset += row->size;
  }
  EXPECT_EQ(count, QUJ_SAVE_BLOCK_COUNT);
  EXPECT_EQ(offset, QUJ_SAVE_GAME_SIZE);
  EXPECT_STREQ(kmSaveBlockBJ[0].name, "bjsavedata");
  EXPECT_EQ(kmSaveBlockBJ[1].name[0], 0);
}

TEST_F(SaveTask, NewGameSavedAtOnceHoldsThePlayerPlaceAndLoadsBack) {
  ASSERT_EQ(SaveNow(), GXO_UTIL_STAT_SUCCESS);
  const std::vector<uint8_t> file = quj_test::ReadFile(GameFile());
  ASSERT_EQ(file.size(), size_t(QUJ_SAVE_GAME_SIZE));
  int32_t map = -1;
  float x = 0, z = 0;
  std::memcpy(&map, &file[248], 4);
  std::memcpy(&x, &file[252], 4);
  std::memcpy(&z, &file[256], 4);
  EXPECT_EQ(map, 22);
  EXPECT_FLOAT_EQ(x, 13 * 39.2f + 19.6f);
  EXPECT_FLOAT_EQ(z, 9 * 39.2f + 19.6f);
  int32_t dummySize = 0;
  const uint8_t* dummy = static_cast<const uint8_t*>(kmhobiGetSaveDummy(&dummySize));
  EXPECT_EQ(std::vector<uint8_t>(dummy, dummy + 32), std::vector<uint8_t>(file.begin() + 226574, file.end()));

  const int32_t money = kmwemGetPlayerMoney();
  kmwemSetPlayerMoney(money + 1234);
  EXPECT_EQ(LoadNow(), GXO_UTIL_STAT_SUCCESS);
  EXPECT_EQ(kmwemGetPlayerMoney(), money);
  EXPECT_EQ(qujDimScreenGetSprite(), -1);
}

// A load that is not taken leaves the game state as it was and tells why.
TEST_F(SaveTask, LoadsThatAreNotTakenLeaveTheGameAsItWas) {
  ASSERT_EQ(SaveNow(), GXO_UTIL_STAT_SUCCESS);
  const std::vector<uint8_t> good = quj_test::ReadFile(GameFile());
  struct Case {
    const char* what;
    int bytes;       // the file's size (0: the saved file)
    int32_t answer;  // the dialog's scripted answer (0: none)
    int32_t result;  // qujSaveGetResult afterwards
  } cases[] = {
      {"cancelled in the dialog", 0, 1, GXO_UTIL_STAT_CANCEL},
      {"a byte short", QUJ_SAVE_GAME_SIZE - 1, 0, -16},
      {"a byte long", QUJ_SAVE_GAME_SIZE + 1, 0, -16},
      {"nearly empty", 12, 0, -16},
      {"no save", -1, 0, -17},
  };
  const int32_t money = kmwemGetPlayerMoney();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.bytes < 0) {
      fs::remove(GameFile());
    } else {
      std::vector<uint8_t> bytes = good;
      // every byte of the damaged files says "a lot of money" wherever money lies
      if (c.bytes > 0) bytes.assign(size_t(c.bytes), 0x7f);
      Put(GameFile(), bytes);
    }
    if (c.answer) PlatformSavedataAnswerNext(c.answer);
    kmwemSetPlayerMoney(money + 77);
    EXPECT_EQ(LoadNow(), c.result);
    EXPECT_EQ(kmwemGetPlayerMoney(), money + 77);
    EXPECT_EQ(kmwemGetPlayerMapID(), 22);
    EXPECT_EQ(qujDimScreenGetSprite(), -1);
  }
}

// A load or save asked for while another dialog runs is refused at once; it never completes later
// from the other dialog's result.
TEST_F(SaveTask, AnOperationTheDialogRefusesNeverCompletesFromAnotherResult) {
  ASSERT_EQ(SaveNow(), GXO_UTIL_STAT_SUCCESS);
  const int32_t money = kmwemGetPlayerMoney();
  kmwemSetPlayerMoney(money + 5);
  ASSERT_EQ(GxoStartSaveData(8, 0, 0), 0);  // the size query runs
  qujLoadGame();
  EXPECT_EQ(qujIsGameLoading(), 0);
  EXPECT_EQ(qujSaveGetResult(), GXO_UTIL_STAT_ERROR);
  RunUntil([] { return qujSaveIsBusy() == 0; });
  for (int i = 0; i < 5; i++) kmFrameLoopOnce();
  EXPECT_EQ(GxoGetUtilStat(), GXO_UTIL_STAT_SUCCESS);  // the query's own result
  EXPECT_EQ(qujSaveGetResult(), GXO_UTIL_STAT_ERROR);
  EXPECT_EQ(kmwemGetPlayerMoney(), money + 5);

  const std::vector<uint8_t> before = quj_test::ReadFile(GameFile());
  ASSERT_EQ(GxoStartSaveData(8, 0, 0), 0);
  qujSaveGame();
  RunUntil([] { return qujSaveIsBusy() == 0; });
  EXPECT_EQ(qujSaveGetResult(), GXO_UTIL_STAT_ERROR);
  EXPECT_EQ(quj_test::ReadFile(GameFile()), before);
  // the next operation reads its own result again
  EXPECT_EQ(SaveNow(), GXO_UTIL_STAT_SUCCESS);
}

TEST_F(SaveTask, ASaveOnAFullDiskReportsItAndKeepsTheOldSave) {
  ASSERT_EQ(SaveNow(), GXO_UTIL_STAT_SUCCESS);
  const std::vector<uint8_t> before = quj_test::ReadFile(GameFile());
  kmwemSetPlayerMoney(kmwemGetPlayerMoney() + 99);
  for (SavedataWriteStep step : {SavedataWriteStep::kCreate, SavedataWriteStep::kWrite, SavedataWriteStep::kFlush}) {
    PlatformSavedataFailNext(step, ENOSPC);
    EXPECT_EQ(SaveNow(), -13);
    EXPECT_EQ(quj_test::ReadFile(GameFile()), before);
  }
}

TEST_F(SaveTask, CrosswordFilesOfAnotherLengthAreRefusedByTheStore) {
  qujCrossData stored;
  kmqujGetNetCrossData(&stored);
  for (int bytes : {QUJ_SAVE_CROSS_SIZE - 4, 100}) {
    SCOPED_TRACE(bytes);
    Put(CrossFile(), std::vector<uint8_t>(size_t(bytes), 1));
    qujLoadCrossData();
    RunUntil([] { return qujIsCrossLoading() == 0; });
    EXPECT_EQ(qujSaveGetResultCW(), GXO_UTIL_STAT_SUCCESS);
    EXPECT_EQ(qujGetCrossLoadResult(), -1);
    qujCrossData after;
    kmqujGetNetCrossData(&after);
    EXPECT_EQ(std::memcmp(&after, &stored, sizeof after), 0);
  }
  // no crossword file: the dialog's no-data class
  fs::remove(CrossFile());
  qujLoadCrossData();
  RunUntil([] { return qujIsCrossLoading() == 0; });
  EXPECT_EQ(qujSaveGetResultCW(), -17);
}

TEST_F(SaveTask, TheCrosswordAndJigsawFilesRoundTrip) {
  qujCrossData cross{};
  cross.side = 5;
  std::strcpy(cross.cross, "theme");
  ASSERT_EQ(kmqujSetSaveCW(&cross, sizeof cross), 0);
  qujSaveCrossData();
  RunUntil([] { return qujSaveIsBusyCW() == 0; });
  ASSERT_EQ(qujSaveGetResultCW(), GXO_UTIL_STAT_SUCCESS);
  EXPECT_EQ(quj_test::ReadFile(CrossFile()).size(), size_t(QUJ_SAVE_CROSS_SIZE));
  qujLoadCrossData();
  RunUntil([] { return qujIsCrossLoading() == 0; });
  EXPECT_EQ(qujGetCrossLoadResult(), 0);

  qujSaveBonusJigsaw();
  RunUntil([] { return qujSaveIsBusyBJ() == 0; });
  ASSERT_EQ(qujSaveGetResultBJ(), GXO_UTIL_STAT_SUCCESS);
  EXPECT_EQ(quj_test::ReadFile(root_ + "/ZQPV482130002/KMBJ.BIN").size(), size_t(QUJ_SAVE_JIGSAW_SIZE));
  qujLoadBonusJigsaw();
  RunUntil([] { return qujIsBonusJigsawLoading() == 0; });
  EXPECT_EQ(qujSaveGetResultBJ(), GXO_UTIL_STAT_SUCCESS);
}

TEST_F(SaveTask, TheWipedRequestSavesAndOpensAgain) {
  qujSaveRequest(0, 0);
  EXPECT_EQ(qujSaveRequestIsIdle(), 0);
  EXPECT_NE(kmStatusFlags & KM_STATUS_EVENT, 0u);
  qujSaveRequest(1, 0);  // ignored: one request at a time
  bool sawDark = false;
  RunUntil([&] {
    if (kmDraw3DScene == 0) sawDark = true;
    return qujSaveRequestIsIdle() == 1;
  });
  EXPECT_TRUE(sawDark);
  EXPECT_EQ(kmDraw3DScene, 1);
  EXPECT_EQ(qujSaveGetResult(), GXO_UTIL_STAT_SUCCESS);
  EXPECT_EQ(kmStatusFlags & (KM_STATUS_EVENT | KM_STATUS_FADE), 0u);
  EXPECT_TRUE(fs::exists(GameFile()));  // the ignored second request deleted nothing

  // kept closed after a successful save: no opening wipe, the effects on again
  qujSaveRequest(0, 1);
  RunUntil([] { return qujSaveRequestIsIdle() == 1; });
  EXPECT_EQ(kmStatusFlags & KM_STATUS_EVENT, 0u);
  EXPECT_EQ(qujWipeGetState()->target, 0.0f);  // the iris stays closed
  EXPECT_LE(qujWipeGetState()->side, 0.0f);

  // the delete removes the save
  qujSaveRequestReset();
  qujSaveRequest(1, 0);
  RunUntil([] { return qujSaveRequestIsIdle() == 1; });
  EXPECT_EQ(qujSaveGetResult(), GXO_UTIL_STAT_SUCCESS);
  EXPECT_FALSE(fs::exists(GameFile()));
}

TEST_F(SaveTask, AModeEntryDropsAPendingLoad) {
  ASSERT_EQ(SaveNow(), GXO_UTIL_STAT_SUCCESS);
  const int32_t money = kmwemGetPlayerMoney();
  kmwemSetPlayerMoney(money + 3);
  qujLoadGame();
  EXPECT_EQ(qujIsGameLoading(), 1);
  qujSaveTaskInit();
  EXPECT_EQ(qujIsGameLoading(), 0);
  for (int i = 0; i < 10; i++) kmFrameLoopOnce();
  EXPECT_EQ(kmwemGetPlayerMoney(), money + 3);
}

}  // namespace
