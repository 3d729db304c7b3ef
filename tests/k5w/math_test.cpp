/*
 * Checks the conventions and edge cases of the K5WMath matrix, vector and colour functions with
 * GoogleTest. Points act as row vectors, so a matrix keeps its translation in row 3 and a step
 * added to an existing matrix shows up in where a point lands. The matrix tests mostly build their
 * input from the identity or the small helpers, send points through Apply and compare with a
 * tolerance, while exact comparisons cover entries that must be copied, cleared or saturated. Each
 * test builds its own operands, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "k5w/K5WMath.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kEps = 1e-5f;

K5WVector V(float x, float y, float z, float w) { return {x, y, z, w}; }

// The tolerance is absolute, so checks on larger values pass a wider one. w is compared too, which
// catches a function that should clear or keep it.
void ExpectNear(const K5WVector& got, const K5WVector& want, float eps = kEps) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
  EXPECT_NEAR(got.w, want.w, eps);
}

// The point is taken by value so that callers can pass a temporary and its address can still be
// handed on.
K5WVector Apply(const K5WMatrix& m, K5WVector p) {
  K5WVector out;
  K5WMatrix__TransformVector(&out, &m, &p);
  return out;
}

K5WMatrix Translation(float x, float y, float z) {
  K5WMatrix m;
  K5WVector t = V(x, y, z, 0);
  K5WMatrix__Translate(&m, K5WMatrix__GetIdentity(), &t);
  return m;
}

// A matrix with every entry distinct, affine and invertible.
K5WMatrix General() {
  K5WMatrix m;
  K5WVector angles = V(0.3f, -1.1f, 2.0f, 0);
  K5WVector scale = V(2.0f, 0.5f, 3.0f, 1.0f);
  // A point is scaled first, then rotated, then translated: Scale works on the side nearest the
  // point, Translate on the far side. The unequal scale factors make this matrix unsuitable for
  // InverseRigid, so the tests that use it exercise the general paths.
  K5WMatrix__RotateXYZ(&m, K5WMatrix__GetIdentity(), &angles);
  K5WMatrix__Scale(&m, &m, &scale);
  K5WVector t = V(4, -5, 6, 0);
  K5WMatrix__Translate(&m, &m, &t);
  return m;
}

TEST(K5WMath, MultiplyAppliesTheSecondOperandFirst) {
  K5WMatrix a = Translation(1, 0, 0);
  K5WMatrix b;
  K5WMatrix__RotateZ(&b, K5WMatrix__GetIdentity(), kPi / 2);
  K5WMatrix d;
  K5WMatrix__Multiply(&d, &a, &b);
  // b turns (1, 0, 0) to (0, 1, 0), then a moves it to (1, 1, 0). The opposite order would move
  // first to (2, 0, 0) and end at (0, 2, 0).
  ExpectNear(Apply(d, V(1, 0, 0, 1)), V(1, 1, 0, 1));
  // the output may be either operand
  K5WMatrix a2 = a, b2 = b;
  K5WMatrix__Multiply(&a2, &a2, &b);
  K5WMatrix__Multiply(&b2, &a, &b2);
  EXPECT_TRUE(K5WMatrix__Equal(&a2, &d));
  EXPECT_TRUE(K5WMatrix__Equal(&b2, &d));
}

// Elementary and compound rotations: where a point goes.
TEST(K5WMath, Rotations) {
  using Fn = void (*)(K5WMatrix*, const K5WMatrix*, float);
  struct Case {
    const char* name;
    Fn fn;
    float angle;
    K5WVector in, out;
  } cases[] = {
      {"x turns +y to +z", K5WMatrix__RotateX, kPi / 2, V(0, 1, 0, 1), V(0, 0, 1, 1)},
      {"y turns +z to +x", K5WMatrix__RotateY, kPi / 2, V(0, 0, 1, 1), V(1, 0, 0, 1)},
      {"z turns +x to +y", K5WMatrix__RotateZ, kPi / 2, V(1, 0, 0, 1), V(0, 1, 0, 1)},
      {"z negative angle", K5WMatrix__RotateZ, -kPi / 2, V(1, 0, 0, 1), V(0, -1, 0, 1)},
      {"x keeps +x", K5WMatrix__RotateX, 1.0f, V(1, 0, 0, 1), V(1, 0, 0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    K5WMatrix m;
    c.fn(&m, K5WMatrix__GetIdentity(), c.angle);
    ExpectNear(Apply(m, c.in), c.out);
  }

  // the rotation comes after the source matrix
  K5WMatrix t = Translation(0, 0, 1), m;
  K5WMatrix__RotateY(&m, &t, kPi / 2);
  // The origin moves to (0, 0, 1) and the quarter turn about Y then carries it to +x. Rotating
  // first would leave the origin in place and end at (0, 0, 1).
  ExpectNear(Apply(m, V(0, 0, 0, 1)), V(1, 0, 0, 1));
}

// The letters read right to left: the last axis named is applied first. Each case leaves one angle
// at zero, so it fixes the relative order of just two axes, and its point is chosen to land
// elsewhere if they are swapped.
TEST(K5WMath, CompoundRotationOrders) {
  using Fn = void (*)(K5WMatrix*, const K5WMatrix*, const K5WVector*);
  const float q = kPi / 2;
  struct Case {
    const char* name;
    Fn fn;
    K5WVector angles, in, out;
  } cases[] = {
      // +x about Y to -z, then about X to +y
      {"XYZ", K5WMatrix__RotateXYZ, V(q, q, 0, 0), V(1, 0, 0, 1), V(0, 1, 0, 1)},
      // +x about X stays, then about Y to -z
      {"ZYX", K5WMatrix__RotateZYX, V(q, q, 0, 0), V(1, 0, 0, 1), V(0, 0, -1, 1)},
      // +y about Z to -x, then about Y to +z
      {"XYZ z first", K5WMatrix__RotateXYZ, V(0, q, q, 0), V(0, 1, 0, 1), V(0, 0, 1, 1)},
      // +y about X to +z, then about Z stays +z
      {"ZXY", K5WMatrix__RotateZXY, V(q, 0, q, 0), V(0, 1, 0, 1), V(0, 0, 1, 1)},
      // +y about Z to -x, then about X stays -x
      {"YXZ", K5WMatrix__RotateYXZ, V(q, 0, q, 0), V(0, 1, 0, 1), V(-1, 0, 0, 1)},
      // +z about X to -y, then about Z to +x
      {"YZX", K5WMatrix__RotateYZX, V(q, 0, q, 0), V(0, 0, 1, 1), V(1, 0, 0, 1)},
      // +z about Y to +x, then about Z to +y
      {"XZY", K5WMatrix__RotateXZY, V(0, q, q, 0), V(0, 0, 1, 1), V(0, 1, 0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    K5WMatrix m;
    c.fn(&m, K5WMatrix__GetIdentity(), &c.angles);
    ExpectNear(Apply(m, c.in), c.out);
  }
}

TEST(K5WMath, TranslateScaleAndTranspose) {
  K5WMatrix src = General(), dst = src;
  // The w of 99 must have no effect; the loop below expects only x, y and z to be added, and only
  // to row 3.
  K5WVector t = V(1, 2, 3, 99);
  K5WMatrix__Translate(&dst, &dst, &t);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float want = src.m[i][j] + (i == 3 && j < 3 ? (&t.x)[j] : 0.0f);
      EXPECT_EQ(dst.m[i][j], want) << i << "," << j;
    }

  // Scale scales row 3 by w too, Scale3 keeps it
  K5WVector s = V(2, 3, 4, 5);
  K5WMatrix a, b;
  K5WMatrix__Scale(&a, &src, &s);
  K5WMatrix__Scale3(&b, &src, &s);
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(a.m[1][j], src.m[1][j] * 3);
    EXPECT_EQ(a.m[3][j], src.m[3][j] * 5);
    EXPECT_EQ(b.m[2][j], src.m[2][j] * 4);
    EXPECT_EQ(b.m[3][j], src.m[3][j]);
  }
  // a point is scaled first, then transformed by src
  K5WVector p = Apply(a, V(1, 1, 1, 1)), want = Apply(src, V(2, 3, 4, 5));
  ExpectNear(p, want, 1e-4f);

  K5WMatrix tr;
  K5WMatrix__Transpose(&tr, &src);
  K5WMatrix__Transpose(&tr, &tr);
  EXPECT_TRUE(K5WMatrix__Equal(&tr, &src));
  // Transposing twice would also pass if the function did nothing, so one entry is checked after a
  // single transpose.
  K5WMatrix__Transpose(&tr, &src);
  EXPECT_EQ(tr.m[0][3], src.m[3][0]);
}

TEST(K5WMath, Inverses) {
  K5WMatrix m = General(), inv, prod;
  K5WMatrix__InverseAffine(&inv, &m);
  // The second operand applies first, so this is m followed by its inverse.
  K5WMatrix__Multiply(&prod, &inv, &m);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(prod.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f) << i << j;

  // the last column comes out (0, 0, 0, 1) whatever the source's was
  K5WMatrix odd = General();
  odd.m[0][3] = 7, odd.m[1][3] = -2, odd.m[2][3] = 3, odd.m[3][3] = 9;
  K5WMatrix__InverseAffine(&inv, &odd);
  EXPECT_EQ(inv.m[0][3], 0.0f);
  EXPECT_EQ(inv.m[1][3], 0.0f);
  EXPECT_EQ(inv.m[2][3], 0.0f);
  EXPECT_EQ(inv.m[3][3], 1.0f);

  // rigid: rotation plus translation, in place
  K5WVector angles = V(0.7f, 0.2f, -1.3f, 0);
  K5WMatrix r, ri, ra;
  K5WMatrix__RotateZXY(&r, K5WMatrix__GetIdentity(), &angles);
  K5WVector t = V(3, -4, 5, 0);
  K5WMatrix__Translate(&r, &r, &t);
  K5WMatrix__InverseAffine(&ra, &r);
  // The copy lets InverseRigid read and write the same matrix, with the result of InverseAffine on
  // r as the reference.
  ri = r;
  K5WMatrix__InverseRigid(&ri, &ri);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(ri.m[i][j], ra.m[i][j], 1e-5f);

  // a singular matrix gives infinities or NaN, not a crash
  K5WMatrix z;
  K5WMatrix__Zero(&z);
  K5WMatrix__InverseAffine(&inv, &z);
  EXPECT_FALSE(std::isfinite(inv.m[0][0]));
}

TEST(K5WMath, LookDir) {
  // looking down -z from (0, 0, 10) with +y up
  K5WVector pos = V(0, 0, 10, 1), fwd = V(0, 0, -5, 0), up = V(0, 1, 0, 0);
  K5WMatrix view;
  K5WMatrix__LookDir(&view, &pos, &fwd, &up);
  ExpectNear(Apply(view, V(0, 0, 10, 1)), V(0, 0, 0, 1));   // the eye goes to the origin
  ExpectNear(Apply(view, V(0, 0, 0, 1)), V(0, 0, 10, 1));   // ahead goes to +z
  ExpectNear(Apply(view, V(0, 1, 10, 1)), V(0, 1, 0, 1));   // up stays up
  ExpectNear(Apply(view, V(-1, 0, 10, 1)), V(1, 0, 0, 1));  // row 0 is up x forward
}

TEST(K5WMath, VectorOperations) {
  K5WVector a = V(1, 2, 3, 4), b = V(5, 6, 7, 8), o;
  K5WVector__Lerp(&o, &a, &b, 0.0f);
  EXPECT_TRUE(K5WVector__Equal(&o, &b));
  K5WVector__Lerp(&o, &a, &b, 1.0f);
  EXPECT_TRUE(K5WVector__Equal(&o, &a));
  // The factor weights the first vector, not the second: x is 0.25 * 1 + 0.75 * 5 = 4.
  K5WVector__Lerp(&o, &a, &b, 0.25f);
  ExpectNear(o, V(4, 5, 6, 7));

  K5WVector__Scale3(&o, &a, 2);
  ExpectNear(o, V(2, 4, 6, 4));
  K5WVector__Scale(&o, &a, 2);
  ExpectNear(o, V(2, 4, 6, 8));

  K5WVector n = V(3, 0, 4, 7);
  // The length is taken from x, y and z alone, here 5, and w comes out 0 rather than 7 / 5.
  K5WVector__Normalize3(&n, &n);
  ExpectNear(n, V(0.6f, 0, 0.8f, 0));

  K5WVector x = V(1, 0, 0, 5), y = V(0, 1, 0, 5);
  K5WVector__Cross(&o, &x, &y);
  ExpectNear(o, V(0, 0, 1, 0));
  K5WVector__Cross(&x, &x, &y);  // output aliases an input
  ExpectNear(x, V(0, 0, 1, 0));

  EXPECT_FLOAT_EQ(K5WVector__Dot3(&a, &b), 38.0f);
  EXPECT_FLOAT_EQ(K5WVector__Length3(&n), 1.0f);
  // w is left out: three differences of 4 give 48, where counting w would give 64.
  EXPECT_FLOAT_EQ(K5WVector__DistanceSq(&a, &b), 48.0f);

  K5WVector__Clamp(&o, &b, 5.5f, 7.0f);
  ExpectNear(o, V(5.5f, 6, 7, 7));
  K5WVector__Negate(&o, &a);
  ExpectNear(o, V(-1, -2, -3, -4));

  K5WVector zero = V(0, 0, 0, 0);
  // A zero length is not special-cased, so callers that need finite results must rule it out
  // beforehand.
  K5WVector__Normalize3(&o, &zero);
  EXPECT_FALSE(std::isfinite(o.x));
}

// Both conversions truncate toward zero and saturate at the int32 limits. Fixed point has 4
// fraction bits, so 1.99 becomes 31.84 and then 31, and -1.99 gives -31, not -32. 2e8 fits as a
// whole number but saturates as fixed point, because 16 times it is 3.2e9.
TEST(K5WMath, IntegerAndFixedPointConversions) {
  struct Case {
    K5WVector in;
    K5WIntVector whole, fixed;
  } cases[] = {
      {V(1.99f, -1.99f, 0, 0), {1, -1, 0, 0}, {31, -31, 0, 0}},
      {V(0.5f, -0.5f, 100.0f, 0.0625f), {0, 0, 100, 0}, {8, -8, 1600, 1}},
      {V(3e9f, -3e9f, 2e8f, -2e8f),
       {INT32_MAX, INT32_MIN, 200000000, -200000000},
       {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN}},
  };
  for (const Case& c : cases) {
    K5WIntVector w, f;
    K5WVector__ToInt(&w, &c.in);
    K5WVector__ToFixed4(&f, &c.in);
    EXPECT_EQ(w.x, c.whole.x);
    EXPECT_EQ(w.y, c.whole.y);
    EXPECT_EQ(w.z, c.whole.z);
    EXPECT_EQ(w.w, c.whole.w);
    EXPECT_EQ(f.x, c.fixed.x);
    EXPECT_EQ(f.y, c.fixed.y);
    EXPECT_EQ(f.z, c.fixed.z);
    EXPECT_EQ(f.w, c.fixed.w);
  }
  K5WIntVector fx = {24, -8, 1, 0};
  K5WVector back;
  K5WVector__FromFixed4(&back, &fx);
  ExpectNear(back, V(1.5f, -0.5f, 0.0625f, 0));
  K5WVector__FromInt(&back, &fx);
  ExpectNear(back, V(24, -8, 1, 0));
}

TEST(K5WMath, ProjectFixed4Modes) {
  // the identity with w doubled
  K5WMatrix m;
  K5WMatrix__Identity(&m);
  m.m[3][3] = 2;
  K5WVector p = V(1.5f, -3, 10.5f, 1);  // q = (1.5, -3, 10.5, 2) -> (0.75, -1.5, 5.25, 2)
  K5WIntVector out;
  // The 7s are markers: any component the mode does not write keeps its 7.
  out = {7, 7, 7, 7};
  // Mode 0 writes all four components times 16, with w itself not divided: 5.25 gives 84 and 2
  // gives 32. Mode 1 writes z and w as truncated whole numbers, 5 and 2. Mode 2 leaves both
  // untouched.
  K5WVector__ProjectFixed4(&out, &m, &p, 0);
  EXPECT_EQ(out.x, 12);
  EXPECT_EQ(out.y, -24);
  EXPECT_EQ(out.z, 84);
  EXPECT_EQ(out.w, 32);
  out = {7, 7, 7, 7};
  K5WVector__ProjectFixed4(&out, &m, &p, 1);
  EXPECT_EQ(out.z, 5);
  EXPECT_EQ(out.w, 2);
  out = {7, 7, 7, 7};
  K5WVector__ProjectFixed4(&out, &m, &p, 2);
  EXPECT_EQ(out.x, 12);
  EXPECT_EQ(out.z, 7);
  EXPECT_EQ(out.w, 7);
}

// Red sits in the lowest byte and alpha in the highest. Each channel is clamped to 0..1,
// multiplied by 255 and truncated: 0.5 gives 127.5 and so 0x7F, and 0.999 gives 0xFE. NaN packs as
// 0.
TEST(K5WMath, ColourPacking) {
  struct Case {
    K5WColor c;
    uint32_t want;
  } cases[] = {
      {{1, 0.5f, -1, 2}, 0xFF007FFFu},
      {{0.999f, 0, 0, 0}, 0x000000FEu},
      {{0, 0, 1, 0}, 0x00FF0000u},
      {{0.7f, 0.8f, 0.7f, 0}, 0x00B2CCB2u},  // the default fog colour 178/204/178
      {{std::numeric_limits<float>::quiet_NaN(), 0, 0, 1}, 0xFF000000u},
  };
  for (const Case& c : cases) EXPECT_EQ(K5WColor__ToRGBA8888(&c.c), c.want) << std::hex << c.want;

  K5WColor a = {0.5f, 0.5f, 1, 1}, b = {0.5f, 2, 0.5f, 0}, o;
  K5WColor__Mul(&o, &a, &b);
  EXPECT_EQ(o.g, 1.0f);
  K5WColor__Clamp(&o, &b, 0, 1);
  EXPECT_EQ(o.g, 1.0f);
}

// A bytewise comparison would get both cases wrong: it would tell -0 from +0 and call a NaN equal
// to itself. Comparing b with itself also rules out a shortcut on equal pointers.
TEST(K5WMath, EqualityFollowsFloatComparison) {
  K5WMatrix a, b;
  K5WMatrix__Identity(&a);
  b = a;
  b.m[1][2] = -0.0f;
  EXPECT_EQ(K5WMatrix__Equal(&a, &b), 1);
  b.m[1][2] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(K5WMatrix__Equal(&a, &b), 0);
  EXPECT_EQ(K5WMatrix__Equal(&b, &b), 0);
  // The NaN is in w alone, so the result shows that w takes part in vector equality.
  K5WVector n = V(0, 0, 0, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(K5WVector__Equal(&n, &n), 0);
}

}  // namespace
