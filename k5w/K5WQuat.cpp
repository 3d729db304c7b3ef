// Quaternion operations of motion evaluation.
#include <cmath>

#include "k5w/K5WMotionEval.h"

namespace {

// The sum is built in a local first, so out may be the same object as a or b;
// K5WQuat__Normalize(out, out) relies on that.
void Combine(K5WVector* out, const K5WVector* a, float fa, const K5WVector* b, float fb) {
  K5WVector r = {a->x * fa + b->x * fb, a->y * fa + b->y * fb, a->z * fa + b->z * fb, a->w * fa + b->w * fb};
  *out = r;
}

}  // namespace

// Hamilton product: with the matrices of K5WQuat__ToMatrix, rotation b acts first, then a.
void K5WQuat__Multiply(K5WVector* out, const K5WVector* a, const K5WVector* b) {
  K5WVector r = {
      a->w * b->x + b->w * a->x + (a->y * b->z - a->z * b->y), a->w * b->y + b->w * a->y + (a->z * b->x - a->x * b->z),
      a->w * b->z + b->w * a->z + (a->x * b->y - a->y * b->x), a->w * b->w - (a->x * b->x + a->y * b->y + a->z * b->z)};
  *out = r;
}

float K5WQuat__Dot(const K5WVector* a, const K5WVector* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

// q must have a non-zero length. Combine's second term has weight 0 and only fills the parameter.
void K5WQuat__Normalize(K5WVector* out, const K5WVector* q) {
  float inv = 1.0f / std::sqrt(K5WQuat__Dot(q, q));
  Combine(out, q, inv, q, 0.0f);
}

// The weight belongs to a: w = 1 gives a (or its negative, the same rotation) and w = 0 gives b.
// The sine branch does not normalize, so a and b must be unit quaternions.
void K5WQuat__Slerp(K5WVector* out, const K5WVector* a, const K5WVector* b, float w) {
  K5WVector qa = *a;
  float d = K5WQuat__Dot(a, b);
  if (d < 0) {
    qa = {-a->x, -a->y, -a->z, -a->w};
    d = -d;
  }
  // At 0.9 the arc is about 25.8 degrees. For closer pairs the sine used as divisor would approach
  // 0, so they are blended linearly and normalized.
  if (d < 0.9f) {
    float t = std::acos(d), s = std::sin(t);
    Combine(out, &qa, std::sin(w * t) / s, b, std::sin((1 - w) * t) / s);
  } else {
    Combine(out, &qa, w, b, 1 - w);
    K5WQuat__Normalize(out, out);
  }
}

// Takes the signs as given, so a pair with a negative dot product is blended the long way round.
// Both branches end normalized.
void K5WQuat__SlerpNoFlip(K5WVector* out, const K5WVector* a, const K5WVector* b, float w) {
  float d = K5WQuat__Dot(a, b);
  if (d < -0.9f || d > 0.9f) {
    Combine(out, a, w, b, 1 - w);
  } else {
    float t = std::acos(d), s = std::sin(t);
    Combine(out, a, std::sin(w * t) / s, b, std::sin((1 - w) * t) / s);
  }
  K5WQuat__Normalize(out, out);
}

void K5WQuat__SlerpShortest(K5WVector* out, const K5WVector* a, const K5WVector* b, float w) {
  K5WVector qa = *a;
  if (K5WQuat__Dot(a, b) < 0) qa = {-a->x, -a->y, -a->z, -a->w};
  K5WQuat__SlerpNoFlip(out, &qa, b, w);
}

// At w = 1 and w = 0 the factor k is 0 and the controls drop out, leaving q1 and q2. At w = 0.5, k
// is 0.5 and the controls pull hardest.
void K5WQuat__Squad(K5WVector* out, const K5WVector* q1, const K5WVector* q2, const K5WVector* s1, const K5WVector* s2,
                    float w) {
  K5WVector p, s;
  K5WQuat__SlerpNoFlip(&p, q1, q2, w);
  float k = 2 * w * (1 - w);
  bool nan = std::isnan(s1->x) || std::isnan(s1->y) || std::isnan(s1->z) || std::isnan(s1->w);
  // Compares addresses, not values: a single shared control needs no blend of its own.
  if (s1 == s2 && !nan) {
    K5WQuat__SlerpNoFlip(out, s1, &p, k);
  } else {
    K5WQuat__SlerpNoFlip(&s, s1, s2, w);
    K5WQuat__SlerpNoFlip(out, &s, &p, k);
  }
}

// Row-vector layout with t as the last row; q must be a unit quaternion. A quarter turn about z,
// (0, 0, 0.707, 0.707), gives first row (0, 1, 0, 0), so x turns to y.
void K5WQuat__ToMatrix(K5WMatrix* out, const K5WVector* q, const K5WVector* t) {
  float x = q->x, y = q->y, z = q->z, w = q->w;
  K5WMatrix m = {{{1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * z * w, 2 * x * z - 2 * y * w, 0},
                  {2 * x * y - 2 * z * w, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * x * w, 0},
                  {2 * x * z + 2 * y * w, 2 * y * z - 2 * x * w, 1 - 2 * x * x - 2 * y * y, 0},
                  {t->x, t->y, t->z, t->w}}};
  *out = m;
}

// Returns 2 when solved from w, 1 from x, 3 from y or z, and 0 on failure, which leaves out
// untouched.
int K5WQuat__FromMatrix(K5WVector* out, const K5WMatrix* mat) {
  const float(*m)[4] = mat->m;
  float w2 = (m[0][0] + m[1][1] + m[2][2] + m[3][3]) / 4;
  float x2 = (m[0][0] - m[1][1] - m[2][2] + m[3][3]) / 4;
  float y2 = (m[1][1] - m[0][0] - m[2][2] + m[3][3]) / 4;
  float z2 = (m[2][2] - m[0][0] - m[1][1] + m[3][3]) / 4;
  K5WVector q;
  int status;
  // Each branch divides by the component it solved, so a w below 0.1 gives way to the largest of
  // x, y and z. A half turn about x, diagonal (1, -1, -1, 1), has w2 = 0 and x2 = 1.
  if (w2 >= 0.01f) {
    float w = std::sqrt(w2);
    if (!(w > 0)) return 0;
    q = {(m[1][2] - m[2][1]) / (4 * w), (m[2][0] - m[0][2]) / (4 * w), (m[0][1] - m[1][0]) / (4 * w), w};
    status = 2;
  } else if (x2 >= y2 && x2 >= z2) {
    float x = std::sqrt(x2);
    if (!(x > 0)) return 0;
    q = {x, (m[0][1] + m[1][0]) / (4 * x), (m[0][2] + m[2][0]) / (4 * x), (m[1][2] - m[2][1]) / (4 * x)};
    status = 1;
  } else if (y2 >= z2) {
    float y = std::sqrt(y2);
    if (!(y > 0)) return 0;
    q = {(m[0][1] + m[1][0]) / (4 * y), y, (m[1][2] + m[2][1]) / (4 * y), (m[2][0] - m[0][2]) / (4 * y)};
    status = 3;
  } else {
    float z = std::sqrt(z2);
    // Also catches a negative z2, whose root is not a number.
    if (!(z > 0)) return 0;
    q = {(m[0][2] + m[2][0]) / (4 * z), (m[1][2] + m[2][1]) / (4 * z), z, (m[0][1] - m[1][0]) / (4 * z)};
    status = 3;
  }
  // q and -q are the same rotation; the form with w >= 0 is returned.
  if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
  K5WQuat__Normalize(out, &q);
  return status;
}

// Rotation about x, then y, then z. (The y and w terms take the signs of that product; with the other
// signs the result is not a unit quaternion when more than one angle is non-zero.)
void K5WQuat__FromEuler(K5WVector* out, const K5WVector* a) {
  float cx = std::cos(a->x / 2), sx = std::sin(a->x / 2), cy = std::cos(a->y / 2), sy = std::sin(a->y / 2),
        cz = std::cos(a->z / 2), sz = std::sin(a->z / 2);
  K5WVector q = {sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz,
                 cx * cy * cz + sx * sy * sz};
  *out = q;
}

// Gives the axis times half the rotation angle in radians: a quarter turn about z becomes (0, 0,
// 0.785, 0).
void K5WQuat__Log(K5WVector* out, const K5WVector* q) {
  float s = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z);
  float half = std::atan2(s, q->w);
  float k = s > 1e-12f ? half / s : 1.0f;
  K5WVector r = {q->x * k, q->y * k, q->z * k, 0};
  *out = r;
}

// Undoes K5WQuat__Log: the length of v is the half angle.
void K5WQuat__Exp(K5WVector* out, const K5WVector* v) {
  float half = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
  float k = half > 1e-12f ? std::sin(half) / half : 1.0f;
  K5WVector r = {v->x * k, v->y * k, v->z * k, std::cos(half)};
  *out = r;
}

// With neighbours equally far on opposite sides the two logarithms cancel and the control is q
// itself.
void K5WQuat__SquadControl(K5WVector* out, const K5WVector* q, const K5WVector* previous, const K5WVector* next) {
  // The conjugate serves as inverse, which holds only for a unit q.
  K5WVector inv = {-q->x, -q->y, -q->z, q->w}, a, b, la, lb;
  K5WQuat__Multiply(&a, &inv, next);
  K5WQuat__Multiply(&b, &inv, previous);
  K5WQuat__Log(&la, &a);
  K5WQuat__Log(&lb, &b);
  K5WVector e = {-(la.x + lb.x) / 4, -(la.y + lb.y) / 4, -(la.z + lb.z) / 4, 0};
  K5WVector ex;
  K5WQuat__Exp(&ex, &e);
  K5WQuat__Multiply(out, q, &ex);
}
