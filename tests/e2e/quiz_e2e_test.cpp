// The island quiz end to end on the sample disc's map 22, in one run of the program: the day's layout
// has the Hoshidake group on the meadow, the player walks up to them with the pad and presses circle,
// their script (the sample disc's quiz) asks three questions from its file, the pad moves the choice
// cursor and answers, the correct and wrong marks show, and the score lands in its work variable and
// in the closing words. The sample disc's psychology test, colour therapy and two-choice quiz against the
// count-down run the same way with their windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "field/FieldFixture.h"
#include "game/field/qujChara.h"
#include "game/field/qujPlayer.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiChoiceWin.h"
#include "game/hobi/hobiExamMarks.h"
#include "game/hobi/hobiMsgWin.h"
#include "game/menu/hobiCountDownWin.h"
#include "game/menu/hobiOpeningWin.h"
#include "game/menu/hobiPsyTestWin.h"
#include "game/script/voraNPC.h"
#include "game/script/voraScript.h"
#include "game/state/voraEventFlag.h"
#include "platform/PlatformPad.h"

namespace {

constexpr int32_t kHoshidake = 296;

class QuizRun : public FieldFixture {
 protected:
  // Lays out the day with the Hoshidake group standing on the meadow of map 22 with a script (the quiz,
  // number 12, unless another is given), and enters the map.
  void Enter(int32_t script = 12) {
    srand(29);
    kmvoraClearNPCLayoutTime();
    kmvoraInitNPCDayStart();
    int32_t free = 0;
    while (free < VORA_NPC_RECORDS && voraNPCGetRecord(free)->chrID != 0) free++;
    ASSERT_LT(free, VORA_NPC_RECORDS);
    voraNPCInitData& r = *voraNPCGetRecord(free);
    r = voraNPCInitData{};
    r.chrID = kHoshidake;
    r.motion = 1;
    r.loop = 1;
    r.map = 22;
    r.x = 20;
    r.y = 20;
    r.script = script;
    r.resident = 20;
    EnterAfterTheWipe(22);
  }
  // Presses a button in the next frame and runs that frame.
  void Press(const char* button) {
    Tap(button);
    kmFrameLoopOnce();
  }
  // The residents held still with the Hoshidake group four cells up the meadow; the stick walks the
  // player up to them and circle starts their script.
  void WalkUpAndTalk() {
    for (int32_t n = 0; n < voraNPCGetCount(); n++) voraNPCSetState(n, 4);
    npc_ = voraNPCFindKind(kHoshidake);
    ASSERT_GE(npc_, 0);
    K5WVector p{};
    qujPlayerGetPos(&p);
    const K5WVector there = {p.x, p.y, p.z + 4 * 39.2f, 1.0f};
    qujCharaSetPos(voraNPCGetChr(npc_), &there);
    for (int i = 0; i < 60; i++) {
      qujPlayerGetPos(&p);
      const float dx = there.x - p.x, dz = there.z - p.z;
      if (dx * dx + dz * dz < 60.0f * 60.0f) break;
      Hold("stick:128,0", 1);
      kmFrameLoopOnce();
    }
    for (int i = 0; i < 10; i++) kmFrameLoopOnce();
    Press("circle");
    ASSERT_EQ(voraScript.iNPCID, npc_);
    ASSERT_TRUE(kmStatusFlags & KM_STATUS_EVENT);
  }
  // Frames until the message window has typed its page.
  static bool UntilTyped() {
    for (int i = 0; i < 200; i++) {
      if (kmhobiGetMsgWinStat() == MSGWIN_OPENCOMP && kmhobiGetMsgEnd() == 1) return true;
      kmFrameLoopOnce();
    }
    return false;
  }
  // The resident's script `script` started and its greeting closed with circle.
  void StartAndGreet(int32_t script) {
    Enter(script);
    ASSERT_NO_FATAL_FAILURE(WalkUpAndTalk());
    ASSERT_TRUE(UntilTyped());  // the greeting
    Press("circle");
  }
  // The last words typed and closed with circle; the script then ends.
  void LastWordsEndTheScript() {
    ASSERT_TRUE(UntilTyped());
    Press("circle");
    for (int i = 0; i < 60 && voraScriptState.running; i++) kmFrameLoopOnce();
    EXPECT_FALSE(voraScriptState.running);
  }
  // A text page that opens, stays `frames` frames and closes with `button`.
  void PageShownThenClosed(int32_t (*stat)(), int frames, const char* button) {
    for (int i = 0; i < 200 && stat() != HOBI_PANEL_OPEN; i++) kmFrameLoopOnce();
    ASSERT_EQ(stat(), HOBI_PANEL_OPEN);
    for (int i = 0; i < frames; i++) kmFrameLoopOnce();
    Press(button);
    for (int i = 0; i < 200 && stat() != HOBI_PANEL_CLOSED; i++) kmFrameLoopOnce();
    ASSERT_EQ(stat(), HOBI_PANEL_CLOSED);
  }
  void TwoChoiceQuiz(bool answer);
  int32_t npc_ = -1;
};

TEST_F(QuizRun, ThreeQuestionsOfTheSampleQuizAnsweredWithThePad) {
  ASSERT_NO_FATAL_FAILURE(StartAndGreet(12));
  std::vector<int32_t> asked;
  bool correctShown = false, wrongShown = false;
  for (int q = 0; q < 3; q++) {
    SCOPED_TRACE(q);
    for (int i = 0; i < 200 && kmhobiIsChoiceWinOpen() != 1; i++) kmFrameLoopOnce();
    ASSERT_EQ(kmhobiIsChoiceWinOpen(), 1);
    ASSERT_TRUE(UntilTyped());
    // question n of the file read from the disc: its correct row is the record's first word
    const int32_t n = voraScript.quiz_list[q];
    asked.push_back(n);
    ASSERT_TRUE(n >= 0 && n < 12) << n;
    const uint32_t at = kVoraDataOffset + 192u * uint32_t(n);
    ASSERT_LE(at + 192u, voraScriptState.size);
    EXPECT_EQ(voraScript.quiz_answer, int32_t(voraScriptState.voraScriptBuf[at]));
    for (int i = 0; i < 10; i++) kmFrameLoopOnce();  // the choice window comes up
    // the first two answered right, the third wrong: the pad moves the cursor down to the row
    const int32_t row = q < 2 ? voraScript.quiz_answer : (voraScript.quiz_answer + 1) % 3;
    for (int i = 0; i < 3 && kmhobiGetChoiceCursor() != row; i++) {
      Press("down");
      for (int f = 0; f < 4; f++) kmFrameLoopOnce();
    }
    ASSERT_EQ(kmhobiGetChoiceCursor(), row);
    Press("circle");
    for (int i = 0; i < 60; i++) {
      kmFrameLoopOnce();
      correctShown = correctShown || kmhobiGetCorrectStat() == HOBI_WIN_OPEN;
      wrongShown = wrongShown || kmhobiGetWrongStat() == HOBI_WIN_OPEN;
    }
  }
  EXPECT_TRUE(correctShown);
  EXPECT_TRUE(wrongShown);
  // three different questions
  EXPECT_NE(asked[0], asked[1]);
  EXPECT_NE(asked[1], asked[2]);
  EXPECT_NE(asked[0], asked[2]);
  ASSERT_TRUE(UntilTyped());
  EXPECT_EQ(voraScript.work_common2, 2);
  EXPECT_EQ(voraScript.work_common3, 3);
  EXPECT_EQ(voraScript.work_num, 2);  // the closing words tell it through <NUM>
  LastWordsEndTheScript();
}

// The sample disc's psychology test (script 14): two questions answered in the choice window, a third
// with two pictures answered with down and circle, each answer's explanation page closed with cross,
// and the result page of the analysed trait closed with circle.
TEST_F(QuizRun, TheSamplePsychologyTestWithItsPicturesAndPages) {
  ASSERT_NO_FATAL_FAILURE(StartAndGreet(14));
  for (int q = 0; q < 3; q++) {
    SCOPED_TRACE(q);
    for (int i = 0; i < 10; i++) kmFrameLoopOnce();
    ASSERT_TRUE(UntilTyped());  // the question
    Press("circle");
    if (q < 2) {
      for (int i = 0; i < 200 && kmhobiIsChoiceWinOpen() != 1; i++) kmFrameLoopOnce();
      ASSERT_EQ(kmhobiIsChoiceWinOpen(), 1);
      for (int i = 0; i < 10; i++) kmFrameLoopOnce();
    } else {
      for (int i = 0; i < 200 && kmhobiGetPsyPictureState() != HOBI_PSY_PICTURE_SHOWN; i++) kmFrameLoopOnce();
      ASSERT_EQ(kmhobiGetPsyPictureState(), HOBI_PSY_PICTURE_SHOWN);
      EXPECT_EQ(hobiPsyGetView().pictureRows, 2);
      Press("down");
      EXPECT_EQ(kmhobiGetPsyPictureCursor(), 1);
    }
    Press("circle");
    for (int i = 0; i < 10; i++) kmFrameLoopOnce();
    ASSERT_TRUE(UntilTyped());  // the words after the answer
    Press("circle");
    ASSERT_NO_FATAL_FAILURE(PageShownThenClosed(kmhobiGetPsyAnswerStat, 5, "cross"));
  }
  EXPECT_EQ(voraScript.work_select, 1);  // the second picture
  ASSERT_NO_FATAL_FAILURE(PageShownThenClosed(kmhobiGetPsyResultStat, 30, "circle"));
  LastWordsEndTheScript();  // the closing words
}

// The sample disc's colour therapy (script 15): the chart of two colours, down and circle choose the
// second, and the result panel shows a text of that colour until circle closes it.
TEST_F(QuizRun, TheSampleColourTherapyWithItsChartAndResult) {
  ASSERT_NO_FATAL_FAILURE(StartAndGreet(15));
  for (int i = 0; i < 200 && hobiOpeningGetView().chartState != HOBI_OPENING_SHOWN; i++) kmFrameLoopOnce();
  ASSERT_EQ(hobiOpeningGetView().chartState, HOBI_OPENING_SHOWN);
  Press("down");
  EXPECT_EQ(kmhobiGetColorTherapySelect(), 1);
  Press("circle");
  EXPECT_EQ(voraScript.work_select, 1);
  for (int i = 0; i < 200 && kmhobiGetColorTherapyResultStat() != HOBI_PANEL_OPEN; i++) kmFrameLoopOnce();
  ASSERT_EQ(kmhobiGetColorTherapyResultStat(), HOBI_PANEL_OPEN);
  EXPECT_EQ(hobiOpeningGetView().chartState, HOBI_OPENING_CLOSED);  // the chart went once its sprites were free
  for (int i = 0; i < 30; i++) kmFrameLoopOnce();
  Press("circle");
  for (int i = 0; i < 200 && kmhobiGetColorTherapyResultStat() != HOBI_PANEL_CLOSED; i++) kmFrameLoopOnce();
  EXPECT_EQ(kmhobiGetColorTherapyResultStat(), HOBI_PANEL_CLOSED);
  for (int i = 0; i < 10; i++) kmFrameLoopOnce();
  LastWordsEndTheScript();  // the goodbye
}

// The sample disc's two-choice quiz against the count-down (script 16): answered right in time with the
// pad, or left to run out.
void QuizRun::TwoChoiceQuiz(bool answer) {
  ASSERT_NO_FATAL_FAILURE(StartAndGreet(16));
  for (int i = 0; i < 200 && hobiOpeningGetView().quizState != HOBI_OPENING_SHOWN; i++) kmFrameLoopOnce();
  ASSERT_EQ(hobiOpeningGetView().quizState, HOBI_OPENING_SHOWN);
  for (int i = 0; i < 10; i++) kmFrameLoopOnce();
  EXPECT_GT(kmhobiGetCountDownLeft(), 0);
  if (answer) {
    if (voraScript.quiz_answer == 1) Press("down");
    EXPECT_EQ(kmhobiGetQuiz2Select(), voraScript.quiz_answer);
    Press("circle");
    EXPECT_EQ(voraScript.work_common, 1);
    EXPECT_EQ(voraScript.work_common2, 1);
  } else {
    for (int i = 0; i < 400 && voraScript.work_common != 2; i++) kmFrameLoopOnce();
    EXPECT_EQ(voraScript.work_common, 2);  // time over
    EXPECT_EQ(kmhobiGetCountDownLeft(), 0);
  }
  for (int i = 0; i < 20; i++) kmFrameLoopOnce();
  EXPECT_EQ(hobiOpeningGetView().quizState, HOBI_OPENING_CLOSED);
  LastWordsEndTheScript();  // right, or too bad
}

TEST_F(QuizRun, TheSampleTwoChoiceQuizAnsweredInTime) { TwoChoiceQuiz(true); }

TEST_F(QuizRun, TheSampleTwoChoiceQuizTimesOut) { TwoChoiceQuiz(false); }

}  // namespace
