// Quiz, certification and psychology test commands: questions drawn from the running script's data
// area, asked in the message window, answered in a choice window, tallied in the work variables and,
// at the end of a set, folded into the game state with the results computed.
//
// Every record is read only when it lies wholly inside the file; a question, trait or text the file
// does not hold ends the event with a log line. The quiz and exam draws take their questions among
// those the file holds (at most the full counts: 600, 403, 25 certificates of 30).
#include <cstdio>
#include <cstring>
#include <string>

#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiExamMarks.h"
#include "game/hobi/hobiMsgWin.h"
#include "game/menu/hobiCountDownWin.h"
#include "game/menu/hobiOpeningWin.h"
#include "game/menu/hobiPsyTestWin.h"
#include "game/script/scpFeatures.h"
#include "game/script/voraScript.h"
#include "game/script/voraTag.h"
#include "game/script/voraWorld.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraPsyData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"

namespace {

constexpr uint32_t kCircle = 0x200, kCross = 0x400;

// Quiz and exam questions: correct row, answer mode, question text, choices.
constexpr uint32_t kQuizSize = 192, kQuizText = 8, kQuizTextSize = 120, kQuizChoice = 128, kQuizChoiceSize = 64;
// Upper limits for Held. The two-choice quiz draws from the first 403 records at most, and an exam
// has 30 consecutive records.
constexpr int32_t kQuizCount = 600, kQuiz2Count = 403, kCertQuestions = 30;
// Psychology questions and trait texts.
constexpr uint32_t kPsySize = 1608, kPsyText = 32, kPsyChoice = 160, kPsyAfter = 288, kPsyComment = 648;
// Passed to scpDataRecord as it stands, whereas Record adds kVoraDataOffset to its own positions.
// Each trait has three texts, one per level.
constexpr uint32_t kPsyTraitTexts = 326868, kPsyTraitText = 384;
constexpr int32_t kPsyTraits = 20;
// Examination questions and result entries.
constexpr uint32_t kKensaSize = 132, kKensaResults = 123884, kKensaResultSize = 392;
// The 48 entries are 9 for result 0, 23 for result 1 and 16 for result 2, in that order.
constexpr int32_t kKensaTraits = 22, kKensaEntries = 48;

// Number of questions a full test asks for each trait. They add up to 150, the 50 sets of three
// that PsyAnalyse counts; changing one breaks that match.
constexpr int32_t kPsyFull[kPsyTraits] = {8, 8, 8, 7, 7, 8, 7, 7, 8, 8, 7, 8, 7, 8, 7, 7, 7, 8, 7, 8};

// Result 1 of the examination by the levels of traits 9-13 (the value minus 1 is the type).
constexpr uint8_t kKensaResult1[243] = {
    13, 23, 23, 22, 10, 23, 22, 22, 10, 21, 3,  23, 5,  10, 10, 22, 22, 10, 21, 21, 3,  21, 21, 3,  5,  5,  10,
    20, 3,  23, 2,  3,  23, 22, 22, 3,  5,  3,  23, 8,  14, 14, 22, 22, 14, 21, 3,  3,  21, 14, 14, 8,  8,  14,
    20, 20, 3,  20, 20, 3,  2,  2,  3,  20, 3,  3,  20, 20, 14, 2,  2,  14, 8,  3,  3,  8,  14, 14, 8,  8,  14,
    19, 7,  7,  4,  6,  23, 22, 22, 7,  4,  1,  1,  4,  15, 15, 4,  15, 15, 21, 1,  1,  4,  15, 15, 4,  15, 15,
    9,  6,  23, 4,  16, 16, 4,  16, 16, 9,  17, 17, 18, 12, 23, 22, 22, 10, 21, 17, 17, 18, 21, 3,  18, 2,  10,
    20, 20, 3,  20, 16, 16, 1,  16, 16, 20, 20, 3,  20, 20, 3,  2,  2,  3,  5,  17, 17, 8,  5,  3,  8,  8,  14,
    19, 7,  7,  19, 19, 7,  4,  4,  7,  19, 1,  1,  19, 15, 15, 4,  15, 15, 4,  1,  1,  4,  15, 15, 4,  15, 15,
    19, 19, 7,  19, 19, 6,  4,  16, 16, 9,  19, 17, 19, 19, 7,  18, 4,  7,  4,  17, 17, 18, 4,  1,  18, 4,  15,
    9,  9,  7,  4,  16, 16, 4,  16, 16, 9,  4,  17, 9,  9,  7,  18, 4,  16, 9,  17, 17, 18, 9,  17, 18, 18, 11,
};

VoraScriptRecord& E = voraScript;
VoraScriptState& S = voraScriptState;

int32_t Random() { return voraWorld().random(); }

// Whole records of `size` bytes the data area holds, at most `max`.
int32_t Held(uint32_t size, int32_t max) {
  // The size is checked first because the unsigned subtraction below would wrap for a shorter
  // file. A partial record at the end is not counted: 1000 data bytes hold five records of 192.
  if (S.voraScriptBuf == nullptr || S.size < kVoraDataOffset) return 0;
  const uint32_t n = (S.size - kVoraDataOffset) / size;
  return n < uint32_t(max) ? int32_t(n) : max;
}

// Record q of `size` bytes, nullptr when q is negative or the file does not hold it.
const uint8_t* Record(int64_t q, uint32_t size) {
  // Entry gives -1 past the list, so a bad position ends up here as nullptr and callers can refuse
  // it.
  if (q < 0) return nullptr;
  return scpDataRecord(uint64_t(kVoraDataOffset) + uint64_t(q) * size, size);
}

// The question number at entry i of the set, -1 past the list.
int32_t Entry(int32_t i) { return i >= 0 && i < 12 ? E.quiz_list[i] : -1; }

std::string Slot(const uint8_t* record, uint32_t at, uint32_t size) {
  // The buffer is larger than the longest slot read in this file, 384 bytes.
  char text[1024];
  scpCopySlot(text, sizeof text, record + at, size);
  return text;
}

// A selection opens only under a shown, finished message.
bool MessageShown() {
  const VoraWorld& w = voraWorld();
  // The order matters: the talk motion is updated once the window is fully open, and the message
  // end is asked for last.
  return w.msgWinStat() == MSGWIN_OPENCOMP && voraUpdateTalkMotion() == 0 && w.msgEnd() == 1;
}

// The quiz or exam question of the set's current entry: its answer fields into the work, or nullptr.
const uint8_t* QuizQuestion() {
  // work_common3 is the position in the set. The setup commands zero it and the wait commands
  // advance it after each answer.
  const uint8_t* q = Record(Entry(E.work_common3), kQuizSize);
  if (q != nullptr) {
    E.quiz_answer = scpDataWord(q, 0);
    E.quiz_mode = scpDataWord(q, 4);
  }
  return q;
}

// The psychology question of entry i with its answer kind and trait (0-19), or nullptr.
const uint8_t* PsyQuestion(int32_t i) {
  const uint8_t* q = Record(Entry(i), kPsySize);
  if (q == nullptr) return nullptr;
  const int32_t trait = scpDataWord(q, 4);
  // Checked before anything is stored, because scpPsyTestWait uses psytest_param as an index into
  // the point and count arrays without a test of its own.
  if (trait < 0 || trait >= kPsyTraits) return nullptr;
  E.psytest_type = scpDataWord(q, 0);
  E.psytest_param = trait;
  return q;
}

}  // namespace

// Fills the list with 0 to n - 1 and swaps two random places 2n times, so each number stays in it
// exactly once. The list must have room for n entries.
void voraShuffle(int16_t* list, int32_t n) {
  for (int32_t i = 0; i < n; i++) list[i] = int16_t(i);
  // Nothing to swap, and a modulo by zero would follow.
  if (n <= 0) return;
  for (int32_t k = 0; k < 2 * n; k++) {
    const int32_t a = Random() % n, b = Random() % n;
    const int16_t t = list[a];
    list[a] = list[b];
    list[b] = t;
  }
}

// ---- The quiz of twelve questions

int32_t scpQuizSetup(int32_t pc) {
  const int32_t n = Held(kQuizSize, kQuizCount);
  if (n == 0) return scpRefuse(pc, "quiz question", 0);
  int16_t list[kQuizCount];
  voraShuffle(list, n);
  // With fewer than twelve questions held, the list is repeated: with five, entry 5 asks the same
  // question as entry 0.
  for (int32_t i = 0; i < 12; i++) E.quiz_list[i] = list[i % n];
  E.work_common2 = 0;
  E.work_common3 = 0;
  return pc + 1;
}

int32_t scpQuizQuestion(int32_t pc) {
  // Argument 1 asks nothing and just counts the quiz, while 0 asks the current question. Other
  // values are skipped.
  if (voraArg(pc, 0) == 1) {
    kmwemIncQuizCount();
    kmvoraIncQuestionCount();
    return pc + 1;
  }
  if (voraArg(pc, 0) != 0) return pc + 1;
  // Tries again until the message window is free, so a message still in use is not replaced.
  if (!voraIsMsgWinFree()) return pc;
  const uint8_t* q = QuizQuestion();
  if (q == nullptr) return scpRefuse(pc, "quiz question", Entry(E.work_common3));
  voraTalkMessage(Slot(q, kQuizText, kQuizTextSize).c_str());
  voraWorld().openChoiceWin(Slot(q, kQuizChoice, kQuizChoiceSize).c_str());
  S.select_cancel = 0;
  return scpFrameEnd(pc);
}

int32_t scpQuizChoice(int32_t pc) {
  if (!MessageShown()) return pc;
  const uint8_t* q = Record(Entry(E.work_common3), kQuizSize);
  if (q == nullptr) return scpRefuse(pc, "quiz question", Entry(E.work_common3));
  voraWorld().openChoiceWin(Slot(q, kQuizChoice, kQuizChoiceSize).c_str());
  // A nonzero argument lets the player cancel the selection.
  S.select_cancel = voraArg(pc, 0) != 0 ? 1 : 0;
  return scpFrameEnd(pc);
}

int32_t scpQuizWait(int32_t pc) {
  const VoraWorld& w = voraWorld();
  voraUpdateTalkMotion();
  if (!(w.padPressed(0) & kCircle)) return pc;
  const int32_t row = w.getChoiceCursor();
  // The cursor is read before the window closes. work_common tells whether this answer was right,
  // and work_common2 keeps the count of right answers.
  E.work_select = row;
  if (row == E.quiz_answer) {
    E.work_common = 1;
    E.work_common2 += 1;
  } else {
    E.work_common = 0;
  }
  voraDebugPrintf("正解数:%d\n", E.work_common2);
  E.work_common3 += 1;
  w.closeChoiceWin();
  return scpFrameEnd(pc);
}

// ---- The two-choice quiz against the count-down

int32_t scpQuiz2Setup(int32_t pc) {
  const int32_t n = Held(kQuizSize, kQuiz2Count);
  if (n == 0) return scpRefuse(pc, "quiz question", 0);
  int16_t list[kQuiz2Count];
  voraShuffle(list, n);
  // Just entry 0 is filled, and scpQuiz2Wait moves work_common3 past it, so this command must run
  // again before the next question.
  E.quiz_list[0] = list[0];
  E.work_common2 = 0;
  E.work_common3 = 0;
  return pc + 1;
}

int32_t scpQuiz2Question(int32_t pc) {
  const uint8_t* q = QuizQuestion();
  if (q == nullptr) return scpRefuse(pc, "quiz question", Entry(E.work_common3));
  kmhobiOpenQuiz2Win(Slot(q, kQuizText, kQuizTextSize).c_str(), Slot(q, kQuizChoice, kQuizChoiceSize).c_str());
  S.select_cancel = 0;
  return scpFrameEnd(pc);
}

int32_t scpQuiz2Wait(int32_t pc) {
  // The time is tested before the button, so a press on the pass where it reaches zero comes too
  // late. work_common 2 means time over, beside 1 for right and 0 for wrong, and the streak in
  // flag 2 is left alone.
  if (kmhobiGetCountDownLeft() == 0) {
    voraDebugPrintf("タイムオーバー");
    E.work_common = 2;
    kmhobiCloseQuiz2Win();
    E.work_common3 += 1;
    return scpFrameEnd(pc);
  }
  if (!(voraWorld().padPressed(0) & kCircle)) return pc;
  kmhobiCloseQuiz2Win();
  S.frame_end = 1;
  E.work_select = kmhobiGetQuiz2Select();
  if (E.work_select != E.quiz_answer) {
    E.work_common = 0;
    // Flag 2 counts right answers in a row; a wrong one starts it again.
    kmvoraSetEventFlag16(2, 0);
    E.work_common3 += 1;
    return pc + 1;
  }
  E.work_common2 += 1;
  E.work_common = 1;
  kmvoraSetEventFlag16(2, int16_t(kmvoraGetEventFlag16(2) + 1));
  // Draw 0 pays money and 1-5 raise the fortune of that number. work_flag tells the script which
  // reward it was.
  const int32_t k = Random() % 6;
  const float t = kmhobiGetCountDownTime();
  if (k == 0) {
    // The gain is a share of the money owned, times the count-down time. With a time of 2.5 and
    // 1000 in hand it is 2.5 * 1000 * 0.01 = 25; the minimum is 5, so a player without money still
    // gets something.
    const double rate = t >= 2 ? 0.01 : t >= 1 ? 0.005 : 0.001;
    const int32_t money = kmwemGetPlayerMoney();
    int32_t gain = int32_t(double(t) * money * rate);
    if (gain < 5) gain = 5;
    E.work_money = gain;
    kmwemSetPlayerMoney(money + gain);
    E.work_flag = 0;
  } else {
    // The fraction is dropped: a time of 2.5 gives 37 points, 1.5 gives 15 and 0.9 gives 4. Less
    // than 1 is raised to 1.
    int32_t n = t >= 2 ? int32_t(t * 15) : t >= 1 ? int32_t(t * 10) : int32_t(t * 5);
    if (n < 1) n = 1;
    E.work_num = n;
    kmwemIncPlayerAddFortune(k, n);
    E.work_flag = int16_t(k);
  }
  E.work_common3 += 1;
  return pc + 1;
}

// ---- Certification exams

int32_t scpCertSetup(int32_t pc) {
  // Dividing by 30 leaves out a certificate whose questions are not all held.
  const int32_t certs = Held(kQuizSize, kHobiCertCount * kCertQuestions) / kCertQuestions;
  if (certs == 0) return scpRefuse(pc, "exam question", 0);
  int16_t open[kHobiCertCount];
  int32_t n = 0;
  for (int32_t c = 0; c < certs; c++) {
    if (kmvoraGetCertFlag(c) == 0) open[n++] = int16_t(c);
  }
  // Mixes the certificates not yet earned, so the first is a random one. With none left the loop
  // does not run, which also avoids a modulo by zero, and certificate 0 is used.
  for (int32_t k = 0; k < 2 * n; k++) {
    const int32_t a = Random() % n, b = Random() % n;
    const int16_t t = open[a];
    open[a] = open[b];
    open[b] = t;
  }
  E.cert_no = int8_t(n > 0 ? open[0] : 0);
  E.work_common = E.cert_no;
  int16_t list[kCertQuestions];
  voraShuffle(list, kCertQuestions);
  // A certificate's questions lie together: certificate 3 has 90 to 119. Twelve different ones are
  // taken from the shuffled 30.
  for (int32_t i = 0; i < 12; i++) E.quiz_list[i] = int16_t(kCertQuestions * E.cert_no + list[i]);
  E.work_common2 = 0;
  E.work_common3 = 0;
  return pc + 1;
}

int32_t scpCertQuestion(int32_t pc) {
  const int32_t mode = voraArg(pc, 0);
  // Argument 1 records the certificate as earned, and event flag 10 is raised once all are held.
  // Argument 0 asks the current question, without opening the choices.
  if (mode == 1) {
    const int32_t cert = E.cert_no >= 0 && E.cert_no < kHobiCertCount ? E.cert_no : 0;
    kmvoraSetCertFlag(cert);
    if (kmvoraGetCertNum() == kHobiCertCount) kmvoraSetEventFlagValue(10, 1);
    kmwemClearCert(cert);
    voraDebugPrintf("cert_no:%d\n", cert);
    return pc + 1;
  }
  if (mode != 0) return pc + 1;
  if (!voraIsMsgWinFree()) return pc;
  const uint8_t* q = QuizQuestion();
  if (q == nullptr) return scpRefuse(pc, "exam question", Entry(E.work_common3));
  voraTalkMessage(Slot(q, kQuizText, kQuizTextSize).c_str());
  return pc + 1;
}

// ---- Psychology test

int32_t scpPsyTestSetup(int32_t pc) {
  const int32_t s = kmvoraGetPsyTestSetNum();
  // Once flag 13 marks the test as complete, the sets start over: set 52 becomes set 2 and asks
  // questions 6, 7 and 8. Before that the set number is used directly.
  const int32_t first = kmvoraGetEventFlag(13) ? 3 * (s % 50) : 3 * s;
  for (int32_t i = 0; i < 3; i++) E.quiz_list[i] = int16_t(first + i);
  E.work_common2 = 0;
  E.work_common3 = 0;
  // These tallies cover one set. The totals over all sets are in the game state, and PsyAnalyse
  // adds these to them.
  std::memset(E.psy_point, 0, sizeof E.psy_point);
  std::memset(E.psy_num, 0, sizeof E.psy_num);
  return pc + 1;
}

namespace {

// Folds the set's tallies into the stored test and computes scores, deviations, levels and texts.
int32_t PsyAnalyse(int32_t pc) {
  // All sixty texts are checked before anything is stored, so a refusal leaves the set number and
  // totals unchanged, and the text reads at the end cannot fail for levels 1-3.
  if (scpDataRecord(kPsyTraitTexts, kPsyTraits * 3 * kPsyTraitText) == nullptr) {
    return scpRefuse(pc, "psychology trait text", 0);
  }
  const int32_t s = kmvoraGetPsyTestSetNum() + 1;
  kmvoraSetPsyTestSetNum(s);
  int32_t P[kPsyTraits], Q[kPsyTraits], score[kPsyTraits];
  int32_t sumQ = 0, sumN = 0;
  for (int32_t t = 0; t < kPsyTraits; t++) {
    P[t] = kmvoraGetPsyTestPoint(t) + E.psy_point[t];
    Q[t] = kmvoraGetPsyTestNum(t) + E.psy_num[t];
    kmvoraSetPsyTestPoint(t, P[t]);
    kmvoraSetPsyTestNum(t, Q[t]);
    sumQ += Q[t];
    sumN += kPsyFull[t];
  }
  for (int32_t t = 0; t < kPsyTraits; t++) {
    const float r = float(Q[t]) / float(kPsyFull[t]);
    // Scales the points to a full set of answers, so traits asked unequally often can be compared:
    // 12 points from 4 of 8 answers become 24. A trait without answers scores 0 and skips the
    // division.
    score[t] = Q[t] == 0 ? 0 : int32_t(float(P[t]) * (1.0f / r));
    kmvoraSetPsyTestScore(t, score[t]);
    voraDebugPrintf("各性格パラメータの分析率:%d %d / %d = %f\n", t, Q[t], kPsyFull[t], double(r));
    voraDebugPrintf("補正後の性格パラメータ値:%d %d * (1/%f) = %d\n", t, P[t], double(r), score[t]);
  }
  // The traits form four groups of five: group 0 is traits 0-4, with 38 questions in full. The
  // values count the answers of the set just finished.
  for (int32_t g = 0; g < 4; g++) {
    int32_t value = 0, full = 0;
    for (int32_t t = 5 * g; t < 5 * g + 5; t++) {
      value += E.psy_num[t];
      full += kPsyFull[t];
    }
    kmvoraSetPsyTestGroupPoint(g, value);
    kmvoraSetPsyTestGroupRatio(g, float(value) / float(full));
  }
  voraDebugPrintf("Ratio:%f\n", double(float(sumQ) / float(sumN)));
  // Share of the 150 questions asked so far, as set 25 gives 0.5. It passes 1 when the sets are
  // repeated.
  kmvoraSetPsyTestAnalyzeRatio(float(s * 3) / 150.0f);
  voraDebugPrintf("kmvoraGetPsyTestAnalyzeRatio:%f\n", double(kmvoraGetPsyTestAnalyzeRatio()));
  for (int32_t t = 0; t < kPsyTraits; t++) {
    const int32_t mean = kmvoraGetPsyTestMean(t), spread = kmvoraGetPsyTestSpread(t);
    const float d = float(score[t] - mean) / float(spread);
    // The score's distance from the mean in units of the spread: 24 against a mean of 20 and a
    // spread of 8 is 0.5, level 2. Scores below the mean are level 1.
    const int8_t level = d < 0.3f ? 1 : d < 0.75f ? 2 : 3;
    kmvoraSetPsyTestDeviation(t, d);
    kmvoraSetPsyTestLevel(t, level);
    voraDebugPrintf("性格パラメータ毎のスケール値:%d (%d-%d) / %d = %f\n", t, score[t], mean, spread, double(d));
    voraDebugPrintf("パラメータ:%d レベル:%d\n", t, level);
  }
  // Reached with set 50; from then on scpPsyTestSetup wraps the set number.
  if (s * 3 >= 150) kmvoraSetEventFlagValue(13, 1);
  voraDebugPrintf("kmvoraGetPsyTestSetNum():%d\n", s);
  for (int32_t t = 0; t < kPsyTraits; t++) {
    // A trait that was never asked keeps the text it had. For the others, level 3 of trait 2 is
    // read 2 * 1152 + 2 * 384 bytes after the start of the texts.
    if (Q[t] <= 0) continue;
    const uint8_t* text = scpDataRecord(
        kPsyTraitTexts + 1152u * t + kPsyTraitText * uint32_t(kmvoraGetPsyTestLevel(t) - 1), kPsyTraitText);
    kmvoraSetPsyTestText(t, Slot(text, 0, kPsyTraitText).c_str());
  }
  return pc + 1;
}

}  // namespace

int32_t scpPsyTestProc(int32_t pc) {
  const int32_t mode = voraArg(pc, 0);
  // Argument 1 closes the set with the analysis. It adds the tallies to the totals, so running it
  // twice for one set would count them twice.
  if (mode == 1) return PsyAnalyse(pc);
  if (mode != 0) return pc + 1;
  if (!voraIsMsgWinFree()) return pc;
  const uint8_t* q = PsyQuestion(E.work_common3);
  if (q == nullptr) return scpRefuse(pc, "psychology question", Entry(E.work_common3));
  voraDebugPrintf("psytest_type:%d\n", E.psytest_type);
  voraTalkMessage(Slot(q, kPsyText, 128).c_str());
  return scpFrameEnd(pc);
}

int32_t scpPsyTestChoice(int32_t pc) {
  if (!MessageShown()) return pc;
  const uint8_t* q = PsyQuestion(E.work_common3);
  if (q == nullptr) return scpRefuse(pc, "psychology question", Entry(E.work_common3));
  const std::string choices = Slot(q, kPsyChoice, 128);
  // Kinds 0 and 1 show plain choices, 2 and 3 choices with pictures. The picture numbers in the
  // record start at 1 and the window takes them from 0.
  if (E.psytest_type == 0 || E.psytest_type == 1) {
    voraWorld().openChoiceWin(choices.c_str());
  } else if (E.psytest_type == 2 || E.psytest_type == 3) {
    voraDebugPrintf("絵入り\n");
    kmhobiOpenPsyPicture(choices.c_str(), scpDataWord(q, 8) - 1, scpDataWord(q, 12) - 1, scpDataWord(q, 16) - 1);
  }
  S.select_cancel = voraArg(pc, 0) != 0 ? 1 : 0;
  return scpFrameEnd(pc);
}

int32_t scpPsyTestWait(int32_t pc) {
  const VoraWorld& w = voraWorld();
  voraUpdateTalkMotion();
  if (!(w.padPressed(0) & kCircle)) return pc;
  // Loads the kind and trait again before the tally, so both belong to the entry being answered.
  const uint8_t* q = PsyQuestion(E.work_common3);
  if (q == nullptr) return scpRefuse(pc, "psychology question", Entry(E.work_common3));
  int32_t row = -1;  // an answer kind with no window reads no cursor
  switch (E.psytest_type) {
    case 0:
      w.closeSelect2();
      row = w.getSelect2Cursor();
      S.frame_end = 1;
      break;
    case 1:
      w.closeSelect3();
      row = w.getSelect3Cursor();
      S.frame_end = 1;
      break;
    case 2:
    case 3:
      kmhobiClosePsyPicture();
      row = kmhobiGetPsyPictureCursor();
      S.frame_end = 1;
      break;
    default: break;
  }
  E.work_select = row;
  voraDebugPrintf("work_select:%d\n", row);
  // The three words from offset 20 are the points for each row, so row 2 reads offset 28. Another
  // row gives no points, but the question still counts as asked.
  if (row >= 0 && row <= 2) E.psy_point[E.psytest_param] += scpDataWord(q, 20 + 4 * uint32_t(row));
  E.psy_num[E.psytest_param] += 1;
  E.work_common3 += 1;
  return pc + 1;
}

int32_t scpPsyCommentOpen(int32_t pc) {
  // scpPsyTestWait has already moved to the next entry, so the question just answered is one back.
  const uint8_t* q = PsyQuestion(E.work_common3 - 1);
  if (q == nullptr) return scpRefuse(pc, "psychology question", Entry(E.work_common3 - 1));
  if (voraArg(pc, 0) == 0) {
    if (!voraIsMsgWinFree()) return pc;
    voraTalkMessage(Slot(q, kPsyAfter, 360).c_str());
    return scpFrameEnd(pc);
  }
  if (voraArg(pc, 0) != 1) return pc + 1;
  S.frame_end = 1;
  const int32_t stat = kmhobiGetPsyAnswerStat();
  // The command is repeated over several frames: a closed panel gets opened below, a moving one is
  // waited for, and an open one lets the script go on.
  if (stat == HOBI_PANEL_OPEN) return pc + 1;
  if (stat == HOBI_PANEL_MOVING) return pc;
  const int32_t sel = E.work_select;
  if (sel < 0 || sel > 2) return pc;
  // the title: row `sel` of the choice text
  const std::string choices = Slot(q, kPsyChoice, 128);
  size_t at = 0;
  // Skips one line break tag per row, three characters each. For "A<n>B<n>C" and row 1 the
  // position ends at 4 and the title is "B".
  for (int32_t k = 0; k < sel && at != std::string::npos; k++) {
    at = choices.find("<n>", at);
    if (at != std::string::npos) at += 3;
  }
  std::string title;
  // For the last row no further tag is found; the count is then far larger than what remains, and
  // substr takes the rest of the string.
  if (at != std::string::npos) title = choices.substr(at, choices.find("<n>", at) - at);
  if (title.size() > 128) title.resize(128);
  // Each answer has its own comment of 320 bytes, so row 2 starts at 648 + 640 = 1288.
  kmhobiOpenPsyAnswer(title.c_str(), Slot(q, kPsyComment + 320u * uint32_t(sel), 320).c_str());
  return pc;
}

int32_t scpPsyCommentWait(int32_t pc) {
  S.frame_end = 1;
  const int32_t stat = kmhobiGetPsyAnswerStat();
  // The command ends when the panel has finished closing, not at the button press, and presses
  // while it moves are ignored.
  if (stat == HOBI_PANEL_CLOSED) return pc + 1;
  if (stat != HOBI_PANEL_OPEN) return pc;
  const uint32_t pressed = voraWorld().padPressed(0);
  // Cross leaves the comments with work_flag 0. Circle picks the next answer with work_flag 1, so
  // the script can open its comment with scpPsyCommentOpen.
  if (pressed & kCross) {
    kmhobiClosePsyAnswer();
    E.work_flag = 0;
  } else if (pressed & kCircle) {
    // Kinds 1 and 3 have three answers and the others two. After the last one it starts again at
    // 0: with two answers, 1 goes back to 0.
    const int32_t last = E.psytest_type == 1 || E.psytest_type == 3 ? 2 : 1;
    voraDebugPrintf("psytest_type:%d\n", E.psytest_type);
    voraDebugPrintf("max:%d\n", last);
    voraDebugPrintf("work_select:%d\n", E.work_select);
    E.work_select = E.work_select + 1 > last ? 0 : E.work_select + 1;
    kmhobiClosePsyAnswer();
    E.work_flag = 1;
  }
  return pc;
}

int32_t scpPsyTestResultOpen(int32_t pc) {
  const uint8_t* text =
      scpDataRecord(kPsyTraitTexts + uint64_t(kPsyTraitText) * uint32_t(E.work_common), kPsyTraitText);
  // work_common counts through the texts of all traits, three per trait, so level 2 of trait 4 is
  // number 13.
  if (E.work_common < 0 || text == nullptr) return scpRefuse(pc, "psychology trait text", E.work_common);
  kmhobiOpenPsyResult("", Slot(text, 0, kPsyTraitText).c_str(), 1);
  return scpFrameEnd(pc);
}

int32_t scpPsyTestResultClose(int32_t pc) {
  kmhobiClosePsyResult();
  return scpFrameEnd(pc);
}

// ---- Psychological examination

int32_t scpPsyKensaSetup(int32_t pc) {
  const int32_t s = kmvoraGetPsyKensaSetNum();
  // Works like the psychology test with five questions a set and 58 sets: after flag 14, set 60
  // becomes set 2 and asks questions 10 to 14.
  const int32_t first = kmvoraGetEventFlag(14) ? 5 * (s % 58) : 5 * s;
  for (int32_t i = 0; i < 5; i++) E.quiz_list[i] = int16_t(first + i);
  E.work_common2 = 0;
  E.work_common3 = 0;
  std::memset(E.psycho_kensa_point, 0, sizeof E.psycho_kensa_point);
  std::memset(E.psycho_kensa_num, 0, sizeof E.psycho_kensa_num);
  return pc + 1;
}

int32_t scpPsyKensaSelect(int32_t pc) {
  voraDebugPrintf("scpPsyKensaSelect\n");
  if (!voraIsMsgWinFree()) return pc;
  const int32_t no = Entry(E.work_common3);
  voraDebugPrintf("quiz_no:%d\n", no);
  const uint8_t* q = Record(no, kKensaSize);
  const int32_t trait = q != nullptr ? scpDataWord(q, 0) : -1;
  // Trait 22 is accepted although the tallies cover 0-21; scpPsyKensaWait leaves it out of the
  // count.
  if (trait < 0 || trait > kKensaTraits) return scpRefuse(pc, "examination question", no);
  E.psykensa_param = trait;
  voraTalkMessage(Slot(q, 4, 128).c_str());
  return pc + 1;
}

namespace {

// The ratio of points to the most a trait's answers could give (0 when either is 0).
float KensaRatio(int32_t t) {
  const int32_t points = kmvoraGetPsyKensaPoint(t), num = kmvoraGetPsyKensaNum(t);
  // An answer gives at most 20 points, so 30 points from three answers are 30 / 60 = 0.5.
  return points == 0 || num == 0 ? 0.0f : float(points) / float(20 * num);
}

// The examination's analysis after the fifth answer of a set.
bool KensaAnalyse() {
  // Tested before the totals change, so a refused analysis leaves the stored results as they were.
  if (scpDataRecord(kKensaResults, kKensaEntries * kKensaResultSize) == nullptr) return false;
  const int32_t s = kmvoraGetPsyKensaSetNum() + 1;
  kmvoraSetPsyKensaSetNum(s);
  for (int32_t i = 0; i < kKensaTraits; i++) {
    kmvoraSetPsyKensaPoint(i, kmvoraGetPsyKensaPoint(i) + E.psycho_kensa_point[i]);
    kmvoraSetPsyKensaNum(i, kmvoraGetPsyKensaNum(i) + E.psycho_kensa_num[i]);
    voraDebugPrintf("voraScript.psycho_kensa_point[%d]:%d\n", i, E.psycho_kensa_point[i]);
    voraDebugPrintf("kmvoraGetPsyKensaPoint(i):%d\n", kmvoraGetPsyKensaPoint(i));
    voraDebugPrintf("kmvoraGetPsyKensaNum(i):%d\n", kmvoraGetPsyKensaNum(i));
  }
  kmvoraSetPsyKensaAnalyzeRatio(float(s * 5) / 290.0f);
  int32_t type[3];
  // result 0: the trait of 0-8 with the most points, ties broken at random
  int32_t best = 0;
  for (int32_t i = 1; i <= 8; i++) {
    const int32_t p = kmvoraGetPsyKensaPoint(i), b = kmvoraGetPsyKensaPoint(best);
    // An equal later trait replaces the best one in half of the cases.
    if (p > b || (p == b && Random() % 2 == 0)) best = i;
  }
  type[0] = best;
  // result 1: the levels of traits 9-13
  int32_t index = 0, weight = 1;
  for (int32_t i = 0; i < 5; i++) {
    const float h = KensaRatio(9 + i);
    const int32_t level = h < 0.4f ? 0 : h < 0.7f ? 1 : 2;
    kmvoraSetPsyKensaLevel(i, level);
    // The levels are the digits of a base 3 number, trait 9 the lowest. Levels 2, 0, 1, 0, 0 give
    // 2 + 9 = 11, where the table holds 23, so the type is 22. Five digits reach 242, the table's
    // last entry.
    index += level * weight;
    weight *= 3;
  }
  type[1] = kKensaResult1[index] - 1;
  // result 2: four pairs of traits 14-21
  type[2] = 0;
  for (int32_t b = 0; b < 4; b++) {
    const float r1 = KensaRatio(14 + 2 * b), r2 = KensaRatio(15 + 2 * b);
    // The second trait of a pair sets bit b when its ratio is higher, and a tie is drawn at
    // random. Pairs 0 and 3 set give 1 + 8 = 9, and the type stays within 0-15.
    const int32_t bit = r2 > r1 ? 1 : r1 > r2 ? 0 : Random() % 2;
    type[2] += bit << b;
  }
  // First entry of each result's group; type 9 of result 2 is therefore entry 41. The check at the
  // top covers all 48, so entry is not null below.
  const int32_t first[3] = {0, 9, 32};
  for (int32_t n = 0; n < 3; n++) {
    const uint8_t* entry =
        scpDataRecord(kKensaResults + uint64_t(kKensaResultSize) * uint32_t(first[n] + type[n]), kKensaResultSize);
    kmvoraSetPsyKensaResult(n, type[n]);
    kmvoraSetPsyKensaText(n, Slot(entry, 32, 360).c_str());
    kmvoraSetPsyKensaType(n, Slot(entry, 0, 32).c_str());
  }
  voraDebugPrintf("0 no:%d ScriptBuf->data.psykensa.a[no].type:%s\n", type[0], kmvoraGetPsyKensaType(0));
  voraDebugPrintf("1 no:%d ScriptBuf->data.psykensa.a[9+no].type:%s\n", type[1], kmvoraGetPsyKensaType(1));
  voraDebugPrintf("2 no:%d ScriptBuf->data.psykensa.a[9+23+no].type:%s\n", type[2], kmvoraGetPsyKensaType(2));
  if (s >= 58) kmvoraSetEventFlagValue(14, 1);
  return true;
}

}  // namespace

int32_t scpPsyKensaWait(int32_t pc) {
  const VoraWorld& w = voraWorld();
  voraUpdateTalkMotion();
  if (!(w.padPressed(0) & kCircle)) return pc;
  w.closeSelect3();
  S.frame_end = 1;
  E.work_select = w.getSelect3Cursor();
  // The first row gives the full 20 points, the second 10 and the third none; KensaRatio relies on
  // 20 as the maximum.
  const int32_t points = E.work_select == 0 ? 20 : E.work_select == 1 ? 10 : 0;
  const int32_t t = E.psykensa_param;
  if (t >= 0 && t < kKensaTraits) {
    E.psycho_kensa_point[t] += points;
    E.psycho_kensa_num[t] += 1;
  }
  // The fifth answer must be in the tallies before they are analysed, so this follows the
  // additions above. If the result entries are not held, the event ends here without advancing the
  // position.
  if (E.work_common3 == 4 && !KensaAnalyse()) return scpRefuse(pc, "examination result", kKensaEntries - 1);
  E.work_common3 += 1;
  return pc + 1;
}

int32_t scpPsyKensaResultOpen(int32_t pc) {
  const uint8_t* entry =
      E.work_common >= 0 && E.work_common < kKensaEntries
          ? scpDataRecord(kKensaResults + uint64_t(kKensaResultSize) * uint32_t(E.work_common), kKensaResultSize)
          : nullptr;
  if (entry == nullptr) return scpRefuse(pc, "examination result", E.work_common);
  kmhobiOpenPsyKensaResult("", Slot(entry, 32, 360).c_str());
  return scpFrameEnd(pc);
}

int32_t scpPsyKensaResultClose(int32_t pc) {
  kmhobiClosePsyKensaResult();
  return scpFrameEnd(pc);
}
