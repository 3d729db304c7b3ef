// The browser record, the bottle mail stocks and the bonus jigsaw id (see voraBrowserData.h).
#include "game/state/voraBrowserData.h"

#include <cstring>

#include "game/state/kmStateImport.h"
#include "game/state/voraSaveBlock.h"

namespace {

// Holds the browser record and runs its two mail rings with one shared set of helpers. A new mail
// is written into the entry from the Top call and then committed by the matching Add call.
// Removing or popping first rotates the ring into age order and afterwards sets the write position
// again from the count.
voraBrowserData voraBrowser;

constexpr int32_t kLastPosition = VORA_STOCK_MAX - 1;

// A view of one ring: the pointers lead into voraBrowser, so a Stock passed by value still changes
// the record.
struct Stock {
  bmdata* entries;
  int32_t* num;
  int32_t* pos;
};

Stock sendStock() { return {voraBrowser.sendStock, &voraBrowser.sendNum, &voraBrowser.sendCounter}; }
Stock recvStock() { return {voraBrowser.recvStock, &voraBrowser.recvNum, &voraBrowser.recvCounter}; }

void clear(Stock s) {
  std::memset(s.entries, 0, sizeof(bmdata) * VORA_STOCK_MAX);
  *s.num = 0;
  *s.pos = 0;
}

// With count 98 and position 98 the commit gives position 0 and count 99; the next one gives
// position 1 and the count stays 99.
void commit(Stock s) {
  *s.pos = *s.pos + 1 > kLastPosition ? 0 : *s.pos + 1;
  *s.num = *s.num + 1 > VORA_STOCK_MAX ? VORA_STOCK_MAX : *s.num + 1;
}

// Write position := the count, 0 when the stock is full.
void settle(Stock s) { *s.pos = *s.num > kLastPosition ? 0 : *s.num; }

// Needs a write position not past the count, or the first copy length would be negative;
// clampStock ensures this after a load.
void sort(Stock s) {
  const int32_t c = *s.num, w = *s.pos;
  // Position equal to the count means nothing has wrapped, and position 0 means the oldest mail is
  // already entry 0.
  if (w == c || w == 0) return;
  static bmdata rotated[VORA_STOCK_MAX];
  // With count 99 and position 3, entries 3-98 (96 mails) go first and entries 0-2 follow them.
  // The static buffer serves both stocks, so two sorts must not overlap.
  std::memcpy(rotated, s.entries + w, sizeof(bmdata) * (size_t)(c - w));
  std::memcpy(rotated + (c - w), s.entries, sizeof(bmdata) * (size_t)w);
  std::memcpy(s.entries, rotated, sizeof(bmdata) * (size_t)c);
  settle(s);
}

// A stored stock within its ring: count 0-99, write position 0-98 and not past a count below 99.
void clampStock(Stock s) {
  if (*s.num < 0 || *s.num > VORA_STOCK_MAX) {
    kmStateImport().debugPrintf("stock: stored count %d out of range\n", *s.num);
    *s.num = *s.num < 0 ? 0 : VORA_STOCK_MAX;
  }
  // Tested after the count is repaired, because the limit depends on it.
  if (*s.pos < 0 || *s.pos > kLastPosition || (*s.num<VORA_STOCK_MAX&& * s.pos> * s.num)) {
    kmStateImport().debugPrintf("stock: stored write position %d out of range\n", *s.pos);
    settle(s);
  }
  // Covers all 99 entries, not just the counted ones, since kmvoraGetSendStockData hands out
  // entries past the count too.
  for (int32_t i = 0; i < VORA_STOCK_MAX; i++) hobiTerminateBMData(&s.entries[i]);
}

}  // namespace

void* kmvoraGetBrowserData(int32_t* size) {
  *size = (int32_t)sizeof voraBrowser;
  return &voraBrowser;
}

void kmvoraSetBrowserData(const void* data, int32_t size) {
  voraCopySaveBlock(&voraBrowser, (int32_t)sizeof voraBrowser, data, size);
  clampStock(sendStock());
  clampStock(recvStock());
}

void kmvoraClearSendStock() { clear(sendStock()); }
int32_t kmvoraGetSendStockNum() { return voraBrowser.sendNum; }
bmdata* kmvoraGetSendStockTop() { return &voraBrowser.sendStock[voraBrowser.sendCounter]; }
void kmvoraAddSendStock() {
  hobiTerminateBMData(kmvoraGetSendStockTop());
  commit(sendStock());
}
bmdata* kmvoraGetSendStockData(int32_t i) { return (uint32_t)i < VORA_STOCK_MAX ? &voraBrowser.sendStock[i] : nullptr; }
void kmvoraSortSendStock() { sort(sendStock()); }

// The index refers to the sorted order, so a caller that took it from an unsorted ring would
// remove another mail.
void kmvoraDelSendStock(int32_t i) {
  Stock s = sendStock();
  sort(s);
  if (i >= 0 && i < *s.num) {
    // With count 5 and i = 1, entries 2-4 move down by one and entry 4 is then zeroed.
    std::memmove(&s.entries[i], &s.entries[i + 1], sizeof(bmdata) * (size_t)(*s.num - i - 1));
    std::memset(&s.entries[*s.num - 1], 0, sizeof(bmdata));
    *s.num -= 1;
  }
  settle(s);
}

void kmvoraClearRecvStock() { clear(recvStock()); }
int32_t kmvoraGetRecvStockNum() { return voraBrowser.recvNum; }
bmdata* kmvoraGetRecvStockTop() { return &voraBrowser.recvStock[voraBrowser.recvCounter]; }
void kmvoraAddRecvStock() {
  hobiTerminateBMData(kmvoraGetRecvStockTop());
  commit(recvStock());
}

bmdata* kmvoraPopRecvStock() {
  Stock s = recvStock();
  // in ring order the newest mail is entry count - 1 (a full ring that wrapped is rotated first)
  sort(s);
  *s.num -= 1;
  if (*s.num < 0) {
    *s.num = 0;
    return nullptr;
  }
  *s.pos = *s.num;
  // This entry is now also the write position, so the next mail added goes over it.
  return &s.entries[*s.num];
}

// Does not sort, unlike kmvoraPopRecvStock: in a full ring with write position 3 the newest mail
// is entry 2, yet this gives entry 98 until kmvoraSortRecvStock has run.
bmdata* kmvoraGetRecvStockLast() {
  return voraBrowser.recvNum >= 1 ? &voraBrowser.recvStock[voraBrowser.recvNum - 1] : nullptr;
}
void kmvoraSortRecvStock() { sort(recvStock()); }

void kmvoraDelRecvStockUid(const uint8_t* uid) {
  Stock s = recvStock();
  sort(s);
  int32_t kept = 0;
  for (int32_t i = 0; i < *s.num; i++) {
    if (std::memcmp(s.entries[i].uid, uid, HOBI_UID_SIZE) == 0) continue;
    // The kept mails close up in place; kept never passes i, so no unread entry is overwritten and
    // the age order stays.
    if (kept != i) s.entries[kept] = s.entries[i];
    kept++;
  }
  if (kept < *s.num) std::memset(&s.entries[kept], 0, sizeof(bmdata) * (size_t)(*s.num - kept));
  *s.num = kept;
  settle(s);
}

void kmvoraClearBonusJigsawID() { std::memset(voraBrowser.bonusJigsawID, 0, sizeof voraBrowser.bonusJigsawID); }
void kmvoraSetBonusJigsawID(const uint8_t* id) {
  std::memcpy(voraBrowser.bonusJigsawID, id, sizeof voraBrowser.bonusJigsawID);
}
uint8_t* kmvoraGetBonusJigsawID() { return voraBrowser.bonusJigsawID; }
int32_t kmvoraIsBonusJigsawID(const uint8_t* id) {
  return std::memcmp(voraBrowser.bonusJigsawID, id, sizeof voraBrowser.bonusJigsawID) == 0 ? 1 : 0;
}

int32_t kmvoraGetNumbersState() { return 0; }
