// The residents on the sample disc's map 22, with the real field: registration at map entry, the
// refusal of damaged records, the 16-character bound, the wander machine, the search in front of the
// player (the talk end to end is tests/e2e/resident_e2e_test.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "field/FieldFixture.h"
#include "game/field/qujChara.h"
#include "game/field/qujMap.h"
#include "game/field/qujObject.h"
#include "game/field/qujPlayer.h"
#include "game/script/voraNPC.h"
#include "game/script/voraScript.h"
#include "game/state/qujGrid.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/gxo3d/Gxo3DTexAnim.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "gxo/kmMain.h"
#include "platform/PlatformLog.h"

namespace {

class Residents : public FieldFixture {
 protected:
  void Enter() {
    srand(26);
    EnterAfterTheWipe(22);
  }
  // Lays out today's residents before the entry, so that a test can change the layout.
  static void LayOut() {
    kmvoraClearNPCLayoutTime();
    kmvoraInitNPCDayStart();
  }
  static voraNPCInitData* RecordOf(int32_t kind) {
    for (int32_t i = 0; i < VORA_NPC_RECORDS; i++)
      if (voraNPCGetRecord(i)->chrID == kind) return voraNPCGetRecord(i);
    return nullptr;
  }
  // Penta (kind 314) lives on map 22 for the test, away from the scenes of maps 3 and 5.
  static void PentaOnMap22() {
    LayOut();
    int32_t free = 0;
    while (voraNPCGetRecord(free)->chrID != 0) free++;
    voraNPCInitData& r = *voraNPCGetRecord(free);
    r = voraNPCInitData{};
    r.chrID = 314;
    r.map = 22;
    r.x = 20;
    r.y = 14;
    r.loop = 1;
    r.script = 81;
    r.motion = 1;
  }
  static GXOOBJECT* PentaFigure() {
    const int32_t npc = voraNPCFindKind(314);
    return npc < 0 ? nullptr : Gxo3DGetObject(qujCharaGetModel(voraNPCGetChr(npc)));
  }
};

TEST_F(Residents, MapEntryRegistersTodaysResidents) {
  Enter();
  ASSERT_EQ(voraNPCGetCount(), 4);
  for (int32_t kind : {259, 261, 294, 288}) {
    const int32_t npc = voraNPCFindKind(kind);
    ASSERT_GE(npc, 0) << kind;
    const int32_t slot = voraNPCGetChr(npc);
    EXPECT_EQ(qujCharaGetModelId(slot), kind);
    EXPECT_TRUE(qujCharaIsUsed(slot));
  }
  EXPECT_EQ(voraNPCGetScript(voraNPCFindKind(259)), 6);
  EXPECT_STREQ(voraNPCGetName(voraNPCFindKind(259)), "\x83\x7d\x83\x8a\x83\x41\x83\x93");  // マリアン
  EXPECT_EQ(kmqujGridGetModel(22, 17, 10), 261);  // the cell of her home gets the kind
  // lookups past the list
  EXPECT_EQ(voraNPCGetChr(4), -1);
  EXPECT_EQ(voraNPCGetChr(-1), -1);
  EXPECT_EQ(voraNPCFindKind(314), -1);
}

TEST_F(Residents, DamagedRecordsAndTheSixteenthResident) {
  LayOut();
  RecordOf(261)->script = 200;  // a damaged save: not a script of the 111
  RecordOf(294)->chrID = 1800;  // nor a model
  // twenty more residents on map 22: sixteen characters at most
  int32_t free = 0;
  while (voraNPCGetRecord(free)->chrID != 0) free++;
  for (int32_t i = 0; i < 20; i++) {
    voraNPCInitData& r = *voraNPCGetRecord(free + i);
    r = voraNPCInitData{};
    r.chrID = 259;
    r.map = 22;
    r.x = (uint8_t)(8 + i);
    r.y = 20;
    r.loop = 1;
    r.script = 6;
  }
  Enter();
  EXPECT_EQ(voraNPCFindKind(261), -1);
  EXPECT_EQ(voraNPCFindKind(1800), -1);
  EXPECT_EQ(voraNPCGetCount(), VORA_NPC_MAP_MAX);
}

TEST_F(Residents, TheWanderMachine) {
  Enter();
  const int32_t npc = voraNPCFindKind(294);
  const int32_t slot = voraNPCGetChr(npc);
  std::set<int32_t> seen;
  K5WVector start{};
  qujCharaGetPos(slot, &start);
  for (int i = 0; i < 600; i++) {
    kmFrameLoopOnce();
    seen.insert(voraNPCGetState(npc));
  }
  EXPECT_TRUE(seen.count(1)) << "walks";
  EXPECT_TRUE(seen.count(3)) << "stands";
  K5WVector now{};
  qujCharaGetPos(slot, &now);
  EXPECT_GT(std::fabs(now.x - start.x) + std::fabs(now.z - start.z), 1.0f);

  // An event holds every resident standing, and its counter still.
  kmStatusFlags |= KM_STATUS_EVENT;
  kmFrameLoopOnce();
  for (int32_t n = 0; n < voraNPCGetCount(); n++) voraNPCStopForTalk(n);
  const int32_t counter = voraNPC.chr[npc].counter;
  for (int i = 0; i < 200; i++) kmFrameLoopOnce();
  EXPECT_EQ(voraNPCGetState(npc), 3);
  EXPECT_EQ(voraNPC.chr[npc].counter, counter);
  EXPECT_FALSE(qujCharaIsMoving(slot));
  // The message window's bit stops a walking resident at once.
  kmStatusFlags &= ~KM_STATUS_EVENT;
  voraNPCSetState(npc, 1);
  kmStatusFlags |= KM_STATUS_MSGWIN;
  kmFrameLoopOnce();
  EXPECT_EQ(voraNPCGetState(npc), 3);
  kmStatusFlags &= ~KM_STATUS_MSGWIN;
  // Afterwards it walks again.
  bool walked = false;
  for (int i = 0; i < 600 && !walked; i++) {
    kmFrameLoopOnce();
    walked = voraNPCGetState(npc) == 1;
  }
  EXPECT_TRUE(walked);
  // Run to the player: state 5, then running (6) toward the player.
  voraNPCRunToPlayer(npc);
  kmFrameLoopOnce();
  EXPECT_EQ(voraNPCGetState(npc), 6);
  EXPECT_EQ(voraNPCIsResting(npc), 1);
}

TEST_F(Residents, TheNearestResidentInFrontOfThePlayer) {
  Enter();
  for (int32_t n = 0; n < voraNPCGetCount(); n++) voraNPCSetState(n, 4);  // idle: they stand where put
  const int32_t npc = voraNPCFindKind(259);
  K5WVector p{};
  qujPlayerGetPos(&p);
  const float yaw = qujPlayerGetRotY();
  // a figure turned by yaw faces (-sin yaw, -cos yaw)
  K5WVector ahead = {p.x - 50.0f * std::sin(yaw), p.y, p.z - 50.0f * std::cos(yaw), 1.0f};
  K5WVector behind = {p.x + 50.0f * std::sin(yaw), p.y, p.z + 50.0f * std::cos(yaw), 1.0f};
  K5WVector far = {p.x + 200.0f, p.y, p.z + 200.0f, 1.0f};
  for (int32_t n = 0; n < voraNPCGetCount(); n++) qujCharaSetPos(voraNPCGetChr(n), &far);
  int32_t found, object, item;
  qujCharaSetPos(voraNPCGetChr(npc), &ahead);
  voraNPCFindNearest(&found, &object, &item);
  EXPECT_EQ(found, npc);
  qujCharaSetPos(voraNPCGetChr(npc), &behind);
  voraNPCFindNearest(&found, &object, &item);
  EXPECT_EQ(found, -1);
}

TEST_F(Residents, PentaShowsTheFramesOfHisTextureAnimationOnDaysWithoutEffects) {
  kmwemGetGameTimeOffset()->day += 2;  // the fixture's Saturday becomes a Monday
  kmwemUpdateGameTime();
  PentaOnMap22();
  Enter();
  ASSERT_EQ(voraNPC.weekday, 1);
  const int32_t npc = voraNPCFindKind(314);
  ASSERT_GE(npc, 0);
  EXPECT_EQ(voraNPCGetScript(npc), 82);  // the script after his own on these days
  ASSERT_GE(voraNPC.texAnim, 0);
  const GXOTEXANIM* anim = Gxo3DGetTexAnim(voraNPC.texAnim);
  ASSERT_EQ(anim->count, 3) << "the three frames are read from the script folder";
  GXOOBJECT* figure = PentaFigure();
  ASSERT_NE(figure, nullptr);
  ASSERT_GE(figure->texCount, 1);
  const int32_t own = figure->tex[0];
  EXPECT_EQ(own, Gxo3DGetTextureID("c058_t00"));
  const char* const names[3] = {"c092_t05", "c092_t07", "c092_t08"};
  for (int32_t f : {1, 0, 2}) {
    voraNPCSetTexAnimFrame(f);
    EXPECT_EQ(figure->tex[0], Gxo3DGetTextureID(names[f])) << "frame " << f;
    EXPECT_GE(figure->tex[0], 0);
  }
  voraNPCSetTexAnimFrame(3);  // no such frame: the last one stays
  EXPECT_EQ(figure->tex[0], Gxo3DGetTextureID(names[2]));
}

TEST_F(Residents, PentaHasNoTextureAnimationOnHisEffectDays) {
  PentaOnMap22();  // the fixture's day is a Saturday
  Enter();
  ASSERT_EQ(voraNPC.weekday, 6);
  const int32_t npc = voraNPCFindKind(314);
  ASSERT_GE(npc, 0);
  EXPECT_EQ(voraNPCGetScript(npc), 81);
  EXPECT_EQ(voraNPC.texAnim, -1);
  GXOOBJECT* figure = PentaFigure();
  ASSERT_NE(figure, nullptr);
  const int32_t own = figure->tex[0];
  voraNPCSetTexAnimFrame(1);
  EXPECT_EQ(figure->tex[0], own);
}

// Map 36's event object is put up at map entry unless its event flag is set and a nickname has been
// obtained.
// The player's figure (kind 257) stands hidden with the costume figures of both sexes, each part from
// its sex's folder, hidden; the costume command shows the three of the player's sex turning (motion 44
// looped), then bowing (45 once), and leaves the other sex's hidden.
TEST_F(Residents, TheCostumeFiguresOfBothSexesAndTheCostumeCommand) {
  LayOut();
  int32_t free = 0;
  while (voraNPCGetRecord(free)->chrID != 0) free++;
  voraNPCInitData& r = *voraNPCGetRecord(free);
  r = voraNPCInitData{};
  r.chrID = 257;
  r.map = 22;
  r.x = 20;
  r.y = 14;
  r.loop = 1;
  r.script = 80;
  r.motion = 1;
  for (const int32_t sex : {1, 0}) {
    SCOPED_TRACE(sex);
    ASSERT_EQ(kmwemSetPlayerSex(sex), 1);
    const bool logOn = PlatformLogEnabled();
    PlatformSetLogEnabled(true);
    ::testing::internal::CaptureStderr();
    Enter();
    const std::string log = ::testing::internal::GetCapturedStderr();
    PlatformSetLogEnabled(logOn);
    const int32_t figure = voraNPCFindKind(257);
    ASSERT_GE(figure, 0);
    EXPECT_FALSE(qujCharaIsVisible(voraNPCGetChr(figure)));
    EXPECT_EQ(kmwemGetPlayerSex(), sex) << "the player's sex is left as it was";
    const int32_t models[2][3] = {{574, 514, 544}, {575, 515, 545}};
    for (int32_t s = 0; s < 2; s++)
      for (int32_t part = 0; part < 3; part++) {
        const int32_t slot = voraNPCGetCostume(s, part);
        ASSERT_GE(slot, 0) << s << " " << part;
        EXPECT_EQ(qujCharaGetModelId(slot), models[s][part]);
        EXPECT_FALSE(qujCharaIsVisible(slot));
      }
    // each head from its own sex's folder
    EXPECT_NE(log.find("Regist disc0:/PSP_GAME/USRDIR/data/item/boy/i137/i137.k5r"), std::string::npos) << log;
    EXPECT_NE(log.find("Regist disc0:/PSP_GAME/USRDIR/data/item/girl/i138/i138.k5r"), std::string::npos) << log;

    voraNPCModelChange(0);
    for (int32_t part = 0; part < 3; part++) {
      EXPECT_TRUE(qujCharaIsVisible(voraNPCGetCostume(sex, part)));
      EXPECT_EQ(qujCharaGetMotion(voraNPCGetCostume(sex, part)), 44);
      EXPECT_FALSE(qujCharaIsVisible(voraNPCGetCostume(1 - sex, part)));
    }
    for (int i = 0; i < 80; i++) kmFrameLoopOnce();  // past the turn's two seconds
    EXPECT_EQ(qujCharaGetMotion(voraNPCGetCostume(sex, 0)), 44);
    EXPECT_TRUE(qujCharaIsMotionPlaying(voraNPCGetCostume(sex, 0))) << "the turn loops";
    voraNPCModelChange(1);
    EXPECT_EQ(qujCharaGetMotion(voraNPCGetCostume(sex, 0)), 45);
    EXPECT_TRUE(qujCharaIsMotionPlaying(voraNPCGetCostume(sex, 0)));
    for (int i = 0; i < 200 && qujCharaIsMotionPlaying(voraNPCGetCostume(sex, 0)); i++) kmFrameLoopOnce();
    EXPECT_FALSE(qujCharaIsMotionPlaying(voraNPCGetCostume(sex, 0))) << "the bow plays once";
    EXPECT_FALSE(qujCharaIsVisible(voraNPCGetCostume(1 - sex, 0)));
  }
}

TEST_F(Residents, TheEventObjectOfMap36) {
  Enter();
  auto events = [] {
    int32_t n = 0;
    for (qujObjectID i = 0; i < QUJ_OBJECT_MAX; i++) n += qujObjectIsUsed(i) && qujObjectGetModelId(i) == 1681;
    return n;
  };
  EXPECT_EQ(events(), 0) << "not on map 22";
  kmwemSetPlayerMapID(36);
  const struct {
    bool flag, nickname;
    int32_t added;
  } kCases[] = {{false, false, 1}, {true, false, 1}, {false, true, 1}, {true, true, 0}};
  for (const auto& c : kCases) {
    kmvoraSetEventFlagValue(28, c.flag ? 1 : 0);
    if (c.nickname)
      kmvoraSetSkulFlag(3);
    else
      kmvoraClearSkulFlag(3);
    ASSERT_EQ(kmvoraGetAdanaNum() > 0, c.nickname);
    const int32_t before = events();
    voraInitNPC();
    EXPECT_EQ(events() - before, c.added) << "flag " << c.flag << " nickname " << c.nickname;
  }
}

}  // namespace
