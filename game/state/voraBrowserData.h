// The browser record, saved whole as the block "vorabrowser": the player's user id and the two
// bottle-mail stores (sent and received, 99 mails of 256 bytes each, with their counts and counters).
// The mail records and the stores' operations belong to the bottle-mail modules.
#pragma once

#include <cstddef>
#include <cstdint>

struct voraBrowserData {
  uint8_t uid[16];
  uint8_t sendStock[99][256];
  int32_t sendNum;
  int32_t sendCounter;
  uint8_t recvStock[99][256];
  int32_t recvNum;
  int32_t recvCounter;
  uint8_t reserved[56];
  uint8_t clearedAtNewGame[8];
};
static_assert(sizeof(voraBrowserData) == 50784, "the browser block is 50784 bytes");
static_assert(offsetof(voraBrowserData, sendNum) == 25360 && offsetof(voraBrowserData, recvStock) == 25368 &&
                  offsetof(voraBrowserData, recvNum) == 50712 && offsetof(voraBrowserData, clearedAtNewGame) == 50776,
              "browser block layout");

void* kmvoraGetBrowserData(int32_t* size);
void kmvoraSetBrowserData(const void* data, int32_t size);
