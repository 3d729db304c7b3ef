// Game start and service commands: script sound effects, the opening script's steps that start a new
// game (the profile inputs taken over, the first field) or continue a saved one, the item
// description, newspaper, date, ranking and send-message windows, the numbers lottery, the bottle
// mails that wash ashore from the receive stock and the golden statues of the milestones.
#include <cstdio>

#include "game/comm/hobiBottleMailWin.h"
#include "game/field/qujFieldItem.h"
#include "game/field/qujIni.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujScreenFx.h"
#include "game/hobi/hobiItemWin.h"
#include "game/menu/hobiNewspaperWin.h"
#include "game/menu/hobiOpeningWin.h"
#include "game/menu/hobiProfileWin.h"
#include "game/menu/hobiSendMessage.h"
#include "game/script/scpCommands.h"
#include "game/script/scpFeatures.h"
#include "game/script/voraScript.h"
#include "game/script/voraWorld.h"
#include "game/state/hobiBottleMail.h"
#include "game/state/hobiSmallData.h"
#include "game/state/kmFortune.h"
#include "game/state/kmFortuneRanking.h"
#include "game/state/tezRoom.h"
#include "game/state/voraBrowserData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemGame.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"

namespace {

VoraScriptRecord& E = voraScript;

// For commands that are done at once but should let the frame end before the next one runs.
// Commands that must wait set frame_end themselves and return pc instead.
int32_t FrameEnd(int32_t pc) {
  voraScriptState.frame_end = 1;
  return pc + 1;
}

// Script sound numbers that play another effect than their own number.
struct SoundRow {
  int16_t script, effect;
};
// Several script numbers may share an effect, as 160 and 161 do with 51. Effect 0 is a real entry
// (152 plays it), so 0 cannot serve as a mark for "not found".
constexpr SoundRow kSounds[] = {
    {0, 0},     {1, 2},     {10, 3},    {11, 4},    {12, 5},    {13, 6},    {14, 7},    {20, 8},    {21, 9},
    {22, 10},   {30, 12},   {31, 13},   {32, 14},   {33, 15},   {35, 16},   {36, 17},   {37, 18},   {38, 19},
    {40, 20},   {41, 21},   {45, 22},   {46, 23},   {50, 24},   {51, 25},   {52, 196},  {53, 197},  {54, 198},
    {60, 26},   {61, 27},   {70, 28},   {71, 29},   {80, 30},   {81, 31},   {90, 32},   {91, 33},   {100, 34},
    {110, 35},  {111, 36},  {120, 37},  {121, 38},  {122, 39},  {123, 40},  {124, 41},  {125, 42},  {130, 43},
    {150, 44},  {151, 45},  {152, 0},   {153, 47},  {154, 48},  {155, 49},  {156, 50},  {160, 51},  {161, 51},
    {162, 53},  {163, 54},  {170, 55},  {190, 56},  {191, 57},  {192, 58},  {200, 59},  {210, 60},  {211, 61},
    {220, 62},  {221, 63},  {230, 64},  {231, 65},  {232, 66},  {240, 67},  {250, 68},  {260, 69},  {262, 70},
    {270, 71},  {280, 72},  {281, 73},  {290, 74},  {291, 75},  {292, 76},  {293, 77},  {294, 78},  {295, 79},
    {296, 80},  {297, 81},  {300, 82},  {301, 83},  {302, 84},  {310, 85},  {311, 86},  {312, 87},  {320, 88},
    {321, 89},  {322, 90},  {323, 23},  {330, 67},  {360, 93},  {400, 94},  {401, 95},  {410, 96},  {420, 97},
    {430, 98},  {440, 99},  {450, 100}, {451, 101}, {452, 102}, {453, 103}, {454, 104}, {460, 105}, {461, 106},
    {462, 107}, {470, 108}, {471, 109}, {480, 110}, {481, 111}, {950, 189}, {951, 190}, {952, 191}, {953, 192},
    {954, 193}, {955, 194}, {956, 195},
};
static_assert(sizeof kSounds / sizeof kSounds[0] == 120, "the sound table has 120 entries");

// The golden statue of each of the eight milestones.
constexpr int32_t kStatues[8] = {273, 279, 280, 274, 275, 278, 277, 276};

// The item handed over: its id and the model the hand shows (its sub id, or its model id).
void HandOver(int32_t item) {
  // Only fills the script's fields; the player's items are not changed here. scpItemDetailOpen
  // later reads iItemID, so the detail window shows the same item.
  E.work_num = 1;
  E.work_item = item;
  E.iItemID = item;
  const int32_t sub = kmwemGetItemDataSubID(item);
  // The sub id goes first; the model id is used only when the sub id is -1.
  E.iItemModelID = sub != -1 ? sub : kmwemGetItemDataModelID(item);
}

// An item id a received mail may carry: none (-1) or one of the item table.
bool MailItem(int32_t item) { return item >= 0 && item <= 288; }

}  // namespace

// Numbers without a row come back unchanged: 52 gives 196, but 34 gives 34. The range test spans
// the first and last script numbers of the table, so it has to grow with a row above 956.
int32_t scpSoundNumber(int32_t n) {
  if (n >= 0 && n <= 956)
    for (const SoundRow& r : kSounds)
      if (r.script == n) return r.effect;
  return n;
}

int32_t scpSoundPlay(int32_t pc) {
  const int32_t n = voraArg(pc, 0);
  const int32_t effect = scpSoundNumber(n);
  voraDebugPrintf("scpSoundPlay:%d->%d\n", int(n), int(effect));
  // The effects in the table are below 256, so the mask alters only numbers that passed through:
  // 303 has no row and plays 47.
  voraWorld().playSe(effect & 0xff);
  return pc + 1;
}

int32_t scpStartGame(int32_t pc) {
  kmqujNewChangeField();
  return pc + 1;
}

int32_t scpEnterNewGame(int32_t pc) {
  kmwemEnterNewGame();
  return pc + 1;
}

// Mode 0 takes the inputs over into the player's profile and mode 1 leaves the new-game state.
// Other modes do nothing but step on.
int32_t scpExitNewGame(int32_t pc) {
  const int32_t mode = voraArg(pc, 0);
  if (mode == 0) {
    voraDebugPrintf("scpExitNewGame 0\n");
    // -1 stands for a part not entered, so the three start with it and each is tested below.
    int32_t year = -1, month = -1, day = -1;
    kmhobiGetBirthdayInput(&year, &month, &day);
    // the birthday window ends only on a whole date; an entry never made keeps the stored one
    if (year != -1 && month != -1 && day != -1) {
      const int32_t birthday[7] = {year, month, day, 0, 0, 0, 0};
      kmwemSetPlayerBirthday(birthday);
      // Sign and zodiac are derived from the birthday just stored, so the three must be set
      // together to stay in agreement.
      kmwemSetPlayerHoroscope(kmHoroscopeSignOfDay(uint32_t(month), uint32_t(day)));
      kmwemSetPlayerZodiac(kmZodiacOfYear(year, month));
    }
    // 0-3 are the blood types themselves. 4 means the type is not known: a random one is stored
    // and the mark set by kmhobiSetBloodHatena keeps that apart from a real answer. Other values
    // change neither the type nor the mark.
    const int32_t blood = kmhobiGetBloodInput();
    if (blood >= 0 && blood <= 3) {
      kmhobiSetBloodHatena(0);
      kmwemSetPlayerBlood(blood);
    } else if (blood == 4) {
      kmhobiSetBloodHatena(1);
      kmwemSetPlayerBlood(voraRandomBloodType());
    }
    kmwemSetPlayerSex(kmhobiGetSexInput());
  } else if (mode == 1) {
    voraDebugPrintf("scpExitNewGame 1\n");
    kmwemExitNewGame();
  }
  return pc + 1;
}

int32_t scpEnterLoadGame(int32_t pc) {
  kmwemEnterLoadGame();
  return pc + 1;
}

int32_t scpExitLoadGame(int32_t pc) {
  kmwemExitLoadGame();
  return pc + 1;
}

int32_t scpLoadGame(int32_t pc) {
  kmtezRestorePlayerInfo();
  // The call fills the four components from preset 0, so it must come before the wipe that uses
  // them.
  float black[4];
  qujGetPresetColor(black, 0);
  qujWipeStart(black, 1, 240.0f, 136.0f, 30.0f);
  return pc + 1;
}

// A kind outside 0-2 opens nothing, yet the frame still ends and the script goes on.
int32_t scpItemDetailOpen(int32_t pc) {
  const int32_t kind = voraArg(pc, 0);
  if (kind >= 0 && kind <= 2) kmhobiOpenItemDetail(kind, E.iItemID);
  return FrameEnd(pc);
}

int32_t scpItemDetailClose(int32_t pc) {
  kmhobiCloseItemDetail();
  return FrameEnd(pc);
}

int32_t scpNewspaperOpen(int32_t pc) {
  // Clearing the struct first gives a value to the field not assigned below. The array order is
  // year, month, day, hour, minute, second, week.
  wemGameTime t{};
  t.year = E.gameTime[0];
  t.month = E.gameTime[1];
  t.day = E.gameTime[2];
  t.hour = E.gameTime[3];
  t.minute = E.gameTime[4];
  t.second = E.gameTime[5];
  t.week = E.gameTime[6];
  kmhobiSetNewsReadFlag(&t);
  kmhobiOpenNewspaper(E.gameTime);
  return FrameEnd(pc);
}

int32_t scpNewspaperClose(int32_t pc) {
  kmhobiCloseNewspaper();
  return FrameEnd(pc);
}

int32_t scpDateOpen(int32_t pc) {
  kmhobiOpenDateWin(1);
  return FrameEnd(pc);
}

// Unlike scpDateOpen, this does not end the frame, so the next command can follow at once.
int32_t scpDateClose(int32_t pc) {
  kmhobiCloseDateWin();
  return pc + 1;
}

int32_t scpTodayRankingOpen(int32_t pc) {
  voraDebugPrintf("今日の運勢ランキング決定\n");
  // The ranking is worked out before the window opens, so that the window has today's result to
  // show.
  kmFortuneRanking();
  kmhobiOpenTodayRanking();
  return FrameEnd(pc);
}

int32_t scpTodayRankingClose(int32_t pc) {
  kmhobiCloseTodayRanking();
  return FrameEnd(pc);
}

// Runs over several frames: state 0 opens the window and repeats, state 2 waits while it moves,
// and another state, such as 1 for an open window, lets the script go on.
int32_t scpSendMessageOpen(int32_t pc) {
  voraScriptState.frame_end = 1;
  switch (kmhobiGetSendMessageStat()) {
    case 0: kmhobiOpenSendMessage(); return pc;
    case 2: return pc;
    default: return pc + 1;
  }
}

// The reverse of scpSendMessageOpen: state 1 starts the closing, 2 waits, and 0 lets the script go
// on.
int32_t scpSendMessageClose(int32_t pc) {
  voraScriptState.frame_end = 1;
  switch (kmhobiGetSendMessageStat()) {
    case 1: kmhobiCloseSendMessage(); return pc;
    case 2: return pc;
    default: return pc + 1;
  }
}

int32_t scpNumbersProc(int32_t pc) {
  E.work_money = 0;  // the numbers lottery pays no prize
  kmwemIncPlayerMoney(E.work_money);
  voraDebugPrintf("work_money = %d\n", int(E.work_money));
  return pc + 1;
}

// work_flag becomes 1 only if the field has no item object with this id yet and the receive stock
// holds a mail, so a second bottle is not announced while one lies there.
int32_t scpBottleMailCheck(int32_t pc) {
  if (qujFindFieldItem(E.iItemObjectID) == -1 && kmvoraGetRecvStockNum() > 0) {
    // The sort settles which mail is on top; scpBottleMailOpen and scpBottleMailProc then both
    // work on that one.
    kmvoraSortRecvStock();
    E.work_flag = 1;
  } else {
    E.work_flag = 0;
  }
  return pc + 1;
}

int32_t scpBottleMailOpen(int32_t pc) {
  const bmdata* top = kmvoraGetRecvStockTop();
  if (top != nullptr) {
    // The precision limits the print to the size of the field, so a name that fills it without a
    // terminator is not read past its end.
    voraDebugPrintf("stock->handlename:%.*s\n", int(sizeof top->handlename), top->handlename);
    voraDebugPrintf("stock->text:%.*s\n", int(sizeof top->text), top->text);
    // The mail is only shown and stays in the stock until scpBottleMailProc takes it out.
    kmhobiOpenBMReadWin(top);
  }
  return pc + 1;
}

int32_t scpBottleMailClose(int32_t pc) {
  // The open command shows nothing when the stock is empty, so there may be no window to close.
  if (kmhobiGetBMReadWinStat() != 0) kmhobiCloseBMReadWin();
  return FrameEnd(pc);
}

// Argument 1 drops the top mail, 2 tests whether the kept mails are full, 3 hands over the top
// mail's item, and other values move the mail to the kept ones. Step 3 only looks at the top, so
// it must run before the mail is popped.
int32_t scpBottleMailProc(int32_t pc) {
  switch (voraArg(pc, 0)) {
    case 1: kmvoraPopRecvStock(); break;
    // The flag is 1 from 99 kept mails on. The default branch adds a mail without this test, so
    // the script has to ask first.
    case 2: E.work_flag = kmhobiGetBMRNum() >= 99 ? 1 : 0; break;
    case 3: {
      const bmdata* top = kmvoraGetRecvStockTop();
      // Without a valid item only the flag changes; the field object and the item fields stay as
      // they are.
      if (top != nullptr && MailItem(top->item_id)) {
        E.work_flag = 1;
        qujItemObjectDeleteOrder(E.iItemObjectID);
        HandOver(top->item_id);
      } else {
        E.work_flag = 0;
      }
      break;
    }
    default: {
      // The item is added to the player here, not in case 3. An empty stock clears work_flag,
      // while a successful move leaves it as it was.
      const bmdata* mail = kmvoraPopRecvStock();
      if (mail == nullptr) {
        E.work_flag = 0;
        break;
      }
      // A copy, so that the calls below do not depend on an entry that has already left the stock.
      const bmdata m = *mail;
      const int32_t date[3] = {m.year, m.month, m.date};
      // An id outside the item table, such as 289, is kept as -1 and adds nothing to the player's
      // items.
      const int32_t item = MailItem(m.item_id) ? m.item_id : -1;
      kmhobiAddBMRData(m.bm_type, date, m.handlename, m.uid, m.text, item, 0);
      if (item != -1) kmwemAddPlayerItemOne(item);
      break;
    }
  }
  return pc + 1;
}

// Hands over at most one statue per call. If milestones 2 and 5 both read 2, this call marks
// milestone 2 and hands over item 280; milestone 5 waits for the next call, which gives 278.
int32_t scpStatueProc(int32_t pc) {
  kmvoraCheckEventMileage();
  // Cleared before the search, so it stays 0 when no statue is due.
  E.work_flag = 0;
  for (int32_t i = 0; i < 8; i++) {
    voraDebugPrintf("%d\n", int(i));
    if (kmvoraGetEventMileageFlag(i, 3) != 2) continue;
    // Moving the milestone from 2 to 3 keeps the next call from giving the same statue again.
    kmvoraSetEventMileageFlag(i, 3, 3);
    HandOver(kStatues[i]);
    E.work_flag = 1;
    break;
  }
  return pc + 1;
}
