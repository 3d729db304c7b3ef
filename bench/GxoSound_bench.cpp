// The sound processor mixing 32 playing voices, and the music decoder decoding a piece like the sample
// disc's; "core_pct" is the share of one core that a second of audio costs (goals: 2 % for the mixer,
// 1 % for the decoder); Google Benchmark prints it with an "s" after it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/PlatformAtrac.h"
#include "platform/PlatformSas.h"
#include "tools/sound/SoundFiles.h"
#include "tools/sound/SoundSynth.h"

namespace {

constexpr int kGrain = 256;

void SetCorePercent(benchmark::State& state, double audioSeconds) {
  state.counters["core_pct"] =
      benchmark::Counter(audioSeconds / 100, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Mix32Voices(benchmark::State& state) {
  std::vector<int16_t> pcm(22050);
  for (size_t i = 0; i < pcm.size(); i++) pcm[i] = int16_t(9000 * std::sin(double(i) * 0.07));
  const std::vector<uint8_t> vag = VagEncode(pcm, 22050, true, "bench");
  sceSasInit(kGrain, kSasVoiceMax, kSasOutputStereo, 44100);
  for (int v = 0; v < kSasVoiceMax; v++) {
    sceSasSetVoice(v, vag.data() + 48, int(vag.size() - 48), 1);
    sceSasSetPitch(v, 2048 + v * 61);  // every voice at its own pitch
    sceSasSetADSR(v, 15, 0x40000000, 100, 100, 0x10000000);
    sceSasSetVolume(v, 2500, 1666, 1000, 1000);
    sceSasSetKeyOn(v);
  }
  int16_t out[2 * kGrain];
  int64_t grains = 0;
  for (auto _ : state) {
    sceSasCore(out);
    benchmark::DoNotOptimize(out);
    grains++;
  }
  if (sceSasGetEndFlag() != 0) state.SkipWithError("a voice stopped");
  SetCorePercent(state, double(grains) * kGrain / 44100);
  sceSasExit();
}
BENCHMARK(BM_Mix32Voices);

void BM_DecodeMusic(benchmark::State& state) {
  MusicPiece piece;
  piece.seconds = 8;
  const std::vector<int16_t> pcm = SynthMusic(piece);
  std::vector<uint8_t> data;
  std::string error;
  MusicEncode(pcm, 0.0f, 0, int64_t(pcm.size() / 2) - 1, &data, &error);
  const int id = sceAtracSetDataAndGetID(data.data(), uint32_t(data.size()));
  sceAtracSetLoopNum(id, -1);
  std::vector<int16_t> frame(2 * kAtracFrameSamples);
  int64_t samples = 0;
  for (auto _ : state) {
    int n = 0, finish = 0, remain = 0;
    sceAtracDecodeData(id, frame.data(), &n, &finish, &remain);
    samples += n;
  }
  SetCorePercent(state, double(samples) / 44100);
  sceAtracReleaseAtracID(id);
}
BENCHMARK(BM_DecodeMusic);

}  // namespace
