// Drawing N instances of a model of M nodes (each node a lit box) into one render stage and building
// the frame's display list: draws per second (items) and the list and frame-memory bytes of a frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/LitStage.h"
#include "common/ModelText.h"
#include "k5w/K5WBind.h"
#include "k5w/K5WCamera.h"
#include "k5w/K5WContext.h"
#include "k5w/K5WFog.h"
#include "k5w/K5WLight.h"
#include "k5w/K5WModel.h"
#include "k5w/K5WModelDraw.h"
#include "k5w/K5WRenderStage.h"
#include "platform/ConsoleHeap.h"

namespace {

constexpr uint32_t kWorkSize = 16u << 20;

struct Scene {
  K5WContext ctx;
  uint8_t* work = nullptr;
  std::unique_ptr<ConsoleFile> file;
  K5WModel* model = nullptr;

  // Lays the boxes out four to a row, 3 units apart, so node 5 stands at (3, 3, 0). Nodes whose
  // number divides by 3 get the sorted, blended glass and the others wood: 16 nodes make 6 glass
  // and 10 wood boxes, which puts both materials into each model of more than one node.
  explicit Scene(int nodes) {
    std::string text = "material wood lighting 1\nmaterial glass lighting 2 sort 1 blend 16\n";
    for (int i = 0; i < nodes; ++i) {
      text +=
          "node n" + std::to_string(i) + " - t " + std::to_string(i % 4 * 3) + " " + std::to_string(i / 4 * 3) + " 0\n";
      text += "mesh m" + std::to_string(i) + " n" + std::to_string(i) + " normal float colour\n";
      text += std::string("use ") + (i % 3 ? "wood" : "glass") + "\nbox -1 -1 -1 1 1 1\n";
    }
    std::string error;
    file = quj_test::ModelFromText(text, &error);
    if (!file) abort();
    model = file->as<K5WModel>();
    work = static_cast<uint8_t*>(PlatformHeapAlloc(kWorkSize, 128));
    K5WEngine__Init();
    K5WContext__Init(&ctx, work, kWorkSize, 2);
  }
  ~Scene() { PlatformHeapFree(work); }

  int Frame(int instances) {
    K5WContext__BeginFrame(&ctx);
    K5WRenderStage* stage = K5WCreateLitStage(&ctx);
    for (int i = 0; i < instances; ++i) {
      K5WMatrix world;
      K5WMatrix__Identity(&world);
      // Instances fill 16 columns and 8 rows, 20 units apart, then go 40 deeper every 128.
      // Instance 179 has column 3, row 3, layer 1, which gives (-100, -20, 340).
      world.m[3][0] = static_cast<float>(i % 16 * 20 - 160);
      world.m[3][1] = static_cast<float>(i / 16 % 8 * 20 - 80);
      world.m[3][2] = static_cast<float>(300 + i / 128 * 40);
      K5WModel__Draw(stage, model, nullptr, &world, nullptr);
    }
    return K5WContext__EndFrame(&ctx);
  }
};

void BM_DrawModels(benchmark::State& state) {
  const int instances = static_cast<int>(state.range(0)), nodes = static_cast<int>(state.range(1));
  Scene scene(nodes);
  for (auto _ : state) benchmark::DoNotOptimize(scene.Frame(instances));
  // Read after the loop, so these are the sizes of the last frame built; the same instances are
  // drawn in every iteration.
  state.counters["list_bytes"] = static_cast<double>(scene.ctx.listPos - scene.ctx.slotStart);
  state.counters["frame_memory_bytes"] = static_cast<double>(scene.ctx.slotEnd - scene.ctx.frameTop);
  // An instance counts as one draw whatever its node count: 180 instances of 64 nodes add 180 per
  // frame, not 11,520.
  state.counters["draws"] = benchmark::Counter(static_cast<double>(instances) * static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
}

// Each pair is the instance count, then the nodes per model.
BENCHMARK(BM_DrawModels)->Args({1, 1})->Args({50, 1})->Args({50, 16})->Args({180, 16})->Args({180, 64});

}  // namespace
