/*
 * Computes the engine's vector, colour and matrix maths in scalar floats, with conversions to and
 * from integers and two small services at the end. The matrix rotations share one path: an
 * elementary rotation is built, then K5WMatrix__Multiply appends it to the source. The view matrix
 * is put together from the cross product, normalise and affine inverse routines. The only shared
 * data is a constant identity matrix, so the maths calls need no set-up and no fixed order.
 */
#include "k5w/K5WMath.h"

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// The constants the vector routines rely on. On the console they sat in reserved vector registers;
// here they are plain constants, and K5WMath__InitConstants has nothing to load.
constexpr K5WMatrix kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// Float to integer: truncation toward zero, saturated at the signed 32-bit limits (NaN gives 0).
int32_t Trunc(float f) {
  // Casting NaN or an out-of-range float to int32_t is undefined in C++, so those cases are
  // settled before the cast. The upper test uses 2 to the 31st because INT32_MAX has no exact
  // float.
  if (!(f == f)) return 0;
  if (f >= 2147483648.0f) return INT32_MAX;
  if (f <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(f);
}

float Clamp01(float c) {
  c = c > 0.0f ? c : 0.0f;  // NaN goes to 0
  return c < 1.0f ? c : 1.0f;
}

void Cross3(float out[3], const float a[3], const float b[3]) {
  float x = a[1] * b[2] - a[2] * b[1];
  float y = a[2] * b[0] - a[0] * b[2];
  float z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

float Dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The elementary rotations of the engine (row vectors).
void Rotation(K5WMatrix* r, int axis, float t) {
  float c = std::cos(t), s = std::sin(t);
  *r = kIdentity;
  switch (axis) {
    case 0:  // turns +y toward +z
      r->m[1][1] = c;
      r->m[1][2] = s;
      r->m[2][1] = -s;
      r->m[2][2] = c;
      break;
    case 1:  // turns +z toward +x
      r->m[0][0] = c;
      r->m[0][2] = -s;
      r->m[2][0] = s;
      r->m[2][2] = c;
      break;
    default:  // turns +x toward +y
      r->m[0][0] = c;
      r->m[0][1] = s;
      r->m[1][0] = -s;
      r->m[1][1] = c;
      break;
  }
}

void Rotate(K5WMatrix* dst, const K5WMatrix* src, int axis, float t) {
  K5WMatrix r;
  Rotation(&r, axis, t);
  // K5WMatrix__Multiply applies its last argument first, so this gives src x R, and dst may be
  // src.
  K5WMatrix__Multiply(dst, &r, src);
}

// dst = src x R(first) x R(second) x R(third), axes 0 x, 1 y, 2 z, angles taken from v.
void Rotate3(K5WMatrix* dst, const K5WMatrix* src, const K5WVector* v, int first, int second, int third) {
  const float angle[3] = {v->x, v->y, v->z};
  // Only the first step reads src; the next two extend dst in place. With axes 2, 1, 0 and v = (a,
  // b, c) the result is src x Rz(c) x Ry(b) x Rx(a).
  Rotate(dst, src, first, angle[first]);
  Rotate(dst, dst, second, angle[second]);
  Rotate(dst, dst, third, angle[third]);
}

}  // namespace

// ---- vectors ----

void K5WVector__Zero(K5WVector* out) { *out = {0, 0, 0, 0}; }
void K5WVector__Origin(K5WVector* out) { *out = {0, 0, 0, 1}; }
void K5WVector__Set(K5WVector* out, float x, float y, float z, float w) { *out = {x, y, z, w}; }
void K5WVector__Copy(K5WVector* out, const K5WVector* v) { *out = *v; }

// Exact float comparison without tolerance: -0 equals 0, and a vector holding NaN does not equal
// even itself.
uint8_t K5WVector__Equal(const K5WVector* a, const K5WVector* b) {
  return a->x == b->x && a->y == b->y && a->z == b->z && a->w == b->w;
}

void K5WVector__Add(K5WVector* out, const K5WVector* a, const K5WVector* b) {
  *out = {a->x + b->x, a->y + b->y, a->z + b->z, a->w + b->w};
}

void K5WVector__Sub(K5WVector* out, const K5WVector* a, const K5WVector* b) {
  *out = {a->x - b->x, a->y - b->y, a->z - b->z, a->w - b->w};
}

void K5WVector__Mul(K5WVector* out, const K5WVector* a, const K5WVector* b) {
  *out = {a->x * b->x, a->y * b->y, a->z * b->z, a->w * b->w};
}

void K5WVector__Scale(K5WVector* out, const K5WVector* v, float s) { *out = {v->x * s, v->y * s, v->z * s, v->w * s}; }

void K5WVector__Scale3(K5WVector* out, const K5WVector* v, float s) { *out = {v->x * s, v->y * s, v->z * s, v->w}; }

void K5WVector__Negate(K5WVector* out, const K5WVector* v) { *out = {-v->x, -v->y, -v->z, -v->w}; }

void K5WVector__Lerp(K5WVector* out, const K5WVector* a, const K5WVector* b, float t) {
  float u = 1.0f - t;
  *out = {a->x * t + b->x * u, a->y * t + b->y * u, a->z * t + b->z * u, a->w * t + b->w * u};
}

void K5WVector__Clamp(K5WVector* out, const K5WVector* v, float lo, float hi) {
  // fmax prefers a number to NaN, so a NaN component becomes lo. If lo is above hi the result is
  // hi, which is applied last.
  auto c = [lo, hi](float f) { return std::fmin(std::fmax(f, lo), hi); };
  *out = {c(v->x), c(v->y), c(v->z), c(v->w)};
}

float K5WVector__Dot3(const K5WVector* a, const K5WVector* b) { return Dot3(&a->x, &b->x); }

float K5WVector__Length3(const K5WVector* v) { return std::sqrt(Dot3(&v->x, &v->x)); }

float K5WVector__DistanceSq(const K5WVector* a, const K5WVector* b) {
  float dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  return dx * dx + dy * dy + dz * dz;
}

void K5WVector__Cross(K5WVector* out, const K5WVector* a, const K5WVector* b) {
  float c[3];
  Cross3(c, &a->x, &b->x);
  *out = {c[0], c[1], c[2], 0.0f};
}

// w is set to 0, so the result is a direction that a matrix's translation row does not move. A
// zero-length input gives NaN in x, y and z.
void K5WVector__Normalize3(K5WVector* out, const K5WVector* v) {
  float inv = 1.0f / std::sqrt(Dot3(&v->x, &v->x));
  *out = {v->x * inv, v->y * inv, v->z * inv, 0.0f};
}

void K5WVector__ToInt(K5WIntVector* out, const K5WVector* v) {
  *out = {Trunc(v->x), Trunc(v->y), Trunc(v->z), Trunc(v->w)};
}

// Truncation goes toward zero: 2.53 x 16 = 40.48 gives 40, and -0.1 x 16 = -1.6 gives -1. Inputs
// from 2 to the 27th up saturate at INT32_MAX.
void K5WVector__ToFixed4(K5WIntVector* out, const K5WVector* v) {
  *out = {Trunc(v->x * 16.0f), Trunc(v->y * 16.0f), Trunc(v->z * 16.0f), Trunc(v->w * 16.0f)};
}

void K5WVector__FromInt(K5WVector* out, const K5WIntVector* v) {
  *out = {static_cast<float>(v->x), static_cast<float>(v->y), static_cast<float>(v->z), static_cast<float>(v->w)};
}

void K5WVector__FromFixed4(K5WVector* out, const K5WIntVector* v) {
  *out = {static_cast<float>(v->x) / 16.0f, static_cast<float>(v->y) / 16.0f, static_cast<float>(v->z) / 16.0f,
          static_cast<float>(v->w) / 16.0f};
}

void K5WVector__ProjectFixed4(K5WIntVector* out, const K5WMatrix* m, const K5WVector* v, int mode) {
  K5WVector q;
  K5WMatrix__TransformVector(&q, m, v);
  // q.w itself is not divided, so out->w carries the value from before the divide. For q = (8, 4,
  // 2, 2), inv is 0.5 and x and y become 64 and 32; z and w become 16 and 32 in mode 0, or 1 and 2
  // in mode 1.
  float inv = 1.0f / q.w;
  q.x *= inv;
  q.y *= inv;
  q.z *= inv;
  out->x = Trunc(q.x * 16.0f);
  out->y = Trunc(q.y * 16.0f);
  if (mode == 0) {
    out->z = Trunc(q.z * 16.0f);
    out->w = Trunc(q.w * 16.0f);
  } else if (mode == 1) {
    out->z = Trunc(q.z);
    out->w = Trunc(q.w);
  }
}

// ---- colours ----

void K5WColor__Zero(K5WColor* out) { *out = {0, 0, 0, 0}; }
void K5WColor__Set(K5WColor* out, float r, float g, float b, float a) { *out = {r, g, b, a}; }
void K5WColor__Copy(K5WColor* out, const K5WColor* c) { *out = *c; }

uint8_t K5WColor__Equal(const K5WColor* a, const K5WColor* b) {
  return a->r == b->r && a->g == b->g && a->b == b->b && a->a == b->a;
}

void K5WColor__Add(K5WColor* out, const K5WColor* a, const K5WColor* b) {
  *out = {a->r + b->r, a->g + b->g, a->b + b->b, a->a + b->a};
}

void K5WColor__Sub(K5WColor* out, const K5WColor* a, const K5WColor* b) {
  *out = {a->r - b->r, a->g - b->g, a->b - b->b, a->a - b->a};
}

void K5WColor__Mul(K5WColor* out, const K5WColor* a, const K5WColor* b) {
  *out = {a->r * b->r, a->g * b->g, a->b * b->b, a->a * b->a};
}

void K5WColor__Scale(K5WColor* out, const K5WColor* c, float s) { *out = {c->r * s, c->g * s, c->b * s, c->a * s}; }

void K5WColor__Lerp(K5WColor* out, const K5WColor* a, const K5WColor* b, float t) {
  float u = 1.0f - t;
  *out = {a->r * t + b->r * u, a->g * t + b->g * u, a->b * t + b->b * u, a->a * t + b->a * u};
}

void K5WColor__Clamp(K5WColor* out, const K5WColor* c, float lo, float hi) {
  auto f = [lo, hi](float v) { return std::fmin(std::fmax(v, lo), hi); };
  *out = {f(c->r), f(c->g), f(c->b), f(c->a)};
}

uint32_t K5WColor__ToRGBA8888(const K5WColor* c) {
  // Channels truncate, so 0.5 gives 127. The unsigned type lets alpha shift by 24 without signed
  // overflow: (1, 0.5, 0, 1) packs to 0xFF007FFF.
  auto ch = [](float v) { return static_cast<uint32_t>(Clamp01(v) * 255.0f); };
  return ch(c->r) | ch(c->g) << 8 | ch(c->b) << 16 | ch(c->a) << 24;
}

// ---- matrices ----

void K5WMatrix__Zero(K5WMatrix* dst) { *dst = K5WMatrix{}; }
void K5WMatrix__Identity(K5WMatrix* dst) { *dst = kIdentity; }
const K5WMatrix* K5WMatrix__GetIdentity() { return &kIdentity; }
void K5WMatrix__Copy(K5WMatrix* dst, const K5WMatrix* src) { *dst = *src; }

void K5WMatrix__SetRows(K5WMatrix* dst, const K5WVector* r0, const K5WVector* r1, const K5WVector* r2,
                        const K5WVector* r3) {
  // The rows are copied first because they may lie inside dst.
  const K5WVector rows[4] = {*r0, *r1, *r2, *r3};
  for (int i = 0; i < 4; ++i) {
    dst->m[i][0] = rows[i].x;
    dst->m[i][1] = rows[i].y;
    dst->m[i][2] = rows[i].z;
    dst->m[i][3] = rows[i].w;
  }
}

uint8_t K5WMatrix__Equal(const K5WMatrix* a, const K5WMatrix* b) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (!(a->m[i][j] == b->m[i][j])) return 0;
  return 1;
}

void K5WMatrix__Transpose(K5WMatrix* dst, const K5WMatrix* src) {
  K5WMatrix t;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) t.m[i][j] = src->m[j][i];
  *dst = t;
}

// Row 3, the translation, is weighted by v->w: 1 moves a point, 0 leaves a direction unmoved.
// There is no divide by w here; K5WVector__ProjectFixed4 does its own.
void K5WMatrix__TransformVector(K5WVector* out, const K5WMatrix* m, const K5WVector* v) {
  const float p[4] = {v->x, v->y, v->z, v->w};
  float r[4];
  for (int j = 0; j < 4; ++j) r[j] = p[0] * m->m[0][j] + p[1] * m->m[1][j] + p[2] * m->m[2][j] + p[3] * m->m[3][j];
  *out = {r[0], r[1], r[2], r[3]};
}

// Row i of b is combined with the columns of a, so swapping the arguments changes which transform
// comes first. The rotation helpers depend on this order.
void K5WMatrix__Multiply(K5WMatrix* dst, const K5WMatrix* a, const K5WMatrix* b) {
  K5WMatrix t;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      t.m[i][j] = b->m[i][0] * a->m[0][j] + b->m[i][1] * a->m[1][j] + b->m[i][2] * a->m[2][j] + b->m[i][3] * a->m[3][j];
  *dst = t;
}

// Adding to row 3 equals src x T only while src's last column is (0, 0, 0, 1); a projection in src
// would need its other rows changed too. v->w is ignored.
void K5WMatrix__Translate(K5WMatrix* dst, const K5WMatrix* src, const K5WVector* v) {
  const float x = v->x, y = v->y, z = v->z;
  if (dst != src) *dst = *src;
  dst->m[3][0] += x;
  dst->m[3][1] += y;
  dst->m[3][2] += z;
}

// Scaling the rows takes effect before src, unlike the rotations and K5WMatrix__Translate, which
// act after it. Row 3 is scaled by v->w: 1 keeps the translation, 0 erases it.
void K5WMatrix__Scale(K5WMatrix* dst, const K5WMatrix* src, const K5WVector* v) {
  const float s[4] = {v->x, v->y, v->z, v->w};
  K5WMatrix t = *src;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) t.m[i][j] *= s[i];
  *dst = t;
}

void K5WMatrix__Scale3(K5WMatrix* dst, const K5WMatrix* src, const K5WVector* v) {
  const float s[3] = {v->x, v->y, v->z};
  K5WMatrix t = *src;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) t.m[i][j] *= s[i];
  *dst = t;
}

void K5WMatrix__RotateX(K5WMatrix* dst, const K5WMatrix* src, float t) { Rotate(dst, src, 0, t); }
void K5WMatrix__RotateY(K5WMatrix* dst, const K5WMatrix* src, float t) { Rotate(dst, src, 1, t); }
void K5WMatrix__RotateZ(K5WMatrix* dst, const K5WMatrix* src, float t) { Rotate(dst, src, 2, t); }

void K5WMatrix__RotateXYZ(K5WMatrix* dst, const K5WMatrix* src, const K5WVector* v) { Rotate3(dst, src, v, 2, 1, 0); }
void K5WMatrix__RotateYXZ(K5WMatrix* dst, const K5WMatrix* src, const K5WVector* v) { Rotate3(dst, src, v, 2, 0, 1); }
void K5WMatrix__RotateZYX(K5WMatrix* dst, const K5WMatrix* src, const K5WVector* v) { Rotate3(dst, src, v, 0, 1, 2); }
void K5WMatrix__RotateYZX(K5WMatrix* dst, const K5WMatrix* src, const K5WVector* v) { Rotate3(dst, src, v, 0, 2, 1); }
void K5WMatrix__RotateZXY(K5WMatrix* dst, const K5WMatrix* src, const K5WVector* v) { Rotate3(dst, src, v, 1, 0, 2); }
void K5WMatrix__RotateXZY(K5WMatrix* dst, const K5WMatrix* src, const K5WVector* v) { Rotate3(dst, src, v, 1, 2, 0); }

void K5WMatrix__InverseAffine(K5WMatrix* dst, const K5WMatrix* src) {
  const float* r0 = src->m[0];
  const float* r1 = src->m[1];
  const float* r2 = src->m[2];
  const float t[3] = {src->m[3][0], src->m[3][1], src->m[3][2]};
  float c0[3], c1[3], c2[3];
  // Cross products of row pairs, divided by the determinant, are the columns of the 3 x 3 inverse.
  // For a uniform scale of 2, c0 is (4, 0, 0) and the determinant 8, so the first entry is 0.5.
  Cross3(c0, r1, r2);
  Cross3(c1, r2, r0);
  Cross3(c2, r0, r1);
  float inv = 1.0f / Dot3(c2, r2);
  K5WMatrix o;
  for (int k = 0; k < 3; ++k) {
    o.m[k][0] = c0[k] * inv;
    o.m[k][1] = c1[k] * inv;
    o.m[k][2] = c2[k] * inv;
    o.m[k][3] = 0.0f;
  }
  // The old translation is passed through the inverted block and negated, so this must follow the
  // loop that fills rows 0 to 2.
  for (int j = 0; j < 3; ++j) o.m[3][j] = -(t[0] * o.m[0][j] + t[1] * o.m[1][j] + t[2] * o.m[2][j]);
  o.m[3][3] = 1.0f;
  *dst = o;
}

void K5WMatrix__InverseRigid(K5WMatrix* dst, const K5WMatrix* src) {
  K5WMatrix o;
  for (int i = 0; i < 3; ++i) {
    // For orthonormal rows the transpose is the inverse, so no determinant is needed. A src with
    // scale needs K5WMatrix__InverseAffine instead.
    for (int j = 0; j < 3; ++j) o.m[i][j] = src->m[j][i];
    o.m[i][3] = 0.0f;
  }
  const float* t = src->m[3];
  for (int j = 0; j < 3; ++j) o.m[3][j] = -Dot3(src->m[j], t);
  o.m[3][3] = 1.0f;
  *dst = o;
}

void K5WMatrix__LookDir(K5WMatrix* dst, const K5WVector* position, const K5WVector* forward, const K5WVector* up) {
  K5WVector x, y, z, p = *position;
  K5WVector__Cross(&x, up, forward);
  K5WVector__Normalize3(&x, &x);
  K5WVector__Normalize3(&z, forward);
  // z and x are perpendicular unit vectors here, so y needs no normalising. up need not be
  // perpendicular to forward, but if parallel to it x has no length and the result is NaN.
  K5WVector__Cross(&y, &z, &x);
  K5WMatrix frame = kIdentity;
  frame.m[0][0] = x.x, frame.m[0][1] = x.y, frame.m[0][2] = x.z;
  frame.m[1][0] = y.x, frame.m[1][1] = y.y, frame.m[1][2] = y.z;
  frame.m[2][0] = z.x, frame.m[2][1] = z.y, frame.m[2][2] = z.z;
  frame.m[3][0] += p.x;
  frame.m[3][1] += p.y;
  frame.m[3][2] += p.z;
  // Inverting the camera's placement gives world to view. With position (0, 0, 5), forward (0, 0,
  // 1) and up (0, 1, 0), row 3 becomes (0, 0, -5), so a point at z = 7 lands at z = 2.
  K5WMatrix__InverseAffine(dst, &frame);
}

// ---- engine services ----

void K5WMath__InitConstants() {}

int K5WDebug__Printf(const char* format, ...) {
  char text[1024];
  va_list ap;
  va_start(ap, format);
  // Longer text is cut to 1023 characters and a terminator. fputs adds no newline, so the format
  // must carry its own.
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  fputs(text, stdout);
  fflush(stdout);
  return 0;
}

// Call this after the last store to the list: a release fence orders only the writes made before
// it.
int K5WSystem__WritebackCache() {
  // Host memory is coherent; a fence keeps the list's stores ordered before whoever reads it next.
  std::atomic_thread_fence(std::memory_order_release);
  return 0;
}
