// The player record and its operations: identity, level and experience over the level table, HP with
// the faint, money with the day's bookkeeping, equipment, furniture and the fortune values.
#include "game/state/wemPlayer.h"

#include <cstddef>
#include <cstring>

#include "game/state/kmStateImport.h"
#include "game/state/wemGame.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayData.h"
#include "gxo/GxoDebug.h"

namespace {

// The save code hands out this struct as raw bytes and copies it back the same way, so field
// order, widths and padding are the save format. Inserting or resizing a field shifts everything
// after it.
struct wemPlayerData {
  char name[20];
  char nickname[14];
  char adana[20];
  char pad0[2];
  int32_t birthday[7];  // year, month, day, hour, minute, second, day of week
  int32_t sex;
  int32_t blood;
  int32_t zodiac;
  int32_t horoscope;
  int32_t level;
  int32_t hp;
  int32_t maxHp;
  int32_t exp;
  int32_t money;
  // An item id per slot, -1 when empty; slotOfCategory gives the category kept in each. equipColor
  // holds the colour looked up when the item was put on.
  int32_t equip[5];
  int32_t equipColor[5];
  int32_t furniture[8];
  int32_t furnitureColor[8];
  int32_t luckyColor;
  // Three sources that kmwemMakePlayerFortune adds up into fortune, one entry per fortune kind.
  // Changing a source leaves fortune as it was until that function runs again.
  int32_t baseFortune[6];
  int32_t addFortune[6];
  int32_t itemFortune[6];
  int32_t fortune[6];
  int32_t reserved;
  int32_t mapId;
  int32_t steps;
  int16_t gridX;
  int16_t gridZ;
  int16_t reserved16[2];
  // A character id, or -1 for none. The bit fields below count by angel row instead: row 0 is
  // character 88 here.
  int32_t angel;
  uint8_t angelDisp;
  uint8_t pad1[3];
  int32_t stamp;
  uint32_t angelBitsLow;  // angels 0-29
  int16_t souls;
  int16_t pad2;
  uint32_t angelBitsHigh;  // angels 30-47 at bit angel - 30
};
// The loader refuses a block of any other size, so a change here would make it turn down existing
// saves.
static_assert(sizeof(wemPlayerData) == 368, "the player block is 368 bytes");
static_assert(offsetof(wemPlayerData, birthday) == 56 && offsetof(wemPlayerData, money) == 116 &&
                  offsetof(wemPlayerData, furniture) == 160 && offsetof(wemPlayerData, luckyColor) == 224 &&
                  offsetof(wemPlayerData, reserved) == 324 && offsetof(wemPlayerData, gridX) == 336 &&
                  offsetof(wemPlayerData, angel) == 344 && offsetof(wemPlayerData, stamp) == 352 &&
                  offsetof(wemPlayerData, souls) == 360 && offsetof(wemPlayerData, angelBitsHigh) == 364,
              "player field offsets");

wemPlayerData wemPlayer;

// The row of level n is at index n - 1. The experience is a running total compared with the
// player's exp; levelling up does not spend it.
struct wemLevelRow {
  int32_t maxHp;
  int32_t exp;  // experience needed
};

// Level 2, for example, needs 20 experience and gives 16 maximum HP. Experience must not fall from
// one row to the next, as levelUpLoop stops at the first level it cannot reach.
constexpr wemLevelRow wemLevelData[WEM_PLAYER_LEVEL_MAX] = {
    {15, 0},     {16, 20},    {18, 40},    {20, 60},    {25, 80},    {30, 100},   {35, 120},   {40, 140},   {45, 160},
    {52, 180},   {60, 210},   {70, 240},   {80, 270},   {90, 300},   {100, 330},  {110, 360},  {125, 390},  {140, 420},
    {155, 450},  {170, 510},  {185, 570},  {200, 630},  {215, 690},  {230, 750},  {250, 810},  {270, 870},  {290, 930},
    {310, 990},  {330, 1050}, {350, 1110}, {375, 1260}, {400, 1410}, {425, 1560}, {450, 1710}, {475, 1860}, {500, 2010},
    {530, 2160}, {560, 2310}, {590, 2460}, {620, 2610}, {650, 2910}, {680, 3210}, {710, 3510}, {750, 3810}, {780, 4110},
    {820, 4410}, {860, 4710}, {900, 5010}, {940, 5310}, {999, 5610},
};

// The angel table's character ids: rows 0-47 are characters 88-135.
constexpr int32_t kAngelCount = 48;
constexpr int32_t kAngelFirstChara = 88;
constexpr int32_t kCharaMax = 137;
// A map the island always has: where a new game starts.
constexpr int32_t kStartMap = 22;

// Pairs of a value and the diary code noted when that value is reached; the two tables below have
// the same form.
constexpr int32_t kLevelEvent[][2] = {{5, 21}, {10, 22}, {20, 23}, {30, 24}, {40, 25}, {50, 26}};
constexpr int32_t kStepEvent[][2] = {{1000, 43},  {2000, 44},  {3000, 45},  {5000, 46},
                                     {10000, 47}, {50000, 48}, {100000, 49}};
constexpr int32_t kSoulEvent[][2] = {{10, 36}, {50, 37}, {100, 38}, {200, 39}, {300, 40}, {500, 41}, {1000, 42}};

// Matches the exact value, not "at least". Steps rise by one and meet each row, but a total that
// jumps from 9 to 11 passes the row for 10 without an entry.
template <size_t N>
void diaryAt(const int32_t (&table)[N][2], int32_t value) {
  for (const auto& row : table)
    if (row[0] == value) kmwemSetEventDiaryFlag(row[1]);
}

// Takes 64-bit input so that callers can add or subtract two 32-bit values without overflow. Both
// bounds must fit in 32 bits, since the result is narrowed after the clamp.
int32_t clampI64(int64_t v, int64_t lo, int64_t hi) { return (int32_t)(v < lo ? lo : v > hi ? hi : v); }

// Text that does not fit with its terminator is refused, not cut, and the old text stays. The
// limit is in bytes: a 20-byte field takes at most 19.
int32_t copyText(char* dst, size_t size, const char* text) {
  if (!text || std::strlen(text) > size - 1) return 0;
  std::strcpy(dst, text);
  return 1;
}

// Shared end of the HP operations once HP is at or below zero. It sets HP to exactly 0, so a
// negative value from kmwemSetPlayerHP or kmwemIncPlayerHP does not survive.
void faint() {
  wemPlayer.hp = 0;
  const int32_t faints = kmwemGetPlayCounter(2) + 1;
  kmwemSetPlayCounter(2, faints);  // also notes the 10th, 20th ... faint in the diary
  kmStateImport().playerSetDead();
}

// Climbs one level at a time, so that each level passed gets its HP refill and its chance of a
// diary event. From level 1 with 65 experience it takes levels 2, 3 and 4 (20, 40, 60) and stops
// before 5, which needs 80.
void levelUpLoop() {
  bool gained = false;
  // Ends at the top of the table too, because kmwemCanLevelUp refuses a level above
  // WEM_PLAYER_LEVEL_MAX.
  while (kmwemCanLevelUp(wemPlayer.level + 1)) {
    kmwemLevelUpPlayer(wemPlayer.level + 1);
    GxoPrintf("!!!!!LevelUP!!!!!:%d\n", wemPlayer.level);
    gained = true;
  }
  // Started once after the loop, however many levels were gained.
  if (gained) kmStateImport().playerStartLevelUp();
}

// Books a money change in today's diary record: income for a positive delta, spending otherwise. The
// best-day events are set only when asked.
void bookMoney(int64_t delta, bool events) {
  if (kmwemGetDiaryMoneyFlag() != 1) return;
  GxoPrintf("diarymoneyflag OK\n");
  if (delta > 0) {
    // The booking call stands before the events test on purpose: && would skip it in the other
    // order, and changes made with events off would go unbooked.
    if (kmwemBookDayIncome(clampI64(delta, 0, WEM_PLAYER_MONEY_MAX)) && events) kmwemSetEventDiaryFlag(35);
  } else {
    if (kmwemBookDaySpending(clampI64(-delta, 0, WEM_PLAYER_MONEY_MAX)) && events) kmwemSetEventDiaryFlag(34);
  }
}

// The unsigned cast turns a negative kind into a huge number, so one comparison refuses both ends.
bool fortuneKind(int32_t kind) { return (uint32_t)kind < QX_FORTUNE_NUM; }

// Equipment (0-4) or furniture (5-12) slot kept for an item category, -1 when none.
int32_t slotOfCategory(int32_t category) {
  // Furniture categories 12-19 map in order to 5-12, so category 14 gives slot 7, which itemOfSlot
  // reads as furniture[2].
  switch (category) {
    case 25: return 0;
    case 8: return 1;
    case 9: return 2;
    case 10: return 3;
    case 6: return 4;
    default: return category >= 12 && category <= 19 ? 5 + (category - 12) : -1;
  }
}

// The slot must be 0-12; a -1 from slotOfCategory has to be filtered out first.
int32_t itemOfSlot(int32_t slot) { return slot < 5 ? wemPlayer.equip[slot] : wemPlayer.furniture[slot - 5]; }

void addItemFortune(int32_t item, int32_t slotColor) {
  // Without the -1 test, a slot with no colour would match "no lucky colour" and earn the bonus.
  // The colour points go to every fortune kind alike, while the item's own points below differ by
  // kind.
  if (wemPlayer.luckyColor != -1 && wemPlayer.luckyColor == slotColor)
    for (int32_t k = 0; k < QX_FORTUNE_NUM; k++) wemPlayer.itemFortune[k] += kmwemGetItemDataColorPoint(item);
  for (int32_t k = 0; k < QX_FORTUNE_NUM; k++) wemPlayer.itemFortune[k] += kmwemGetItemDataFortunePoint(item, k);
}

// A value read back from a save file that code uses as a table row: out of its range it is replaced.
void checkRange(int32_t* v, int32_t lo, int32_t hi, int32_t fallback, const char* what) {
  // Logs before replacing, so that the message shows the refused value.
  if (*v < lo || *v > hi) {
    GxoPrintf("kmwem SetSavePlayerData: %s %d refused\n", what, *v);
    *v = fallback;
  }
}

}  // namespace

char* kmwemGetPlayerName() { return wemPlayer.name; }
int32_t kmwemSetPlayerName(const char* text) { return copyText(wemPlayer.name, sizeof wemPlayer.name, text); }
char* kmwemGetPlayerNickName() { return wemPlayer.nickname; }
int32_t kmwemSetPlayerNickName(const char* text) {
  return copyText(wemPlayer.nickname, sizeof wemPlayer.nickname, text);
}
char* kmwemGetPlayerAdana() { return wemPlayer.adana; }
int32_t kmwemSetPlayerAdana(const char* text) {
  // A refused nickname returns here, before the ring and the diary are touched.
  if (!copyText(wemPlayer.adana, sizeof wemPlayer.adana, text)) return 0;
  kmwemBookAdana(text);
  kmwemSetEventDiaryFlag(111);
  return 1;
}

int32_t* kmwemGetPlayerBirthday() { return wemPlayer.birthday; }
void kmwemSetPlayerBirthday(const int32_t* birthday) {
  // Six values only: the caller's array need not hold a seventh, and the day of the week is worked
  // out from the date below.
  std::memcpy(wemPlayer.birthday, birthday, 6 * sizeof(int32_t));
  const wemGameTime t = {birthday[0], birthday[1], birthday[2], 0, 0, 0, 0, 0};
  wemPlayer.birthday[6] = kmwemGetDayOfWeek(&t);
}

// The identity values index tables (tree kinds, fortune readings, sign names): negative ones are
// refused as well as those above the range.
int32_t kmwemGetPlayerSex() { return wemPlayer.sex; }
int32_t kmwemSetPlayerSex(int32_t sex) {
  if ((uint32_t)sex > 1) return 0;
  wemPlayer.sex = sex;
  return 1;
}
int32_t kmwemGetPlayerBlood() { return wemPlayer.blood; }
int32_t kmwemSetPlayerBlood(int32_t blood) {
  if ((uint32_t)blood > 3) return 0;
  wemPlayer.blood = blood;
  return 1;
}
int32_t kmwemGetPlayerZodiac() { return wemPlayer.zodiac; }
int32_t kmwemSetPlayerZodiac(int32_t zodiac) {
  if ((uint32_t)zodiac > 11) return 0;
  wemPlayer.zodiac = zodiac;
  return 1;
}
int32_t kmwemGetPlayerHoroscope() { return wemPlayer.horoscope; }
int32_t kmwemSetPlayerHoroscope(int32_t horoscope) {
  if ((uint32_t)horoscope > 11) return 0;
  wemPlayer.horoscope = horoscope;
  return 1;
}

int32_t kmwemGetPlayerMapID() { return wemPlayer.mapId; }
int32_t kmwemSetPlayerMapID(int32_t map) {
  if ((uint32_t)map > WEM_PLAYER_MAP_MAX) return 0;  // the field indexes its map table with it
  wemPlayer.mapId = map;
  return 1;
}
int16_t kmwemGetPlayerGridX() { return wemPlayer.gridX; }
int32_t kmwemSetPlayerGridX(int16_t x) {
  wemPlayer.gridX = x;
  return 1;
}
int16_t kmwemGetPlayerGridZ() { return wemPlayer.gridZ; }
int32_t kmwemSetPlayerGridZ(int16_t z) {
  wemPlayer.gridZ = z;
  return 1;
}

int32_t kmwemGetPlayerLevel() { return wemPlayer.level; }

// The argument is the level to reach, not the present one. Levels outside the table give 0, which
// also protects the row lookup.
int32_t kmwemCanLevelUp(int32_t level) {
  if (level < 1 || level > WEM_PLAYER_LEVEL_MAX) return 0;
  return wemPlayer.exp >= wemLevelData[level - 1].exp ? 1 : 0;
}

int32_t kmwemLevelUpPlayer(int32_t level) {
  if (!kmwemCanLevelUp(level)) return 0;
  wemPlayer.level = level;
  // Maximum HP must be raised first, because kmwemSetPlayerHP caps at it. In the other order a
  // rise from level 1 to 2 would leave HP at 15 instead of 16.
  kmwemSetPlayerMaxHP(wemLevelData[level - 1].maxHp);
  kmwemSetPlayerHP(wemLevelData[level - 1].maxHp);
  diaryAt(kLevelEvent, level);
  return 1;
}

// Tests the given experience against the row of the current level, where kmwemCanLevelUp tests the
// player's own against the level asked for. At level 3 the threshold is 40.
int32_t kmwemCheckPlayerLevelExp(int32_t exp) {
  const int32_t level = wemPlayer.level;
  if (level < 1 || level > WEM_PLAYER_LEVEL_MAX) return 0;
  return exp >= wemLevelData[level - 1].exp ? 1 : 0;
}

int32_t kmwemGetPlayerHP() { return wemPlayer.hp; }
int32_t kmwemSetPlayerHP(int32_t hp) {
  wemPlayer.hp = hp < wemPlayer.maxHp ? hp : wemPlayer.maxHp;
  if (wemPlayer.hp <= 0) faint();
  return wemPlayer.hp;
}
int32_t kmwemIncPlayerHP(int32_t n) {
  // The lower bound only keeps the value within 32 bits. With 10 HP and n = -15 the sum is -5, and
  // faint then makes it 0.
  wemPlayer.hp = clampI64((int64_t)wemPlayer.hp + n, INT32_MIN, wemPlayer.maxHp);
  if (wemPlayer.hp <= 0) faint();
  return wemPlayer.hp;
}
int32_t kmwemDecPlayerHP(int32_t n) {
  wemPlayer.hp = wemPlayer.hp < n ? 0 : wemPlayer.hp - n;
  if (wemPlayer.hp == 0) faint();
  return wemPlayer.hp;
}
int32_t kmwemGetPlayerMaxHP() { return wemPlayer.maxHp; }
int32_t kmwemSetPlayerMaxHP(int32_t hp) {
  // Current HP is left alone; the new maximum takes effect on it at the next kmwemSetPlayerHP or
  // kmwemIncPlayerHP.
  wemPlayer.maxHp = hp < WEM_PLAYER_HP_MAX ? hp : WEM_PLAYER_HP_MAX;
  return wemPlayer.maxHp;
}
int32_t kmwemIncPlayerMaxHP(int32_t n) {
  wemPlayer.maxHp = clampI64((int64_t)wemPlayer.maxHp + n, INT32_MIN, WEM_PLAYER_HP_MAX);
  return wemPlayer.maxHp;
}
int32_t kmwemDecPlayerMaxHP(int32_t n) {
  wemPlayer.maxHp = wemPlayer.maxHp < n ? 0 : wemPlayer.maxHp - n;
  return wemPlayer.maxHp;
}

int32_t kmwemGetPlayerExp() { return wemPlayer.exp; }
int32_t kmwemSetPlayerExp(int32_t exp) {
  wemPlayer.exp = exp < WEM_PLAYER_EXP_MAX ? exp : WEM_PLAYER_EXP_MAX;
  // Only raises levels: setting a lower experience keeps the level already gained.
  levelUpLoop();
  return wemPlayer.exp;
}
int32_t kmwemIncPlayerExp(int32_t n) {
  wemPlayer.exp = clampI64((int64_t)wemPlayer.exp + n, INT32_MIN, WEM_PLAYER_EXP_MAX);
  levelUpLoop();
  return wemPlayer.exp;
}
int32_t kmwemDecPlayerExp(int32_t n) {
  // Stops at 0 and needs no level loop, as losing experience does not take a level away.
  wemPlayer.exp = wemPlayer.exp < n ? 0 : wemPlayer.exp - n;
  return wemPlayer.exp;
}

// Money stays within 0 and 99999999: bets and prizes of the online service reach these operations, so
// a change that would leave it negative leaves it at 0. The bookkeeping books the change asked for.
int32_t kmwemGetPlayerMoney() { return wemPlayer.money; }
int32_t kmwemSetPlayerMoney(int32_t money) {
  // Taken before the assignment, as it needs the old balance, and from the unclamped request.
  // Setting -200 with 500 in hand leaves 0 but books a spending of 700.
  const int64_t delta = (int64_t)money - wemPlayer.money;
  wemPlayer.money = clampI64(money, 0, WEM_PLAYER_MONEY_MAX);
  GxoPrintf("kmwemSetPlayerMoney\n");
  bookMoney(delta, true);
  return wemPlayer.money;
}
int32_t kmwemIncPlayerMoney(int32_t n) {
  wemPlayer.money = clampI64((int64_t)wemPlayer.money + n, 0, WEM_PLAYER_MONEY_MAX);
  GxoPrintf("kmwemIncPlayerMoney\n");
  // Books n as asked even when the cap cut the gain. A negative n is booked as spending, with the
  // best-day event allowed.
  bookMoney(n, true);
  return wemPlayer.money;
}
int32_t kmwemDecPlayerMoney(int32_t n) {
  wemPlayer.money = wemPlayer.money < n ? 0 : clampI64((int64_t)wemPlayer.money - n, 0, WEM_PLAYER_MONEY_MAX);
  GxoPrintf("kmwemDecPlayerMoney\n");
  // Widened before the negation, since the smallest 32-bit value has no positive counterpart.
  // Events are off: the day's spending and best-day record still change, but code 34 is not noted.
  bookMoney(-(int64_t)n, false);
  return wemPlayer.money;
}

int32_t kmwemGetPlayerEquipItem(int32_t slot) { return (uint32_t)slot > 4 ? -1 : wemPlayer.equip[slot]; }
int32_t kmwemGetPlayerEquipColor(int32_t slot) { return (uint32_t)slot > 4 ? -1 : wemPlayer.equipColor[slot]; }

int32_t kmwemSetPlayerEquip(int32_t slot, int32_t item) {
  // Only the upper end is refused: a negative item passes and empties the slot.
  if ((uint32_t)slot > 4 || item > 288) return 0;
  wemPlayer.equip[slot] = item;
  wemPlayer.equipColor[slot] = kmwemGetItemDataColor(item);
  // Slot 4 is used up rather than worn. Its points are added once, here, which is why
  // kmwemMakePlayerFortune leaves this slot out.
  if (slot == 4 && item >= 0) {
    // Using a lucky item: its points go into today's added fortune, and one is used up.
    if (wemPlayer.luckyColor != -1 && wemPlayer.luckyColor == kmwemGetItemDataColor(item))
      for (int32_t k = 0; k < QX_FORTUNE_NUM; k++) wemPlayer.addFortune[k] += kmwemGetItemDataColorPoint(item);
    for (int32_t k = 0; k < QX_FORTUNE_NUM; k++) wemPlayer.addFortune[k] += kmwemGetItemDataFortunePoint(item, k);
    if (kmwemCountPlayerItem(item) > 0) {
      kmwemDelPlayerItem(item, 1);
      GxoPrintf("DEL LUCKYITEM:%d\n", item);
    }
  }
  return 1;
}

int32_t kmwemGetPlayerFurnitureItem(int32_t slot) { return (uint32_t)slot > 7 ? -1 : wemPlayer.furniture[slot]; }
int32_t kmwemGetPlayerFurnitureColor(int32_t slot) { return (uint32_t)slot > 7 ? -1 : wemPlayer.furnitureColor[slot]; }
int32_t kmwemSetPlayerFurniture(int32_t slot, int32_t item) {
  if ((uint32_t)slot > 7 || item > 288) return 0;
  wemPlayer.furniture[slot] = item;
  // The colour is stored with the item for the later comparison with the lucky colour. Furniture
  // points count only from the next kmwemMakePlayerFortune.
  wemPlayer.furnitureColor[slot] = kmwemGetItemDataColor(item);
  return 1;
}

int32_t kmwemGetPlayerLuckyColor() { return wemPlayer.luckyColor; }
int32_t kmwemSetPlayerLuckyColor(int32_t colour) {
  if (colour > 9) return 0;
  wemPlayer.luckyColor = colour;
  return 1;
}

int32_t kmwemGetItemColorBonus(int32_t item) {
  const int32_t slot = slotOfCategory(kmwemGetItemDataCategory(item));
  // Asks whether the slot for this item's category holds anything, not whether it holds this very
  // item.
  if (slot < 0 || itemOfSlot(slot) < 0) return 0;
  if (wemPlayer.luckyColor == -1 || kmwemGetItemDataColor(item) != wemPlayer.luckyColor) return 0;
  return kmwemGetItemDataColorPoint(item);
}

// The slot is a position in the item list read by kmwemGetPlayerItemID, not an equipment slot.
int32_t kmwemGetPlayerItemColorBonus(int32_t slot) { return kmwemGetItemColorBonus(kmwemGetPlayerItemID(slot)); }

void kmwemMakePlayerFortune() {
  // Item points are rebuilt from zero, so repeated calls do not pile up.
  std::memset(wemPlayer.itemFortune, 0, sizeof wemPlayer.itemFortune);
  // Stops before slot 4, whose points are already in addFortune and would count twice.
  for (int32_t s = 0; s < 4; s++)
    if (wemPlayer.equip[s] >= 0) addItemFortune(wemPlayer.equip[s], wemPlayer.equipColor[s]);
  for (int32_t s = 0; s < 8; s++)
    if (wemPlayer.furniture[s] >= 0) addItemFortune(wemPlayer.furniture[s], wemPlayer.furnitureColor[s]);
  // Only the sum is limited, the sources are not: 60 base, 30 added and 25 from items make 115,
  // stored as 100.
  for (int32_t k = 0; k < QX_FORTUNE_NUM; k++)
    wemPlayer.fortune[k] =
        clampI64((int64_t)wemPlayer.baseFortune[k] + wemPlayer.addFortune[k] + wemPlayer.itemFortune[k], -100, 100);
}

int32_t kmwemGetPlayerFortune(int32_t kind) { return fortuneKind(kind) ? wemPlayer.fortune[kind] : -1; }

int32_t kmwemGetPlayerBaseFortune(int32_t kind) { return fortuneKind(kind) ? wemPlayer.baseFortune[kind] : -1; }
int32_t kmwemSetPlayerBaseFortune(int32_t kind, int32_t value) {
  if (!fortuneKind(kind)) return -1;
  return wemPlayer.baseFortune[kind] = value;
}
int32_t kmwemIncPlayerBaseFortune(int32_t kind, int32_t n) {
  if (!fortuneKind(kind)) return -1;
  return wemPlayer.baseFortune[kind] += n;
}
int32_t kmwemDecPlayerBaseFortune(int32_t kind, int32_t n) {
  if (!fortuneKind(kind)) return -1;
  return wemPlayer.baseFortune[kind] -= n;
}
int32_t kmwemGetPlayerAddFortune(int32_t kind) { return fortuneKind(kind) ? wemPlayer.addFortune[kind] : -1; }
int32_t kmwemSetPlayerAddFortune(int32_t kind, int32_t value) {
  if (!fortuneKind(kind)) return -1;
  return wemPlayer.addFortune[kind] = value;
}
int32_t kmwemIncPlayerAddFortune(int32_t kind, int32_t n) {
  if (!fortuneKind(kind)) return -1;
  return wemPlayer.addFortune[kind] += n;
}
int32_t kmwemDecPlayerAddFortune(int32_t kind, int32_t n) {
  if (!fortuneKind(kind)) return -1;
  return wemPlayer.addFortune[kind] -= n;
}

int32_t kmwemIncPlayerStep() {
  wemPlayer.steps++;
  diaryAt(kStepEvent, wemPlayer.steps);
  return wemPlayer.steps;
}
int32_t kmwemSetPlayerStep(int32_t steps) {
  wemPlayer.steps = steps;
  // Setting the count to a listed value notes its event just as walking there does: 1000 gives
  // code 43.
  diaryAt(kStepEvent, steps);
  return 1;
}
int32_t kmwemGetPlayerStep() { return wemPlayer.steps; }

int32_t kmwemGetPlayerStamp() { return wemPlayer.stamp; }
int32_t kmwemSetPlayerStamp(int32_t stamp) {
  wemPlayer.stamp = stamp;
  return 1;
}
int32_t kmwemIncPlayerStamp(int32_t n) {
  wemPlayer.stamp = clampI64((int64_t)wemPlayer.stamp + n, INT32_MIN, WEM_PLAYER_STAMP_MAX);
  return wemPlayer.stamp;
}
int32_t kmwemDecPlayerStamp(int32_t n) {
  wemPlayer.stamp = wemPlayer.stamp < n ? 0 : wemPlayer.stamp - n;
  return wemPlayer.stamp;
}

int32_t kmwemGetPlayerAngel() { return wemPlayer.angel; }
// Changes only the present angel; the record of angels met and the diary belong to
// kmwemAddPlayerAngel.
int32_t kmwemSetPlayerAngel(int32_t charaId) {
  if (charaId < -1 || charaId > kCharaMax) return 0;  // the character name table is indexed with it
  wemPlayer.angel = charaId;
  return 1;
}

// Takes an angel row, 0-47, not a character id. Row 30 becomes character 118 and bit 0 of the high
// word.
int32_t kmwemAddPlayerAngel(int32_t angel) {
  if ((uint32_t)angel >= kAngelCount) return 0;
  const int32_t chara = kAngelFirstChara + angel;
  // Meeting the present angel again changes nothing, so it is not booked a second time.
  if (wemPlayer.angel == chara) return 0;
  wemPlayer.angel = chara;
  if (angel < 30)
    wemPlayer.angelBitsLow |= 1u << angel;
  else
    wemPlayer.angelBitsHigh |= 1u << (angel - 30);
  if (kmwemBookAngel(chara) >= 2) kmwemSetEventDiaryFlag(121);
  return 1;
}

int32_t kmwemCountPlayerAngel() {
  return __builtin_popcount(wemPlayer.angelBitsLow & 0x3fffffffu) +
         __builtin_popcount(wemPlayer.angelBitsHigh & 0x1ffffu);
}

void kmwemSetAngelDisp(uint8_t value) {
  GxoPrintf("angel disp from %d.\n", wemPlayer.angelDisp);
  wemPlayer.angelDisp = value;
}
uint8_t kmwemTurnAngelDisp() {
  GxoPrintf("angel disp turn from %d.\n", wemPlayer.angelDisp);
  wemPlayer.angelDisp = wemPlayer.angelDisp ? 0 : 1;
  return wemPlayer.angelDisp;
}

int32_t kmwemIncPlayerSoul(int32_t n) {
  // The wrap comes before the addition, so 1000 can be reached and noted. From 1000, adding 1
  // gives 1001, and the next call starts again from 0, so the events can come round once more.
  if (wemPlayer.souls > 1000) wemPlayer.souls = 0;
  wemPlayer.souls = (int16_t)(wemPlayer.souls + n);
  diaryAt(kSoulEvent, wemPlayer.souls);
  return wemPlayer.souls;
}
int32_t kmwemGetPlayerSoul() { return wemPlayer.souls; }

int32_t kmwemSetPlayerReserved(int32_t value) {
  if ((uint32_t)value > 2) return 0;
  wemPlayer.reserved = value;
  return 1;
}

void kmwemResetPlayerData() {
  // Must come first, as it wipes everything; the lines below set what may not start at zero. Level
  // indexes the table as level - 1, so it starts at 1.
  std::memset(&wemPlayer, 0, sizeof wemPlayer);
  wemPlayer.level = 1;
  // Written directly, not through the setters, so a new game triggers no faint or diary entry.
  wemPlayer.hp = wemLevelData[0].maxHp;
  wemPlayer.maxHp = wemLevelData[0].maxHp;
  wemPlayer.money = 1000;
  // Empty is -1, because 0 would read as an item in the slot.
  for (int32_t s = 0; s < 5; s++) wemPlayer.equip[s] = wemPlayer.equipColor[s] = -1;
  for (int32_t s = 0; s < 8; s++) wemPlayer.furniture[s] = wemPlayer.furnitureColor[s] = -1;
  wemPlayer.luckyColor = -1;
  wemPlayer.angel = -1;
}

void* kmwemGetSavePlayerData(int32_t* size) {
  *size = (int32_t)sizeof wemPlayer;
  // This is the live record, not a copy: later changes to the player show through the pointer.
  return &wemPlayer;
}

void kmwemSetSavePlayerData(const void* data, int32_t size) {
  // Checked before anything is copied, so a refused block leaves the current player untouched.
  if (size != (int32_t)sizeof wemPlayer) {
    GxoPrintf("kmwem SetSavePlayerData Error\n");
    return;
  }
  std::memcpy(&wemPlayer, data, sizeof wemPlayer);  // the block may lie at any alignment
  // Texts are shown and copied as strings: each keeps its terminator.
  wemPlayer.name[sizeof wemPlayer.name - 1] = 0;
  wemPlayer.nickname[sizeof wemPlayer.nickname - 1] = 0;
  wemPlayer.adana[sizeof wemPlayer.adana - 1] = 0;
  checkRange(&wemPlayer.sex, 0, 1, 0, "sex");
  checkRange(&wemPlayer.blood, 0, 3, 0, "blood");
  checkRange(&wemPlayer.zodiac, 0, 11, 0, "zodiac");
  checkRange(&wemPlayer.horoscope, 0, 11, 0, "horoscope");
  // Falls back to 1, not 0, because the level tables are read at level - 1.
  checkRange(&wemPlayer.level, 1, WEM_PLAYER_LEVEL_MAX, 1, "level");
  checkRange(&wemPlayer.money, 0, WEM_PLAYER_MONEY_MAX, 0, "money");
  checkRange(&wemPlayer.luckyColor, -1, 9, -1, "lucky colour");
  checkRange(&wemPlayer.mapId, 0, WEM_PLAYER_MAP_MAX, kStartMap, "map");
  checkRange(&wemPlayer.angel, -1, kCharaMax, -1, "angel");
  // The outer test repeats the range so that the colour is cleared together with a refused item;
  // checkRange alone would log and reset the item but leave its colour behind.
  for (int32_t s = 0; s < 5; s++)
    if (wemPlayer.equip[s] < -1 || wemPlayer.equip[s] >= WEM_ITEM_MAX) {
      checkRange(&wemPlayer.equip[s], -1, WEM_ITEM_MAX - 1, -1, "equipment");
      wemPlayer.equipColor[s] = -1;
    }
  for (int32_t s = 0; s < 8; s++)
    if (wemPlayer.furniture[s] < -1 || wemPlayer.furniture[s] >= WEM_ITEM_MAX) {
      checkRange(&wemPlayer.furniture[s], -1, WEM_ITEM_MAX - 1, -1, "furniture");
      wemPlayer.furnitureColor[s] = -1;
    }
  GxoPrintf("kmwem SetSavePlayerData\n");
}
