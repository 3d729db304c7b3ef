// The browser record, saved whole as the block "vorabrowser": the player's user id, the two bottle
// mail stocks and the id of the downloaded bonus jigsaw.
//
// A stock is a ring of 99 mails: a new mail is written at the write position, which then advances
// (98 wraps to 0), and the count grows to at most 99, so that once full each new mail overwrites the
// oldest. Sorting rotates a stock so that its mails run from the oldest at entry 0 to the newest.
// The send stock holds the letters thrown into the sea until they are uploaded; the receive stock
// the downloaded letters that wait to wash ashore.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/state/hobiBottleMail.h"

enum { VORA_STOCK_MAX = 99 };

struct voraBrowserData {
  uint8_t voraUid[16];  // the player's user id, made at new game
  bmdata sendStock[VORA_STOCK_MAX];
  int32_t sendNum;      // 0-99
  int32_t sendCounter;  // write position 0-98
  bmdata recvStock[VORA_STOCK_MAX];
  int32_t recvNum;
  int32_t recvCounter;
  uint8_t reserved[56];
  uint8_t bonusJigsawID[8];  // 0 = none
};
static_assert(sizeof(voraBrowserData) == 50784, "the browser block is 50784 bytes");
static_assert(offsetof(voraBrowserData, sendStock) == 16 && offsetof(voraBrowserData, sendNum) == 25360 &&
                  offsetof(voraBrowserData, recvStock) == 25368 && offsetof(voraBrowserData, recvNum) == 50712 &&
                  offsetof(voraBrowserData, bonusJigsawID) == 50776,
              "browser block layout");

// Save block "vorabrowser" (50784 bytes). The setter takes the stocks' counts into 0-99 and their
// write positions into 0-98 (and not past a count below 99), and terminates the mails' texts.
void* kmvoraGetBrowserData(int32_t* size);
void kmvoraSetBrowserData(const void* data, int32_t size);

// Send stock.
void kmvoraClearSendStock();
int32_t kmvoraGetSendStockNum();
// The entry at the write position: the caller fills it, then commits with kmvoraAddSendStock.
bmdata* kmvoraGetSendStockTop();
void kmvoraAddSendStock();
// Entry 0-98 (no pointer outside).
bmdata* kmvoraGetSendStockData(int32_t i);
void kmvoraSortSendStock();
// Sorts, then removes entry i (nothing when i is not an entry).
void kmvoraDelSendStock(int32_t i);

// Receive stock.
void kmvoraClearRecvStock();
int32_t kmvoraGetRecvStockNum();
bmdata* kmvoraGetRecvStockTop();
// Commits the top entry (its name and text are terminated within their fields).
void kmvoraAddRecvStock();
// Takes the newest mail out: no pointer when the stock is empty; the entry stays readable until
// overwritten.
bmdata* kmvoraPopRecvStock();
// Entry count - 1 (no pointer for an empty stock).
bmdata* kmvoraGetRecvStockLast();
void kmvoraSortRecvStock();
// Sorts, then removes every mail whose sender carries these 16 bytes of user id.
void kmvoraDelRecvStockUid(const uint8_t* uid);

// The downloaded bonus jigsaw's id, 8 bytes.
void kmvoraClearBonusJigsawID();
void kmvoraSetBonusJigsawID(const uint8_t* id);
uint8_t* kmvoraGetBonusJigsawID();
int32_t kmvoraIsBonusJigsawID(const uint8_t* id);

// The number game's state: always 0.
int32_t kmvoraGetNumbersState();
