// Building a frame's display list from N chunks of a sorted packet entry (the engine's part of every
// frame), and walking the finished list through the graphics engine's front end. Reports the list and
// frame-memory bytes of the frame.
#include <benchmark/benchmark.h>

#include "k5w/K5WContext.h"
#include "k5w/K5WGe.h"
#include "k5w/K5WRenderStage.h"
#include "platform/ConsoleHeap.h"
#include "platform/ge/GeExecutor.h"

namespace {

constexpr uint32_t kWorkSize = 8u << 20;

struct Frame {
  K5WContext ctx;
  uint8_t* work;
  uint8_t* vertices;

  Frame() {
    work = static_cast<uint8_t*>(PlatformHeapAlloc(kWorkSize, 128));
    vertices = static_cast<uint8_t*>(PlatformHeapAlloc(256, 16));
    K5WEngine__Init();
    K5WContext__Init(&ctx, work, kWorkSize, 2);
  }
  ~Frame() {
    PlatformHeapFree(work);
    PlatformHeapFree(vertices);
  }

  // One stage, one entry sorted by key, n chunks each drawing a sprite, in a scrambled key order.
  int Build(int n) {
    K5WContext__BeginFrame(&ctx);
    K5WRenderStage* stage = K5WContext__CreateRenderStage(&ctx, 1.0f);
    K5WPacketKey key;
    K5WPacketKey__Init(&key);
    key.priority = 1.0f;
    key.sortKind = 1;
    key.direction = 2;
    K5WRenderStage__SetPacketEntry(stage, K5WRenderStage__CreatePacketEntry(stage, &key));
    uint32_t seed = 12345;
    for (int i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      uint32_t* p = K5WRenderStage__BeginPacket(stage, static_cast<float>(seed >> 16));
      p = K5WGe__Draw(p, 6, 0x800100, 2, nullptr, vertices);
      K5WRenderStage__EndPacket(stage, p);
    }
    return K5WContext__EndFrame(&ctx);
  }
};

void Report(benchmark::State& state, Frame& f) {
  state.counters["list_bytes"] = static_cast<double>(f.ctx.listPos - f.ctx.slotStart);
  state.counters["frame_memory_bytes"] = static_cast<double>(f.ctx.slotEnd - f.ctx.frameTop);
  state.counters["slot_bytes"] = static_cast<double>(f.ctx.slotEnd - f.ctx.slotStart);
}

void BM_BuildFrameList(benchmark::State& state) {
  Frame f;
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(f.Build(n));
  Report(state, f);
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_ExecuteFrameList(benchmark::State& state) {
  Frame f;
  const int n = static_cast<int>(state.range(0));
  f.Build(n);
  GeState ge;
  GeRunOptions options;
  GeRunResult result;
  for (auto _ : state) {
    GeState__Reset(&ge);
    benchmark::DoNotOptimize(GeExecuteList(&ge, GeAddressOf(K5WContext__GetFrameList(&f.ctx)), options, &result));
  }
  Report(state, f);
  state.counters["words"] = result.words;
  state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_BuildFrameList)->Arg(16)->Arg(32)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ExecuteFrameList)->Arg(16)->Arg(32)->Arg(1000)->Arg(10000);

}  // namespace
