// Kana-kanji dictionaries from the disc: the input split into a stem and an attached-word dictionary
// (its first four bytes give the stem's length), handed to the engine as the framework does; when the
// stem dictionary is taken, fixed readings converted and every candidate of every segment read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/PlatformKanaKanji.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > (1u << 20)) return 0;
  const uint32_t stemSize = uint32_t(data[0] | data[1] << 8 | data[2] << 16 | uint32_t(data[3]) << 24) % (size - 3);
  // each dictionary in a buffer of its own, exactly its size
  std::vector<uint8_t> stem(data + 4, data + 4 + stemSize);
  std::vector<uint8_t> attached(data + 4 + stemSize, data + size);
  static uint8_t freq[8192];
  alignas(16) static uint8_t work[1 << 16];
  alignas(16) static uint8_t env[256];
  kkInit(1);
  const bool haveStem = kkSetStemDictionary(stem.data(), uint32_t(stem.size()), freq, sizeof freq) >= 0;
  kkSetAttachedDictionary(attached.data(), uint32_t(attached.size()));
  if (kkGetWorkSize() > sizeof work || kkGetEnvSize() > sizeof env) __builtin_trap();
  kkSetWork(work, kkGetWorkSize());
  kkSetEnv(env, kkGetEnvSize());
  if (haveStem) {
    static const char* const kReadings[] = {
        "\x82\xa9\x82\xf1\x82\xb6",                                                  // かんじ
        "\x82\xab\x82\xe5\x82\xa4\x82\xcd\x82\xa2\x82\xa2\x82\xc4\x82\xf1\x82\xab",  // きょうはいいてんき
        "A\x83\x7e\x82\xa0",
        "\x82\xa0",
    };
    for (const char* r : kReadings) {
      char buf[512];
      const int32_t n = kkConvert(r, buf, sizeof buf);
      for (int32_t s = 0; s < n; ++s) {
        const int32_t count = kkGetCandidate(s, -1, nullptr, 0);
        for (int32_t c = 0; c < count; ++c) kkGetCandidate(s, c, buf, sizeof buf);
        kkGetCandidates(s, buf, sizeof buf, 10);
        kkGetCandidates(s, buf, 7, 10);
      }
      kkEndConvert();
    }
  }
  kkReset();
  return 0;
}
