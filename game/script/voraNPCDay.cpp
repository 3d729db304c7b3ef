// The resident manager's daily layout: the master tables, the ini tuning of the item tables, the daily
// rule that fills the save block "voranpc", the presence rule of map entry and the checks of a record.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/field/qujIni.h"
#include "game/field/qujMap.h"
#include "game/menu/hobiCrossword.h"
#include "game/script/voraNPC.h"
#include "game/script/voraNPCInternal.h"
#include "game/script/voraScript.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraFortuneData.h"
#include "game/state/voraJigsawData.h"
#include "game/state/voraNewGame.h"
#include "game/state/voraShop.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"

#include "game/script/voraNPCTable.inc"

// Fills one fixed array of placement records from the main table, at most once per calendar date.
// A table row is either copied as it stands or expanded into a group of records on random maps,
// and the skeletons are appended last. voraNPC.iChrCnt is the fill position shared by all these
// passes, and the cleared remainder of the array marks the end of the list. Weekday and hour rules
// do not shape the layout: they are applied later, when a record is tested for presence. The ini
// keys point straight into the tuning tables and counts that the passes read.
voraNPCControl voraNPC;

namespace {

// Handed out raw as the save block, so the contents may also come from a loaded file. Unused
// entries stay zero and their kind 0 ends the list, but a completely full array has no such end
// mark, so readers must also stop at VORA_NPC_RECORDS.
voraNPCInitData records[VORA_NPC_RECORDS];

// The crossword guide trio, placed together with a crossword monument.
const voraNPCInitData kCrossTrio[3] = {
    {289, 3, 0, 1, 0, 0, 31, 156, 156, {0, 0}, 0.0f, 3, 42, {0, 0}},
    {290, 3, 0, 1, 0, 0, 31, 156, 156, {0, 0}, 0.0f, 3, 43, {0, 0}},
    {291, 3, 0, 1, 0, 0, 31, 156, 156, {0, 0}, 0.0f, 3, 44, {0, 0}},
};

// Days a kind is placed: bit 0 Monday ... bit 6 Sunday. Kinds without a row are placed every day.
struct WeekdayRow {
  int32_t kind;
  uint32_t mask;
};
// Mask 85 is bits 0, 2, 4 and 6: Monday, Wednesday, Friday and Sunday. 42 is Tuesday, Thursday and
// Saturday, 125 leaves out Tuesday, 119 leaves out Thursday, and 127 is the whole week, the same
// as having no row.
const WeekdayRow kWeekday[37] = {
    {259, 127}, {258, 127}, {278, 127}, {261, 127}, {260, 127}, {262, 127}, {280, 127}, {285, 127},
    {286, 127}, {277, 85},  {295, 127}, {293, 127}, {314, 127}, {315, 127}, {316, 127}, {281, 127},
    {297, 127}, {283, 127}, {299, 127}, {300, 127}, {294, 127}, {301, 127}, {288, 125}, {287, 119},
    {276, 42},  {296, 127}, {284, 127}, {317, 42},  {318, 85},  {319, 127}, {320, 127}, {321, 127},
    {303, 127}, {302, 127}, {282, 127}, {272, 127}, {271, 127},
};

// Item tables by fortune level 0-4 (ini tuning).
voraNPCTuning tuning = {
    {0, 5, 10, 15, 20},
    {{80, 20, 0}, {70, 20, 10}, {40, 50, 10}, {30, 50, 20}, {20, 50, 30}},
    {{80, 20, 0}, {70, 20, 10}, {40, 50, 10}, {30, 50, 20}, {20, 50, 30}},
    {{1, 0, 0}, {2, 0, 0}, {1, 2, 0}, {2, 1, 1}, {2, 1, 2}},
};
// These four names are references into tuning, so the ini keys, the passes below and
// voraNPCGetTuning all work on the same storage.
int32_t (&fruitCount)[5] = tuning.fruitCount;
int32_t (&expShare)[5][3] = tuning.expShare;
int32_t (&acornShare)[5][3] = tuning.acornShare;
int32_t (&mushroomCount)[5][3] = tuning.mushroomCount;
// One slot per key registered in kmvoraInitNPCHaifu: 5 fruit, 2 totals and three tables of 15 make
// 52. Static storage keeps the name pointers valid after that function returns.
char iniNames[52][QUJ_INI_NAME_SIZE];

// Today's skeletons: candidate maps and cells, skeleton numbers by week parity, weekday and skeleton.
const uint8_t kSkulMap[10] = {6, 11, 19, 33, 48, 54, 62, 64, 66, 74};
// Paired by index with kSkulMap: entry 0 puts the skeleton on map 6 at cell (8, 7).
const uint8_t kSkulCell[10][2] = {{8, 7},  {11, 15}, {17, 10}, {15, 24}, {18, 9},
                                  {3, 15}, {15, 15}, {13, 17}, {22, 6},  {16, 13}};
// Indexed by week parity, weekday (0 is Sunday) and skeleton. The numbers count from 1, while the
// nickname categories count from 0.
const uint8_t kSkulSchedule[2][7][3] = {
    {{19, 47, 26}, {1, 11, 21}, {31, 2, 6}, {3, 40, 15}, {4, 7, 18}, {9, 49, 42}, {12, 50, 28}},
    {{37, 41, 24}, {5, 17, 43}, {13, 46, 34}, {35, 45, 16}, {14, 30, 23}, {39, 20, 22}, {27, 44, 38}},
};
const uint8_t kCaveCell[5][2] = {{7, 18}, {14, 19}, {5, 15}, {6, 11}, {13, 8}};
// The skeleton kind (263 + offset) of each nickname category's cave skeleton: ours, the four
// skeleton figures in turn.
int32_t CaveKindOffset(int32_t category) { return category % 4; }

// Draws of a random map of a class before the maps are searched in order (the console drew without end).
constexpr int32_t kMapDraws = 200;
// Draws of a fruit kind before the kinds are searched in order.
constexpr int32_t kFruitDraws = 64;

// A class outside 1 to 5 falls back to accepting every valid map.
int32_t (*ClassTest(int32_t cls))(int32_t) {
  switch (cls) {
    case 1: return kmvoraIsMapClass1;
    case 2: return kmvoraIsMapClass2;
    case 3: return kmvoraIsMapClass3;
    case 4: return kmvoraIsMapClass4;
    case 5: return kmvoraIsMapClass5;
    default: return qujIsValidMap;
  }
}

int32_t RandomMapOfClass(int32_t cls) { return voraNPCRandomMap(ClassTest(cls)); }

// The one place that appends to the list. It refuses with 0 once the array is full, so the callers
// need no bounds check of their own.
int32_t AddRecord(const voraNPCInitData& r) {
  if (voraNPC.iChrCnt >= VORA_NPC_RECORDS) return 0;
  records[voraNPC.iChrCnt++] = r;
  return 1;
}

// A record of `kind` on a random map of a class, with the row's rest motion, loop and wander bytes,
// heading, script and resident number and the cell chosen at map entry.
int32_t AddOnRandomMap(const voraNPCInitData& row, int32_t kind, int32_t cls) {
  // Tested before the map draw, so a full list costs no random search.
  if (voraNPC.iChrCnt >= VORA_NPC_RECORDS) return 0;
  const int32_t map = RandomMapOfClass(cls);
  if (map < 0) {
    voraDebugPrintf("no map of class %d: kind %d not placed\n", cls, kind);
    return 0;
  }
  // Zero initialisation leaves flag and chosen at 0; chosen 0 means that no random cell has been
  // picked yet.
  voraNPCInitData r{};
  r.chrID = (int16_t)kind;
  r.motion = row.motion;
  r.loop = row.loop;
  r.wander = row.wander;
  r.map = (uint8_t)map;
  r.x = r.y = VORA_NPC_NO_CELL;
  r.heading = row.heading;
  r.script = row.script;
  r.resident = row.resident;
  voraDebugPrintf("今日の配置:%d\n", map);
  return AddRecord(r);
}

int32_t FortuneLevel(int32_t kind) { return kmvoraGetFortuneLevel(kmwemGetPlayerFortune(kind)); }

// Acorns and EXP balls: three passes of `total` x share / 100 tries, at most `total` records in all.
void AddShares(const voraNPCInitData& row, int32_t firstKind, int32_t total, const int32_t share[3], int32_t cls) {
  int32_t added = 0;
  for (int32_t pass = 0; pass < 3; pass++) {
    // Widened to 64 bits because total and the percentages come from the ini file and their
    // product could overflow 32 bits. The division rounds down: 15 items at 40, 50 and 10 percent
    // give 6, 7 and 1, so one item is not placed.
    const int64_t n = (int64_t)total * share[pass] / 100;
    // The bound on added matters when the shares sum to more than 100. A try that finds no map is
    // used up, not repeated.
    for (int64_t i = 0; i < n && added < total; i++)
      if (AddOnRandomMap(row, firstKind + pass, cls)) added++;
  }
}

// A fruit kind that grows on the island (-1 when none does).
int32_t RandomFruit() {
  for (int32_t i = 0; i < kFruitDraws; i++) {
    const int32_t f = rand() % 8;
    if (kmvoraGetFruitFlag(f)) return f;
  }
  // Walking all 8 kinds from a random start finds a fruit even when the draws kept missing it, and
  // proves that none grows before -1 is returned.
  const int32_t start = rand() % 8;
  for (int32_t i = 0; i < 8; i++)
    if (kmvoraGetFruitFlag((start + i) % 8)) return (start + i) % 8;
  return -1;
}

void ExpandCrossword(const voraNPCInitData& row) {
  static const int32_t kSide[5] = {8, 5, 8, 10, 12};
  const int32_t size = kmhobiGetCrosswordSize();
  // Sizes 1 to 4 give 5, 8, 10 and 12 squares a side; anything else uses entry 0, which is 8.
  const int32_t side = kSide[size >= 1 && size <= 4 ? size : 0];
  for (int32_t r = 0; r < side; r++)
    for (int32_t c = 0; c < side; c++) {
      if (kmhobiCanPutCrossPiece(c, r) != 0) continue;
      voraNPCInitData copy = row;
      // Each map holds 3 by 3 squares, 8 cells apart. Column 4, row 2 lands on map 31 + 0 + 1 =
      // 32, at row.x + 9 and row.y - 17: the cell's y falls as the crossword row grows.
      copy.map = (uint8_t)(31 + 10 * (r / 3) + c / 3);
      copy.x = (uint8_t)(row.x + 8 * (c % 3) + 1);
      copy.y = (uint8_t)(row.y - 8 * (r % 3) - 1);
      if (!AddRecord(copy)) return;
    }
}

// The kinds with a case stand for a whole group, and their own map and cell are not used as they
// stand. Kind 438, for example, spreads over 438 to 440.
void ExpandRow(const voraNPCInitData& row) {
  switch (row.chrID) {
    case 289: ExpandCrossword(row); break;
    case 438: {
      const int32_t l = FortuneLevel(2);
      voraDebugPrintf("ドングリ:%d\n", l);
      voraDebugPrintf("voraNPC.acorn_num:%d\n", voraNPC.acorn_num);
      AddShares(row, 438, voraNPC.acorn_num, acornShare[l], 4);
      break;
    }
    case 441: {
      const int32_t l = FortuneLevel(5);
      voraDebugPrintf("フルーツ:%d\n", l);
      voraDebugPrintf("fruit_haifu_tbl[tbl]:%d\n", fruitCount[l]);
      for (int32_t i = 0; i < fruitCount[l]; i++) {
        const int32_t fruit = RandomFruit();
        if (fruit < 0) {
          voraDebugPrintf("no fruit grows on the island\n");
          // No later draw could succeed either, so the remaining fruits are given up.
          break;
        }
        AddOnRandomMap(row, 441 + fruit, 2);
      }
      break;
    }
    case 449: {
      const int32_t l = FortuneLevel(1);
      voraDebugPrintf("キノコ:%d\n", l);
      // Level 3 holds {2, 1, 1}: two of kind 449 and one each of 450 and 451.
      for (int32_t k = 0; k < 3; k++)
        for (int32_t i = 0; i < mushroomCount[l][k]; i++) AddOnRandomMap(row, 449 + k, 3);
      break;
    }
    case 456:
      // Pieces are laid out only while event flag 2 is set and flag 3 is not.
      if (kmvoraGetEventFlag(2) && !kmvoraGetEventFlag(3)) {
        voraDebugPrintf("パズルピース\n");
        for (int32_t p = 0; p < VORA_JIGSAW_PIECES; p++) {
          int32_t map, x, z;
          kmvoraGetJigsawPiecePos(p, &map, &x, &z);
          if (map == VORA_JIGSAW_NO_MAP || map < 0 || map > 103) continue;
          voraNPCInitData r{};
          r.chrID = 456;
          // The motion byte carries the piece number here, which is how a piece is told from the
          // others of kind 456.
          r.motion = (uint8_t)p;
          r.map = (uint8_t)map;
          r.x = (uint8_t)x;
          r.y = (uint8_t)z;
          r.script = 29;
          AddRecord(r);
        }
      }
      break;
    case 482: {
      const int32_t l = FortuneLevel(4);
      voraDebugPrintf("EXP玉:%d\n", l);
      voraDebugPrintf("voraNPC.exp_num:%d\n", voraNPC.exp_num);
      AddShares(row, 482, voraNPC.exp_num, expShare[l], 1);
      break;
    }
    default: AddRecord(row); break;
  }
}

void AddSkeletons() {
  int32_t order[10];
  for (int32_t i = 0; i < 10; i++) order[i] = i;
  // Swapping entries keeps order a permutation, so the first three entries always name three
  // different maps.
  for (int32_t i = 0; i < 10; i++) {
    const int32_t a = rand() % 10, b = rand() % 10;
    const int32_t t = order[a];
    order[a] = order[b];
    order[b] = t;
  }
  const int32_t wd = voraNPC.weekday >= 0 && voraNPC.weekday < 7 ? voraNPC.weekday : 0;
  const uint8_t* today = kSkulSchedule[voraNPC.week & 1][wd];
  for (int32_t s = 0; s < 3; s++) {
    const int32_t c = order[s];
    voraNPCInitData r{};
    r.chrID = (int16_t)(263 + s);
    r.map = kSkulMap[c];
    r.x = kSkulCell[c][0];
    r.y = kSkulCell[c][1];
    r.motion = 1;
    r.loop = r.wander = r.chosen = 1;
    // On a Sunday of an even week the numbers 19, 47 and 26 give scripts 48, 76 and 55.
    r.script = (uint8_t)(29 + today[s]);
    r.resident = 5;
    voraNPC.skulMap[s] = r.map;
    voraDebugPrintf("今日のガイコツ配置マップ:%d (%d,%d)\n", r.map, r.x, r.y);
    AddRecord(r);
  }

  int32_t cand[50], n = 0;
  for (int32_t d = 0; d < 50; d++) {
    if (!kmvoraGetAdanaFlag(d)) continue;
    // d counts from 0 and the schedule from 1. A skeleton already out on a map today is not put in
    // the cave as well.
    if (d + 1 == today[0] || d + 1 == today[1] || d + 1 == today[2]) continue;
    // These categories are never placed: as d + 1 they do not occur in kSkulSchedule either.
    if (d == 7 || d == 24 || d == 28 || d == 31 || d == 32 || d == 35 || d == 47) continue;
    cand[n++] = d;
  }
  // The test of n keeps rand() % n from dividing by zero when no category qualifies.
  for (int32_t i = 0; n > 0 && i < 2 * n; i++) {
    const int32_t a = rand() % n, b = rand() % n;
    const int32_t t = cand[a];
    cand[a] = cand[b];
    cand[b] = t;
  }
  // kCaveCell has five cells, so at most five of the shuffled candidates get in.
  for (int32_t i = 0; i < n && i < 5; i++) {
    voraNPCInitData r{};
    r.chrID = (int16_t)(263 + CaveKindOffset(cand[i]));
    r.map = 80;
    r.x = kCaveCell[i][0];
    r.y = kCaveCell[i][1];
    r.motion = 1;
    r.loop = r.wander = r.chosen = 1;
    // The same numbering as above, since 29 + (d + 1) is d + 30.
    r.script = (uint8_t)(cand[i] + 30);
    r.resident = 5;
    voraDebugPrintf("今日のガイコツの洞窟配置:%d\n", cand[i]);
    AddRecord(r);
  }
}

}  // namespace

int32_t voraNPCRandomMap(int32_t (*hasClass)(int32_t map)) {
  for (int32_t i = 0; i < kMapDraws; i++) {
    const int32_t map = rand() % 80;
    if (hasClass(map)) return map;
  }
  // The search wraps round: from start 78 it tries 78, 79, 0, 1 and so on, which covers a class
  // that has few maps and still ends when it has none.
  const int32_t start = rand() % 80;
  for (int32_t i = 0; i < 80; i++)
    if (hasClass((start + i) % 80)) return (start + i) % 80;
  return -1;
}

voraNPCTuning& voraNPCGetTuning() { return tuning; }

const voraNPCInitData* voraNPCMainTable() { return kVoraNPCMainTable; }
const voraNPCInitData* voraNPCFieldObjectTable() { return kVoraNPCFieldObjectTable; }
const voraNPCInitData* voraNPCCrossTrio() { return kCrossTrio; }

void kmvoraInitNPCHaifu() {
  const wemGameTime* now = kmwemGetGameTime();
  voraNPC.weekday = now->week;
  voraNPC.week = kmvoraGetDayCount(now) / 7;
  voraNPC.acorn_num = 15;
  voraNPC.exp_num = 15;
  voraNPC.texAnim = -1;
  voraNPC.texAnimChr = -1;
  int32_t k = 0;
  // Takes the next slot of iniNames at each call. The 52 calls below fill the array exactly, so a
  // new key needs a larger array.
  auto regist = [&k](const char* name, int32_t* target) {
    std::snprintf(iniNames[k], QUJ_INI_NAME_SIZE, "%s", name);
    qujIniRegist(iniNames[k++], QUJ_INI_INT, target, nullptr);
  };
  char name[QUJ_INI_NAME_SIZE];
  for (int32_t l = 0; l < 5; l++) {
    // Key names count from 1: item_haifu_fruit_1 tunes fortune level 0.
    std::snprintf(name, sizeof name, "item_haifu_fruit_%d", l + 1);
    regist(name, &fruitCount[l]);
  }
  regist("item_haifu_EXP_num", &voraNPC.exp_num);
  for (int32_t l = 0; l < 5; l++)
    for (int32_t i = 0; i < 3; i++) {
      std::snprintf(name, sizeof name, "item_haifu_EXP_%d_%d", l + 1, i + 1);
      regist(name, &expShare[l][i]);
    }
  regist("item_haifu_acorn_num", &voraNPC.acorn_num);
  for (int32_t l = 0; l < 5; l++)
    for (int32_t i = 0; i < 3; i++) {
      std::snprintf(name, sizeof name, "item_haifu_acorn_%d_%d", l + 1, i + 1);
      regist(name, &acornShare[l][i]);
    }
  for (int32_t l = 0; l < 5; l++)
    for (int32_t i = 0; i < 3; i++) {
      std::snprintf(name, sizeof name, "item_haifu_mashroom_%d_%d", l + 1, i + 1);
      regist(name, &mushroomCount[l][i]);
    }
}

void kmvoraInitNPCDayStart() {
  const wemGameTime* now = kmwemGetGameTime();
  const int32_t* last = kmvoraGetNPCLayoutTime();
  voraDebugPrintf("現在：%d年%d月%d日%d時%d分\n", now->year, now->month, now->day, now->hour, now->minute);
  voraDebugPrintf("前回の初期化：%d年%d月%d日%d時%d分\n", last[0], last[1], last[2], last[3], last[4]);
  // Only the date is compared, so any different date, an earlier one included, causes a new
  // layout. On the same date the stored records are left alone.
  if (last[0] == now->year && last[1] == now->month && last[2] == now->day) return;

  kmvoraSetNPCLayoutTime(now);
  voraDebugPrintf("初期化開始:kmvoraInitNPCDayStart\n");
  // Removes the previous layout and also supplies the zero record that ends the new list.
  std::memset(records, 0, sizeof records);
  // Must be refreshed before AddSkeletons, which picks its schedule row by week parity and
  // weekday.
  voraNPC.weekday = now->week;
  voraNPC.week = kmvoraGetDayCount(now) / 7;
  voraDebugPrintf("第%d日\n", voraNPC.weekday);
  voraDebugPrintf("第%d週\n", voraNPC.week);
  voraNPC.iChrCnt = 0;
  // The item passes read their level tables by fortune level 0-4; counts below 0 add nothing.
  for (int32_t row = 0; row < 100 && kVoraNPCMainTable[row].chrID != 0; row++) {
    if (voraNPC.iChrCnt >= VORA_NPC_RECORDS) break;
    ExpandRow(kVoraNPCMainTable[row]);
  }
  // Runs after the table rows, so the skeletons get whatever room those rows left.
  AddSkeletons();
  voraDebugPrintf("voraNPC.iChrCnt:%d\n", voraNPC.iChrCnt);
}

void* voraGetNPCInitData() { return records; }
int32_t voraGetNPCInitDataSize() { return (int32_t)sizeof records; }

voraNPCInitData* voraNPCGetRecord(int32_t i) { return i >= 0 && i < VORA_NPC_RECORDS ? &records[i] : nullptr; }

int32_t voraNPCIsValidRecord(const voraNPCInitData* r) {
  if (r->chrID < 1 || r->chrID > 1707) return 0;
  if (r->script >= VORA_NPC_SCRIPT_COUNT) return 0;
  if (r->map > 103 && r->map != VORA_NPC_NO_MAP) return 0;
  // Only the pair (255, 255) asks for a free cell; (255, 12) is refused by the limit of 40. The
  // end record, kind 0, does not count as valid either.
  const bool freeCell = r->x == VORA_NPC_NO_CELL && r->y == VORA_NPC_NO_CELL;
  if (!freeCell && (r->x >= 40 || r->y >= 40)) return 0;
  return 1;
}

int32_t voraNPCKindAllowed(int32_t kind) {
  if (kmvoraGetDebugMode()) return 1;
  const wemGameTime* now = kmwemGetGameTime();
  const int32_t wd = now->week >= 0 && now->week < 7 ? now->week : 0;
  // The clock has Sunday as 0 and the masks have it as bit 6. Wednesday is 3 and becomes bit 2,
  // value 4: mask 85 contains it, mask 42 does not.
  const uint32_t bit = wd == 0 ? 1u << 6 : 1u << (wd - 1);
  for (const WeekdayRow& row : kWeekday)
    if (row.kind == kind && !(row.mask & bit)) return 0;
  // Kind 262 is out from 18:00 to 5:59, and kinds 319 to 321 from 6:00 to 11:59.
  if (kind == 262 && now->hour >= 6 && now->hour <= 17) return 0;
  if (kind >= 319 && kind <= 321 && (now->hour < 6 || now->hour > 11)) return 0;
  return 1;
}

// Reads the clock at the moment of the call, so the same record can give a different answer later
// in the day.
int32_t voraNPCIsPresent(const voraNPCInitData* r, int32_t map) {
  if (r->map != map) return 0;
  return map == 3 || map == 5 || voraNPCKindAllowed(r->chrID);
}
