// The mode change on the sample disc: the black cover of the transition mode for three frames, the
// target requested on the third, and what each kind of change gives back (3D objects, texture
// animations, textures, memory sections), counted before the next mode starts.
#include <gtest/gtest.h>

#include "field/FieldFixture.h"
#include "game/events/bixGuardAngel.h"
#include "game/field/qujChara.h"
#include "game/field/qujModeChange.h"
#include "game/field/qujPlayer.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/gxo3d/Gxo3DTexAnim.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "gxo/kmMain.h"

namespace {

// A change asked for from inside a frame of the field mode, as the game's callers ask for it: the debug
// task (a stand-in that does nothing) carries the request.
int32_t gTarget = -1, gKind = -1;
bool gArmed = false;
void AskInFrame() {
  if (!gArmed) return;
  gArmed = false;
  qujChangeMode(gTarget, gKind);
}

int32_t UsedObjects() {
  int32_t n = 0;
  for (GxoObjID i = 0; i < Gxo3DGetObjPoolSize(); i++) n += Gxo3DIsObjUsed(i) ? 1 : 0;
  return n;
}

int32_t UsedTexAnims() {
  int32_t n = 0;
  for (int32_t i = 0; i < kGxo3DTexAnimMax; i++) n += Gxo3DGetTexAnim(i)->used ? 1 : 0;
  return n;
}

int32_t Blocks(int32_t type, int32_t section) { return GxoGetMemSection(type, section)->usedCount; }

class ModeChange : public FieldFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    saved_ = kmTaskFrameTable[KM_TASK_DEBUG];
    kmTaskFrameTable[KM_TASK_DEBUG] = AskInFrame;
  }
  void TearDown() override {
    kmTaskFrameTable[KM_TASK_DEBUG] = saved_;
    FieldFixture::TearDown();
  }
  // On map 22 with a texture animation, a texture no one keeps and a block in each section a change
  // may empty or must keep.
  void Prepare() {
    EnterField(22, KM_MODE_FIELD);
    const char* names[] = {"grass"};
    anim_ = Gxo3DEntryTexAnim("disc0:/PSP_GAME/USRDIR/data/map/normal/m022/", names, 1, GXO_MEM_SECTION, 6);
    ASSERT_GE(anim_, 0);
    ASSERT_GE(Gxo3DLoadTexture("weather", "disc0:/PSP_GAME/USRDIR/data/2deffect/weather.gim", GXO_MEM_SECTION, 6), 0);
    for (int32_t s : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) ASSERT_NE(GxoMalloc(64, GXO_MEM_SECTION, s), nullptr);
    ASSERT_NE(GxoMalloc(64, GXO_MEM_WORK, 0), nullptr);
    for (int32_t s = 0; s < 14; s++) before_[s] = Blocks(GXO_MEM_SECTION, s);
  }
  // Asks for the change in the next frame; returns the modes of the frames that follow, up to the one
  // that entered the target (at most 8 frames).
  std::vector<int32_t> Change(int32_t target, int32_t kind) {
    gTarget = target;
    gKind = kind;
    gArmed = true;
    kmFrameLoopOnce();
    std::vector<int32_t> modes;
    for (int i = 0; i < 8; i++) {
      kmFrameLoopOnce();
      modes.push_back(GxoGetMode());
      if (modes.size() == 1) coverSprites_ = Gxo2DCountSprites();
      if (GxoGetMode() == KM_MODE_CHANGE && qujModeChangeGetTarget() == -1) break;
    }
    return modes;
  }
  void ExpectFullRelease(int32_t kind);
  GxoTaskFunc saved_ = nullptr;
  int32_t anim_ = -1;
  int32_t coverSprites_ = -1;  // sprites in the first frame of the transition mode
  int32_t before_[14] = {};
};

TEST_F(ModeChange, KeepingThePlayerReleasesTheRestOfTheSceneOnTheThirdFrame) {
  Prepare();
  const qujPlayerState* p = qujPlayerGetState();
  ASSERT_TRUE(p->loaded);
  const qujCharaID body = p->body, head = p->head;
  const std::vector<int32_t> modes = Change(KM_MODE_FIELD, QUJ_MODE_CHANGE_KEEP_PLAYER);
  // three frames of the transition mode; the target is asked for in the third, never earlier
  ASSERT_EQ(modes, (std::vector<int32_t>{KM_MODE_CHANGE, KM_MODE_CHANGE, KM_MODE_CHANGE}));
  EXPECT_EQ(qujModeChangeGetKind(), -1);
  // the cover is the only sprite of the transition mode
  EXPECT_EQ(coverSprites_, 1);
  // what is left before the field starts again: the player's four character models (no glasses) and
  // the guardian angel's figure, which is kept with them
  EXPECT_EQ(UsedObjects(), 5);
  EXPECT_TRUE(qujCharaIsUsed(kmbixGetGuardAngelSlot()));
  EXPECT_EQ(p->body, body);
  EXPECT_TRUE(qujCharaIsUsed(body));
  EXPECT_TRUE(qujCharaIsUsed(head));
  EXPECT_GE(qujCharaGetModel(head), 0);
  EXPECT_FALSE(Gxo3DGetTexAnim(anim_)->used);
  EXPECT_EQ(Gxo3DGetTextureID("weather"), -1);
  EXPECT_EQ(Gxo3DGetTextureID("grass"), -1);   // the terrain's texture went with the terrain
  EXPECT_GE(Gxo3DGetTextureID("windows"), 0);  // the windows' pictures stay for the run
  EXPECT_GE(Gxo3DGetTextureID("scope"), 0);
  // sections 3 and 5 (the player's) stay; the mode's sections are empty; 1 and 2 are never emptied
  for (int32_t s : {1, 2, 3, 5}) EXPECT_EQ(Blocks(GXO_MEM_SECTION, s), before_[s]) << s;
  for (int32_t s : {4, 6, 7, 8, 9, 10, 11, 12}) EXPECT_EQ(Blocks(GXO_MEM_SECTION, s), 0) << s;
  EXPECT_EQ(Blocks(GXO_MEM_WORK, 0), 0);
  // the field comes back with the same figure
  kmFrameLoopOnce();
  EXPECT_EQ(GxoGetMode(), KM_MODE_FIELD);
  EXPECT_EQ(qujPlayerGetState()->body, body);
}

// Kinds 0 and 2 release the player's figure and the field's sections too.
void ModeChange::ExpectFullRelease(int32_t kind) {
  {
    Prepare();
    const qujCharaID body = qujPlayerGetState()->body;
    if (kind == QUJ_MODE_CHANGE_RELEASE_PLAYER) qujPlayerClearLoaded();  // how the field asks for it
    const std::vector<int32_t> modes = Change(KM_MODE_FIELD, kind);
    ASSERT_EQ(modes.size(), 3u);
    EXPECT_EQ(UsedObjects(), 0);
    EXPECT_EQ(UsedTexAnims(), 0);
    EXPECT_FALSE(qujPlayerGetState()->loaded);
    EXPECT_EQ(qujPlayerGetState()->body, -1);
    EXPECT_EQ(qujPlayerGetState()->head, -1);
    EXPECT_FALSE(qujCharaIsUsed(body));
    for (int32_t s : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) EXPECT_EQ(Blocks(GXO_MEM_SECTION, s), 0) << s;
    for (int32_t s : {1, 2}) EXPECT_EQ(Blocks(GXO_MEM_SECTION, s), before_[s]) << s;
    EXPECT_EQ(Blocks(GXO_MEM_WORK, 0), 0);
    // the next entry registers the figure again
    kmFrameLoopOnce();
    ASSERT_EQ(GxoGetMode(), KM_MODE_FIELD);
    EXPECT_TRUE(qujPlayerGetState()->loaded);
    EXPECT_GE(qujPlayerGetState()->body, 0);
  }
}

TEST_F(ModeChange, AResetReleasesThePlayerAndTheFieldSections) { ExpectFullRelease(QUJ_MODE_CHANGE_RESET); }

TEST_F(ModeChange, ReleasingThePlayerReleasesAsAReset) { ExpectFullRelease(QUJ_MODE_CHANGE_RELEASE_PLAYER); }

TEST_F(ModeChange, AnUnknownKindChangesTheModeAndReleasesNothing) {
  Prepare();
  const int32_t objects = UsedObjects();
  const std::vector<int32_t> modes = Change(KM_MODE_FIELD_POSE, 7);
  ASSERT_EQ(modes.size(), 3u);
  EXPECT_EQ(UsedObjects(), objects);
  EXPECT_TRUE(Gxo3DGetTexAnim(anim_)->used);
  EXPECT_GE(Gxo3DGetTextureID("weather"), 0);
  // (section 7 belongs to the script, which empties it at every mode's end)
  for (int32_t s : {3, 4, 5, 6, 8, 9, 10, 11}) EXPECT_EQ(Blocks(GXO_MEM_SECTION, s), before_[s]) << s;
  kmFrameLoopOnce();
  EXPECT_EQ(GxoGetMode(), KM_MODE_FIELD_POSE);
}

}  // namespace
