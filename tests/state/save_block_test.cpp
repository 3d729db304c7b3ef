#include "game/state/voraSaveBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/state/voraBrowserData.h"
#include "game/state/voraFortuneData.h"
#include "game/state/voraJigsawData.h"
#include "game/state/voraPsyData.h"

namespace {

struct Block {
  const char* name;
  void* (*get)(int32_t*);
  void (*set)(const void*, int32_t);
  int32_t size;
  // the setter takes counts into their range and terminates texts, so arbitrary bytes come back
  // changed (bytes the record's own getter gave come back unchanged)
  bool checksContent;
};

const Block blocks[] = {
    {"vorafortunedata", kmvoraGetFortuneData, kmvoraSetFortuneData, 17006, false},
    {"vorapsydata", kmvoraGetPsyData, kmvoraSetPsyData, 8296, true},
    {"vorajigsawdata", kmvoraGetJigsawData, kmvoraSetJigsawData, 2760, true},
    {"vorabrowser", kmvoraGetBrowserData, kmvoraSetBrowserData, 50784, true},
    {"voranpc", kmvoraGetNPCData, kmvoraSetNPCData, 7040, false},
};

std::vector<uint8_t> pattern(int32_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (int32_t i = 0; i < n; i++) v[i] = (uint8_t)(i * 31 + seed);
  return v;
}

TEST(voraSaveBlock, EachBlockHasItsSizeAndRoundTrips) {
  for (const Block& b : blocks) {
    SCOPED_TRACE(b.name);
    int32_t size = 0;
    uint8_t* record = (uint8_t*)b.get(&size);
    ASSERT_EQ(size, b.size);
    std::vector<uint8_t> file = pattern(size + 1, 7);
    b.set(file.data() + 1, size);  // at an odd address
    if (!b.checksContent) {
      EXPECT_EQ(std::memcmp(record, file.data() + 1, size), 0);
    }
    EXPECT_EQ(b.get(&size), record);
    // what the getter gives is what a save stores: loaded again, it is the same record
    std::vector<uint8_t> saved(size + 1);
    std::memcpy(saved.data() + 1, record, size);
    std::memset(record, 0, size);
    b.set(saved.data() + 1, size);
    EXPECT_EQ(std::memcmp(record, saved.data() + 1, size), 0);
  }
}

TEST(voraSaveBlock, WrongStoredSizeNeverReadsPastTheStoredBytes) {
  for (const Block& b : blocks) {
    SCOPED_TRACE(b.name);
    int32_t size = 0;
    uint8_t* record = (uint8_t*)b.get(&size);
    // shorter: the stored bytes, then zeros (an exactly sized buffer lets the sanitizers see any over-read)
    std::vector<uint8_t> shorter = pattern(size / 2, 3);
    b.set(shorter.data(), size / 2);
    if (!b.checksContent) {
      EXPECT_EQ(std::memcmp(record, shorter.data(), size / 2), 0);
    }
    for (int32_t i = size / 2; i < size; i++) ASSERT_EQ(record[i], 0) << i;
    // longer: the record's own size is taken
    std::vector<uint8_t> longer = pattern(size + 100, 5);
    b.set(longer.data(), size + 100);
    if (!b.checksContent) {
      EXPECT_EQ(std::memcmp(record, longer.data(), size), 0);
    }
  }
}

TEST(voraSaveBlock, BrowserRecordLayout) {
  int32_t size;
  voraBrowserData* b = (voraBrowserData*)kmvoraGetBrowserData(&size);
  std::memset(b, 0, sizeof *b);
  b->voraUid[0] = 0xab;
  b->sendNum = 5;
  b->recvCounter = 77;
  b->bonusJigsawID[7] = 1;
  const uint8_t* bytes = (const uint8_t*)b;
  EXPECT_EQ(bytes[0], 0xab);
  int32_t v;
  std::memcpy(&v, bytes + 25360, 4);
  EXPECT_EQ(v, 5);
  std::memcpy(&v, bytes + 50716, 4);
  EXPECT_EQ(v, 77);
  EXPECT_EQ(bytes[50783], 1);
}

}  // namespace
