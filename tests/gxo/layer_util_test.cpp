// The 3D layer's utilities: texture animations stepping, stopping and looping on an object's texture
// slot, their textures kept and given back; debug primitive queues; the angle and string functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "ObjectsTestUtil.h"
#include "gxo/GxoPad.h"
#include "gxo/gxo3d/Gxo3DDebug.h"
#include "gxo/gxo3d/Gxo3DMath.h"
#include "gxo/gxo3d/Gxo3DTexAnim.h"
#include "gxo/gxo3d/Gxo3DTexture.h"

namespace {

using namespace layers_test;
using namespace objects_test;

// Exercises the 3D layer's helpers, partly through the running frame loop and partly as plain
// function calls. For texture animations, the fixture serves a box model and small textures from a
// test archive, and the tests watch which texture sits on the box's slot after each frame. Debug
// primitives are queued and then counted in the draw log, and the debug overlay is driven by
// simulated pad presses. These tests share the program's global state, so they start the program
// and run one frame before creating or queueing anything. The angle and string tests need no
// start-up.
const float kPi = 3.14159265f;

// The name of test frame i: "f0", "f1"...
std::string Name(int i) {
  char name[8];
  std::snprintf(name, sizeof name, "f%d", i);
  return name;
}

class TexAnimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartProgram();
    kmFrameLoopOnce();
    std::vector<ArchiveEntry> files = {{"box.k5r", ModelFile(kTestBox)}, {"wood.gim", SolidGim(8, 8, 0xff204060)}};
    // Thirty textures are more than the 24 frames an animation holds, which the slot test relies
    // on.
    for (int i = 0; i < 30; i++) files.push_back({Name(i) + ".gim", SolidGim(8, 8, 0xff000000u + uint32_t(i))});
    Serve(files, 2);
    box_ = Gxo3DCreateObject("box.k5r", kTestDir, 1, GXO_MEM_SECTION, 0);
    ASSERT_GE(box_, 0);
    // The texture the model came with, which the slot must return to when an animation ends or is
    // stopped.
    own_ = Gxo3DGetObject(box_)->modelTex[0];
    ASSERT_GE(own_, 0);
  }
  // Registers an animation of the first count test frames and returns its slot, or -1 when no slot
  // is free. The names are completed before pointers to them are taken, because a growing vector
  // moves its strings and would leave the pointers dangling.
  int32_t Entry(int count) {
    names_.clear();
    for (int i = 0; i < count; i++) names_.push_back(Name(i));
    std::vector<const char*> p;
    for (const std::string& n : names_) p.push_back(n.c_str());
    return Gxo3DEntryTexAnim(kTestDir, p.data(), count, GXO_MEM_SECTION, 0);
  }
  // The texture on the box's slot after each of n frames.
  std::vector<int32_t> Shown(int n) {
    std::vector<int32_t> out;
    for (int i = 0; i < n; i++) {
      // The slot is read after the frame has run, so the first value is what the first frame after
      // the play call showed.
      kmFrameLoopOnce();
      out.push_back(Gxo3DGetObject(box_)->tex[0]);
    }
    return out;
  }
  GxoObjID box_ = -1;
  int32_t own_ = -1;
  std::vector<std::string> names_;
};

TEST_F(TexAnimTest, FramesAdvanceByTheRateThenStopOrLoop) {
  const int32_t a = Entry(3);
  ASSERT_GE(a, 0);
  const GXOTEXANIM* anim = Gxo3DGetTexAnim(a);
  ASSERT_EQ(anim->count, 3);
  const int32_t f0 = anim->frames[0], f1 = anim->frames[1], f2 = anim->frames[2];
  EXPECT_EQ(f0, Gxo3DGetTextureID("f0")) << "registered under its name";

  Gxo3DPlayTexAnim(box_, 0, a, 0, 1.0f);
  EXPECT_EQ(Shown(4), (std::vector<int32_t>{f0, f1, f2, own_})) << "the object's own texture after the last";
  EXPECT_EQ(anim->playing, 0);
  EXPECT_EQ(anim->object, -1);

  // At half a frame per step each texture stays for two frames, so three textures fill six and the
  // object's own returns on the seventh.
  Gxo3DPlayTexAnim(box_, 0, a, 0, 0.5f);
  EXPECT_EQ(Shown(7), (std::vector<int32_t>{f0, f0, f1, f1, f2, f2, own_}));

  Gxo3DPlayTexAnim(box_, 0, a, 1, 1.0f);
  EXPECT_EQ(Shown(7), (std::vector<int32_t>{f0, f1, f2, f0, f1, f2, f0}));
  Gxo3DStopTexAnim(a);
  // Stopping restores the slot at once, before another frame runs; the next check shows that later
  // frames leave it alone.
  EXPECT_EQ(Gxo3DGetObject(box_)->tex[0], own_);
  EXPECT_EQ(Shown(1), (std::vector<int32_t>{own_}));

  // one frame chosen stops a running animation first
  Gxo3DPlayTexAnim(box_, 0, a, 1, 1.0f);
  Shown(1);
  Gxo3DSetTexAnimFrame(box_, 0, a, 2);
  EXPECT_EQ(anim->playing, 0);
  EXPECT_EQ(Shown(2), (std::vector<int32_t>{f2, f2}));

  // a mode exit stops every animation without restoring the textures
  Gxo3DPlayTexAnim(box_, 0, a, 1, 1.0f);
  Shown(2);
  Gxo3DStopTexAnims();
  EXPECT_EQ(anim->playing, 0);
  // Two frames at rate 1 show f0 and then f1, and f1 is still on the slot after the stop.
  EXPECT_EQ(Gxo3DGetObject(box_)->tex[0], f1);
}

TEST_F(TexAnimTest, SlotsFramesKeptTexturesAndRelease) {
  const int32_t many = Entry(30);
  ASSERT_GE(many, 0);
  EXPECT_EQ(Gxo3DGetTexAnim(many)->count, kGxo3DTexAnimFrames) << "at most 24 frames";
  const std::vector<const char*> missing = {"f0", "nothere", "f1"};
  const int32_t partial = Gxo3DEntryTexAnim(kTestDir, missing.data(), 3, GXO_MEM_SECTION, 0);
  EXPECT_EQ(Gxo3DGetTexAnim(partial)->count, 2) << "a texture that cannot be had is left out";
  const std::vector<const char*> files = {"f5.gim", "f6.gim"};
  const int32_t named = Gxo3DEntryTexAnimNames(kTestDir, files.data(), 2, GXO_MEM_SECTION, 0);
  EXPECT_EQ(Gxo3DGetTexAnim(named)->frames[0], Gxo3DGetTextureID("f5"));
  // Three slots are already taken, so this fills the remaining 13, each with f0 as its one frame.
  for (int i = 3; i < kGxo3DTexAnimMax; i++) EXPECT_GE(Entry(1), 0);
  EXPECT_EQ(Entry(1), -1) << "16 slots";

  // kept animations account for their frames in the purge; the others give theirs back
  const int32_t f0 = Gxo3DGetTexAnim(partial)->frames[0];
  // Taken while many, partial and the 13 single-frame animations still hold f0; the expectation
  // after the release is relative to this number.
  const int32_t refs = Gxo3DGetTextureRefCount(f0);
  Gxo3DSetTexAnimKeep(partial, 1);
  int32_t counts[kGxoTextureMax] = {};
  Gxo3DCountTexAnimTextures(counts);
  // Just one, although 15 animations hold f0 at this point: partial is the one marked as kept.
  EXPECT_EQ(counts[f0], 1);
  EXPECT_EQ(counts[Gxo3DGetTexAnim(many)->frames[10]], 0) << "not kept";
  Gxo3DReleaseTexAnims();
  EXPECT_EQ(Gxo3DGetTexAnim(partial)->used, 1);
  EXPECT_EQ(Gxo3DGetTexAnim(many)->used, 0);
  // The release drops f0 once for many and once for each of the 13 single-frame slots, 14 in
  // total. The kept animation retains its reference, and named never held f0.
  EXPECT_EQ(Gxo3DGetTextureRefCount(f0), refs - 1 - (kGxo3DTexAnimMax - 3)) << "the other slots held it too";
  Gxo3DPlayTexAnim(box_, 0, many, 1, 1.0f);  // a slot not in use: nothing
  EXPECT_EQ(Gxo3DGetTexAnim(many)->playing, 0);
}

TEST(DebugPrims, QueuesOverflowIntoTheFirstEntryAndDrawOnce) {
  GeDrawLog& log = StartProgram();
  kmFrameLoopOnce();
  const K5WVector at = {0, 0, 50, 1}, zero = {0, 0, 0, 1}, size = {5, 5, 5, 1};
  const K5WColor red = {1, 0, 0, 1};
  // The loop runs one time more than the queue has room for. The extra box doesn't raise the
  // count, so the total below is the box limit plus the sphere and the line.
  for (int i = 0; i <= kGxoDebugBoxMax; i++) Gxo3DEntryBox(&at, &zero, &size, &red);
  Gxo3DEntrySphere(&at, 4);
  Gxo3DEntryLine(&zero, &at, &red);
  EXPECT_EQ(Gxo3DCountDebugPrims(), kGxoDebugBoxMax + 2);
  log.draws.clear();
  kmFrameLoopOnce();
  ASSERT_EQ(PlatformGuLastRun().error, GE_OK) << PlatformGuLastRun().message;
  EXPECT_EQ(Gxo3DCountDebugPrims(), 0);
  size_t lines = 0;
  for (const GeDrawRecord& r : log.draws)
    if (r.draw.primitive == GE_PRIM_LINE_STRIP) lines++;
  // a box is 4 strips, a sphere 3 circles, a line 1
  EXPECT_EQ(lines, size_t(kGxoDebugBoxMax) * 4 + 3 + 1);
  // Nothing is queued again before this second frame, so a line strip in it would mean that the
  // queues were not emptied by drawing.
  log.draws.clear();
  kmFrameLoopOnce();
  for (const GeDrawRecord& r : log.draws) EXPECT_NE(r.draw.primitive, uint32_t(GE_PRIM_LINE_STRIP));
}

TEST(LayerMath, WrapAngleKeepsWithinPi) {
  // Both ends of the range are kept as they are, and 3 pi comes back as +pi, not -pi. For 100 the
  // nearest whole number of turns is 16, or 32 pi, which leaves about -0.53.
  const struct {
    float in, out;
  } cases[] = {
      {0, 0},       {kPi, kPi},           {-kPi, -kPi}, {3 * kPi, kPi}, {1.5f * kPi, -0.5f * kPi}, {-5, -5 + 2 * kPi},
      {4 * kPi, 0}, {100, 100 - 32 * kPi}};
  for (const auto& c : cases) EXPECT_NEAR(GxoWrapAngle(c.in), c.out, 2e-5f) << c.in;
  // Neighbouring floats are already 1 apart at 1e7, and at 1e30 subtracting one turn changes
  // nothing, so a loop that takes off 2 pi at a time would not end. Just the range of the result
  // is checked.
  for (float far : {1e7f, -3e9f, 1e30f}) {
    const float w = GxoWrapAngle(far);
    EXPECT_LE(std::fabs(w), kPi + 1e-6f) << far;
  }
  EXPECT_TRUE(std::isinf(GxoWrapAngle(std::numeric_limits<float>::infinity())));
  EXPECT_TRUE(std::isnan(GxoWrapAngle(std::numeric_limits<float>::quiet_NaN())));
  K5WVector v = {7, -7, 0.5f, 42}, out = {0, 0, 0, 9};
  Gxo3DWrapAngles(&out, &v);
  EXPECT_NEAR(out.x, 7 - 2 * kPi, 1e-5f);
  EXPECT_NEAR(out.y, -7 + 2 * kPi, 1e-5f);
  EXPECT_EQ(out.w, 9) << "w untouched";
}

TEST(LayerMath, AnglesAndDirections) {
  // The vectors needn't have unit length, and a zero vector gives the angle 0 rather than a NaN.
  const struct {
    K5WVector a, b;
    float angle;
  } cases[] = {{{1, 0, 0, 0}, {0, 0, 3, 0}, kPi / 2}, {{1, 1, 0, 0}, {2, 2, 0, 0}, 0},
               {{1, 0, 0, 0}, {-1, 0.0f, 0, 0}, kPi}, {{1, 0, 0, 0}, {-1, 1, 0, 0}, 0.75f * kPi},
               {{0, 0, 0, 0}, {1, 0, 0, 0}, 0},       {{0, 1, 0, 0}, {1, 1, 0, 0}, kPi / 4}};
  for (const auto& c : cases) EXPECT_NEAR(Gxo3DAngleBetween(&c.a, &c.b), c.angle, 1e-5f);

  // The difference is (3, 4, 0) with length 5, hence 0.6 and 0.8. The result is a direction, so
  // its w is 0 although both points have 1.
  const K5WVector from = {1, 2, 3, 1}, to = {4, 6, 3, 1};
  K5WVector d;
  Gxo3DDirTo(&from, &to, &d);
  EXPECT_NEAR(d.x, 0.6f, 1e-6f);
  EXPECT_NEAR(d.y, 0.8f, 1e-6f);
  EXPECT_EQ(d.w, 0.0f);

  // the pitch and yaw of a direction turn +z onto it
  for (K5WVector dir : {K5WVector{0.3f, -0.5f, 0.8f, 0}, K5WVector{-0.6f, 0.2f, -0.7f, 0}, K5WVector{0, 1, 0, 0}}) {
    // The turned +z axis has length 1, so the direction must be normalised before the two can be
    // compared. Straight up, the last case, has no yaw of its own and must still come back
    // unchanged.
    K5WVector__Normalize3(&dir, &dir);
    K5WVector angles, back;
    Gxo3DDirToAngles(&dir, &angles);
    K5WMatrix m;
    K5WMatrix__Identity(&m);
    K5WMatrix__RotateYXZ(&m, &m, &angles);
    const K5WVector z = {0, 0, 1, 0};
    K5WMatrix__TransformVector(&back, &m, &z);
    EXPECT_NEAR(back.x, dir.x, 1e-5f);
    EXPECT_NEAR(back.y, dir.y, 1e-5f);
    EXPECT_NEAR(back.z, dir.z, 1e-5f);
  }
}

TEST(LayerMath, CaseAndCopy) {
  char s[] = "Gxo3D-Ab_z";
  // The string is changed in place: the copy further down reads the upper-case text from s itself.
  // Digits, the hyphen and the underscore stay as they are.
  EXPECT_STREQ(GxoStrLower(s), "gxo3d-ab_z");
  EXPECT_STREQ(GxoStrUpper(s), "GXO3D-AB_Z");
  char d[16] = "";
  EXPECT_STREQ(GxoStrCopy(d, s), "GXO3D-AB_Z");
  // Copying a string onto itself is allowed and returns the same pointer.
  EXPECT_EQ(GxoStrCopy(s, s), s);
}

}  // namespace

namespace {

// The debug overlay reads the second pad slot: START turns the pages; on the object page the
// direction buttons choose an object (modulo the pool, never negative) and cross shows or hides it.
TEST(DebugOverlay, TheObjectPageChoosesAndHidesObjects) {
  StartProgram();
  kmFrameLoopOnce();
  Serve({{"box.k5r", ModelFile(kTestBox)}}, 2);
  const GxoObjID box = Gxo3DCreateObject("box.k5r", kTestDir, 1, GXO_MEM_SECTION, 0);
  // The later steps bring the choice back to object 0 and hide it there, so the box has to be in
  // that slot.
  ASSERT_EQ(box, 0);
  GxoSetPadSlot(1);
  // One frame with the buttons down and one with them up, so that the next press of the same
  // button starts from a released pad.
  auto press = [](uint32_t buttons) {
    PlatformPadSetLive(buttons, 128, 128);
    kmFrameLoopOnce();
    PlatformPadSetLive(0, 128, 128);
    kmFrameLoopOnce();
  };
  const uint32_t kStart = 0x8, kLeft = 0x80, kRight = 0x20, kDown = 0x40, kCross = 0x4000;
  for (int i = 0; i < 3; i++) press(kStart);
  EXPECT_EQ(Gxo3DGetDebugDisp()->page, 3);
  press(kLeft);
  // Left from object 0 wraps to the last one. Down then goes back by ten, and eleven steps right
  // reach the end of the pool and wrap to 0.
  EXPECT_EQ(Gxo3DGetDebugDisp()->object, kGxoObjMax - 1);
  press(kDown);
  EXPECT_EQ(Gxo3DGetDebugDisp()->object, kGxoObjMax - 11);
  press(kCross);  // not in use: nothing
  for (int i = 0; i < 11; i++) press(kRight);
  EXPECT_EQ(Gxo3DGetDebugDisp()->object, 0);
  press(kCross);
  EXPECT_EQ(Gxo3DGetObjVisible(box), 0);
  // The fourth press of START goes from page 3 back to page 0.
  press(kStart);
  EXPECT_EQ(Gxo3DGetDebugDisp()->page, 0);
  EXPECT_EQ(Gxo3DGetDebugDisp()->object, 0);
  // The pad slot is global, so it is set back to 0 for the tests that run afterwards.
  GxoSetPadSlot(0);
}

}  // namespace
