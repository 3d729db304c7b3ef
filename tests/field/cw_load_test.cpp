// The crossword autoload run in its mode in this process: each load outcome and each answer to its
// dialogs, the states it passes and where it ends (the field or the title). The loads go through the
// save task and the savedata dialog over real save files in the test's folder.
#include <filesystem>
#include <string>
#include <vector>

#include "FieldFixture.h"
#include "common/Sjis.h"
#include "common/TempFiles.h"
#include "game/field/qujSave.h"
#include "game/modes/qujCwLoad.h"
#include "game/state/qujCrossword.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoSystem.h"
#include "game/hobi/hobiDialog.h"
#include "platform/PlatformPad.h"
#include "platform/PlatformSavedata.h"

namespace {

namespace fs = std::filesystem;
using quj_test::Sjis;

class CwLoad : public FieldFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    root_ = quj_test::TempPath("cw_load_saves");
    fs::remove_all(root_);
    PlatformSavedataReset();
    PlatformSavedataSetRoot(root_);
  }
  void TearDown() override {
    PlatformSavedataReset();
    FieldFixture::TearDown();
  }
  void Tap(const char* button) {
    std::string error;
    const std::string line = std::to_string(PlatformPadFramesRead() + 1) + " tap:" + button + "\n";
    ASSERT_TRUE(PlatformPadParseScript(line, &error)) << error;
  }
  static int32_t State() { return qujCwLoadGetState()->state; }
  static std::string FirstLine() {
    hobiDialogLayout layout;
    hobiGetDialogLayout(&layout);
    return layout.lines > 0 && layout.line[0] ? layout.line[0] : "";
  }
  std::string root_;
};

// One load: the savedata dialog's record result (0: it does its work) and the file it finds (0 none,
// 1 a good one, else that many bytes).
struct Load {
  int32_t answer;
  int bytes;
};
constexpr Load kGood = {0, 1};

struct Case {
  const char* name;
  std::vector<Load> gameLoads;   // each load of "REVO.BIN" (a good one when the list ends)
  std::vector<Load> crossLoads;  // each load of "KMCW.BIN" (a good one when the list ends)
  std::string answers;              // 'y' or 'n' for each yes/no dialog in turn
  std::vector<const char*> firstLines;  // the first line of each yes/no dialog
  std::vector<int32_t> states;      // the states passed, each once in a row
  int32_t mode;                     // the mode that follows
};

TEST_F(CwLoad, EachOutcomeAndAnswerLeadsWhereItShould) {
  const char* A = "ロードを行わずにタイトル画面へ";
  const char* B = "”メモリースティック”が抜かれたため";
  const char* C = "クロスワードデータのロードに";
  const char* D = "アクセスエラーが発生したため";
  const char* E = "クロスワードデータがありません。";
  constexpr int32_t kCancel = 1;
  constexpr int32_t kRemoved = int32_t(0x80110301), kNoCard = int32_t(0x80110302);
  constexpr int32_t kAccess = int32_t(0x80110305), kBroken = int32_t(0x80110306);
  const Load none = {0, 0}, cancel = {kCancel, 1}, wrongSize = {0, 100};
  const Case cases[] = {
      {"both loaded", {kGood}, {kGood}, "", {}, {0, 1, 2, 3, 6, 7, 8, 18, 20}, KM_MODE_FIELD},
      {"no crossword at first: no question", {kGood}, {none}, "", {}, {0, 1, 2, 3, 6, 7, 8, 18, 20},
       KM_MODE_FIELD},
      {"game load cancelled, try again", {cancel, kGood}, {kGood}, "n", {A},
       {0, 1, 2, 4, 5, 1, 2, 3, 6, 7, 8, 18, 20}, KM_MODE_FIELD},
      {"game load cancelled, back to the title", {cancel}, {}, "y", {A}, {0, 1, 2, 4, 5, 19, 20}, KM_MODE_TITLE},
      {"game save of another size, back to the title", {{0, 1000}}, {}, "y", {A}, {0, 1, 2, 4, 5, 19, 20},
       KM_MODE_TITLE},
      {"card removed, go on", {kGood}, {{kRemoved, 1}}, "y", {B}, {0, 1, 2, 3, 6, 7, 8, 9, 13, 18, 20},
       KM_MODE_FIELD},
      {"card removed, retry finds none, go on", {kGood}, {{kNoCard, 1}, none}, "ny", {B, E},
       {0, 1, 2, 3, 6, 7, 8, 9, 13, 14, 15, 16, 17, 12, 13, 18, 20}, KM_MODE_FIELD},
      {"broken data, retry loads", {kGood}, {{kBroken, 1}, kGood}, "n", {C},
       {0, 1, 2, 3, 6, 7, 8, 10, 13, 14, 15, 16, 17, 18, 20}, KM_MODE_FIELD},
      {"crossword refused for its size, go on", {kGood}, {wrongSize}, "y", {C},
       {0, 1, 2, 3, 6, 7, 8, 10, 13, 18, 20}, KM_MODE_FIELD},
      {"access error, retry: card removed, go on", {kGood}, {{kAccess, 1}, {kRemoved, 1}}, "ny", {D, B},
       {0, 1, 2, 3, 6, 7, 8, 11, 13, 14, 15, 16, 17, 9, 13, 18, 20}, KM_MODE_FIELD},
  };
  // the game saved with one sum of money, which a taken load brings back
  const std::string gamePath = root_ + "/ZQPV482130000/REVO.BIN";
  const std::string crossPath = root_ + "/ZQPV482130001/KMCW.BIN";
  const int32_t savedMoney = kmwemGetPlayerMoney();
  qujSaveGame();
  for (int i = 0; i < 10 && qujSaveIsBusy(); i++) kmFrameLoopOnce();
  ASSERT_EQ(qujSaveGetResult(), GXO_UTIL_STAT_SUCCESS);
  const std::vector<uint8_t> gameBytes = quj_test::ReadFile(gamePath);
  ASSERT_EQ(gameBytes.size(), size_t(QUJ_SAVE_GAME_SIZE));
  qujCrossData good{};
  good.side = 5;
  const std::vector<uint8_t> crossBytes(reinterpret_cast<uint8_t*>(&good),
                                        reinterpret_cast<uint8_t*>(&good) + sizeof good);
  auto prepare = [](const Load& load, const std::string& path, const std::vector<uint8_t>& goodBytes) {
    fs::remove(path);
    fs::create_directories(fs::path(path).parent_path());
    if (load.bytes == 1) quj_test::WriteFile(path, goodBytes);
    if (load.bytes > 1) quj_test::WriteFile(path, std::vector<uint8_t>(size_t(load.bytes), 2));
    if (load.answer) PlatformSavedataAnswerNext(load.answer);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kmwemSetPlayerMoney(savedMoney + 10);
    GxoSetMode(KM_MODE_CWLOAD);
    kmFrameLoopOnce();
    ASSERT_EQ(GxoGetMode(), KM_MODE_CWLOAD);
    ASSERT_EQ(State(), 1) << "state 0 goes on at once";
    std::vector<int32_t> states = {0, 1};
    size_t game = 0, cross = 0, answer = 0;
    bool chosen = false;
    int noFrame = -1;
    for (int frame = 0; frame < 400 && GxoGetMode() == KM_MODE_CWLOAD; frame++) {
      const int32_t s = State();
      // the files and the dialog's answer are in place in the frame that starts the load
      if (s == 1) prepare(game < c.gameLoads.size() ? c.gameLoads[game++] : kGood, gamePath, gameBytes);
      if (s == 7 || s == 16)
        prepare(cross < c.crossLoads.size() ? c.crossLoads[cross++] : kGood, crossPath, crossBytes);
      if ((s == 5 || s == 13) && hobiGetDialogStat() == HOBI_DIALOG_OPEN) {
        if (!chosen) {
          ASSERT_LT(answer, c.answers.size());
          ASSERT_LT(answer, c.firstLines.size());
          EXPECT_EQ(FirstLine(), Sjis(c.firstLines[answer]));
          EXPECT_EQ(kmhobiGetDialog2Select(), 1) << "the cursor starts on no";
          Tap(c.answers[answer] == 'y' ? "left" : "right");
          chosen = true;
        } else {
          if (c.answers[answer] == 'n') noFrame = frame;
          Tap("circle");
          answer++;
          chosen = false;
        }
      }
      if (s == 15) {
        // the retry notice 16 frames after "no"; circle does not close it, cross does
        if (State() == 15 && noFrame >= 0) {
          EXPECT_EQ(frame - noFrame, 17);
          EXPECT_EQ(FirstLine(), Sjis("クロスワードデータの"));
          Tap("circle");
          kmFrameLoopOnce();
          frame++;
          EXPECT_EQ(State(), 15);
          noFrame = -1;
        }
        Tap("cross");
      }
      kmFrameLoopOnce();
      if (State() != states.back()) states.push_back(State());
    }
    EXPECT_EQ(states, c.states);
    EXPECT_EQ(answer, c.answers.size());
    for (int i = 0; i < 10 && GxoGetMode() != c.mode; i++) kmFrameLoopOnce();
    EXPECT_EQ(GxoGetMode(), c.mode);
    EXPECT_EQ(game, c.gameLoads.size());
    EXPECT_EQ(cross, c.crossLoads.size());
    // the saved game is in place only when its load was taken
    EXPECT_EQ(kmwemGetPlayerMoney(), c.mode == KM_MODE_FIELD ? savedMoney : savedMoney + 10);
    GxoSetMode(KM_MODE_BLANK);
    for (int i = 0; i < 3; i++) kmFrameLoopOnce();
  }
}

}  // namespace
