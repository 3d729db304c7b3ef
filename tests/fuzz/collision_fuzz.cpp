// Map collision files ("K5W_K5C"): the check and relocation, the part and group getters, and every
// kind of query over the map with a few shapes: lines through it and a sphere that takes in all of it.
#include <initializer_list>

#include "FuzzInput.h"
#include "k5w/K5WCollision.h"
#include "k5w/K5WCollisionQuery.h"

namespace {

int OnTriangle(K5WCollisionQuery*, int, const K5WCollisionTriangle* t, const K5WVector* vertices, const K5WVector*,
               const K5WVector*) {
  // what a caller may read of a contact: the triangle's vertices
  volatile float sum = vertices[t->a].x + vertices[t->b].y + vertices[t->c].z;
  (void)sum;
  return 1;
}

int OnBox(K5WCollisionQuery*, const K5WCollisionNode*, const K5WVector*, const K5WVector*, int) { return 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  fuzz::ConsoleInput in(data, size);
  if (!in.ok()) return 0;
  auto* c = in.as<K5WCollision>();
  if (K5WCollision__Relocate(c, uint32_t(size)) != 0) return 0;
  for (int i = 0; i < K5WCollision__GetPartCount(c); i++) {
    const char* name = K5WCollision__GetPartName(c, i);
    if (name) K5WCollision__FindPart(c, name);
    K5WCollision__SetPartActive(c, i, K5WCollision__GetPartActive(c, i) | 1);
  }
  for (int i = 0; i < K5WCollision__GetGroupCount(c); i++) {
    const char* name = K5WCollision__GetGroupName(c, i);
    if (name) K5WCollision__FindGroup(c, name);
  }
  K5WCollision__SetFaceFlag(c, K5WCollision__GetFaceFlag(c));
  K5WCollisionQuery q{};
  q.collision = c;
  q.onTriangle = OnTriangle;
  q.onBox = OnBox;
  const K5WRay shapes[] = {
      {{3, 20, 6, 1}, {0, -1, 0, 0}},
      {{-20, -10, -20, 4}, {40, 30, 40, 0}},
      {{0, 0, 0, 1e6f}, {1, 1, 1, 0}},
  };
  using Query = int (*)(K5WCollisionQuery*, const K5WRay*, const K5WMatrix*);
  for (const K5WRay& shape : shapes) {
    for (int group : {-1, 0}) {
      q.group = group;
      q.allGroups = group == 0;
      for (Query query :
           {K5WCollision__QueryRay, K5WCollision__QueryRayForward, K5WCollision__QuerySegment,
            K5WCollision__QuerySphere, K5WCollision__QuerySweptSphereLine, K5WCollision__QuerySweptSphereRay,
            K5WCollision__QuerySweptSphere, K5WCollision__QuerySphereImpact, K5WCollision__QuerySphereImpactRay})
        query(&q, &shape, K5WMatrix__GetIdentity());
    }
  }
  K5WCollision__Unrelocate(c);
  return 0;
}
