// Ground queries on a map of about 10,000 triangles: a vertical line query per group from the last
// group down to -1, as the 3D layer asks for the height under an object or a shadow corner.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "k5w/K5WCollisionQuery.h"
#include "platform/ConsoleHeap.h"
#include "tools/k5wwriter/K5WWriter.h"

namespace {

struct Ground {
  K5WCollision* file = nullptr;
  Ground() {
    k5wtool::CollisionDesc d;
    std::string error;
    std::vector<uint8_t> out;
    const char* text =
        "group floor\ngroup step\n"
        "part field\nmesh group floor\ngrid 0 0 1568 1568 0 70 6\n"
        "part steps\nmesh group step\nbox 700 0 700 860 20 860\nbox 200 0 300 260 10 400\n"
        "part walls\nmesh\nbox -20 0 -20 0 120 1588\nbox 1568 0 -20 1588 120 1588\n";
    if (!k5wtool::ParseCollisionText(text, ".", &d, &error) || !k5wtool::WriteCollision(d, &out, &error)) return;
    file = static_cast<K5WCollision*>(PlatformHeapAlloc(out.size(), 16));
    std::memcpy(file, out.data(), out.size());
    K5WCollision__Relocate(file, static_cast<uint32_t>(out.size()));
  }
};

int Highest(K5WCollisionQuery* q, int, const K5WCollisionTriangle*, const K5WVector*, const K5WVector*,
            const K5WVector* p) {
  float* best = static_cast<float*>(q->user);
  if (p->y > *best) *best = p->y;
  return 1;
}

void BM_GroundQuery(benchmark::State& state) {
  static Ground ground;
  K5WMatrix base;
  K5WMatrix__Identity(&base);
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> at(0.0f, 1568.0f);
  float best = 0;
  K5WCollisionQuery q = {};
  q.collision = ground.file;
  q.onTriangle = Highest;
  q.user = &best;
  for (auto _ : state) {
    K5WRay ray = {{at(rng), 500.0f, at(rng), 1.0f}, {0, -1, 0, 0}};
    best = -1e30f;
    for (int g = K5WCollision__GetGroupCount(ground.file) - 1; g >= -1; --g) {
      q.group = g;
      K5WCollision__QueryRay(&q, &ray, &base);
    }
    benchmark::DoNotOptimize(best);
  }
}
BENCHMARK(BM_GroundQuery);

}  // namespace
