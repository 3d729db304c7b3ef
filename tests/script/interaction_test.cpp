// A circle press on the cell of an item: the built-in item script runs (check, pick-up) and the item
// is in the inventory; a press on an empty cell starts nothing. A press facing a resident makes the
// two residents after it in the map's list its companions, none past the list's end.
#include <gtest/gtest.h>

#include "ScriptFixture.h"
#include "game/field/qujFieldItem.h"
#include "game/field/qujPad.h"
#include "game/hobi/hobiDialog.h"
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
    // the item script's dialog: the window task steps it, cross closes it
    qujPadState.pressed[0] = QUJ_PAD_CROSS;
    hobiDialogUpdate();
    qujPadState.pressed[0] = 0;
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

// The put check of an item the inventory cannot take: the item object on a free cell becomes a field
// item of the player's map (its record shows that item object); a second put moves the record; no free
// cell gives -1 and no record.
TEST_F(Interaction, ThePutCheckKeepsTheItemObjectAsAFieldItem) {
  AddScript("pakon", "ItemPutCheck\nExit\n");
  Disc();
  static VoraWorld world;
  static int32_t freeX = -1;
  world = FakeTable();
  world.playerFindPutCell = [](int32_t* x, int32_t* z) {
    *x = freeX, *z = 6;
    return freeX >= 0 ? 1 : 0;
  };
  voraSetWorld(&world);
  qujFieldItemStartUp();
  struct Case {
    int32_t freeX, flag, cellX;
  } cases[] = {{4, 0, 4}, {5, 0, 5}, {-1, -1, 5}};
  for (const Case& c : cases) {
    freeX = c.freeX;
    voraScript.iItemObjectID = 7;
    voraScript.iItemModelID = 438;
    Start(1);
    EXPECT_FALSE(Running());
    EXPECT_EQ(voraScript.work_flag, c.flag) << c.freeX;
    ASSERT_EQ(qujGetFieldItemCount(), 1) << c.freeX;
    const QUJFIELDITEM* r = qujGetFieldItem(0);
    EXPECT_EQ(r->itemObject, 7);
    EXPECT_EQ(r->map, 3);
    EXPECT_EQ(r->cellX, c.cellX);
    EXPECT_EQ(r->cellZ, 6);
    EXPECT_EQ(r->model, 438);
  }
  qujFieldItemStartUp();
}

// Five residents on the map; the one in front is chosen by the test. Resident n stands in character
// slot 10 + n.
int32_t front = -1;
constexpr int32_t kResidents = 5;

VoraWorld ResidentInFront() {
  VoraWorld w = FakeTable();
  w.npcCount = []() { return kResidents; };
  w.npcFindNearest = [](int32_t* npc, int32_t* object, int32_t* item) { *npc = front, *object = -1, *item = -1; };
  w.npcGetCharaSlot = [](int32_t npc) { return npc >= 0 && npc < kResidents ? 10 + npc : -1; };
  w.charaGetModelId = [](int32_t slot) { return slot >= 10 && slot < 10 + kResidents ? 264 : -1; };
  w.npcGetScript = [](int32_t) { return 1; };
  w.npcStopForTalk = [](int32_t) {};
  return w;
}

TEST_F(Interaction, TheCompanionsAreTheNextTwoResidentsOfTheList) {
  AddScript("pakon", "Exit\n");
  Disc();
  static VoraWorld world;
  world = ResidentInFront();
  voraSetWorld(&world);
  kmwemSetPlayerMapID(22);
  struct Case {
    int32_t npc, second, third;
  } cases[] = {{0, 1, 2}, {2, 3, 4}, {3, 4, -1}, {4, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.npc);
    front = c.npc;
    Fake().pressed[0] = 0x200;
    Frames(1);
    EXPECT_EQ(voraScript.iNPCID, c.npc);
    EXPECT_EQ(voraScript.iNPCChrID, 10 + c.npc);
    EXPECT_EQ(voraScript.iNPC2ID, c.second);
    EXPECT_EQ(voraScript.iNPC2ChrID, c.second < 0 ? -1 : 10 + c.second);
    EXPECT_EQ(voraScript.iNPC3ID, c.third);
    EXPECT_EQ(voraScript.iNPC3ChrID, c.third < 0 ? -1 : 10 + c.third);
    EXPECT_EQ(voraScript.iNPC3ModelID, c.third < 0 ? -1 : 264);
    for (int i = 0; i < 10 && Running(); i++) Frames(1);
    ASSERT_FALSE(Running());
    kmStatusFlags &= ~KM_STATUS_EVENT;
  }
}

}  // namespace
