// The savedata dialog through the game's calls over the host save folder: save, load, delete and the
// size query; interrupted saves, cancels, restarts, damaged and short files, names that are refused.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "GxoDiscFixture.h"
#include "common/Sjis.h"
#include "common/TempFiles.h"
#include "gxo/GxoSaveData.h"
#include "gxo/GxoSystem.h"
#include "platform/PlatformLog.h"
#include "platform/PlatformSavedata.h"

namespace {

namespace fs = std::filesystem;
using quj_test::Sjis;

constexpr int32_t kRevoSize = 226606;  // the game's main save file

class SaveDataTest : public GxoDiscFixture {
 protected:
  void SetUp() override {
    GxoDiscFixture::SetUp();
    MakeDisc({{"USRDIR/ICON0.PNG", TestBytes(3000, 1)}, {"USRDIR/SND0.AT3", TestBytes(500, 2)}});
    StartDisc();
    root_ = quj_test::TempPath(std::string("save_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    PlatformSavedataReset();
    PlatformSavedataSetRoot(root_);
    GxoSetUtilType(GXO_UTIL_NONE);
    GxoSetUtilStat(0);
    GxoSaveDataStartUp();
  }
  void TearDown() override {
    PlatformSavedataReset();
    GxoDiscFixture::TearDown();
  }

  // Runs the dialog's frames until it has gone (as the frame loop does); the result.
  int32_t RunDialog() {
    for (int frame = 0; frame < 30 && GxoGetUtilType() == GXO_UTIL_SAVEDATA; ++frame) {
      GxoSaveDataFrame();
      GxoMemFrameEnd();
    }
    EXPECT_EQ(GxoGetUtilType(), GXO_UTIL_NONE);
    return GxoGetUtilStat();
  }
  int32_t Save(const std::vector<uint8_t>& bytes, const char* file = "REVO.BIN", int32_t slot = 0) {
    EXPECT_EQ(GxoSetSaveData(bytes.data(), int32_t(bytes.size())), 1);
    GxoSetSaveFileName(slot, file);
    EXPECT_EQ(GxoStartSaveData(3, 0, slot), 0);
    EXPECT_EQ(GxoGetUtilStat(), GXO_UTIL_STAT_RUN);
    return RunDialog();
  }
  int32_t Load(int32_t bufSize, const char* file = "REVO.BIN", int32_t mode = 2) {
    GxoSetSaveDataBufSize(bufSize);
    GxoSetSaveFileName(0, file);
    EXPECT_EQ(GxoStartSaveData(mode, 0, 0), 0);
    return RunDialog();
  }
  std::vector<uint8_t> Loaded() {
    std::vector<uint8_t> out(static_cast<size_t>(GxoGetSaveDataSize()));
    EXPECT_EQ(GxoGetSaveData(out.data(), int32_t(out.size())), 1);
    return out;
  }
  std::string Folder() const { return root_ + "/ZQPV482130000"; }

  std::string root_;
};

TEST_F(SaveDataTest, SaveThenLoadGivesTheSameBytes) {
  const std::vector<uint8_t> revo = TestBytes(kRevoSize, 7);
  EXPECT_EQ(Save(revo), GXO_UTIL_STAT_SUCCESS);
  // a successful save puts the slot's file name back and the current slot to 0
  EXPECT_STREQ(GxoGetSaveFileName(0), "DATA.BIN");
  EXPECT_EQ(GxoGetSaveSlot(), 0);
  const std::vector<uint8_t> file = quj_test::ReadFile(Folder() + "/REVO.BIN");
  EXPECT_EQ(file, revo);
  EXPECT_EQ(quj_test::ReadFile(Folder() + "/ICON0.PNG"), TestBytes(3000, 1));
  EXPECT_EQ(quj_test::ReadFile(Folder() + "/SND0.AT3"), TestBytes(500, 2));
  EXPECT_FALSE(fs::exists(Folder() + "/ICON1.PMF"));  // the disc has no movie: that part stays empty

  GxoSetSaveData(nullptr, 0);
  EXPECT_EQ(Load(kRevoSize), GXO_UTIL_STAT_SUCCESS);
  EXPECT_EQ(GxoGetSaveDataSize(), kRevoSize);
  EXPECT_EQ(Loaded(), revo);
  // the automatic load does the same
  EXPECT_EQ(Load(kRevoSize, "REVO.BIN", 0), GXO_UTIL_STAT_SUCCESS);
  EXPECT_EQ(Loaded(), revo);
}

TEST_F(SaveDataTest, SlotsKeepTheirFilesApart) {
  EXPECT_EQ(Save(TestBytes(9816, 3), "KMCW.BIN", 1), GXO_UTIL_STAT_SUCCESS);
  EXPECT_EQ(Save(TestBytes(71852, 4), "KMBJ.BIN", 2), GXO_UTIL_STAT_SUCCESS);
  EXPECT_EQ(quj_test::ReadFile(root_ + "/ZQPV482130001/KMCW.BIN"), TestBytes(9816, 3));
  EXPECT_EQ(quj_test::ReadFile(root_ + "/ZQPV482130002/KMBJ.BIN"), TestBytes(71852, 4));
  EXPECT_STREQ(GxoGetSaveFileName(2), "DATA.BIN");
  EXPECT_EQ(GxoGetSaveSlot(), 0);
}

TEST_F(SaveDataTest, MissingSaveIsNoData) {
  EXPECT_EQ(Load(kRevoSize), -17);
  EXPECT_EQ(Load(kRevoSize, "REVO.BIN", 0), -17);
  // a failed load keeps the slot's file name for the next try
  EXPECT_STREQ(GxoGetSaveFileName(0), "REVO.BIN");
  GxoSetSaveFileName(0, "REVO.BIN");
  ASSERT_EQ(GxoStartSaveData(7, 0, 0), 0);
  EXPECT_EQ(RunDialog(), -17);
}

TEST_F(SaveDataTest, DeleteRemovesTheSave) {
  ASSERT_EQ(Save(TestBytes(1000, 9)), GXO_UTIL_STAT_SUCCESS);
  GxoSetSaveFileName(0, "REVO.BIN");
  ASSERT_EQ(GxoStartSaveData(7, 0, 0), 0);
  EXPECT_EQ(RunDialog(), GXO_UTIL_STAT_SUCCESS);
  EXPECT_FALSE(fs::exists(Folder()));
  EXPECT_EQ(Load(kRevoSize), -17);
}

TEST_F(SaveDataTest, SizeQueryMeasuresFreeNeededAndExistingSpace) {
  EXPECT_EQ(GxoGetMsFreeSize(), -1);
  EXPECT_EQ(GxoSetSaveData(TestBytes(kRevoSize, 1).data(), kRevoSize), 1);
  ASSERT_EQ(GxoStartSaveData(8, 0, 0), 0);
  EXPECT_EQ(GxoGetMsFreeSize(), -1);  // not measured until the dialog reports
  EXPECT_EQ(RunDialog(), GXO_UTIL_STAT_SUCCESS);
  EXPECT_GT(GxoGetMsFreeSize(), 0);
  EXPECT_GE(GxoGetSaveDataNeedSize(), kRevoSize / 1024);
  EXPECT_EQ(GxoGetMsDataSize(), 0);  // nothing saved yet
  EXPECT_EQ(GxoIsUseSaveSize(), 1);

  ASSERT_EQ(Save(TestBytes(kRevoSize, 1)), GXO_UTIL_STAT_SUCCESS);
  ASSERT_EQ(GxoStartSaveData(8, 0, 0), 0);
  EXPECT_EQ(RunDialog(), GXO_UTIL_STAT_SUCCESS);
  EXPECT_GE(GxoGetMsDataSize(), kRevoSize / 1024);
}

TEST_F(SaveDataTest, InterruptedSaveKeepsThePreviousSave) {
  struct Case {
    SavedataWriteStep step;
    int err;
    int32_t result;
  } cases[] = {
      {SavedataWriteStep::kCreate, EACCES, -15}, {SavedataWriteStep::kWrite, EIO, -15},
      {SavedataWriteStep::kWrite, ENOSPC, -13},  {SavedataWriteStep::kFlush, EIO, -15},
      {SavedataWriteStep::kRename, EIO, -15},
  };
  const std::vector<uint8_t> before = TestBytes(kRevoSize, 5);
  ASSERT_EQ(Save(before), GXO_UTIL_STAT_SUCCESS);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.step));
    PlatformSavedataFailNext(c.step, c.err);
    EXPECT_EQ(Save(TestBytes(kRevoSize, 6)), c.result);
    EXPECT_EQ(quj_test::ReadFile(Folder() + "/REVO.BIN"), before);
    for (const auto& e : fs::directory_iterator(Folder()))  // no temporary file is left behind
      EXPECT_EQ(e.path().filename().string().find(".new"), std::string::npos) << e.path();
    EXPECT_EQ(Load(kRevoSize), GXO_UTIL_STAT_SUCCESS);
    EXPECT_EQ(Loaded(), before);
  }
  // and the next save goes through
  EXPECT_EQ(Save(TestBytes(kRevoSize, 6)), GXO_UTIL_STAT_SUCCESS);
  EXPECT_EQ(quj_test::ReadFile(Folder() + "/REVO.BIN"), TestBytes(kRevoSize, 6));
}

// The trace's "save write FILE" line tells that FILE was written: not for a save that fails, is
// cancelled or is refused before it starts, once for one that writes.
TEST_F(SaveDataTest, TheTraceTellsOnlyOfSavesThatWrite) {
  PlatformSetTraceEnabled(true);
  const std::vector<uint8_t> bytes = TestBytes(kRevoSize, 3);
  struct Case {
    const char* what;
    void (*before)();
    int32_t result;
    std::string trace;
  };
  const Case cases[] = {
      {"a failed write", [] { PlatformSavedataFailNext(SavedataWriteStep::kWrite, EIO); }, -15, ""},
      {"a failed rename", [] { PlatformSavedataFailNext(SavedataWriteStep::kRename, EIO); }, -15, ""},
      {"a cancelled dialog", [] { PlatformSavedataAnswerNext(1); }, GXO_UTIL_STAT_CANCEL, ""},
      {"a save that writes", [] {}, GXO_UTIL_STAT_SUCCESS, "save write REVO.BIN\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    testing::internal::CaptureStdout();
    const int32_t result = Save(bytes);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.trace);
    EXPECT_EQ(result, c.result);
  }
  // a save the dialog refuses to start, as another dialog runs
  ASSERT_EQ(GxoStartSaveData(8, 0, 0), 0);
  testing::internal::CaptureStdout();
  GxoSetSaveFileName(0, "REVO.BIN");
  EXPECT_NE(GxoStartSaveData(3, 0, 0), 0);
  RunDialog();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  PlatformSetTraceEnabled(false);
}

TEST_F(SaveDataTest, CancelledDialogKeepsTheSlotAndTheFiles) {
  ASSERT_EQ(Save(TestBytes(100, 1)), GXO_UTIL_STAT_SUCCESS);
  PlatformSavedataAnswerNext(1);
  EXPECT_EQ(Load(kRevoSize), GXO_UTIL_STAT_CANCEL);
  EXPECT_STREQ(GxoGetSaveFileName(0), "REVO.BIN");
  EXPECT_EQ(GxoGetSaveDataSize(), 0);
  PlatformSavedataAnswerNext(1);
  EXPECT_EQ(Save(TestBytes(100, 2)), GXO_UTIL_STAT_CANCEL);
  EXPECT_EQ(quj_test::ReadFile(Folder() + "/REVO.BIN"), TestBytes(100, 1));
}

TEST_F(SaveDataTest, ResultTwoStartsTheSameDialogAgain) {
  PlatformSavedataAnswerNext(2);
  EXPECT_EQ(GxoSetSaveData(TestBytes(200, 3).data(), 200), 1);
  GxoSetSaveFileName(0, "REVO.BIN");
  ASSERT_EQ(GxoStartSaveData(3, 1, 0), 0);
  // the game sees no result until the second dialog has gone
  int frames = 0;
  while (GxoGetUtilType() == GXO_UTIL_SAVEDATA && frames < 30) {
    EXPECT_EQ(GxoGetUtilStat(), GXO_UTIL_STAT_RUN);
    GxoSaveDataFrame();
    GxoMemFrameEnd();
    ++frames;
  }
  EXPECT_EQ(GxoGetUtilStat(), GXO_UTIL_STAT_SUCCESS);
  EXPECT_GT(frames, 6);  // two dialogs' cycles
  EXPECT_EQ(quj_test::ReadFile(Folder() + "/REVO.BIN"), TestBytes(200, 3));
}

TEST_F(SaveDataTest, FilesOfAnotherSize) {
  ASSERT_EQ(Save(TestBytes(1000, 8)), GXO_UTIL_STAT_SUCCESS);
  // a short file loads whole: the data size tells the caller how much came
  EXPECT_EQ(Load(kRevoSize), GXO_UTIL_STAT_SUCCESS);
  EXPECT_EQ(GxoGetSaveDataSize(), 1000);
  // a file larger than the buffer the game offers is refused as damaged, the buffer untouched
  GxoSetSaveData(TestBytes(16, 0).data(), 16);
  EXPECT_EQ(Load(999), -16);
  EXPECT_EQ(GxoGetSaveDataSize(), 0);
  std::vector<uint8_t> head(16);
  GxoGetSaveData(head.data(), 16);
  EXPECT_EQ(head, TestBytes(16, 0));
  // an empty file where 1000 bytes were saved is damaged data
  quj_test::WriteFile(Folder() + "/REVO.BIN", std::string());
  EXPECT_EQ(Load(kRevoSize), -16);
  // without the sums of PARAM.BIN (a save of an older build) it is a load of no bytes
  fs::remove(Folder() + "/PARAM.BIN");
  EXPECT_EQ(Load(kRevoSize), GXO_UTIL_STAT_SUCCESS);
  EXPECT_EQ(GxoGetSaveDataSize(), 0);
}

TEST_F(SaveDataTest, NamesThatWouldLeaveTheSaveFolderAreRefused) {
  const char* names[] = {"../REVO.BIN", "/tmp/x", "a/b", ".hidden", "", "PARAM.BIN", "ICON0.PNG"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Save(TestBytes(10, 1), name), -18);
    EXPECT_EQ(Load(100, name), -18);
  }
  EXPECT_FALSE(fs::exists(root_));
  EXPECT_FALSE(fs::exists(quj_test::TempPath("REVO.BIN")));
}

TEST_F(SaveDataTest, SaveBufferLimits) {
  std::vector<uint8_t> big(0x80000, 1);
  EXPECT_EQ(GxoSetSaveData(big.data(), 0x80000), 0);
  EXPECT_EQ(GxoSetSaveData(big.data(), 0x7ffff), 1);
  EXPECT_EQ(GxoGetSaveDataSize(), 0x7ffff);
  EXPECT_EQ(GxoGetSaveData(big.data(), 0x80000), 0);
  EXPECT_EQ(GxoGetSaveData(big.data(), 0x7ffff), 1);
}

TEST_F(SaveDataTest, OneDialogAtATime) {
  GxoSetUtilType(GXO_UTIL_MSGDIALOG);
  EXPECT_EQ(GxoStartSaveData(2, 0, 0), GXO_UTIL_MSGDIALOG);
  GxoSetUtilType(GXO_UTIL_NONE);
  EXPECT_EQ(GxoStartSaveData(2, 0, 5), -1);  // no slot 5
  EXPECT_EQ(GxoStartSaveData(2, 0, -1), -1);
  EXPECT_EQ(GxoGetUtilType(), GXO_UTIL_NONE);
}

TEST_F(SaveDataTest, TextsAreKeptAsUtf8AndSaved) {
  EXPECT_STREQ(GxoGetSaveTitleUtf8(0, 0), "吉吉の島");
  EXPECT_STREQ(GxoGetSaveTitleUtf8(0, 1), "吉吉の島セーブデータ");
  GxoSetSaveDataTitle(1, Sjis("吉吉の島クロスワードデータ").c_str());
  EXPECT_STREQ(GxoGetSaveTitleUtf8(1, 1), "吉吉の島クロスワードデータ");
  // a text longer than its field is cut at a character's end
  std::string longText;
  for (int i = 0; i < 60; i++) longText += Sjis("島");
  GxoSetSaveTitle(1, longText.c_str());
  const std::string kept = GxoGetSaveTitleUtf8(1, 0);
  EXPECT_EQ(kept.size(), 126u);                         // 42 characters of three bytes, the NUL in the 128th byte
  EXPECT_STREQ(GxoGetSaveTitleUtf8(0, 0), "吉吉の島");  // the next slot is untouched
  ASSERT_EQ(Save(TestBytes(10, 1), "KMCW.BIN", 1), GXO_UTIL_STAT_SUCCESS);
  const std::vector<uint8_t> param = quj_test::ReadFile(root_ + "/ZQPV482130001/PARAM.BIN");
  ASSERT_EQ(param.size(), sizeof(SceUtilitySavedataSFOParam) + 24);  // the texts, then the data file's sums
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(param.data()) + 128), "吉吉の島クロスワードデータ");
}

TEST(SaveDataErrorClassTest, PlatformCodesGiveTheirClasses) {
  struct Case {
    uint32_t code;
    int32_t result;
  } cases[] = {
      {0x80110300, -10}, {0x801103c1, -11}, {0x80110382, -12}, {0x80110383, -13}, {0x80110344, -14}, {0x80110385, -15},
      {0x80110306, -16}, {0x80110307, -17}, {0x80110347, -17}, {0x801103c8, -18}, {0x80110389, -19}, {0x801103ca, -20},
      {0x8011034b, -21}, {0x80110304, -1},  {0x80000000, -1},  {0x80110343, -1},  {0x801103c3, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(GxoSaveDataErrorClass(int32_t(c.code)), c.result) << std::hex << c.code;
}

TEST(SaveRootTest, FoldersThatCannotHoldSaves) {
  const std::string file = quj_test::TempPath("save_root_file");
  quj_test::WriteFile(file, std::string("x"));
  std::string why;
  EXPECT_FALSE(PlatformSavedataCheckRoot(file, &why));
  EXPECT_EQ(why, "it is not a folder");
  EXPECT_FALSE(PlatformSavedataCheckRoot(file + "/below", &why));
  EXPECT_TRUE(PlatformSavedataCheckRoot(quj_test::TempPath("not_yet/made"), &why)) << why;
  EXPECT_TRUE(PlatformSavedataCheckRoot(quj_test::TempFolder(), &why)) << why;
  EXPECT_FALSE(fs::exists(quj_test::TempPath("not_yet")));  // checking makes nothing
  // folders where nothing can be made, even by the superuser, whom the permission bits let through
  EXPECT_FALSE(PlatformSavedataCheckRoot("/proc/nonexist", &why));
  EXPECT_EQ(why.rfind("/proc cannot hold it (", 0), 0u) << why;
  EXPECT_FALSE(PlatformSavedataCheckRoot("/proc", &why));
  EXPECT_EQ(why.rfind("it cannot be written (", 0), 0u) << why;
  EXPECT_FALSE(PlatformSavedataCheckRoot("/proc/nonexist/below", &why));
}

}  // namespace
