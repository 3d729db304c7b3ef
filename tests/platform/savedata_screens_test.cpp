// The savedata dialog as the programs run it: its screens on the system dialogs' panel (compared with
// stored pictures), answered by scripted answers or the window's keys; what a save, a delete and a
// load do after each answer; damaged data found by the sums PARAM.BIN keeps; two processes saving
// into one save folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/GoldenPicture.h"
#include "common/TempFiles.h"
#include "platform/PlatformDialog.h"
#include "platform/PlatformDisplay.h"
#include "platform/PlatformSavedata.h"

namespace {

namespace fs = std::filesystem;

std::string Golden(const char* name) { return std::string(QUJ_SOURCE_DIR) + "/tests/platform/golden/" + name; }

std::vector<uint32_t> Backdrop() {
  std::vector<uint32_t> p(size_t(kDisplayWidth) * kDisplayHeight);
  for (int y = 0; y < kDisplayHeight; ++y)
    for (int x = 0; x < kDisplayWidth; ++x)
      p[size_t(y) * kDisplayWidth + x] = 0xFF000000u | uint32_t(x / 2) << 8 | uint32_t(y / 2) << 16 | 0x30u;
  return p;
}

std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (c < 0x800) {
      out.push_back(char(0xC0 | c >> 6));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      out.push_back(char(0xE0 | c >> 12));
      out.push_back(char(0x80 | (c >> 6 & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7);
  return v;
}

// How the shown screens are answered: scripted answers (as a pad script's "dialog:" items) or the
// window's keys.
enum class By { kScript, kKeys };

class SavedataScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = quj_test::TempPath("savedata-screens");
    fs::remove_all(root_);
    PlatformSavedataReset();
    PlatformDialogReset();
    PlatformSavedataSetRoot(root_);
    PlatformSavedataShowScreens(true);
  }
  void TearDown() override {
    PlatformSavedataReset();
    PlatformDialogReset();
  }

  std::string Folder() const { return root_ + "/ZQPV482130000"; }
  std::string DataFile() const { return Folder() + "/REVO.BIN"; }

  void Fill(SceUtilitySavedataParam* p, int mode) {
    *p = {};
    p->base.size = sizeof *p;
    p->mode = mode;
    std::snprintf(p->gameName, sizeof p->gameName, "ZQPV48213");
    std::snprintf(p->saveName, sizeof p->saveName, "0000");
    std::snprintf(p->fileName, sizeof p->fileName, "REVO.BIN");
    std::snprintf(p->sfoParam.title, sizeof p->sfoParam.title, "吉吉の島");
  }

  // Runs a dialog to its end, as the framework does each frame, answering each screen that waits
  // with the next of `answers` ('y' confirm, 'n' cancel). The screens met are recorded as
  // "TITLE: TEXT" (their first line); a golden picture is compared for each screen named in `pictures`
  // by its position. Returns the record's result.
  int32_t Run(int mode, std::vector<uint8_t>* data, const std::string& answers, By by,
              const std::vector<std::pair<size_t, const char*>>& pictures = {}) {
    SceUtilitySavedataParam p;
    Fill(&p, mode);
    p.dataBuf = data->data();
    p.dataBufSize = uint32_t(data->size());
    const bool load = mode == kSceSavedataLoad || mode == kSceSavedataAutoLoad;
    p.dataSize = load ? 0 : uint32_t(data->size());
    screens_.clear();
    texts_.clear();
    EXPECT_EQ(sceUtilitySavedataInitStart(&p), 0);
    size_t next = 0;
    std::u16string last;
    for (int frame = 0; frame < 400; ++frame) {
      const int status = sceUtilitySavedataGetStatus();
      if (status == kSceUtilityStatusNone) break;
      if (status == kSceUtilityStatusQuit) sceUtilitySavedataShutdownStart();
      if (status != kSceUtilityStatusVisible) continue;
      const PlatformDialogView v = PlatformDialogGetView();
      if (v.kind == PlatformDialogView::kSavedata && v.title + v.text != last) {
        last = v.title + v.text;
        screens_.push_back(Utf8(v.title) + ": " + Utf8(v.text.substr(0, v.text.find(u'\n'))));
        texts_.push_back(Utf8(v.text));
        EXPECT_TRUE(PlatformDialogVisible());
        for (const auto& [at, name] : pictures) {
          if (at != screens_.size() - 1) continue;
          std::vector<uint32_t> picture = Backdrop();
          PlatformDialogDrawOverlay(picture.data());
          quj_test::ExpectGoldenPicture(picture.data(), kDisplayWidth, Golden(name), name);
        }
        if (!v.keys.empty() && next < answers.size()) {
          const bool yes = answers[next++] == 'y';
          if (by == By::kScript)
            PlatformDialogAnswer(yes ? DialogAnswer::kOk : DialogAnswer::kCancel);
          else
            EXPECT_TRUE(PlatformDialogKey(yes ? kDialogKeyReturn : kDialogKeyEscape));
        }
      }
      sceUtilitySavedataUpdate(2);
    }
    EXPECT_EQ(next, answers.size()) << "answers left over";
    EXPECT_EQ(PlatformDialogGetView().kind, PlatformDialogView::kNone) << "a screen left up";
    if (load) data->resize(p.base.result == 0 ? p.dataSize : 0);
    return p.base.result;
  }

  // A save where there is none yet: no question.
  int32_t Save(const std::vector<uint8_t>& bytes, const std::string& answers = "", By by = By::kScript) {
    std::vector<uint8_t> copy = bytes;
    return Run(kSceSavedataSave, &copy, answers, by);
  }

  std::string root_;
  std::vector<std::string> screens_, texts_;  // the screens met: title and first line; whole text
};

const std::string kSaving = "セーブ: セーブしています…", kSaved = "セーブ: セーブしました。",
                  kOverwrite = "セーブ: 「吉吉の島」のセーブデータを上書きしますか？",
                  kNotSaved = "セーブ: セーブできませんでした。",
                  kAskDelete = "削除: 「吉吉の島」のセーブデータを削除しますか？", kDeleting = "削除: 削除しています…",
                  kDeleted = "削除: 削除しました。", kDamaged = "ロード: このセーブデータは壊れています。";

// A new save saves without a question; over a save it asks first, and a "no" (scripted or Escape)
// writes nothing; a "yes" (scripted or Return) writes the new bytes. The screens as pictures.
TEST_F(SavedataScreens, ASaveAsksBeforeItOverwrites) {
  std::vector<uint8_t> first = Bytes(3000, 1);
  EXPECT_EQ(Run(kSceSavedataSave, &first, "", By::kScript, {{0, "savedata-saving.png"}, {1, "savedata-saved.png"}}), 0);
  EXPECT_EQ(screens_, (std::vector<std::string>{kSaving, kSaved}));
  EXPECT_EQ(quj_test::ReadFile(DataFile()), first);
  struct Case {
    const char* what;
    By by;
    char answer;
    bool written;
  } cases[] = {
      {"scripted no", By::kScript, 'n', false},
      {"Escape", By::kKeys, 'n', false},
      {"scripted yes", By::kScript, 'y', true},
      {"Return", By::kKeys, 'y', true},
  };
  uint8_t seed = 10;
  std::vector<uint8_t> now = first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> next = Bytes(2000, seed++);
    const std::vector<std::pair<size_t, const char*>> pictures =
        seed == 11 ? std::vector<std::pair<size_t, const char*>>{{0, "savedata-overwrite.png"}}
                   : std::vector<std::pair<size_t, const char*>>{};
    EXPECT_EQ(Run(kSceSavedataSave, &next, std::string(1, c.answer), c.by, pictures),
              c.written ? 0 : kSceUtilityResultCancelled);
    if (c.written) now = next;
    EXPECT_EQ(screens_, c.written ? (std::vector<std::string>{kOverwrite, kSaving, kSaved})
                                  : std::vector<std::string>{kOverwrite});
    EXPECT_EQ(quj_test::ReadFile(DataFile()), now);
  }
}

// A delete asks first; "no" keeps the save, "yes" deletes it; a delete with nothing to delete says so.
TEST_F(SavedataScreens, ADeleteAsksFirstAndSaysWhatItDid) {
  ASSERT_EQ(Save(Bytes(100, 3)), 0);
  std::vector<uint8_t> none;
  EXPECT_EQ(Run(kSceSavedataDelete, &none, "n", By::kKeys, {{0, "savedata-delete.png"}}), kSceUtilityResultCancelled);
  EXPECT_EQ(screens_, std::vector<std::string>{kAskDelete});
  EXPECT_TRUE(fs::exists(DataFile()));
  EXPECT_EQ(Run(kSceSavedataDelete, &none, "y", By::kScript), 0);
  EXPECT_EQ(screens_, (std::vector<std::string>{kAskDelete, kDeleting, kDeleted}));
  EXPECT_FALSE(fs::exists(Folder()));
  EXPECT_EQ(Run(kSceSavedataDelete, &none, "y", By::kScript), kSavedataErrDeleteNoData);
  EXPECT_EQ(screens_, (std::vector<std::string>{kDeleting, "削除: 削除できませんでした。"}));
}

// A save that fails names the cause on its screen, waits for the player, and leaves the save it
// would have replaced as it was: it still loads.
TEST_F(SavedataScreens, AFailedSaveSaysWhyAndKeepsTheOldSave) {
  const std::vector<uint8_t> old = Bytes(5000, 7);
  ASSERT_EQ(Save(old), 0);
  struct Case {
    SavedataWriteStep step;
    int err;
    int32_t result;
    const char* cause;  // the cause's line
    const char* picture;
  } cases[] = {
      {SavedataWriteStep::kWrite, ENOSPC, kSavedataErrSaveNoSpace, "保存先の空き容量が足りません。",
       "savedata-no-space.png"},
      {SavedataWriteStep::kCreate, EROFS, kSavedataErrSaveAccess,
       "保存先に書き込めません（書き込みが許されていません）。", "savedata-read-only.png"},
      {SavedataWriteStep::kRename, EIO, kSavedataErrSaveAccess, "保存先への書き込みに失敗しました。", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    PlatformSavedataFailNext(c.step, c.err);
    std::vector<uint8_t> next = Bytes(4000, 9);
    std::vector<std::pair<size_t, const char*>> pictures;
    if (c.picture) pictures.push_back({2, c.picture});
    EXPECT_EQ(Run(kSceSavedataSave, &next, "yy", By::kScript, pictures), c.result);
    EXPECT_EQ(screens_, (std::vector<std::string>{kOverwrite, kSaving, kNotSaved}));
    if (texts_.size() == 3) {
      EXPECT_NE(texts_[2].find(std::string("\n") + c.cause + "\n"), std::string::npos) << texts_[2];
    }
    EXPECT_EQ(quj_test::ReadFile(DataFile()), old);
    std::vector<uint8_t> loaded(8192);
    EXPECT_EQ(Run(kSceSavedataLoad, &loaded, "", By::kScript), 0);
    EXPECT_EQ(loaded, old);
    EXPECT_TRUE(screens_.empty()) << "a sound load shows nothing";
  }
}

// The failure screen's text: what failed, why, the host's reason, and that the old save is there.
TEST_F(SavedataScreens, TheFailureScreenNamesTheCause) {
  ASSERT_EQ(Save(Bytes(10, 1)), 0);
  PlatformSavedataFailNext(SavedataWriteStep::kFlush, ENOSPC);
  SceUtilitySavedataParam p;
  Fill(&p, kSceSavedataSave);
  std::vector<uint8_t> data = Bytes(10, 2);
  p.dataBuf = data.data();
  p.dataBufSize = p.dataSize = uint32_t(data.size());
  ASSERT_EQ(sceUtilitySavedataInitStart(&p), 0);
  PlatformDialogAnswer(DialogAnswer::kOk);
  for (int i = 0; i < 6 && PlatformDialogGetView().keys != u"○ Return 決定"; ++i) {
    sceUtilitySavedataGetStatus();
    sceUtilitySavedataUpdate(2);
  }
  EXPECT_EQ(Utf8(PlatformDialogGetView().text), "セーブできませんでした。\n保存先の空き容量が足りません。\n(" +
                                                    std::string(std::strerror(ENOSPC)) +
                                                    ")\n前のセーブデータはそのまま残っています。");
  // it waits: updates without an answer change nothing
  for (int i = 0; i < 100; ++i) sceUtilitySavedataUpdate(2);
  EXPECT_EQ(sceUtilitySavedataGetStatus(), kSceUtilityStatusVisible);
  ASSERT_TRUE(PlatformDialogKey(kDialogKeyReturn));
  sceUtilitySavedataUpdate(2);
  EXPECT_EQ(sceUtilitySavedataGetStatus(), kSceUtilityStatusQuit);
  EXPECT_EQ(p.base.result, kSavedataErrSaveNoSpace);
  sceUtilitySavedataShutdownStart();
  sceUtilitySavedataGetStatus();
}

// Data damaged after its save (a byte changed, cut short, grown) loads as broken data, with a screen
// that says so until the player confirms; a save from before the sums were kept loads unchecked.
TEST_F(SavedataScreens, DamagedDataIsToldOnLoad) {
  const std::vector<uint8_t> good = Bytes(6000, 5);
  ASSERT_EQ(Save(good), 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  std::vector<uint8_t> flipped = good, shorter = good, longer = good;
  flipped[4321] ^= 0x10;
  shorter.pop_back();
  longer.push_back(0);
  const Case cases[] = {{"a byte changed", flipped}, {"a byte short", shorter}, {"a byte long", longer}};
  bool pictured = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    quj_test::WriteFile(DataFile(), c.file);
    std::vector<uint8_t> loaded(8192);
    std::vector<std::pair<size_t, const char*>> pictures;
    if (!pictured) pictures.push_back({0, "savedata-damaged.png"});
    pictured = true;
    EXPECT_EQ(Run(kSceSavedataLoad, &loaded, "y", By::kKeys, pictures), kSavedataErrLoadBroken);
    EXPECT_EQ(screens_, std::vector<std::string>{kDamaged});
  }
  // the same damage without the sums: PARAM.BIN of the texts alone, as older saves wrote it
  const std::vector<uint8_t> param = quj_test::ReadFile(Folder() + "/PARAM.BIN");
  ASSERT_GT(param.size(), sizeof(SceUtilitySavedataSFOParam));
  quj_test::WriteFile(Folder() + "/PARAM.BIN",
                      std::vector<uint8_t>(param.begin(), param.begin() + sizeof(SceUtilitySavedataSFOParam)));
  std::vector<uint8_t> loaded(8192);
  EXPECT_EQ(Run(kSceSavedataLoad, &loaded, "", By::kScript), 0);
  EXPECT_EQ(loaded, longer);
  EXPECT_TRUE(screens_.empty());
}

// The automatic modes and the size query show no screen and take no answer, even over a save.
TEST_F(SavedataScreens, AutomaticModesShowNothing) {
  ASSERT_EQ(Save(Bytes(50, 1)), 0);
  PlatformDialogAnswer(DialogAnswer::kCancel);  // must stay for a later dialog
  std::vector<uint8_t> data = Bytes(60, 2);
  EXPECT_EQ(Run(kSceSavedataAutoSave, &data, "", By::kScript), 0);
  EXPECT_EQ(quj_test::ReadFile(DataFile()), data);
  std::vector<uint8_t> loaded(100);
  EXPECT_EQ(Run(kSceSavedataAutoLoad, &loaded, "", By::kScript), 0);
  EXPECT_EQ(loaded, data);
  EXPECT_TRUE(screens_.empty());
  // the scripted answer left is the next question's
  std::vector<uint8_t> more = Bytes(70, 3);
  EXPECT_EQ(Run(kSceSavedataSave, &more, "", By::kScript), kSceUtilityResultCancelled);
  EXPECT_EQ(screens_, std::vector<std::string>{kOverwrite});
}

// Shut down while a question is up (a suspend): cancelled, nothing written, the screen gone.
TEST_F(SavedataScreens, AShutdownDuringAQuestionCancels) {
  const std::vector<uint8_t> old = Bytes(80, 4);
  ASSERT_EQ(Save(old), 0);
  SceUtilitySavedataParam p;
  Fill(&p, kSceSavedataSave);
  std::vector<uint8_t> data = Bytes(90, 5);
  p.dataBuf = data.data();
  p.dataBufSize = p.dataSize = uint32_t(data.size());
  ASSERT_EQ(sceUtilitySavedataInitStart(&p), 0);
  sceUtilitySavedataGetStatus();
  sceUtilitySavedataUpdate(2);
  ASSERT_EQ(PlatformDialogGetView().kind, PlatformDialogView::kSavedata);
  EXPECT_EQ(sceUtilitySavedataShutdownStart(), 0);
  EXPECT_EQ(p.base.result, kSceUtilityResultCancelled);
  EXPECT_EQ(PlatformDialogGetView().kind, PlatformDialogView::kNone);
  EXPECT_FALSE(PlatformDialogVisible());
  EXPECT_EQ(sceUtilitySavedataGetStatus(), kSceUtilityStatusFinished);
  EXPECT_EQ(quj_test::ReadFile(DataFile()), old);
}

// A save with no screens, as a second program's save runs: its record result.
int32_t PlainSave(const std::vector<uint8_t>& bytes) {
  SceUtilitySavedataParam p{};
  p.base.size = sizeof p;
  p.mode = kSceSavedataAutoSave;
  std::snprintf(p.gameName, sizeof p.gameName, "ZQPV48213");
  std::snprintf(p.saveName, sizeof p.saveName, "0000");
  std::snprintf(p.fileName, sizeof p.fileName, "REVO.BIN");
  std::vector<uint8_t> copy = bytes;
  p.dataBuf = copy.data();
  p.dataBufSize = p.dataSize = uint32_t(copy.size());
  if (sceUtilitySavedataInitStart(&p) != 0) return -1;
  for (int i = 0; i < 10 && sceUtilitySavedataGetStatus() != kSceUtilityStatusNone; ++i) {
    sceUtilitySavedataUpdate(1);
    sceUtilitySavedataShutdownStart();
  }
  return p.base.result;
}

// A second process stands for the other program: while it holds the save folder (its save under way),
// this program's save is refused, its failure screen says the folder is in use, and the old save stays;
// once the other is done the save goes through.
TEST_F(SavedataScreens, ASaveWhileAnotherProgramSavesIsToldTheFolderIsInUse) {
  ASSERT_EQ(Save(Bytes(10, 1)), 0);
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    const int handle = PlatformSavedataLock();
    char c = handle >= 0 ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1 || read(release[0], &c, 1) != 1) _exit(2);
    PlatformSavedataUnlock(handle);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_EQ(Save(Bytes(10, 2), "yy"), kSavedataErrSaveAccess);
  EXPECT_EQ(screens_, (std::vector<std::string>{kOverwrite, kSaving, kNotSaved}));
  EXPECT_NE(texts_.back().find("ほかのプログラムが使っています"), std::string::npos) << texts_.back();
  EXPECT_EQ(quj_test::ReadFile(DataFile()), Bytes(10, 1));
  EXPECT_EQ(PlatformSavedataLock(), -1);
  EXPECT_EQ(errno, EBUSY);
  ASSERT_EQ(write(release[1], "x", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
  EXPECT_EQ(Save(Bytes(10, 3), "y"), 0);
  EXPECT_EQ(quj_test::ReadFile(DataFile()), Bytes(10, 3));
}

// Two processes saving into one folder at the same moment, many times: each save either goes through
// or is told the folder is in use (never a failed write of a shared temporary file), no temporary file
// of theirs is left, and the save left loads as one of the two. A writer's temporary file is its own:
// one of another writer's, under way in the folder, is left as it is.
TEST_F(SavedataScreens, TwoProcessesSavingAtOnceNeverSpoilASave) {
  PlatformSavedataShowScreens(false);
  ASSERT_EQ(PlainSave(Bytes(3000, 5)), 0);
  const std::string others = DataFile() + ".new";
  quj_test::WriteFile(others, std::string("another writer's bytes"));
  ASSERT_EQ(PlainSave(Bytes(3000, 6)), 0);
  EXPECT_EQ(quj_test::ReadText(others), "another writer's bytes");
  EXPECT_EQ(quj_test::ReadFile(DataFile()), Bytes(3000, 6));
  fs::remove(others);
  constexpr int kRounds = 60;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    char c;
    if (read(go[0], &c, 1) != 1) _exit(2);
    int bad = 0;
    for (int i = 0; i < kRounds; ++i) {
      const int32_t r = PlainSave(Bytes(3000, 7));
      if (r != 0 && r != kSavedataErrSaveAccess) bad++;
    }
    _exit(bad == 0 ? 0 : 1);
  }
  ASSERT_EQ(write(go[1], "x", 1), 1);
  int done = 0, inUse = 0;
  for (int i = 0; i < kRounds; ++i) {
    const int32_t r = PlainSave(Bytes(3000, 9));
    EXPECT_TRUE(r == 0 || r == kSavedataErrSaveAccess) << std::hex << r;
    (r == 0 ? done : inUse)++;
  }
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process met another error";
  close(go[0]);
  close(go[1]);
  // On a busy machine the other may have held the folder at every one of these saves; once it has
  // ended, the folder is free again and a save goes through.
  if (done == 0) {
    EXPECT_EQ(PlainSave(Bytes(3000, 9)), 0) << inUse << " saves found the folder in use";
  }
  for (const auto& e : fs::directory_iterator(Folder()))
    EXPECT_EQ(e.path().filename().string().find(".new"), std::string::npos) << e.path();
  const std::vector<uint8_t> saved = quj_test::ReadFile(DataFile());
  EXPECT_TRUE(saved == Bytes(3000, 7) || saved == Bytes(3000, 9));
  std::vector<uint8_t> loaded(3000);
  EXPECT_EQ(Run(kSceSavedataLoad, &loaded, "", By::kScript), 0);
  EXPECT_EQ(loaded, saved);
}

}  // namespace
