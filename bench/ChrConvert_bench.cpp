// Shift_JIS to UCS-2 with the browser's decoder and with glibc's iconv (CP932 and SHIFT_JIS) in one run,
// over 1 MB of page-like text (every JIS X 0208 character but NEC's row 13, which SHIFT_JIS lacks, in
// turn; one line of ASCII markup in four); the EUC-JP and UTF-8 decoders over the same text for scale.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdint>
#include <vector>

#include "browser/host/base/ChrConvert.h"

namespace {

// Times decoders on one shared text: PageUnits builds it, Encoded turns it into the wanted
// encoding, and Decode or IconvToUcs2 converts it back in the timed loop. Building, encoding and
// buffer allocation stay outside that loop. Rates count encoded input bytes, so encodings that
// spend different numbers of bytes per character are not directly comparable.
std::vector<uint16_t> PageUnits() {
  std::vector<uint16_t> units;
  const char* markup = "<p class=\"news\"><a href=\"/bottle/mail.php?id=42\">";
  int line = 0;
  while (units.size() < 512 * 1024) {
    for (int r = 0x21; r <= 0x7E && units.size() < 512 * 1024; ++r) {
      // 0x2D - 0x20 = 13, the row left out.
      if (r == 0x2D) continue;
      for (int c = 0x21; c <= 0x7E; ++c) {
        uint16_t u = chr_jisX0208ToUcs2(r * 256 + c);
        if (u != '?') units.push_back(u);
        // c runs from 33 to 126, so breaks fall at 40, 80 and 120: three lines a row.
        if (c % 40 == 0) {
          units.push_back('\n');
          if (++line % 4 == 0) {
            for (const char* m = markup; *m; ++m) units.push_back(static_cast<uint8_t>(*m));
          }
        }
      }
    }
  }
  return units;
}

std::vector<uint8_t> Encoded(int (*encode)(uint8_t*, const uint16_t*, int)) {
  // Built on the first call and kept, so every benchmark encodes the same characters.
  static const std::vector<uint16_t> units = PageUnits();
  // The call with a null output only supplies the size; the second one writes.
  std::vector<uint8_t> out(static_cast<size_t>(encode(nullptr, units.data(), static_cast<int>(units.size()))));
  encode(out.data(), units.data(), static_cast<int>(units.size()));
  return out;
}

void Decode(benchmark::State& state, int (*encode)(uint8_t*, const uint16_t*, int),
            int (*decode)(uint16_t*, const uint8_t*, int)) {
  const std::vector<uint8_t> in = Encoded(encode);
  // A character takes at least one byte in these encodings, so one unit per input byte is enough
  // room.
  std::vector<uint16_t> out(in.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(decode(out.data(), in.data(), static_cast<int>(in.size())));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
}

void BM_SjisToUcs2(benchmark::State& state) { Decode(state, chr_ucs2ToSjis, chr_sjisToUcs2); }
void BM_EucjpToUcs2(benchmark::State& state) { Decode(state, chr_ucs2ToEucjp, chr_eucjpToUcs2); }
void BM_Utf8ToUcs2(benchmark::State& state) { Decode(state, chr_ucs2ToUtf8, chr_utf8ToUcs2); }

void IconvToUcs2(benchmark::State& state, const char* from) {
  std::vector<uint8_t> in = Encoded(chr_ucs2ToSjis);
  std::vector<uint8_t> out(in.size() * 2);
  iconv_t cd = iconv_open("UCS-2LE", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    state.SkipWithError("iconv lacks the character set");
    return;
  }
  for (auto _ : state) {
    // Null buffers return the descriptor to its initial state, so no pass depends on the one
    // before.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* ip = reinterpret_cast<char*>(in.data());
    char* op = reinterpret_cast<char*>(out.data());
    // iconv advances the pointers and lowers both counts, so they are set afresh for each pass.
    size_t il = in.size(), ol = out.size();
    if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1)) state.SkipWithError("iconv refused the text");
    benchmark::ClobberMemory();
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
}

void BM_IconvCp932ToUcs2(benchmark::State& state) { IconvToUcs2(state, "CP932"); }
void BM_IconvShiftJisToUcs2(benchmark::State& state) { IconvToUcs2(state, "SHIFT_JIS"); }

BENCHMARK(BM_SjisToUcs2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IconvCp932ToUcs2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IconvShiftJisToUcs2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EucjpToUcs2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Utf8ToUcs2)->Unit(benchmark::kMicrosecond);

}  // namespace
