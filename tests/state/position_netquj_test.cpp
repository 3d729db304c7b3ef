// The position block as the browser-mode program keeps it: its getter hands back the stored record, so
// the setter's own work shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "StateTestUtil.h"
#include "game/state/tezRoom.h"

namespace {

struct Info {
  int32_t map;
  float x, z;
};

Info RoundTrip(const Info& in) {
  UnalignedBlock block(&in, sizeof in);
  kmtezSetSavePlayerInfo(block.data(), sizeof in);
  int32_t size = 0;
  const void* rec = kmtezGetSavePlayerInfo(&size);
  EXPECT_EQ(size, 12);
  Info out;
  std::memcpy(&out, rec, sizeof out);
  return out;
}

TEST(PositionBlock, RoundTrip) {
  const Info got = RoundTrip({17, 100.5f, 1200.25f});
  EXPECT_EQ(got.map, 17);
  EXPECT_EQ(got.x, 100.5f);
  EXPECT_EQ(got.z, 1200.25f);
}

TEST(PositionBlock, ValuesOutOfRangeAreReplaced) {
  const float start[2] = {13 * 39.2f + 19.6f, 9 * 39.2f + 19.6f};
  struct Case {
    Info in, want;
  } cases[] = {
      {{-1, 50.0f, 50.0f}, {22, start[0], start[1]}},  // a negative map id sends the player to the start
      {{104, 50.0f, 50.0f}, {22, start[0], start[1]}}, {{5, NAN, 50.0f}, {5, start[0], 50.0f}},
      {{5, 50.0f, INFINITY}, {5, 50.0f, start[1]}},    {{5, -3.0f, 5000.0f}, {5, 0.0f, 40 * 39.2f}},
  };
  for (const Case& c : cases) {
    const Info got = RoundTrip(c.in);
    EXPECT_EQ(got.map, c.want.map);
    EXPECT_FLOAT_EQ(got.x, c.want.x);
    EXPECT_FLOAT_EQ(got.z, c.want.z);
  }
}

// A block of another size leaves the new game's start in the record (the game goes on).
TEST(PositionBlock, ABlockOfAnotherSizeGivesTheNewGamesStart) {
  RoundTrip({17, 100.5f, 1200.25f});
  const unsigned char bytes[16] = {5};
  kmtezSetSavePlayerInfo(bytes, sizeof bytes);
  int32_t size = 0;
  Info got;
  std::memcpy(&got, kmtezGetSavePlayerInfo(&size), sizeof got);
  EXPECT_EQ(got.map, 22);
  EXPECT_FLOAT_EQ(got.x, 13 * 39.2f + 19.6f);
  EXPECT_FLOAT_EQ(got.z, 9 * 39.2f + 19.6f);
}

}  // namespace
