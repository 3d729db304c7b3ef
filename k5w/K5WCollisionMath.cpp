// Distances and intersections between points, lines, rays, segments, spheres, capsules and cylinders.
#include <algorithm>
#include <cmath>

#include "k5w/K5WCollisionGeometry.h"
#include "k5w/K5WCollisionQuery.h"

using namespace k5wgeo;

namespace {

// Measures squared distances between points, lines, rays and segments, and builds overlap tests
// and entry and exit parameters for spheres, capsules and cylinders on top of them. A shape is an
// origin and an unnormalised direction, with any radius in the origin's w, and results such as s
// and t are multiples of that direction, so a segment covers 0 to 1. A moving sphere is handled as
// a point against a shape grown by its radius. Range functions return 0 for a miss, else a code
// whose low digits tell whether entry and exit lie in range. Optional outputs may be null, which
// is why they are written through this helper.
inline void Put(float* out, float v) {
  if (out) *out = v;
}

// Terms of the closest points between P + sU and Q + tV.
struct Pair {
  // With w = Q - P, a, b and c are the products of the directions, d and e project w on U and V,
  // and f is w squared. det equals the squared length of U x V, so it is near zero for parallel
  // lines and for a zero direction.
  float a, b, c, d, e, f, det;
  Pair(const K5WVector& p, const K5WVector& u, const K5WVector& q, const K5WVector& v) {
    K5WVector w = Sub(q, p);
    a = Dot(u, u), b = Dot(u, v), c = Dot(v, v), d = Dot(w, u), e = Dot(w, v), f = Dot(w, w);
    det = std::fabs(a * c - b * b);
  }
  float Dist(float s, float t) const {
    // Expansion of |sU - tV - w|^2, which is a s^2 - 2b st + c t^2 - 2d s + 2e t + f. The absolute
    // value keeps rounding from returning a tiny negative distance.
    return std::fabs(s * (a * s - b * t - 2 * d) + t * (c * t - b * s + 2 * e) + f);
  }
};

// Compared with det as it is, so the cut-off depends on the lengths of the directions. For two
// unit vectors it means an angle of about 0.57 degrees.
constexpr float kParallel = 1e-4f;
constexpr float kInf = INFINITY;

// Exact minimum over s in [0, sMax], t in [0, tMax] (either bound may be infinite) when the lines are
// not parallel: the unclamped pair when it lies in the domain, else the best of the boundary edges.
float Clamped(const Pair& k, float sMax, float tMax, float* s, float* t) {
  // Setting both derivatives to zero gives a s - b t = d and c t - b s = -e; this is their
  // solution. Callers come here only with det of at least kParallel, so a and c are non-zero as
  // well.
  float us = (k.c * k.d - k.b * k.e) / k.det, ut = (k.b * k.d - k.a * k.e) / k.det;
  if (us >= 0 && us <= sMax && ut >= 0 && ut <= tMax) {
    Put(s, us), Put(t, ut);
    return k.Dist(us, ut);
  }
  // The squared distance is convex, so when its free minimum lies outside the domain the answer is
  // on an edge. With U = (1,0,0), V = (0,1,0), w = (2,-0.5,1) and both limits 1, the free pair is
  // s = 2, t = 0.5; the edges give 5, 2.25, 2 and 2.25, so s = 1, t = 0.5 wins with 2.
  float bestS = 0, bestT = 0, best = kInf;
  auto tryPair = [&](float ss, float tt) {
    float dist = k.Dist(ss, tt);
    if (dist < best) best = dist, bestS = ss, bestT = tt;
  };
  // Best t for a fixed s, and below it best s for a fixed t, each clamped to its own range. An
  // infinite upper bound works in the clamp.
  auto bestT4 = [&](float ss) { return std::clamp((k.b * ss - k.e) / k.c, 0.0f, tMax); };
  auto bestS4 = [&](float tt) { return std::clamp((k.d + k.b * tt) / k.a, 0.0f, sMax); };
  tryPair(0, bestT4(0));
  tryPair(bestS4(0), 0);
  // An infinite bound has no far edge, and putting infinity into Dist would give NaN.
  if (std::isfinite(sMax)) tryPair(sMax, bestT4(sMax));
  if (std::isfinite(tMax)) tryPair(bestS4(tMax), tMax);
  Put(s, bestS), Put(t, bestT);
  return best;
}

// Line against a ray (tMax infinite) or a segment (tMax 1).
float LineAgainst(const Pair& k, float tMax, float* s, float* t) {
  // u must not be zero, since a divides on the clamped and parallel paths.
  if (k.det >= kParallel) {
    float us = (k.c * k.d - k.b * k.e) / k.det, ut = (k.b * k.d - k.a * k.e) / k.det;
    if (ut >= 0 && ut <= tMax) {
      Put(s, us), Put(t, ut);
      return k.Dist(us, ut);
    }
    // Reached only with a finite tMax, which is 1 here, so the far end is fixed at t = 1 and s is
    // solved again for that point.
    if (ut > tMax) {
      float ss = (k.b + k.d) / k.a;
      Put(s, ss), Put(t, 1.0f);
      return std::fabs(k.c - (k.b + k.d) * ss + 2 * k.e + k.f);
    }
  }
  // Serves both a closest point before the start and parallel lines. In the parallel case every t
  // is equally near, so t = 0 will do.
  float ss = k.d / k.a;
  Put(s, ss), Put(t, 0.0f);
  return std::fabs(k.f - k.d * ss);
}

// Projects p on the direction and clamps by kind: 0 is a line, 1 a ray, 2 a segment. For o = 0, d
// = (4,0,0) and p = (6,3,0), wu = 24 and uu = 16 give 1.5; a segment clamps this to 1 and returns
// 4 + 9 = 13.
float PointDist(const K5WVector& p, const K5WVector& o, const K5WVector& d, int kind, float* s) {
  K5WVector w = Sub(p, o);
  float wu = Dot(w, d), uu = Dot(d, d);
  // A zero direction leaves just the point o, so the result is the distance to o.
  float ss = uu > 0 ? wu / uu : 0.0f;
  if (kind >= 1 && wu <= 0) ss = 0;
  if (kind == 2 && wu >= uu) ss = 1;
  Put(s, ss);
  K5WVector r = Sub(w, Mul(d, ss));
  return Dot(r, r);
}

float Sq(float v) { return v * v; }

// Bit 8 marks a hit, bit 0 an entry at or after the start, bit 4 an exit at or before the end. A
// segment with t0 = -0.5 and t1 = 0.5 starts inside and gives 0x110; one wholly inside gives
// 0x100.
int RangeCode(bool segment, float t0, float t1) {
  if (t1 < 0 || (segment && t0 > 1)) return 0;
  int code = 0x111;
  if (t0 < 0) code -= 1;
  if (segment && t1 > 1) code -= 0x10;
  return code;
}

// Cylinder and capsule forms share their range rule: toggle bit 0 when entering before the start and
// bit 4 when leaving beyond the end.
int RangeForm(int lineCode, bool segment, float a, float b, float* t0, float* t1) {
  // Every miss returns before the outputs are written, so the caller's t0 and t1 keep their old
  // values.
  if (lineCode == 0) return 0;
  if (b < 0) return 0;
  if (segment && a > 1) return 0;
  int code = 0x111;
  if (a < 0) code ^= 1;
  // Applied to rays as well as segments: a ray that enters at 0.5 and leaves at 1.5 gives 0x101.
  if (b > 1) code ^= 0x10;
  Put(t0, a), Put(t1, b);
  return code;
}

}  // namespace

// s is not limited here and may be negative or above 1; the ray form stops it at 0 and the segment
// form at both ends.
float K5WCollision__PointLineDistSq(const K5WVector* p, const K5WVector* o, const K5WVector* d, float* s) {
  return PointDist(*p, *o, *d, 0, s);
}
float K5WCollision__PointRayDistSq(const K5WVector* p, const K5WVector* o, const K5WVector* d, float* s) {
  return PointDist(*p, *o, *d, 1, s);
}
float K5WCollision__PointSegmentDistSq(const K5WVector* p, const K5WVector* o, const K5WVector* d, float* s) {
  return PointDist(*p, *o, *d, 2, s);
}

float K5WCollision__LineLineDistSq(const K5WVector* p, const K5WVector* u, const K5WVector* q, const K5WVector* v,
                                   float* s, float* t) {
  Pair k(*p, *u, *q, *v);
  // For parallel lines q itself stands for the second line: t is 0 and s is the projection of q on
  // the first. This needs a non-zero u.
  if (k.det < kParallel) {
    float ss = k.d / k.a;
    Put(s, ss), Put(t, 0.0f);
    return std::fabs(k.f - k.d * ss);
  }
  float us = (k.c * k.d - k.b * k.e) / k.det, ut = (k.b * k.d - k.a * k.e) / k.det;
  Put(s, us), Put(t, ut);
  return k.Dist(us, ut);
}

float K5WCollision__LineRayDistSq(const K5WVector* p, const K5WVector* u, const K5WVector* q, const K5WVector* v,
                                  float* s, float* t) {
  return LineAgainst(Pair(*p, *u, *q, *v), kInf, s, t);
}

float K5WCollision__LineSegmentDistSq(const K5WVector* p, const K5WVector* u, const K5WVector* q, const K5WVector* v,
                                      float* s, float* t) {
  return LineAgainst(Pair(*p, *u, *q, *v), 1.0f, s, t);
}

float K5WCollision__RayRayDistSq(const K5WVector* p, const K5WVector* u, const K5WVector* q, const K5WVector* v,
                                 float* s, float* t) {
  Pair k(*p, *u, *q, *v);
  if (k.det >= kParallel) return Clamped(k, kInf, kInf, s, t);
  // parallel: the better of the two ray starts, each against the other ray
  float s1 = std::max(0.0f, k.d / k.a), t2 = std::max(0.0f, -k.e / k.c);
  float d1 = k.Dist(s1, 0), d2 = k.Dist(0, t2);
  if (d1 <= d2) {
    Put(s, s1), Put(t, 0.0f);
    return d1;
  }
  Put(s, 0.0f), Put(t, t2);
  return d2;
}

float K5WCollision__RaySegmentDistSq(const K5WVector* p, const K5WVector* u, const K5WVector* q, const K5WVector* v,
                                     float* s, float* t) {
  Pair k(*p, *u, *q, *v);
  if (k.det >= kParallel) return Clamped(k, kInf, 1.0f, s, t);
  float ss, tt;
  // Picks the segment end that lies farthest along the ray: the start when the directions are
  // opposed, else the far end. If that end is ahead of the ray's start the perpendicular distance
  // is reached there; if not, it is also the end nearest to the ray's start, and s becomes 0.
  if (k.b < 0) {
    tt = 0;
    ss = k.d <= 0 ? 0 : k.d / k.a;
  } else {
    tt = 1;
    ss = k.b + k.d <= 0 ? 0 : (k.b + k.d) / k.a;
  }
  Put(s, ss), Put(t, tt);
  return k.Dist(ss, tt);
}

float K5WCollision__SegmentSegmentDistSq(const K5WVector* p, const K5WVector* u, const K5WVector* q, const K5WVector* v,
                                         float* s, float* t) {
  Pair k(*p, *u, *q, *v);
  if (k.det >= kParallel) return Clamped(k, 1.0f, 1.0f, s, t);
  float ss, tt;
  // Works on projections along U, where the first segment covers 0 to a and the second runs from d
  // to d + b. Each branch finds a point in the overlap, or the two facing ends when there is none.
  // For a = 16, d = 24, b = -16 the second covers 24 down to 8, so s = 1 and t = -8 / -16 = 0.5.
  if (k.b <= 0) {
    if (k.d < 0)
      ss = 0, tt = 0;
    else if (k.d <= k.a)
      ss = k.d / k.a, tt = 0;
    else if (k.b >= k.a - k.d)
      ss = 1, tt = 1;
    else
      ss = 1, tt = (k.a - k.d) / k.b;
  } else {
    // Mirror case with V along U: the second segment now starts at its lowest projection, so t = 0
    // serves unless d is negative.
    if (k.d >= k.a)
      ss = 1, tt = 0;
    else if (k.d >= 0)
      ss = k.d / k.a, tt = 0;
    else if (k.b <= -k.d)
      ss = 0, tt = 1;
    else
      ss = 0, tt = -k.d / k.b;
  }
  Put(s, ss), Put(t, tt);
  return k.Dist(ss, tt);
}

// The radii are in w, and shapes that just touch count as overlapping. Comparing squares saves a
// square root.
int K5WCollision__SphereSphere(const K5WVector* a, const K5WVector* b) {
  return K5WVector__DistanceSq(a, b) <= Sq(a->w + b->w) ? 1 : 0;
}
// Here the line has no thickness and o->w is ignored; the thick forms further down add it to the
// sphere's radius.
int K5WCollision__SphereLine(const K5WVector* s, const K5WVector* o, const K5WVector* d) {
  return PointDist(*s, *o, *d, 0, nullptr) <= Sq(s->w) ? 1 : 0;
}
int K5WCollision__SphereRay(const K5WVector* s, const K5WVector* o, const K5WVector* d) {
  return PointDist(*s, *o, *d, 1, nullptr) <= Sq(s->w) ? 1 : 0;
}
int K5WCollision__SphereSegment(const K5WVector* s, const K5WVector* o, const K5WVector* d) {
  return PointDist(*s, *o, *d, 2, nullptr) <= Sq(s->w) ? 1 : 0;
}
int K5WCollision__SphereThickLine(const K5WVector* s, const K5WVector* o, const K5WVector* d) {
  return PointDist(*s, *o, *d, 0, nullptr) <= Sq(s->w + o->w) ? 1 : 0;
}
int K5WCollision__SphereThickRay(const K5WVector* s, const K5WVector* o, const K5WVector* d) {
  return PointDist(*s, *o, *d, 1, nullptr) <= Sq(s->w + o->w) ? 1 : 0;
}
int K5WCollision__SphereCapsule(const K5WVector* s, const K5WVector* o, const K5WVector* d) {
  return PointDist(*s, *o, *d, 2, nullptr) <= Sq(s->w + o->w) ? 1 : 0;
}

// Capsule tests: the capsule's axis segment against the other shape (the capsule's segment comes first).
int K5WCollision__CapsuleLine(const K5WVector* a, const K5WVector* x, const K5WVector* o, const K5WVector* d) {
  // The line goes first because the distance function takes its unbounded shape before the
  // segment. Only the capsule's radius counts; o->w enters in the thick forms.
  return K5WCollision__LineSegmentDistSq(o, d, a, x, nullptr, nullptr) <= Sq(a->w) ? 1 : 0;
}
int K5WCollision__CapsuleRay(const K5WVector* a, const K5WVector* x, const K5WVector* o, const K5WVector* d) {
  return K5WCollision__RaySegmentDistSq(o, d, a, x, nullptr, nullptr) <= Sq(a->w) ? 1 : 0;
}
int K5WCollision__CapsuleSegment(const K5WVector* a, const K5WVector* x, const K5WVector* o, const K5WVector* d) {
  return K5WCollision__SegmentSegmentDistSq(a, x, o, d, nullptr, nullptr) <= Sq(a->w) ? 1 : 0;
}
int K5WCollision__CapsuleThickLine(const K5WVector* a, const K5WVector* x, const K5WVector* o, const K5WVector* d) {
  return K5WCollision__LineSegmentDistSq(o, d, a, x, nullptr, nullptr) <= Sq(a->w + o->w) ? 1 : 0;
}
int K5WCollision__CapsuleThickRay(const K5WVector* a, const K5WVector* x, const K5WVector* o, const K5WVector* d) {
  return K5WCollision__RaySegmentDistSq(o, d, a, x, nullptr, nullptr) <= Sq(a->w + o->w) ? 1 : 0;
}
int K5WCollision__CapsuleCapsule(const K5WVector* a, const K5WVector* x, const K5WVector* o, const K5WVector* d) {
  return K5WCollision__SegmentSegmentDistSq(a, x, o, d, nullptr, nullptr) <= Sq(a->w + o->w) ? 1 : 0;
}

namespace {

// Solves |o + t d - c|^2 = r^2 with the halved linear term cc. For o = 0, d = (2,0,0), c =
// (5,0,0), r = 1: b = 4, cc = 10, disc = 100 - 96 = 4, so t is 2 and 3, at x = 4 and x = 6. A
// tangent line gives two equal roots; d must not be zero.
bool SphereRoots(const K5WVector& o, const K5WVector& d, const K5WVector& c, float r, float* t0, float* t1) {
  K5WVector w = Sub(c, o);
  float b = Dot(d, d), cc = Dot(w, d), disc = cc * cc - b * (Dot(w, w) - r * r);
  if (disc < 0) return false;
  float q = std::sqrt(disc);
  *t0 = (cc - q) / b;
  *t1 = (cc + q) / b;
  return true;
}

int SphereForm(const K5WVector* o, const K5WVector* d, const K5WVector* c, float r, int kind, float* t0, float* t1) {
  float a, b;
  if (!SphereRoots(*o, *d, *c, r, &a, &b)) return 0;
  // Written as soon as the whole line meets the sphere, so a ray or segment that misses can return
  // 0 and still have changed t0 and t1. RangeForm differs in this.
  Put(t0, a), Put(t1, b);
  if (kind == 0) return 0x111;
  // A ray has no end, so bit 4 stays set; only a start inside the sphere clears bit 0.
  if (kind == 1) return b < 0 ? 0 : a < 0 ? 0x110 : 0x111;
  return RangeCode(true, a, b);
}

}  // namespace

int K5WCollision__LineSphere(const K5WVector* o, const K5WVector* d, const K5WVector* s, float* t0, float* t1) {
  return SphereForm(o, d, s, s->w, 0, t0, t1);
}
int K5WCollision__RaySphere(const K5WVector* o, const K5WVector* d, const K5WVector* s, float* t0, float* t1) {
  return SphereForm(o, d, s, s->w, 1, t0, t1);
}
int K5WCollision__SegmentSphere(const K5WVector* o, const K5WVector* d, const K5WVector* s, float* t0, float* t1) {
  return SphereForm(o, d, s, s->w, 2, t0, t1);
}
// Adding the moving radius to the fixed one reduces the sweep to a line against a sphere, with the
// parameters at the moments of first and last contact.
int K5WCollision__SweptSphereSphereLine(const K5WVector* m, const K5WVector* d, const K5WVector* s, float* t0,
                                        float* t1) {
  return SphereForm(m, d, s, s->w + m->w, 0, t0, t1);
}
int K5WCollision__SweptSphereSphereRay(const K5WVector* m, const K5WVector* d, const K5WVector* s, float* t0,
                                       float* t1) {
  return SphereForm(m, d, s, s->w + m->w, 1, t0, t1);
}
int K5WCollision__SweptSphereSphere(const K5WVector* m, const K5WVector* d, const K5WVector* s, float* t0, float* t1) {
  return SphereForm(m, d, s, s->w + m->w, 2, t0, t1);
}

// Expects a unit n, since the second vector comes out as long as n. For n = (0,1,0) the results
// are (0,0,-1) and (-1,0,0).
void K5WVector__OrthoBasis(K5WVector* e1, K5WVector* e2, const K5WVector* n) {
  K5WVector a;
  // Keeps the larger of x and y under the root, so for a unit n the sum is at least one half and
  // the division is well away from zero.
  if (std::fabs(n->y) <= std::fabs(n->x)) {
    float k = 1.0f / std::sqrt(n->x * n->x + n->z * n->z);
    a = {-n->z * k, 0, n->x * k, 0};
  } else {
    float k = 1.0f / std::sqrt(n->y * n->y + n->z * n->z);
    a = {0, n->z * k, -n->y * k, 0};
  }
  K5WVector b = Cross(*n, a);
  *e1 = a;
  *e2 = b;
}

int K5WCollision__SphereCylinder(const K5WVector* base, const K5WVector* axis, const K5WVector* sphere) {
  float r = sphere->w, big = base->w;
  // First limits the centre to a capsule of the summed radius around the axis, then to the stretch
  // between the two end planes moved out by r. The axis must not be zero, as its length divides
  // below.
  if (K5WCollision__PointSegmentDistSq(sphere, base, axis, nullptr) > Sq(big + r)) return 0;
  float len = std::sqrt(Dot(*axis, *axis));
  float along = Dot(Sub(*sphere, *base), *axis) / len;
  if (along < -r || along > len + r) return 0;
  return 1;
}

int K5WCollision__LineCylinder(const K5WVector* o, const K5WVector* d, const K5WVector* centre, const K5WVector* axis,
                               float* t0, float* t1, float length, float radius) {
  K5WVector n = Mul(*axis, 1.0f / std::sqrt(Dot(*axis, *axis))), e1, e2;
  // The scaling also multiplied the axis's w, which has no meaning in a direction.
  n.w = 0;
  K5WVector__OrthoBasis(&e1, &e2, &n);
  float half = length / 2, r2 = radius * radius;
  // From here the line is measured in the cylinder's own frame, with g and h along the axis. The
  // line parameter lambda is a true distance, and multiplying by f turns it back into a multiple
  // of d.
  float dl = std::sqrt(Dot(*d, *d)), f = 1.0f / dl;
  K5WVector x = Sub(*o, *centre);
  float px = Dot(x, e1), py = Dot(x, e2), g = Dot(x, n);
  float ux = Dot(*d, e1) * f, uy = Dot(*d, e2) * f, h = Dot(*d, n) * f;
  float ts[2];
  int count = 0;
  auto add = [&](float lambda) {
    // A line through a rim can meet cap and side at the same point, so further hits are dropped
    // once two are held.
    if (count < 2) ts[count++] = lambda * f;
  };
  // Along the axis the side equation degenerates, so the radius alone decides and both hits are on
  // the caps.
  if (1 - std::fabs(h) <= 1e-7f) {
    if (px * px + py * py > r2) return 0;
    add((half - g) / h);
    add((-half - g) / h);
  } else {
    float A = ux * ux + uy * uy, B = 2 * (px * ux + py * uy), C = px * px + py * py - r2;
    // Across the axis the cap planes are never reached, and dividing by h would fail. With length
    // 4 and radius 1 about z, o = (-5,0,0) and d = (10,0,0) give lambda 4 and 6, returned as 0.4
    // and 0.6.
    if (std::fabs(h) <= 1e-7f) {
      if (std::fabs(g) > half) return 0;
      float disc = B * B - 4 * A * C;
      if (disc < 0) return 0;
      float q = std::sqrt(disc);
      add((-B - q) / (2 * A));
      add((-B + q) / (2 * A));
    } else {
      // A slanted line crosses both cap planes, and each crossing counts only inside the radius.
      // Side hits then fill what is left, and must lie between the two crossings to be within the
      // cylinder's length.
      float caps[2] = {(half - g) / h, (-half - g) / h};
      for (float lambda : caps) {
        float cx = px + ux * lambda, cy = py + uy * lambda;
        if (cx * cx + cy * cy <= r2) add(lambda);
      }
      if (count < 2) {
        float disc = B * B - 4 * A * C;
        if (disc < 0 || A == 0) return 0;
        float q = std::sqrt(disc);
        float lo = std::min(caps[0], caps[1]), hi = std::max(caps[0], caps[1]);
        for (float lambda : {(-B - q) / (2 * A), (-B + q) / (2 * A)})
          if (lambda >= lo && lambda <= hi) add(lambda);
      }
    }
  }
  // Entry and exit are both required; a single contact is a miss.
  if (count != 2) return 0;
  Put(t0, std::min(ts[0], ts[1]));
  Put(t1, std::max(ts[0], ts[1]));
  return 0x111;
}

int K5WCollision__LineCylinderBase(const K5WVector* o, const K5WVector* d, const K5WVector* base, const K5WVector* axis,
                                   float* t0, float* t1) {
  // Here the cylinder is given by one end and the full axis vector, so the centre is half the axis
  // further on.
  K5WVector centre = Add(*base, Mul(*axis, 0.5f));
  return K5WCollision__LineCylinder(o, d, &centre, axis, t0, t1, std::sqrt(Dot(*axis, *axis)), base->w);
}

int K5WCollision__RayCylinder(const K5WVector* o, const K5WVector* d, const K5WVector* base, const K5WVector* axis,
                              float* t0, float* t1) {
  float a = 0, b = 0;
  // Local copies let the range rule see both parameters even when the caller passes null for them.
  int code = K5WCollision__LineCylinderBase(o, d, base, axis, &a, &b);
  return RangeForm(code, false, a, b, t0, t1);
}

int K5WCollision__SegmentCylinder(const K5WVector* o, const K5WVector* d, const K5WVector* base, const K5WVector* axis,
                                  float* t0, float* t1) {
  float a = 0, b = 0;
  int code = K5WCollision__LineCylinderBase(o, d, base, axis, &a, &b);
  return RangeForm(code, true, a, b, t0, t1);
}

int K5WCollision__TestLineCylinder(const K5WVector* base, const K5WVector* axis, const K5WVector* o,
                                   const K5WVector* d) {
  return K5WCollision__LineCylinderBase(o, d, base, axis, nullptr, nullptr) != 0 ? 1 : 0;
}
int K5WCollision__TestRayCylinder(const K5WVector* base, const K5WVector* axis, const K5WVector* o,
                                  const K5WVector* d) {
  return K5WCollision__RayCylinder(o, d, base, axis, nullptr, nullptr) != 0 ? 1 : 0;
}
int K5WCollision__TestSegmentCylinder(const K5WVector* base, const K5WVector* axis, const K5WVector* o,
                                      const K5WVector* d) {
  return K5WCollision__SegmentCylinder(o, d, base, axis, nullptr, nullptr) != 0 ? 1 : 0;
}

namespace {

// The cylinder lengthened by 2r and widened by r, against the moving sphere's centre line.
int SweptCylinder(const K5WVector* base, const K5WVector* axis, const K5WVector* m, const K5WVector* d, float* a,
                  float* b) {
  // The centre stays put while the length grows by r at each end, so the sphere's centre can be
  // tested as a point.
  float r = m->w;
  K5WVector centre = Add(*base, Mul(*axis, 0.5f));
  return K5WCollision__LineCylinder(m, d, &centre, axis, a, b, std::sqrt(Dot(*axis, *axis)) + 2 * r, base->w + r);
}

}  // namespace

int K5WCollision__SweptSphereCylinderLine(const K5WVector* base, const K5WVector* axis, const K5WVector* m,
                                          const K5WVector* d) {
  float a, b;
  return SweptCylinder(base, axis, m, d, &a, &b) != 0 ? 1 : 0;
}

int K5WCollision__SweptSphereCylinderRay(const K5WVector* base, const K5WVector* axis, const K5WVector* m,
                                         const K5WVector* d) {
  // A sphere that overlaps at its start counts at once, whatever its direction.
  if (K5WCollision__SphereCylinder(base, axis, m)) return 1;
  float a, b;
  // a and b are set only on a hit, so the non-zero test has to stay ahead of the comparisons.
  return SweptCylinder(base, axis, m, d, &a, &b) != 0 && b >= 0 ? 1 : 0;
}

int K5WCollision__SweptSphereCylinder(const K5WVector* base, const K5WVector* axis, const K5WVector* m,
                                      const K5WVector* d) {
  if (K5WCollision__SphereCylinder(base, axis, m)) return 1;
  float a, b;
  // Contact must begin no later than the end of the move and must not be over before its start.
  return SweptCylinder(base, axis, m, d, &a, &b) != 0 && b >= 0 && a <= 1 ? 1 : 0;
}

namespace {

// Finds where the line enters and leaves the tube with its two round ends, in the same kind of
// frame as the cylinder but with g measured from the start point.
int CapsuleLine(const K5WVector& o, const K5WVector& d, const K5WVector& start, float r, const K5WVector& axis,
                float* t0, float* t1) {
  float len = std::sqrt(Dot(axis, axis));
  K5WVector n = Mul(axis, 1.0f / len), e1, e2;
  n.w = 0;
  K5WVector__OrthoBasis(&e1, &e2, &n);
  K5WVector x = Sub(o, start);
  float px = Dot(x, e1), py = Dot(x, e2), g = Dot(x, n);
  float dl = std::sqrt(Dot(d, d)), e = 1.0f / dl;
  float ux = Dot(d, e1) * e, uy = Dot(d, e2) * e, h = Dot(d, n) * e;
  float r2 = r * r;
  float a, b;
  // Parallel to the axis both hits are on the end spheres, q beyond each end. With axis (0,0,4), r
  // = 1, o = (0,0,-3) and d = (0,0,10), g = -3 and q = 1 give 0.2 and 0.8, which are z = -1 and z
  // = 5.
  if (std::fabs(h) >= 0.9999999f || dl < 1e-7f) {
    float rest = r2 - px * px - py * py;
    float dx = Dot(d, axis);
    // A zero direction comes here through the length test and is turned away by dx == 0.
    if (rest < 0 || dx == 0) return 0;
    float q = std::sqrt(rest);
    if (dx > 0)
      a = -(q + g) * e, b = (len + q - g) * e;
    else
      a = (g + q) * e, b = (g - q - len) * e;
  } else {
    float A = ux * ux + uy * uy, B = 2 * (px * ux + py * uy), C = px * px + py * py - r2;
    float disc = B * B - 4 * A * C;
    // The endless tube encloses the whole capsule, so a line that misses the tube misses both end
    // spheres too.
    if (disc < 0) return 0;
    float ts[4];
    int count = 0;
    float q = std::sqrt(disc);
    float roots[2] = {(-B - q) / (2 * A), (-B + q) / (2 * A)};
    // A tangent line has one root, not two, so it is taken once.
    for (int i = 0; i < (disc == 0 ? 1 : 2); ++i) {
      float z = g + h * roots[i];
      if (z >= 0 && z <= len) ts[count++] = roots[i];
    }
    // the end spheres: unit-direction roots of |x + lambda u - centre|^2 = r^2
    K5WVector u = Mul(d, e);
    // Runs only while a hit is missing, since two side hits already settle the range.
    for (int end = 0; end < 2 && count < 2; ++end) {
      K5WVector c = end == 0 ? start : Add(start, axis);
      K5WVector w = Sub(o, c);
      float bb = Dot(w, u), cc = Dot(w, w) - r2, sd = bb * bb - cc;
      if (sd < 0) continue;
      float sq = std::sqrt(sd);
      for (float lambda : {-bb - sq, -bb + sq}) {
        float z = g + h * lambda;
        // Only the half of each sphere beyond its end belongs to the surface; the other half lies
        // inside the tube.
        if (count < 2 && (end == 0 ? z <= 0 : z >= len)) ts[count++] = lambda;
      }
    }
    if (count < 2) return 0;
    a = std::min(ts[0], ts[1]) * e;
    b = std::max(ts[0], ts[1]) * e;
  }
  *t0 = std::min(a, b);
  *t1 = std::max(a, b);
  return 0x111;
}

}  // namespace

int K5WCollision__LineCapsule(const K5WVector* o, const K5WVector* d, const K5WVector* start, const K5WVector* axis,
                              float* t0, float* t1) {
  float a, b;
  // The outputs are touched only after a hit.
  if (!CapsuleLine(*o, *d, *start, start->w, *axis, &a, &b)) return 0;
  Put(t0, a), Put(t1, b);
  return 0x111;
}

int K5WCollision__RayCapsule(const K5WVector* o, const K5WVector* d, const K5WVector* start, const K5WVector* axis,
                             float* t0, float* t1) {
  float a = 0, b = 0;
  int code = CapsuleLine(*o, *d, *start, start->w, *axis, &a, &b);
  // With a = -0.2 and b = 0.4 the ray starts inside, and the code is 0x110.
  return RangeForm(code, false, a, b, t0, t1);
}

int K5WCollision__SegmentCapsule(const K5WVector* o, const K5WVector* d, const K5WVector* start, const K5WVector* axis,
                                 float* t0, float* t1) {
  float a = 0, b = 0;
  int code = CapsuleLine(*o, *d, *start, start->w, *axis, &a, &b);
  return RangeForm(code, true, a, b, t0, t1);
}

int K5WCollision__SweptSphereCapsuleLine(const K5WVector* m, const K5WVector* d, const K5WVector* start,
                                         const K5WVector* axis, float* t0, float* t1) {
  float a, b;
  // A capsule grown by a sphere's radius is again a capsule, so summing the radii gives the exact
  // contact range, round ends included.
  if (!CapsuleLine(*m, *d, *start, start->w + m->w, *axis, &a, &b)) return 0;
  Put(t0, a), Put(t1, b);
  return 0x111;
}

int K5WCollision__SweptSphereCapsuleRay(const K5WVector* m, const K5WVector* d, const K5WVector* start,
                                        const K5WVector* axis, float* t0, float* t1) {
  float a = 0, b = 0;
  int code = CapsuleLine(*m, *d, *start, start->w + m->w, *axis, &a, &b);
  return RangeForm(code, false, a, b, t0, t1);
}

int K5WCollision__SweptSphereCapsule(const K5WVector* m, const K5WVector* d, const K5WVector* start,
                                     const K5WVector* axis, float* t0, float* t1) {
  float a = 0, b = 0;
  int code = CapsuleLine(*m, *d, *start, start->w + m->w, *axis, &a, &b);
  // d is the whole move, so contact counts only where its range meets 0 to 1.
  return RangeForm(code, true, a, b, t0, t1);
}
