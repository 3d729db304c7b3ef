// The kana-kanji conversion engine started as the framework starts it, over a small dictionary a test
// gives (readings and their candidates, UTF-8), with the default attached words. The engine keeps
// pointers into this record: it must live while the test converts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/Sjis.h"
#include "gxo/GxoWnn.h"
#include "platform/PlatformKanaKanji.h"
#include "tools/kkdic/KkDic.h"

namespace hobi_test {

struct KanaKanjiEngine {
  using Words = std::vector<std::pair<const char*, std::vector<const char*>>>;
  void Start(const Words& words) {
    std::vector<kkdic::Entry> entries;
    for (const auto& [reading, cands] : words) {
      kkdic::Entry e{quj_test::Sjis(reading), {}};
      for (const char* c : cands) e.candidates.push_back(quj_test::Sjis(c));
      entries.push_back(e);
    }
    std::string error;
    ASSERT_TRUE(kkdic::WriteStem(entries, &stem, &error)) << error;
    ASSERT_TRUE(kkdic::WriteAttached(kkdic::DefaultAttachedWords(), &attached, &error)) << error;
    kkInit(1);
    ASSERT_EQ(kkSetStemDictionary(stem.data(), uint32_t(stem.size()), freq, sizeof freq), 1);
    ASSERT_EQ(kkSetAttachedDictionary(attached.data(), uint32_t(attached.size())), 2);
    work.assign(kkGetWorkSize() + 16, 0);
    env.assign(kkGetEnvSize() + 16, 0);
    ASSERT_EQ(kkSetWork(Aligned(work), kkGetWorkSize()), 0);
    ASSERT_EQ(kkSetEnv(Aligned(env), kkGetEnvSize()), 0);
  }
  static void* Aligned(std::vector<uint8_t>& v) {
    return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(v.data()) + 15) & ~uintptr_t(15));
  }
  std::vector<uint8_t> stem, attached, work, env;
  uint8_t freq[kGxoWnnFreqSize] = {};
};

}  // namespace hobi_test
