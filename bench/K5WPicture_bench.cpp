// Picture decoding per format: bytes of file read per second into picture blocks.
#include <benchmark/benchmark.h>

#include "common/PictureSamples.h"
#include "k5w/K5WPicture.h"

namespace {

using picwrite::Layout;

// The case numbers must keep the order of kNames in BM_PictureLoad, which labels the runs by the
// same index. A kind above 6 ends in the default case, the run-length TGA.
std::vector<uint8_t> MakeFile(int kind) {
  picwrite::Picture indexed = samples::Pattern(512, 512, 200);
  picwrite::Picture direct = samples::Pattern(512, 512, 200, true);
  picwrite::GimOptions gim;
  picwrite::Tim2Options tim2;
  picwrite::BmpOptions bmp;
  picwrite::TgaOptions tga;
  switch (kind) {
    case 0: gim.layout = Layout::k8888; return samples::Gim({direct}, gim);
    case 1: gim.layout = Layout::kT8; return samples::Gim({indexed}, gim);
    case 2: tim2.layout = Layout::k8888; return samples::Tim2({direct}, tim2);
    case 3: tim2.layout = Layout::kT8; return samples::Tim2({indexed}, tim2);
    case 4: bmp.layout = Layout::kRgb24; return samples::Bmp(direct, bmp);
    case 5:
      bmp.layout = Layout::kT8;
      bmp.rle = true;
      return samples::Bmp(indexed, bmp);
    case 6: tga.layout = Layout::k8888; return samples::Tga(direct, tga);
    default:
      tga.layout = Layout::k8888;
      tga.rle = true;
      return samples::Tga(direct, tga);
  }
}

// The file is encoded once, before the timed loop, and one picture object takes every load, so
// creating and releasing the object stays out of the time.
void BM_PictureLoad(benchmark::State& state) {
  std::vector<uint8_t> file = MakeFile(int(state.range(0)));
  K5WPicture* p = K5WPicture__Create(nullptr);
  for (auto _ : state) {
    int ok = K5WPicture__Load(p, file.data(), int(file.size()), 0);
    benchmark::DoNotOptimize(ok);
  }
  K5WPicture__Release(p);
  // Counts encoded file bytes, not decoded pixels, so the rates of run-length files don't compare
  // directly with those of plain ones.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
  static const char* kNames[] = {"gim 8888", "gim t8",    "tim2 32-bit", "tim2 8-bit",
                                 "bmp 24",   "bmp 8 rle", "tga 32",      "tga 32 rle"};
  state.SetLabel(kNames[state.range(0)]);
}
// DenseRange includes both ends: eight runs, one for each entry of kNames.
BENCHMARK(BM_PictureLoad)->DenseRange(0, 7);

}  // namespace
