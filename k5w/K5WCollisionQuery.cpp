// Collision queries: the traversal of parts, meshes and box trees, the box tests and the triangle tests.
#include "k5w/K5WCollisionQuery.h"

#include <cmath>

#include "k5w/K5WCollisionGeometry.h"

using namespace k5wgeo;

namespace {

// Read by two tests in different ways: LineTriangle multiplies it by the squared normal length,
// while SweptTriangle compares it directly with a squared cross product, so one change shifts
// both.
float gTolerance = 0.001f;
// Box bytes are fractions of the parent's half extent. With parent centre 10 and half extent 4, a
// centre byte of 127 gives about 14 and an extent byte of 64 gives about 2.02.
constexpr float kByte = 0.007874016f;  // 1 / 127

// Limits on the parameter along the direction: unbounded for kLine, from 0 for kRay, 0 to 1 for
// kSegment.
enum Kind { kLine, kRay, kSegment };

// Holds what stays constant while one part is walked. The pointers are borrowed, so the local
// shape must outlive the walk.
struct Visit {
  K5WCollisionQuery* query;
  const K5WRay* shape;  // in the part's local space
  K5WCollisionBoxTest boxTest;
  K5WCollisionTriangleTest triangleTest;
  int part;
  int twoSided;
};

// What VisitNode returns when a callback stopped the walk under a mesh's root (else 1 per box entered
// plus what the triangle tests returned).
constexpr int kVisitStopped = -1;

// Boxes are stored relative to their parent, so each one can be decoded only on the way down from
// the mesh's own box. A failed box test prunes the whole subtree and adds 0.
int VisitNode(const Visit& v, const K5WCollisionNode* node, const K5WVector& parentC, const K5WVector& parentH,
              const K5WVector* vertices) {
  K5WVector c = {parentC.x + parentH.x * (node->centre[0] * kByte), parentC.y + parentH.y * (node->centre[1] * kByte),
                 parentC.z + parentH.z * (node->centre[2] * kByte), 0};
  K5WVector h = {parentH.x * (node->extent[0] * kByte), parentH.y * (node->extent[1] * kByte),
                 parentH.z * (node->extent[2] * kByte), 0};
  // The box tests expect the origin relative to the box centre. Those for spheres read the radius
  // from w, so it has to survive this subtraction.
  K5WVector rel = Sub(v.shape->origin, c);
  if (!v.boxTest(&rel, &v.shape->direction, &h)) return 0;
  int sum = 1;
  if (v.query->onBox && !v.query->onBox(v.query, node, &c, &h, v.part)) return kVisitStopped;
  // One field holds both the number of children and the leaf flag, and the flag decides whether
  // the child array is read as triangles or as nodes.
  int count = node->count & 0x7FFF;
  if (node->count & kK5WCollisionLeaf) {
    const auto* tris = reinterpret_cast<const K5WCollisionTriangle*>(node->children.get());
    for (int i = 0; i < count; ++i) {
      int r = v.triangleTest(v.query, v.part, &tris[i], vertices, v.shape, v.twoSided);
      // A stop discards the sum gathered so far and passes up through each level of the recursion.
      if (r < 0) return kVisitStopped;
      sum += r;
    }
  } else {
    const auto* kids = reinterpret_cast<const K5WCollisionNode*>(node->children.get());
    for (int i = 0; i < count; ++i) {
      int r = VisitNode(v, &kids[i], c, h, vertices);
      if (r < 0) return kVisitStopped;
      sum += r;
    }
  }
  return sum;
}

// Origin and direction into local space: x, y, z by the 3 x 3 part (plus the translation for the
// origin), w kept.
K5WRay Localise(const K5WRay& s, const K5WMatrix& inv) {
  K5WRay r;
  const float(*m)[4] = inv.m;
  const K5WVector& o = s.origin;
  const K5WVector& d = s.direction;
  r.origin = {o.x * m[0][0] + o.y * m[1][0] + o.z * m[2][0] + m[3][0],
              o.x * m[0][1] + o.y * m[1][1] + o.z * m[2][1] + m[3][1],
              o.x * m[0][2] + o.y * m[1][2] + o.z * m[2][2] + m[3][2], o.w};
  r.direction = {d.x * m[0][0] + d.y * m[1][0] + d.z * m[2][0], d.x * m[0][1] + d.y * m[1][1] + d.z * m[2][1],
                 d.x * m[0][2] + d.y * m[1][2] + d.z * m[2][2], d.w};
  return r;
}

// Inverse by cofactors: row k holds the k-th components of (r1 x r2, r2 x r0, r0 x r1) / det.
K5WMatrix CofactorInverse(const K5WMatrix& w) {
  K5WVector r0 = {w.m[0][0], w.m[0][1], w.m[0][2], 0}, r1 = {w.m[1][0], w.m[1][1], w.m[1][2], 0},
            r2 = {w.m[2][0], w.m[2][1], w.m[2][2], 0};
  K5WVector c0 = Cross(r1, r2), c1 = Cross(r2, r0), c2 = Cross(r0, r1);
  // The determinant is (r0 x r1) . r2, so the 3 x 3 part must not be singular. Unlike a transpose,
  // this also handles scale and shear.
  float inv = 1.0f / Dot(c2, r2);
  K5WMatrix r = {{{c0.x * inv, c1.x * inv, c2.x * inv, 0},
                  {c0.y * inv, c1.y * inv, c2.y * inv, 0},
                  {c0.z * inv, c1.z * inv, c2.z * inv, 0},
                  {0, 0, 0, 1}}};
  const float* t = w.m[3];
  // The translation has to go back through the inverted 3 x 3 part: a scale of 2 with translation
  // 10 becomes a scale of 0.5 with translation -5.
  for (int j = 0; j < 3; ++j) r.m[3][j] = -(t[0] * r.m[0][j] + t[1] * r.m[1][j] + t[2] * r.m[2][j]);
  return r;
}

// Turns the callback's answer into the walk's convention. Without a callback a hit just counts as
// 1. Part 2 with code 0x11 is passed as 0x20011.
int Report(K5WCollisionQuery* q, int part, int code, const K5WCollisionTriangle* tri, const K5WVector* verts,
           const K5WVector& normal, const K5WVector& point) {
  if (q->onTriangle == nullptr) return 1;
  return q->onTriangle(q, (part << 16) + code, tri, verts, &normal, &point) ? 1 : -1;
}

// Edge k runs from vertex k to vertex (k + 1) % 3. The normal follows the winding a, b, c and is
// left unnormalised: its length is twice the triangle's area.
struct Tri {
  K5WVector v[3], e[3], n;
  Tri(const K5WCollisionTriangle* t, const K5WVector* verts) {
    v[0] = verts[t->a], v[1] = verts[t->b], v[2] = verts[t->c];
    e[0] = Sub(v[1], v[0]), e[1] = Sub(v[2], v[1]), e[2] = Sub(v[0], v[2]);
    n = Cross(e[0], e[1]);
  }
};

int LineTriangle(K5WCollisionQuery* q, int part, const K5WCollisionTriangle* t, const K5WVector* verts, const K5WRay* s,
                 int twoSided, Kind kind) {
  Tri tri(t, verts);
  const K5WVector& o = s->origin;
  const K5WVector& d = s->direction;
  float delta = Dot(tri.n, d);
  // One-sided triangles are hit only by a direction that runs along the normal, not against it.
  if (!twoSided && delta < 0) return 0;
  // Parallel to the plane, or a triangle without area; this must come before the division below.
  if (delta == 0) return 0;
  // Solves n . (o + tt * d - v0) = 0. From z = 0 with d.z = 8, a plane at z = 4 gives tt = 0.5.
  float tt = Dot(tri.n, Sub(tri.v[0], o)) * (1.0f / delta);
  if (kind == kRay && tt < 0) return 0;
  if (kind == kSegment && (tt < 0 || tt > 1.0f)) return 0;
  K5WVector p = Along(o, d, tt);
  K5WVector a = Sub(tri.v[0], p), b = Sub(tri.v[1], p), c = Sub(tri.v[2], p);
  // With the point inside, the three cross products face the same way and their pairwise dot
  // products are positive. On an edge one of them shrinks to zero.
  K5WVector x = Cross(a, b), y = Cross(b, c), z = Cross(c, a);
  // The products grow with the fourth power of the triangle's size, and so does the rounding of a
  // point on an edge: the tolerance counts in units of the squared doubled area, so that a line through
  // a shared edge finds both triangles however large they are.
  float tol = -gTolerance * Dot(tri.n, tri.n);
  if (Dot(x, y) < tol || Dot(y, z) < tol || Dot(z, x) < tol) return 0;
  // This normal keeps its full length, with n . d in w; the point record carries the line
  // parameter in w.
  K5WVector normal = {tri.n.x, tri.n.y, tri.n.z, delta};
  K5WVector point = {p.x, p.y, p.z, tt};
  return Report(q, part, 3, t, verts, normal, point);
}

// These wrappers fix the kind so that the function fits the K5WCollisionTriangleTest signature.
int LineTest(K5WCollisionQuery* q, int p, const K5WCollisionTriangle* t, const K5WVector* v, const K5WRay* s, int two) {
  return LineTriangle(q, p, t, v, s, two, kLine);
}
int RayTest(K5WCollisionQuery* q, int p, const K5WCollisionTriangle* t, const K5WVector* v, const K5WRay* s, int two) {
  return LineTriangle(q, p, t, v, s, two, kRay);
}
int SegmentTest(K5WCollisionQuery* q, int p, const K5WCollisionTriangle* t, const K5WVector* v, const K5WRay* s,
                int two) {
  return LineTriangle(q, p, t, v, s, two, kSegment);
}

// Checks the centre's distance to the plane, then whether it projects inside the face, and only
// then looks for the nearest point on the edges.
int SphereTest(K5WCollisionQuery* q, int part, const K5WCollisionTriangle* t, const K5WVector* verts, const K5WRay* s,
               int twoSided) {
  Tri tri(t, verts);
  const K5WVector& c = s->origin;
  float rho = c.w;
  K5WVector nn = Mul(tri.n, 1.0f / std::sqrt(Dot(tri.n, tri.n)));
  nn.w = 0;
  float m = Dot(nn, c) - Dot(nn, tri.v[0]);
  if (m < -rho) return 0;
  // One-sided triangles accept a centre on the plane or behind it, so m must lie in -rho to 0;
  // two-sided ones accept -rho to rho.
  if (!twoSided && m > 0) return 0;
  if (twoSided && m > rho) return 0;
  K5WVector normal = {nn.x, nn.y, nn.z, -m};
  bool outside = false;
  // Cross(edge, normal) points out of the triangle. A centre exactly above an edge counts as
  // outside and is left to the edge search.
  for (int k = 0; k < 3 && !outside; ++k)
    if (Dot(Cross(tri.e[k], nn), Sub(c, tri.v[k])) >= 0) outside = true;
  if (!outside) {
    K5WVector contact = Along(c, nn, -m);
    // Depth measure for a face: 0 with the centre on the plane, 1 when just touching. A distance
    // of 1.5 with radius 2 gives 0.75.
    contact.w = rho != 0 ? std::fabs(m) / rho : 0.0f;
    return Report(q, part, 3, t, verts, normal, contact);
  }
  // Starting from the squared radius makes the loop reject anything out of reach, while exact
  // touching still counts.
  float best = rho * rho;
  int code = -1;
  K5WVector contact{};
  for (int k = 0; k < 3; ++k) {
    // The projection is left unscaled and compared with 0 and the squared edge length, so the
    // division happens only inside the edge. For length 4 and a centre 1 along it, 4 / 16 gives
    // 0.25.
    float w = Dot(Sub(c, tri.v[k]), tri.e[k]);
    float ee = Dot(tri.e[k], tri.e[k]);
    K5WVector cand;
    int cc = k;
    if (w <= 0)
      cand = tri.v[k];
    else if (ee == 0)
      continue;
    else if (ee <= w)
      cand = tri.v[(k + 1) % 3];
    else {
      cand = Along(tri.v[k], tri.e[k], w / ee);
      cc += 0x10;
    }
    K5WVector diff = Sub(c, cand);
    float dist = Dot(diff, diff);
    // On a tie the later edge wins. Vertex 0 is first found from edge 0 as code 0, then from edge
    // 2 as code 2, so identify a vertex by the contact point, not by the code.
    if (dist <= best) best = dist, code = cc, contact = cand;
  }
  if (code < 0) return 0;
  // A ratio of squared distances, unlike the linear one for a face: distance 1 with radius 2 gives
  // 0.25 here.
  contact.w = best / (rho * rho);
  return Report(q, part, code, t, verts, normal, contact);
}

// Picks one point on the path of the centre from its distances to the plane and tests it against
// the face. If it falls outside, the path's distance to each edge decides.
int SweptTriangle(K5WCollisionQuery* q, int part, const K5WCollisionTriangle* t, const K5WVector* verts,
                  const K5WRay* s, int twoSided, Kind kind) {
  Tri tri(t, verts);
  const K5WVector& p0 = s->origin;
  const K5WVector& d = s->direction;
  float rho = p0.w;
  K5WVector p1 = Add(p0, d);
  // Signed distances at the start and after one full direction, both multiplied by the length of
  // the unnormalised normal.
  float d0 = Dot(tri.n, p0) - Dot(tri.n, tri.v[0]);
  float d1 = Dot(tri.n, p1) - Dot(tri.n, tri.v[0]);
  float nd = Dot(tri.n, d);
  if (!twoSided) {
    if (kind != kLine && d0 > 0) return 0;
    if (kind == kLine && nd < 0) return 0;
  }
  float sp;
  if (kind == kSegment) {
    if (d0 * d1 >= 0) {
      // The radius is multiplied by the normal's length to match the scale of d0 and d1.
      float limit = rho * std::sqrt(Dot(tri.n, tri.n));
      if (std::fabs(d0) > limit && std::fabs(d1) > limit) return 0;
      // Without a crossing, the end nearer to the plane stands for the path.
      sp = std::fabs(d0) < std::fabs(d1) ? 0.0f : 1.0f;
    } else {
      // Here the ends lie on opposite sides: d0 = -3 and d1 = 1 cross at 3 / 4 = 0.75.
      float sum = std::fabs(d0) + std::fabs(d1);
      sp = sum == 0 ? 0.0f : std::fabs(d0) / sum;
    }
  } else if (kind == kLine) {
    sp = d0 == d1 ? 0.0f : d0 / (d0 - d1);
  } else {
    sp = d1 < d0 ? 0.0f : (d0 == d1 ? 0.0f : d0 / (d0 - d1));
  }
  float nw = kind == kLine ? nd : -d0;
  K5WVector qpt = Along(p0, d, sp);
  bool outside = false;
  for (int k = 0; k < 3 && !outside; ++k)
    if (Dot(Cross(tri.e[k], tri.n), Sub(qpt, tri.v[k])) >= 0) outside = true;
  if (!outside) {
    K5WVector nn = Mul(tri.n, 1.0f / std::sqrt(Dot(tri.n, tri.n)));
    K5WVector contact = Along(qpt, nn, -Dot(nn, Sub(qpt, tri.v[0])));
    contact.w = sp;
    K5WVector normal = {nn.x, nn.y, nn.z, nw};
    return Report(q, part, 3, t, verts, normal, contact);
  }
  for (int k = 0; k < 3; ++k) {
    K5WVector cr = Cross(tri.e[k], d);
    // Skips edges nearly parallel to the motion, and edges without length.
    if (Dot(cr, cr) < gTolerance) continue;
    float ps, u;
    float dist = kind == kSegment ? K5WCollision__SegmentSegmentDistSq(&p0, &d, &tri.v[k], &tri.e[k], &ps, &u)
                 : kind == kLine  ? K5WCollision__LineSegmentDistSq(&p0, &d, &tri.v[k], &tri.e[k], &ps, &u)
                                  : K5WCollision__RaySegmentDistSq(&p0, &d, &tri.v[k], &tri.e[k], &ps, &u);
    // The first edge within the radius is reported, not the nearest, so the edge order matters.
    // Its contact w still holds the parameter chosen from the plane.
    if (dist <= rho * rho) {
      int code = k + ((u != 0.0f && u != 1.0f) ? 0x10 : 0);
      K5WVector contact = Along(tri.v[k], tri.e[k], u);
      contact.w = sp;
      K5WVector normal = {tri.n.x, tri.n.y, tri.n.z, nw};
      return Report(q, part, code, t, verts, normal, contact);
    }
  }
  return 0;
}

int SweptLineTest(K5WCollisionQuery* q, int p, const K5WCollisionTriangle* t, const K5WVector* v, const K5WRay* s,
                  int two) {
  return SweptTriangle(q, p, t, v, s, two, kLine);
}
int SweptRayTest(K5WCollisionQuery* q, int p, const K5WCollisionTriangle* t, const K5WVector* v, const K5WRay* s,
                 int two) {
  return SweptTriangle(q, p, t, v, s, two, kRay);
}
int SweptSegmentTest(K5WCollisionQuery* q, int p, const K5WCollisionTriangle* t, const K5WVector* v, const K5WRay* s,
                     int two) {
  return SweptTriangle(q, p, t, v, s, two, kSegment);
}

// Finds when the moving sphere first touches. It is one-sided throughout: the motion must not run
// against the normal, and the centre must start on the plane or behind it.
int ImpactTriangle(K5WCollisionQuery* q, int part, const K5WCollisionTriangle* t, const K5WVector* verts,
                   const K5WRay* s, Kind kind) {
  Tri tri(t, verts);
  const K5WVector& p0 = s->origin;
  const K5WVector& d = s->direction;
  float rho = p0.w;
  if (Dot(tri.n, d) < 0) return 0;
  K5WVector nn = Mul(tri.n, 1.0f / std::sqrt(Dot(tri.n, tri.n)));
  nn.w = 0;
  if (Dot(nn, Sub(p0, tri.v[0])) > 0) return 0;
  // The plane is moved back by the radius, so the centre reaches it just as the sphere touches the
  // face. Starting 5 behind with radius 1 and moving 8 along the normal, a0 = -4 and a1 = 4, hence
  // sp = 0.5.
  K5WVector plane = Along(tri.v[0], nn, -rho);
  float a0 = Dot(nn, p0) - Dot(nn, plane);
  float a1 = Dot(nn, Add(p0, d)) - Dot(nn, plane);
  if (a0 * a1 >= 0) {
    if (a0 > rho) {
      if (a1 > rho) return 0;
    } else if (a0 < -rho && a1 < -rho) {
      return 0;
    }
  }
  float sp = a0 / (a0 - a1);
  // A sphere that already reaches through the plane at the start has its contact at parameter 0.
  if (sp < 0) sp = 0;
  K5WVector qpt = Along(p0, d, sp);
  int first = -1;
  // A point exactly on an edge counts as inside here, unlike in the other sphere tests.
  for (int k = 0; k < 3 && first < 0; ++k)
    if (Dot(Cross(tri.e[k], nn), Sub(qpt, tri.v[k])) > 0) first = k;
  K5WVector normal = {nn.x, nn.y, nn.z, 1.0f};
  if (first < 0) {
    K5WVector contact = Along(qpt, nn, -Dot(nn, Sub(qpt, tri.v[0])));
    contact.w = sp;
    return Report(q, part, 3, t, verts, normal, contact);
  }
  // Edges before the first failing one had the point on their inner side, so the search starts
  // there.
  for (int k = first; k < 3; ++k) {
    float ps, u;
    float dist = kind == kSegment ? K5WCollision__SegmentSegmentDistSq(&p0, &d, &tri.v[k], &tri.e[k], &ps, &u)
                                  : K5WCollision__RaySegmentDistSq(&p0, &d, &tri.v[k], &tri.e[k], &ps, &u);
    if (!(dist < rho * rho)) continue;
    K5WVector contact;
    int code;
    if (u <= 0)
      contact = tri.v[k], code = k;
    else if (u >= 1)
      contact = tri.v[(k + 1) % 3], code = (k + 1) % 3;
    else
      contact = Along(tri.v[k], tri.e[k], u), code = 0x10 + k;
    // A sphere of radius rho touches the edge exactly when its centre enters a capsule of that
    // radius around the edge, so the capsule's entry parameter is the time of impact.
    K5WVector start = tri.v[k];
    start.w = rho;
    float t0 = 0, t1 = 0;
    int hit = kind == kSegment ? K5WCollision__SegmentCapsule(&p0, &d, &start, &tri.e[k], &t0, &t1)
                               : K5WCollision__RayCapsule(&p0, &d, &start, &tri.e[k], &t0, &t1);
    // Bit 0 is clear when the entry lies before the start, meaning the sphere already overlaps the
    // edge; the contact is then put at 0.
    contact.w = (hit & 1) ? t0 : 0.0f;
    return Report(q, part, code, t, verts, normal, contact);
  }
  return 0;
}

// The unnamed last argument is the two-sided flag, which the impact tests ignore.
int ImpactTest(K5WCollisionQuery* q, int p, const K5WCollisionTriangle* t, const K5WVector* v, const K5WRay* s, int) {
  return ImpactTriangle(q, p, t, v, s, kSegment);
}
int ImpactRayTest(K5WCollisionQuery* q, int p, const K5WCollisionTriangle* t, const K5WVector* v, const K5WRay* s,
                  int) {
  return ImpactTriangle(q, p, t, v, s, kRay);
}

}  // namespace

// Takes effect for later triangle tests in every query, since no query keeps its own copy.
void K5WCollision__SetTolerance(float tolerance) {
  gTolerance = tolerance;
  K5WCollision__CountEdit();
}
float K5WCollision__GetTolerance() { return gTolerance; }

// ---- box tests ----

namespace {

inline float A(float v) { return std::fabs(v); }

int LineBox(const K5WVector& r, const K5WVector& d, const K5WVector& h) {
  K5WVector c = Cross(d, r);
  if (A(c.x) > h.y * A(d.z) + h.z * A(d.y)) return 0;
  if (A(c.y) > h.z * A(d.x) + h.x * A(d.z)) return 0;
  if (A(c.z) > h.x * A(d.y) + h.y * A(d.x)) return 0;
  return 1;
}

// Works from the midpoint and half vector: first the three box axes, which bound the segment's
// length, then the cross-product axes through LineBox.
int SegmentBox(const K5WVector& r, const K5WVector& d, const K5WVector& h) {
  K5WVector e = Mul(d, 0.5f), m = Add(r, e);
  if (A(m.x) > h.x + A(e.x) || A(m.y) > h.y + A(e.y) || A(m.z) > h.z + A(e.z)) return 0;
  return LineBox(m, e, h);
}

// Keeps square corners where a true sphere sweep would have rounded ones. A box may pass
// needlessly there, but none within reach is lost.
K5WVector Widen(const K5WVector& h, float rho) { return {h.x + rho, h.y + rho, h.z + rho, h.w}; }

}  // namespace

int K5WCollision__BoxLine(const K5WVector* r, const K5WVector* d, const K5WVector* h) { return LineBox(*r, *d, *h); }

int K5WCollision__BoxRay(const K5WVector* r, const K5WVector* d, const K5WVector* h) {
  // Rejects an origin that is outside on some axis and not moving back towards the box on it; a
  // zero component counts as not moving back.
  if ((h->x < A(r->x) && r->x * d->x >= 0) || (h->y < A(r->y) && r->y * d->y >= 0) ||
      (h->z < A(r->z) && r->z * d->z >= 0))
    return 0;
  return LineBox(*r, *d, *h);
}

int K5WCollision__BoxSegment(const K5WVector* r, const K5WVector* d, const K5WVector* h) {
  return SegmentBox(*r, *d, *h);
}

int K5WCollision__BoxSphere(const K5WVector* r, const K5WVector*, const K5WVector* h) {
  float rho = r->w;
  float qs[3] = {A(r->x) - h->x, A(r->y) - h->y, A(r->z) - h->z};
  int positive = 0;
  float sum = 0, one = 0;
  // Sums only the axes on which the centre lies outside. For r = (5, 6, 0) and h = (2, 2, 2) the
  // excesses are 3 and 4, so a radius of 5 just reaches the corner.
  for (float q : qs)
    if (q > 0) ++positive, sum += q * q, one = q;
  if (positive == 0) return 1;
  if (positive == 1) return one <= rho ? 1 : 0;
  return sum <= rho * rho ? 1 : 0;
}

int K5WCollision__BoxThickLine(const K5WVector* r, const K5WVector* d, const K5WVector* h) {
  return LineBox(*r, *d, Widen(*h, r->w));
}

int K5WCollision__BoxThickRay(const K5WVector* r, const K5WVector* d, const K5WVector* h) {
  float rho = r->w;
  if ((rho < A(r->x) - h->x && r->x * d->x >= 0) || (rho < A(r->y) - h->y && r->y * d->y >= 0) ||
      (rho < A(r->z) - h->z && r->z * d->z >= 0))
    return 0;
  return LineBox(*r, *d, Widen(*h, rho));
}

int K5WCollision__BoxThickSegment(const K5WVector* r, const K5WVector* d, const K5WVector* h) {
  return SegmentBox(*r, *d, Widen(*h, r->w));
}

// ---- traversal and queries ----

int K5WCollision__Query(K5WCollisionQuery* query, const K5WRay* shape, const K5WMatrix* base,
                        K5WCollisionBoxTest boxTest, K5WCollisionTriangleTest triangleTest) {
  K5WCollision* file = query->collision;
  int parts = file->partCount;
  bool perPart = query->nodeMatrices != nullptr && query->partToNode != nullptr;
  K5WRay local{};
  // Without both node tables the parts share one space, and a single inverse serves them all.
  if (!perPart) {
    K5WMatrix inv;
    K5WMatrix__InverseAffine(&inv, base);
    local = Localise(*shape, inv);
  }
  int total = 0;
  K5WCollisionPart* table = file->parts;
  for (int p = 0; p < parts; ++p) {
    K5WCollisionPart* part = &table[p];
    if (part->active == 0) continue;
    if (perPart) {
      uint16_t node = query->partToNode[p];
      if (node == 0xFFFF) continue;
      K5WMatrix world;
      K5WMatrix__Multiply(&world, base, &query->nodeMatrices[node]);  // the node matrix applies first
      local = Localise(*shape, CofactorInverse(world));
    }
    // Two-sidedness is a property of the whole file, not of a mesh or triangle.
    Visit v = {query, &local, boxTest, triangleTest, p, file->faceFlag != 0 ? 1 : 0};
    K5WCollisionMesh* meshes = part->meshes;
    for (int m = 0; m < part->meshCount; ++m) {
      K5WCollisionMesh* mesh = &meshes[m];
      if (query->allGroups == 0 && mesh->group != query->group) continue;
      // Set before the walk so that callbacks can tell which mesh they are in.
      query->currentMesh = mesh;
      if (!mesh->root) continue;
      K5WVector c = {mesh->centre[0], mesh->centre[1], mesh->centre[2], 0};
      K5WVector h = {mesh->half[0], mesh->half[1], mesh->half[2], 0};
      // A stopped mesh adds -1 and the loop goes on with the next one: 5 from one mesh and a stop
      // in another total 4.
      total += VisitNode(v, mesh->root, c, h, reinterpret_cast<const K5WVector*>(mesh->vertices.get()));
    }
  }
  return total;
}

// Uses the unbounded line, so hits behind the origin are reported with a negative parameter;
// QueryRayForward excludes them. In these pairings the box test must not reject what its triangle
// test could accept.
int K5WCollision__QueryRay(K5WCollisionQuery* q, const K5WRay* s, const K5WMatrix* b) {
  return K5WCollision__Query(q, s, b, K5WCollision__BoxLine, LineTest);
}
int K5WCollision__QueryRayForward(K5WCollisionQuery* q, const K5WRay* s, const K5WMatrix* b) {
  return K5WCollision__Query(q, s, b, K5WCollision__BoxRay, RayTest);
}
int K5WCollision__QuerySegment(K5WCollisionQuery* q, const K5WRay* s, const K5WMatrix* b) {
  return K5WCollision__Query(q, s, b, K5WCollision__BoxSegment, SegmentTest);
}
int K5WCollision__QuerySphere(K5WCollisionQuery* q, const K5WRay* s, const K5WMatrix* b) {
  return K5WCollision__Query(q, s, b, K5WCollision__BoxSphere, SphereTest);
}
int K5WCollision__QuerySweptSphereLine(K5WCollisionQuery* q, const K5WRay* s, const K5WMatrix* b) {
  return K5WCollision__Query(q, s, b, K5WCollision__BoxThickLine, SweptLineTest);
}
int K5WCollision__QuerySweptSphereRay(K5WCollisionQuery* q, const K5WRay* s, const K5WMatrix* b) {
  return K5WCollision__Query(q, s, b, K5WCollision__BoxThickRay, SweptRayTest);
}
int K5WCollision__QuerySweptSphere(K5WCollisionQuery* q, const K5WRay* s, const K5WMatrix* b) {
  return K5WCollision__Query(q, s, b, K5WCollision__BoxThickSegment, SweptSegmentTest);
}
int K5WCollision__QuerySphereImpact(K5WCollisionQuery* q, const K5WRay* s, const K5WMatrix* b) {
  return K5WCollision__Query(q, s, b, K5WCollision__BoxThickSegment, ImpactTest);
}
int K5WCollision__QuerySphereImpactRay(K5WCollisionQuery* q, const K5WRay* s, const K5WMatrix* b) {
  return K5WCollision__Query(q, s, b, K5WCollision__BoxThickRay, ImpactRayTest);
}
