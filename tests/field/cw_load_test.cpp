// The crossword autoload run in its mode in this process: each load outcome and each answer to its
// dialogs, the states it passes and where it ends (the field or the title).
#include <string>
#include <vector>

#include "FieldFixture.h"
#include "common/Sjis.h"
#include "game/modes/qujCwLoad.h"
#include "gxo/GxoSystem.h"
#include "hobi/hobiDialog.h"
#include "platform/PlatformPad.h"

namespace {

using quj_test::Sjis;

class CwLoad : public FieldFixture {
 protected:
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
};

struct Case {
  const char* name;
  std::vector<int32_t> gameStats;   // the utility result of each game load
  std::vector<int32_t> crossStats;  // the utility result of each crossword load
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
  const Case cases[] = {
      {"both loaded", {1}, {1}, "", {}, {0, 1, 2, 3, 6, 7, 8, 18, 20}, KM_MODE_FIELD},
      {"no crossword at first: no question", {1}, {-17}, "", {}, {0, 1, 2, 3, 6, 7, 8, 18, 20}, KM_MODE_FIELD},
      {"game load cancelled, try again", {-1, 1}, {1}, "n", {A},
       {0, 1, 2, 4, 5, 1, 2, 3, 6, 7, 8, 18, 20}, KM_MODE_FIELD},
      {"game load cancelled, back to the title", {-1}, {}, "y", {A}, {0, 1, 2, 4, 5, 19, 20}, KM_MODE_TITLE},
      {"card removed, go on", {1}, {-11}, "y", {B}, {0, 1, 2, 3, 6, 7, 8, 9, 13, 18, 20}, KM_MODE_FIELD},
      {"card removed, retry finds none, go on", {1}, {-12, -17}, "ny", {B, E},
       {0, 1, 2, 3, 6, 7, 8, 9, 13, 14, 15, 16, 17, 12, 13, 18, 20}, KM_MODE_FIELD},
      {"broken data, retry loads", {1}, {-16, 1}, "n", {C},
       {0, 1, 2, 3, 6, 7, 8, 10, 13, 14, 15, 16, 17, 18, 20}, KM_MODE_FIELD},
      {"access error, retry: card removed, go on", {1}, {-5, -11}, "ny", {D, B},
       {0, 1, 2, 3, 6, 7, 8, 11, 13, 14, 15, 16, 17, 9, 13, 18, 20}, KM_MODE_FIELD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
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
      if (s == 2) GxoSetUtilStat(game < c.gameStats.size() ? c.gameStats[game++] : 1);
      if (s == 8 || s == 17) GxoSetUtilStat(cross < c.crossStats.size() ? c.crossStats[cross++] : 1);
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
    GxoSetMode(KM_MODE_BLANK);
    for (int i = 0; i < 3; i++) kmFrameLoopOnce();
  }
}

}  // namespace
