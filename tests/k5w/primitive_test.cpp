#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "k5w/K5WCamera.h"
#include "k5w/K5WFrameFixture.h"
#include "k5w/K5WPrim.h"

namespace {

using Words = std::vector<uint32_t>;

class K5WPrimTest : public K5WFrameTest {
 protected:
  void SetUp() override {
    K5WFrameTest::SetUp();
    K5WContext__BeginFrame(&ctx_);
    stage_ = K5WContext__CreateRenderStage(&ctx_, 0);
    K5WCameraDesc desc;
    K5WCameraDesc__InitDefault(&desc);
    K5WRenderStage__SetCamera(stage_, K5WCamera__Create(&ctx_, &desc, K5WMatrix__GetIdentity()));
    // a 16 x 16 texture for the textured draws
    texture_ = static_cast<uint8_t*>(PlatformHeapAlloc(16 * 16 * 4, 16));
  }
  void TearDown() override {
    PlatformHeapFree(texture_);
    K5WFrameTest::TearDown();
  }

  // Writes one chunk of the stage through the writer, ends the frame and walks it.
  template <class F>
  std::unique_ptr<Walk> Frame(F writer) {
    uint32_t* p = K5WRenderStage__BeginPacket(stage_, 0);
    p = K5WGe__TextureMode(p, GE_TPF_8888, 0, 0, 0);
    p = K5WGe__TextureLevel(p, 0, 16, 16, 16, texture_);
    K5WRenderStage__EndPacket(stage_, writer(p));
    return EndAndWalk();
  }

  K5WRenderStage* stage_;
  uint8_t* texture_;
};

const int16_t* Vertex16(const GeDrawRecord& d, uint32_t offset) {
  return reinterpret_cast<const int16_t*>(GePointer(d.draw.vertexAddress + offset));
}

TEST_F(K5WPrimTest, BlendPresets) {
  struct Case {
    uint32_t preset;
    Words want;
  } cases[] = {
      {0, {}},
      {1, {0xDF0000AA, 0xE0000000, 0xE1FFFFFF}},
      {2, {0xDF0000AA, 0xE0FFFFFF, 0xE1000000}},
      {16, {0xDF000032, 0xE0000000, 0xE1000000}},
      {17, {0xDF0000A2, 0xE0000000, 0xE1FFFFFF}},
      {18, {0xDF0002A2, 0xE0000000, 0xE1FFFFFF}},
      {32, {0xDF000054, 0xE0000000, 0xE1000000}},
      {33, {0xDF0000A4, 0xE0000000, 0xE1FFFFFF}},
      {34, {0xDF0002A4, 0xE0000000, 0xE1FFFFFF}},
      {99, {0xDF000032, 0xE0000000, 0xE1000000}},
  };
  for (const Case& c : cases) {
    uint32_t w[8];
    EXPECT_EQ(Words(w, K5WPacket__EmitBlend(w, c.preset)), c.want) << c.preset;
  }
}

// The 2D writers: coordinates truncated to 16 bits, the engine accepts every one of them.
TEST_F(K5WPrimTest, TwoDimensionalPrimitives) {
  const K5WVector corners[3] = {{10.7f, 20.2f, -16.9f, 1}, {30.9f, 40.5f, 0, 1}, {5, 6, 7, 1}};
  const K5WVector uvs[3] = {{0.5f, 15.9f, 0, 0}, {16, 0, 0, 0}, {3, 4, 0, 0}};
  const K5WColor colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 0.5f}, {0, 0, 1, 0}};
  auto w = Frame([&](uint32_t* p) {
    p = K5WPrim__DrawRect2D(p, corners, colours);
    p = K5WPrim__DrawRect2DUV(p, corners, uvs, colours);
    p = K5WPrim__DrawTriangle2DFlat(p, corners, colours);
    p = K5WPrim__DrawTriangle2DFlatUV(p, corners, uvs, colours);
    p = K5WPrim__DrawTriangle2DColor(p, corners, colours);
    p = K5WPrim__DrawTriangle2D(p, corners, uvs, colours);
    p = K5WPrim__DrawLine2D(p, corners, colours);
    p = K5WPrim__DrawLine2DUV(p, corners, uvs, colours);
    p = K5WPrim__DrawLine2DColor(p, corners, colours);
    p = K5WPrim__DrawLine2DColorUV(p, corners, uvs, colours);
    p = K5WPrim__DrawPoint2D(p, corners, colours);
    p = K5WPrim__DrawPoint2DUV(p, corners, uvs, colours);
    return K5WPrim__ClearDepth2D(p);
  });
  struct Want {
    uint32_t primitive, count, type;
    bool textured;
  } want[] = {
      {6, 2, 0x800100, false}, {6, 2, 0x800102, true}, {3, 3, 0x800100, false}, {3, 3, 0x800102, true},
      {3, 3, 0x80011C, false}, {3, 3, 0x80011E, true}, {1, 2, 0x800100, false}, {1, 2, 0x800102, true},
      {1, 2, 0x80011C, false}, {1, 2, 0x80011E, true}, {0, 1, 0x800100, false}, {0, 1, 0x800102, true},
      {6, 2, 0x800100, false},
  };
  ASSERT_EQ(w->log.draws.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    const GeDrawRecord& d = w->log.draws[i];
    EXPECT_EQ(d.draw.primitive, want[i].primitive) << i;
    EXPECT_EQ(d.draw.count, want[i].count) << i;
    EXPECT_EQ(d.draw.vertexType, want[i].type) << i;
    EXPECT_EQ(d.state.reg[GE_TEXTURE_ENABLE], want[i].textured ? 1u : 0u) << i;
  }
  // the rectangle (10.7, 20.2) - (30.9, 40.5): 10, 20 and 30, 40; flat colour in the material
  const int16_t* rect = Vertex16(w->log.draws[0], 0);
  EXPECT_EQ(rect[0], 10);
  EXPECT_EQ(rect[1], 20);
  EXPECT_EQ(rect[2], -16);
  EXPECT_EQ(rect[3], 30);
  EXPECT_EQ(rect[4], 40);
  EXPECT_EQ(w->log.draws[0].state.reg[GE_MATERIAL_AMBIENT], 0x0000FFu);
  EXPECT_EQ(w->log.draws[0].state.reg[GE_MATERIAL_ALPHA], 0xFFu);
  // texels, then the colour, then the coordinates
  const GeDrawRecord& full = w->log.draws[5];
  const int16_t* v = Vertex16(full, 16);  // the second vertex
  EXPECT_EQ(v[0], 16);
  EXPECT_EQ(v[1], 0);
  uint32_t colour;
  std::memcpy(&colour, v + 2, 4);
  EXPECT_EQ(colour, 0x7F00FF00u);
  EXPECT_EQ(v[4], 30);
  // the depth clear: clear mode with depth around a black screen rectangle
  const GeDrawRecord& clear = w->log.draws.back();
  EXPECT_EQ(clear.state.reg[GE_CLEAR_MODE], 0x401u);
  EXPECT_EQ(Vertex16(clear, 0)[3], 479);
  EXPECT_EQ(Vertex16(clear, 0)[4], 271);
  EXPECT_EQ(clear.state.reg[GE_MATERIAL_AMBIENT], 0u);
}

// Strips split at break flags: every strip of at least the minimum run is drawn.
TEST_F(K5WPrimTest, StripSplitting) {
  struct Case {
    const char* name;
    uint32_t count, minRun;
    std::vector<uint8_t> flags;  // empty: none
    std::vector<std::pair<uint32_t, uint32_t>> want;
  } cases[] = {
      {"no breaks", 5, 3, {0, 0, 0, 0, 0}, {{0, 5}}},
      {"a break at vertex 3", 5, 3, {0, 0, 0, 1, 0}, {{0, 3}, {2, 3}}},
      {"box lines", 16, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0}, {{0, 10}, {10, 2}, {12, 2}, {14, 2}}},
      {"a single-vertex run draws nothing", 1, 2, {0}, {}},
      {"without flags one strip whatever its size", 1, 2, {}, {{0, 1}}},
      {"breaks in a row", 8, 3, {0, 0, 0, 1, 1, 0, 0, 0}, {{0, 3}, {3, 5}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<uint32_t, uint32_t>> got;
    K5WPrim__SplitStrips(c.count, c.flags.empty() ? nullptr : c.flags.data(), c.minRun,
                         [&](uint32_t first, uint32_t n) {
                           got.push_back({first, n});
                         });
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST_F(K5WPrimTest, ThreeDimensionalBatches) {
  K5WVector pos[5], nrm[5], uv[5];
  K5WColor col[5];
  for (int i = 0; i < 5; ++i) {
    pos[i] = {static_cast<float>(i), static_cast<float>(i % 2), 10, 1};
    nrm[i] = {0, 0, -1, 0};
    uv[i] = {0.25f * i, 1, 0, 0};
    col[i] = {1, 1, 1, 1};
  }
  const uint8_t flags[5] = {0, 0, 0, 1, 0};
  auto w = Frame([&](uint32_t* p) {
    p = K5WPrim__EmitWorldMatrix(p, K5WMatrix__GetIdentity());
    p = K5WPrim__DrawStrips3D(p, 5, pos, nrm, col, uv, flags, 0, stage_);
    p = K5WPrim__DrawStripsEnvMap(p, 5, pos, nullptr, nrm, nullptr, 0, stage_);
    p = K5WPrim__DrawLines(p, nullptr, 5, nullptr, nullptr, pos, nullptr);
    return K5WPrim__DrawStrips3D(p, 5, pos, nullptr, nullptr, nullptr, nullptr, 1, stage_);
  });
  ASSERT_EQ(w->log.draws.size(), 5u);
  const GeDrawRecord& first = w->log.draws[0];
  EXPECT_EQ(first.draw.primitive, GE_PRIM_TRIANGLE_STRIP);
  EXPECT_EQ(first.draw.count, 3u);
  EXPECT_EQ(first.draw.vertexType, 0x1FFu);  // float uv, 8888 colour, float normal, float position
  EXPECT_EQ(first.state.reg[GE_LIGHTING_ENABLE], 1u);
  EXPECT_EQ(first.state.reg[GE_CULL_ENABLE], 0u);
  // the second strip starts two vertices back: vertex 2 first
  const float* second = static_cast<const float*>(GePointer(w->log.draws[1].draw.vertexAddress));
  EXPECT_EQ(second[0], 0.5f);  // its u
  EXPECT_EQ(second[6], 2.0f);  // its x (after uv, colour and normal)
  const GeDrawRecord& env = w->log.draws[2];
  EXPECT_EQ(env.draw.vertexType, 0x1E0u);
  EXPECT_EQ(env.state.reg[GE_TEX_MAP_MODE], 0x301u);  // through the texture matrix, from the normals
  EXPECT_EQ(env.state.reg[GE_LIGHTING_ENABLE], 0u);
  const GeDrawRecord& lines = w->log.draws[3];
  EXPECT_EQ(lines.draw.primitive, GE_PRIM_LINE_STRIP);
  EXPECT_EQ(lines.draw.count, 5u);
  EXPECT_EQ(lines.state.reg[GE_TEX_MAP_MODE], 0x300u);  // the environment strips put the map mode back
  EXPECT_EQ(lines.state.reg[GE_MATERIAL_DIFFUSE], 0xFFFFFFu);
  // a batch through the clipper that lies wholly inside is drawn as it is
  EXPECT_EQ(w->log.draws[4].draw.count, 5u);
}

TEST_F(K5WPrimTest, Sprites) {
  K5WMatrix rows;
  K5WMatrix__Identity(&rows);
  rows.m[0][0] = 4, rows.m[1][1] = 6;
  const K5WVector at2 = {10, 20, 30, 2}, again = {50, 60, 70, 2}, at1 = {1, 2, 3, 1};
  const K5WVector defaultUV = {0, 0, 1, 1}, partUV = {0.25f, 0, 0.5f, 1};
  const K5WColor red = {1, 0, 0, 1};
  uint32_t* start = nullptr;
  uint32_t* afterFirstDraw = nullptr;
  uint32_t* afterSecondDraw = nullptr;
  auto w = Frame([&](uint32_t* p) {
    p = K5WSprite__Begin(p, stage_, 1);
    p = K5WSprite__SetRows(p, &rows);
    start = p;
    p = K5WSprite__SetUV(p, &defaultUV);
    EXPECT_EQ(p - start, 1);  // only the BASE of the constant quad
    p = K5WSprite__Draw(p, &at2, &red);
    afterFirstDraw = p;
    p = K5WSprite__Draw(p, &again, &red);
    afterSecondDraw = p;
    p = K5WSprite__SetUV(p, &partUV);
    p = K5WSprite__Draw(p, &at1, nullptr);
    return K5WSprite__End(p);
  });
  // the first draw: the full world matrix halved; the second: the translation alone, no colour
  EXPECT_EQ(afterFirstDraw[0], GeWord(GE_WORLD_START, 9));
  EXPECT_EQ(afterSecondDraw - afterFirstDraw, 4 + 2);
  ASSERT_EQ(w->log.draws.size(), 3u);
  const GeState& s0 = w->log.draws[0].state;
  EXPECT_EQ(s0.world[0], 2.0f);
  EXPECT_EQ(s0.world[4], 3.0f);
  EXPECT_EQ(s0.world[9], 5.0f);
  EXPECT_EQ(s0.reg[GE_MATERIAL_AMBIENT], 0x0000FFu);
  EXPECT_EQ(w->log.draws[0].draw.vertexType, 0x183u);
  const GeState& s1 = w->log.draws[1].state;
  EXPECT_EQ(s1.world[0], 2.0f);
  EXPECT_EQ(s1.world[9], 25.0f);
  EXPECT_EQ(s1.world[11], 35.0f);
  // w = 1: rows and translation as they are; white; an inline quad with the rectangle's UVs
  const GeDrawRecord& d2 = w->log.draws[2];
  EXPECT_EQ(d2.state.world[0], 4.0f);
  EXPECT_EQ(d2.state.world[11], 3.0f);
  EXPECT_EQ(d2.state.reg[GE_MATERIAL_AMBIENT], 0xFFFFFFu);
  const float* quad = static_cast<const float*>(GePointer(d2.draw.vertexAddress));
  EXPECT_EQ(quad[5], 0.5f);   // second vertex: right u
  EXPECT_EQ(quad[11], 1.0f);  // third vertex: bottom v
}

TEST_F(K5WPrimTest, DebugShapes) {
  const K5WVector centre = {1, 2, 3, 1}, half = {1, 1, 1, 0};
  const K5WColor green = {0, 1, 0, 1};
  auto w = Frame([&](uint32_t* p) {
    p = K5WDebug__DrawSphere(p, stage_, K5WMatrix__GetIdentity(), &centre, 2.0f);
    p = K5WDebug__DrawBox(p, stage_, K5WMatrix__GetIdentity(), &centre, &half, &green);
    return K5WDebug__DrawMatrixBox(p, stage_, nullptr, K5WMatrix__GetIdentity(), &green);
  });
  std::vector<uint32_t> counts;
  for (const GeDrawRecord& d : w->log.draws) counts.push_back(d.draw.count);
  EXPECT_EQ(counts, (std::vector<uint32_t>{10, 10, 10, 10, 2, 2, 2, 10, 2, 2, 2}));
  // the second circle is in the x-y plane: its first point is straight above the centre
  const float* circle = static_cast<const float*>(GePointer(w->log.draws[1].draw.vertexAddress));
  EXPECT_EQ(circle[3 + 1], 4.0f);
  EXPECT_EQ(w->log.draws[1].state.reg[GE_MATERIAL_AMBIENT], 0x3FFF3Fu);  // the second debug colour
}

}  // namespace
