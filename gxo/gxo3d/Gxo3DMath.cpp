/*
 * Stateless helpers for angles, directions, transforms and ASCII strings; a caller passes in the
 * vectors, matrices and buffers that they fill.
 */
#include "gxo/gxo3d/Gxo3DMath.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

}  // namespace

float GxoWrapAngle(float angle) {
  // Taking 2 pi from infinity leaves infinity, so the first loop below would not end.
  if (!std::isfinite(angle)) return angle;
  // Far outside the circle, steps of 2 pi no longer change the value: take the remainder first.
  if (std::fabs(angle) > 1024.0f * kPi) angle = std::remainder(angle, kTwoPi);
  while (angle > kPi) angle -= kTwoPi;
  while (angle < -kPi) angle += kTwoPi;
  return angle;
}

void Gxo3DWrapAngles(K5WVector* out, const K5WVector* v) {
  // The three are read before out is written, so out may be v itself, as when Gxo3DCalcObjMatrix
  // wraps a rotation in place.
  const float x = GxoWrapAngle(v->x), y = GxoWrapAngle(v->y), z = GxoWrapAngle(v->z);
  out->x = x;
  out->y = y;
  out->z = z;
}

void Gxo3DDirTo(const K5WVector* from, const K5WVector* to, K5WVector* out) {
  K5WVector d = {to->x - from->x, to->y - from->y, to->z - from->z, 0.0f};
  K5WVector__Normalize3(out, &d);
  out->w = 0.0f;
}

float Gxo3DAngleBetween(const K5WVector* a, const K5WVector* b) {
  const float lengths = K5WVector__Length3(a) * K5WVector__Length3(b);
  // Written as a negated test so that a NaN length returns 0 as well.
  if (!(lengths > 0.0f)) return 0.0f;
  float c = K5WVector__Dot3(a, b) / lengths;
  // Rounding can push the quotient just past 1 or -1, where acos gives NaN.
  if (c > 1.0f) c = 1.0f;
  if (c < -1.0f) c = -1.0f;
  return std::acos(c);
}

void Gxo3DMakeMatrix(K5WMatrix* out, const K5WVector* rotation, const K5WVector* translation, const K5WVector* scale) {
  K5WMatrix__Identity(out);
  if (rotation) K5WMatrix__RotateXYZ(out, out, rotation);
  if (translation) K5WMatrix__Translate(out, out, translation);
  if (scale) K5WMatrix__Scale(out, out, scale);
}

void Gxo3DDirToAngles(const K5WVector* direction, K5WVector* out) {
  const float x = direction->x, y = direction->y, z = direction->z;
  const float flat = std::sqrt(x * x + z * z);
  // atan2 copes with a flat length of 0: straight up, (0, 1, 0), gives pitch -pi/2 and yaw 0.
  out->x = std::atan2(-y, flat);
  out->y = std::atan2(x, z);
  out->z = 0.0f;
  out->w = 0.0f;
}

char* GxoStrLower(char* s) {
  for (char* p = s; *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p = char(*p - 'A' + 'a');
  return s;
}

char* GxoStrUpper(char* s) {
  for (char* p = s; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
  return s;
}

char* GxoStrCopy(char* destination, const char* source) {
  // strcpy must not be given overlapping buffers; the destination needs room for the terminator
  // too.
  if (destination != source) std::strcpy(destination, source);
  return destination;
}
