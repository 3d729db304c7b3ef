// Text code conversion: a character through the index against the same character found by searching
// the conversion table from its first pair (the console's way), both directions, and a whole text.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/SjisLinear.h"
#include "gxo/GxoSjis.h"
#include "gxo/GxoSjisTable.h"

namespace {

// Every 7th pair of the table: early, middle and late codes alike.
std::vector<GxoSjisPair> Sample() {
  std::vector<GxoSjisPair> v;
  for (int i = 0; i < kGxoSjisPairCount; i += 7) v.push_back(GxoSjisUcs2Table[i]);
  return v;
}

void BM_SjisToUcs2_Index(benchmark::State& state) {
  const auto codes = Sample();
  for (auto _ : state)
    for (const GxoSjisPair& p : codes) benchmark::DoNotOptimize(GxoSjisToUcs2(p.sjis));
  state.SetItemsProcessed(int64_t(state.iterations() * codes.size()));
}
BENCHMARK(BM_SjisToUcs2_Index);

void BM_SjisToUcs2_Linear(benchmark::State& state) {
  const auto codes = Sample();
  for (auto _ : state)
    for (const GxoSjisPair& p : codes) benchmark::DoNotOptimize(quj_test::LinearSjisToUcs2(p.sjis));
  state.SetItemsProcessed(int64_t(state.iterations() * codes.size()));
}
BENCHMARK(BM_SjisToUcs2_Linear);

void BM_Ucs2ToSjis_Index(benchmark::State& state) {
  const auto codes = Sample();
  for (auto _ : state)
    for (const GxoSjisPair& p : codes) benchmark::DoNotOptimize(GxoUcs2ToSjis(p.ucs2));
  state.SetItemsProcessed(int64_t(state.iterations() * codes.size()));
}
BENCHMARK(BM_Ucs2ToSjis_Index);

void BM_Ucs2ToSjis_Linear(benchmark::State& state) {
  const auto codes = Sample();
  for (auto _ : state)
    for (const GxoSjisPair& p : codes) benchmark::DoNotOptimize(quj_test::LinearUcs2ToSjis(p.ucs2));
  state.SetItemsProcessed(int64_t(state.iterations() * codes.size()));
}
BENCHMARK(BM_Ucs2ToSjis_Linear);

// A 255-byte message as the message dialog converts it: Shift-JIS -> UCS-2 -> UTF-8.
void BM_MessageText(benchmark::State& state) {
  std::vector<char> text;
  for (int i = 0; text.size() + 2 <= 255; i += 37) {
    const uint32_t c = GxoSjisUcs2Table[158 + i % 6879].sjis;  // the double-byte part of the table
    text.push_back(char(c >> 8));
    text.push_back(char(c));
  }
  text.push_back(0);
  uint16_t ucs2[256];
  char utf8[512];
  for (auto _ : state) {
    const int32_t n = GxoSjisToUcs2String(ucs2, text.data(), sizeof ucs2);
    benchmark::DoNotOptimize(GxoUcs2ToUtf8(utf8, ucs2, n, sizeof utf8));
  }
}
BENCHMARK(BM_MessageText);

}  // namespace
