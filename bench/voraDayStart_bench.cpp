// The day start in one frame: 68 sky charts (4 for the fortune of the day, 40 for the ranking, 24 for
// the sign ranking), the 576-entry sort and the 12-entry sort. A frame lasts 33 ms.
#include <benchmark/benchmark.h>

#include "game/kmGame.h"
#include "game/state/kmAstro.h"
#include "game/state/voraDayStart.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"

namespace {

void BM_DayStart(benchmark::State& state) {
  kmInstallGame();
  const int32_t birthday[6] = {1980, 10, 24, 0, 0, 0};
  kmwemSetPlayerBirthday(birthday);
  kmwemSetPlayerHoroscope(7);
  kmwemSetPlayerZodiac(8);
  kmwemSetPlayerBlood(1);
  int32_t day = 0;
  for (auto _ : state) {
    *kmwemGetGameTime() = wemGameTime{2005, 6, 1 + day, 12, 0, 0, 0, 0};
    day = (day + 1) % 28;
    kmvoraInitDayStart();
  }
}
BENCHMARK(BM_DayStart)->Unit(benchmark::kMillisecond);

void BM_SkyChart(benchmark::State& state) {
  kmAstroChart chart;
  int32_t minute = 0;
  for (auto _ : state) {
    kmAstroPositions(2005, 6, 15, 12, minute++ % 60, &chart);
    benchmark::DoNotOptimize(chart);
  }
}
BENCHMARK(BM_SkyChart)->Unit(benchmark::kMicrosecond);

}  // namespace
