#include <gtest/gtest.h>

#include <cmath>

#include "common/ConsoleFile.h"
#include "k5w/K5WMotionEval.h"
#include "tools/k5wwriter/K5WWriter.h"

namespace {

using namespace k5wtool;

constexpr uint32_t kLinear = 0x111, kStep = 0x000, kCubic = 0x222;

// Two tracks: "mover" slides along x at constant speed while turning about y and growing; "still"
// has one key.
MotionDesc Sample(uint16_t flags) {
  MotionDesc m;
  m.flags = flags;
  MotionTrack mover{"mover", {}};
  for (int k = 0; k < 5; ++k) {
    MotionKey key;
    key.time = static_cast<float>(k);
    key.translation = {10.0f * k, 2.0f, -4.0f};
    key.rotation = QuatFromEuler({0, 0.4f * k, 0});
    key.scale = {1.0f + 0.5f * k, 1, 1};
    mover.keys.push_back(key);
  }
  MotionTrack still{"still", {MotionKey{}}};
  still.keys[0].translation = {1, 2, 3};
  m.tracks = {mover, still};
  return m;
}

struct Loaded {
  explicit Loaded(const MotionDesc& d) : file(Bytes(d)) { EXPECT_EQ(K5WMotion__Relocate(motion(), file.size()), 0); }
  static std::vector<uint8_t> Bytes(const MotionDesc& d) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(WriteMotion(d, &out, &error)) << error;
    return out;
  }
  K5WMotion* motion() const { return file.as<K5WMotion>(); }
  K5WPose Eval(int track, uint32_t mode, float t) const {
    K5WPose p[2];
    K5WMotion__Eval(motion(), p, mode, t);
    return p[track];
  }
  ConsoleFile file;
};

void ExpectNear(const K5WVector& v, float x, float y, float z, float tol, const char* what) {
  EXPECT_NEAR(v.x, x, tol) << what;
  EXPECT_NEAR(v.y, y, tol) << what;
  EXPECT_NEAR(v.z, z, tol) << what;
}

float YAngle(const K5WVector& q) { return 2.0f * std::atan2(q.y, q.w); }

TEST(K5WMotion, KeyTimesAndLookups) {
  Loaded l(Sample(0));
  K5WMotion* m = l.motion();
  EXPECT_EQ(K5WMotion__GetCount(m), 2);
  EXPECT_STREQ(K5WMotion__GetName(m, 1), "still");
  EXPECT_EQ(K5WMotion__GetName(m, 2), nullptr);
  EXPECT_EQ(K5WMotion__GetName(m, 65536 + 1), K5WMotion__GetName(m, 1));  // indices are 16-bit
  EXPECT_EQ(K5WMotion__FindTrack(m, "still"), 1);
  EXPECT_EQ(K5WMotion__FindTrack(m, "gone"), -1);
  EXPECT_EQ(K5WMotion__GetKeyCount(m, 0), 5);
  EXPECT_EQ(K5WMotion__GetKeyCount(m, 9), 0xFFFF);
  EXPECT_FLOAT_EQ(K5WMotion__GetKeyTime(m, 0, 3), 3.0f);
  EXPECT_FLOAT_EQ(K5WMotion__GetKeyTime(m, 0, 5), 0.0f);  // key equal to the count
  float times[5];
  EXPECT_EQ(K5WMotion__GetKeyTimes(m, times, 0), 0);
  EXPECT_FLOAT_EQ(times[4], 4.0f);
  EXPECT_EQ(K5WMotion__GetKeyTimes(m, times, 7), 0xFFFF);
  EXPECT_FLOAT_EQ(K5WMotion__GetLength(m), 4.0f);
  EXPECT_EQ(K5WMotion__IsCompatible(m, m), 1);
  // FindKey picks the row with time <= t <= next time
  const K5WMotionTrack* track = K5WMotion__GetTrack(m, 0);
  for (float t : {-1.0f, 0.0f, 0.5f, 1.0f, 2.7f, 3.99f, 4.0f, 9.0f}) {
    const uint16_t* row = K5WMotion__FindKey(track, m->values, t);
    int k = static_cast<int>((row - track->keys.get()) / track->stride);
    int want = t <= 0 ? 0 : t >= 4 ? 4 : static_cast<int>(std::floor(t));
    if (t == 1.0f)
      EXPECT_TRUE(k == 0 || k == 1) << t;
    else
      EXPECT_EQ(k, want) << t;
  }
  // a motion whose state word is 2 is in the file form too
  Loaded other(Sample(0));
  std::vector<uint8_t> raw = Loaded::Bytes(Sample(0));
  raw[22] = 2;
  ConsoleFile f(raw);
  EXPECT_EQ(K5WMotion__Relocate(f.as<K5WMotion>(), f.size()), 0);
  EXPECT_EQ(f.as<K5WMotion>()->state, 0);
  EXPECT_EQ(K5WMotion__IsCompatible(f.as<K5WMotion>(), other.motion()), 1);
}

TEST(K5WMotion, InterpolationModes) {
  Loaded l(Sample(0));
  // on a key and before the first key: the key's own values
  K5WPose p = l.Eval(0, kLinear, 2.0f);
  ExpectNear(p.translation, 20, 2, -4, 1e-5f, "on key");
  EXPECT_NEAR(YAngle(p.rotation), 0.8f, 1e-5f);
  p = l.Eval(0, kLinear, -3.0f);
  ExpectNear(p.translation, 0, 2, -4, 1e-5f, "before first");
  // linear and spherical between keys
  p = l.Eval(0, kLinear, 2.25f);
  ExpectNear(p.translation, 22.5f, 2, -4, 1e-4f, "linear");
  ExpectNear(p.scale, 2.125f, 1, 1, 1e-5f, "linear scale");
  EXPECT_NEAR(YAngle(p.rotation), 0.9f, 1e-3f);  // close keys: normalised linear
  // step: the current key while its weight is above one half, then the next
  EXPECT_NEAR(l.Eval(0, kStep, 2.49f).translation.x, 20.0f, 1e-5f);
  EXPECT_NEAR(l.Eval(0, kStep, 2.5f).translation.x, 30.0f, 1e-5f);
  // cubic on constant speed follows the line; cubic rotation with the key rotations as control points
  p = l.Eval(0, kCubic, 1.3f);
  EXPECT_NEAR(p.translation.x, 13.0f, 1e-3f);
  EXPECT_NEAR(YAngle(p.rotation), 0.52f, 1e-3f);
  // after the last key: held
  ExpectNear(l.Eval(0, kLinear, 99.0f).translation, 40, 2, -4, 1e-5f, "after last");
  ExpectNear(l.Eval(1, kLinear, 0.5f).translation, 1, 2, 3, 1e-6f, "single key");
  // other mode values keep the current key
  EXPECT_NEAR(l.Eval(0, 0x333, 2.5f).translation.x, 20.0f, 1e-5f);
}

TEST(K5WMotion, LastKeyWithADurationIsHeld) {
  std::vector<uint8_t> raw = Loaded::Bytes(Sample(kK5WMotionNoTangents));
  ConsoleFile f(raw);
  auto* m = f.as<K5WMotion>();
  // give the last row of "mover" the inverse duration of its first row
  uint32_t track = f.u32(28);
  uint32_t rows = f.u32(track + 8), stride = f.bytes()[track + 4];
  f.setU16(rows + 2 * (4 * stride + 1), f.u16(rows + 2));
  ASSERT_EQ(K5WMotion__Relocate(m, f.size()), 0);
  K5WPose p[2];
  K5WMotion__Eval(m, p, kLinear, 4.5f);
  ExpectNear(p[0].translation, 40, 2, -4, 1e-5f, "held");
}

// A time that is not a number (a caller's division by zero) takes the first key of every track, the
// one-key track included, whose search would otherwise step past its only row.
TEST(K5WMotion, ATimeThatIsNotANumberTakesTheFirstKey) {
  Loaded l(Sample(0));
  for (uint32_t mode : {kStep, kLinear, kCubic}) {
    K5WPose p[2];
    K5WMotion__Eval(l.motion(), p, mode, std::nanf(""));
    ExpectNear(p[0].translation, 0, 2, -4, 1e-5f, "mover");
    ExpectNear(p[1].translation, 1, 2, 3, 1e-5f, "still");
  }
}

TEST(K5WMotion, EveryStorageVariantGivesTheSameMotion) {
  Loaded plain(Sample(0));
  struct Variant {
    uint16_t flags;
    float tol;
  } variants[] = {
      {kK5WMotionQuantRotation, 2e-4f},
      {kK5WMotionQuantTranslation, 2e-3f},
      {kK5WMotionQuantScale, 2e-4f},
      {kK5WMotionNoTangents, 1e-5f},
      {kK5WMotionQuantRotation | kK5WMotionQuantTranslation | kK5WMotionQuantScale | kK5WMotionNoTangents, 2e-3f},
  };
  for (const Variant& v : variants) {
    Loaded l(Sample(v.flags));
    for (float t : {0.0f, 0.7f, 2.0f, 3.5f, 4.0f}) {
      K5WPose a = plain.Eval(0, kLinear, t), b = l.Eval(0, kLinear, t);
      ExpectNear(b.translation, a.translation.x, a.translation.y, a.translation.z, v.tol, "translation");
      EXPECT_NEAR(b.translation.w, 1.0f, 1e-3f);
      ExpectNear(b.scale, a.scale.x, a.scale.y, a.scale.z, v.tol, "scale");
      EXPECT_NEAR(std::fabs(K5WQuat__Dot(&a.rotation, &b.rotation)), 1.0f, v.tol) << v.flags << " " << t;
    }
  }
  // without a scale channel the scale is one
  Loaded noScale(Sample(kK5WMotionNoScale));
  ExpectNear(noScale.Eval(0, kLinear, 2.5f).scale, 1, 1, 1, 0, "no scale");
  ExpectNear(noScale.Eval(0, kLinear, 2.5f).translation, 25, 2, -4, 1e-4f, "no scale translation");
  // without tangents the cubic modes fall back to linear
  Loaded noTangents(Sample(kK5WMotionNoTangents));
  EXPECT_NEAR(noTangents.Eval(0, kCubic, 1.3f).translation.x, noTangents.Eval(0, kLinear, 1.3f).translation.x, 1e-6f);
}

TEST(K5WMotion, QuaternionsAndTheHalfTurnPair) {
  K5WVector zero = {0, 0, 0, 0}, q;
  K5WQuat__FromEuler(&q, &zero);
  EXPECT_FLOAT_EQ(q.x, 0);
  EXPECT_FLOAT_EQ(q.w, 1);
  // a and -a are the same rotation: slerp negates a and stays on the short arc
  K5WVector a = {0, 0, 0, 1}, b = {0, 0, 0, -1}, r;
  K5WQuat__Slerp(&r, &a, &b, 0.5f);
  EXPECT_NEAR(std::fabs(r.w), 1.0f, 1e-6f);
  // 0 and 180 degrees about y are 90 degrees apart on the sphere: halfway is 90 degrees
  K5WVector c = {0, 1, 0, 0};
  K5WQuat__Slerp(&r, &a, &c, 0.5f);
  EXPECT_NEAR(std::fabs(YAngle(r)), 1.5707963f, 1e-5f);
  K5WQuat__Slerp(&r, &a, &c, 1.0f);
  EXPECT_NEAR(r.w, 1.0f, 1e-6f);
  K5WQuat__Slerp(&r, &a, &c, 0.0f);
  EXPECT_NEAR(r.y, 1.0f, 1e-6f);
  // several angles make a unit quaternion that turns about x, then y, then z, as the matrix rotations do
  K5WVector e3 = {0.3f, -1.1f, 0.7f, 0};
  K5WQuat__FromEuler(&q, &e3);
  EXPECT_NEAR(K5WQuat__Dot(&q, &q), 1.0f, 1e-6f);
  K5WMatrix viaQuat, viaRot, id;
  K5WVector origin = {0, 0, 0, 1};
  K5WQuat__ToMatrix(&viaQuat, &q, &origin);
  K5WMatrix__Identity(&id);
  K5WMatrix__RotateX(&viaRot, &id, e3.x);
  K5WMatrix__RotateY(&viaRot, &viaRot, e3.y);
  K5WMatrix__RotateZ(&viaRot, &viaRot, e3.z);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(viaQuat.m[i][j], viaRot.m[i][j], 1e-5f) << i << j;
  // matrix round trip and product
  K5WVector e = {0.3f, -1.1f, 0.7f, 0}, back, t = {1, 2, 3, 1};
  K5WQuat__FromEuler(&q, &e);
  K5WMatrix m;
  K5WQuat__ToMatrix(&m, &q, &t);
  EXPECT_FLOAT_EQ(m.m[3][1], 2.0f);
  EXPECT_EQ(K5WQuat__FromMatrix(&back, &m), 2);
  EXPECT_NEAR(std::fabs(K5WQuat__Dot(&q, &back)), 1.0f, 1e-5f);
  K5WVector half = {0, std::sin(0.25f), 0, std::cos(0.25f)}, full;
  K5WQuat__Multiply(&full, &half, &half);
  EXPECT_NEAR(YAngle(full), 1.0f, 1e-5f);
  // log and exp are inverse
  K5WVector lg, ex;
  K5WQuat__Log(&lg, &q);
  K5WQuat__Exp(&ex, &lg);
  EXPECT_NEAR(K5WQuat__Dot(&ex, &q), 1.0f, 1e-5f);
}

TEST(K5WMotion, BlendsAndAverages) {
  Loaded l(Sample(0));
  K5WMotion* m = l.motion();
  K5WPose out;
  // weight is A's share: 0.25 of time 0 and 0.75 of time 4
  K5WMotion__Blend(&out, m, 0, m, 0, kLinear, 0.0f, 4.0f, 0.25f);
  EXPECT_NEAR(out.translation.x, 30.0f, 1e-4f);
  EXPECT_NEAR(YAngle(out.rotation), 1.2f, 1e-4f);
  // only one motion present: that one's pose
  K5WMotion__Blend(&out, nullptr, 0, m, 0, kLinear, 0.0f, 4.0f, 0.25f);
  EXPECT_NEAR(out.translation.x, 40.0f, 1e-5f);
  K5WPose poses[2], into[2];
  K5WMotion__Eval(m, into, kLinear, 0.0f);
  K5WMotion__BlendInto(m, into, kLinear, 2.0f, 0.5f);  // the existing pose keeps half
  EXPECT_NEAR(into[0].translation.x, 10.0f, 1e-4f);
  float weights[2] = {1.0f, 0.0f};
  K5WMotion__BlendAllWeights(poses, m, m, kLinear, 1.0f, 3.0f, weights);
  EXPECT_NEAR(poses[0].translation.x, 10.0f, 1e-4f);
  // averaging two poses with weights, the rotation sum taking the hemisphere of the running sum
  K5WPose pa[1], pb[1];
  K5WMotion__Eval(m, poses, kLinear, 0.0f);
  pa[0] = poses[0];
  K5WMotion__Eval(m, poses, kLinear, 2.0f);
  pb[0] = poses[0];
  pb[0].rotation = {-pb[0].rotation.x, -pb[0].rotation.y, -pb[0].rotation.z, -pb[0].rotation.w};
  const K5WPose* arrays[2] = {pa, pb};
  float w2[2] = {0.5f, 0.5f};
  K5WPose avg[1];
  K5WPose__Average(avg, 1, 2, arrays, w2);
  EXPECT_NEAR(avg[0].translation.x, 10.0f, 1e-4f);
  EXPECT_NEAR(std::fabs(YAngle(avg[0].rotation)), 0.4f, 1e-4f);
}

// A second motion of two tracks: "still2" holds one key; "riser" climbs along y while turning about x and
// stretching along z.
MotionDesc Riser() {
  MotionDesc m;
  MotionTrack still{"still2", {MotionKey{}}};
  still.keys[0].translation = {100, 0, 0};
  MotionTrack riser{"riser", {}};
  for (int k = 0; k < 5; ++k) {
    MotionKey key;
    key.time = static_cast<float>(k);
    key.translation = {0, 20.0f * k, 0};
    key.rotation = QuatFromEuler({0.2f * k, 0, 0});
    key.scale = {1, 1, 1.0f + k};
    riser.keys.push_back(key);
  }
  m.tracks = {still, riser};
  return m;
}

// Two different motions, each at its own track and time, so that every channel shows which pose it
// came from and with which share.
TEST(K5WMotion, BlendingTwoMotions) {
  Loaded la(Sample(0)), lb(Riser());
  K5WMotion *a = la.motion(), *b = lb.motion();
  K5WPose out;
  // A's "mover" at time 1 (x 10, 0.4 about y, scale x 1.5), B's "riser" at time 3 (y 60, 0.6 about x,
  // scale z 4), A's share 0.25
  K5WMotion__Blend(&out, a, 0, b, 1, kLinear, 1.0f, 3.0f, 0.25f);
  ExpectNear(out.translation, 2.5f, 45.5f, -1.0f, 1e-4f, "translation");
  ExpectNear(out.scale, 1.125f, 1.0f, 3.25f, 1e-5f, "scale");
  // the two rotations lie close (dot above 0.9): the normalised linear blend
  const float qx = 0.75f * std::sin(0.3f), qy = 0.25f * std::sin(0.2f);
  const float qw = 0.25f * std::cos(0.2f) + 0.75f * std::cos(0.3f);
  const float len = std::sqrt(qx * qx + qy * qy + qw * qw);
  EXPECT_NEAR(out.rotation.x, qx / len, 1e-5f);
  EXPECT_NEAR(out.rotation.y, qy / len, 1e-5f);
  EXPECT_NEAR(out.rotation.z, 0.0f, 1e-5f);
  EXPECT_NEAR(out.rotation.w, qw / len, 1e-5f);
  // without B, A's pose as it is
  K5WMotion__Blend(&out, a, 0, nullptr, 1, kLinear, 1.0f, 3.0f, 0.25f);
  ExpectNear(out.translation, 10.0f, 2.0f, -4.0f, 1e-5f, "A alone");
  ExpectNear(out.scale, 1.5f, 1.0f, 1.0f, 1e-5f, "A alone");

  // per-track times and weights: each track takes its own
  K5WPose poses[2];
  const float timesA[2] = {1.0f, 9.0f}, timesB[2] = {9.0f, 3.0f}, weights[2] = {0.25f, 0.5f};
  K5WMotion__BlendAllTimes(poses, a, b, kLinear, timesA, timesB, weights);
  ExpectNear(poses[0].translation, 77.5f, 0.5f, -1.0f, 1e-4f, "track 0");
  ExpectNear(poses[0].scale, 1.125f, 1.0f, 1.0f, 1e-5f, "track 0");
  ExpectNear(poses[1].translation, 0.5f, 31.0f, 1.5f, 1e-4f, "track 1");
  ExpectNear(poses[1].scale, 1.0f, 1.0f, 2.5f, 1e-5f, "track 1");
}

TEST(K5WMotion, PosesGoIntoNodeMatrices) {
  K5WPose poses[2] = {};
  poses[0].rotation = {0, 0, std::sin(0.7853982f), std::cos(0.7853982f)};  // 90 degrees about z
  poses[0].translation = {5, 6, 7, 1};
  poses[0].scale = {2, 1, 1, 1};
  poses[1].rotation = {0, 0, 0, 1};
  K5WMatrix nodes[3];
  for (K5WMatrix& n : nodes) K5WMatrix__Zero(&n);
  const uint16_t table[] = {2, 2, 0xFFFF};
  K5WPose__ApplyToNodes(poses, nodes, table);
  // x turns toward y, then row 0 is scaled by 2; the skipped track leaves its node alone
  EXPECT_NEAR(nodes[2].m[0][1], 2.0f, 1e-6f);
  EXPECT_NEAR(nodes[2].m[1][0], -1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(nodes[2].m[3][0], 5.0f);
  EXPECT_FLOAT_EQ(nodes[0].m[0][0], 0.0f);
}

TEST(K5WMotion, CurvesFindTheirKeys) {
  const float times[3] = {1, 2, 4};
  EXPECT_EQ(K5WCurve__FindKey(times, 3, 1.0f), 0);
  EXPECT_EQ(K5WCurve__FindKey(times, 3, 0.5f), -1);
  EXPECT_EQ(K5WCurve__FindKey(times, 3, 3.0f), 1);
  EXPECT_EQ(K5WCurve__FindKey(times, 3, 5.0f), 2);
  // a scalar curve 0 -> 10 over [1, 2], then 10 -> 30 over [2, 4]
  struct {
    K5WCurve c;
    float times[3];
    float seg[4];
  } s = {{30, -1, 3, {}}, {1, 2, 4}, {10, -10, 10, -10}};
  EXPECT_FLOAT_EQ(K5WCurve__EvalScalar(&s.c, 0.0f), -1.0f);
  EXPECT_FLOAT_EQ(K5WCurve__EvalScalar(&s.c, 1.5f), 5.0f);
  EXPECT_FLOAT_EQ(K5WCurve__EvalScalar(&s.c, 3.0f), 20.0f);
  EXPECT_FLOAT_EQ(K5WCurve__EvalScalar(&s.c, 4.0f), 30.0f);
  float def = 7;
  EXPECT_FLOAT_EQ(K5WChannel__EvalScalar(&def, nullptr, 3.0f), 7.0f);
}

// Motion files whose offsets or counts leave the file are refused before relocation.
TEST(K5WMotion, FilesThatLeaveThemselvesAreRefusedUntouched) {
  std::vector<uint8_t> good = Loaded::Bytes(Sample(0));
  uint32_t size = static_cast<uint32_t>(good.size());
  uint32_t track = GetU32(good, 28);
  uint32_t rows = GetU32(good, track + 8);
  struct Case {
    const char* what;
    uint32_t at;
    uint32_t value;
    int code;
  } cases[] = {
      {"magic", 0, 0x4D354B5Au, 3},
      {"version", 8, 0x00020002u, 4},
      {"track table outside", 28, size - 4, 3},
      {"key rows outside", track + 8, size - 2, 3},
      {"name outside", track, size + 5, 3},
      {"key count past the end", track + 4, (0xFFFFu << 16) | 11u, 3},
      {"value index past the value table", rows, 0xFFFF0000u | GetU32(good, rows), 3},
      {"value table outside", 36, 0xFFFFFF00u, 3},
      // relocation would change what the check read
      {"key rows over the track table", track + 8, track, 3},
      {"a track name over the header's references", track, 28, 3},
      {"a key time that is not a number", GetU32(good, 36) + 4 * (GetU32(good, rows) & 0xFFFF), 0x7FC00000u, 3},
      {"a key time that is infinite", GetU32(good, 36) + 4 * (GetU32(good, rows) & 0xFFFF), 0x7F800000u, 3},
      {"a key time that is minus infinity", GetU32(good, 36) + 4 * (GetU32(good, rows) & 0xFFFF), 0xFF800000u, 3},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    PutU32(bad, c.at, c.value);
    ConsoleFile f(bad);
    EXPECT_EQ(K5WMotion__Relocate(f.as<K5WMotion>(), f.size()), c.code) << c.what;
    EXPECT_EQ(f.copy(), bad) << c.what;
  }
  // relocation then unrelocation restores the file
  ConsoleFile f(good);
  ASSERT_EQ(K5WMotion__Relocate(f.as<K5WMotion>(), f.size()), 0);
  EXPECT_NE(f.copy(), good);
  ASSERT_EQ(K5WMotion__Relocate(f.as<K5WMotion>(), f.size()), 0);
  ASSERT_EQ(K5WMotion__Unrelocate(f.as<K5WMotion>()), 0);
  EXPECT_EQ(f.copy(), good);
}

}  // namespace
