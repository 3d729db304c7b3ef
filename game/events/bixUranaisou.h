// Fortune grass: three spots on the island (maps 30, 47 and 52) grow fortune grass. Each day every
// spot is given one of 400 grass texts not shown before; picking a blade shows the text on the single
// fortune-grass panel and then raises or lowers one of today's fortune values by the record's amount.
// A spot can be picked once a day.
#pragma once

#include <cstdint>

// One grass text record of "data/misctext/uso_data.bin": a chain of records, each a 4-byte size
// (the whole record with this word, a multiple of 4), the fortune kind 0-5, the signed change and a
// NUL-terminated Shift-JIS text, all little-endian.
struct BixUranaisouRecord {
  int32_t kind;
  int32_t change;
  const char* text;
};
// Record n of a file of `size` bytes: false when the chain ends before it, a size word is below 13,
// not a multiple of 4 or runs past the file, the kind is not 0-5, or the text has no NUL in its record.
bool bixUranaisouParseRecord(const void* file, uint32_t size, int32_t n, BixUranaisouRecord* out);

// The windows the grass calls (the fortune-grass panels above the mini events), handed down before
// anything runs: a spot's text for the list, the single panel's open and its state (0 closed).
struct BixGrassPanel {
  void (*setText)(const char* text, int32_t spot);
  void (*openSingle)(const char* text);
  int32_t (*isOpen)();
};
// Kept, not copied; null leaves the grass without a panel (nothing shown, the fortune still changes).
void kmbixSetGrassPanel(const BixGrassPanel* panel);

// Hooks of the host's table.
void bixStartUpUranaisou();
void bixInitUranaisou();
void bixUranaisouProc();
void bixExitUranaisou();

// The daily draw: each spot gets the first text not shown before from a random start, the next spot
// searching from the text taken plus a random step of 1-10; unpicked.
void kmbixUranaisouDayStart();
// Loads the text file unless it is loaded (kept until the next map entry).
void kmbixLoadUranaisouData();
// The text of spot 0-2 when it was picked today, else "".
const char* kmbixGetTextUranaisou(int32_t spot);
// Record n of the loaded file (loading it when needed), or {0, 0, "エラー"} when there is none.
BixUranaisouRecord bixUranaisouGetRecord(int32_t n);
// The fortune kind and the change of the record given to spot 0-2 today.
int32_t bixUranaisouGetKind(int32_t spot);
int32_t bixUranaisouGetValue(int32_t spot);

// The module's states: nothing to pick, waiting for a pick, picking, the panel open, the message open,
// finished.
enum BixUranaisouState : int32_t {
  BIX_URANAISOU_NOTHING = 0,
  BIX_URANAISOU_WAITING = 1,
  BIX_URANAISOU_PICKING = 2,
  BIX_URANAISOU_PANEL = 3,
  BIX_URANAISOU_MESSAGE = 4,
  BIX_URANAISOU_FINISH = 10,
};

// The module's state (tests), the spot on this map (-1 none) and blade i's item object.
int32_t bixUranaisouGetState();
int32_t bixUranaisouGetSpot();
int32_t bixUranaisouGetBlade(int32_t i);
