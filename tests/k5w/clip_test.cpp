#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "k5w/K5WCamera.h"
#include "k5w/K5WClip.h"
#include "k5w/K5WFrameFixture.h"

namespace {

// Float positions (and an 8888 colour), as a clipper reads them.
constexpr uint32_t kType = 0x180 | 7u << 2;

class K5WClipTest : public K5WFrameTest {
 protected:
  void SetUp() override {
    K5WFrameTest::SetUp();
    K5WContext__BeginFrame(&ctx_);
    stage_ = K5WContext__CreateRenderStage(&ctx_, 0);
    K5WCameraDesc desc;
    K5WCameraDesc__InitDefault(&desc);
    camera_ = K5WCamera__Create(&ctx_, &desc, K5WMatrix__GetIdentity());
    data_ = static_cast<uint8_t*>(PlatformHeapAlloc(4096, 16));
  }
  void TearDown() override {
    PlatformHeapFree(data_);
    K5WFrameTest::TearDown();
  }

  // Vertices of kType at data_: colour white, position as given.
  const void* Vertices(const std::vector<K5WVector>& points) {
    for (size_t i = 0; i < points.size(); ++i) {
      uint8_t* v = data_ + 16 * i;
      std::memcpy(v, &colour_, 4);
      std::memcpy(v + 4, &points[i].x, 12);
    }
    return data_;
  }

  // Clips through the camera's blended view-projection inside a chunk, walks the frame and returns
  // the draws.
  std::unique_ptr<Walk> Clip(uint32_t primitive, const std::vector<K5WVector>& points, const void* indices = nullptr,
                             uint32_t count = 0, uint32_t type = kType) {
    const void* v = Vertices(points);
    uint32_t* p = K5WRenderStage__BeginPacket(stage_, 0);
    p = K5WClip__WriteStrip(p, &camera_->blendedViewProj, primitive, type, count ? count : uint32_t(points.size()),
                            indices, v, nullptr);
    K5WRenderStage__EndPacket(stage_, p);
    return EndAndWalk();
  }

  K5WRenderStage* stage_;
  K5WCamera* camera_;
  uint8_t* data_;
  uint32_t colour_ = 0xFFFFFFFF;  // of every vertex (a 16-bit format reads the low half)
};

struct Drawn {
  uint32_t primitive, count;
};
std::vector<Drawn> Draws(const K5WFrameTest::Walk& w) {
  std::vector<Drawn> d;
  for (const GeDrawRecord& r : w.log.draws) d.push_back({r.draw.primitive, r.draw.count});
  return d;
}
bool operator==(const Drawn& a, const Drawn& b) { return a.primitive == b.primitive && a.count == b.count; }
void PrintTo(const Drawn& d, std::ostream* os) { *os << "(" << d.primitive << ", " << d.count << ")"; }

const K5WVector kIn0 = {0, 0, 50, 1}, kIn1 = {5, 0, 50, 1}, kIn2 = {0, 5, 50, 1}, kIn3 = {5, 5, 50, 1};
const K5WVector kBehind0 = {0, 0, -50, 1}, kBehind1 = {1, 0, -50, 1};

TEST_F(K5WClipTest, TrianglesCrossingTheNearPlaneBecomeFans) {
  struct Case {
    const char* name;
    std::vector<K5WVector> points;
    std::vector<Drawn> want;
  } cases[] = {
      {"one vertex behind", {kIn0, kIn1, kBehind0}, {{GE_PRIM_TRIANGLE_FAN, 4}}},
      {"two vertices behind", {kIn0, kBehind0, kBehind1}, {{GE_PRIM_TRIANGLE_FAN, 3}}},
      {"all behind", {kBehind0, kBehind1, {0, 5, -50, 1}}, {}},
      {"all inside", {kIn0, kIn1, kIn2}, {{GE_PRIM_TRIANGLES, 3}}},
      // seven vertices: two triangles, the seventh ignored
      {"a list of seven", {kIn0, kIn1, kIn2, kIn1, kIn3, kIn2, kIn0}, {{GE_PRIM_TRIANGLES, 3}, {GE_PRIM_TRIANGLES, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    K5WContext__BeginFrame(&ctx_);
    stage_ = K5WContext__CreateRenderStage(&ctx_, 0);
    auto w = Clip(GE_PRIM_TRIANGLES, c.points);
    EXPECT_EQ(Draws(*w), c.want);
  }
}

TEST_F(K5WClipTest, FanVerticesLieOnTheNearPlane) {
  auto w = Clip(GE_PRIM_TRIANGLES, {kIn0, kIn1, kBehind0});
  ASSERT_EQ(w->log.draws.size(), 1u);
  const GeDrawRecord& d = w->log.draws[0];
  EXPECT_EQ(d.draw.vertexType, 511u - 3 - 96);  // no texture, no normal: 8888 colour and float position
  const uint8_t* v = static_cast<const uint8_t*>(GePointer(d.draw.vertexAddress));
  bool onNear = false;
  for (uint32_t i = 0; i < d.draw.count; ++i) {
    float z;
    std::memcpy(&z, v + 16 * i + 12, 4);
    uint32_t colour;
    std::memcpy(&colour, v + 16 * i, 4);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_GE(z, 4.9f);  // nothing behind the near plane (z = 5) is left
    if (std::fabs(z - 5.0f) < 0.01f) onNear = true;
  }
  EXPECT_TRUE(onNear);
}

// The fan's vertices carry the colour in 8888 whatever the source format; every channel differs, so a
// channel read from the wrong bits or packed into the wrong byte shows.
TEST_F(K5WClipTest, SixteenBitColoursAreReencodedInTheFan) {
  struct Case {
    const char* name;
    uint32_t format, bits;
    uint8_t want[4];  // r, g, b, a
  } cases[] = {
      // r 1/31, g 5/63, b 3/31
      {"5650", GE_VT_COLOR_5650, 1 | 5 << 5 | 3 << 11, {8, 20, 24, 255}},
      // r 4/31, g 8/31, b 16/31, alpha bit set
      {"5551", GE_VT_COLOR_5551, 4 | 8 << 5 | 16 << 10 | 0x8000, {32, 65, 131, 255}},
      // r 1/15, g 2/15, b 4/15, a 8/15
      {"4444", GE_VT_COLOR_4444, 0x8421, {17, 34, 68, 136}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    K5WContext__BeginFrame(&ctx_);
    stage_ = K5WContext__CreateRenderStage(&ctx_, 0);
    colour_ = c.bits;
    auto w = Clip(GE_PRIM_TRIANGLES, {kIn0, kIn1, kBehind0}, nullptr, 0, 0x180 | c.format << 2);
    ASSERT_EQ(w->log.draws.size(), 1u);
    const GeDrawRecord& d = w->log.draws[0];
    EXPECT_EQ(d.draw.vertexType, 511u - 3 - 96);
    const uint8_t* v = static_cast<const uint8_t*>(GePointer(d.draw.vertexAddress));
    for (uint32_t i = 0; i < d.draw.count; ++i) {
      // interpolated vertices may lose the last bit of a channel that scales to a whole number
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(v[16 * i + k], c.want[k], 1) << "vertex " << i << " channel " << k;
    }
  }
}

TEST_F(K5WClipTest, StripsKeepRunsAndReorderOddTriangles) {
  // six vertices: triangles 0 and 1 lie wholly left of the view, triangle 3 wholly above it, and
  // triangle 2 (vertices 2, 3, 4) crosses it
  std::vector<K5WVector> strip = {{-1000, 0, 50, 1},    {-1000, 5, 50, 1},   {-1000, -1000, 50, 1},
                                  {-1000, 1000, 50, 1}, {1000, 1000, 50, 1}, {0, 1000, 50, 1}};
  auto w = Clip(GE_PRIM_TRIANGLE_STRIP, strip);
  ASSERT_EQ(w->log.draws.size(), 3u);
  EXPECT_EQ(w->log.draws[0].draw.count, 4u);
  EXPECT_EQ(w->log.draws[1].draw.primitive, GE_PRIM_TRIANGLE_FAN);
  EXPECT_EQ(w->log.draws[2].draw.count, 3u);
  EXPECT_EQ(w->log.draws[0].draw.vertexAddress, GeAddressOf(data_));
  // triangle 3 copied in the order 3, 5, 4
  const uint8_t* copy = static_cast<const uint8_t*>(GePointer(w->log.draws[2].draw.vertexAddress));
  EXPECT_EQ(std::memcmp(copy, data_ + 16 * 3, 16), 0);
  EXPECT_EQ(std::memcmp(copy + 16, data_ + 16 * 5, 16), 0);
  EXPECT_EQ(std::memcmp(copy + 32, data_ + 16 * 4, 16), 0);
}

TEST_F(K5WClipTest, IndexedStripsDrawTrianglesOneByOne) {
  uint16_t* idx = reinterpret_cast<uint16_t*>(data_ + 2048);
  const uint16_t order[5] = {0, 1, 2, 3, 0};
  std::memcpy(idx, order, sizeof order);
  // triangle (1, 2, 3) crosses, (2, 3, 0) crosses, (0, 1, 2) is inside
  auto w = Clip(GE_PRIM_TRIANGLE_STRIP, {kIn0, kIn1, kIn2, kBehind0}, idx, 5, kType | 2u << 11);
  std::vector<Drawn> got = Draws(*w);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], (Drawn{GE_PRIM_TRIANGLE_STRIP, 3}));
  EXPECT_EQ(w->log.draws[0].draw.indexAddress, GeAddressOf(idx));
  EXPECT_EQ(got[1].primitive, GE_PRIM_TRIANGLE_FAN);
  EXPECT_EQ(got[2].primitive, GE_PRIM_TRIANGLE_FAN);
}

TEST_F(K5WClipTest, WhatTheClipperDoesNotTakePassesUnchanged) {
  struct Case {
    const char* name;
    uint32_t primitive, type;
    std::vector<Drawn> want;
  } cases[] = {
      {"sprites crossing", GE_PRIM_SPRITES, kType, {{GE_PRIM_SPRITES, 2}}},
      {"lines crossing", GE_PRIM_LINES, kType, {{GE_PRIM_LINES, 2}}},
      {"morphing vertices", GE_PRIM_TRIANGLES, kType | 1u << 18, {{GE_PRIM_TRIANGLES, 2}}},
      {"16-bit positions", GE_PRIM_TRIANGLES, 0x100 | 7u << 2, {{GE_PRIM_TRIANGLES, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    K5WContext__BeginFrame(&ctx_);
    stage_ = K5WContext__CreateRenderStage(&ctx_, 0);
    auto w = Clip(c.primitive, {kIn0, kBehind0, kIn2, kIn3}, nullptr, 2, c.type);
    EXPECT_EQ(Draws(*w), c.want);
  }
  uint32_t words[4];
  EXPECT_EQ(K5WClip__WriteStrip(words, &camera_->blendedViewProj, 7, kType, 3, nullptr, data_, nullptr), words);
}

// A strip whose clipped output would pass the end it is given stops short of it and says so; one that
// fits writes the same words as without an end.
TEST_F(K5WClipTest, AStripStopsBeforeItsEnd) {
  std::vector<K5WVector> points;
  for (int i = 0; i < 200; ++i) points.push_back(i % 2 ? kBehind0 : (i % 4 ? kIn1 : kIn0));
  const void* v = Vertices(points);
  const K5WMatrix* clip = &camera_->blendedViewProj;
  std::vector<uint32_t> words(0x4000, 0xA5A5A5A5u);
  uint32_t* free = K5WClip__WriteStrip(words.data(), clip, GE_PRIM_TRIANGLE_STRIP, kType, 200, nullptr, v, nullptr);
  const ptrdiff_t whole = free - words.data();
  ASSERT_GT(whole, 1024);  // the whole strip takes more than 4 KiB
  std::vector<uint32_t> unbounded(words.begin(), words.begin() + whole);

  std::fill(words.begin(), words.end(), 0xA5A5A5A5u);
  const uint32_t* end = words.data() + 1024;
  EXPECT_EQ(K5WClip__WriteStrip(words.data(), clip, GE_PRIM_TRIANGLE_STRIP, kType, 200, nullptr, v, end), nullptr);
  EXPECT_TRUE(std::all_of(words.begin() + 1024, words.end(), [](uint32_t w) { return w == 0xA5A5A5A5u; }));

  std::fill(words.begin(), words.end(), 0xA5A5A5A5u);
  EXPECT_EQ(K5WClip__WriteStrip(words.data(), clip, GE_PRIM_TRIANGLE_STRIP, kType, 200, nullptr, v,
                                words.data() + whole + 256),
            words.data() + whole);
  EXPECT_TRUE(std::equal(unbounded.begin(), unbounded.end(), words.begin()));
}

TEST(K5WVertexDecode, ColoursAndVectors) {
  struct Case {
    uint32_t format;
    uint32_t bits;
    K5WColor want;
  } cases[] = {
      {5, 0x7FFF, {1, 1, 1, 0}},  // 5551 with bit 15 clear: alpha 0
      {5, 0x801F, {1, 0, 0, 1}},
      {4, 0xF800, {0, 0, 1, 1}},  // 5650: blue in the top bits
      {6, 0x0F00, {0, 0, 1, 0}},
      // every channel non-zero and different
      {4, 1 | 5 << 5 | 3 << 11, {1 / 31.0f, 5 / 63.0f, 3 / 31.0f, 1}},
      {5, 4 | 8 << 5 | 16 << 10 | 0x8000, {4 / 31.0f, 8 / 31.0f, 16 / 31.0f, 1}},
      {6, 0x8421, {1 / 15.0f, 2 / 15.0f, 4 / 15.0f, 8 / 15.0f}},
      {7, 0xFF000080, {128 / 255.0f, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    uint8_t bytes[4];
    std::memcpy(bytes, &c.bits, 4);
    K5WColor got;
    K5WVertex__DecodeColor(&got, bytes, c.format);
    EXPECT_FLOAT_EQ(got.r, c.want.r) << c.format;
    EXPECT_FLOAT_EQ(got.g, c.want.g) << c.format;
    EXPECT_FLOAT_EQ(got.b, c.want.b) << c.format;
    EXPECT_FLOAT_EQ(got.a, c.want.a) << c.format;
  }
  const uint8_t normal8[3] = {0x80, 0x40, 0x00};
  K5WVector n;
  K5WVertex__DecodeVector(&n, normal8, 1, 3, true);
  EXPECT_EQ(n.x, -1.0f);
  EXPECT_EQ(n.y, 0.5f);
  K5WVertex__DecodeVector(&n, normal8, 1, 2, false);
  EXPECT_EQ(n.x, 1.0f);  // texture coordinates are unsigned
  K5WVertexLayout layout;
  K5WVertex__GetLayout(0x1B5, &layout);  // 8-bit uv, 5551 colour, 8-bit normal, float position
  EXPECT_EQ(layout.stride, 20u);
  EXPECT_EQ(layout.ge.posOffset, 8u);
  EXPECT_EQ(layout.outputType, 511u);
}

}  // namespace
