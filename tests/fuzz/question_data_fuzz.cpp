// Question data of event scripts (quizzes, certification exams, psychology tests and examinations) and
// the nickname and fortune texts: a file the load check accepts, run through every command that reads
// its data area, at fixed positions in the question sets, fixed text slots and fixed stored progress. A record the file
// does not hold must end the event, never be read outside the file.
#include <cstring>

#include "FuzzInput.h"
#include "game/menu/hobiFTDWin.h"
#include "game/script/scpFeatures.h"
#include "game/script/voraScript.h"
#include "game/script/voraWorld.h"
#include "game/state/voraPsyData.h"

namespace {

int32_t gRandom;
VoraWorld Quiet() {
  VoraWorld w = voraGameWorld();
  w.padPressed = [](int32_t) -> uint32_t { return 0x200; };
  w.playSe = [](int32_t) {};
  w.random = []() {
    gRandom = static_cast<int32_t>((static_cast<uint32_t>(gRandom) * 1103515245u + 12345u) & 0x7fffffffu);
    return gRandom;
  };
  w.msgWinStat = []() { return 2; };
  w.msgEnd = []() { return 1; };
  w.msgWinBlinkMark = []() { return 0; };
  w.openMsgWin = [](const char*) {};
  w.setMsgWinText = [](const char*) {};
  w.closeMsgWin = []() {};
  w.openChoiceWin = [](const char*) {};
  w.getChoiceCursor = []() { return 1; };
  w.closeChoiceWin = []() {};
  w.getSelect2Cursor = []() { return 0; };
  w.closeSelect2 = []() {};
  w.getSelect3Cursor = []() { return 2; };
  w.closeSelect3 = []() {};
  return w;
}

using Handler = int32_t (*)(int32_t);
constexpr Handler kHandlers[] = {
    scpQuizSetup,     scpQuizQuestion,   scpQuizChoice,   scpQuizWait,           scpQuiz2Setup,
    scpQuiz2Question, scpQuiz2Wait,      scpCertSetup,    scpCertQuestion,       scpPsyTestSetup,
    scpPsyTestProc,   scpPsyTestChoice,  scpPsyTestWait,  scpPsyCommentOpen,     scpPsyTestResultOpen,
    scpPsyKensaSetup, scpPsyKensaSelect, scpPsyKensaWait, scpPsyKensaResultOpen,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  fuzz::ConsoleInput in(data, size);
  if (!in.ok()) return 0;
  char why[160];
  if (!voraScriptCheck(in.bytes(), uint32_t(size), why, sizeof why)) return 0;
  static const VoraWorld world = Quiet();
  voraSetWorld(&world);
  gRandom = 1;
  voraScriptState.voraScriptBuf = in.bytes();
  voraScriptState.size = uint32_t(size);
  const int32_t entries[] = {0, 2, 4, 11, 12, -1};
  const int32_t commons[] = {0, 47, 48, 59, 60, -1};
  const int32_t sets[] = {0, 49, 57, 1000};
  for (int32_t k = 0; k < 6; k++) {
    voraScript = VoraScriptRecord{};
    kmvoraSetPsyTestSetNum(sets[k % 4]);
    kmvoraSetPsyKensaSetNum(sets[(k + 1) % 4]);
    for (Handler h : kHandlers) {
      voraScript.work_common3 = entries[k];
      voraScript.work_common = commons[k];
      voraScript.psytest_param = k % 3 == 0 ? 19 : voraScript.psytest_param;
      voraScript.psykensa_param = k == 5 ? 21 : voraScript.psykensa_param;
      h(0);
    }
  }
  // the nickname fortune panel and the fortune panels at text slots around the file's end
  const int32_t slots[] = {0, 1, 236, 237, 1 << 30, -1};
  for (int32_t k = 0; k < 6; k++) {
    voraScript = VoraScriptRecord{};
    voraScript.work_common = 1 + k * 9;
    voraScript.work_common2 = slots[k];
    voraScript.work_common3 = entries[k];
    scpAdanaOpen(0);
    scpFortuneViewOpen(0);
    hobiFTDWinInit();  // every panel closed for the next slot
  }
  voraScriptState.voraScriptBuf = nullptr;
  voraScriptState.size = 0;
  voraSetWorld(nullptr);
  return 0;
}
