// The island event record: its fields, the full reset of a new island, the daily reset with the
// hidden items of the day, and its save block.
#include "game/state/bixSaveData.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "game/state/kmStateImport.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"

namespace {

// Keeps the island's event state in one static record and gives access to it through getters and
// setters that check array indices. The record's bytes are also the save block: kmbixGetSaveData
// exposes them as they lie in memory, and kmbixSetSaveData copies them back and repairs numbers
// used as indices. kmbixResetIsland wipes the record, sets the values that must not start at 0 and
// ends with kmbixDayReset, which draws the hidden items and refills the daily counters. The
// player's profile must be set before a full reset, because the first tree and the first sign flag
// come from it.
struct bixSaveDataRecord {
  uint8_t treeKind[8];
  int32_t treeEnergy[8];
  int32_t treeTime[8];  // month * 720 + day * 24 + hour, 0 = reset
  int32_t treeSpare[8];
  uint8_t uranaisouFlag[3];
  uint8_t pad0;
  int32_t uranaisouText[3];
  uint8_t uranaisouUsed[400];
  int32_t hiddenMap[5];
  int32_t hiddenKind[5];
  int32_t angelKind;
  int32_t angelLevel;
  int32_t angelExp;
  int32_t angelHp;
  int32_t angelMaxHp;
  int32_t angelStay;
  int32_t angelGeneration;
  uint8_t angelKindFlag[50];
  uint8_t pad1[2];
  int32_t kingyoCount[8];
  int32_t kingyoFlag[8];
  int32_t kingyoTotal;
  int32_t uotsuri;
  int32_t sagashiNextLevel;
  int32_t sagashiLevel;
  uint8_t dempa[12];
  int32_t butterfly[125];
  int32_t mayoiState;
  int32_t mayoiClear;
  int32_t rockState[10];
  int32_t rockCount;
  int32_t starPiece[7];
};
static_assert(sizeof(bixSaveDataRecord) == 1312, "the island event block is 1312 bytes");
// A moved or resized field would make stored blocks load into the wrong members. The first offset,
// for example, is 8 + 3 * 32 + 3 + 1 = 108, where the last 1 is pad0.
static_assert(offsetof(bixSaveDataRecord, uranaisouText) == 108 && offsetof(bixSaveDataRecord, hiddenMap) == 520 &&
                  offsetof(bixSaveDataRecord, angelKind) == 560 && offsetof(bixSaveDataRecord, kingyoCount) == 640 &&
                  offsetof(bixSaveDataRecord, dempa) == 720 && offsetof(bixSaveDataRecord, butterfly) == 732 &&
                  offsetof(bixSaveDataRecord, mayoiState) == 1232 && offsetof(bixSaveDataRecord, starPiece) == 1284,
              "island event field offsets");

bixSaveDataRecord bixSaveData;

// Must equal the length of hiddenMap and hiddenKind, since the two getters below index them after
// testing against this number.
constexpr int32_t kHiddenSlots = 5;
// Draws cover maps 0 to 79; a loaded map number is tested against WEM_PLAYER_MAP_MAX instead.
constexpr int32_t kHiddenMapRange = 80;

struct HiddenKind {
  int32_t model;
  int32_t weight;  // the weights add up to 100
};
// hiddenKind stores the row number, not the model, so inserting or reordering rows changes what an
// existing save refers to. A changed weight must be balanced elsewhere to keep the sum at 100.
constexpr HiddenKind kHiddenItem[21] = {
    {438, 11}, {439, 4}, {440, 2}, {441, 6}, {449, 12}, {450, 6}, {451, 4}, {482, 11}, {483, 4}, {484, 3}, {488, 2},
    {458, 4},  {459, 4}, {461, 2}, {462, 6}, {464, 2},  {470, 6}, {474, 2}, {475, 3},  {478, 3}, {481, 3},
};
constexpr int32_t kHiddenKinds = (int32_t)(sizeof kHiddenItem / sizeof kHiddenItem[0]);

// Star pieces of each colour lying on the island, by moon age.
constexpr int8_t kStarPieces[30][7] = {
    {3, 2, 3, 0, 0, 0, 1}, {2, 1, 2, 0, 1, 0, 0}, {2, 1, 1, 0, 2, 0, 0}, {2, 1, 0, 0, 1, 1, 0}, {1, 1, 0, 1, 0, 0, 0},
    {1, 1, 0, 2, 0, 0, 0}, {1, 1, 0, 2, 0, 0, 0}, {1, 1, 0, 2, 0, 0, 0}, {1, 1, 0, 1, 0, 1, 0}, {1, 1, 0, 0, 1, 0, 0},
    {1, 1, 0, 0, 1, 1, 0}, {1, 1, 1, 0, 1, 0, 0}, {1, 1, 1, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 1, 1}, {0, 3, 3, 1, 0, 0, 2},
    {0, 1, 1, 0, 0, 1, 1}, {1, 1, 1, 0, 1, 0, 0}, {1, 1, 1, 0, 2, 0, 0}, {1, 1, 0, 0, 1, 1, 0}, {1, 1, 0, 1, 0, 0, 0},
    {1, 1, 0, 2, 0, 0, 0}, {1, 1, 0, 2, 0, 1, 0}, {1, 1, 0, 2, 0, 0, 0}, {1, 1, 0, 1, 0, 0, 0}, {1, 1, 0, 0, 1, 1, 0},
    {2, 1, 0, 0, 1, 0, 0}, {2, 1, 1, 0, 1, 1, 0}, {2, 1, 2, 0, 0, 1, 0}, {3, 2, 3, 0, 0, 0, 1}, {5, 3, 4, 0, 0, 0, 2},
};

// Indices come from the mini events, the script and co-op partners: outside its array an index is
// ignored (reads give 0) rather than reaching outside the record.
template <typename T, size_t N>
int32_t get(const T (&a)[N], int32_t i) {
  // The unsigned cast lets one comparison cover both ends: -1 becomes 4294967295 and fails the
  // test.
  return (uint32_t)i < N ? (int32_t)a[i] : 0;
}
template <typename T, size_t N>
void set(T (&a)[N], int32_t i, int32_t v) {
  // Byte arrays keep only the low 8 bits, so 256 would be stored as 0.
  if ((uint32_t)i < N) a[i] = (T)v;
}

// Picks a random start and walks upwards with wrap-around, so each map of the range is tried once:
// from 78 the order is 78, 79, 0, 1 and so on.
int32_t drawHiddenMap(int32_t slot) {
  int32_t m = rand() % kHiddenMapRange;
  // A map is taken when the map table calls it real and no earlier slot has it; when no map of the
  // range qualifies the slot stays empty.
  for (int32_t tries = 0; tries < kHiddenMapRange; tries++, m = (m + 1) % kHiddenMapRange) {
    bool taken = false;
    // Looks at lower slots only, so the caller has to fill the slots in rising order.
    for (int32_t i = 0; i < slot; i++) taken |= bixSaveData.hiddenMap[i] == m;
    if (kmStateImport().isValidMap(m) && !taken) return m;
  }
  return -1;
}

// Weighted draw: each row takes its weight off r until r falls below 0. With r = 14, row 0 leaves
// 3 and row 1 leaves -1, so row 1 is chosen; its share is r = 11 to 14.
int32_t drawHiddenKind() {
  int32_t r = rand() % 100;
  for (int32_t k = 0; k < kHiddenKinds; k++) {
    r -= kHiddenItem[k].weight;
    if (r < 0) return k;
  }
  // Reached only if the weights add up to less than 100; it keeps the result a valid row.
  return kHiddenKinds - 1;
}

}  // namespace

int32_t kmbixGetTreeKindFlag(int32_t kind) { return get(bixSaveData.treeKind, kind); }
void kmbixSetTreeKindFlag(int32_t kind, int32_t value) { set(bixSaveData.treeKind, kind, value); }
int32_t kmbixGetTreeEnergy(int32_t slot) { return get(bixSaveData.treeEnergy, slot); }
void kmbixSetTreeEnergy(int32_t slot, int32_t value) { set(bixSaveData.treeEnergy, slot, value); }
int32_t kmbixGetTreeTime(int32_t slot) { return get(bixSaveData.treeTime, slot); }
void kmbixSetTreeTime(int32_t slot, int32_t value) { set(bixSaveData.treeTime, slot, value); }
int32_t kmbixGetTreeSpare(int32_t slot) { return get(bixSaveData.treeSpare, slot); }
void kmbixSetTreeSpare(int32_t slot, int32_t value) { set(bixSaveData.treeSpare, slot, value); }
int32_t kmbixGetUranaisouFlag(int32_t grass) { return get(bixSaveData.uranaisouFlag, grass); }
void kmbixSetUranaisouFlag(int32_t grass, int32_t value) { set(bixSaveData.uranaisouFlag, grass, value); }
int32_t kmbixGetUranaisouTextID(int32_t grass) { return get(bixSaveData.uranaisouText, grass); }
void kmbixSetUranaisouTextID(int32_t grass, int32_t text) { set(bixSaveData.uranaisouText, grass, text); }
int32_t kmbixGetUranaisouUsedFlag(int32_t text) { return get(bixSaveData.uranaisouUsed, text) ? 1 : 0; }
// Only the low byte of the value decides, and the flag is stored as 0 or 1.
void kmbixSetUranaisouUsedFlag(int32_t text, int32_t value) {
  set(bixSaveData.uranaisouUsed, text, (value & 0xff) ? 1 : 0);
}
// Does its own range test because the 0 that get() returns for a bad index is a real map number;
// -1 means no item.
int32_t kmbixGetHiddenItemMap(int32_t slot) { return (uint32_t)slot < kHiddenSlots ? bixSaveData.hiddenMap[slot] : -1; }
void kmbixSetHiddenItemMap(int32_t slot, int32_t map) { set(bixSaveData.hiddenMap, slot, map); }
int32_t kmbixGetHiddenItemKind(int32_t slot) {
  return (uint32_t)slot < kHiddenSlots ? bixSaveData.hiddenKind[slot] : -1;
}
void kmbixSetHiddenItemKind(int32_t slot, int32_t kind) { set(bixSaveData.hiddenKind, slot, kind); }
// An empty or out-of-range slot gives kind -1, which the unsigned comparison rejects, so the
// result is -1 there too.
int32_t kmbixGetHiddenItemModel(int32_t slot) {
  const int32_t kind = kmbixGetHiddenItemKind(slot);
  return (uint32_t)kind < (uint32_t)kHiddenKinds ? kHiddenItem[kind].model : -1;
}
int32_t kmbixGetGuardAngelKind() { return bixSaveData.angelKind; }
// Also passes the kind on to kmwemAddPlayerAngel. Code that writes angelKind directly, like the
// range repair on load, skips that step.
void kmbixSetGuardAngelKind(int32_t kind) {
  bixSaveData.angelKind = kind;
  kmwemAddPlayerAngel(kind);
}
int32_t kmbixGetGuardAngelLevel() { return bixSaveData.angelLevel; }
void kmbixSetGuardAngelLevel(int32_t level) { bixSaveData.angelLevel = level; }
int32_t kmbixGetGuardAngelExp() { return bixSaveData.angelExp; }
void kmbixSetGuardAngelExp(int32_t exp) { bixSaveData.angelExp = exp; }
int32_t kmbixGetGuardAngelHP() { return bixSaveData.angelHp; }
// Clamps to 0 up to the current maximum, so set the maximum first: while it is still 0 after a
// wipe, a value of 50 is stored as 0.
void kmbixSetGuardAngelHP(int32_t hp) {
  bixSaveData.angelHp = hp < 0 ? 0 : hp > bixSaveData.angelMaxHp ? bixSaveData.angelMaxHp : hp;
}
int32_t kmbixGetGuardAngelMaxHP() { return bixSaveData.angelMaxHp; }
// Keeps the maximum within 1 to 999999 and leaves the current HP as it is.
void kmbixSetGuardAngelMaxHP(int32_t hp) { bixSaveData.angelMaxHp = hp < 1 ? 1 : hp > 999999 ? 999999 : hp; }
int32_t kmbixGetGuardAngelStayTime() { return bixSaveData.angelStay; }
void kmbixSetGuardAngelStayTime(int32_t minutes) { bixSaveData.angelStay = minutes; }
int32_t kmbixGetGuardAngelGeneration() { return bixSaveData.angelGeneration; }
void kmbixSetGuardAngelGeneration(int32_t generation) { bixSaveData.angelGeneration = generation; }
int32_t kmbixGetGuardAngelKindFlag(int32_t kind) { return get(bixSaveData.angelKindFlag, kind); }
void kmbixSetGuardAngelKindFlag(int32_t kind, int32_t value) { set(bixSaveData.angelKindFlag, kind, value); }
int32_t kmbixGetKingyoCount(int32_t spot) { return get(bixSaveData.kingyoCount, spot); }
void kmbixSetKingyoCount(int32_t spot, int32_t count) { set(bixSaveData.kingyoCount, spot, count); }
int32_t kmbixGetKingyoFlag(int32_t spot) { return get(bixSaveData.kingyoFlag, spot); }
void kmbixSetKingyoFlag(int32_t spot, int32_t value) { set(bixSaveData.kingyoFlag, spot, value); }
int32_t kmbixGetKingyoTotal() { return bixSaveData.kingyoTotal; }
void kmbixSetKingyoTotal(int32_t total) { bixSaveData.kingyoTotal = total; }
int32_t kmbixGetUotsuriNUM() { return bixSaveData.uotsuri; }
void kmbixSetUotsuriNUM(int32_t n) { bixSaveData.uotsuri = n; }
void kmbixDecUotsuriNUM() {
  if (bixSaveData.uotsuri > 0) bixSaveData.uotsuri--;
}
int32_t kmbixGetSagashiNextLEVEL() { return bixSaveData.sagashiNextLevel; }
void kmbixSetSagashiNextLEVEL(int32_t level) { bixSaveData.sagashiNextLevel = level; }
int32_t kmbixGetSagashiLEVEL() { return bixSaveData.sagashiLevel; }
void kmbixSetSagashiLEVEL(int32_t level) { bixSaveData.sagashiLevel = level; }
int32_t kmbixGetDempaFlag(int32_t sign) { return get(bixSaveData.dempa, sign); }
void kmbixSetDempaFlag(int32_t sign, int32_t value) { set(bixSaveData.dempa, sign, value); }
int32_t kmbixGetButterflyCount(int32_t area) { return get(bixSaveData.butterfly, area); }
void kmbixSetButterflyCount(int32_t area, int32_t count) { set(bixSaveData.butterfly, area, count); }
int32_t kmbixGetMayoiState() { return bixSaveData.mayoiState; }
void kmbixSetMayoiState(int32_t state) { bixSaveData.mayoiState = state; }
int32_t kmbixGetMayoiClear() { return bixSaveData.mayoiClear; }
void kmbixSetMayoiClear(int32_t n) { bixSaveData.mayoiClear = n; }
int32_t kmbixGetRockState(int32_t rock) { return get(bixSaveData.rockState, rock); }
void kmbixSetRockState(int32_t rock, int32_t state) { set(bixSaveData.rockState, rock, state); }
int32_t kmbixGetRockCount() { return bixSaveData.rockCount; }
void kmbixSetRockCount(int32_t n) { bixSaveData.rockCount = n; }
int32_t kmbixGetStarPieceNum(int32_t colour) { return get(bixSaveData.starPiece, colour); }
void kmbixSetStarPieceNum(int32_t colour, int32_t n) { set(bixSaveData.starPiece, colour, n); }

void kmbixResetIsland() {
  std::memset(&bixSaveData, 0, sizeof bixSaveData);
  // The tree of the player's own fruit; a profile outside its ranges plants none.
  const int32_t kind = kmwemGetPlayerBlood() * 2 + kmwemGetPlayerSex();
  // Blood and sex form one index: blood 2 with sex 1 gives 2 * 2 + 1 = 5. The test is on the
  // combined number, which must fit the 8 tree kinds.
  if (kind >= 0 && kind < 8) bixSaveData.treeKind[kind] = 1;
  bixSaveData.angelGeneration = 1;
  kmStateImport().resetGuardAngel();
  kmStateImport().uranaisouDayStart();
  // kmbixDayReset puts a spot's count to 1 when its flag is set, so the flags have to be clear
  // before it runs.
  std::memset(bixSaveData.kingyoFlag, 0, sizeof bixSaveData.kingyoFlag);
  std::memset(bixSaveData.dempa, 0, sizeof bixSaveData.dempa);
  // The player's own star sign starts out flagged; the setter ignores a sign outside 0 to 11.
  kmbixSetDempaFlag(kmwemGetPlayerHoroscope(), 1);
  // The wipe left 0 here, which is a real map and a real table row, so empty has to be written as
  // -1.
  for (int32_t i = 0; i < kHiddenSlots; i++) bixSaveData.hiddenMap[i] = bixSaveData.hiddenKind[i] = -1;
  bixSaveData.mayoiClear = 0;
  bixSaveData.rockCount = 0;
  bixSaveData.kingyoTotal = 0;
  // Has to come after the -1 fill above, which would otherwise erase the items just drawn.
  kmbixDayReset();
}

// Renews what lasts one day. Tree fields, guard angel fields, sign flags and the running totals
// such as rockCount and kingyoTotal are not written directly here, so they carry over.
void kmbixDayReset() {
  kmStateImport().uranaisouDayStart();
  // A flagged spot goes back to a count of 1 and keeps its flag; an unflagged spot keeps the count
  // it had.
  for (int32_t s = 0; s < 8; s++)
    if (bixSaveData.kingyoFlag[s]) bixSaveData.kingyoCount[s] = 1;
  // Clears entries 0 to 11; the other entries of the 125 keep their counts.
  for (int32_t a = 0; a < 12; a++) bixSaveData.butterfly[a] = 0;
  std::memset(bixSaveData.rockState, 0, sizeof bixSaveData.rockState);
  for (int32_t i = 0; i < kHiddenSlots; i++) bixSaveData.hiddenMap[i] = -1;
  for (int32_t i = 0; i < kHiddenSlots; i++) {
    bixSaveData.hiddenMap[i] = drawHiddenMap(i);
    GxoPrintf("**==** Hidden Item [%d] MAP = %d\n", i, bixSaveData.hiddenMap[i]);
    // A kind is drawn even when the map came out as -1, and two slots may share a kind, so the map
    // is what tells whether a slot is empty.
    bixSaveData.hiddenKind[i] = drawHiddenKind();
    GxoPrintf("**==** Hidden Item ID = %d\n", bixSaveData.hiddenKind[i]);
  }
  const int32_t age = kmwemGetMoonAge();
  // The age picks a row and overwrites the pieces left from the day before: age 14 gives 0, 3, 3,
  // 1, 0, 0, 2. An age outside the 30 rows gives no pieces.
  for (int32_t c = 0; c < 7; c++) bixSaveData.starPiece[c] = age >= 0 && age < 30 ? kStarPieces[age][c] : 0;
  // Set to 20 rather than added to, so unused tries are not carried over; kmbixDecUotsuriNUM
  // counts down from here and stops at 0.
  bixSaveData.uotsuri = 20;
  bixSaveData.mayoiState = 0;
}

void kmbixInitGame() {}

void* kmbixGetSaveData(int32_t* size) {
  *size = (int32_t)sizeof bixSaveData;
  // Points at the live record, not a copy, so later changes show through it and the caller must
  // not free it.
  return &bixSaveData;
}

void kmbixSetSaveData(const void* data, int32_t size) {
  // Any alignment; a stored block of another size is cut, or zero-filled past its stored bytes.
  const int32_t want = (int32_t)sizeof bixSaveData;
  // A negative size counts as 0. A block of 1284 bytes, for example, fills everything up to
  // starPiece, and the remaining 28 bytes become 0.
  const int32_t n = size < 0 ? 0 : size < want ? size : want;
  std::memcpy(&bixSaveData, data, (size_t)n);
  std::memset((uint8_t*)&bixSaveData + n, 0, (size_t)(want - n));
  // A size mismatch is only logged; the load goes on with the bytes it has.
  if (size != want) GxoPrintf("kmbixSetSaveData():invalid size!! %d - %d\n", want, size);
  // Numbers the mini events use as rows of their tables or files.
  for (int32_t i = 0; i < kHiddenSlots; i++) {
    // -1 passes because it marks an empty slot; other numbers outside the table become -1.
    if (bixSaveData.hiddenKind[i] < -1 || bixSaveData.hiddenKind[i] >= kHiddenKinds) bixSaveData.hiddenKind[i] = -1;
    if (bixSaveData.hiddenMap[i] < -1 || bixSaveData.hiddenMap[i] > WEM_PLAYER_MAP_MAX) bixSaveData.hiddenMap[i] = -1;
  }
  // The limit of 400 is the length of uranaisouUsed, which is indexed by text number.
  for (int32_t& text : bixSaveData.uranaisouText)
    if (text < 0 || text >= 400) text = 0;
  for (uint8_t& used : bixSaveData.uranaisouUsed) used = used ? 1 : 0;
  // The limit of 50 is the length of angelKindFlag; a kind outside it falls back to 0.
  if (bixSaveData.angelKind < 0 || bixSaveData.angelKind >= 50) bixSaveData.angelKind = 0;
}
