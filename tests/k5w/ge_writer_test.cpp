/*
 * Checks the writers of graphics commands word by word. A writer takes a position in the list,
 * stores its words there and returns the position after them, so calls can be chained and the
 * length is the difference of two pointers. Tables pair writers with the exact words expected,
 * while separate tests cover writers that depend on values saved by earlier calls, such as the
 * depth range, the scissor region and the texture map mode. Those values outlive a call, so the
 * test class resets them before each test, and the order of calls inside such a test matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "k5w/K5WGe.h"
#include "platform/ConsoleHeap.h"
#include "platform/ConsoleMemory.h"
#include "platform/ge/GeCommands.h"

namespace {

using Words = std::vector<uint32_t>;

// Runs a writer on a fresh buffer and returns the words it wrote.
Words Write(const std::function<uint32_t*(uint32_t*)>& writer) {
  static uint32_t buffer[256];
  // The fill makes a word that a writer skipped but counted show up as 0xDEADBEEF, and not as a
  // leftover from the previous case, since the buffer is static.
  for (uint32_t& w : buffer) w = 0xDEADBEEF;
  uint32_t* end = writer(buffer);
  // The words are copied out, so a result stays valid when the next call reuses the buffer.
  return Words(buffer, end);
}

// A float argument keeps its upper 24 bits below the command byte: 1.0f is 0x3F800000, so command
// 0x48 gives 0x483F8000, as the texture scale case spells out.
uint32_t F(uint32_t command, float f) { return GeFloatWord(command, f); }

// An address with bits 24-27 set, as console main memory has.
const void* At(uint32_t a) { return GePointer(a); }

class K5WGeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The writers share one saved state, so without the reset a test would depend on the ones that
    // ran before it.
    K5WGe__ResetState();
    // Jump targets and patched words hold console addresses, so tests that compare them need a
    // list in console memory; the static buffer of Write is enough for the others.
    list_ = static_cast<uint32_t*>(PlatformHeapAlloc(4096, 64));
  }
  void TearDown() override { PlatformHeapFree(list_); }
  uint32_t* list_ = nullptr;  // list words in console memory
};

// A writer with the words it must write.
struct WriterCase {
  const char* name;
  // A plain function pointer, so the lambdas in the tables cannot capture and must build their
  // arguments themselves.
  uint32_t* (*writer)(uint32_t*);
  Words want;
};

// A matrix holding 1 to 16 in row order.
K5WMatrix Counting() {
  K5WMatrix m;
  for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = static_cast<float>(i + 1);
  return m;
}

// The fourth component is there to be left out: the light and spot cases expect x, y and z only.
const K5WVector kDirection = {1.5f, -2.0f, 0.25f, 1.0f};

// The list's flow (return, end, signal, call, jump) and the drawing commands.
const WriterCase kListWriters[] = {
    {"ret", [](uint32_t* o) { return K5WGe__Ret(o); }, {0x0B000000}},
    {"end", [](uint32_t* o) { return K5WGe__End(o); }, {0x0C000000}},
    {"signal", [](uint32_t* o) { return K5WGe__Signal(o, 0x1FF, 0x12345); }, {0x0EFF2345, 0x0C000000}},
    {"call", [](uint32_t* o) { return K5WGe__Call(o, At(0x0812ABCD)); }, {0x10080000 | 0x12AB, 0x0A12ABCD}},
    {"jump", [](uint32_t* o) { return K5WGe__Jump(o, At(0x04000080)); }, {0x10040000, 0x08000080}},
    {"draw indexed",
     [](uint32_t* o) { return K5WGe__Draw(o, 4, 0x11C, 0x1234, At(0x09000010), At(0x09000020)); },
     {0x1200011C, 0x10090000, 0x02000010, 0x01000020, 0x04041234}},
    // indices in another 16 MB window than the vertices get their own BASE
    {"draw indexed across windows",
     [](uint32_t* o) { return K5WGe__Draw(o, 4, 0x11C, 0x1234, At(0x08000010), At(0x09000020)); },
     {0x1200011C, 0x10080000, 0x02000010, 0x10090000, 0x01000020, 0x04041234}},
    {"draw plain no type",
     [](uint32_t* o) { return K5WGe__Draw(o, 13, 0, 0x12345, nullptr, At(0x08000040)); },
     {0x10080000, 0x01000040, 0x04052345}},
    {"bezier",
     [](uint32_t* o) { return K5WGe__DrawBezier(o, 0, 4, 0x107, nullptr, At(0x08000000)); },
     {0x12000000, 0x10080000, 0x01000000, 0x05000704}},
    {"spline",
     [](uint32_t* o) { return K5WGe__DrawSpline2(o, 0x980, 5, 6, 1, 7, At(0x08000100), At(0x08000200)); },
     {0x12000980, 0x10080002, 0x02000100, 0x01000200, 0x060D0605}},
    {"patch divide", [](uint32_t* o) { return K5WGe__PatchDivide(o, 0xFFFF08, 0x81); }, {0x36FF8108}},
    {"patch prim 4", [](uint32_t* o) { return K5WGe__PatchPrimitive(o, 4); }, {0x37000000}},
    {"patch prim 2", [](uint32_t* o) { return K5WGe__PatchPrimitive(o, 2); }, {0x37000001}},
    {"patch prim 3", [](uint32_t* o) { return K5WGe__PatchPrimitive(o, 3); }, {0x37000002}},
};

// Enables, bones, material colours and lights.
const WriterCase kLightingWriters[] = {
    {"enables",
     [](uint32_t* o) {
       // Every call continues at the pointer returned by the one before, so the nine words must
       // come out in call order. The light index is added to the command: light 3 gives 0x18 + 3 =
       // 0x1B.
       o = K5WGe__EnableLighting(o, 1);
       o = K5WGe__EnableLight(o, 3, 1);
       o = K5WGe__EnableTexture(o, 0);
       o = K5WGe__EnableFog(o, 1);
       o = K5WGe__EnableDither(o, 0);
       o = K5WGe__EnableBlend(o, 1);
       o = K5WGe__EnableAlphaTest(o, 1);
       o = K5WGe__EnableDepthTest(o, 1);
       return K5WGe__EnableStencilTest(o, 0);
     },
     {0x17000001, 0x1B000001, 0x1E000000, 0x1F000001, 0x20000000, 0x21000001, 0x22000001, 0x23000001, 0x24000000}},
    {"bone",
     [](uint32_t* o) {
       // A bone takes 12 floats, so bone 2 starts at 2 * 12 = 24 = 0x18. The fourth column is
       // dropped, which is why 4, 8, 12 and 16 are absent from the expected words.
       const K5WMatrix m = Counting();
       return K5WGe__Bone(o, 2, &m);
     },
     {0x2A000018, F(0x2B, 1), F(0x2B, 2), F(0x2B, 3), F(0x2B, 5), F(0x2B, 6), F(0x2B, 7), F(0x2B, 9), F(0x2B, 10),
      F(0x2B, 11), F(0x2B, 13), F(0x2B, 14), F(0x2B, 15)}},
    {"material colours 1|4",
     [](uint32_t* o) { return K5WGe__MaterialColors(o, 5, 0x80112233); },
     {0x55112233, 0x58000080, 0x57112233}},
    {"material colours all",
     [](uint32_t* o) { return K5WGe__MaterialColorsAll(o, 0xFF0000FF); },
     {0x550000FF, 0x580000FF, 0x560000FF, 0x570000FF}},
    {"ambient light", [](uint32_t* o) { return K5WGe__AmbientLight(o, 0x40332211); }, {0x5C332211, 0x5D000040}},
    {"light mode", [](uint32_t* o) { return K5WGe__LightMode(o, 1); }, {0x5E000001}},
    {"light 1 spot with specular",
     [](uint32_t* o) { return K5WGe__Light(o, 1, 2, 6, &kDirection); },
     {F(0x66, 1.5f), F(0x67, -2.0f), F(0x68, 0.25f), 0x60000201}},
    {"light 0 directional",
     [](uint32_t* o) { return K5WGe__Light(o, 0, 0, 2, &kDirection); },
     {F(0x63, 1.5f), F(0x64, -2.0f), F(0x65, 0.25f), 0x5F000000}},
    {"spot 2",
     [](uint32_t* o) { return K5WGe__Spot(o, 2, &kDirection, 4.0f, 0.5f); },
     {F(0x89, 4.0f), F(0x8D, 0.5f), F(0x75, 1.5f), F(0x76, -2.0f), F(0x77, 0.25f)}},
    {"light colours",
     [](uint32_t* o) {
       // Each light has three colour commands in a row from 0x8F + 3 * light. Kind 1 is the first
       // and kind 2 the second, 0x92 and 0x93 for light 1; kind 0 is the third, 0x8F + 9 + 2 =
       // 0x9A for light 3.
       o = K5WGe__LightColor(o, 1, 1, 0x010203);
       o = K5WGe__LightColor(o, 1, 2, 0x040506);
       return K5WGe__LightColor(o, 3, 0, 0x070809);
     },
     {0x92010203, 0x93040506, 0x9A070809}},
    {"specular power", [](uint32_t* o) { return K5WGe__SpecularPower(o, 5.0f); }, {F(0x5B, 5.0f)}},
};

// Textures and palettes.
const WriterCase kTextureWriters[] = {
    {"texture level 256x64",
     [](uint32_t* o) { return K5WGe__TextureLevel(o, 2, 256, 64, 256, At(0x09ABCDE0)); },
     {0xA2ABCDE0, 0xAA090100, 0xBA000608, 0xCB000000}},
    {"texture level 1x1",
     [](uint32_t* o) { return K5WGe__TextureLevel(o, 0, 1, 1, 16, At(0x04000000)); },
     {0xA0000000, 0xA8040010, 0xB8000000, 0xCB000000}},
    {"texture mode",
     [](uint32_t* o) { return K5WGe__TextureMode(o, 5, 9, 3, 0xF0F0F1); },
     {0xC2F1F1F1, 0xC3000005, 0xCB000000}},
    {"texture filter", [](uint32_t* o) { return K5WGe__TextureFilter(o, 0x000105, 0); }, {0xC6000005}},
    {"texture function", [](uint32_t* o) { return K5WGe__TextureFunction(o, 0x000003, 1, 1); }, {0xC9010103}},
    {"texture wrap", [](uint32_t* o) { return K5WGe__TextureWrap(o, 1, 1); }, {0xC7000101}},
    {"texture env colour", [](uint32_t* o) { return K5WGe__TextureEnvColor(o, 0xAABBCCDD); }, {0xCABBCCDD}},
    {"texture offset and scale",
     [](uint32_t* o) {
       // Offset and scale each take a pair of commands, u before v; the scale is given as raw
       // words to pin down the float packing itself.
       o = K5WGe__TextureOffset(o, 0.5f, -1.0f);
       return K5WGe__TextureScale(o, 1.0f, 2.0f);
     },
     {F(0x4A, 0.5f), F(0x4B, -1.0f), 0x483F8000, 0x49400000}},
    {"palette mode", [](uint32_t* o) { return K5WGe__PaletteMode(o, 0xFFFFFF, 4, 0x0F, 0x21); }, {0xC5E10F93}},
    {"palette load",
     [](uint32_t* o) { return K5WGe__PaletteLoad(o, 16, At(0x0812ABC0)); },
     {0xB012ABC0, 0xB10812AB, 0xC4000010}},
};

// The per-pixel tests, blending, masks, fog, the viewport and the screen offset.
const WriterCase kPixelWriters[] = {
    {"alpha test", [](uint32_t* o) { return K5WGe__AlphaTest(o, 6, 0, 0xFF); }, {0xDBFF0006}},
    {"blend normal", [](uint32_t* o) { return K5WGe__Blend(o, 0, 2, 3, 0, 0); }, {0xDF000032, 0xE0000000, 0xE1000000}},
    {"blend reverse subtract fixed",
     [](uint32_t* o) { return K5WGe__Blend(o, 2, 0xA, 0x1A, 0, 0xFFFFFF); },
     {0xDF0002AA, 0xE0000000, 0xE1FFFFFF}},
    {"stencil op", [](uint32_t* o) { return K5WGe__StencilOp(o, 2, 3, 9); }, {0xDD010302}},
    {"pixel mask", [](uint32_t* o) { return K5WGe__PixelMask(o, 0xFF00FF00); }, {0xE800FF00, 0xE90000FF}},
    {"fog",
     [](uint32_t* o) { return K5WGe__Fog(o, 0x00B2CCB2, -2500.0f, 4500.0f); },
     {0xCFB2CCB2, F(0xCD, 4500.0f), F(0xCE, 1.0f / 7000.0f)}},
    {"viewport",
     [](uint32_t* o) { return K5WGe__Viewport(o, 2048, 2048, 480, 272); },
     {F(0x42, 240.0f), F(0x43, -136.0f), F(0x45, 2048.0f), F(0x46, 2048.0f)}},
    {"viewport odd",
     [](uint32_t* o) { return K5WGe__Viewport(o, 0, 0, 5, 3); },
     {F(0x42, 2.0f), F(0x43, -1.0f), F(0x45, 0.0f), F(0x46, 0.0f)}},
    {"screen offset", [](uint32_t* o) { return K5WGe__ScreenOffset(o, 1808, 0x1778); }, {0x4C007100, 0x4D007780}},
};

template <size_t N>
void ExpectWords(const WriterCase (&cases)[N]) {
  // Comparing whole vectors also catches a writer that stores the right words but returns a
  // pointer too far or too short.
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Write(c.writer), c.want);
  }
}

// An address is split over two words: for 0x0812ABCD, BASE holds 0x0812AB and the command the low
// 24 bits, 0x12ABCD. Several arguments are deliberately too wide and must be cut to their field so
// that they do not spill into the next one: primitive 13 becomes 5, and the count 0x12345 becomes
// 0x2345.
TEST_F(K5WGeTest, ExactWordsOfTheListAndDrawWriters) { ExpectWords(kListWriters); }

// A light's registers are found by its index: the position or direction starts at 0x63 + 3 *
// light, so light 1 uses 0x66 to 0x68. Material alpha has a command of its own, written together
// with the colour selected by bit 1.
TEST_F(K5WGeTest, ExactWordsOfTheLightingWriters) { ExpectWords(kLightingWriters); }

// Texture sizes are stored as powers of two: 256 by 64 gives 8 in the low byte and 6 in the next,
// and 1 by 1 gives 0 for both. The top byte of the address shares a word with the buffer width, so
// 0x09ABCDE0 and 256 give 0x090100.
TEST_F(K5WGeTest, ExactWordsOfTheTextureWriters) { ExpectWords(kTextureWriters); }

// The viewport is given as half sizes with the height negated, 480 by 272 becoming 240 and -136.
// The halves are whole numbers, so 5 by 3 gives 2 and -1. Screen offsets are in sixteenths: 1808 *
// 16 = 0x7100, and 0x17780 is cut to 0x7780.
TEST_F(K5WGeTest, ExactWordsOfThePixelWriters) { ExpectWords(kPixelWriters); }

TEST_F(K5WGeTest, MatrixUploads) {
  K5WMatrix m;
  for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = static_cast<float>(i);
  struct Case {
    uint32_t kind, start, count;
  } cases[] = {{0, 0x3E, 16}, {1, 0x3C, 12}, {2, 0x3A, 12}, {3, 0x40, 12}};
  for (const Case& c : cases) {
    Words w = Write([&](uint32_t* o) { return K5WGe__WriteMatrixByKind(o, c.kind, &m); });
    ASSERT_EQ(w.size(), c.count + 1) << c.kind;
    // The first word sets the element index to 0 through the start command; the data command right
    // after it in number then carries each float.
    EXPECT_EQ(w[0], c.start << 24);
    // projection: all sixteen in row order; the others columns 0-2 of each row
    for (uint32_t k = 0; k < c.count; ++k) {
      // With three columns, element 3 is row 1, column 0, so the expected value jumps from 2 to 4
      // and the fourth column never appears.
      uint32_t row = c.count == 16 ? k / 4 : k / 3, col = c.count == 16 ? k % 4 : k % 3;
      EXPECT_EQ(w[k + 1], F(c.start + 1, m.m[row][col])) << c.kind << " " << k;
    }
  }
  // An unknown kind must write nothing and return the position unchanged.
  EXPECT_TRUE(Write([&](uint32_t* o) { return K5WGe__WriteMatrixByKind(o, 4, &m); }).empty());
}

TEST_F(K5WGeTest, DepthRangeAndOffsetShareTheSavedValues) {
  // The scale is half the signed distance, (1 - 65535) / 2 = -32767, and the centre is 32768. The
  // last two words are the limits in ascending order, although the range was given from high to
  // low.
  EXPECT_EQ(Write([](uint32_t* o) { return K5WGe__DepthRange(o, 65535, 1); }),
            (Words{F(0x44, -32767.0f), F(0x47, 32768.0f), 0xD6000001, 0xD700FFFF}));
  // The offset call has no range of its own. It takes the saved one and moves only the centre,
  // 32768 + 100 = 32868, so it has to come after DepthRange.
  EXPECT_EQ(Write([](uint32_t* o) { return K5WGe__DepthOffset(o, 100); }),
            (Words{F(0x44, -32767.0f), F(0x47, 32868.0f), 0xD6000001, 0xD700FFFF}));
  EXPECT_EQ(K5WGe__GetState()->depthNear, 65535);
}

TEST_F(K5WGeTest, ScissorUsesTheSavedRegion) {
  // SetRegion only stores the rectangle. The scissor words need inclusive corners: 16 + 480 - 1 =
  // 495 and 8 + 272 - 1 = 279.
  K5WGe__SetRegion(16, 8, 480, 272);
  EXPECT_EQ(Write([](uint32_t* o) { return K5WGe__Scissor(o, 1); }),
            (Words{0xD4000000 | 16 | 8 << 10, 0xD5000000 | 495 | 279 << 10}));
  EXPECT_EQ(K5WGe__GetState()->scissorEnabled, 1);
  EXPECT_EQ(Write([](uint32_t* o) { return K5WGe__Scissor(o, 0); }), (Words{0xD4000000, 0xD5000000 | 495}));
  EXPECT_EQ(K5WGe__GetState()->scissorEnabled, 0);
}

TEST_F(K5WGeTest, TextureMapAndProjectionCombine) {
  EXPECT_EQ(Write([](uint32_t* o) { return K5WGe__TextureProjection(o, 3); }), (Words{0xC0000300}));
  // Map mode and projection mode share the word 0xC0, so each writer must fill in the other's
  // saved half: the 3 from the call above stays in bits 8 and up while the map sets 2.
  EXPECT_EQ(Write([](uint32_t* o) { return K5WGe__TextureMap(o, 2, 0x000002, 3); }), (Words{0xC0000302, 0xC1000302}));
  // This setter writes no words; its mode appears only when the next projection call writes the
  // shared word.
  K5WGe__SetTextureMapMode(1);
  EXPECT_EQ(Write([](uint32_t* o) { return K5WGe__TextureProjection(o, 0); }), (Words{0xC0000001}));
}

TEST_F(K5WGeTest, SkipDataJumpsOverRoundedInlineData) {
  uint32_t* list = list_;
  // The data size is rounded up to whole words: 0 stays 0, 1 and 4 give 4, and 5 gives 8. For 5
  // the list therefore goes on 8 + 8 = 16 bytes after its start, past BASE, JUMP and the data.
  for (uint32_t n : {0u, 1u, 4u, 5u, 12u}) {
    uint32_t* after = K5WGe__SkipData(list, n);
    uint32_t target = GeAddressOf(list) + 8 + ((n + 3) & ~3u);
    EXPECT_EQ(GeAddressOf(after), target) << n;
    EXPECT_EQ(list[0], GeBaseWord(target));
    EXPECT_EQ(list[1], GeWord(GE_JUMP, target));
  }
}

TEST_F(K5WGeTest, BoxSkipsNest) {
  uint32_t* list = list_;
  // The closing zero word holds the place of the conditional jump, whose target is not known until
  // the matching end.
  uint32_t* o = K5WGe__BeginBoxSkip(list, 0x180, 8, At(0x08003000), At(0x08004000));
  EXPECT_EQ(Words(list, o), (Words{0x12000180, 0x10080030, 0x02003000, 0x01004000, 0x07000008, 0x00000000}));
  uint32_t* outer = o - 1;
  o = K5WGe__BeginBoxSkip(o, 0, 8, At(0x08003000), At(0x08004000));
  uint32_t* inner = o - 1;
  // An end adds nothing at the list position, so it returns it as it was. It goes back and fills
  // the place kept by the innermost open begin with 0x09 and the low 24 bits of the target.
  EXPECT_EQ(K5WGe__EndBoxSkip(o, At(0x08005000)), o);
  EXPECT_EQ(*inner, 0x09005000u);
  K5WGe__EndBoxSkip(o, At(0x08006000));
  EXPECT_EQ(*outer, 0x09006000u);
  // an unbalanced end leaves everything alone
  K5WGe__EndBoxSkip(o, At(0x08007000));
  EXPECT_EQ(*outer, 0x09006000u);
}

}  // namespace
