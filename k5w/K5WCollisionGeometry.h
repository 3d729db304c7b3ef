// Small three-component helpers shared by the collision modules (x, y, z of K5WVector).
#pragma once

#include <cmath>

#include "k5w/K5WMath.h"

namespace k5wgeo {

inline K5WVector Sub(const K5WVector& a, const K5WVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline K5WVector Add(const K5WVector& a, const K5WVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline K5WVector Mul(const K5WVector& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline float Dot(const K5WVector& a, const K5WVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline K5WVector Cross(const K5WVector& a, const K5WVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
// p + s d with p's w kept
inline K5WVector Along(const K5WVector& p, const K5WVector& d, float s) {
  return {p.x + s * d.x, p.y + s * d.y, p.z + s * d.z, p.w};
}

}  // namespace k5wgeo
