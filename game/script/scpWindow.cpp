// Window commands: the quiz count-down and its timed answer, the certificate window, the qualified,
// hit/miss and correct/wrong marks; and what every feature command shares (frame end, the waits on a
// window's state, the data area of the running script read only inside the file).
#include <cstdio>
#include <cstring>

#include "game/script/scpFeatures.h"
#include "game/script/voraScript.h"
#include "game/script/voraWorld.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemPlayData.h"
#include "hobi/HobiPending.h"
#include "hobi/hobiExamMarks.h"

namespace {

constexpr uint32_t kCircle = 0x200;

VoraScriptRecord& E = voraScript;
VoraScriptState& S = voraScriptState;

}  // namespace

// ---- Shared

int32_t scpFrameEnd(int32_t pc) {
  S.frame_end = 1;
  return pc + 1;
}

int32_t scpStateWaitOpen(int32_t pc, int32_t stat, void (*open)()) {
  S.frame_end = 1;
  if (stat == 0) {
    open();
    return pc;
  }
  return stat == 2 ? pc : pc + 1;
}

int32_t scpStateWaitClose(int32_t pc, int32_t stat, void (*close)(), bool request) {
  S.frame_end = 1;
  if (stat == 1) {
    if (request) close();
    return pc;
  }
  return stat == 2 ? pc : pc + 1;
}

const uint8_t* scpDataRecord(uint64_t offset, uint32_t size) {
  if (S.voraScriptBuf == nullptr || offset > S.size || size > S.size - offset) return nullptr;
  return S.voraScriptBuf + offset;
}

int32_t scpDataWord(const uint8_t* record, uint32_t at) {
  return int32_t(uint32_t(record[at]) | uint32_t(record[at + 1]) << 8 | uint32_t(record[at + 2]) << 16 |
                 uint32_t(record[at + 3]) << 24);
}

void scpCopySlot(char* out, size_t outSize, const uint8_t* slot, uint32_t size) {
  if (outSize == 0) return;
  size_t n = 0;
  while (n < size && n + 1 < outSize && slot[n] != 0) n++;
  std::memcpy(out, slot, n);
  out[n] = '\0';
}

bool scpDataSlot(char* out, size_t outSize, int64_t s, uint32_t size) {
  if (outSize > 0) out[0] = '\0';
  if (s < 0) return false;
  const uint8_t* slot = scpDataRecord(uint64_t(kVoraDataOffset) + uint64_t(s) * size, size);
  if (slot == nullptr) return false;
  scpCopySlot(out, outSize, slot, size);
  return true;
}

int32_t scpRefuse(int32_t pc, const char* what, int64_t index) {
  voraDebugPrintf("ERROR: %s: %s %lld lies outside the script file; the event ends\n",
                  voraCommandName(voraGetScriptRecord(pc)->command), what, static_cast<long long>(index));
  return voraGetScriptCount();
}

// ---- Count-down and the timed answer

int32_t scpCountDownOpen(int32_t pc) {
  int32_t n = voraArg(pc, 0);
  n = n < 0 ? 0 : n > 10 ? 10 : n;
  kmhobiOpenCountDown(n);
  return scpFrameEnd(pc);
}

int32_t scpCountDownClose(int32_t pc) {
  kmhobiCloseCountDown();
  return scpFrameEnd(pc);
}

int32_t scpCountDownWait(int32_t pc) {
  const VoraWorld& w = voraWorld();
  if (kmhobiGetCountDownLeft() == 0) {
    voraDebugPrintf("タイムオーバー");
    E.work_common = 2;
    w.closeChoiceWin();
    E.work_common3 += 1;
    return scpFrameEnd(pc);
  }
  if (!(w.padPressed(0) & kCircle)) return pc;
  int32_t answer;
  if (E.quiz_mode == 0 || E.quiz_mode == 1) {
    kmhobiCloseCountDown();
    answer = w.getChoiceCursor();
  } else if (E.quiz_mode == 2) {
    voraDebugPrintf("オープニングクイズ 2択\n");
    kmhobiCloseQuiz2Win();
    kmhobiCloseCountDown();
    answer = kmhobiGetQuiz2Select();
  } else {
    return pc;
  }
  S.frame_end = 1;
  E.work_select = answer;
  if (answer == E.quiz_answer) {
    E.work_common = 1;
    E.work_common2 += 1;
  } else {
    E.work_common = 0;
  }
  E.work_common3 += 1;
  return pc + 1;
}

// ---- Certificate and marks

namespace {
int32_t CertNo() { return E.cert_no >= 0 && E.cert_no < kHobiCertCount ? E.cert_no : 0; }
void OpenCert() {
  const int32_t cert = CertNo();
  kmhobiOpenCertWin(cert);
  kmvoraSetCertFlag(cert);
  kmwemSetLastCert(cert);
}
void CloseCert() { kmhobiCloseCertWin(); }
}  // namespace

int32_t scpCertOpen(int32_t pc) { return scpStateWaitOpen(pc, kmhobiGetCertWinStat(), OpenCert); }

int32_t scpCertClose(int32_t pc) { return scpStateWaitClose(pc, kmhobiGetCertWinStat(), CloseCert, true); }

int32_t scpQualifiedOpen(int32_t pc) {
  const int32_t which = voraArg(pc, 0);
  if (which == 0) kmhobiOpenQualified();
  if (which == 1) kmhobiOpenQualified2();
  return scpFrameEnd(pc);
}

int32_t scpQualifiedClose(int32_t pc) {
  kmhobiCloseQualified();
  kmhobiCloseQualified2();
  return scpFrameEnd(pc);
}

int32_t scpHitMissOpen(int32_t pc) {
  const int32_t hit = voraArg(pc, 0);
  voraDebugPrintf("scpHitMissOpen %d\n", hit);
  if (hit == 1) {
    kmhobiOpenHitLogo();
  } else {
    kmhobiOpenMissLogo();
  }
  return scpFrameEnd(pc);
}

int32_t scpHitMissClose(int32_t pc) {
  if (voraArg(pc, 0) == 1) {
    kmhobiCloseHitLogo();
  } else {
    kmhobiCloseMissLogo();
  }
  return scpFrameEnd(pc);
}

int32_t scpCorrectWrongOpen(int32_t pc) {
  if (voraArg(pc, 0) == 1) {
    kmhobiOpenCorrect();
  } else {
    kmhobiOpenWrong();
  }
  return scpFrameEnd(pc);
}

int32_t scpCorrectWrongClose(int32_t pc) {
  if (voraArg(pc, 0) == 1) {
    kmhobiCloseCorrect();
  } else {
    kmhobiCloseWrong();
  }
  return scpFrameEnd(pc);
}
