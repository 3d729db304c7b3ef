// Models made by the tools, drawn by the engine and the software rasteriser, compared with stored
// pictures: the model writer's files relocated in console memory, their textures written by the
// picture writer and read by the picture loader into texture objects, the engine's model drawing with
// materials, a light set, fog and a camera, and the frame list run through the graphics utility
// library's stand-in (the executor with the rasteriser) as the 3D layer runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/ModelText.h"
#include "k5w/K5WBind.h"
#include "k5w/K5WCamera.h"
#include "k5w/K5WFog.h"
#include "k5w/K5WFrameFixture.h"
#include "k5w/K5WLight.h"
#include "k5w/K5WModel.h"
#include "k5w/K5WModelDraw.h"
#include "k5w/K5WMotionEval.h"
#include "k5w/K5WTexture.h"
#include "platform/GeRasterTestUtil.h"
#include "platform/PlatformGu.h"
#include "tools/k5wwriter/K5WWriter.h"
#include "tools/picwrite/PicWrite.h"

namespace {

// The engine's world has y pointing down the screen (the 3D layer's camera takes (0, 1, 0) as its up
// vector, the lights shine from -y): a floor at y 40 under the camera, seen from above, reaching from
// behind the camera into the fog, and a box on it.
const char* const kGround =
    "node ground -\n"
    "material grass texture grass lighting 1\n"
    "mesh floor ground uv float colour normal float\n"
    "use grass\n"
    "v -600 0 -300 n 0 -1 0 uv 0 0\n"
    "v 600 0 -300 n 0 -1 0 uv 12 0\n"
    "v 600 0 1500 n 0 -1 0 uv 12 18\n"
    "v -600 0 1500 n 0 -1 0 uv 0 18\n"
    "f 0 1 2\n"
    "f 0 2 3\n";
const char* const kBox =
    "node box -\n"
    "material wood texture wood lighting 1\n"
    "mesh box box uv float colour normal float\n"
    "use wood\n"
    "box -15 -30 -15 15 0 15 c 0.8 0.6 0.4 1\n";

std::unique_ptr<ConsoleFile> Model(const std::string& text, const K5WTextureNameRecord* names, uint32_t count) {
  std::string error;
  auto model = quj_test::ModelFromText(text, &error, names, count);
  EXPECT_TRUE(model) << error;
  return model;
}

// A picture written as a GIM file by the picture writer and loaded into a texture object.
void LoadTexture(K5WTexture* tex, int w, int h, picwrite::Layout layout, uint32_t (*colour)(int x, int y)) {
  picwrite::Picture p;
  p.width = w, p.height = h;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint32_t c = colour(x, y);
      for (int k = 0; k < 4; k++) p.rgba.push_back(uint8_t(c >> (8 * k)));
    }
  picwrite::GimOptions options;
  options.layout = layout;
  std::vector<uint8_t> gim;
  std::string error;
  ASSERT_TRUE(picwrite::WriteGim({p}, options, &gim, &error)) << error;
  K5WTexture__Init(tex);
  ASSERT_EQ(K5WTexture__LoadImage(tex, gim.data(), int(gim.size()), 0), 0);
}

uint32_t Grass(int x, int y) {
  uint32_t n = uint32_t(x * 7 + y * 13) * 2654435761u >> 27;
  bool tuft = ((x / 8) + (y / 8)) & 1;
  return 0xFF000000u | ((tuft ? 0x208040u : 0x30A050u) + n * 0x010201u);
}
uint32_t Wood(int x, int y) {
  uint32_t grain = uint32_t((x * 3 + (y % 7)) % 16) * 3;
  bool edge = x < 2 || y < 2 || x > 29 || y > 29;
  return 0xFF000000u | (edge ? 0x203040u : 0x4080C0u + grain * 0x010101u);
}

K5WMatrix At(float x, float y, float z) {
  K5WMatrix m;
  K5WMatrix__Identity(&m);
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return m;
}

// The text of a file of the sample disc's model sources.
std::string DiscSource(const char* name) {
  std::string error;
  std::string text = quj_test::SampleDiscSource(name, &error);
  EXPECT_FALSE(text.empty()) << error;
  return text;
}

// The view of a camera at eye looking at target, the world's +y down the screen (the 3D layer's up
// vector): view x right, y down, z ahead; points are row vectors.
K5WMatrix LookAt(K5WVector eye, K5WVector target) {
  K5WVector ahead = {target.x - eye.x, target.y - eye.y, target.z - eye.z, 0}, down = {0, 1, 0, 0}, right;
  K5WVector__Normalize3(&ahead, &ahead);
  const float d = K5WVector__Dot3(&down, &ahead);
  down = {down.x - d * ahead.x, down.y - d * ahead.y, down.z - d * ahead.z, 0};
  K5WVector__Normalize3(&down, &down);
  K5WVector__Cross(&right, &down, &ahead);
  K5WMatrix m;
  K5WMatrix__Identity(&m);
  const K5WVector* axes[3] = {&right, &down, &ahead};
  for (int c = 0; c < 3; c++) {
    m.m[0][c] = axes[c]->x, m.m[1][c] = axes[c]->y, m.m[2][c] = axes[c]->z;
    m.m[3][c] = -K5WVector__Dot3(&eye, axes[c]);
  }
  return m;
}

class K5WModelGolden : public K5WFrameTest {
 protected:
  void SetUp() override {
    K5WFrameTest::SetUp();
    list_ = static_cast<uint32_t*>(PlatformHeapAlloc(64 * 1024, 64));
    LoadTexture(&textures_[0], 64, 64, picwrite::Layout::k5650, Grass);
    LoadTexture(&textures_[1], 32, 32, picwrite::Layout::k8888, Wood);
    for (int i = 0; i < 2; i++) table_[i] = K5WTextureSlot{0, &textures_[i], nullptr, 0};
    K5WContext__SetTextureTable(&ctx_, table_, 2);
    ground_ = Model(kGround, kNames, 2);
    box_ = Model(kBox, kNames, 2);
    // the 3D layer's start-up list
    sceGuInit();
    sceGuStart(GU_DIRECT, list_);
    sceGuDrawBuffer(GU_PSM_8888, reinterpret_cast<void*>(0), 512);
    sceGuDispBuffer(480, 272, reinterpret_cast<void*>(0x88000), 512);
    sceGuDepthBuffer(reinterpret_cast<void*>(0x110000), 512);
    sceGuOffset(2048 - 240, 2048 - 136);
    sceGuScissor(0, 0, 480, 272);
    sceGuEnable(GU_LIGHTING);
    sceGuEnable(GU_BLEND);
    sceGuBlendFunc(GE_BE_ADD, GE_BF_SRC_ALPHA, GE_BF_ONE_MINUS_SRC_ALPHA, 0, 0);
    sceGuDepthFunc(GE_TEST_GREATER_EQUAL);
    sceGuEnable(GU_DEPTH_TEST);
    sceGuShadeModel(GU_SMOOTH);
    sceGuClearColor(0xFFD8B090);
    sceGuClearDepth(0);
    sceGuFinish();
  }
  void TearDown() override {
    K5WTexture__Release(&textures_[0]);
    K5WTexture__Release(&textures_[1]);
    PlatformHeapFree(list_);
    K5WFrameTest::TearDown();
  }

  // A frame of one stage: the camera at the origin looking along +z unless a view is given, a light
  // from above and in front (from the given direction), fog from 200 to 1400 units.
  K5WRenderStage* Begin(bool clip, const K5WMatrix* view = K5WMatrix__GetIdentity(),
                        K5WVector towardsLight = {0.5f, -0.8f, -0.35f, 0}) {
    K5WContext__SetModelFlag(&ctx_, clip ? 1 : 0);
    K5WContext__BeginFrame(&ctx_);
    K5WRenderStage* stage = K5WContext__CreateRenderStage(&ctx_, 0);
    K5WCameraDesc desc;
    K5WCameraDesc__InitDefault(&desc);
    K5WRenderStage__SetCamera(stage, K5WCamera__Create(&ctx_, &desc, view));
    static K5WDirectionalLight light;
    light = {towardsLight, {0.85f, 0.85f, 0.8f, 1}};
    K5WLightSetDesc lights;
    K5WLightSetDesc__Init(&lights);
    lights.ambient = {0.3f, 0.3f, 0.35f, 1};
    lights.directional = &light;
    lights.directionalCount = 1;
    K5WRenderStage__SetLightSet(stage, K5WLightSet__Create(&ctx_, &lights));
    K5WFogDesc fog = {{0.56f, 0.69f, 0.85f, 0}, 200, 0, 1400, 1};
    K5WRenderStage__SetFog(stage, K5WFog__Create(&ctx_, &fog));
    return stage;
  }
  // Ends the frame and runs it as the 3D layer submits it: clear, call the frame list, finish.
  void Submit() {
    ASSERT_EQ(K5WContext__EndFrame(&ctx_), K5W_OK);
    GeRasterResetStats();
    sceGuStart(GU_DIRECT, list_);
    sceGuScissor(0, 0, 480, 272);
    sceGuClear(GU_COLOR_BUFFER_BIT | GU_STENCIL_BUFFER_BIT | GU_DEPTH_BUFFER_BIT);
    sceGuCallList(K5WContext__GetFrameList(&ctx_));
    sceGuFinish();
    ASSERT_EQ(PlatformGuLastRun().error, GE_OK) << PlatformGuLastRun().message;
    EXPECT_EQ(GeRasterGetStats().refused, 0u);
  }

  static constexpr K5WTextureNameRecord kNames[2] = {{"grass", {}}, {"wood", {}}};
  K5WTexture textures_[2];
  K5WTextureSlot table_[2];
  std::unique_ptr<ConsoleFile> ground_, box_;
  uint32_t* list_ = nullptr;
};

// The ground runs from behind the camera into the fog (cut at the near plane by the engine's clipper),
// two lit, textured boxes overlap, the nearer drawn first: the farther one shows only beside it.
TEST_F(K5WModelGolden, LitTexturedFoggedModelsClippedAndInDepthOrder) {
  K5WRenderStage* stage = Begin(true);
  const K5WMatrix ground = At(0, 40, 0), nearBox = At(-12, 40, 140), farBox = At(20, 40, 260);
  EXPECT_EQ(K5WModel__Draw(stage, ground_->as<K5WModel>(), nullptr, &ground, nullptr), 0);
  EXPECT_EQ(K5WModel__Draw(stage, box_->as<K5WModel>(), nullptr, &nearBox, nullptr), 0);
  EXPECT_EQ(K5WModel__Draw(stage, box_->as<K5WModel>(), nullptr, &farBox, nullptr), 0);
  static std::vector<uint32_t> primitives;
  primitives.clear();
  PlatformGuSetDrawHook(
      [](void* user, const GeDraw& d, const GeState& s) {
        primitives.push_back(d.primitive);
        GeRasterDrawHook(user, d, s);
      },
      nullptr);
  Submit();
  PlatformGuSetDrawHook(nullptr, nullptr);
  EXPECT_NE(std::find(primitives.begin(), primitives.end(), uint32_t(GE_PRIM_TRIANGLE_FAN)), primitives.end());
  raster_test::ExpectGolden("models-lit-textured-fogged");
}

// Culling keeps the faces turned towards the camera: a closed model drawn with its material's culling
// looks the same as drawn with none (the depth test alone hiding its far side), seen from any side,
// but for a few pixels along its edges, where a far face meets a near one at the same depth.
TEST_F(K5WModelGolden, CulledModelsShowTheirOutside) {
  auto noCull =
      Model(std::string(kBox).replace(std::string(kBox).find("lighting 1"), 10, "lighting 1 cull 0"), kNames, 2);
  for (float turn : {0.0f, 1.1f, 2.5f, 4.0f}) {
    SCOPED_TRACE(turn);
    std::vector<uint32_t> picture[2];
    for (int culled = 0; culled < 2; culled++) {
      K5WRenderStage* stage = Begin(false);
      K5WMatrix place;
      K5WMatrix__Identity(&place);
      K5WMatrix__RotateY(&place, &place, turn);
      K5WMatrix__RotateX(&place, &place, 0.5f);
      place.m[3][1] = 10, place.m[3][2] = 90;
      K5WModel* model = (culled ? box_ : noCull)->as<K5WModel>();
      EXPECT_EQ(K5WModel__Draw(stage, model, nullptr, &place, nullptr), 0);
      Submit();
      picture[culled].assign(raster_test::Frame(), raster_test::Frame() + 512 * 272);
    }
    int differ = 0, model = 0;
    for (size_t i = 0; i < picture[0].size(); i++) {
      differ += picture[0][i] != picture[1][i];
      model += i % 512 < 480 && picture[1][i] != picture[1][0];  // not the clear colour
    }
    EXPECT_GT(model, 5000);
    EXPECT_LT(differ * 100, model);
  }
}

// The sample disc's ground, box and walking figure as their descriptions stand, the figure posed by
// its walk, seen from above and in front. The world's y grows downward: everything stands on y 0 and
// reaches up to smaller y, so the figure stands on its feet with its head up and the floor, seen from
// above, shows its face.
TEST_F(K5WModelGolden, TheSampleDiscsModelsStandOnTheGround) {
  // untextured: the disc's models name pictures that the test's table does not hold
  auto ground = Model(DiscSource("ground.mdl"), nullptr, 0), box = Model(DiscSource("box.mdl"), nullptr, 0),
       figure = Model(DiscSource("figure.mdl"), nullptr, 0);
  k5wtool::MotionDesc walkDesc;
  std::vector<uint8_t> walkBytes;
  std::string error;
  ASSERT_TRUE(k5wtool::ParseMotionText(DiscSource("walk.mot"), &walkDesc, &error)) << error;
  ASSERT_TRUE(k5wtool::WriteMotion(walkDesc, &walkBytes, &error)) << error;
  ConsoleFile walkFile(walkBytes);
  K5WMotion* walk = walkFile.as<K5WMotion>();
  ASSERT_EQ(K5WMotion__Relocate(walk, walkFile.size()), 0);

  // the figure a quarter of a step into its walk
  K5WModel* body = figure->as<K5WModel>();
  const int tracks = K5WMotion__GetCount(walk), nodes = K5WModel__GetNodeCount(body);
  std::vector<K5WPose> poses(tracks);
  std::vector<uint16_t> table = {uint16_t(tracks)};
  for (int t = 0; t < tracks; t++) {
    const int node = K5WModel__FindNode(body, K5WMotion__GetName(walk, t));
    ASSERT_GE(node, 0) << K5WMotion__GetName(walk, t);
    table.push_back(uint16_t(node));
  }
  K5WMotion__Eval(walk, poses.data(), 0x111, 0.125f);
  std::vector<K5WMatrix> local(nodes), world(nodes);
  K5WModel__CopyBaseMatrices(body, local.data());
  K5WPose__ApplyToNodes(poses.data(), local.data(), table.data());
  K5WModel__ComputeWorldMatrices(body, world.data(), local.data());

  const K5WMatrix view = LookAt({610, -95, 820, 1}, {640, -30, 630, 1});
  K5WRenderStage* stage = Begin(true, &view, {0.3f, -0.8f, 0.5f, 0});
  const K5WMatrix origin = At(0, 0, 0), boxAt = At(672, 0, 612), figureAt = At(625, 0, 640);
  EXPECT_EQ(K5WModel__Draw(stage, ground->as<K5WModel>(), nullptr, &origin, nullptr), 0);
  EXPECT_EQ(K5WModel__Draw(stage, box->as<K5WModel>(), nullptr, &boxAt, nullptr), 0);
  EXPECT_EQ(K5WModel__Draw(stage, body, world.data(), &figureAt, nullptr), 0);
  Submit();
  // the floor fills the bottom of the picture (seen from below it would be culled: the clear colour)
  int floor = 0;
  for (int x = 0; x < 480; x++) floor += (raster_test::Pixel(x, 271) & 0xFFFFFF) != 0xD8B090;
  EXPECT_EQ(floor, 480);
  raster_test::ExpectGolden("sample-models-upright");
}

}  // namespace
