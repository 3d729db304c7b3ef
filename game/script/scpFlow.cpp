// Flow control, flag and variable commands: conditions, jumps, waits on time, buttons and screen
// effects, the game state's flags, talk counters, statues, items, money, experience, stamps, the map
// and the work variables.
#include "game/script/scpCommands.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/events/bixSagashi.h"
#include "game/field/qujField.h"
#include "game/field/qujStamp.h"
#include "game/menu/hobiCrossword.h"
#include "game/script/scpFeatures.h"
#include "game/script/voraNPC.h"
#include "game/script/voraScript.h"
#include "game/script/voraTag.h"
#include "game/script/voraWorld.h"
#include "game/state/bixSaveData.h"
#include "game/state/hobiSmallData.h"
#include "game/state/qujCrossword.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraPsyData.h"
#include "game/state/wemGame.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "gxo/kmMain.h"

namespace {

// Each handler does one step and steers the script by its return value: the next index goes on,
// its own index waits a frame, and the record count ends the script. Data passes between commands
// through the shared record E: getters and checks leave results in fields such as work_flag and
// work_num, and scpIf or a later setter reads them. A getter therefore has to run directly before
// its reader, since the next one overwrites the same field. The timed waits share E.wait_count,
// which must be back at 0 whenever one of them ends.
VoraScriptRecord& E = voraScript;

int32_t Arg(int32_t pc, int32_t k) { return voraArg(pc, k); }
// Unlike a plain pc + 1, this also raises frame_end, so the next command does not run in the same
// frame and cannot see the same button press.
int32_t FrameEnd(int32_t pc) {
  voraScriptState.frame_end = 1;
  return pc + 1;
}

// The false skip and the Else: scans forward from the record after pc at depth 1; an If deepens,
// an Else at depth 1 or the EndIf that closes depth 1 stops it. The index after the stopping record,
// or the record count when the scan runs out (the script ends).
int32_t SkipBranch(int32_t pc) {
  const int32_t count = voraGetScriptCount();
  int32_t depth = 1;
  for (int32_t r = pc + 1; r < count; r++) {
    const int32_t c = voraGetScriptRecord(r)->command;
    // Both kinds of If are closed by the same EndIf, so both have to deepen the scan. Example: 0
    // If, 1 If, 2 Else, 3 EndIf, 4 Else, 5 body, 6 EndIf. From 0 the depth is 2 at record 1, the
    // Else at 2 is passed over, the EndIf at 3 brings it back to 1, and the Else at 4 returns 5.
    if (c == kVoraCmdIf || c == kVoraCmdIfWork) {
      depth++;
    } else if (c == kVoraCmdElse && depth == 1) {
      return r + 1;
    } else if (c == kVoraCmdEndIf) {
      if (--depth == 0) return r + 1;
    }
  }
  return count;
}

// An operator number without a case counts as false, so such an If takes its Else branch.
bool Condition(int32_t v1, int32_t op, int32_t v2) {
  switch (op) {
    case VORA_OP_NE: return v1 != v2;
    case VORA_OP_EQ: return v1 == v2;
    case VORA_OP_GT: return v1 > v2;
    case VORA_OP_LT: return v1 < v2;
    case VORA_OP_GE: return v1 >= v2;
    case VORA_OP_LE: return v1 <= v2;
    // AND and OR test for non-zero, not for common bits: 4 AND 1 is true.
    case VORA_OP_AND: return v1 != 0 && v2 != 0;
    case VORA_OP_OR: return v1 != 0 || v2 != 0;
    default: return false;
  }
}

const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

int32_t scpNOP(int32_t pc) { return pc + 1; }

int32_t scpExit(int32_t pc) {
  (void)pc;
  voraDebugPrintf("scpExit\n");
  return voraGetScriptCount();
}

// Serves two commands. Value 1 is the work variable numbered by argument 0 in both; the command
// number decides whether argument 2 is a literal or another variable's number.
int32_t scpIf(int32_t pc) {
  voraDebugPrintf("scpIf\n");
  const voraScriptCommand* r = voraGetScriptRecord(pc);
  const int32_t v1 = voraGetWork(r->arg[0]);
  const int32_t v2 = r->command == kVoraCmdIfWork ? voraGetWork(r->arg[2]) : r->arg[2];
  voraDebugPrintf("value1=%d\n", v1);
  voraDebugPrintf("value2=%d\n", v2);
  voraDebugPrintf("ENZANSHI=%d\n", r->arg[1]);
  if (Condition(v1, r->arg[1], v2)) {
    voraDebugPrintf("TRUE\n");
    return pc + 1;
  }
  voraDebugPrintf("FALSE\n");
  return SkipBranch(pc);
}

// A false If lands on the record after its Else, so this runs when the true branch reaches its
// end; the scan then skips the Else part.
int32_t scpElse(int32_t pc) {
  voraDebugPrintf("scpElse\n");
  return SkipBranch(pc);
}

int32_t scpEndIf(int32_t pc) { return pc + 1; }

// The search starts at record 0, so jumps go backward as well as forward, and the first of two
// equal labels wins. A missing label ends the script.
int32_t scpGoto(int32_t pc) {
  voraDebugPrintf("scpGoto\n");
  const int32_t label = Arg(pc, 0);
  const int32_t count = voraGetScriptCount();
  for (int32_t r = 0; r < count; r++) {
    const voraScriptCommand* c = voraGetScriptRecord(r);
    if (c->command == kVoraCmdLabel && c->arg[0] == label) return r + 1;
  }
  voraDebugPrintf("Error!! GOTO %d\n", label);
  return count;
}

int32_t scpLabel(int32_t pc) { return pc + 1; }

// Counts its own calls. With argument 2 the first two calls raise the count to 1 and 2 and wait;
// the third resets it and goes on. An argument of 0 or less does not wait.
int32_t scpWait(int32_t pc) {
  if (E.wait_count < Arg(pc, 0)) {
    E.wait_count++;
    return pc;
  }
  E.wait_count = 0;
  return pc + 1;
}

// The mask tests pass when at least one of their bits is newly pressed. Cases 4 and 5 also count
// calls, so they go on without a press.
int32_t scpWaitButton(int32_t pc) {
  const VoraWorld& w = voraWorld();
  const uint32_t pressed = w.padPressed(0);
  switch (Arg(pc, 0)) {
    case 1: return (pressed & 0x400) ? FrameEnd(pc) : pc;
    case 2: return (pressed & 0x600) ? FrameEnd(pc) : pc;
    case 3: return (pressed & 0xf00) ? FrameEnd(pc) : pc;
    case 4:
      if (pressed & 0x200) {
        // The count is cleared on a press too; otherwise the next timed wait would start part of
        // the way through.
        E.wait_count = 0;
        return FrameEnd(pc);
      }
      // The increment comes before the test, so 299 calls wait and the 300th goes on.
      if (++E.wait_count < 300) return pc;
      E.wait_count = 0;
      return pc + 1;
    case 5:
      // The wipe is requested again on each of the 60 calls and cleared on the last one.
      w.wipeExShow(kBlack, 300.0f);
      if (++E.wait_count < 60) return pc;
      w.clearWipeEx();
      E.wait_count = 0;
      return pc + 1;
    default: return (pressed & 0x200) ? FrameEnd(pc) : pc;
  }
}

// Kinds 0, 1 and 3 start a wipe that runs by itself and is waited for with scpWaitWipe. Kind 2
// shows a wipe of the given value, which stays until it is cleared.
int32_t scpWipe(int32_t pc) {
  const int32_t kind = Arg(pc, 0), value = Arg(pc, 1);
  voraDebugPrintf("scpWipe %d\n", kind);
  const VoraWorld& w = voraWorld();
  switch (kind) {
    case 0: w.wipeStart(kBlack, value != 0, 240.0f, 136.0f, 30.0f); break;
    case 1: w.wipeStart(kWhite, value != 0, 240.0f, 136.0f, 30.0f); break;
    case 3: w.wipeStart(kBlack, value != 0, 240.0f, 136.0f, 15.0f); break;
    case 2: w.wipeExShow(kBlack, float(value)); break;
    default: break;
  }
  return pc + 1;
}

int32_t scpWaitWipe(int32_t pc) {
  // Kind 2 has no end to wait for, so its wait removes it and goes on at once.
  if (Arg(pc, 0) == 2) {
    voraWorld().clearWipeEx();
    return pc + 1;
  }
  return (kmStatusFlags & KM_STATUS_FADE) ? pc : pc + 1;
}

int32_t scpFade(int32_t pc) {
  voraDebugPrintf("scpFade\n");
  // Colours other than black and white fade in black.
  const float* colour = Arg(pc, 0) == 1 ? kWhite : kBlack;
  // The transparent end keeps the same colour with alpha 0, so only the opacity changes during the
  // fade.
  const float clear[4] = {colour[0], colour[1], colour[2], 0.0f};
  // Argument 1 sets the direction: 0 goes from the full colour to transparent and uncovers the
  // picture, anything else covers it.
  if (Arg(pc, 1) == 0)
    voraWorld().fadeStart(colour, clear, 30.0f);
  else
    voraWorld().fadeStart(clear, colour, 30.0f);
  return pc + 1;
}

// Polls the same status bit as scpWaitWipe, so a fade and a running wipe are not told apart.
int32_t scpWaitFade(int32_t pc) { return (kmStatusFlags & KM_STATUS_FADE) ? pc : pc + 1; }

int32_t scpFlagOn(int32_t pc) {
  kmvoraSetEventFlag(Arg(pc, 0));
  return pc + 1;
}
int32_t scpFlagOff(int32_t pc) {
  kmvoraClearEventFlag(Arg(pc, 0));
  return pc + 1;
}
int32_t scpGetFlag(int32_t pc) {
  E.work_flag = kmvoraGetEventFlag(Arg(pc, 0));
  return pc + 1;
}
int32_t scpGetFlag16(int32_t pc) {
  E.work_flag = kmvoraGetEventFlag16(Arg(pc, 0));
  return pc + 1;
}
// The value comes from E.work_flag, not from the record, so a getter or scpSetWorkFlag has to fill
// it first.
int32_t scpSetFlag16(int32_t pc) {
  kmvoraSetEventFlag16(Arg(pc, 0), E.work_flag);
  return pc + 1;
}
int32_t scpIncFlag16(int32_t pc) {
  // The sum is narrowed to 16 bits, so 32767 + 1 is stored as -32768.
  kmvoraSetEventFlag16(Arg(pc, 0), int16_t(kmvoraGetEventFlag16(Arg(pc, 0)) + 1));
  return pc + 1;
}
int32_t scpDecFlag16(int32_t pc) {
  kmvoraSetEventFlag16(Arg(pc, 0), int16_t(kmvoraGetEventFlag16(Arg(pc, 0)) - 1));
  return pc + 1;
}
// Intro and skeleton flags are event flags 72 + n and 120 + n; an n whose flag number would not fit
// 32 bits names no flag.
static bool FlagIndexFits(int32_t n) { return n < INT32_MAX - 200; }
int32_t scpIntroFlagOn(int32_t pc) {
  if (FlagIndexFits(Arg(pc, 0))) kmvoraSetIntroFlag(Arg(pc, 0));
  return pc + 1;
}
int32_t scpIntroFlagOff(int32_t pc) {
  if (FlagIndexFits(Arg(pc, 0))) kmvoraClearIntroFlag(Arg(pc, 0));
  return pc + 1;
}
int32_t scpGetIntroFlag(int32_t pc) {
  // In debug mode 1 every intro flag reads as set, whatever is stored. Otherwise a number too
  // large to be a flag reads as 0.
  E.work_flag = kmvoraGetDebugMode() == 1 ? 1 : FlagIndexFits(Arg(pc, 0)) ? kmvoraGetIntroFlag(Arg(pc, 0)) : 0;
  return pc + 1;
}
// The skeleton flag of the nickname category in work_common (1 and up).
static int32_t SkulIndex() { return E.work_common == INT32_MIN ? INT32_MIN : E.work_common - 1; }
// Takes no argument from the record: work_common has to hold the category first, and category 1
// means index 0. SkulIndex leaves INT32_MIN as it is, because subtracting 1 from it would
// overflow.
int32_t scpSkulFlagOn(int32_t pc) {
  if (FlagIndexFits(SkulIndex())) kmvoraSetSkulFlag(SkulIndex());
  return pc + 1;
}
int32_t scpSkulFlagOff(int32_t pc) {
  if (FlagIndexFits(SkulIndex())) kmvoraClearSkulFlag(SkulIndex());
  return pc + 1;
}
int32_t scpGetSkulFlag(int32_t pc) {
  E.work_flag = FlagIndexFits(SkulIndex()) ? kmvoraGetSkulFlag(SkulIndex()) : 0;
  return pc + 1;
}
int32_t scpDayFlagOn(int32_t pc) {
  kmvoraSetDayFlag(Arg(pc, 0));
  return pc + 1;
}
int32_t scpDayFlagOff(int32_t pc) {
  kmvoraClearDayFlag(Arg(pc, 0));
  return pc + 1;
}
int32_t scpGetDayFlag(int32_t pc) {
  E.work_flag = kmvoraGetDayFlag(Arg(pc, 0));
  return pc + 1;
}
int32_t scpGetDayFlag16(int32_t pc) {
  E.work_flag = kmvoraGetDayFlag16(Arg(pc, 0));
  return pc + 1;
}
int32_t scpSetDayFlag16(int32_t pc) {
  kmvoraSetDayFlag16(Arg(pc, 0), E.work_flag);
  return pc + 1;
}

int32_t scpGetTalkFlag(int32_t pc) {
  E.work_flag = kmvoraGetTalkFlag(Arg(pc, 0));
  // The copy in work_talk stays available after another getter has overwritten work_flag.
  E.work_talk = E.work_flag;
  return pc + 1;
}

// Raises two values per person: the count and the flag. scpClearTalkFlag resets only the flag, so
// the count goes on across resets.
int32_t scpIncTalkFlag(int32_t pc) {
  const int32_t who = Arg(pc, 0);
  kmvoraSetTalkCount(who, int16_t(kmvoraGetTalkCount(who) + 1));
  kmvoraSetTalkFlag(who, int16_t(kmvoraGetTalkFlag(who) + 1));
  // Read back after the write, so work_talk holds the stored value.
  E.work_talk = kmvoraGetTalkFlag(who);
  kmwemIncTalkCount();
  return pc + 1;
}

int32_t scpClearTalkFlag(int32_t pc) {
  kmvoraSetTalkFlag(Arg(pc, 0), 0);
  return pc + 1;
}

// Gives 1 when the stored date is today and 0 when it is earlier; with no date record it stays 1.
// For a past date the first part that differs is the smaller one, so one true comparison is
// enough: December 31 against January 1 of the next year is settled by the year.
int32_t scpCheckTalkDate(int32_t pc) {
  const int32_t* date = kmvoraGetTalkDate(Arg(pc, 0));
  const wemGameTime* now = kmwemGetGameTime();
  E.work_flag = 1;
  if (date != nullptr && (date[0] < now->year || date[1] < now->month || date[2] < now->day)) E.work_flag = 0;
  return pc + 1;
}

int32_t scpSetTalkDate(int32_t pc) {
  kmvoraSetTalkDate(Arg(pc, 0), kmwemGetGameTime());
  return pc + 1;
}
int32_t scpPawnshopFlagOn(int32_t pc) {
  kmvoraSetPawnshopFlag(E.iItemID);
  return pc + 1;
}
int32_t scpGetFlagStatue(int32_t pc) {
  E.work_flag = kmwemGetStatueFlag(Arg(pc, 0)) == 1 ? 1 : 0;
  return pc + 1;
}
int32_t scpSetFlagStatue(int32_t pc) {
  kmwemSetStatueFlag(Arg(pc, 0));
  return pc + 1;
}
int32_t scpFlagOffStatue(int32_t pc) {
  kmwemClearStatueFlag(Arg(pc, 0));
  return pc + 1;
}
int32_t scpGetFlagStatuePresent(int32_t pc) {
  E.work_flag = int16_t(kmwemGetStatuePresentFlag(Arg(pc, 0)));
  return pc + 1;
}
int32_t scpFlagOffStatuePresent(int32_t pc) {
  kmwemClearStatuePresentFlag(Arg(pc, 0));
  return pc + 1;
}
int32_t scpGetFlagStatueHint(int32_t pc) {
  E.work_flag = int16_t(kmwemGetStatueHintFlag(Arg(pc, 0)));
  return pc + 1;
}
int32_t scpFlagOffStatueHint(int32_t pc) {
  kmwemClearStatueHintFlag(Arg(pc, 0));
  return pc + 1;
}

int32_t scpFlagOnStatueHint(int32_t pc) {
  // The guardian angel's hint ball is the mini events' (it reads the flag when it appears).
  if (kmwemGetStatueHintFlag(Arg(pc, 0)) == 0) kmwemSetStatueHintFlag(Arg(pc, 0));
  return pc + 1;
}

// Also prepares the gift: the item and its model go into E with a count of 1, ready for
// scpItemInCheck and scpItemIn.
int32_t scpFlagOnStatuePresent(int32_t pc) {
  const int32_t n = Arg(pc, 0);
  kmwemSetStatuePresentFlag(n);
  E.iItemID = kmwemConvIDStatue2ItemData(n);
  const int32_t sub = E.iItemID < 0 ? -1 : kmwemGetItemDataSubID(E.iItemID);
  // The sub ID is preferred as the model, and the model ID is used only when the sub ID is -1.
  // Without an item both lookups are skipped and the model becomes -1.
  E.iItemModelID = sub != -1 ? sub : (E.iItemID < 0 ? -1 : kmwemGetItemDataModelID(E.iItemID));
  E.work_item = E.iItemID;
  E.work_num = 1;
  return pc + 1;
}

// The model of the picked item decides where it goes; only the last path adds work_item to the
// belongings. That path does not test for room, which is what scpItemInCheck reports beforehand.
int32_t scpItemIn(int32_t pc) {
  // A count of 0 means one item. The 1 is written back, so later commands and texts that read
  // work_num see it too.
  if (E.work_num == 0) E.work_num = 1;
  // Done before the model is looked at, so the flag is also set for items that leave early below.
  if (IsSagashiItem(E.iItemID)) kmvoraSetEventFlag(12);
  const int32_t model = E.iItemModelID;
  if (model == 455) return pc + 1;
  if (model == 456) {
    // A jigsaw piece goes into the puzzle's cells instead of the belongings.
    voraJigsawAddFoundPiece();
    return pc + 1;
  }
  if (model >= 578 && model <= 584) {
    E.iNPCID = -1;
    const wemGameTime* t = kmwemGetGameTime();
    const int32_t words[7] = {t->year, t->month, t->day, t->hour, t->minute, t->second, t->week};
    // The words are copied as a block, so their order, year to week, has to match the layout of
    // E.gameTime.
    std::memcpy(E.gameTime, words, sizeof words);
    E.iMapID = kmwemGetPlayerMapID();
    // Seven consecutive models map to items 131 to 137: model 580 gives 131 + 580 - 578 = 133.
    const int32_t star = 131 + model - 578;
    // The item is added only when the test finds room; otherwise nothing is added and the script
    // still goes on.
    if (kmwemTestAddPlayerItem(star, 1) >= 0) kmwemAddPlayerItem(star, 1);
    return pc + 1;
  }
  kmwemAddPlayerItem(E.work_item, E.work_num);
  if (model == 706) {
    voraDebugPrintf("Call kmbixDecUotsuriNUM()\n");
    kmbixDecUotsuriNUM();
  }
  return pc + 1;
}

int32_t scpItemOut(int32_t pc) {
  if (E.work_num == 0) E.work_num = 1;
  kmwemDelPlayerItem(E.work_item, E.work_num);
  return pc + 1;
}

int32_t scpMoneyIn(int32_t pc) {
  // A non-zero literal in argument 0 wins; with 0 there, argument 1 names the work variable that
  // holds the amount. scpMoneyOut follows the same rule.
  const int32_t amount = Arg(pc, 0) != 0 ? Arg(pc, 0) : voraGetWork(Arg(pc, 1));
  kmwemIncPlayerMoney(amount);
  return pc + 1;
}

int32_t scpMoneyOut(int32_t pc) {
  const int32_t amount = Arg(pc, 0) != 0 ? Arg(pc, 0) : voraGetWork(Arg(pc, 1));
  kmwemDecPlayerMoney(amount);
  return pc + 1;
}

// The resident's model selects the reward, and argument 0 counts only for models without a case.
// The amount stays in work_exp after it has been added to the player.
int32_t scpExpIn(int32_t pc) {
  switch (E.iNPCModelID) {
    case 283:
    case 284:
    case 297:
    case 299:
    case 301:
    case 319:
    case 320:
    case 321: E.work_exp = voraWorld().random() % 5 + 1; break;
    case 293: {
      static const int32_t kExp[5] = {10, 20, 30, 50, 80};
      const int32_t size = kmhobiGetCrosswordSize();
      // The check keeps the size within the five table entries.
      if (size >= 0 && size <= 4) E.work_exp = kExp[size];
      break;
    }
    case 294: {
      const int32_t c = kmvoraGetJigsawNum();
      // Integer division makes steps of five pieces: 12 pieces give 20 + 5 * 2 = 30, and 20 to 24
      // give 40. From 25 on there is no reward.
      E.work_exp = c >= 25 ? 0 : 20 + 5 * (c / 5);
      break;
    }
    case 295: {
      const int32_t l = kmbixGetSagashiLEVEL();
      // Level 0 gives 15 and level 24 gives 15 + 5 * 24 = 135; from 25 on the reward is 0.
      E.work_exp = l >= 25 ? 0 : 15 + 5 * l;
      break;
    }
    case 296: {
      const int32_t p = kmhobiGetStarPanelCurrent();
      static const int32_t kLate[4] = {50, 60, 70, 80};
      // Panels 0 to 20 pay 20, 30 or 40 in groups of seven; 21 to 24 index kLate from 0, so panel
      // 23 gives 70. The test against 25 keeps that index within the table.
      E.work_exp = p < 7 ? 20 : p < 14 ? 30 : p < 21 ? 40 : p < 25 ? kLate[p - 21] : 0;
      voraDebugPrintf("星座パネル:%d exp:%d\n", p, E.work_exp);
      break;
    }
    case 317: E.work_exp = 50; break;
    case 318: E.work_exp = 10; break;
    default: E.work_exp = Arg(pc, 0); break;
  }
  kmwemIncPlayerExp(E.work_exp);
  return pc + 1;
}

// Only works out the number of stamps. scpStamp shows them and scpStampWait adds them to the
// player, so the three belong in that order.
int32_t scpStampIn(int32_t pc) {
  switch (E.iNPCModelID) {
    case 293: {
      static const int32_t kStamp[5] = {3, 5, 7, 10, 15};
      const int32_t size = kmhobiGetCrosswordSize();
      if (size >= 0 && size <= 4) E.work_stamp = kStamp[size];
      break;
    }
    case 294: {
      const int32_t c = kmvoraGetJigsawNum();
      // The first limit above the count decides: 12 pieces fail c < 5 and c < 9 and pass c < 14,
      // giving 7.
      E.work_stamp = c < 5 ? 3 : c < 9 ? 5 : c < 14 ? 7 : c < 19 ? 9 : c < 22 ? 10 : c < 25 ? 12 : 0;
      break;
    }
    case 295: {
      static const int32_t kStamp[25] = {1, 1, 2, 2, 3, 3,  4,  4,  5,  5,  6,  6, 7,
                                         7, 8, 8, 9, 9, 10, 10, 11, 12, 13, 14, 15};
      const int32_t l = kmbixGetSagashiLEVEL();
      E.work_stamp = l >= 0 && l < 25 ? kStamp[l] : 0;
      break;
    }
    case 296: {
      const int32_t p = kmhobiGetStarPanelCurrent();
      // One more stamp for each five panels: panel 13 gives 1 + 13 / 5 = 3, and panels 20 to 24
      // give 5.
      E.work_stamp = p >= 25 ? 0 : 1 + p / 5;
      break;
    }
    case 317: E.work_stamp = 4; break;
    case 318: E.work_stamp = 7; break;
    default: E.work_stamp = Arg(pc, 0); break;
  }
  return pc + 1;
}

int32_t scpStamp(int32_t pc) {
  voraDebugPrintf("scpStamp\n");
  // With nothing to award no stamp display starts, but the camera still returns to following and
  // the frame still ends.
  if (E.work_stamp > 0) qujStampStart(E.work_stamp);
  voraScriptState.camera_mode = VORA_CAM_FOLLOW;
  return FrameEnd(pc);
}

// Holds the script while the stamps are shown, then adds them once. work_stamp is not cleared
// here, so running this command again would add the same stamps again.
int32_t scpStampWait(int32_t pc) {
  if (E.work_stamp == 0) return pc + 1;
  if (qujStampIsRunning()) return pc;
  const int32_t total = kmwemGetPlayerStamp() + E.work_stamp;
  // The total stops at 99999: 99995 with 10 more is stored as 99999.
  kmwemSetPlayerStamp(total > 99999 ? 99999 : total);
  return FrameEnd(pc);
}

int32_t scpSetWorkCommon(int32_t pc) {
  E.work_common = Arg(pc, 0);
  return pc + 1;
}

int32_t scpSetWorkRand(int32_t pc) {
  const int32_t n = Arg(pc, 0);
  // A range of 0 (or less) gives 0 rather than a division by zero.
  E.work_rand = n > 0 ? voraWorld().random() % n : 0;
  return pc + 1;
}

int32_t scpSetWorkFlagRand(int32_t pc) {
  const int32_t n = Arg(pc, 0);
  // Same range as scpSetWorkRand, 0 to n - 1, but stored in the 16-bit work_flag, where
  // scpSetFlag16 can pick it up.
  E.work_flag = int16_t(n > 0 ? voraWorld().random() % n : 0);
  return pc + 1;
}

int32_t scpSetWorkFlag(int32_t pc) {
  // Keeps the low 16 bits and reads them as signed, so 65535 becomes -1.
  E.work_flag = int16_t(Arg(pc, 0) & 0xffff);
  return pc + 1;
}
int32_t scpGetItemNum(int32_t pc) {
  E.work_num = kmwemCountPlayerItem(Arg(pc, 0));
  return pc + 1;
}

// Counts occupied slots, not the quantity in them. The ID is tested first, so the category is read
// only for a slot that holds an item.
int32_t scpGetCategoryItemNum(int32_t pc) {
  int32_t n = 0;
  for (int32_t slot = 0; slot < 200; slot++)
    if (kmwemGetPlayerItemID(slot) >= 0 && kmwemGetPlayerItemCategory(slot) == Arg(pc, 0)) n++;
  E.work_num = n;
  return pc + 1;
}

// Clears the picked item's own cell: the cell the layout or a field item record laid it on (grid_x and
// grid_y hold the cell of the last item put down, which may hold another item or nothing).
int32_t scpFieldItemDel(int32_t pc) {
  const VoraWorld& w = voraWorld();
  int32_t x = 0, z = 0;
  // The cell is looked up through the item object, so this has to come before the object is
  // deleted. An object without a cell is only deleted.
  if (w.itemObjectCell(E.iItemObjectID, &x, &z)) w.fieldCellClear(kmwemGetPlayerMapID(), x, z);
  w.npcDelItemObject(E.iItemObjectID);
  return pc + 1;
}

// Leaves 0 in work_flag when the item can be taken and -1 when there is no room. Jigsaw pieces and
// models 578 to 584 report 0 untested, because scpItemIn handles them on its own paths.
int32_t scpItemInCheck(int32_t pc) {
  if (E.work_num == 0) E.work_num = 1;
  if (E.iItemModelID == 456 || (E.iItemModelID >= 578 && E.iItemModelID <= 584))
    E.work_flag = 0;
  else
    E.work_flag = kmwemTestAddPlayerItem(E.work_item, E.work_num) < 0 ? -1 : 0;
  return pc + 1;
}

// Despite being a check, this also puts the item down when a cell is found. Without one, work_flag
// is -1 and grid_x and grid_y keep their earlier values.
int32_t scpItemPutCheck(int32_t pc) {
  const VoraWorld& w = voraWorld();
  int32_t x = 0, z = 0;
  if (w.playerFindPutCell(&x, &z) == 0) {
    E.work_flag = -1;
    return pc + 1;
  }
  E.grid_x = x;
  E.grid_y = z;
  E.work_flag = 0;
  voraDebugPrintf("置く voraScript.iItemObjectID=%d\n", E.iItemObjectID);
  voraDebugPrintf("voraScript.grid_x:%d,voraScript.grid_y:%d\n", E.grid_x, E.grid_y);
  // A new field item is added only when the move returns non-zero, so one call does not place the
  // item twice.
  if (w.fieldItemMove(E.iItemObjectID, x, z) != 0)
    w.fieldItemAdd(E.iItemObjectID, kmwemGetPlayerMapID(), x, z, E.iItemModelID);
  return pc + 1;
}

int32_t scpMapChange(int32_t pc) {
  int32_t map = Arg(pc, 0);
  // Map 999 is a placeholder that is replaced by the map kmvoraGetSkulMap gives for 0.
  if (map == 999) map = kmvoraGetSkulMap(0);
  qujChangeField(-1, map, -1, -1, -1, -1, -1, -1, -1.0f, 0);
  return pc + 1;
}

// Copies the chosen variable into work_num, overwriting a count that an item command may still
// need.
int32_t scpGetWork(int32_t pc) {
  E.work_num = voraGetWork(Arg(pc, 0));
  return pc + 1;
}

// Two sources are in play: targets that copy a variable take the one numbered by argument 2, while
// the STATUS targets take the literal in argument 1 and write to the game state instead of E.
int32_t scpSetWork(int32_t pc) {
  const int32_t target = Arg(pc, 0), value = Arg(pc, 1);
  const int32_t from = voraGetWork(Arg(pc, 2));
  switch (target) {
    case VORA_WORK_COMMON: E.work_common = from; break;
    case VORA_WORK_COMMON2: E.work_common2 = from; break;
    case VORA_WORK_COMMON3: E.work_common3 = from; break;
    case VORA_WORK_FLAG: E.work_flag = int16_t(from & 0xffff); break;
    case VORA_WORK_RAND: E.work_rand = from; break;
    case VORA_WORK_TALK: E.work_talk = from; break;
    case VORA_WORK_MONEY: E.work_money = from; break;
    case VORA_WORK_EXP: E.work_exp = from; break;
    case VORA_WORK_NUM: E.work_num = from; break;
    case VORA_WORK_NUM2: E.work_num2 = from; break;
    case VORA_WORK_NUM3: E.work_num3 = from; break;
    case VORA_WORK_OBJECT: E.work_object = from; break;
    case VORA_WORK_SELECT: E.work_object = value; break;
    case VORA_STATUS_JIGSAW:
      kmwemSetJigsawCompCount(value);
      voraDebugPrintf("scpSetWork STATUS_JIGSAW\n");
      break;
    case VORA_STATUS_GALEVEL:
      kmbixSetGuardAngelLevel(value);
      voraDebugPrintf("scpSetWork STATUS_GALEVEL\n");
      break;
    case VORA_STATUS_EXP:
      // Experience set from a script is capped, so 1000000 is stored as 999999.
      kmwemSetPlayerExp(value > 999999 ? 999999 : value);
      voraDebugPrintf("scpSetWork STATUS_EXP\n");
      break;
    case VORA_STATUS_SAGASHI:
      kmbixSetSagashiLEVEL(value);
      voraDebugPrintf("scpSetWork STATUS_SAGASHI\n");
      break;
    case VORA_STATUS_STAMP:
      kmwemSetPlayerStamp(value);
      voraDebugPrintf("scpSetWork STATUS_STAMP\n");
      break;
    case VORA_STATUS_SENDMESSAGE:
      if (value == 1) {
        kmvoraSetPsyKensaResult(0, 7);
        kmvoraSetPsyKensaResult(1, 12);
        kmvoraSetPsyKensaResult(2, 10);
        for (int32_t n = 32; n <= 39; n++) kmwemSetStatueFlag(n);
      } else {
        kmwemClearStatueFlag(32);
      }
      voraDebugPrintf("scpSetWork STATUS_SENDMESSAGE\n");
      break;
    default: break;
  }
  return pc + 1;
}

// Maps a short script number to a resident kind, with 257 for numbers not listed, and makes that
// resident the one the other commands act on.
int32_t scpSetNPC(int32_t pc) {
  int32_t kind;
  switch (Arg(pc, 0)) {
    case 0: kind = 258; break;
    case 5: kind = 263; break;
    case 8: kind = 279; break;
    case 10: kind = 281; break;
    case 12: kind = 284; break;
    case 25: kind = 302; break;
    case 27: kind = 314; break;
    default: kind = 257; break;
  }
  const VoraWorld& w = voraWorld();
  E.iNPCID = w.npcFindKind(kind);
  // A failed lookup carries through: no resident gives slot -1, which gives model -1, and no
  // lookup is made with a negative ID.
  E.iNPCChrID = E.iNPCID < 0 ? -1 : w.npcGetCharaSlot(E.iNPCID);
  E.iNPCModelID = E.iNPCChrID < 0 ? -1 : w.charaGetModelId(E.iNPCChrID);
  return pc + 1;
}

namespace {

// The crossword window's debug loader: crossword file n (at most 120) becomes the net crossword, its
// saved answers marked for a reset (-2) and the net-crossword flag set.
}  // namespace

int32_t scpDebugProc(int32_t pc) {
  switch (Arg(pc, 0)) {
    case 0:
      for (int32_t type = 0; type < 4; type++)
        for (int32_t n = 0; n < 300; n++) kmvoraSetUnchikuFlag(type, n);
      break;
    case 1: {
      // every cell of today's crossword marked (the marks are kept by nothing: the setter does nothing)
      static const int32_t kSide[5] = {8, 5, 8, 10, 12};
      const int32_t size = kmhobiGetCrosswordSize();
      // Sizes 1 to 4 pick their own side length; other values fall back to entry 0, a side of 8.
      // Cells are numbered row by row, so x = 3, y = 2 on a side of 8 is cell 19.
      const int32_t side = kSide[size >= 1 && size <= 4 ? size : 0];
      for (int32_t y = 0; y < side; y++)
        for (int32_t x = 0; x < side; x++) kmvoraSetCrosswordFlag(x + y * side);
      break;
    }
    case 2: kmhobiSetAllNewsReadFlags(); break;
    case 3:
      E.cross_debug = E.work_select;
      E.work_common3 = 0;
      break;
    // work_common serves as the text number here, so it has to be set before this command.
    case 4: scpShowScriptText(E.work_common); break;
    case 5: kmvoraSetPsyKensaResult(0, E.work_select); break;
    case 6:
      kmhobiSetNetCrossData_Debug(E.work_select);
      kmvoraClearEventFlag(23);
      break;
    case 7: kmwemSetPlayerStamp(E.work_select); break;
    // The selection is clamped to the range of its result: 0 to 8 here, 0 to 22 for result 1 and 0
    // to 15 for result 2, so selecting 30 for result 1 stores 22.
    case 8: kmvoraSetPsyKensaResult(0, E.work_select < 0 ? 0 : E.work_select > 8 ? 8 : E.work_select); break;
    case 9: kmvoraSetPsyKensaResult(1, E.work_select < 0 ? 0 : E.work_select > 22 ? 22 : E.work_select); break;
    case 10: kmvoraSetPsyKensaResult(2, E.work_select < 0 ? 0 : E.work_select > 15 ? 15 : E.work_select); break;
    default: break;
  }
  return pc + 1;
}
