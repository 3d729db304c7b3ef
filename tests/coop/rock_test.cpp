// The co-op island's rocks in one process: the owner's placement, the break by the hits of every
// record, and each hitter's share of the reward.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "game/coop/bixLanLink.h"
#include "game/coop/bixLanRock.h"

namespace {

class CoopRock : public ::testing::Test {
 protected:
  void SetUp() override {
    bixLanUseModule(&module_);
    module_.ownSlot = 0;
  }
  void TearDown() override { bixLanUseModule(nullptr); }
  void Members(int n) {
    for (int s = 0; s < BIX_LAN_PEERS; s++) module_.peers[s].state = s < n ? BIX_PEER_IN_ROOM : BIX_PEER_FREE;
  }
  bixLanModule module_{};
};

TEST_F(CoopRock, EachHitterGetsItsShareInWholeTensAndAtLeastTen) {
  struct Case {
    int32_t reward, hits, strength, share;
  } cases[] = {
      {1000, 30, 60, 500},                    // half the hits, half the reward
      {1000, 60, 60, 1000}, {127, 2, 3, 80},  // 84 down to a multiple of 10
      {10, 1, 5, 10},                         // 2 raised to 10
      {50, 1, 15, 10},                        // 3 raised to 10
      {500, 7, 30, 110},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bixLanRockShare(c.reward, c.hits, c.strength), c.share) << c.reward << " " << c.hits << "/" << c.strength;
}

TEST_F(CoopRock, TheOwnerPlacesOneRockPerMemberByTheAreaWeights) {
  const int16_t strength[5] = {3, 5, 15, 30, 60};
  const int32_t base[5] = {10, 50, 100, 500, 1000};
  const int32_t percent[6] = {100, 100, 120, 150, 180, 200};
  for (int members = 2; members <= 5; members++) {
    Members(members);
    for (unsigned seed = 1; seed <= 200; seed++) {
      std::srand(seed);
      bixLanPlaceRocks();
      const PeerInfo& e = module_.peers[0];
      int rocks = 0;
      for (int a = 0; a < BIX_LAN_AREAS; a++) {
        const int16_t kind = e.rockKind[a];
        if (kind < 0) continue;
        rocks++;
        ASSERT_NE(a, 4) << "area 4 never has a rock";
        ASSERT_LE(kind, 4);
        if (a == 0 || a == 2 || a == 5 || a == 6) {
          ASSERT_NE(kind, 0) << "weight 0";
        }
        EXPECT_EQ(e.rockStrength[a], strength[kind]);
        const int32_t low = base[kind] * percent[members] * 70 / 10000,
                      high = base[kind] * percent[members] * 150 / 10000;
        EXPECT_GE(e.rockReward[a], low < 10 ? 10 : low);
        EXPECT_LE(e.rockReward[a], high < 10 ? 10 : high);
      }
      EXPECT_LE(rocks, members);
      EXPECT_GE(rocks, members - 1) << "nine probes nearly always find a free area";
    }
  }
}

TEST_F(CoopRock, ARockBreaksWhenTheHitsOfEveryRecordReachItsStrength) {
  Members(3);
  bixLanClearRocks();
  module_.peers[0].rockKind[2] = 1;
  module_.peers[0].rockStrength[2] = 5;
  module_.players[0].hits[2] = 2;
  module_.players[1].hits[2] = 2;
  EXPECT_EQ(bixLanIsRockBroken(2), 0);
  module_.players[2].hits[2] = 1;
  EXPECT_EQ(bixLanIsRockBroken(2), 1);
  // One record that saw it broken is enough, whatever the hits.
  module_.peers[0].rockKind[7] = 4;
  module_.peers[0].rockStrength[7] = 60;
  EXPECT_EQ(bixLanIsRockBroken(7), 0);
  module_.players[1].broken[7] = 1;
  EXPECT_EQ(bixLanIsRockBroken(7), 1);
  // A cleared table has no rock to break.
  bixLanClearRocks();
  EXPECT_EQ(bixLanIsRockBroken(2), 0);
  EXPECT_EQ(module_.players[1].broken[7], 0);
}

}  // namespace
