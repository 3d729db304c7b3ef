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
#include "game/hobi/hobiDialog.h"
#include "game/modes/qujCwLoad.h"
#include "game/state/qujCrossword.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoSystem.h"
#include "platform/PlatformPad.h"
#include "platform/PlatformSavedata.h"

namespace {

namespace fs = std::filesystem;
using quj_test::Sjis;

// One load: the savedata dialog's record result (0: it does its work) and the file it finds (0 none,
// 1 a good one, else that many bytes).
struct Load {
  int32_t answer;
  int bytes;
};
constexpr int32_t kCancel = 1;
constexpr int32_t kRemoved = int32_t(0x80110301), kNoCard = int32_t(0x80110302);
constexpr int32_t kAccess = int32_t(0x80110305), kBroken = int32_t(0x80110306);
constexpr Load kGood = {0, 1}, kNone = {0, 0}, kCancelled = {kCancel, 1}, kWrongSize = {0, 100};

// The first lines of the yes/no dialogs: to the title without a load; the card removed; the crossword's
// load failed; an access error; no crossword data.
constexpr const char* kToTitle = "ロードを行わずにタイトル画面へ";
constexpr const char* kCardRemoved = "”メモリースティック”が抜かれたため";
constexpr const char* kLoadFailed = "クロスワードデータのロードに";
constexpr const char* kAccessError = "アクセスエラーが発生したため";
constexpr const char* kNoData = "クロスワードデータがありません。";

struct Case {
  const char* name;
  std::vector<Load> gameLoads;          // each load of "REVO.BIN" (a good one when the list ends)
  std::vector<Load> crossLoads;         // each load of "KMCW.BIN" (a good one when the list ends)
  std::string answers;                  // 'y' or 'n' for each yes/no dialog in turn
  std::vector<const char*> firstLines;  // the first line of each yes/no dialog
  std::vector<int32_t> states;          // the states passed, each once in a row
  int32_t mode;                         // the mode that follows
};

// The game's load: taken, cancelled and tried again, cancelled for the title, refused for its size.
const Case kGameLoads[] = {
    {"both loaded", {kGood}, {kGood}, "", {}, {0, 1, 2, 3, 6, 7, 8, 18, 20}, KM_MODE_FIELD},
    {"game load cancelled, try again",
     {kCancelled, kGood},
     {kGood},
     "n",
     {kToTitle},
     {0, 1, 2, 4, 5, 1, 2, 3, 6, 7, 8, 18, 20},
     KM_MODE_FIELD},
    {"game load cancelled, back to the title",
     {kCancelled},
     {},
     "y",
     {kToTitle},
     {0, 1, 2, 4, 5, 19, 20},
     KM_MODE_TITLE},
    {"game save of another size, back to the title",
     {{0, 1000}},
     {},
     "y",
     {kToTitle},
     {0, 1, 2, 4, 5, 19, 20},
     KM_MODE_TITLE},
};

// The crossword's load after the game's: none at first, a removed card, broken data, a refused size, an
// access error, each with its retries.
const Case kCrosswordLoads[] = {
    {"no crossword at first: no question", {kGood}, {kNone}, "", {}, {0, 1, 2, 3, 6, 7, 8, 18, 20}, KM_MODE_FIELD},
    {"card removed, go on",
     {kGood},
     {{kRemoved, 1}},
     "y",
     {kCardRemoved},
     {0, 1, 2, 3, 6, 7, 8, 9, 13, 18, 20},
     KM_MODE_FIELD},
    {"card removed, retry finds none, go on",
     {kGood},
     {{kNoCard, 1}, kNone},
     "ny",
     {kCardRemoved, kNoData},
     {0, 1, 2, 3, 6, 7, 8, 9, 13, 14, 15, 16, 17, 12, 13, 18, 20},
     KM_MODE_FIELD},
    {"broken data, retry loads",
     {kGood},
     {{kBroken, 1}, kGood},
     "n",
     {kLoadFailed},
     {0, 1, 2, 3, 6, 7, 8, 10, 13, 14, 15, 16, 17, 18, 20},
     KM_MODE_FIELD},
    {"crossword refused for its size, go on",
     {kGood},
     {kWrongSize},
     "y",
     {kLoadFailed},
     {0, 1, 2, 3, 6, 7, 8, 10, 13, 18, 20},
     KM_MODE_FIELD},
    {"access error, retry: card removed, go on",
     {kGood},
     {{kAccess, 1}, {kRemoved, 1}},
     "ny",
     {kAccessError, kCardRemoved},
     {0, 1, 2, 3, 6, 7, 8, 11, 13, 14, 15, 16, 17, 9, 13, 18, 20},
     KM_MODE_FIELD},
};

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
  static int32_t State() { return qujCwLoadGetState()->state; }
  static std::string FirstLine() {
    hobiDialogLayout layout;
    hobiGetDialogLayout(&layout);
    return layout.lines > 0 && layout.line[0] ? layout.line[0] : "";
  }

  // The game saved with one sum of money, which a taken load brings back; the good files' bytes.
  void SaveTheGame() {
    gamePath_ = root_ + "/ZQPV482130000/REVO.BIN";
    crossPath_ = root_ + "/ZQPV482130001/KMCW.BIN";
    savedMoney_ = kmwemGetPlayerMoney();
    qujSaveGame();
    for (int i = 0; i < 10 && qujSaveIsBusy(); i++) kmFrameLoopOnce();
    ASSERT_EQ(qujSaveGetResult(), GXO_UTIL_STAT_SUCCESS);
    gameBytes_ = quj_test::ReadFile(gamePath_);
    ASSERT_EQ(gameBytes_.size(), size_t(QUJ_SAVE_GAME_SIZE));
    qujCrossData good{};
    good.side = 5;
    crossBytes_.assign(reinterpret_cast<uint8_t*>(&good), reinterpret_cast<uint8_t*>(&good) + sizeof good);
  }

  // The file and the dialog's answer in place for a load that starts in this frame.
  static void Prepare(const Load& load, const std::string& path, const std::vector<uint8_t>& goodBytes) {
    fs::remove(path);
    fs::create_directories(fs::path(path).parent_path());
    if (load.bytes == 1) quj_test::WriteFile(path, goodBytes);
    if (load.bytes > 1) quj_test::WriteFile(path, std::vector<uint8_t>(size_t(load.bytes), 2));
    if (load.answer) PlatformSavedataAnswerNext(load.answer);
  }

  // Each case in turn, from the mode's start to the mode that follows it.
  template <size_t N>
  void RunAll(const Case (&cases)[N]) {
    SaveTheGame();
    if (HasFatalFailure()) return;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      Run(c);
      if (HasFatalFailure()) return;
    }
  }

  void Run(const Case& c);
  // In a frame showing a yes/no dialog: the cursor to the case's answer, then circle in the next frame.
  void Answer(const Case& c, int frame);

  std::string root_, gamePath_, crossPath_;
  int32_t savedMoney_ = 0;
  std::vector<uint8_t> gameBytes_, crossBytes_;
  // where the case is: the loads and answers done, the cursor moved, the frame of the last "no"
  size_t game_ = 0, cross_ = 0, answer_ = 0;
  bool chosen_ = false;
  int noFrame_ = -1;
};

void CwLoad::Answer(const Case& c, int frame) {
  if (!chosen_) {
    ASSERT_LT(answer_, c.answers.size());
    ASSERT_LT(answer_, c.firstLines.size());
    EXPECT_EQ(FirstLine(), Sjis(c.firstLines[answer_]));
    EXPECT_EQ(kmhobiGetDialog2Select(), 1) << "the cursor starts on no";
    Tap(c.answers[answer_] == 'y' ? "left" : "right");
    chosen_ = true;
    return;
  }
  if (c.answers[answer_] == 'n') noFrame_ = frame;
  Tap("circle");
  answer_++;
  chosen_ = false;
}

void CwLoad::Run(const Case& c) {
  kmwemSetPlayerMoney(savedMoney_ + 10);
  GxoSetMode(KM_MODE_CWLOAD);
  kmFrameLoopOnce();
  ASSERT_EQ(GxoGetMode(), KM_MODE_CWLOAD);
  ASSERT_EQ(State(), 1) << "state 0 goes on at once";
  std::vector<int32_t> states = {0, 1};
  game_ = cross_ = answer_ = 0;
  chosen_ = false;
  noFrame_ = -1;
  for (int frame = 0; frame < 400 && GxoGetMode() == KM_MODE_CWLOAD; frame++) {
    const int32_t s = State();
    // the files and the dialog's answer are in place in the frame that starts the load
    if (s == 1) Prepare(game_ < c.gameLoads.size() ? c.gameLoads[game_++] : kGood, gamePath_, gameBytes_);
    if (s == 7 || s == 16)
      Prepare(cross_ < c.crossLoads.size() ? c.crossLoads[cross_++] : kGood, crossPath_, crossBytes_);
    if ((s == 5 || s == 13) && hobiGetDialogStat() == HOBI_DIALOG_OPEN) {
      Answer(c, frame);
      if (HasFatalFailure()) return;
    }
    if (s == 15) {
      // the retry notice 16 frames after "no"; circle does not close it, cross does
      if (State() == 15 && noFrame_ >= 0) {
        EXPECT_EQ(frame - noFrame_, 17);
        EXPECT_EQ(FirstLine(), Sjis("クロスワードデータの"));
        Tap("circle");
        kmFrameLoopOnce();
        frame++;
        EXPECT_EQ(State(), 15);
        noFrame_ = -1;
      }
      Tap("cross");
    }
    kmFrameLoopOnce();
    if (State() != states.back()) states.push_back(State());
  }
  EXPECT_EQ(states, c.states);
  EXPECT_EQ(answer_, c.answers.size());
  for (int i = 0; i < 10 && GxoGetMode() != c.mode; i++) kmFrameLoopOnce();
  EXPECT_EQ(GxoGetMode(), c.mode);
  EXPECT_EQ(game_, c.gameLoads.size());
  EXPECT_EQ(cross_, c.crossLoads.size());
  // the saved game is in place only when its load was taken
  EXPECT_EQ(kmwemGetPlayerMoney(), c.mode == KM_MODE_FIELD ? savedMoney_ : savedMoney_ + 10);
  GxoSetMode(KM_MODE_BLANK);
  for (int i = 0; i < 3; i++) kmFrameLoopOnce();
}

TEST_F(CwLoad, EachOutcomeAndAnswerOfTheGameLoad) { RunAll(kGameLoads); }

TEST_F(CwLoad, EachOutcomeAndAnswerOfTheCrosswordLoad) { RunAll(kCrosswordLoads); }

}  // namespace
