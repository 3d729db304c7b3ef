// A circle press on the cell of an item: the built-in item script runs (check, pick-up) and the item
// is in the inventory; a press on an empty cell starts nothing.
#include <gtest/gtest.h>

#include "ScriptFixture.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"

namespace {

using Interaction = ScriptFixture;

int32_t deleted = -1;

VoraWorld ItemOnCell() {
  VoraWorld w = FakeTable();
  w.playerGetGridPos = [](int32_t* out) { out[0] = 13, out[1] = 11; };
  w.itemObjectFindAtCell = [](int32_t x, int32_t z) { return x == 13 && z == 11 ? 3 : -1; };
  w.itemObjectGetModelId = [](int32_t slot) { return slot == 3 ? 438 : -1; };
  w.itemObjectIsVisible = [](int32_t slot) { return uint8_t(slot == 3 ? 1 : 0); };
  w.itemObjectDeleteOrder = [](int32_t slot) { deleted = slot; };
  return w;
}

TEST_F(Interaction, CircleOnAnItemRunsTheItemScript) {
  Disc();
  static VoraWorld world;
  world = ItemOnCell();
  voraSetWorld(&world);
  kmwemSetPlayerMapID(22);
  const int32_t item = kmwemConvIDModel2ItemData(438);
  ASSERT_GE(item, 0);
  const int32_t before = kmwemCountPlayerItem(item);
  deleted = -1;
  Fake().pressed[0] = 0x200;
  Frames(1);
  ASSERT_TRUE(Running());
  EXPECT_EQ(voraScript.iItemObjectID, 3);
  EXPECT_EQ(voraScript.work_item, item);
  EXPECT_EQ(voraGetScriptCount(), 520);
  int frames = 0;
  while (Running() && frames < 300) {
    Frames(1);
    frames++;
  }
  EXPECT_FALSE(Running());
  EXPECT_EQ(kmwemCountPlayerItem(item), before + 1);
  EXPECT_EQ(deleted, 3);
  EXPECT_EQ(kmStatusFlags & KM_STATUS_EVENT, 0u);
  // a circle press on an empty cell starts nothing
  world.itemObjectFindAtCell = [](int32_t, int32_t) { return -1; };
  Fake().pressed[0] = 0x200;
  Frames(1);
  EXPECT_FALSE(Running());
}

}  // namespace
