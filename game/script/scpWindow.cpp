// Window commands: the quiz count-down and its timed answer, the certificate window, the qualified,
// hit/miss and correct/wrong marks; and what every feature command shares (frame end, the waits on a
// window's state, the data area of the running script read only inside the file).
#include <cstdio>
#include <cstring>

#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiExamMarks.h"
#include "game/hobi/hobiItemWin.h"
#include "game/menu/hobiCountDownWin.h"
#include "game/menu/hobiFTDWin.h"
#include "game/menu/hobiJigsawWin.h"
#include "game/menu/hobiOpeningWin.h"
#include "game/menu/hobiStarPanelWin.h"
#include "game/menu/hobiUnchikuWin.h"
#include "game/script/scpFeatures.h"
#include "game/script/voraScript.h"
#include "game/script/voraTag.h"
#include "game/script/voraWorld.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayData.h"

namespace {

// Drives the windows and marks a script puts on screen, and holds the helpers other feature
// commands share. Openers and closers call the window code and mostly end the frame, and some
// waits stay on their command until a window's state has changed. Texts come from the data area of
// the loaded script at kVoraDataOffset: an index left in a work field picks the slot,
// scpDataRecord checks it against the file, and scpRefuse ends the event when it does not fit.
// Results go back to the script through the work fields and flags.
constexpr uint32_t kCircle = 0x200;

VoraScriptRecord& E = voraScript;
VoraScriptState& S = voraScriptState;

}  // namespace

// ---- Shared

int32_t scpFrameEnd(int32_t pc) {
  S.frame_end = 1;
  return pc + 1;
}

// Called again on every pass with the fresh state: closed opens the window and stays, moving
// stays, open goes on. The frame ends each time, so the window gets time to move.
int32_t scpStateWaitOpen(int32_t pc, int32_t stat, void (*open)()) {
  S.frame_end = 1;
  if (stat == HOBI_PANEL_CLOSED) {
    open();
    return pc;
  }
  return stat == HOBI_PANEL_MOVING ? pc : pc + 1;
}

// The mirror of scpStateWaitOpen: it stays while the window is open or moving and goes on once it
// is closed. With request false nothing is closed here, and the wait is for something else to
// close it.
int32_t scpStateWaitClose(int32_t pc, int32_t stat, void (*close)(), bool request) {
  S.frame_end = 1;
  if (stat == HOBI_PANEL_OPEN) {
    if (request) close();
    return pc;
  }
  return stat == HOBI_PANEL_MOVING ? pc : pc + 1;
}

// Gives a pointer into the script buffer, or null when the record is not wholly inside. The
// pointer is good only as long as that buffer is.
const uint8_t* scpDataRecord(uint64_t offset, uint32_t size) {
  // The offset is checked first, so the subtraction cannot wrap; testing offset plus size could
  // overflow. With a file of 1000 bytes, offset 900 and size 200 fail because 200 is more than the
  // 100 left.
  if (S.voraScriptBuf == nullptr || offset > S.size || size > S.size - offset) return nullptr;
  return S.voraScriptBuf + offset;
}

// Reads four bytes, lowest first, whatever the alignment: 44, 1, 0, 0 gives 300. The caller must
// make sure that at + 3 lies inside the record.
int32_t scpDataWord(const uint8_t* record, uint32_t at) {
  return int32_t(uint32_t(record[at]) | uint32_t(record[at + 1]) << 8 | uint32_t(record[at + 2]) << 16 |
                 uint32_t(record[at + 3]) << 24);
}

// Copies up to the first zero, the end of the slot or the room in out, whichever comes first, and
// then adds the zero. A slot may be full without a zero of its own, which is why the callers'
// buffers are one byte larger.
void scpCopySlot(char* out, size_t outSize, const uint8_t* slot, uint32_t size) {
  if (outSize == 0) return;
  size_t n = 0;
  while (n < size && n + 1 < outSize && slot[n] != 0) n++;
  std::memcpy(out, slot, n);
  out[n] = '\0';
}

bool scpDataSlot(char* out, size_t outSize, int64_t s, uint32_t size) {
  // Emptied before any check, so a caller that goes on after false has a valid empty string.
  if (outSize > 0) out[0] = '\0';
  // A negative index would turn into a huge offset in the unsigned arithmetic below.
  if (s < 0) return false;
  const uint8_t* slot = scpDataRecord(uint64_t(kVoraDataOffset) + uint64_t(s) * size, size);
  if (slot == nullptr) return false;
  scpCopySlot(out, outSize, slot, size);
  return true;
}

// Logs the command and the bad index, then returns the record count, an index past the last
// record, which ends the event.
int32_t scpRefuse(int32_t pc, const char* what, int64_t index) {
  voraDebugPrintf("ERROR: %s: %s %lld lies outside the script file; the event ends\n",
                  voraCommandName(voraGetScriptRecord(pc)->command), what, static_cast<long long>(index));
  return voraGetScriptCount();
}

// ---- Count-down and the timed answer

int32_t scpCountDownOpen(int32_t pc) {
  int32_t n = voraArg(pc, 0);
  // Held to 0 to 10, the range this command hands to the count-down window.
  n = n < 0 ? 0 : n > 10 ? 10 : n;
  kmhobiOpenCountDown(n);
  return scpFrameEnd(pc);
}

int32_t scpCountDownClose(int32_t pc) {
  kmhobiCloseCountDown();
  return scpFrameEnd(pc);
}

// Waits for circle or the end of the time. work_common becomes 1 for a right answer, 0 for a wrong
// one and 2 for time over; work_common2 counts the right answers and work_common3 all questions,
// those timed out included.
int32_t scpCountDownWait(int32_t pc) {
  const VoraWorld& w = voraWorld();
  // Tested before the pad, so circle pressed on the pass that finds the time at 0 no longer
  // counts.
  if (kmhobiGetCountDownLeft() == 0) {
    voraDebugPrintf("タイムオーバー");
    E.work_common = 2;
    w.closeChoiceWin();
    E.work_common3 += 1;
    return scpFrameEnd(pc);
  }
  if (!(w.padPressed(0) & kCircle)) return pc;
  int32_t answer;
  // Modes 0 and 1 take the row of the choice window and leave that window open; mode 2 closes its
  // own two-way window.
  if (E.quiz_mode == 0 || E.quiz_mode == 1) {
    kmhobiCloseCountDown();
    answer = w.getChoiceCursor();
  } else if (E.quiz_mode == 2) {
    voraDebugPrintf("オープニングクイズ 2択\n");
    kmhobiCloseQuiz2Win();
    kmhobiCloseCountDown();
    answer = kmhobiGetQuiz2Select();
  } else {
    // In any other mode circle does nothing and only the time can end the wait.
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
// A number outside the certificate list falls back to certificate 0, so the window, flag and saved
// number below get a valid one.
int32_t CertNo() { return E.cert_no >= 0 && E.cert_no < kHobiCertCount ? E.cert_no : 0; }
// Runs when scpStateWaitOpen finds the window closed, so the flag and the last certificate are
// recorded along with the opening.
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
  // The frame ends also for values other than 0 and 1, which open nothing.
  return scpFrameEnd(pc);
}

// Closes both kinds, so the script need not say which one it opened.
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
  // Must get the same argument as the opening command, since only the logo it names is closed.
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

// ---- Trivia

namespace {
// Trivia pair k (two 360-byte texts) or English entry k (800 bytes, parts at 0, 160, 512).
bool TriviaText(char* out, size_t size, int64_t k, uint32_t record, uint32_t at, uint32_t slot) {
  out[0] = '\0';
  if (k < 0) return false;
  // The whole record must lie in the file, not just the part wanted. For k 2, records of 720 bytes
  // and part offset 360, the text starts 1800 bytes into the data area.
  const uint8_t* r = scpDataRecord(uint64_t(kVoraDataOffset) + uint64_t(k) * record, record);
  if (r == nullptr) return false;
  scpCopySlot(out, size, r + at, slot);
  return true;
}
}  // namespace

// Shows the two halves of trivia entry work_flag: mode 0 puts the first text in the message window
// and waits for it to be free, mode 1 opens the second in the trivia window and marks the entry as
// seen.
int32_t scpUnchikuOpen(int32_t pc) {
  const int32_t mode = voraArg(pc, 0);
  char text[361];
  if (mode == 0) {
    if (!voraIsMsgWinFree()) return pc;
    if (!TriviaText(text, sizeof text, E.work_flag, 720, 0, 360)) return scpRefuse(pc, "trivia", E.work_flag);
    voraTalkMessage(text);
    return pc + 1;
  }
  if (mode != 1) return pc + 1;
  if (!TriviaText(text, sizeof text, E.work_flag, 720, 360, 360)) return scpRefuse(pc, "trivia", E.work_flag);
  const int32_t model = E.iNPCModelID;
  // Three resident models have trivia, each with its own number and flag type; for others the
  // command passes without opening or marking anything.
  const int32_t npc = model == 297 ? 21 : model == 283 ? 11 : model == 299 ? 22 : -1;
  const int32_t type = model == 297 ? 0 : model == 283 ? 1 : 2;
  if (npc < 0) return pc + 1;
  kmhobiOpenUnchiku(npc, text, E.work_flag);
  kmvoraSetUnchikuFlagValue(type, E.work_flag, 1);
  return pc + 1;
}

// Picks an entry of the given type whose flag is still 0 and leaves it in work_flag for
// scpUnchikuOpen. The unseen entries are gathered and shuffled, and the first is taken, so none
// comes twice before the rest are seen.
int32_t scpUnchikuProc(int32_t pc) {
  const int32_t type = voraArg(pc, 0);
  int32_t list[300];
  int32_t n = 0;
  for (int32_t j = 0; j < 300; j++) {
    if (kmvoraGetUnchikuFlag(type, j) == 0) list[n++] = j;
  }
  const VoraWorld& w = voraWorld();
  // When all 300 have been seen, work_exp is set to 0 and any entry may come again.
  if (n == 0) {
    E.work_exp = 0;
    E.work_flag = int16_t(w.random() % 300);
    return pc + 1;
  }
  for (int32_t k = 0; k < 2 * n; k++) {
    const int32_t a = w.random() % n, b = w.random() % n;
    const int32_t t = list[a];
    list[a] = list[b];
    list[b] = t;
  }
  E.work_flag = int16_t(list[0]);
  for (int32_t k = 0; k < 6 && k < n; k++) voraDebugPrintf("tbl[%d]:%d\n", k, list[k]);
  return pc + 1;
}

int32_t scpEnglishUnchikuOpen(int32_t pc) {
  const int32_t part = voraArg(pc, 0);
  voraDebugPrintf("scpEnglishUnchikuOpen:%d\n", part);
  // Room for the longest part shown, 352 bytes, and the closing zero.
  char text[353];
  if (part == 0 || part == 1) {
    if (!voraIsMsgWinFree()) return pc;
    // The 800 bytes split into 160 from 0, 352 from 160 and 288 from 512; parts 0 and 1 go to the
    // message window, part 2 to the trivia window.
    if (!TriviaText(text, sizeof text, E.work_flag, 800, part == 0 ? 0 : 160, part == 0 ? 160 : 352))
      return scpRefuse(pc, "English trivia", E.work_flag);
    voraTalkMessage(text);
    return pc + 1;
  }
  if (part != 2) return pc + 1;
  if (!TriviaText(text, sizeof text, E.work_flag, 800, 512, 288)) return scpRefuse(pc, "English trivia", E.work_flag);
  voraDebugPrintf("buf=%s\n", text);
  voraDebugPrintf("work_flag=%d\n", E.work_flag);
  kmhobiOpenUnchiku(12, text, E.work_flag);
  // Type 3 keeps the English entries apart from the three types scpUnchikuOpen marks.
  kmvoraSetUnchikuFlagValue(3, E.work_flag, 1);
  return pc + 1;
}

int32_t scpUnchikuClose(int32_t pc) {
  kmhobiCloseUnchiku();
  return scpFrameEnd(pc);
}

// ---- Encouragement, stone monuments and statue hints

namespace {
// Shows data slot s of `size` bytes with its tags expanded; false when the file does not hold it.
bool ShowSlot(int64_t s, uint32_t size) {
  // Larger than the longest slot read here, 640 bytes, because expanded tags can make the text
  // grow.
  char text[1024];
  if (!scpDataSlot(text, sizeof text, s, size)) return false;
  voraExpandTextTags(text, sizeof text);
  voraTalkMessage(text);
  return true;
}
}  // namespace

int32_t scpHagemashiOpen(int32_t pc) {
  if (!voraIsMsgWinFree()) return pc;
  // work_rand must already hold the slot number.
  if (!ShowSlot(E.work_rand, 360)) return scpRefuse(pc, "encouragement", E.work_rand);
  return pc + 1;
}

int32_t scpStoneOpen(int32_t pc) {
  if (!voraIsMsgWinFree()) return pc;
  static constexpr int32_t kMaps[21] = {1,  6,  15, 19, 21, 24, 26, 28, 33, 35, 40,
                                        44, 47, 49, 54, 59, 62, 63, 65, 69, 74};
  for (int32_t n = 0; n < 21; n++) {
    // The place of the map in the list is the slot number: map 15 gives slot 2. A map that is not
    // listed leaves work_common unchanged.
    if (kMaps[n] == E.iMapID) E.work_common = n;
  }
  // Map 62 has a second text: object model 1667 takes slot 21 in place of the 16 found by the
  // loop, so this must come after it.
  if (E.iMapID == 62 && E.iObjectModelID == 1667) E.work_common = 21;
  if (E.iMapID == 47) kmvoraSetEventFlag(28);
  voraDebugPrintf("work_common=%d\n", E.work_common);
  if (!ShowSlot(E.work_common, 640)) return scpRefuse(pc, "stone monument text", E.work_common);
  return pc + 1;
}

int32_t scpHintOpen(int32_t pc) {
  if (!voraIsMsgWinFree()) return pc;
  const int32_t s = voraGetWork(VORA_STATUS_STATUE);
  voraDebugPrintf("STATUS_STATUE:%d\n", s);
  // Values up to 2 give slot 0, 3 gives 1, 23 gives 21, and all above share slot 22.
  E.work_common = s <= 1 ? 0 : s <= 23 ? s - 2 : 22;
  if (!ShowSlot(E.work_common, 640)) return scpRefuse(pc, "statue hint", E.work_common);
  return pc + 1;
}

int32_t scpAdana45Check(int32_t pc) {
  // The flag is set from 45 on and is not cleared here when the count is lower.
  if (kmvoraGetAdanaNum() >= 45) kmvoraSetEventFlagValue(6, 1);
  return pc + 1;
}

// ---- Money bar

// Opens the money bar unless it is up; the script goes on at once either way.
int32_t scpMoneyOpen(int32_t pc) {
  if (kmhobiGetMoneyWinStat() == 1) return pc + 1;
  kmhobiOpenMoneyWin();
  return scpFrameEnd(pc);
}

int32_t scpMoneyClose(int32_t pc) {
  kmhobiCloseMoneyWin();
  return scpFrameEnd(pc);
}

// ---- Views

int32_t scpJigsawViewOpen(int32_t pc) {
  voraJigsawViewOpen(kmwemGetJigsawCompCount());
  return scpFrameEnd(pc);
}

int32_t scpJigsawViewClose(int32_t pc) {
  // This only starts the closing; scpJigsawViewWait holds the script until the view is no longer
  // active.
  voraJigsawViewStartClose();
  return pc + 1;
}

int32_t scpJigsawViewWait(int32_t pc) { return voraJigsawIsActive() == 1 ? pc : pc + 1; }

int32_t scpHoroPanelViewOpen(int32_t pc) {
  kmhobiOpenStarPanelView(kmwemGetStarPanelID());
  return scpFrameEnd(pc);
}

int32_t scpHoroPanelViewClose(int32_t pc) {
  kmhobiCloseStarPanelView();
  return scpFrameEnd(pc);
}

int32_t scpUranaisouOpen2(int32_t pc) {
  char text[361];
  // The text goes to the window as stored, without the tag expansion ShowSlot does.
  if (!scpDataSlot(text, sizeof text, E.work_common, 360)) return scpRefuse(pc, "fortune grass text", E.work_common);
  kmhobiOpenFTD_GrassSingle(text);
  return scpFrameEnd(pc);
}

int32_t scpUranaisouClose(int32_t pc) {
  kmhobiCloseFTD_GrassSingle();
  return scpFrameEnd(pc);
}
