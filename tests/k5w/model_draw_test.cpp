#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/LitStage.h"
#include "common/ModelText.h"
#include "k5w/K5WBind.h"
#include "k5w/K5WCamera.h"
#include "k5w/K5WFog.h"
#include "k5w/K5WFrameFixture.h"
#include "k5w/K5WLight.h"
#include "k5w/K5WMaterial.h"
#include "k5w/K5WModel.h"
#include "k5w/K5WModelDraw.h"
#include "tools/k5wwriter/K5WWriter.h"

namespace {

// An untextured model of a text description (a description the writer refuses fails the test).
std::unique_ptr<ConsoleFile> Model(const std::string& text) {
  std::string error;
  auto model = quj_test::ModelFromText(text, &error);
  EXPECT_TRUE(model) << error;
  return model;
}

std::unique_ptr<ConsoleFile> DiscModel(const char* name) {
  std::string error;
  return Model(quj_test::SampleDiscSource(name, &error));
}

K5WMatrix At(float x, float y, float z) {
  K5WMatrix m;
  K5WMatrix__Identity(&m);
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return m;
}

class K5WModelDrawTest : public K5WFrameTest {
 protected:
  void SetUp() override {
    K5WFrameTest::SetUp();
    Begin();
  }
  // A frame with one stage lit, fogged and seen by the 3D layer's camera at the origin looking along +z.
  void Begin() {
    K5WContext__BeginFrame(&ctx_);
    stage_ = K5WCreateLitStage(&ctx_);
  }
  K5WRenderStage* stage_;
};

TEST_F(K5WModelDrawTest, ABoxFromTheDiscDrawsAndIsCulledByItsBox) {
  auto box = DiscModel("box.mdl");
  K5WModel* model = box->as<K5WModel>();
  // the box stands on y 0 and rises to y -30 (y grows downward): lowered by 15, it sits on the axis
  const K5WMatrix front = At(0, 15, 200), behind = At(0, 0, -200);
  EXPECT_EQ(K5WModel__Draw(stage_, model, nullptr, &front, nullptr), 0);
  const uint32_t before = K5WContext__GetFreeBytes(&ctx_);
  EXPECT_EQ(K5WModel__Draw(stage_, model, nullptr, &behind, nullptr), 13);
  EXPECT_EQ(K5WContext__GetFreeBytes(&ctx_), before);  // nothing written for a culled model

  auto w = EndAndWalk();
  ASSERT_EQ(w->log.draws.size(), 1u);
  const GeDrawRecord& d = w->log.draws[0];
  EXPECT_EQ(d.draw.primitive, GE_PRIM_TRIANGLES);
  EXPECT_EQ(d.draw.count, 36u);
  EXPECT_EQ(d.draw.vertexCount, 24u);
  EXPECT_EQ(d.draw.vertexType & 0x1FF, 0x1FFu);  // float uv, colour, float normal, float position
  EXPECT_EQ(d.state.world[10], 15.0f);           // the world matrix's translation
  EXPECT_EQ(d.state.world[11], 200.0f);
  EXPECT_EQ(d.state.reg[GE_LIGHTING_ENABLE], 1u);
  EXPECT_EQ(d.state.reg[GE_LIGHT0_ENABLE], 1u);
  EXPECT_EQ(d.state.reg[GE_LIGHT0_ENABLE + 1], 0u);
  EXPECT_EQ(d.state.reg[GE_FOG_ENABLE], 1u);
  EXPECT_EQ(d.state.reg[GE_CULL_ENABLE], 1u);
  EXPECT_EQ(d.state.reg[GE_TEXTURE_ENABLE], 0u);   // its texture name resolved to nothing
  EXPECT_EQ(d.state.reg[GE_MATERIAL_SOURCE], 3u);  // lighting model 1: vertex colour into ambient and diffuse
  EXPECT_EQ(d.state.reg[GE_MAX_DEPTH], 65535u);
}

TEST_F(K5WModelDrawTest, ASkinnedFigureUploadsItsBones) {
  auto figure = DiscModel("figure.mdl");
  K5WModel* model = figure->as<K5WModel>();
  const int nodes = K5WModel__GetNodeCount(model);
  std::vector<K5WMatrix> local(nodes), world(nodes);
  K5WModel__CopyBaseMatrices(model, local.data());
  local[1].m[3][1] -= 3;  // lift the hips (y grows downward)
  K5WModel__ComputeWorldMatrices(model, world.data(), local.data());
  const K5WMatrix place = At(0, 0, 300);
  EXPECT_EQ(K5WModel__Draw(stage_, model, world.data(), &place, nullptr), 0);
  auto w = EndAndWalk();
  ASSERT_GE(w->log.draws.size(), 2u);
  // the body: seven bones in the palette; bone 0 (the hips) is its offset then its node matrix
  const GeDrawRecord* body = nullptr;
  for (const GeDrawRecord& d : w->log.draws)
    if (d.draw.vertexType & GE_VT_WEIGHT_MASK) body = &d;
  ASSERT_NE(body, nullptr);
  EXPECT_EQ((body->draw.vertexType & GE_VT_WEIGHTS_MASK) >> GE_VT_WEIGHTS_SHIFT, 6u);
  // the hips' offset undoes its bind pose (y -30), its node matrix puts it back at -33: a lift of 3
  EXPECT_NEAR(body->state.bone[0][10], -3.0f, 1e-4f);
  EXPECT_NEAR(body->state.bone[0][0], 1.0f, 1e-5f);
  EXPECT_EQ(body->state.world[11], 300.0f);
}

TEST_F(K5WModelDrawTest, MorphWeightsAreUploaded) {
  auto m = Model(
      "node n -\n"
      "material m lighting 0\n"
      "mesh face n normal float\n"
      "use m\n"
      "v 0 0 0 n 0 0 -1\nv 1 0 0 n 0 0 -1\nv 0 1 0 n 0 0 -1\n"
      "f 0 1 2\n"
      "morph a 0 0 0 1\nmorph b 0 0 0 2\nmorph c 0.5 0 0 3\n");
  const K5WMatrix place = At(0, 0, 50);
  EXPECT_EQ(K5WModel__Draw(stage_, m->as<K5WModel>(), nullptr, &place, nullptr), 0);
  auto w = EndAndWalk();
  ASSERT_EQ(w->log.draws.size(), 1u);
  const GeState& s = w->log.draws[0].state;
  // weights 0-7 cleared, then target 2 as weight 3: 0x2F3F0000
  EXPECT_EQ(s.reg[0x2F], 0x3F0000u);
  for (uint32_t i : {0x2Cu, 0x2Du, 0x2Eu, 0x30u}) EXPECT_EQ(s.reg[i], 0u) << std::hex << i;
  EXPECT_EQ((w->log.draws[0].draw.vertexType & GE_VT_MORPHS_MASK) >> GE_VT_MORPHS_SHIFT, 3u);
}

// Translucent primitives are drawn far to near.
TEST_F(K5WModelDrawTest, TranslucentPrimitivesSortByDepth) {
  auto m = Model(
      "node a - t 0 0 700\nnode b - t 0 0 200\nnode c - t 0 0 500\n"
      "material glass sort 1 blend 16\n"
      "mesh ma a\nuse glass\nbox -1 -1 -1 1 1 1\n"
      "mesh mb b\nuse glass\nbox -1 -1 -1 1 1 1\n"
      "mesh mc c\nuse glass\nbox -1 -1 -1 1 1 1\n");
  EXPECT_EQ(K5WModel__Draw(stage_, m->as<K5WModel>(), nullptr, K5WMatrix__GetIdentity(), nullptr), 0);
  auto w = EndAndWalk();
  std::vector<float> z;
  for (const GeDrawRecord& d : w->log.draws) z.push_back(d.state.world[11]);
  EXPECT_EQ(z, (std::vector<float>{700, 500, 200}));
}

TEST_F(K5WModelDrawTest, TrianglesCrossingTheNearPlaneAreClippedWithTheModelFlag) {
  const char* text =
      "node n -\n"
      "material m lighting 0 cull 0\n"
      "mesh big n\n"
      "use m\n"
      "v -50 -50 -100\nv 50 -50 100\nv 0 50 100\n"
      "f 0 1 2\n";
  for (uint32_t flag : {0u, 1u}) {
    SCOPED_TRACE(flag);
    Begin();
    K5WContext__SetModelFlag(&ctx_, flag);
    auto m = Model(text);
    EXPECT_EQ(K5WModel__Draw(stage_, m->as<K5WModel>(), nullptr, K5WMatrix__GetIdentity(), nullptr), 0);
    auto w = EndAndWalk();
    ASSERT_EQ(w->log.draws.size(), 1u);
    EXPECT_EQ(w->log.draws[0].draw.primitive, flag ? GE_PRIM_TRIANGLE_FAN : GE_PRIM_TRIANGLES);
  }
}

// A model whose clipped triangles fill more than the frame's slot drops that frame, as any frame whose
// list meets frame memory, and leaves frame memory and the next frame alone.
TEST_F(K5WModelDrawTest, ClippedTrianglesThatFillTheSlotDropTheFrame) {
  std::string text =
      "node n -\n"
      "material m lighting 0 cull 0\n"
      "mesh big n\n"
      "use m\n"
      "v -50 -50 -100\nv 50 -50 100\nv 0 50 100\n";
  for (int i = 0; i < 2000; ++i) text += "f 0 1 2\n";
  auto m = Model(text);
  auto box = DiscModel("box.mdl");
  const K5WMatrix front = At(0, 15, 200);
  Init(work_, 0x20000, 2);  // slots of 64 KiB
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    Begin();
    K5WContext__SetModelFlag(&ctx_, 1);
    EXPECT_EQ(K5WModel__Draw(stage_, m->as<K5WModel>(), nullptr, K5WMatrix__GetIdentity(), nullptr), 0);
    EXPECT_EQ(K5WModel__Draw(stage_, box->as<K5WModel>(), nullptr, &front, nullptr), 0);
    auto w = EndAndWalk(K5W_ERR_FRAME);
    EXPECT_TRUE(w->log.draws.empty());
  }
  Begin();
  EXPECT_EQ(K5WModel__Draw(stage_, box->as<K5WModel>(), nullptr, &front, nullptr), 0);
  EXPECT_EQ(EndAndWalk()->log.draws.size(), 1u);
}

TEST_F(K5WModelDrawTest, HiddenNodesAndLeftOutPassesDrawNothing) {
  auto box = DiscModel("box.mdl");
  K5WModel* model = box->as<K5WModel>();
  K5WChunk* node = K5WModel__GetNode(&model->root, 0);
  static K5WNodeDisplay record;
  record = K5WNodeDisplay{};
  K5WChunk* slot = K5WChunk__GetSlot(node, 0);
  slot->data = reinterpret_cast<uint8_t*>(&record);
  const K5WMatrix front = At(0, 0, 200);
  EXPECT_EQ(K5WModel__Draw(stage_, model, nullptr, &front, nullptr), 13);  // visible byte 0
  record.visible = 1;
  // pass map 0xFF: the material's only pass is left out
  K5WChunk* mesh = K5WModel__GetMesh(&model->root, 0);
  K5WChunk* group = K5WChunk__SlotBegin(K5WChunk__SlotBegin(K5WMesh__GetRigidPartSet(mesh), 1), 0);
  reinterpret_cast<K5WPrimGroupData*>(group->data.get())->passMap.get()[0] = 0xFF;
  EXPECT_EQ(K5WModel__Draw(stage_, model, nullptr, &front, nullptr), 0);
  auto w = EndAndWalk();
  EXPECT_TRUE(w->log.draws.empty());
}

TEST_F(K5WModelDrawTest, MaterialPacketsAreCachedPerStage) {
  auto box = DiscModel("box.mdl");
  K5WChunk* material = K5WModel__GetMaterial(&box->as<K5WModel>()->root, 0);
  K5WMaterialPacket* a = K5WMaterialPacket__Get(stage_, material, nullptr);
  EXPECT_EQ(K5WMaterialPacket__Get(stage_, material, nullptr), a);
  K5WNodeDisplay plain = {}, overriding = {};
  plain.visible = 1;
  EXPECT_EQ(K5WMaterialPacket__Get(stage_, material, &plain), a);
  overriding.override = 1;
  overriding.colour = {1, 0, 0, 1};
  K5WMaterialPacket* b = K5WMaterialPacket__Get(stage_, material, &overriding);
  EXPECT_NE(b, a);
  EXPECT_EQ(b->hash, 0u);
  EXPECT_NE(K5WMaterialPacket__Get(stage_, material, &overriding), b);  // never cached
  // another stage builds its own
  K5WRenderStage* other = K5WContext__CreateRenderStage(&ctx_, 1);
  K5WRenderStage__SetCamera(other, stage_->camera);
  EXPECT_NE(K5WMaterialPacket__Get(other, material, nullptr), a);
}

// Material packets of one entry under the same lights, fog and camera call one common list; a packet
// made after the fog changed calls its own, and every draw still has its own material's fog switch
// and the fog in force when it was drawn.
TEST_F(K5WModelDrawTest, PacketsUnderTheSameLightsFogAndCameraShareTheirCommonList) {
  auto m = Model(
      "node n -\n"
      "material lit lighting 1 colour 1 0 0 1\n"
      "material plain lighting 0 nofog colour 0 1 0 1\n"
      "mesh x n\nuse lit\nbox 0 0 0 1 1 1\nuse plain\nbox 0 0 0 1 1 1\n");
  K5WModel* model = m->as<K5WModel>();
  K5WChunk* lit = K5WModel__FindMaterial(&model->root, "lit");
  K5WChunk* plain = K5WModel__FindMaterial(&model->root, "plain");
  K5WMaterialPacket* a = K5WMaterialPacket__Get(stage_, lit, nullptr);
  K5WMaterialPacket* b = K5WMaterialPacket__Get(stage_, plain, nullptr);
  ASSERT_EQ(a->entry, b->entry);
  EXPECT_EQ(b->commonList, a->commonList);
  for (float z : {100.0f, 150.0f, 200.0f}) {
    const K5WMatrix at = At(0, 0, z);
    ASSERT_EQ(K5WModel__Draw(stage_, model, nullptr, &at, nullptr), 0);
  }
  const K5WFogDesc thick = {{0.1f, 0.1f, 0.1f, 0}, 50, 0.4f, 400, 0.5f};
  K5WRenderStage__SetFog(stage_, K5WFog__Create(&ctx_, &thick));
  K5WMaterialPacket* c = K5WMaterialPacket__Get(stage_, lit, nullptr);
  ASSERT_NE(c, a);
  EXPECT_NE(c->commonList, a->commonList);
  EXPECT_EQ(K5WMaterialPacket__Get(stage_, plain, nullptr)->commonList, c->commonList);
  for (float z : {120.0f, 170.0f}) {
    const K5WMatrix at = At(0, 0, z);
    ASSERT_EQ(K5WModel__Draw(stage_, model, nullptr, &at, nullptr), 0);
  }
  auto w = EndAndWalk();
  ASSERT_EQ(w->log.draws.size(), 10u);
  const GeState& first = w->log.draws[0].state;
  const GeState& thickFirst = w->log.draws[6].state;
  EXPECT_NE(thickFirst.reg[GE_FOG_END], first.reg[GE_FOG_END]);
  EXPECT_NE(thickFirst.reg[GE_FOG_COLOR], first.reg[GE_FOG_COLOR]);
  const float depth[10] = {100, 100, 150, 150, 200, 200, 120, 120, 170, 170};
  for (size_t i = 0; i < w->log.draws.size(); ++i) {
    const GeState& s = w->log.draws[i].state;
    const GeState& fog = i < 6 ? first : thickFirst;
    EXPECT_EQ(s.reg[GE_FOG_ENABLE], i % 2 == 0 ? 1u : 0u) << i;  // lit, then plain
    EXPECT_EQ(s.reg[GE_FOG_END], fog.reg[GE_FOG_END]) << i;
    EXPECT_EQ(s.reg[GE_FOG_RANGE], fog.reg[GE_FOG_RANGE]) << i;
    EXPECT_EQ(s.reg[GE_FOG_COLOR], fog.reg[GE_FOG_COLOR]) << i;
    EXPECT_EQ(std::memcmp(s.view, first.view, sizeof s.view), 0) << i;
    EXPECT_EQ(std::memcmp(s.proj, first.proj, sizeof s.proj), 0) << i;
    EXPECT_EQ(s.reg[GE_LIGHT0_ENABLE], 1u) << i;
    EXPECT_EQ(s.world[11], depth[i]) << i;
  }
}

// The words of a layer list for the material cases below.
TEST_F(K5WModelDrawTest, LayerStateWords) {
  auto m = Model(
      "node n -\n"
      "material shiny lighting 2 shininess 1.9 colour 1 0 0 1\n"
      "material glow lighting 1 colour 0 1 0 1 emissive\n"
      "material plain lighting 0 cull 2 nofog depthtest 8 alphatest 7 0.5\n"
      "mesh x n\nuse shiny\nbox 0 0 0 1 1 1\nuse glow\nbox 0 0 0 1 1 1\nuse plain\nbox 0 0 0 1 1 1\n");
  K5WChunk* root = &m->as<K5WModel>()->root;
  auto list = [&](const char* name) {
    K5WMaterialPacket* p = K5WMaterialPacket__Get(stage_, K5WModel__FindMaterial(root, name), nullptr);
    const uint32_t* words = static_cast<const uint32_t*>(GePointer(p->layerLists[0]));
    std::vector<uint32_t> w;
    do {
      w.push_back(*words);
    } while (*words++ != 0x0B000000u);
    return w;
  };
  auto has = [](const std::vector<uint32_t>& w, uint32_t word) {
    return std::find(w.begin(), w.end(), word) != w.end();
  };
  std::vector<uint32_t> shiny = list("shiny");
  EXPECT_TRUE(has(shiny, 0x1E000000));  // untextured
  EXPECT_TRUE(has(shiny, GeFloatWord(GE_SPECULAR_POWER, 50.0f)));
  EXPECT_TRUE(has(shiny, 0x570000FF));  // specular colour
  EXPECT_TRUE(has(shiny, 0x5C000000));  // black ambient light
  EXPECT_TRUE(has(shiny, 0x53000000));  // the material colour, not the vertex's
  std::vector<uint32_t> glow = list("glow");
  EXPECT_TRUE(has(glow, 0x5400FF00));  // emissive
  EXPECT_TRUE(has(glow, 0x53000003));
  std::vector<uint32_t> plain = list("plain");
  EXPECT_TRUE(has(plain, 0x5CFFFFFF));  // constant lighting: white ambient
  EXPECT_TRUE(has(plain, 0x1D000001) && has(plain, 0x9B000001));
  EXPECT_TRUE(has(plain, 0x1F000000));  // fog switched off for this layer
  EXPECT_TRUE(has(plain, 0xDE000007) && has(plain, 0x23000001));
  EXPECT_TRUE(has(plain, 0xDBFF7F06) && has(plain, 0x22000001));
  EXPECT_TRUE(has(plain, 0xC0000000) && has(plain, 0xC1000000));
  EXPECT_EQ(plain.back(), 0x0B000000u);
}

TEST_F(K5WModelDrawTest, PacketKeysTakeTheTexturedLayers) {
  auto m = Model(
      "node n -\n"
      "material m texture t3\n"
      "mesh x n\nuse m\nbox 0 0 0 1 1 1\n");
  K5WChunk* material = K5WModel__GetMaterial(&m->as<K5WModel>()->root, 0);
  K5WChunk* layer = K5WMaterial__GetLayer(material, 0);
  const K5WTextureNameRecord table[2] = {{"", {}}, {"t3", {}}};
  K5WModel__ResolveTextureNames(m->as<K5WModel>(), table, 2);
  int32_t id;
  std::memcpy(&id, layer->data.get() + kK5WLayerTextureIdAt, 4);
  EXPECT_EQ(id, 1);
  K5WPacketEntry* e = K5WMaterial__MakePacketKey(stage_, material, nullptr);
  ASSERT_EQ(e->count, 1u);
  EXPECT_EQ(e->ids[0], 1u);
  // an empty table leaves every layer untextured
  K5WModel__ResolveTextureNames(m->as<K5WModel>(), table, 0);
  std::memcpy(&id, layer->data.get() + kK5WLayerTextureIdAt, 4);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(K5WMaterial__MakePacketKey(stage_, material, nullptr)->count, 0u);
}

// The geometry sub-lists that binding writes, and a binding table that is too small.
TEST_F(K5WModelDrawTest, BindingWritesGeometrySubLists) {
  auto box = DiscModel("box.mdl");
  K5WModel* model = box->as<K5WModel>();
  K5WChunk* mesh = K5WModel__GetMesh(&model->root, 0);
  K5WChunk* group = K5WChunk__SlotBegin(K5WChunk__SlotBegin(K5WMesh__GetRigidPartSet(mesh), 1), 0);
  K5WChunk* prim = K5WPrimGroup__GetPrimitive(group, 0);
  const uint32_t* lists = reinterpret_cast<K5WPrimitiveData*>(prim->data.get())->lists;
  const auto* strip = reinterpret_cast<const K5WStripRecord*>(
      K5WGeometrySet__GetStrip(K5WPrimitive__GetGeometrySet(prim, 0), 0)->data.get());
  const uint32_t* words = static_cast<const uint32_t*>(GePointer(lists[0]));
  const uint32_t v = strip->vertices.raw(), i = strip->indices.raw();
  std::vector<uint32_t> want = {GeWord(GE_VTYPE, strip->vertexType), GeBaseWord(v)};
  if ((i ^ v) & 0x0F000000u) want.push_back(GeBaseWord(i));
  want.push_back(GeWord(GE_IADDR, i));
  if ((i ^ v) & 0x0F000000u) want.push_back(GeBaseWord(v));
  want.push_back(GeWord(GE_VADDR, v));
  want.push_back(GeWord(GE_PRIM, 3u << 16 | 36));
  want.push_back(0x0B000000);
  EXPECT_EQ(std::vector<uint32_t>(words, words + want.size()), want);

  // unbinding clears the lists and the primitives' addresses; a table of two words cannot hold them
  K5WModel__Unbind(model);
  EXPECT_EQ(lists[0], 0u);
  auto* table = reinterpret_cast<K5WBindingTableData*>(K5WModel__GetBindingTable(&model->root)->data.get());
  const uint32_t count = table->count;
  table->count = 2;
  K5WModel__Bind(model);
  EXPECT_EQ(lists[0], 0u);
  const K5WMatrix front = At(0, 0, 200);
  EXPECT_EQ(K5WModel__Draw(stage_, model, nullptr, &front, nullptr), 0);
  EXPECT_TRUE(EndAndWalk()->log.draws.empty());  // the group's geometry is not called
  table->count = count;
  K5WModel__Bind(model);
  EXPECT_NE(lists[0], 0u);
}

TEST_F(K5WModelDrawTest, WorldMatricesAndBoundingSphere) {
  auto figure = DiscModel("figure.mdl");
  K5WModel* model = figure->as<K5WModel>();
  const int n = K5WModel__GetNodeCount(model);
  std::vector<K5WMatrix> local(n), world(n);
  K5WModel__CopyBaseMatrices(model, local.data());
  K5WModel__ComputeWorldMatrices(model, world.data(), local.data());
  EXPECT_TRUE(K5WMatrix__Equal(&world[0], &local[0]));  // the root has no parent
  EXPECT_EQ(world[3].m[3][1], -(30.0f + 4 + 18));       // head: hips, body, head, upwards (-y)
  EXPECT_LT(world[1].m[3][1], 0.0f);                    // the hips above the feet at y 0
  K5WVector c;
  float r;
  K5WModel__GetBoundingSphere(model, &c, &r);
  EXPECT_EQ(c.w, 1.0f);
  EXPECT_GT(r, 25.0f);
  EXPECT_NEAR(c.y, -31.0f, 2.0f);  // half way up from the feet (y 0) to the top of the head (y -62)
  K5WChunk* layer = K5WMaterial__GetLayer(K5WModel__GetMaterial(&model->root, 0), 0);
  EXPECT_EQ(K5WTextureLayer__SetParam1(layer, 0x1234), 1);  // no parameter block: nothing changes
  EXPECT_EQ(K5WTextureLayer__GetParam1(layer), 0u);
}

TEST_F(K5WModelDrawTest, DebugPrimitivesDrawOnTheDefaultEntry) {
  const K5WVector a = {0, 0, 10, 1}, b = {1, 1, 10, 1}, size = {1, 1, 1, 0}, offset = {0, 0, 20, 1};
  const K5WColor red = {1, 0, 0, 1};
  K5WRenderStage__DrawDebugLine(stage_, &a, &b, &red);
  K5WRenderStage__DrawDebugSphere(stage_, K5WMatrix__GetIdentity(), &red, 2.0f);
  K5WRenderStage__DrawDebugBox(stage_, K5WMatrix__GetIdentity(), &red, &size, &offset);
  auto w = EndAndWalk();
  ASSERT_EQ(w->log.draws.size(), 1u + 3 + 4);
  EXPECT_EQ(w->log.draws[0].state.reg[GE_ALPHA_TEST_ENABLE], 0u);
  EXPECT_EQ(w->log.draws[0].state.reg[GE_BLEND], 0x0AAu);  // replace
  EXPECT_EQ(K5WRenderStage__GetPacketEntry(stage_), K5WRenderStage__GetDefaultPacketEntry(stage_));
}

}  // namespace
