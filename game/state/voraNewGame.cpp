// New game, loaded game and the player's identity (see voraNewGame.h). Compiled with Shift-JIS
// literals.
#include "game/state/voraNewGame.h"

#include <cstdio>
#include <cstring>

#include "game/state/kmStateImport.h"
#include "game/state/voraBrowserData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraFortuneData.h"
#include "game/state/voraJigsawData.h"
#include "game/state/voraPsyData.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformWlan.h"

namespace {

constexpr int32_t kCrossIdValue = 6;  // the remembered crossword id of the week
constexpr int32_t kNPCCount = 46;

// The row number is the resident number, so rows must keep their order. A row holds 23 bytes and a
// NUL: in Shift-JIS the longest name takes 20 bytes, while the same name in UTF-8 would need 28
// and not fit.
const char kNPCName[kNPCCount][24] = {
    "吉吉先生",
    "マリアン",
    "マツバラくん",
    "チヨさん",
    "ジル",
    "ガイコツナンバー<GN>",
    "チワワさん",
    "アメショー先生",
    "ノックス",
    "コピタン",
    "サラオ",
    "マシュー博士",
    "カラメル伯爵",
    "プッカおじさん",
    "ポッコ",
    "デイジー",
    "カトレア",
    "モグやん親方",
    "キーノ",
    "サガシニコフ",
    "ホシダケ組",
    "ダホー",
    "ドリアードシニア",
    "ドリアードジュニア",
    "モークス",
    "クレレ",
    "ヒヨピー",
    "ペンタゴン",
    "パコン王子",
    "ペコン王子",
    "ストーニー兄弟",
    "大天使",
    "ガイコツキング",
    "ペンタゴン",
    "ペン",
    "ター",
    "ゴン",
    "長男",
    "次男",
    "三男",
    "大天使(弟)",
    "モグやん",
    "モグやん平社員",
    "モグやん主任",
    "モグやん課長",
    "モグやん副社長",
};

char voraUidString[33];

voraBrowserData* browserRecord() {
  int32_t size;
  return (voraBrowserData*)kmvoraGetBrowserData(&size);
}

// Works on any record whose getter has the save-block form: the getter reports the size and
// returns the live record, so the wipe covers the whole record even when its struct grows.
void zeroRecord(void* (*get)(int32_t*)) {
  int32_t size = 0;
  void* record = get(&size);
  std::memset(record, 0, (size_t)size);
}

}  // namespace

void kmvoraInitNewGame() {
  kmStateImport().debugPrintf("enter kmvoraInitNewGame.\n");
  kmvoraClearEventFlagData();
  zeroRecord(kmvoraGetFortuneData);
  zeroRecord(kmvoraGetPsyData);
  // Must follow the wipe of the psychology record, which leaves these results at 0; -1 is the
  // value that means no result.
  for (int32_t n = 0; n < 3; n++) kmvoraSetPsyKensaResult(n, -1);
  kmvoraSetEventFlag16(kCrossIdValue, -1);
  kmvoraResetJigsawPieces();
  kmwemSetJigsawCompCount(0);

  const int32_t blood = kmwemGetPlayerBlood();
  const int32_t sex = kmwemGetPlayerSex();
  // The check keeps the fruit number within 0-7: blood 2 with sex 0 gives 4, blood 3 with sex 1
  // gives 7. With either value out of range both fruit calls are skipped, so the player's profile
  // has to be set before this runs.
  if (blood >= 0 && blood <= 3 && sex >= 0 && sex <= 1) {
    const int32_t fruit = 2 * blood + sex;
    kmvoraSetFruitFlag(fruit);
    kmvoraSetIslandFruit(fruit);
  }

  kmvoraClearSendStock();
  kmvoraClearBonusJigsawID();
  kmvoraMakeUid();
  kmStateImport().initNPCDayStart();
  kmStateImport().debugPrintf("exit kmvoraInitNewGame.\n");
}

void kmvoraInitLoadGame() {
  kmStateImport().debugPrintf("enter kmvoraInitLoadGame.\n");
  kmStateImport().debugPrintf("exit kmvoraInitLoadGame.\n");
}

void kmvoraMakeUid() {
  uint8_t addr[8] = {};  // the address fills 6 bytes; the last two stay zero
  sceWlanGetEtherAddr(addr);
  kmStateImport().debugPrintf("%02x%02x%02x%02x%02x%02x%02x%02x\n", addr[0], addr[1], addr[2], addr[3], addr[4],
                              addr[5], addr[6], addr[7]);
  uint8_t* uid = kmvoraGetUid();
  // Stores the address reversed and inverted. The two unused zero bytes come first, so uid[0] and
  // uid[1] are 0xff, uid[2] is ~addr[5] and uid[7] is ~addr[0].
  for (int32_t i = 0; i < 8; i++) uid[i] = (uint8_t)~addr[7 - i];
  SceUInt64 tick = 0;
  sceRtcGetCurrentTick(&tick);
  kmStateImport().debugPrintf("Tick :%08x\n", (unsigned)(tick >> 32));
  kmStateImport().debugPrintf("Tick :%08x\n", (unsigned)tick);
  // Most significant byte first, so the last 16 hex digits of the id string read as the tick
  // itself.
  for (int32_t j = 0; j < 8; j++) uid[8 + j] = (uint8_t)(tick >> (8 * (7 - j)));
  kmStateImport().debugPrintf("id:%s\n", kmvoraGetUidString());
}

uint8_t* kmvoraGetUid() { return browserRecord()->voraUid; }

char* kmvoraGetUidString() {
  std::memset(voraUidString, 0, sizeof voraUidString);
  const uint8_t* uid = kmvoraGetUid();
  // Each call writes two digits and a NUL that the next call overwrites; the last one starts at 30
  // and puts its NUL in byte 32, the end of the buffer.
  for (int32_t i = 0; i < 16; i++) std::snprintf(voraUidString + 2 * i, 3, "%02x", uid[i]);
  return voraUidString;
}

int32_t kmvoraGetDayCount(const wemGameTime* t) {
  // Starting at 5 aligns the weeks: 1 January 2000, a Saturday, gives 5, and Monday 3 January
  // gives 7, the first count of week 1.
  int32_t count = 5;
  // Years beyond the calendar's are counted as its last.
  const int32_t year = t->year > 9999 ? 9999 : t->year;
  for (int32_t y = 2000; y < year; y++) count += 365 + sceRtcIsLeapYear(y);
  for (int32_t m = 1; m < t->month && m <= 12; m++) count += sceRtcGetDaysInMonth(year, m);
  return count + t->day - 1;
}

const char* kmvoraGetNPCName(int32_t n) {
  // Callers pass 0-45; a number from elsewhere gives the first name rather than another record.
  return n >= 0 && n < kNPCCount ? kNPCName[n] : kNPCName[0];
}
