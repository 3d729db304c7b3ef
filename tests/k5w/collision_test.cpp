#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/ConsoleFile.h"
#include "common/WriterTexts.h"
#include "k5w/K5WCollisionQuery.h"
#include "tools/k5wwriter/K5WWriter.h"

namespace {

using namespace k5wtool;

std::vector<uint8_t> Build(const std::string& text) {
  CollisionDesc d;
  std::string error;
  std::vector<uint8_t> out;
  EXPECT_TRUE(ParseCollisionText(text, ".", &d, &error)) << error;
  EXPECT_TRUE(WriteCollision(d, &out, &error)) << error;
  return out;
}

struct Hit {
  int code;
  K5WVector normal, point;
};

struct Map {
  explicit Map(const std::string& text) : file(Build(text)) {
    EXPECT_EQ(K5WCollision__Relocate(coll(), file.size()), 0);
    query = {};
    query.collision = coll();
    query.onTriangle = Record;
    query.user = this;
    query.allGroups = 1;
    K5WMatrix__Identity(&base);
  }
  K5WCollision* coll() const { return file.as<K5WCollision>(); }
  static int Record(K5WCollisionQuery* q, int code, const K5WCollisionTriangle*, const K5WVector*, const K5WVector* n,
                    const K5WVector* p) {
    auto* self = static_cast<Map*>(q->user);
    self->hits.push_back({code, *n, *p});
    return self->goOn;
  }
  using QueryFn = int (*)(K5WCollisionQuery*, const K5WRay*, const K5WMatrix*);
  std::vector<Hit> Run(QueryFn fn, K5WVector origin, K5WVector dir) {
    hits.clear();
    K5WRay r = {origin, dir};
    count = fn(&query, &r, &base);
    return hits;
  }
  ConsoleFile file;
  K5WCollisionQuery query;
  K5WMatrix base;
  std::vector<Hit> hits;
  int count = 0;
  int goOn = 1;
};

// A 10 x 10 floor at height 0 over a lower floor at -5, in two groups (the shared collision text).
const char* const kFloors = quj_test::kTwoFloorsCollisionText;

const K5WVector kDown = {0, -1, 0, 0};

TEST(K5WCollision, LineFromAboveFindsTheFloorAndWhatLiesBelow) {
  Map m(kFloors);
  auto hits = m.Run(K5WCollision__QueryRay, {3, 20, 6, 1}, kDown);
  ASSERT_EQ(hits.size(), 2u);
  std::vector<float> heights = {hits[0].point.y, hits[1].point.y};
  std::sort(heights.begin(), heights.end());
  EXPECT_NEAR(heights[0], -5.0f, 1e-4f);
  EXPECT_NEAR(heights[1], 0.0f, 1e-4f);
  for (const Hit& h : hits) {
    EXPECT_EQ(h.code & 0xFFFF, 3);
    EXPECT_NEAR(h.point.w, 20.0f - h.point.y, 1e-4f);  // parameter along the direction
    EXPECT_GT(h.normal.w, 0.0f);                       // delta = N . D
  }
  // the line is unbounded: an origin below both floors finds them too
  EXPECT_EQ(m.Run(K5WCollision__QueryRay, {3, -50, 6, 1}, kDown).size(), 2u);
  // a ray only looks ahead, a segment only over its length
  EXPECT_EQ(m.Run(K5WCollision__QueryRayForward, {3, -2, 6, 1}, kDown).size(), 1u);
  EXPECT_EQ(m.Run(K5WCollision__QuerySegment, {3, 20, 6, 1}, {0, -21, 0, 0}).size(), 1u);
  EXPECT_EQ(m.Run(K5WCollision__QuerySegment, {3, 20, 6, 1}, {0, -19, 0, 0}).size(), 0u);
}

TEST(K5WCollision, OneSidedAndTwoSidedFaces) {
  Map one(kFloors);
  EXPECT_EQ(one.Run(K5WCollision__QueryRay, {3, 20, 6, 1}, {0, 1, 0, 0}).size(), 0u);  // against N
  EXPECT_EQ(one.Run(K5WCollision__QueryRay, {3, 0, 6, 1}, {1, 0, 0, 0}).size(), 0u);   // delta = 0
  Map two(std::string("twosided\n") + kFloors);
  EXPECT_EQ(K5WCollision__GetFaceFlag(two.coll()), 1);
  EXPECT_EQ(two.Run(K5WCollision__QueryRay, {3, 20, 6, 1}, {0, 1, 0, 0}).size(), 2u);
  EXPECT_EQ(two.Run(K5WCollision__QueryRay, {3, 20, 6, 1}, kDown).size(), 2u);
  EXPECT_EQ(two.Run(K5WCollision__QueryRay, {3, 0, 6, 1}, {1, 0, 0, 0}).size(), 0u);
  // the flag can be switched at run time
  EXPECT_EQ(K5WCollision__SetFaceFlag(two.coll(), 0), 1);
  EXPECT_EQ(two.Run(K5WCollision__QueryRay, {3, 20, 6, 1}, {0, 1, 0, 0}).size(), 0u);
}

TEST(K5WCollision, ASharedEdgeIsReportedByBothTriangles) {
  Map m(kFloors);
  m.query.allGroups = 0;
  m.query.group = 0;
  EXPECT_EQ(m.Run(K5WCollision__QueryRay, {4, 10, 4, 1}, kDown).size(), 2u);
  EXPECT_EQ(m.Run(K5WCollision__QueryRay, {10, 10, 10, 1}, kDown).size(), 2u);  // the shared corner
  EXPECT_EQ(m.Run(K5WCollision__QueryRay, {10.1f, 10, 5, 1}, kDown).size(), 0u);
  EXPECT_FLOAT_EQ(K5WCollision__GetTolerance(), 0.001f);

  // A field cell (39.2 units) with corners at four heights: the rounding of a point on its diagonal
  // grows with the cell's size, the tolerance with it, so the ground has no crack along its edges.
  Map cell(R"(
part cell
mesh
v 0 0 0
v 39.2 -3 0
v 39.2 -7.5 39.2
v 0 -2 39.2
f 0 2 1
f 0 3 2
)");
  const struct {
    float x, z;
    size_t hits;
  } lines[] = {{9.8f, 9.8f, 2}, {19.6f, 19.6f, 2}, {31.7f, 31.7f, 2}, {39.2f, 39.2f, 2},
               {0.5f, 0.5f, 2}, {20, 10, 1},       {39.3f, 20, 0},    {20, -0.1f, 0}};
  for (const auto& l : lines)
    EXPECT_EQ(cell.Run(K5WCollision__QueryRay, {l.x, 20, l.z, 1}, kDown).size(), l.hits) << l.x << ", " << l.z;
}

TEST(K5WCollision, GroupsInactivePartsAndSkippedNodes) {
  Map m(kFloors);
  m.query.allGroups = 0;
  m.query.group = 1;
  auto hits = m.Run(K5WCollision__QueryRay, {3, 20, 6, 1}, kDown);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0].point.y, -5.0f, 1e-4f);
  EXPECT_EQ(hits[0].code >> 16, 1);  // part index in the high bits
  m.query.group = -1;                // no mesh carries group -1
  EXPECT_EQ(m.Run(K5WCollision__QueryRay, {3, 20, 6, 1}, kDown).size(), 0u);
  m.query.allGroups = 1;
  EXPECT_EQ(K5WCollision__SetPartActive(m.coll(), 0, 0), 1);
  EXPECT_EQ(K5WCollision__GetPartActive(m.coll(), 0), 0);
  EXPECT_EQ(m.Run(K5WCollision__QueryRay, {3, 20, 6, 1}, kDown).size(), 1u);
  K5WCollision__SetPartActive(m.coll(), 0, 1);
  EXPECT_EQ(K5WCollision__SetPartActive(m.coll(), 7, 0), 0xFFFF);
  // per-part node matrices: the bottom part follows node 1 (raised by 2), the top part is skipped
  K5WMatrix nodes[2];
  K5WMatrix__Identity(&nodes[0]);
  K5WMatrix__Identity(&nodes[1]);
  nodes[1].m[3][1] = 2;
  const uint16_t partToNode[2] = {0xFFFF, 1};
  m.query.nodeMatrices = nodes;
  m.query.partToNode = partToNode;
  hits = m.Run(K5WCollision__QueryRay, {3, 20, 6, 1}, kDown);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0].point.w, 23.0f, 1e-4f);  // parameter of the local line: 20 - (-5 + 2)
  // names
  EXPECT_EQ(K5WCollision__FindPart(m.coll(), "bottom"), 1);
  EXPECT_EQ(K5WCollision__FindGroup(m.coll(), "lower"), 1);
  EXPECT_STREQ(K5WCollision__GetGroupName(m.coll(), 0), "upper");
  EXPECT_EQ(K5WCollision__GetGroupName(m.coll(), 2), nullptr);
  EXPECT_EQ(K5WCollision__GetPartCount(m.coll()), 2);
}

TEST(K5WCollision, ACallbackStopEndsOnlyItsMesh) {
  Map m(kFloors);
  m.goOn = 0;
  auto hits = m.Run(K5WCollision__QueryRay, {4, 10, 4, 1}, kDown);
  EXPECT_EQ(hits.size(), 2u);  // first triangle of each mesh
  EXPECT_EQ(m.count, -2);
}

TEST(K5WCollision, SphereQueriesOnTheFloor) {
  Map m(kFloors);
  m.query.allGroups = 0;
  m.query.group = 0;
  // a sphere over the middle touches the face
  auto hits = m.Run(K5WCollision__QuerySphere, {3, 1, 6, 2}, {0, 0, 0, 0});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].code, 3);
  EXPECT_NEAR(hits[0].point.y, 0.0f, 1e-5f);
  EXPECT_NEAR(hits[0].point.w, 0.5f, 1e-5f);
  // beyond the far corner (10, 0, 0): the vertex contact; beyond the edge z = 0: inside that edge
  hits = m.Run(K5WCollision__QuerySphere, {10.5f, 0.5f, -0.5f, 1}, {0, 0, 0, 0});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0].point.x, 10.0f, 1e-5f);
  EXPECT_NEAR(hits[0].point.z, 0.0f, 1e-5f);
  EXPECT_LT(hits[0].code, 3);
  hits = m.Run(K5WCollision__QuerySphere, {5, 0.5f, -0.5f, 1}, {0, 0, 0, 0});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_GE(hits[0].code, 0x10);
  EXPECT_NEAR(hits[0].point.x, 5.0f, 1e-5f);
  // a sphere below the one-sided floor is not touched; far away neither
  EXPECT_EQ(m.Run(K5WCollision__QuerySphere, {3, -0.5f, 6, 2}, {0, 0, 0, 0}).size(), 0u);
  EXPECT_EQ(m.Run(K5WCollision__QuerySphere, {3, 5, 6, 2}, {0, 0, 0, 0}).size(), 0u);
  // falling onto the floor: first impact when the centre is one radius above it
  hits = m.Run(K5WCollision__QuerySphereImpact, {3, 10, 6, 2}, {0, -20, 0, 0});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].code, 3);
  EXPECT_NEAR(hits[0].point.w, 0.4f, 1e-5f);
  EXPECT_NEAR(hits[0].point.y, 0.0f, 1e-5f);
  EXPECT_EQ(m.Run(K5WCollision__QuerySphereImpact, {3, 10, 6, 2}, {0, -5, 0, 0}).size(), 0u);
  hits = m.Run(K5WCollision__QuerySphereImpactRay, {3, 10, 6, 2}, {0, -20, 0, 0});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0].point.w, 0.4f, 1e-5f);
  // swept along a segment through the floor: a face contact
  hits = m.Run(K5WCollision__QuerySweptSphere, {3, 10, 6, 1}, {0, -20, 0, 0});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].code, 3);
  EXPECT_EQ(m.Run(K5WCollision__QuerySweptSphere, {3, 10, 6, 1}, {0, -5, 0, 0}).size(), 0u);
  EXPECT_EQ(m.Run(K5WCollision__QuerySweptSphereRay, {3, 10, 6, 1}, {0, -1, 0, 0}).size(), 1u);
  EXPECT_EQ(m.Run(K5WCollision__QuerySweptSphereLine, {3, 10, 6, 1}, {0, -1, 0, 0}).size(), 1u);
  // passing beside the floor's edge within the radius: an edge contact
  hits = m.Run(K5WCollision__QuerySweptSphere, {5, 10, -0.5f, 1}, {0, -20, 0, 0});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NE(hits[0].code, 3);
  EXPECT_NEAR(hits[0].point.z, 0.0f, 1e-5f);
}

// The sample disc's ground and box as their descriptions stand. The world's y grows downward: what
// stands on the ground faces up, towards -y, so a segment dropped from above (smaller y) finds the
// floor, the top of the step, the tops of the walls and of the box, and one rising from below finds
// none of the floor.
TEST(K5WCollision, TheSampleGroundAndBoxAreFoundFromAbove) {
  auto described = [](const char* name) {
    std::string text, error;
    EXPECT_TRUE(ReadFile(std::string(QUJ_SOURCE_DIR) + "/disc/models/" + name, &text, &error)) << error;
    return text;
  };
  Map ground(described("ground.col")), box(described("box.col"));
  const K5WVector kDrop = {0, 400, 0, 0}, kRise = {0, -400, 0, 0};
  struct Case {
    const char* what;
    Map* map;
    K5WVector from, along;
    std::vector<float> heights;  // of the faces met, in ascending order
  } cases[] = {
      {"the open floor from above", &ground, {300, -200, 500, 1}, kDrop, {0}},
      {"the step and the floor under it", &ground, {780, -200, 740, 1}, kDrop, {-20, 0}},
      {"the top of a wall", &ground, {-10, -200, 500, 1}, kDrop, {-120}},
      {"the open floor from below", &ground, {300, 200, 500, 1}, kRise, {}},
      {"the top of the box", &box, {5, -200, -3, 1}, kDrop, {-30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> heights;
    for (const Hit& h : c.map->Run(K5WCollision__QuerySegment, c.from, c.along)) heights.push_back(h.point.y);
    std::sort(heights.begin(), heights.end());
    ASSERT_EQ(heights.size(), c.heights.size());
    for (size_t i = 0; i < heights.size(); ++i) EXPECT_NEAR(heights[i], c.heights[i], 1e-3f);
  }
}

// The box tree must never hide a triangle: a query over the tree reports what a test of every
// triangle would.
TEST(K5WCollision, TheBoxTreeLosesNoTriangle) {
  Map m("part wavy\nmesh\ngrid -100 -100 100 100 0 24 7\n");
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> at(-110.0f, 110.0f);
  for (int i = 0; i < 200; ++i) {
    float x = at(rng), z = at(rng);
    size_t found = m.Run(K5WCollision__QueryRay, {x, 50, z, 1}, kDown).size();
    bool inside = std::fabs(x) < 99.99f && std::fabs(z) < 99.99f;
    if (inside) {
      EXPECT_GE(found, 1u) << x << " " << z;
    }
    if (std::fabs(x) > 100.01f || std::fabs(z) > 100.01f) {
      EXPECT_EQ(found, 0u) << x << " " << z;
    }
  }
}

TEST(K5WCollision, BoxTests) {
  K5WVector h = {1, 1, 1, 0};
  struct Case {
    const char* what;
    K5WCollisionBoxTest test;
    K5WVector r, d;
    int want;
  } cases[] = {
      {"segment wholly inside", K5WCollision__BoxSegment, {0.1f, 0.1f, 0.1f, 0}, {0.2f, 0, 0, 0}, 1},
      {"segment short of the box", K5WCollision__BoxSegment, {-5, 0, 0, 0}, {2, 0, 0, 0}, 0},
      {"segment through the box", K5WCollision__BoxSegment, {-5, 0, 0, 0}, {10, 0, 0, 0}, 1},
      {"line passing beside", K5WCollision__BoxLine, {0, 3, 0, 0}, {1, 0, 0, 0}, 0},
      {"line through", K5WCollision__BoxLine, {-9, 0.5f, 0, 0}, {1, 0, 0, 0}, 1},
      {"ray pointing away", K5WCollision__BoxRay, {5, 0, 0, 0}, {1, 0, 0, 0}, 0},
      {"ray pointing at it", K5WCollision__BoxRay, {5, 0, 0, 0}, {-1, 0, 0, 0}, 1},
      {"sphere off a face", K5WCollision__BoxSphere, {2.5f, 0, 0, 1.6f}, {}, 1},
      {"sphere off a corner", K5WCollision__BoxSphere, {2, 2, 0, 1.4f}, {}, 0},
      {"thick line beside", K5WCollision__BoxThickLine, {0, 2.5f, 0, 2}, {1, 0, 0, 0}, 1},
      {"thick ray away", K5WCollision__BoxThickRay, {5, 0, 0, 1}, {1, 0, 0, 0}, 0},
      {"thick segment short", K5WCollision__BoxThickSegment, {-5, 0, 0, 1.5f}, {2.6f, 0, 0, 0}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.test(&c.r, &c.d, &h) != 0, c.want == 1) << c.what;
}

TEST(K5WCollision, FreeFunctionCodes) {
  K5WVector sphere = {0, 0, 0, 1}, o, d;
  float t0 = -9, t1 = -9;
  struct Case {
    const char* what;
    K5WVector o, d;
    int want;
  } spheres[] = {
      {"starts inside, ends outside", {0, 0, 0, 0}, {2, 0, 0, 0}, 0x110},
      {"wholly inside", {-0.2f, 0, 0, 0}, {0.4f, 0, 0, 0}, 0x100},
      {"passes through", {-2, 0, 0, 0}, {4, 0, 0, 0}, 0x111},
      {"stops short", {-3, 0, 0, 0}, {1, 0, 0, 0}, 0},
      {"misses", {-2, 3, 0, 0}, {4, 0, 0, 0}, 0},
  };
  for (const Case& c : spheres) EXPECT_EQ(K5WCollision__SegmentSphere(&c.o, &c.d, &sphere, &t0, &t1), c.want) << c.what;
  o = {-2, 0, 0, 0}, d = {4, 0, 0, 0};
  EXPECT_EQ(K5WCollision__LineSphere(&o, &d, &sphere, &t0, &t1), 0x111);
  EXPECT_FLOAT_EQ(t0, 0.25f);
  EXPECT_FLOAT_EQ(t1, 0.75f);
  o = {0, 0, 0, 0};
  EXPECT_EQ(K5WCollision__RaySphere(&o, &d, &sphere, &t0, &t1), 0x110);
  // capsule from (0, 0, 0) along x for 4, radius 1
  K5WVector start = {0, 0, 0, 1}, axis = {4, 0, 0, 0};
  Case capsules[] = {
      {"crossing the side", {2, -3, 0, 0}, {0, 6, 0, 0}, 0x111},
      {"starting inside", {2, 0, 0, 0}, {0, 6, 0, 0}, 0x110},
      {"wholly inside", {2, -0.5f, 0, 0}, {0, 1, 0, 0}, 0x100},
      {"missing the end sphere", {5.5f, -3, 0, 0}, {0, 6, 0, 0}, 0},
      {"through the end sphere", {4.5f, -3, 0, 0}, {0, 6, 0, 0}, 0x111},
      {"along the axis", {-3, 0, 0, 0}, {10, 0, 0, 0}, 0x111},
  };
  for (const Case& c : capsules)
    EXPECT_EQ(K5WCollision__SegmentCapsule(&c.o, &c.d, &start, &axis, &t0, &t1), c.want) << c.what;
  o = {-3, 0, 0, 0}, d = {10, 0, 0, 0};
  K5WCollision__SegmentCapsule(&o, &d, &start, &axis, &t0, &t1);
  EXPECT_NEAR(t0, 0.2f, 1e-6f);
  EXPECT_NEAR(t1, 0.8f, 1e-6f);
  // cylinder from (0, 0, 0) up 4, radius 1: a segment crossing its side, one passing over its cap
  K5WVector base = {0, 0, 0, 1}, up = {0, 4, 0, 0};
  o = {-3, 2, 0, 0}, d = {6, 0, 0, 0};
  EXPECT_EQ(K5WCollision__SegmentCylinder(&o, &d, &base, &up, &t0, &t1), 0x111);
  EXPECT_NEAR(t0, 1.0f / 3, 1e-5f);
  o = {-3, 5, 0, 0};
  EXPECT_EQ(K5WCollision__SegmentCylinder(&o, &d, &base, &up, &t0, &t1), 0);
  K5WVector mover = {-3, 4.5f, 0, 1};
  EXPECT_EQ(K5WCollision__SweptSphereCylinder(&base, &up, &mover, &d), 1);
  K5WVector touching = {1.5f, 2, 0, 1};
  EXPECT_EQ(K5WCollision__SphereCylinder(&base, &up, &touching), 1);
  touching.x = 2.5f;
  EXPECT_EQ(K5WCollision__SphereCylinder(&base, &up, &touching), 0);
  // distances
  K5WVector p = {0, 0, 0, 0}, u = {1, 0, 0, 0}, q = {0, 2, 3, 0}, v = {0, 0, 1, 0};
  float s, t;
  EXPECT_FLOAT_EQ(K5WCollision__LineLineDistSq(&p, &u, &q, &v, &s, &t), 4.0f);
  EXPECT_FLOAT_EQ(t, -3.0f);
  EXPECT_FLOAT_EQ(K5WCollision__SegmentSegmentDistSq(&p, &u, &q, &v, &s, &t), 13.0f);
  EXPECT_FLOAT_EQ(t, 0.0f);
  K5WVector back = {-1, 0, 0, 0};
  EXPECT_FLOAT_EQ(K5WCollision__RayRayDistSq(&p, &back, &q, &v, &s, &t), 13.0f);
  K5WVector par = {2, 0, 0, 0}, q2 = {3, 1, 0, 0};
  EXPECT_FLOAT_EQ(K5WCollision__SegmentSegmentDistSq(&p, &u, &q2, &par, &s, &t), 5.0f);  // parallel
  K5WVector pt = {5, 1, 0, 0};
  EXPECT_FLOAT_EQ(K5WCollision__PointSegmentDistSq(&pt, &p, &u, &s), 17.0f);
  EXPECT_FLOAT_EQ(s, 1.0f);
  EXPECT_FLOAT_EQ(K5WCollision__PointLineDistSq(&pt, &p, &u, &s), 1.0f);
}

// A point and a sphere against a line, a ray and a segment from the origin along (2, 0, 0): the ray
// takes only what lies ahead of its origin, the segment only what lies up to its end.
TEST(K5WCollision, PointsAndSpheresAgainstRays) {
  const K5WVector o = {0, 0, 0, 0}, d = {2, 0, 0, 0};
  struct PointCase {
    const char* what;
    K5WVector point;
    float line, lineS, ray, rayS, segment, segmentS;
  } points[] = {
      {"beside the segment", {1, 3, 0, 0}, 9, 0.5f, 9, 0.5f, 9, 0.5f},
      {"behind the origin", {-2, 1, 0, 0}, 1, -1, 5, 0, 5, 0},
      {"beyond the end", {6, 0, 4, 0}, 16, 3, 16, 3, 32, 1},
      {"abreast of the origin", {0, 2, 0, 0}, 4, 0, 4, 0, 4, 0},
  };
  for (const PointCase& c : points) {
    SCOPED_TRACE(c.what);
    float s = -9;
    EXPECT_FLOAT_EQ(K5WCollision__PointLineDistSq(&c.point, &o, &d, &s), c.line);
    EXPECT_FLOAT_EQ(s, c.lineS);
    EXPECT_FLOAT_EQ(K5WCollision__PointRayDistSq(&c.point, &o, &d, &s), c.ray);
    EXPECT_FLOAT_EQ(s, c.rayS);
    EXPECT_FLOAT_EQ(K5WCollision__PointSegmentDistSq(&c.point, &o, &d, &s), c.segment);
    EXPECT_FLOAT_EQ(s, c.segmentS);
  }

  struct SphereCase {
    const char* what;
    K5WVector sphere;  // radius in w
    int line, ray, segment;
  } spheres[] = {
      {"behind the origin, on the line", {-3, 0.5f, 0, 1}, 1, 0, 0},
      {"beyond the end, on the line", {3, 0.5f, 0, 1}, 1, 1, 0},
      {"holding the origin from behind", {-0.5f, 0.5f, 0, 1}, 1, 1, 1},
      {"touching the segment", {1, 1, 0, 1}, 1, 1, 1},
      {"clear of the line", {1, 1.5f, 0, 1}, 0, 0, 0},
  };
  for (const SphereCase& c : spheres) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(K5WCollision__SphereLine(&c.sphere, &o, &d), c.line);
    EXPECT_EQ(K5WCollision__SphereRay(&c.sphere, &o, &d), c.ray);
    EXPECT_EQ(K5WCollision__SphereSegment(&c.sphere, &o, &d), c.segment);
  }
  // a ray of radius 1: the two radii add up
  const K5WVector thick = {0, 0, 0, 1};
  const K5WVector behindNear = {-1.5f, 0, 0, 1}, behindFar = {-2.5f, 0, 0, 1}, aside = {5, 1.9f, 0, 1};
  EXPECT_EQ(K5WCollision__SphereThickRay(&behindNear, &thick, &d), 1);
  EXPECT_EQ(K5WCollision__SphereThickRay(&behindFar, &thick, &d), 0);
  EXPECT_EQ(K5WCollision__SphereThickLine(&behindFar, &thick, &d), 1);
  EXPECT_EQ(K5WCollision__SphereThickRay(&aside, &thick, &d), 1);
}

// Rays against the unit sphere at the origin: the entry and exit parameters and the code of what lies
// ahead of the ray's origin.
TEST(K5WCollision, RaySphere) {
  const K5WVector sphere = {0, 0, 0, 1};
  struct Case {
    const char* what;
    K5WVector o, d;
    int want;
    float t0, t1;
  } cases[] = {
      {"coming in", {-3, 0, 0, 0}, {1, 0, 0, 0}, 0x111, 2, 4},
      {"from the centre", {0, 0, 0, 0}, {2, 0, 0, 0}, 0x110, -0.5f, 0.5f},
      {"from the surface, leaving", {1, 0, 0, 0}, {1, 0, 0, 0}, 0x110, -2, 0},
      {"leaving it behind", {3, 0, 0, 0}, {1, 0, 0, 0}, 0, -4, -2},
      {"grazing", {-3, 1, 0, 0}, {1, 0, 0, 0}, 0x111, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float t0 = -99, t1 = -99;
    EXPECT_EQ(K5WCollision__RaySphere(&c.o, &c.d, &sphere, &t0, &t1), c.want);
    EXPECT_FLOAT_EQ(t0, c.t0);
    EXPECT_FLOAT_EQ(t1, c.t1);
  }
  float t0 = -99, t1 = -99;
  const K5WVector o = {-3, 2, 0, 0}, d = {1, 0, 0, 0};
  EXPECT_EQ(K5WCollision__RaySphere(&o, &d, &sphere, &t0, &t1), 0);  // passes by
  // a moving sphere of radius 0.5: the target grows by it
  const K5WVector mover = {-3, 1.2f, 0, 0.5f}, head = {-3, 0, 0, 0.5f};
  EXPECT_EQ(K5WCollision__SweptSphereSphereRay(&mover, &d, &sphere, &t0, &t1), 0x111);
  EXPECT_EQ(K5WCollision__SweptSphereSphereRay(&head, &d, &sphere, &t0, &t1), 0x111);
  EXPECT_FLOAT_EQ(t0, 1.5f);
  EXPECT_FLOAT_EQ(t1, 4.5f);
  const K5WVector past = {3, 0, 0, 0.5f};
  EXPECT_EQ(K5WCollision__SweptSphereSphereRay(&past, &d, &sphere, &t0, &t1), 0);
}

TEST(K5WCollision, RelocationAndRefusedFiles) {
  std::vector<uint8_t> good = Build(kFloors);
  ConsoleFile f(good);
  auto* c = f.as<K5WCollision>();
  ASSERT_EQ(K5WCollision__Relocate(c, f.size()), 0);
  EXPECT_EQ(c->parts.get()[0].meshes.get()[0].extra.raw(), 0u);  // -1 became none
  EXPECT_EQ(K5WCollision__Relocate(c, f.size()), 0);
  std::vector<uint8_t> once = f.copy();
  ASSERT_EQ(K5WCollision__Unrelocate(c), 0);
  std::vector<uint8_t> back = f.copy();
  // everything but the -1 references (now 0) comes back
  uint32_t mesh0 = GetU32(good, GetU32(good, 24) + 8);
  EXPECT_EQ(GetU32(back, mesh0 + 36), 0u);
  PutU32(back, mesh0 + 36, 0xFFFFFFFFu);
  PutU32(back, GetU32(good, 24) + 12 + 8, GetU32(good, GetU32(good, 24) + 12 + 8));
  uint32_t mesh1 = GetU32(good, GetU32(good, 24) + 12 + 8);
  PutU32(back, mesh1 + 36, 0xFFFFFFFFu);
  EXPECT_EQ(back, good);

  uint32_t size = static_cast<uint32_t>(good.size());
  uint32_t parts = GetU32(good, 24);
  uint32_t root = GetU32(good, mesh0 + 40);
  struct Case {
    const char* what;
    uint32_t at;
    uint32_t value;
  } cases[] = {
      {"magic", 0, 0x4B354B5Au},
      {"part table outside", 24, size - 8},
      {"part count past the end", 20, 0x00020000u | 0xFFFFu},
      {"mesh array outside", parts + 8, size},
      {"vertices outside", mesh0 + 44, 0x7FFFFFF0u},
      {"box children outside", root + 8, size + 12},
      {"box tree loops", root + 8, root},
      {"group names outside", 28, size},
      // relocation would change what the check read, or relocate a word twice
      {"group names over a mesh's references", 28, mesh0 + 36},
      {"a part name over the part table's references", parts, parts + 8},
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> bad = good;
    PutU32(bad, k.at, k.value);
    ConsoleFile g(bad);
    EXPECT_EQ(K5WCollision__Relocate(g.as<K5WCollision>(), g.size()), 3) << k.what;
    EXPECT_EQ(g.copy(), bad) << k.what;
  }
  // a triangle index beyond the vertices
  std::vector<uint8_t> bad = good;
  uint32_t node = root;
  while (!(bad[node + 1] & 0x80)) node = GetU32(bad, node + 8);
  uint32_t tri = GetU32(bad, node + 8);
  bad[tri] = 0xFF;
  bad[tri + 1] = 0xFF;
  ConsoleFile g(bad);
  EXPECT_EQ(K5WCollision__Relocate(g.as<K5WCollision>(), g.size()), 3);
  // a leaf's triangles over the part table: their indices would change with relocation
  std::vector<uint8_t> over = good;
  PutU32(over, node + 8, parts);
  over[node] = 1;
  over[node + 1] = 0x80;
  ConsoleFile h(over);
  EXPECT_EQ(K5WCollision__Relocate(h.as<K5WCollision>(), h.size()), 3);
  EXPECT_EQ(h.copy(), over);
  (void)once;
}

}  // namespace
