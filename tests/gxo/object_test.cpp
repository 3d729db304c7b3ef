// 3D objects: creation from model, motion and collision files and its failures, the pool's limit and
// the frames a released object waits, the caches' load rules (owned, in place, the copy out of group
// 4, motion lengths), motions blended over their frames, looping and stopping, node alpha and
// visibility as the draws show them, the drawing order, texture swaps, and the ground queries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ObjectsTestUtil.h"
#include "gxo/gxo3d/Gxo3DCache.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "k5w/K5WBind.h"
#include "k5w/K5WMotionEval.h"

namespace {

using namespace layers_test;
using namespace objects_test;

// Ground of one node over two collision groups named after nodes: a floor at y 0 over x, z 0-100, and
// a raised platform at y -20 over x, z 40-60 (in the group of the second node, placed 0 by it).
const char* const kTwoFloors =
    "node ground -\n"
    "node deck ground\n"
    "material m lighting 1\n"
    "mesh floor ground normal float\n"
    "use m\n"
    "box 0 0 0 100 1 100\n";
const char* const kTwoFloorsCollision =
    "group ground\n"
    "group deck\n"
    "part floor\n"
    "mesh group ground\n"
    "v 0 0 0\nv 100 0 0\nv 100 0 100\nv 0 0 100\n"
    "f 0 1 2\nf 0 2 3\n"
    "part deck\n"
    "mesh group deck\n"
    "v 40 -20 40\nv 60 -20 40\nv 60 -20 60\nv 40 -20 60\n"
    "f 0 1 2\nf 0 2 3\n";
// A ramp rising 10 units over 20 along x (a slope of atan(0.5)).
const char* const kRampCollision =
    "group ground\n"
    "part ramp\n"
    "mesh group ground\n"
    "v 0 0 0\nv 20 -10 0\nv 20 -10 20\nv 0 0 20\n"
    "f 0 1 2\nf 0 2 3\n";

class ObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = &StartProgram();
    kmFrameLoopOnce();  // enters the start mode
  }
  void Frames(int n) {
    for (int i = 0; i < n; i++) kmFrameLoopOnce();
  }
  std::string Test(const char* name) { return std::string(kTestDir) + name; }
  GeDrawLog* log_ = nullptr;
};

const K5WVector kOrigin = {0, 0, 0, 1};

// The box and its texture, served from kTestDir.
std::vector<ArchiveEntry> BoxFiles() {
  return {{"box.k5r", ModelFile(kTestBox)}, {"wood.gim", SolidGim(8, 8, 0xff3080c0)}};
}

TEST_F(ObjectTest, CreationFromModelMotionAndCollisionFiles) {
  const GxoObjID id = Place("figure.k5r", 7, kOrigin);
  ASSERT_GE(id, 0);
  GXOOBJECT* o = Gxo3DGetObject(id);
  EXPECT_EQ(o->userId, 7);
  EXPECT_EQ(Gxo3DGetObjNodeCount(id), 8);
  EXPECT_EQ(Gxo3DGetObjMotionNum(id), 2);
  EXPECT_FLOAT_EQ(Gxo3DGetObjMotionEnd(id, 0), 1.0f) << "the walk lasts one second";
  EXPECT_EQ(Gxo3DGetObjMotionEnd(id, 2), 0.0f);
  // every track of the first motion names the node it moves
  ASSERT_NE(o->nodeMap, nullptr);
  ASSERT_EQ(o->nodeMap[0], 5);
  EXPECT_EQ(o->nodeMap[1], Gxo3DFindObjNode(id, "hips"));
  EXPECT_EQ(o->nodeMap[5], Gxo3DFindObjNode(id, "rightarm"));
  // the model's texture name became a texture of the table, bound to its layer at the next frame
  ASSERT_EQ(o->texCount, 1);
  EXPECT_STREQ(Gxo3DGetTextureKey(o->modelTex[0]), "cloth");
  kmFrameLoopOnce();
  K5WChunk* material = K5WModel__FindMaterial(&Gxo3DGetObjModel(id)->root, "cloth");
  ASSERT_NE(material, nullptr);
  int32_t bound = -1;
  std::memcpy(&bound, K5WMaterial__GetLayer(material, 0)->data.get() + kK5WLayerTextureIdAt, 4);
  EXPECT_EQ(bound, o->modelTex[0]);

  const GxoObjID hill = Place("hill.k5r", 8, kOrigin);
  EXPECT_EQ(Gxo3DGetObjCollision(hill), nullptr);
  ASSERT_EQ(Gxo3DLoadObjCollision(hill, (std::string(kModelDir) + "hill.k5c").c_str(), GXO_MEM_SECTION, 0), 0);
  ASSERT_NE(Gxo3DGetObjCollision(hill), nullptr);
  EXPECT_EQ(Gxo3DGetObject(hill)->groupMap[0], Gxo3DFindObjNode(hill, "hill"));

  // failures take nothing
  GxoResCache* models = Gxo3DGetModelCache();
  const int32_t items = models->count, refs = models->refTotal, textures = Gxo3DGetTextureRefTotal();
  EXPECT_EQ(Gxo3DCreateObject("none.k5r", kModelDir, 9, GXO_MEM_SECTION, 0), -1);
  Serve({{"junk.k5r", std::vector<uint8_t>(256, 0x5A)}, {"bad.k5c", std::vector<uint8_t>(128, 0x33)}}, 2);
  EXPECT_EQ(Gxo3DCreateObject("junk.k5r", kTestDir, 9, GXO_MEM_SECTION, 0), -1) << "a file that is not a model";
  EXPECT_EQ(models->count, items);
  EXPECT_EQ(models->refTotal, refs);
  EXPECT_EQ(Gxo3DGetTextureRefTotal(), textures);
  EXPECT_EQ(Gxo3DLoadObjCollision(hill, Test("bad.k5c").c_str(), GXO_MEM_SECTION, 0), -1);
  EXPECT_EQ(Gxo3DGetObjCollision(hill), nullptr);
}

TEST_F(ObjectTest, ThePoolHoldsItsLimitAndAReleasedObjectWaitsTwoFrames) {
  Serve(BoxFiles(), 2);
  std::vector<GxoObjID> ids;
  for (int i = 0; i < kGxoObjMax; i++) ids.push_back(Gxo3DCreateObject("box.k5r", kTestDir, 1, GXO_MEM_SECTION, 0));
  for (int i = 0; i < kGxoObjMax; i++) ASSERT_EQ(ids[size_t(i)], i);
  GxoResCache* models = Gxo3DGetModelCache();
  EXPECT_EQ(models->count, 1) << "objects of one user key share their model";
  const int32_t refs = models->refTotal, textures = Gxo3DGetTextureRefTotal();
  EXPECT_EQ(Gxo3DCreateObject("box.k5r", kTestDir, 1, GXO_MEM_SECTION, 0), -1);
  EXPECT_EQ(models->refTotal, refs);
  EXPECT_EQ(Gxo3DGetTextureRefTotal(), textures);
  EXPECT_EQ(Gxo3DGetObjUserID(kGxoObjMax), -1);
  EXPECT_EQ(Gxo3DGetObjUserID(-1), -1);

  kmFrameLoopOnce();  // every object drawn: their countdowns are 2
  Gxo3DReleaseObjectID(42);
  EXPECT_EQ(Gxo3DGetTextureRefTotal(), textures - 1);
  EXPECT_EQ(Gxo3DCreateObject("box.k5r", kTestDir, 1, GXO_MEM_SECTION, 0), -1) << "frame N";
  kmFrameLoopOnce();
  EXPECT_EQ(Gxo3DCreateObject("box.k5r", kTestDir, 1, GXO_MEM_SECTION, 0), -1) << "frame N + 1";
  kmFrameLoopOnce();
  EXPECT_EQ(Gxo3DCreateObject("box.k5r", kTestDir, 1, GXO_MEM_SECTION, 0), 42) << "frame N + 2";

  // before a mode change every object not kept goes, with its references
  Gxo3DSetObjKeep(3, 1);
  Gxo3DReleaseObjects();
  EXPECT_EQ(models->refTotal, 1);
  EXPECT_TRUE(Gxo3DIsObjUsed(3));
  EXPECT_FALSE(Gxo3DIsObjUsed(4));
}

// Models and motions read from the disc are owned; those of archive group 4 are copied out of it;
// those of other groups are used where they lie. A key of -1 never matches; a motion keeps its length.
TEST_F(ObjectTest, TheCachesLoadRules) {
  const auto box = ModelFile(kTestBox);
  const auto motion = MotionFile("length 2.5\ntrack box\nkey 0 t 0 0 0\nkey 2.5 t 0 -5 0\n");
  const ServedArchive inPlace = Serve({{"a.k5r", box}, {"a.k5m", motion}}, 2);
  const ServedArchive copied = Serve({{"b.k5r", box}, {"b.k5m", motion}}, 4);

  GXOOBJECT o{};
  struct Case {
    const char* path;
    bool owned, inArchive;
  } cases[] = {{"disc0:/PSP_GAME/USRDIR/data/model/box.k5r", true, false},
               {"disc0:/PSP_GAME/USRDIR/test/a.k5r", false, true},
               {"disc0:/PSP_GAME/USRDIR/test/b.k5r", true, false}};
  int32_t key = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Gxo3DAcquireObjModel(&o, c.path, key++, GXO_MEM_SECTION, 0, 0);
    ASSERT_GE(o.model, 0);
    const GXOMODELITEM* item = Gxo3DGetCachedModel(o.model);
    EXPECT_EQ((item->flags & kGxoResOwned) != 0, c.owned);
    EXPECT_EQ(Inside(inPlace, item->image) || Inside(copied, item->image), c.inArchive);
    EXPECT_EQ(K5WModel__GetNodeCount(item->image), 1);
    Gxo3DReleaseObjModel(&o);
    EXPECT_EQ(o.model, -1);
  }
  // matching: by key and variant; -1 loads again
  Gxo3DAcquireObjModel(&o, "disc0:/PSP_GAME/USRDIR/test/a.k5r", 5, GXO_MEM_SECTION, 0, 0);
  GXOOBJECT other{};
  Gxo3DAcquireObjModel(&other, "disc0:/PSP_GAME/USRDIR/test/b.k5r", 5, GXO_MEM_SECTION, 0, 0);
  EXPECT_EQ(other.model, o.model) << "the same key shares the model, whatever the path";
  Gxo3DReleaseObjModel(&other);
  Gxo3DAcquireObjModel(&other, "disc0:/PSP_GAME/USRDIR/test/a.k5r", 5, GXO_MEM_SECTION, 0, 1);
  EXPECT_NE(other.model, o.model) << "another variant";
  EXPECT_EQ(Gxo3DIsModelCached(5, 1), 1);
  Gxo3DReleaseObjModel(&other);
  Gxo3DAcquireObjModel(&other, "disc0:/PSP_GAME/USRDIR/test/a.k5r", -1, GXO_MEM_SECTION, 0, 0);
  EXPECT_NE(other.model, o.model);
  Gxo3DReleaseObjModel(&other);
  Gxo3DReleaseObjModel(&o);

  // motions: matched by name, their length kept
  Gxo3DAcquireObjMotion(&o, 3, "disc0:/PSP_GAME/USRDIR/test/b.k5m", "b.k5m", GXO_MEM_SECTION, 0, 0);
  ASSERT_GE(o.motion[3], 0);
  const GXOMOTIONITEM* m = Gxo3DGetCachedMotion(o.motion[3]);
  EXPECT_FLOAT_EQ(m->length, 2.5f);
  EXPECT_STREQ(m->name, "b.k5m");
  EXPECT_FALSE(Inside(copied, m->image));
  EXPECT_NE(m->flags & kGxoResOwned, 0u);
  Gxo3DAcquireObjMotion(&other, 0, "disc0:/PSP_GAME/USRDIR/test/a.k5m", "b.k5m", GXO_MEM_SECTION, 0, 0);
  EXPECT_EQ(other.motion[0], o.motion[3]) << "the same name";
  Gxo3DReleaseObjMotion(&other, 0);
  Gxo3DReleaseObjMotion(&o, 3);
  EXPECT_EQ(o.motion[3], -1);
  EXPECT_EQ(Gxo3DGetMotionCache()->count, 0);

  // an object made out of group 4 outlives the archive
  const GxoObjID id = Gxo3DCreateObject("b.k5r", kTestDir, 9, GXO_MEM_SECTION, 0);
  ASSERT_GE(id, 0);
  GxoReleaseCTList(4);
  std::memset(copied.memory, 0xEE, copied.size);
  Frames(2);
  ASSERT_EQ(PlatformGuLastRun().error, GE_OK) << PlatformGuLastRun().message;
  EXPECT_STREQ(Gxo3DGetObjNodeName(id, 0), "box");
}

// The frames of a motion step by the frame rate; a looping motion wraps to 0, another stops at its
// length. A blended start holds the previous motion at its frame and the new one at frame 0 while the
// previous one's weight falls by the blend speed: five frames at 0.2.
TEST_F(ObjectTest, MotionsStepLoopStopAndBlend) {
  const GxoObjID id = Place("figure.k5r", 1, kOrigin);
  GXOOBJECT* o = Gxo3DGetObject(id);
  Gxo3DPlayObjMotion(id, 0, 0);
  Gxo3DSetObjFrameRate(id, 0.3f);
  const float expect[] = {0.3f, 0.6f, 0.9f, 1.0f, 1.0f};
  for (float f : expect) {
    kmFrameLoopOnce();
    EXPECT_FLOAT_EQ(Gxo3DGetObjMotionFrame(id), f);
  }
  EXPECT_EQ(Gxo3DIsObjMotionPlay(id), 0) << "stopped at its length";
  Gxo3DPlayObjMotion(id, 0, 1);
  Frames(3);
  EXPECT_NEAR(Gxo3DGetObjMotionFrame(id), 0.9f, 1e-6f);
  kmFrameLoopOnce();
  EXPECT_EQ(Gxo3DGetObjMotionFrame(id), 0.0f) << "wrapped";
  EXPECT_EQ(Gxo3DIsObjMotionPlay(id), 1);

  // blend from the walk at 0.3 into the wave
  kmFrameLoopOnce();
  ASSERT_NEAR(Gxo3DGetObjMotionFrame(id), 0.3f, 1e-6f);
  Gxo3DSetObjFrameRate(id, 1.0f / 60.0f);
  Gxo3DPlayObjMotionBlend(id, 1, 1);
  EXPECT_EQ(o->blending, 1);
  EXPECT_EQ(o->blendMotionId, 0);
  EXPECT_NEAR(o->blendFrame, 0.3f, 1e-6f);
  K5WModel* model = Gxo3DGetObjModel(id);
  const K5WMotion* walk = Gxo3DGetCachedMotion(o->motion[0])->image;
  const K5WMotion* wave = Gxo3DGetCachedMotion(o->motion[1])->image;
  for (int k = 0; k < 5; k++) {
    SCOPED_TRACE(k);
    kmFrameLoopOnce();
    EXPECT_EQ(Gxo3DGetObjMotionFrame(id), 0.0f) << "the new motion waits at frame 0";
    // the pose: the walk at 0.3 weighted 1 - 0.2 k against the wave at 0
    std::vector<K5WPose> poses(size_t(walk->trackCount));
    K5WMotion__BlendAll(poses.data(), walk, wave, 0x111, 0.3f, 0.0f, 1.0f - 0.2f * float(k));
    std::vector<K5WMatrix> local(8);
    K5WModel__CopyBaseMatrices(model, local.data());
    K5WPose__ApplyToNodes(poses.data(), local.data(), o->nodeMap);
    for (int n = 0; n < 8; n++)
      for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) EXPECT_NEAR(o->nodeLocal[n].m[r][c], local[size_t(n)].m[r][c], 1e-4f);
  }
  EXPECT_EQ(o->blending, 0);
  kmFrameLoopOnce();
  EXPECT_NEAR(Gxo3DGetObjMotionFrame(id), 1.0f / 60.0f, 1e-7f) << "then it plays";

  // a slot past the loaded ones is not started
  Gxo3DPlayObjMotion(id, 2, 1);
  EXPECT_EQ(Gxo3DGetObjMotionID(id), 1);
}

// The draws of the figure: the body mesh belongs to the hips node, the eyes to the head node.
struct FigureDraws {
  int opaque = 0, translucent = 0;
};
FigureDraws CountDraws(const GeDrawLog& log) {
  FigureDraws d;
  for (const GeDrawRecord& r : log.draws) {
    if (r.draw.vertexType & GE_VT_THROUGH) continue;
    // an explicit material colour (the vertices feed none of it) of alpha 0.5
    const bool explicitColour = (r.state.reg[GE_MATERIAL_SOURCE] & 7) == 0;
    if (explicitColour && (r.state.reg[GE_MATERIAL_ALPHA] & 0xFF) == 0x7F)
      d.translucent++;
    else
      d.opaque++;
  }
  return d;
}

TEST_F(ObjectTest, NodeAlphaAndVisibilityReachTheDraws) {
  const GxoObjID id = Place("figure.k5r", 1, {0, 0, 200, 1}, 3.1f);
  LookAt({0, -30, 0, 1}, {0, -30, 200, 1});
  GXOOBJECT* o = Gxo3DGetObject(id);
  const int hips = Gxo3DFindObjNode(id, "hips"), head = Gxo3DFindObjNode(id, "head");
  kmFrameLoopOnce();
  log_->draws.clear();
  kmFrameLoopOnce();
  const FigureDraws plain = CountDraws(*log_);
  ASSERT_GT(plain.opaque, 1);
  EXPECT_EQ(plain.translucent, 0);

  Gxo3DSetNodeAlpha(id, hips, 0.5f);
  EXPECT_EQ(o->override[hips], 1);
  EXPECT_NE(o->translucent[0] & (1u << hips), 0u);
  log_->draws.clear();
  kmFrameLoopOnce();
  const FigureDraws half = CountDraws(*log_);
  EXPECT_GT(half.translucent, 0) << "the body drawn in white at alpha 0.5";
  EXPECT_EQ(half.opaque + half.translucent, plain.opaque);
  // between draws the shared model keeps its own records
  K5WChunk* node = K5WModel__GetNode(&Gxo3DGetObjModel(id)->root, hips);
  EXPECT_EQ(K5WChunk__GetSlot(node, 0)->data.get(), o->saved[hips].get());

  Gxo3DSetNodeAlpha(id, hips, 1.0f);
  EXPECT_EQ(o->override[hips], 0) << "an opaque shown node draws as the model says";
  EXPECT_EQ(o->translucent[0], 0u);
  EXPECT_EQ(Gxo3DSetNodeDisp(id, head, 0), 0.0f);
  EXPECT_EQ(o->override[head], 1);
  log_->draws.clear();
  kmFrameLoopOnce();
  const FigureDraws hidden = CountDraws(*log_);
  EXPECT_LT(hidden.opaque, plain.opaque) << "the eyes are not drawn";
  EXPECT_EQ(hidden.translucent, 0);
  EXPECT_EQ(Gxo3DSetNodeDisp(id, head, 1), 1.0f);
  EXPECT_EQ(o->override[head], 0);
  EXPECT_EQ(Gxo3DSetNodeDisp(id, head, 1), 0.0f) << "unchanged";
  Gxo3DSetNodeAlpha(id, 99, 0.5f);  // outside the nodes: nothing
  EXPECT_EQ(o->translucent[0], 0u);
}

// Objects draw stage by stage; within a stage by priority, then opaque before translucent, then the
// farther first.
TEST_F(ObjectTest, DrawingOrderByPriorityTranslucencyAndDepth) {
  Serve(BoxFiles(), 2);
  LookAt({0, -5, 0, 1}, {0, -5, 100, 1});
  struct Placed {
    float x, z;
    int32_t priority;
    float alpha;
    int32_t stage;
  } placed[] = {{-12, 60, 100, 1, 2},   {0, 90, 100, 1, 2}, {12, 40, 100, 1, 2}, {6, 30, 50, 1, 2},
                {-6, 80, 100, 0.5f, 2}, {3, 35, 100, 1, 4}, {-3, 95, 100, 1, 4}, {9, 50, 10, 1, 0}};
  for (const Placed& p : placed) {
    const GxoObjID id = Gxo3DCreateObject("box.k5r", kTestDir, 1, GXO_MEM_SECTION, 0);
    ASSERT_GE(id, 0);
    const K5WVector at = {p.x, 0, p.z, 1};
    Gxo3DSetObjTrs(id, &at);
    Gxo3DSetObjRender(id, p.stage);
    Gxo3DSetObjPriority(id, p.priority);
    Gxo3DSetObjAlpha(id, p.alpha);
  }
  kmFrameLoopOnce();
  log_->draws.clear();
  kmFrameLoopOnce();
  std::vector<float> xs;
  for (const GeDrawRecord& r : log_->draws) {
    if (r.draw.vertexType & GE_VT_THROUGH) continue;
    xs.push_back(r.state.world[9]);
  }
  // stage by stage; within stage 2 priority 50 first, then the opaque ones from far to near, the
  // translucent one last; within stage 4 again far to near
  EXPECT_EQ(xs, (std::vector<float>{9, 6, 0, -12, 12, -6, -3, 3}));
}

TEST_F(ObjectTest, TextureSwapsAndTheTexturesObjectsKeep) {
  std::vector<ArchiveEntry> files = BoxFiles();
  files.push_back({"other.gim", SolidGim(8, 8, 0xff0000ff)});
  Serve(files, 2);
  const GxoObjID id = Gxo3DCreateObject("box.k5r", kTestDir, 1, GXO_MEM_SECTION, 0);
  const GxoTexID other = Gxo3DLoadTexture("other", Test("other.gim").c_str(), GXO_MEM_SECTION, 0);
  ASSERT_GE(other, 0);
  GXOOBJECT* o = Gxo3DGetObject(id);
  K5WChunk* layer = K5WMaterial__GetLayer(K5WModel__GetMaterial(&Gxo3DGetObjModel(id)->root, 0), 0);
  auto bound = [&] {
    int32_t t;
    std::memcpy(&t, layer->data.get() + kK5WLayerTextureIdAt, 4);
    return t;
  };
  kmFrameLoopOnce();
  EXPECT_EQ(bound(), o->modelTex[0]);
  Gxo3DSetObjTexture(id, 0, other);
  Gxo3DSetObjTexture(id, 1, other);  // past the object's textures: nothing
  EXPECT_EQ(o->tex[1], -1);
  kmFrameLoopOnce();
  EXPECT_EQ(bound(), other);
  Gxo3DRestoreObjTexture(id, 0);
  kmFrameLoopOnce();
  EXPECT_EQ(bound(), o->modelTex[0]);

  // the purge: a kept object accounts for its model textures, a swapped texture is its own
  int32_t counts[kGxoTextureMax] = {};
  Gxo3DCountObjTextures(counts);
  EXPECT_EQ(counts[o->modelTex[0]], 0) << "not kept";
  Gxo3DSetObjKeep(id, 1);
  Gxo3DCountObjTextures(counts);
  EXPECT_EQ(counts[o->modelTex[0]], 1);
  // leaving a mode gives kept objects their model textures back
  Gxo3DSetObjTexture(id, 0, other);
  Gxo3DObjectExit();
  EXPECT_EQ(o->tex[0], o->modelTex[0]);
}

// The ground under a point: the highest contact of any group (the smallest y), placed by the object's
// world matrix once; the first group from the last down gives the shadows' ground height.
TEST_F(ObjectTest, GroundQueriesOverAnObjectsCollision) {
  Serve({{"floors.k5r", ModelFile(kTwoFloors)},
         {"floors.k5c", CollisionFile(kTwoFloorsCollision)},
         {"ramp.k5c", CollisionFile(kRampCollision)}},
        2);
  const GxoObjID ground = Gxo3DCreateObject("floors.k5r", kTestDir, 1, GXO_MEM_SECTION, 0);
  ASSERT_EQ(Gxo3DLoadObjCollision(ground, Test("floors.k5c").c_str(), GXO_MEM_SECTION, 0), 0);
  const struct {
    float x, z, y, groundY;
    int32_t found;
  } cases[] = {{10, 10, 0, 0, 1}, {50, 50, -20, -20, 1}, {150, 50, -99, -99, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    K5WVector out;
    const K5WVector at = {c.x, -99, c.z, 1};
    EXPECT_EQ(Gxo3DGetObjCollisionY(ground, &out, &at), c.found);
    EXPECT_FLOAT_EQ(out.y, c.y);
    EXPECT_FLOAT_EQ(Gxo3DGetGroundY(ground, &at), c.groundY);
  }
  // the deck is searched first (the last group): below it, the shadows see it too
  K5WVector below = {50, 10, 50, 1}, out;
  EXPECT_FLOAT_EQ(Gxo3DGetGroundY(ground, &below), -20.0f) << "the line is unbounded";
  EXPECT_EQ(Gxo3DGetObjCollisionY(ground, &out, &below), 1);
  EXPECT_FLOAT_EQ(out.y, -20.0f);

  // moved and turned, the contact is placed once by the world matrix
  const K5WVector moved = {200, 5, 0, 1}, turned = {0, 3.14159265f / 2, 0, 1};
  Gxo3DSetObjTrs(ground, &moved);
  Gxo3DSetObjRot(ground, &turned);
  // the turn about y maps (x, z) to (z, -x): the deck now covers x 240-260, z -60 to -40
  const K5WVector onDeck = {250, -99, -50, 1}, onFloor = {210, -99, -90, 1};
  EXPECT_EQ(Gxo3DGetObjCollisionY(ground, &out, &onDeck), 1);
  EXPECT_NEAR(out.y, -15.0f, 1e-4f);
  EXPECT_NEAR(out.x, 250.0f, 1e-3f);
  EXPECT_NEAR(out.z, -50.0f, 1e-3f);
  EXPECT_EQ(Gxo3DGetObjCollisionY(ground, &out, &onFloor), 1);
  EXPECT_NEAR(out.y, 5.0f, 1e-4f);

  // the slope: the angle of the ground's normal from the vertical
  const GxoObjID ramp = Gxo3DCreateObject("floors.k5r", kTestDir, 2, GXO_MEM_SECTION, 0);
  ASSERT_EQ(Gxo3DLoadObjCollision(ramp, Test("ramp.k5c").c_str(), GXO_MEM_SECTION, 0), 0);
  const K5WVector onRamp = {10, -50, 10, 1};
  EXPECT_NEAR(Gxo3DGetObjSlope(ramp, &onRamp), std::atan(0.5f) * 180.0f / 3.14159265f, 1e-3f);
  EXPECT_EQ(Gxo3DGetObjCollisionY(ramp, &out, &onRamp), 1);
  EXPECT_NEAR(out.y, -5.0f, 1e-4f);
}

TEST_F(ObjectTest, NeighboursAndTurnSigns) {
  Serve(BoxFiles(), 2);
  const float xs[] = {0, 30, 0, 100};
  for (float x : xs) {
    const GxoObjID id = Gxo3DCreateObject("box.k5r", kTestDir, 1, GXO_MEM_SECTION, 0);
    const K5WVector at = {x, x == 0 && id == 2 ? -500.0f : 0.0f, 10, 1};
    Gxo3DSetObjTrs(id, &at);
  }
  GxoObjID out[kGxoObjMax + 1];
  const K5WVector here = {5, 0, 10, 1};
  Gxo3DFindObjectsNear(&here, out, 30);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 1);
  EXPECT_EQ(out[2], 2) << "heights do not count";
  EXPECT_EQ(out[3], -1);

  const float pi = 3.14159265f;
  const struct {
    float a, b;
    int32_t sign;
  } turns[] = {{0, 0.5f, 1}, {0, -0.5f, -1}, {-1, -0.5f, 1}, {-1, -2, -1},
               {3, -3, 1},   {-3, 3, -1},    {1, 1, -1},     {-pi / 2, 1, 1}};
  for (const auto& t : turns) EXPECT_EQ(Gxo3DTurnSign(t.a, t.b), t.sign) << t.a << " to " << t.b;
}

}  // namespace
