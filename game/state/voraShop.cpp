// Shop assortments, soul orb values and map placement classes.
#include "game/state/voraShop.h"

#include "game/state/voraEventFlag.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"

namespace {

// count must equal the number of codes listed. Unused slots are null pointers, and entry checks
// the index against count alone before itemOfCode reads the code.
struct Assortment {
  int32_t count;
  const char* codes[24];
};

// Each level's list includes "i010", the entry that kmvoraGetShopItem exchanges for the island's
// fruit.
constexpr Assortment kGeneralShop[5] = {
    {11, {"i001", "i002", "i010", "i032", "i080", "i081", "i082", "i255", "i305", "i319", "i500"}},
    {15,
     {"i001", "i002", "i010", "i032", "i080", "i081", "i082", "i241", "i260", "i268", "i295", "i299", "i309", "i314",
      "i500"}},
    {17,
     {"i001", "i002", "i010", "i032", "i080", "i081", "i082", "i244", "i253", "i258", "i261", "i279", "i293", "i304",
      "i310", "i313", "i500"}},
    {21, {"i001", "i002", "i005", "i010", "i032", "i080", "i081", "i082", "i086", "i245", "i257",
          "i267", "i269", "i272", "i280", "i286", "i291", "i307", "i308", "i311", "i500"}},
    {24, {"i001", "i002", "i005", "i010", "i032", "i080", "i081", "i082", "i086", "i240", "i243", "i256",
          "i266", "i270", "i276", "i282", "i283", "i292", "i294", "i301", "i302", "i315", "i318", "i500"}},
};

constexpr Assortment kClothShop[5] = {
    {3, {"i128", "i129", "i156"}},
    {7, {"i104", "i126", "i132", "i135", "i151", "i158", "i164"}},
    {8, {"i102", "i110", "i111", "i141", "i144", "i145", "i153", "i165"}},
    {10, {"i100", "i106", "i108", "i116", "i134", "i136", "i147", "i148", "i152", "i163"}},
    {12, {"i101", "i112", "i117", "i119", "i124", "i125", "i138", "i139", "i140", "i146", "i157", "i161"}},
};

constexpr Assortment kHairShop[5] = {
    {2, {"i200", "i213"}},
    {3, {"i201", "i207", "i212"}},
    {4, {"i202", "i209", "i210", "i217"}},
    {4, {"i203", "i206", "i214", "i216"}},
    {5, {"i204", "i205", "i208", "i211", "i215"}},
};

// The badge sold once statues 24-31 all stand.
constexpr const char* kStatueItemCode = "i070";
constexpr int32_t kFruitItem = 3;  // "i010": the island's own fruit is sold in its place

// Experience of the yellow, blue, pink and red soul orb.
constexpr uint8_t kSoulExp[4] = {2, 5, 15, 100};
// kSoulItem, kSoulModel and kSoulExp are matched by position: item 42 and model 482 both give 2,
// item 45 and model 488 both give 100. A new orb needs an entry in all three and a longer loop in
// both lookups.
constexpr int32_t kSoulItem[4] = {42, 43, 44, 45};
constexpr int32_t kSoulModel[4] = {482, 483, 484, 488};

// Map placement classes: bit k set = the map belongs to class k + 1.
constexpr uint8_t kMapClass[80] = {
    0, 9,  13, 0,  13, 0, 13, 0,  0,  9,  0, 11, 11, 11, 0, 3,  5,  0,  5, 13,  // maps 0-19
    0, 11, 0,  11, 11, 3, 3,  19, 3,  0,  9, 11, 9,  9,  1, 17, 17, 17, 0, 0,   // 20-39
    9, 11, 11, 9,  9,  0, 19, 27, 29, 13, 0, 11, 11, 11, 9, 0,  1,  0,  0, 3,   // 40-59
    0, 9,  9,  9,  9,  1, 1,  9,  9,  11, 0, 0,  11, 0,  9, 0,  9,  0,  0, 11,  // 60-79
};

int32_t itemOfCode(const char* code) {
  // Packs the four characters with the first in the highest byte, so "i010" becomes 0x69303130.
  // The unsigned casts keep a character from sign-extending into the bytes above it.
  const int32_t want = (int32_t)((uint32_t)(uint8_t)code[0] << 24 | (uint32_t)(uint8_t)code[1] << 16 |
                                 (uint32_t)(uint8_t)code[2] << 8 | (uint32_t)(uint8_t)code[3]);
  // Scans from id 0, so the lowest id wins if two items share a code; a code no item has gives -1.
  for (int32_t id = 0; id < WEM_ITEM_MAX; id++)
    if (kmwemGetItemDataCode(id) == want) return id;
  return -1;
}

// A level outside 0-4 reads as level 0; an index outside the assortment finds nothing.
const Assortment& levelOf(const Assortment (&shop)[5], int32_t level) { return shop[(uint32_t)level > 4 ? 0 : level]; }

int32_t entry(const Assortment& a, int32_t index) {
  return (uint32_t)index < (uint32_t)a.count ? itemOfCode(a.codes[index]) : -1;
}

// Map 2 holds 13, binary 1101, and so belongs to classes 1, 3 and 4. A map outside 0-79 belongs to
// no class.
int32_t mapClassBit(int32_t map, int32_t bit) { return (uint32_t)map > 79 ? 0 : (kMapClass[map] >> bit) & 1; }

}  // namespace

// Returns exactly 0 or 1 because kmvoraGetShopItemNum adds it to the item count.
int32_t kmvoraGetStatueCompFlag() {
  for (int32_t n = 24; n <= 31; n++)
    if (!kmwemGetStatueFlag(n)) return 0;
  return 1;
}

int32_t kmvoraGetShopItemNum(int32_t level) { return levelOf(kGeneralShop, level).count + kmvoraGetStatueCompFlag(); }

int32_t kmvoraGetShopItem(int32_t level, int32_t index) {
  const Assortment& a = levelOf(kGeneralShop, level);
  // The badge takes the index just past the list, matching the extra item that
  // kmvoraGetShopItemNum counts: at level 0 that is index 11. Until the statues are complete, that
  // index gives -1.
  const int32_t id = kmvoraGetStatueCompFlag() && index == a.count ? itemOfCode(kStatueItemCode) : entry(a, index);
  if (id != kFruitItem) return id;
  // The island's own fruit; a fruit kind outside 0-7 (a damaged save) sells the first fruit.
  const int32_t fruit = kmvoraGetIslandFruit();
  // Relies on the eight fruits having consecutive ids from 3 to 10; fruit kind 4 sells item 7.
  return kFruitItem + ((uint32_t)fruit > 7 ? 0 : fruit);
}

int32_t kmvoraGetClothShopItemNum(int32_t level) { return levelOf(kClothShop, level).count; }
int32_t kmvoraGetClothShopItem(int32_t level, int32_t index) { return entry(levelOf(kClothShop, level), index); }
int32_t kmvoraGetHairShopItemNum(int32_t level) { return levelOf(kHairShop, level).count; }
int32_t kmvoraGetHairShopItem(int32_t level, int32_t index) { return entry(levelOf(kHairShop, level), index); }

int32_t kmvoraGetPawnshopItemNum() {
  int32_t n = 0;
  // Only a flag of exactly 1 counts. kmvoraGetPawnshopItem uses the same test, so its valid
  // numbers run from 0 to this count less one.
  for (int32_t id = 0; id < WEM_ITEM_MAX; id++) n += kmvoraGetPawnshopFlag(id) == 1;
  return n;
}

int32_t kmvoraGetPawnshopItem(int32_t n) {
  // n drops only at flagged items, because the flag is tested first. With items 5, 9 and 20
  // flagged, n = 2 passes 5 and 9 and returns 20; a negative or too large n ends in -1.
  for (int32_t id = 0; id < WEM_ITEM_MAX; id++)
    if (kmvoraGetPawnshopFlag(id) == 1 && n-- == 0) return id;
  return -1;
}

// -1 marks an item that is not a soul orb, so callers must test for it before adding the result to
// a total.
int32_t kmvoraGetSoulExp(int32_t item) {
  for (int32_t i = 0; i < 4; i++)
    if (kSoulItem[i] == item) return kSoulExp[i];
  return -1;
}

int32_t kmvoraGetSoulExpByModel(int32_t model) {
  for (int32_t i = 0; i < 4; i++)
    if (kSoulModel[i] == model) return kSoulExp[i];
  return -1;
}

int32_t kmvoraIsMapClass1(int32_t map) { return mapClassBit(map, 0); }
int32_t kmvoraIsMapClass2(int32_t map) { return mapClassBit(map, 1); }
int32_t kmvoraIsMapClass3(int32_t map) { return mapClassBit(map, 2); }
int32_t kmvoraIsMapClass4(int32_t map) { return mapClassBit(map, 3); }
int32_t kmvoraIsMapClass5(int32_t map) { return mapClassBit(map, 4); }
