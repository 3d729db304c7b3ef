// Talk and selection commands: script texts in the message window, waits on its progress, the
// speaker's mouth and talk motion in step with the typing, the yes/no, three-way and list selections
// under a finished message, the number dial and the message-name dial.
#include <cstdio>
#include <cstring>

#include "game/field/qujModelInfo.h"
#include "game/hobi/hobiMsgWin.h"
#include "game/script/scpCommands.h"
#include "game/script/voraScript.h"
#include "game/script/voraTag.h"
#include "game/script/voraWorld.h"
#include "game/state/wemZizTalk.h"

namespace {

// Runs the script's conversation: texts go into the message window, waits follow its state, and
// selections open once a message has been shown to its end. A command that cannot act yet returns
// its own index and is tried again; those that open or close something mostly end the frame as
// they advance. Answers land in E.work_select, with -1 for a cancelled one. The waits for a
// message's end or an answer also call voraUpdateTalkMotion, which keeps the speaker named in
// iTalkActor in step with the typing.
constexpr uint32_t kCircle = 0x200, kCross = 0x400, kUp = 0x004, kRight = 0x008, kDown = 0x010, kLeft = 0x020;
const char kEmptyBox[] = "　　　";  // three full-width spaces: the box of a dial
// scpWaitSelectNum copies two bytes per digit from here, so the encoding of this string must give
// every full-width digit two bytes, as Shift-JIS does.
const char kWideDigits[] = "０１２３４５６７８９";

VoraScriptRecord& E = voraScript;
VoraScriptState& S = voraScriptState;

int32_t FrameEnd(int32_t pc) {
  S.frame_end = 1;
  return pc + 1;
}

// The name of the message-name dial at entry n, "" past the list.
const char* DialName(int32_t n) { return voraGetScriptTextName(n); }

}  // namespace

// The speaker's talk motion and mouth follow the typing: 1 while its page is typed.
int32_t voraUpdateTalkMotion() {
  // Without a speaker, or with the player as speaker, the answer is 0, which the waits read as
  // typing finished; they then depend on msgEnd alone.
  if (E.iTalkActor == -1 || E.iTalkActor == 0) return 0;
  const VoraWorld& w = voraWorld();
  const int32_t slot = E.iTalkActor == 1   ? E.iNPCChrID
                       : E.iTalkActor == 7 ? E.iNPC2ChrID
                       : E.iTalkActor == 8 ? E.iNPC3ChrID
                                           : 0;
  // Typing has paused when the page mark blinks and is over at the message's end; either one stops
  // the mouth.
  const bool typing = w.msgWinBlinkMark() != 1 && w.msgEnd() != 1;
  // With talk_motion at 1 the body motion is driven as well; otherwise only the talk animation at
  // the end of the function follows the typing.
  if (E.talk_motion == 1) {
    const int32_t model = w.charaGetModelId(slot);
    if (typing) {
      // The talk motion starts only from idle, so a special motion the script has begun is not cut
      // off by the typing.
      if (w.charaGetMotion(slot) == qujCharaInfoGetIdleMotion(model)) {
        w.charaPlayTalkMotion(slot, 1);
        w.charaSetTalkAnim(slot, 1);
      }
      return 1;
    }
    if (!w.charaIsMotionPlaying(slot)) {
      w.charaPlayIdleMotion(slot, 1);
    } else if (w.charaGetMotion(slot) == qujCharaInfoGetTalkMotion(model)) {
      // Taking the loop off lets the talk motion play to its end; a later call finds it stopped
      // and the branch above starts the idle motion.
      w.charaSetMotionLoop(slot, 0);
      w.charaSetTalkAnim(slot, 0);
    }
    return 0;
  }
  w.charaSetTalkAnim(slot, typing ? 1 : 0);
  return typing ? 1 : 0;
}

int32_t scpTalk(int32_t pc) {
  if (!voraIsMsgWinFree()) return pc;
  scpShowScriptText(voraArg(pc, 0));
  return FrameEnd(pc);
}

// Expands the tags in a local copy, so the script's own text stays as loaded. A text longer than
// 1023 bytes is cut. The "%s" format keeps percent signs in the text from being read as formats.
void scpShowScriptText(int32_t t) {
  char text[1024];
  std::snprintf(text, sizeof text, "%s", voraGetScriptText(t));
  voraExpandTextTags(text, sizeof text);
  voraTalkMessage(text);
}

int32_t scpTalkWait(int32_t pc) {
  const VoraWorld& w = voraWorld();
  const int32_t stat = w.msgWinStat();
  // The order matters: the talk motion is updated before msgEnd is tested, so it also runs on
  // passes where the message is unfinished. Circle ends the wait and drops the speaker, while the
  // window stays open for a selection or scpTalkEnd.
  if (stat == MSGWIN_OPENCOMP && voraUpdateTalkMotion() == 0 && w.msgEnd() == 1 && (w.padPressed(0) & kCircle)) {
    E.iTalkActor = -1;
    return pc + 1;
  }
  // With no window there is nothing to press circle for, so the script passes.
  return stat == MSGWIN_NONE ? pc + 1 : pc;
}

int32_t scpTalkMotion(int32_t pc) {
  E.talk_motion = voraArg(pc, 0) != 0 ? 1 : 0;
  return pc + 1;
}

// Closes a finished message and its name plate. It waits while the window moves or the text is
// unfinished, and with no window it just ends the frame.
int32_t scpTalkEnd(int32_t pc) {
  const VoraWorld& w = voraWorld();
  const int32_t stat = w.msgWinStat();
  if (stat != MSGWIN_NONE && !(stat == MSGWIN_OPENCOMP && w.msgEnd() == 1)) return pc;
  if (stat == MSGWIN_OPENCOMP) {
    w.closeMsgWin();
    if (w.namePlateStat() != HOBI_PLATE_CLOSED) w.closeNamePlate();
  }
  return FrameEnd(pc);
}

// Holds while the window moves or a page is full and more text follows; it passes during typing
// and at the end of the message.
int32_t scpTalkingWait(int32_t pc) {
  const VoraWorld& w = voraWorld();
  const int32_t stat = w.msgWinStat();
  if (stat == MSGWIN_OPENING || stat == MSGWIN_CLOSING) return pc;
  if (stat == MSGWIN_OPENCOMP && w.msgWinBlinkMark() == 1 && w.msgEnd() != 1) return pc;
  return pc + 1;
}

// The counterpart of scpTalkingWait: it holds while text is being typed and passes once the page
// mark or the end is reached.
int32_t scpTalkFFWait(int32_t pc) {
  const VoraWorld& w = voraWorld();
  const int32_t stat = w.msgWinStat();
  if (stat == MSGWIN_OPENING || stat == MSGWIN_CLOSING) return pc;
  if (stat == MSGWIN_OPENCOMP && w.msgWinBlinkMark() != 1 && w.msgEnd() != 1) return pc;
  return pc + 1;
}

namespace {

// A selection opens only under a shown, finished message.
bool MessageShown() {
  const VoraWorld& w = voraWorld();
  return w.msgWinStat() == MSGWIN_OPENCOMP && voraUpdateTalkMotion() == 0 && w.msgEnd() == 1;
}

// The wait of a list: circle takes the row, cross cancels when allowed.
int32_t WaitList(int32_t pc, int32_t (*cursor)(), void (*close)()) {
  const VoraWorld& w = voraWorld();
  voraUpdateTalkMotion();
  const uint32_t pressed = w.padPressed(0);
  // Circle is tested before cross, so pressing both takes the row.
  if (pressed & kCircle) {
    E.work_select = cursor();
    close();
    w.playSe(0);
    return FrameEnd(pc);
  }
  // Cross counts only when the opening command stored 1 in select_cancel.
  if ((pressed & kCross) && S.select_cancel == 1) {
    E.work_select = -1;
    close();
    w.playSe(2);
    return FrameEnd(pc);
  }
  return pc;
}

}  // namespace

int32_t scpSelect2(int32_t pc) {
  if (!MessageShown()) return pc;
  const VoraWorld& w = voraWorld();
  w.openSelect2();
  // Argument 1 puts the cursor on row 1 instead of where the window opens; argument 0 allows
  // cancelling.
  if (voraArg(pc, 1) == 1) w.setSelect2Cursor(1);
  S.select_cancel = voraArg(pc, 0) != 0 ? 1 : 0;
  return FrameEnd(pc);
}

int32_t scpWaitSelect2(int32_t pc) { return WaitList(pc, voraWorld().getSelect2Cursor, voraWorld().closeSelect2); }

int32_t scpSelect3(int32_t pc) {
  if (!MessageShown()) return pc;
  voraWorld().openSelect3();
  S.select_cancel = voraArg(pc, 0) != 0 ? 1 : 0;
  return FrameEnd(pc);
}

int32_t scpWaitSelect3(int32_t pc) { return WaitList(pc, voraWorld().getSelect3Cursor, voraWorld().closeSelect3); }

int32_t scpSelectStr(int32_t pc) {
  if (!MessageShown()) return pc;
  voraWorld().openChoiceWin(voraGetScriptText(voraArg(pc, 0)));
  S.select_cancel = voraArg(pc, 1) != 0 ? 1 : 0;
  return FrameEnd(pc);
}

int32_t scpWaitSelectStr(int32_t pc) { return WaitList(pc, voraWorld().getChoiceCursor, voraWorld().closeChoiceWin); }

// Takes the list away without an answer, so work_select keeps its value.
int32_t scpSelectStrCose(int32_t pc) {
  voraWorld().closeChoiceWin();
  return FrameEnd(pc);
}

int32_t scpZizTalk(int32_t pc) {
  if (!voraIsMsgWinFree()) return pc;
  const char* text = kmwemMakeZizTalk();
  // A missing text still opens a message, an empty one, whereas scpZizEndTalk skips the message
  // for a missing or empty text.
  voraTalkMessage(text != nullptr ? text : "");
  return FrameEnd(pc);
}

int32_t scpZizEndTalk(int32_t pc) {
  if (!voraIsMsgWinFree()) return pc;
  const char* text = kmwemGetZizEndString();
  if (text != nullptr && text[0] != '\0') voraTalkMessage(text);
  return FrameEnd(pc);
}

int32_t scpSelectNumOpen(int32_t pc) {
  if (!MessageShown()) return pc;
  voraWorld().openChoiceWin(kEmptyBox);
  S.select_cancel = 1;
  // The dial shows select_num plus this offset. select_num and select_digit are not reset, so the
  // dial opens where it was last left.
  S.debug_ofs = voraArg(pc, 0);
  return FrameEnd(pc);
}

// Each pass splits the number into three digits, applies the pad, draws the dial and joins the
// digits again. With select_num 0 and offset 100 it shows 100; up on the tens gives 110, and 10 is
// stored.
int32_t scpWaitSelectNum(int32_t pc) {
  const VoraWorld& w = voraWorld();
  voraUpdateTalkMotion();
  const uint32_t pressed = w.padPressed(0);
  if (pressed & kCircle) {
    // Negative numbers can be dialled when the offset is above 0, but they are handed over as 0.
    E.work_select = S.select_num < 0 ? 0 : S.select_num;
    w.closeChoiceWin();
    w.playSe(0);
    return FrameEnd(pc);
  }
  if (pressed & kCross) {
    E.work_select = -1;
    w.closeChoiceWin();
    w.playSe(2);
    return FrameEnd(pc);
  }
  // The sum is taken in 64 bits because two 32-bit values can overflow.
  const int64_t n = int64_t(S.select_num) + S.debug_ofs;
  // Adding the modulus and reducing again keeps negative numbers in range: -5 becomes 995, giving
  // the digits 9, 9 and 5.
  int32_t digit[3] = {int32_t((n % 1000 + 1000) % 1000 / 100), int32_t((n % 100 + 100) % 100 / 10),
                      int32_t((n % 10 + 10) % 10)};
  if (S.select_digit < 0 || S.select_digit > 2) S.select_digit = 2;
  // Bound before left and right are handled, so up and down change the digit that was selected
  // when the pass began.
  int32_t& d = digit[S.select_digit];
  // A digit wraps on its own, 0 to 9 and back, without carrying into its neighbour.
  if (pressed & kDown) d = d == 0 ? 9 : d - 1;
  if (pressed & kUp) d = d == 9 ? 0 : d + 1;
  if ((pressed & kLeft) && S.select_digit > 0) S.select_digit--;
  if ((pressed & kRight) && S.select_digit < 2) S.select_digit++;
  w.printText(392 + 16 * S.select_digit, 184, "▲");
  char shown[8];
  for (int i = 0; i < 3; i++) {
    shown[2 * i] = kWideDigits[2 * digit[i]];
    shown[2 * i + 1] = kWideDigits[2 * digit[i] + 1];
  }
  shown[6] = '\0';
  w.printText(392, 200, shown);
  w.printText(392 + 16 * S.select_digit, 216, "▼");
  const int64_t value = int64_t(digit[0]) * 100 + digit[1] * 10 + digit[2] - S.debug_ofs;
  // The offset may be any 32-bit value, so the result is held within the range before it is
  // narrowed.
  S.select_num = value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : int32_t(value);
  return pc;
}

int32_t scpSelectMsgOpen(int32_t pc) {
  if (!MessageShown()) return pc;
  // work_select is left alone here, so the dial starts from the value already in it.
  voraWorld().openChoiceWin(kEmptyBox);
  S.select_cancel = voraArg(pc, 1) != 0 ? 1 : 0;
  return FrameEnd(pc);
}

int32_t scpWaitSelectMsg(int32_t pc) {
  const VoraWorld& w = voraWorld();
  voraUpdateTalkMotion();
  const uint32_t pressed = w.padPressed(0);
  // The entry stays inside the list of names (0 when there is none).
  if (E.work_select < 0 || E.work_select >= kVoraTextMax) E.work_select = 0;
  if (pressed & kCircle) {
    w.closeChoiceWin();
    w.playSe(0);
    // The names and the texts share one numbering: the entry shown on the dial is the text that is
    // opened.
    scpShowScriptText(E.work_select);
    return FrameEnd(pc);
  }
  if (pressed & kCross) {
    E.work_select = -1;
    w.closeChoiceWin();
    w.playSe(2);
    return FrameEnd(pc);
  }
  if (pressed & kUp) {
    w.playSe(5);
    E.work_select--;
  }
  if (pressed & kDown) {
    w.playSe(5);
    // An empty name marks the end of the list. Down may step onto it, and the check below steps
    // back: with names 0 to 4, down on 4 goes to 5 and returns to 4.
    if (DialName(E.work_select)[0] != '\0' && E.work_select + 1 < kVoraTextMax) E.work_select++;
  }
  if (E.work_select < 0) E.work_select = 0;
  // One step is taken per pass, so a start far past the list walks back over several passes.
  if (DialName(E.work_select)[0] == '\0' && E.work_select > 0) E.work_select--;
  w.printText(408, 184, "▲");
  w.printText(392, 200, DialName(E.work_select));
  w.printText(408, 216, "▼");
  return pc;
}
