// The field effects on map 22 of the sample disc (run by hand, never in CI). BM_EffectUpdateFull times
// one update of the effects with the particle pool full: effects 0, 5, 7, 25 and 38 started on
// consecutive frames until all 256 particles are busy, then the pool is topped up the same way before
// each timed update, outside the timing (the counter "busy" is the particles alive before the last
// update). BM_EffectUpdateEmpty times the update with nothing running. BM_EffectStart times starting
// effect 0, 1, 5 or 34 on an empty pool (the effects are run to their end outside the timing). The
// console's frame is 33.3 ms: the full-pool update should stay under 2 % of it.
#include <benchmark/benchmark.h>

#include <string>

#include "game/events/bixEffect.h"
#include "game/field/qujField.h"
#include "game/field/qujPlayer.h"
#include "game/kmGame.h"
#include "game/state/wemGameData.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo3d/Gxo3DSprite.h"
#include "gxo/kmMain.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformClock.h"

namespace {

void StartOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  PlatformClockUseVirtualTime(ScePspDateTime{2006, 7, 15, 12, 0, 0, 0});
  PlatformHeapSetLimit(size_t(GxoGetHeapSizeKB()) * 1024);
  kmInstallGame();
  kmAppStartUp();
  kmwemSetSeason(1);
  qujChangeField(KM_MODE_FIELD, 22, 13, 9, -1, -1, -1, -1, 0.0f, 0);
  GxoSetMode(KM_MODE_FIELD);
  for (int i = 0; i < 40; i++) kmFrameLoopOnce();
}

void Drain() {
  for (int i = 0; i < 400 && (bixCountParticles() || bixCountModelEffects()); i++) bixEffectProc();
  bixEffectProc();
}

K5WVector PlayerPos() {
  K5WVector p{};
  qujPlayerGetPos(&p);
  return p;
}

// Starts the five effects of the full pool, one a frame in turn, until the pool is full.
void FeedPool(int* next) {
  constexpr int32_t kFeed[] = {0, 5, 7, 25, 38};
  const K5WVector at = PlayerPos();
  for (int i = 0; i < 16 && bixCountParticles() < kBixParticleMax; i++) {
    bixPlayEffect(kFeed[*next % 5], &at);
    *next += 1;
  }
}

void BM_EffectUpdateFull(benchmark::State& state) {
  StartOnce();
  Drain();
  int next = 0;
  for (int i = 0; i < 400 && bixCountParticles() < kBixParticleMax; i++) {
    FeedPool(&next);
    bixEffectProc();
  }
  int32_t busy = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FeedPool(&next);
    busy = bixCountParticles();
    state.ResumeTiming();
    bixEffectProc();
  }
  state.counters["busy"] = busy;
}
BENCHMARK(BM_EffectUpdateFull)->Unit(benchmark::kMicrosecond);

void BM_EffectUpdateEmpty(benchmark::State& state) {
  StartOnce();
  Drain();
  for (auto _ : state) bixEffectProc();
}
BENCHMARK(BM_EffectUpdateEmpty)->Unit(benchmark::kMicrosecond);

void BM_EffectStart(benchmark::State& state) {
  StartOnce();
  const int32_t effect = static_cast<int32_t>(state.range(0));
  const K5WVector at = PlayerPos();
  for (auto _ : state) {
    state.PauseTiming();
    Drain();
    state.ResumeTiming();
    bixPlayEffect(effect, &at);
  }
}
BENCHMARK(BM_EffectStart)->Arg(0)->Arg(1)->Arg(5)->Arg(34)->Unit(benchmark::kMicrosecond);

}  // namespace
