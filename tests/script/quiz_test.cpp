// Quiz, certification and psychology test commands over script files written by the assembler: the
// sample disc's quiz asked by its resident with the pad answering, the certificate's waits, the
// psychology analysis at its level edges, the examination's result lookups, and damaged files, which
// end the event without a read outside the file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "common/Sjis.h"
#include "common/TempFiles.h"
#include "game/hobi/hobiExamMarks.h"
#include "game/hobi/hobiString.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraPsyData.h"
#include "game/state/wemPlayData.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "platform/PlatformLog.h"

namespace {

using quj_test::Sjis;

void ResetPsy() {
  int32_t size = 0;
  void* record = kmvoraGetPsyData(&size);
  std::memset(record, 0, size_t(size));
}

class Quiz : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    Gxo2DExit();
    Gxo2DStartUp();
    hobiExamMarksInit();
    kmvoraClearEventFlagData();
    ResetPsy();
  }
  void TearDown() override {
    ScriptFixture::TearDown();
    Gxo2DExit();
  }
  // Frames of the script task and the exam marks; a message shown ends at once (its page typed).
  void Run(int32_t n = 1) {
    for (int32_t i = 0; i < n; i++) {
      Frames(1);
      hobiExamMarksUpdate();
      Gxo2DFrame();
      if (Fake().msgWinStat == 1) Fake().msgWinStat = 2;
      Fake().msgEnd = 1;
    }
  }
  void Press(uint32_t button) {
    Fake().pressed[0] = button;
    Run(1);
  }
};

std::vector<uint8_t> SampleScript(const char* name) {
  return quj_test::ReadFile(std::string(QUJ_DISC_STAGE_PATH) + "/PSP_GAME/USRDIR/data/script/" + name + ".scb");
}

TEST_F(Quiz, AResidentAsksThreeQuestionsOfTheSampleQuizAndKeepsTheScore) {
  const std::vector<uint8_t> file = SampleScript("hoshi");
  ASSERT_EQ(file.size(), size_t(kVoraDataOffset + 12 * 192));
  AddFile("hoshi", file);
  Disc();
  Fake().random = 7;
  Start(12);
  ASSERT_TRUE(Running());
  Run(2);
  Press(0x200);  // the greeting
  std::vector<std::string> asked;
  bool correctShown = false, wrongShown = false;
  for (int q = 0; q < 3; q++) {
    for (int i = 0; i < 60 && Fake().choiceOpen == 0; i++) Run(1);
    ASSERT_EQ(Fake().choiceOpen, 1) << q;
    asked.push_back(Fake().messages.back());
    // the question and its rows come from the file: question n at 85604 + 192 n
    const int32_t n = voraScript.quiz_list[q];
    const uint32_t at = kVoraDataOffset + 192u * uint32_t(n);
    EXPECT_EQ(asked.back(), std::string(reinterpret_cast<const char*>(&file[at + 8])));
    EXPECT_EQ(Fake().choiceText, std::string(reinterpret_cast<const char*>(&file[at + 128])));
    EXPECT_EQ(voraScript.quiz_answer, int32_t(file[at]));
    // the first two right, the third wrong
    Fake().choiceCursor = q < 2 ? voraScript.quiz_answer : (voraScript.quiz_answer + 1) % 3;
    Press(0x200);
    EXPECT_EQ(Fake().choiceOpen, 0);
    for (int i = 0; i < 10; i++) {
      Run(1);
      correctShown = correctShown || kmhobiGetCorrectStat() == 2;
      wrongShown = wrongShown || kmhobiGetWrongStat() == 2;
    }
  }
  EXPECT_TRUE(correctShown);
  EXPECT_TRUE(wrongShown);
  EXPECT_NE(asked[0], asked[1]);
  EXPECT_NE(asked[1], asked[2]);
  for (int i = 0; i < 80 && Fake().messages.back().find(Sjis("正解！")) == std::string::npos; i++) Run(1);
  EXPECT_EQ(voraScript.work_common2, 2);
  EXPECT_EQ(voraScript.work_common3, 3);
  EXPECT_EQ(Fake().messages.back(), Sjis("２問　正解！<n>また　挑戦してね。"));
  EXPECT_EQ(kmvoraGetQuestionCount(), 1);  // one quiz played
  Press(0x200);
  Run(3);
  EXPECT_FALSE(Running());
}

TEST_F(Quiz, TheCertificateCommandsWaitForTheWindow) {
  AddScript("pakon", "CertSetup\nCertOpen\nCertClose\nExit\ndata quiz 29 0 0 \"q\" \"a<n>b\"\n");
  Disc();
  kmvoraSetCertFlag(0);
  Start(1);
  // every certificate the file holds is passed: certificate 0 again
  EXPECT_EQ(voraScript.cert_no, 0);
  std::vector<int32_t> seen = {kmhobiGetCertWinStat()};
  int32_t frames = 0;
  for (; frames < 40 && Running(); frames++) {
    const int32_t pc = voraScriptState.pc;
    Run(1);
    const int32_t stat = kmhobiGetCertWinStat();
    if (seen.back() != stat) {
      seen.push_back(stat);
      // the open command returns only once the window is open, the close once it is closed
      EXPECT_EQ(voraScriptState.pc, stat == 1 ? 1 : stat == 0 ? 2 : voraScriptState.pc) << pc;
    }
  }
  EXPECT_FALSE(Running());
  EXPECT_EQ(seen, (std::vector<int32_t>{2, 1, 2, 0}));  // opened in the start frame
  EXPECT_GT(frames, 20);
  EXPECT_EQ(kmwemGetLastCert(), 0);
  EXPECT_EQ(kmvoraGetCertFlag(0), 1);
}

std::string PsyText(int32_t t) {
  const char* text = kmvoraGetPsyTestText(t);
  return text != nullptr ? text : "";
}

// A psychology file: three questions of trait 0 and the trait texts, "level L of trait T".
std::string PsyFile() {
  std::string s;
  for (int q = 0; q < 3; q++) {
    s += "data psy " + std::to_string(q) + " 0 0 0 0 0 1 2 3 \"q\" \"a<n>b\" \"after\" \"c0\" \"c1\" \"c2\"\n";
  }
  for (int t = 0; t < 20; t++) {
    for (int l = 1; l <= 3; l++) {
      s += "data trait " + std::to_string(t) + " " + std::to_string(l) + " \"T" + std::to_string(t) + "L" +
           std::to_string(l) + "\"\n";
    }
  }
  return s;
}

TEST_F(Quiz, PsychologyScoresAndLevelsAtTheirEdges) {
  AddScript("pakon", "PsyTestProc 1\nExit\n" + PsyFile());
  Disc();
  struct Case {
    int32_t trait, points, questions, score, level;
  };
  // trait 1: 2 of 8 questions and 6 points scale to 24; trait 0: (73 - 49) / 80 = 0.3 exactly;
  // trait 18: (54 - 9) / 60 = 0.75 exactly; trait 17: (40 - 5) / 48 just under 0.75
  const Case cases[] = {{1, 6, 2, 24, 1}, {0, 73, 8, 73, 2}, {18, 54, 7, 54, 3}, {17, 40, 8, 40, 2}};
  for (const Case& c : cases) {
    voraScript.psy_point[c.trait] = c.points;
    voraScript.psy_num[c.trait] = c.questions;
  }
  Start(1);
  EXPECT_FALSE(Running());
  for (const Case& c : cases) {
    EXPECT_EQ(kmvoraGetPsyTestScore(c.trait), c.score) << c.trait;
    EXPECT_EQ(kmvoraGetPsyTestLevel(c.trait), c.level) << c.trait;
    EXPECT_EQ(PsyText(c.trait), "T" + std::to_string(c.trait) + "L" + std::to_string(c.level));
  }
  EXPECT_EQ(kmvoraGetPsyTestSetNum(), 1);
  EXPECT_EQ(PsyText(2), "");  // no question of trait 2: no text
}

TEST_F(Quiz, PsychologyAfterTheFiftiethSetStartsAgain) {
  AddScript("pakon", "PsyTestProc 1\nPsyTestSetup\nExit\n" + PsyFile());
  Disc();
  kmvoraSetPsyTestSetNum(49);
  voraScript.work_common3 = 3;
  Start(1);
  EXPECT_EQ(kmvoraGetPsyTestSetNum(), 50);
  EXPECT_EQ(kmvoraGetEventFlag(13), 1);
  EXPECT_EQ(voraScript.quiz_list[0], 0);
  EXPECT_EQ(voraScript.quiz_list[2], 2);
  EXPECT_EQ(voraScript.work_common3, 0);
}

// An examination file holding every result entry: "R<e>" names entry e.
std::string KensaFile() {
  std::string s = "data kensa 0 22 \"q\"\n";
  for (int e = 0; e < 48; e++) s += "data kensaresult " + std::to_string(e) + " \"R" + std::to_string(e) + "\" \"D\"\n";
  return s;
}

TEST_F(Quiz, ExaminationResultsByTheirTables) {
  struct Case {
    int32_t ratioTenths;  // points of traits 9-13 per question, in tenths of 20
    int32_t type1;
  };
  for (const Case& c : {Case{0, 12}, Case{10, 10}, Case{5, 11}}) {
    SCOPED_TRACE(c.ratioTenths);
    ResetPsy();
    files_.clear();
    AddScript("pakon", "PsyKensaWait\nExit\n" + KensaFile());
    Disc();
    for (int t = 9; t <= 13; t++) {
      kmvoraSetPsyKensaPoint(t, 2 * c.ratioTenths);
      kmvoraSetPsyKensaNum(t, 1);
    }
    // traits 14/15 equal (the bit at random), 17 over 16, 18 over 19, 21 over 20
    kmvoraSetPsyKensaPoint(17, 10);
    kmvoraSetPsyKensaNum(17, 1);
    kmvoraSetPsyKensaPoint(18, 10);
    kmvoraSetPsyKensaNum(18, 1);
    kmvoraSetPsyKensaPoint(21, 10);
    kmvoraSetPsyKensaNum(21, 1);
    kmvoraSetPsyKensaPoint(3, 40);  // result 0: trait 3 has the most points
    voraScript.work_common3 = 4;
    voraScript.psykensa_param = 22;  // counts for no trait
    Fake().random = 1;               // ties: odd, the first stays; equal pairs: bit 1
    Fake().pressed[0] = 0x200;
    Start(1);
    EXPECT_EQ(voraScript.work_common3, 5);
    EXPECT_EQ(kmvoraGetPsyKensaResult(0), 3);
    EXPECT_EQ(kmvoraGetPsyKensaResult(1), c.type1);
    EXPECT_EQ(std::string(kmvoraGetPsyKensaType(1)), "R" + std::to_string(9 + c.type1));
    EXPECT_EQ(kmvoraGetPsyKensaResult(2), 1 + 2 + 0 + 8);
    EXPECT_EQ(kmvoraGetPsyKensaNum(22 - 1), 1);  // trait 22 added nothing
    TearDown();
    SetUp();
  }
}

TEST_F(Quiz, DamagedFilesEndTheEventWithoutAReadOutsideThem) {
  struct Case {
    const char* what;
    std::string source;
    int32_t entry;  // work_common3 before the start
  };
  const std::vector<Case> cases = {
      {"no quiz question", "QuizSetup\nSetWork 11 0 0\nExit\n", 0},
      {"a question past the file", "QuizQuestion 0\nSetWork 11 0 0\nExit\ndata quiz 0 0 0 \"q\" \"a\"\n", 0},
      {"an entry past the list", "QuizQuestion 0\nSetWork 11 0 0\nExit\ndata quiz 0 0 0 \"q\" \"a\"\n", 12},
      {"an exam without a certificate's questions", "CertSetup\nSetWork 11 0 0\nExit\ndata quiz 28 0 0 \"q\" \"a\"\n",
       0},
      {"a psychology question past the file", "PsyTestSetup\nPsyTestProc 0\nSetWork 11 0 0\nExit\n", 0},
      {"a trait outside 0-19",
       "PsyTestProc 0\nSetWork 11 0 0\nExit\ndata psy 0 0 20 0 0 0 1 2 3 \"q\" \"a\" \"x\" \"c\" \"c\" \"c\"\n", 0},
      {"no trait texts", "PsyTestProc 1\nSetWork 11 0 0\nExit\n", 0},
      {"a trait text past the file", "PsyTestResultOpen\nSetWork 11 0 0\nExit\n", 0},
      {"no examination results", "PsyKensaWait\nSetWork 11 0 0\nExit\ndata kensa 0 1 \"q\"\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files_.clear();
    AddScript("pakon", c.source);
    Disc();
    voraScript = VoraScriptRecord{};
    voraScript.work_common3 = c.entry;
    voraScript.work_num = 77;
    voraScript.quiz_list[0] = 1;
    Fake().pressed[0] = 0x200;
    Fake().msgWinStat = 0;
    const bool logOn = PlatformLogEnabled();
    PlatformSetLogEnabled(true);
    ::testing::internal::CaptureStderr();
    Start(1);
    Run(2);
    const std::string log = ::testing::internal::GetCapturedStderr();
    PlatformSetLogEnabled(logOn);
    EXPECT_FALSE(Running());
    EXPECT_EQ(voraScript.work_num, 77) << "the event went on";
    EXPECT_NE(log.find("lies outside the script file"), std::string::npos);
    TearDown();
    SetUp();
  }
}

}  // namespace
