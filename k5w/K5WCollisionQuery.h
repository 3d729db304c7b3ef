// Collision queries against a loaded map collision file, and the free-standing distance and
// intersection functions between points, lines, rays, segments, spheres, capsules and cylinders.
//
// Shapes are K5WRay records: the origin and the direction (or motion); a sphere keeps its radius in
// the origin's w. Intersection functions return 0 or 0x111, with bit 0 cleared when the entry lies
// before the start of the shape's range and bit 4 cleared when the exit lies beyond its end.
#pragma once

#include <cstdint>

#include "k5w/K5WCollision.h"
#include "k5w/K5WMath.h"

struct K5WRay {
  K5WVector origin;
  K5WVector direction;
};

struct K5WCollisionQuery;

// Contact: (query, (part << 16) + code, triangle, mesh vertices, normal record, point record) ->
// non-zero to go on, 0 to stop the mesh. Codes: 3 face, k vertex of edge k, 0x10 + k inside edge k.
using K5WCollisionTriangleCallback = int (*)(K5WCollisionQuery*, int, const K5WCollisionTriangle*, const K5WVector*,
                                             const K5WVector*, const K5WVector*);
// Box: (query, node, box centre, box half extents, part index) -> non-zero to go on, 0 to stop the mesh.
using K5WCollisionBoxCallback = int (*)(K5WCollisionQuery*, const K5WCollisionNode*, const K5WVector*, const K5WVector*,
                                        int);

struct K5WCollisionQuery {
  K5WCollision* collision;
  const K5WMatrix* nodeMatrices;  // may be null
  const uint16_t* partToNode;     // may be null; 0xFFFF skips a part
  int32_t group;                  // meshes of this group only, while allGroups is 0
  K5WCollisionTriangleCallback onTriangle;
  K5WCollisionBoxCallback onBox;
  void* user;
  K5WCollisionMesh* currentMesh;  // written by the query
  int32_t allGroups;
};

// Box test (origin relative to the box centre, direction, half extents) -> non-zero when it passes.
using K5WCollisionBoxTest = int (*)(const K5WVector*, const K5WVector*, const K5WVector*);
// Triangle test (query, part, triangle, vertices, local shape, two-sided) -> 0, 1 or -1 (stop).
using K5WCollisionTriangleTest = int (*)(K5WCollisionQuery*, int, const K5WCollisionTriangle*, const K5WVector*,
                                         const K5WRay*, int);

int K5WCollision__Query(K5WCollisionQuery* query, const K5WRay* shape, const K5WMatrix* base,
                        K5WCollisionBoxTest boxTest, K5WCollisionTriangleTest triangleTest);
int K5WCollision__QueryRay(K5WCollisionQuery* query, const K5WRay* shape, const K5WMatrix* base);
int K5WCollision__QueryRayForward(K5WCollisionQuery* query, const K5WRay* shape, const K5WMatrix* base);
int K5WCollision__QuerySegment(K5WCollisionQuery* query, const K5WRay* shape, const K5WMatrix* base);
int K5WCollision__QuerySphere(K5WCollisionQuery* query, const K5WRay* shape, const K5WMatrix* base);
int K5WCollision__QuerySweptSphereLine(K5WCollisionQuery* query, const K5WRay* shape, const K5WMatrix* base);
int K5WCollision__QuerySweptSphereRay(K5WCollisionQuery* query, const K5WRay* shape, const K5WMatrix* base);
int K5WCollision__QuerySweptSphere(K5WCollisionQuery* query, const K5WRay* shape, const K5WMatrix* base);
int K5WCollision__QuerySphereImpact(K5WCollisionQuery* query, const K5WRay* shape, const K5WMatrix* base);
int K5WCollision__QuerySphereImpactRay(K5WCollisionQuery* query, const K5WRay* shape, const K5WMatrix* base);

// The box tests.
int K5WCollision__BoxLine(const K5WVector* r, const K5WVector* d, const K5WVector* h);
int K5WCollision__BoxRay(const K5WVector* r, const K5WVector* d, const K5WVector* h);
int K5WCollision__BoxSegment(const K5WVector* r, const K5WVector* d, const K5WVector* h);
int K5WCollision__BoxSphere(const K5WVector* r, const K5WVector* d, const K5WVector* h);
int K5WCollision__BoxThickLine(const K5WVector* r, const K5WVector* d, const K5WVector* h);
int K5WCollision__BoxThickRay(const K5WVector* r, const K5WVector* d, const K5WVector* h);
int K5WCollision__BoxThickSegment(const K5WVector* r, const K5WVector* d, const K5WVector* h);

void K5WCollision__SetTolerance(float tolerance);
float K5WCollision__GetTolerance();

// Distances (squared) and parameters; out pointers may be null.
float K5WCollision__PointLineDistSq(const K5WVector* p, const K5WVector* o, const K5WVector* d, float* s);
float K5WCollision__PointRayDistSq(const K5WVector* p, const K5WVector* o, const K5WVector* d, float* s);
float K5WCollision__PointSegmentDistSq(const K5WVector* p, const K5WVector* o, const K5WVector* d, float* s);
float K5WCollision__LineLineDistSq(const K5WVector* p, const K5WVector* u, const K5WVector* q, const K5WVector* v,
                                   float* s, float* t);
float K5WCollision__LineRayDistSq(const K5WVector* p, const K5WVector* u, const K5WVector* q, const K5WVector* v,
                                  float* s, float* t);
float K5WCollision__LineSegmentDistSq(const K5WVector* p, const K5WVector* u, const K5WVector* q, const K5WVector* v,
                                      float* s, float* t);
float K5WCollision__RayRayDistSq(const K5WVector* p, const K5WVector* u, const K5WVector* q, const K5WVector* v,
                                 float* s, float* t);
float K5WCollision__RaySegmentDistSq(const K5WVector* p, const K5WVector* u, const K5WVector* q, const K5WVector* v,
                                     float* s, float* t);
float K5WCollision__SegmentSegmentDistSq(const K5WVector* p, const K5WVector* u, const K5WVector* q, const K5WVector* v,
                                         float* s, float* t);

// Overlap tests -> 1 or 0. Spheres and capsule starts keep their radius in w.
int K5WCollision__SphereSphere(const K5WVector* a, const K5WVector* b);
int K5WCollision__SphereLine(const K5WVector* sphere, const K5WVector* o, const K5WVector* d);
int K5WCollision__SphereRay(const K5WVector* sphere, const K5WVector* o, const K5WVector* d);
int K5WCollision__SphereSegment(const K5WVector* sphere, const K5WVector* o, const K5WVector* d);
int K5WCollision__SphereThickLine(const K5WVector* sphere, const K5WVector* o, const K5WVector* d);
int K5WCollision__SphereThickRay(const K5WVector* sphere, const K5WVector* o, const K5WVector* d);
int K5WCollision__SphereCapsule(const K5WVector* sphere, const K5WVector* o, const K5WVector* d);
int K5WCollision__CapsuleLine(const K5WVector* start, const K5WVector* axis, const K5WVector* o, const K5WVector* d);
int K5WCollision__CapsuleRay(const K5WVector* start, const K5WVector* axis, const K5WVector* o, const K5WVector* d);
int K5WCollision__CapsuleSegment(const K5WVector* start, const K5WVector* axis, const K5WVector* o, const K5WVector* d);
int K5WCollision__CapsuleThickLine(const K5WVector* start, const K5WVector* axis, const K5WVector* o,
                                   const K5WVector* d);
int K5WCollision__CapsuleThickRay(const K5WVector* start, const K5WVector* axis, const K5WVector* o,
                                  const K5WVector* d);
int K5WCollision__CapsuleCapsule(const K5WVector* start, const K5WVector* axis, const K5WVector* o, const K5WVector* d);

// Intersections -> 0 or the range code; t0 <= t1 are parameters along the direction.
int K5WCollision__LineSphere(const K5WVector* o, const K5WVector* d, const K5WVector* sphere, float* t0, float* t1);
int K5WCollision__RaySphere(const K5WVector* o, const K5WVector* d, const K5WVector* sphere, float* t0, float* t1);
int K5WCollision__SegmentSphere(const K5WVector* o, const K5WVector* d, const K5WVector* sphere, float* t0, float* t1);
int K5WCollision__SweptSphereSphereLine(const K5WVector* moving, const K5WVector* d, const K5WVector* sphere, float* t0,
                                        float* t1);
int K5WCollision__SweptSphereSphereRay(const K5WVector* moving, const K5WVector* d, const K5WVector* sphere, float* t0,
                                       float* t1);
int K5WCollision__SweptSphereSphere(const K5WVector* moving, const K5WVector* d, const K5WVector* sphere, float* t0,
                                    float* t1);
int K5WCollision__SphereCylinder(const K5WVector* base, const K5WVector* axis, const K5WVector* sphere);
void K5WVector__OrthoBasis(K5WVector* e1, K5WVector* e2, const K5WVector* n);
int K5WCollision__LineCylinder(const K5WVector* o, const K5WVector* d, const K5WVector* centre, const K5WVector* axis,
                               float* t0, float* t1, float length, float radius);
int K5WCollision__LineCylinderBase(const K5WVector* o, const K5WVector* d, const K5WVector* base, const K5WVector* axis,
                                   float* t0, float* t1);
int K5WCollision__RayCylinder(const K5WVector* o, const K5WVector* d, const K5WVector* base, const K5WVector* axis,
                              float* t0, float* t1);
int K5WCollision__SegmentCylinder(const K5WVector* o, const K5WVector* d, const K5WVector* base, const K5WVector* axis,
                                  float* t0, float* t1);
int K5WCollision__TestLineCylinder(const K5WVector* base, const K5WVector* axis, const K5WVector* o,
                                   const K5WVector* d);
int K5WCollision__TestRayCylinder(const K5WVector* base, const K5WVector* axis, const K5WVector* o, const K5WVector* d);
int K5WCollision__TestSegmentCylinder(const K5WVector* base, const K5WVector* axis, const K5WVector* o,
                                      const K5WVector* d);
int K5WCollision__SweptSphereCylinderLine(const K5WVector* base, const K5WVector* axis, const K5WVector* moving,
                                          const K5WVector* d);
int K5WCollision__SweptSphereCylinderRay(const K5WVector* base, const K5WVector* axis, const K5WVector* moving,
                                         const K5WVector* d);
int K5WCollision__SweptSphereCylinder(const K5WVector* base, const K5WVector* axis, const K5WVector* moving,
                                      const K5WVector* d);
int K5WCollision__LineCapsule(const K5WVector* o, const K5WVector* d, const K5WVector* start, const K5WVector* axis,
                              float* t0, float* t1);
int K5WCollision__RayCapsule(const K5WVector* o, const K5WVector* d, const K5WVector* start, const K5WVector* axis,
                             float* t0, float* t1);
int K5WCollision__SegmentCapsule(const K5WVector* o, const K5WVector* d, const K5WVector* start, const K5WVector* axis,
                                 float* t0, float* t1);
int K5WCollision__SweptSphereCapsuleLine(const K5WVector* moving, const K5WVector* d, const K5WVector* start,
                                         const K5WVector* axis, float* t0, float* t1);
int K5WCollision__SweptSphereCapsuleRay(const K5WVector* moving, const K5WVector* d, const K5WVector* start,
                                        const K5WVector* axis, float* t0, float* t1);
int K5WCollision__SweptSphereCapsule(const K5WVector* moving, const K5WVector* d, const K5WVector* start,
                                     const K5WVector* axis, float* t0, float* t1);
