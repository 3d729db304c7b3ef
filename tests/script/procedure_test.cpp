// Game procedure commands with a seeded generator: Kurere's return chance and its accumulated rank,
// Sarao's rank by the personal fortune, the stamp merchant's prize ladder, the stamps a script adds up
// to the cap, the item message, the crossword cell of a position and the hair salon's visit counts.
#include <gtest/gtest.h>

#include <string>

#include "ScriptFixture.h"
#include "common/Sjis.h"
#include "game/script/scpCommands.h"
#include "game/script/scpFeatures.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraFortuneData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "gxo/gxo3d/Gxo3DSprite.h"

namespace {

using quj_test::Sjis;

class Procedure : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    kmvoraClearEventFlagData();
  }
  static void Fortune(int32_t kind, int32_t value) {
    kmwemSetPlayerBaseFortune(kind, value);
    kmwemSetPlayerAddFortune(kind, 0);
    kmwemMakePlayerFortune();
    ASSERT_EQ(kmwemGetPlayerFortune(kind), value);
  }
};

int32_t FindItem(int32_t code) {
  for (int32_t id = 0; id < 289; id++)
    if (kmwemGetItemDataCode(id) == code) return id;
  return -1;
}
int32_t Code(int32_t digits) {
  return int32_t(uint32_t('i') << 24 | uint32_t('0' + digits / 100) << 16 | uint32_t('0' + digits / 10 % 10) << 8 |
                 uint32_t('0' + digits % 10));
}

TEST_F(Procedure, KurereReturnsByTheAccumulatedRankAndTheLoveFortune) {
  voraScript.kurere_A = 2;
  Fortune(1, 0);
  // s = 0 and love 0: a draw of 0 is not greater than 0, so an item comes back
  voraScript.iRank = 0;
  Fake().random = 0;
  scpKurereItemProc(0);
  EXPECT_EQ(voraScript.work_flag, 1);
  EXPECT_EQ(kmwemGetItemDataRank(voraScript.iItemID), 2);  // love in -30..29, draw 0: rank 2
  EXPECT_EQ(kmwemCheckItemDataFlag(voraScript.iItemID, 16), 1);
  EXPECT_EQ(voraScript.work_item, voraScript.iItemID);
  EXPECT_EQ(voraScript.work_num, 1);
  // failed attempts accumulate the thrown ranks; a success clears them
  Fake().random = 50;
  voraScript.iRank = 3;
  scpKurereItemProc(0);
  EXPECT_EQ(voraScript.work_flag, 0);
  EXPECT_EQ(kmvoraGetEventFlag16(4), 3);
  voraScript.iRank = 4;
  scpKurereItemProc(0);
  EXPECT_EQ(kmvoraGetEventFlag16(4), 7);
  Fake().random = 7;  // 7 is not greater than 7
  voraScript.iRank = 0;
  scpKurereItemProc(0);
  EXPECT_EQ(voraScript.work_flag, 1);
  EXPECT_EQ(kmvoraGetEventFlag16(4), 0);
  // the love fortune weighs in: love 100 with kurere_A 2 adds 20
  Fortune(1, 100);
  Fake().random = 20;
  scpKurereItemProc(0);
  EXPECT_EQ(voraScript.work_flag, 1);
  EXPECT_EQ(kmwemGetItemDataRank(voraScript.iItemID), 3);  // love >= 30, draw 20 % 10 = 0: rank 3
}

TEST_F(Procedure, SaraoTargetsTheRankOfThePersonalFortuneLevel) {
  struct Case {
    int32_t fortune, rank, target;
  };
  // levels: -100..-66 0, -65..-26 1, -25..25 2, 26..65 3, 66.. 4
  const Case cases[] = {{100, 9, 9}, {100, 3, 5}, {-100, 1, 0}, {0, 4, 4}, {-40, 4, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fortune);
    Fortune(5, c.fortune);
    int32_t item = -1;
    for (int32_t id = 0; id < 289 && item < 0; id++)
      if (kmwemGetItemDataRank(id) == c.rank) item = id;
    ASSERT_GE(item, 0);
    voraScript.iItemID = item;
    Fake().random = 0;
    scpSaraoItemProc(0);
    EXPECT_EQ(voraScript.iRank, c.rank);
    const int32_t got = voraScript.iItemID;
    if (got != item || kmwemCheckItemDataFlag(got, 8)) {
      EXPECT_EQ(kmwemGetItemDataRank(got), c.target);
    }
    EXPECT_EQ(voraScript.work_num, 1);
  }
}

TEST_F(Procedure, StampPrizeLadder) {
  // 100 points at rank 0: one prize a call, rank 0's then rank 1's
  kmvoraSetEventFlag16(QX_EVENT_FLAG_INT16_HIYOPY_ITEM, 0);
  voraScript.work_common = 100;
  scpHiyopyProc(0);
  EXPECT_EQ(voraScript.work_flag, 1);
  EXPECT_EQ(kmwemGetItemDataCode(voraScript.iItemID), Code(120));
  EXPECT_EQ(kmvoraGetEventFlag16(QX_EVENT_FLAG_INT16_HIYOPY_ITEM), 1);
  scpHiyopyProc(0);
  EXPECT_EQ(kmwemGetItemDataCode(voraScript.iItemID), Code(130));
  EXPECT_EQ(kmvoraGetEventFlag16(QX_EVENT_FLAG_INT16_HIYOPY_ITEM), 2);
  scpHiyopyProc(0);  // rank 2 needs 50: i290
  scpHiyopyProc(0);  // rank 3 needs 65: i115
  scpHiyopyProc(0);  // rank 4 needs 75: i275
  scpHiyopyProc(0);  // rank 5 needs 90: i248
  EXPECT_EQ(kmvoraGetEventFlag16(QX_EVENT_FLAG_INT16_HIYOPY_ITEM), 6);
  scpHiyopyProc(0);  // rank 6 needs 105: nothing
  EXPECT_EQ(voraScript.work_flag, 0);
  EXPECT_EQ(kmvoraGetEventFlag16(QX_EVENT_FLAG_INT16_HIYOPY_ITEM), 6);
  // 1000 points at rank 24: the last prize, then nothing more
  kmvoraSetEventFlag16(QX_EVENT_FLAG_INT16_HIYOPY_ITEM, 24);
  voraScript.work_common = 1000;
  scpHiyopyProc(0);
  EXPECT_EQ(voraScript.iItemID, FindItem(Code(306)));
  EXPECT_EQ(kmvoraGetEventFlag16(QX_EVENT_FLAG_INT16_HIYOPY_ITEM), 25);
  voraScript.iItemID = -1;
  scpHiyopyProc(0);
  EXPECT_EQ(voraScript.work_flag, 0);
  EXPECT_EQ(voraScript.iItemID, -1);
}

// The stamp wait adds the script's stamps to the player's total, which stops at 99,999.
TEST_F(Procedure, TheStampWaitAddsTheStampsUpToTheCap) {
  AddScript("pakon", "StampIn 20\nStamp\nStampWait\nExit\n");
  Disc();
  struct Case {
    int32_t held, want;
  } cases[] = {{0, 20}, {100, 120}, {99979, 99999}, {99990, 99999}, {99999, 99999}};
  for (const Case& c : cases) {
    kmwemSetPlayerStamp(c.held);
    Start(1);
    for (int i = 0; i < 10 && Running(); i++) Frames(1);
    EXPECT_FALSE(Running()) << c.held;
    EXPECT_EQ(voraScript.work_stamp, 20) << c.held;
    EXPECT_EQ(kmwemGetPlayerStamp(), c.want) << c.held;
    kmStatusFlags &= ~KM_STATUS_EVENT;
  }
}

TEST_F(Procedure, ItemMessages) {
  voraScript.iItemID = 16;
  EXPECT_EQ(voraItemGetMessage(0), Sjis("ジグソーパズルの<n>ピースを手に入れた"));
  EXPECT_EQ(voraItemGetMessage(1), Sjis("持ち物がいっぱいです"));
  EXPECT_EQ(voraItemGetMessage(2), Sjis("<ITEM>を置きました"));
  // a lucky item names the fortunes it raises, in kind order
  const char* names[6] = {"総合運", "恋愛運", "健康運", "仕事運", "金銭運", "対人運"};
  int32_t lucky = -1;
  for (int32_t id = 0; id < 289 && lucky < 0; id++)
    if (kmwemGetItemDataCategory(id) == 6) lucky = id;
  ASSERT_GE(lucky, 0);
  voraScript.iItemID = lucky;
  std::string expected = "<ITEM>を手に入れた<n>";
  bool first = true;
  for (int32_t k = 0; k < 6; k++) {
    if (kmwemGetItemDataFortunePoint(lucky, k) == 0) continue;
    expected += std::string(first ? "" : "、") + names[k];
    first = false;
  }
  EXPECT_EQ(voraItemGetMessage(0), Sjis(expected + "が上がりそうだ"));
}

TEST_F(Procedure, CrosswordCellOfAPosition) {
  // map 64 at grid cell (20, 5): x 2 + 9, y 2 + 9
  kmwemSetPlayerMapID(64);
  const K5WVector pos = {20 * 39.2f + 19.6f, 0, 5 * 39.2f + 19.6f, 1};
  int32_t x = -1, y = -1;
  voraGetCrossCell(&pos, &x, &y);
  EXPECT_EQ(x, 11);
  EXPECT_EQ(y, 11);
  kmwemSetPlayerMapID(31);
  voraGetCrossCell(&pos, &x, &y);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 2);
}

TEST_F(Procedure, EveryHairSalonVisitIsCountedTwice) {
  // the play record's count (which notes the diary milestones) and the script's 16-bit flag 9
  const int32_t before = kmwemIncHairStyleCount();
  kmvoraSetEventFlag16(9, 4);
  voraScript.iItemModelID = 560;
  for (int32_t i = 0; i < 3; i++) EXPECT_EQ(scpHairChange(7), 8);
  EXPECT_EQ(kmvoraGetEventFlag16(9), 7);
  EXPECT_EQ(kmwemIncHairStyleCount(), before + 4);
}

TEST_F(Procedure, TheSkeletonBossNamesTheNicknamesAndTheCardsFlyOff) {
  Gxo3DClearSprites();
  // three categories obtained: 2, 7 and 30
  const int32_t obtained[3] = {2, 7, 30};
  const char* names[3] = {"Ace", "Bolt", "Comet"};
  for (int32_t i = 0; i < 3; i++) {
    kmvoraSetSkulFlag(obtained[i]);
    kmvoraSetAdanaName(obtained[i], names[i]);
    kmvoraSetAdanaIdx(obtained[i], int8_t(i));
  }
  table.charaGetBoneMidPos = [](int32_t, int32_t, int32_t, K5WVector* out) { *out = K5WVector{100, -40, 50, 1}; };
  table.charaSetTalkAnim = [](int32_t, uint8_t) {};
  AddScript("pakon", "GKBossProc 0\nGKBossProc 1\nGKBossProc 1\nGKBossProc 1\nGKBossProc 2\nGKBossProc 2\nExit\n");
  Disc();
  Start(1);
  // one card a category, lit, in front of the boss's mouth
  ASSERT_EQ(voraScript.iGKCount, 3);
  for (int32_t i = 0; i < 3; i++) {
    const GXO3DSPRITE* card = Gxo3DGetSprite(voraScript.iGKSprite[i]);
    EXPECT_EQ(card->used, 1);
    EXPECT_EQ(card->lit, 1);
    EXPECT_FLOAT_EQ(card->pos.y, -45);
    EXPECT_FLOAT_EQ(card->pos.z, 55);
    EXPECT_FLOAT_EQ(card->scale.x, 16);
  }
  // three lines, the first with the opening words, the last closing the list
  Frames(2);
  ASSERT_EQ(Fake().messages.size(), 3u);
  EXPECT_EQ(Fake().messages[0], Sjis("うぬぬ、ワシが見たところ、<n>おぬしは「Ace」で、"));
  EXPECT_EQ(Fake().messages[1], Sjis("「Bolt」で、"));
  EXPECT_EQ(Fake().messages[2], Sjis("「Comet」じゃな。"));
  EXPECT_EQ(voraScript.work_common, 50);
  // the first card flies right (a random 0): 31 frames of moves, then it is hidden
  Fake().random = 0;
  const int32_t first = voraScript.iGKSprite[0];
  Frames(1);
  EXPECT_EQ(voraScript.iGKPhase, 1);
  Frames(30);
  EXPECT_EQ(voraScript.work_common2, 0);
  EXPECT_EQ(Gxo3DGetSprite(first)->shown, 1);
  Fake().random = 1;  // the second card's side is drawn in the frame the first one ends
  Frames(1);
  EXPECT_EQ(voraScript.work_common2, 1);
  EXPECT_EQ(voraScript.iGKPhase, 2);
  const GXO3DSPRITE* flown = Gxo3DGetSprite(first);
  EXPECT_EQ(flown->shown, 0);
  EXPECT_FLOAT_EQ(flown->pos.x, 100 + 0.3f * (30 * 31 / 2));
  EXPECT_FLOAT_EQ(flown->pos.y, -45 - 2 * 31);
  EXPECT_FLOAT_EQ(flown->scale.x, 16 + 31);
  // the second flies left
  Frames(31);
  EXPECT_EQ(voraScript.work_common2, 2);
  EXPECT_FLOAT_EQ(Gxo3DGetSprite(voraScript.iGKSprite[1])->pos.x, 100 - 0.3f * (30 * 31 / 2));
  EXPECT_FALSE(Running());
}

}  // namespace
