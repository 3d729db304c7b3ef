// A disc image made for a test, its file table installed in the framework, memory sections built and
// the disc I/O module started on virtual time.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "common/TempFiles.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoUmd.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformDisc.h"
#include "platform/PlatformLog.h"
#include "tools/ctarc/CtWriter.h"
#include "tools/discbuild/DiscWriter.h"

inline std::vector<uint8_t> TestBytes(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; i++) v[i] = uint8_t(seed + i * 13);
  return v;
}

// Builds a 1 MB work section and `count` memory sections of `bytes` each, the last of `lastBytes` when
// that is given (the sections there were must have gone back first).
inline void BuildTestMemSections(int32_t count, int32_t bytes, int32_t lastBytes = 0) {
  GxoSetMemSectionNum(GXO_MEM_WORK, 1);
  GxoSetMemSectionSize(GXO_MEM_WORK, 0, 1 << 20);
  GxoSetMemSectionNum(GXO_MEM_SECTION, count);
  for (int32_t i = 0; i < count; i++)
    GxoSetMemSectionSize(GXO_MEM_SECTION, i, i == count - 1 && lastBytes ? lastBytes : bytes);
  GxoBuildMemSections();
}

class GxoDiscFixture : public ::testing::Test {
 protected:
  // Files named from "disc0:/PSP_GAME/" ("USRDIR/data/a.bin").
  void MakeDisc(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    image_ = quj_test::TempPath(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".img");
    std::vector<DiscFile> in;
    for (const auto& f : files) in.push_back({"PSP_GAME/" + f.first, "", f.second});
    std::vector<DiscTableEntry> entries;
    std::string error;
    ASSERT_TRUE(DiscWriteImage(in, image_, 100000, &entries, &error)) << error;
    names_.clear();
    table_.clear();
    for (const DiscTableEntry& e : entries) {
      names_.push_back(e.name.substr(9));
      table_.push_back({names_.back().c_str(), e.sector, e.size});
    }
    GxoSetDiscFileTable(table_.data(), int(table_.size()));
    ASSERT_TRUE(PlatformDiscOpenImage(image_.c_str()));
  }
  void SetUp() override {
    PlatformClockUseVirtualTime(ScePspDateTime{2006, 5, 1, 12, 0, 0, 0});
    PlatformDiscReset();
    GxoSetMemSectionNum(GXO_MEM_WORK, 1);
    GxoSetMemSectionSize(GXO_MEM_WORK, 0, 1 << 20);
    GxoSetMemSectionNum(GXO_MEM_SECTION, 2);
    GxoSetMemSectionSize(GXO_MEM_SECTION, 0, 2 << 20);
    GxoSetMemSectionSize(GXO_MEM_SECTION, 1, 1 << 20);
    GxoBuildMemSections();
    GxoResetCTLIST();
  }
  // Starts the disc reader; a reader a test started before stops first, as only one may run (its watch
  // thread would go on waiting beside the new one's and, ending late, delete the new one's event flag).
  void StartDisc() {
    if (started_) GxoUmdShutDown();
    GxoUmdStartUp();
    started_ = true;
  }
  void TearDown() override {
    if (started_) GxoUmdShutDown();
    GxoSetDiscFileTable(nullptr, 0);
    GxoReleaseMemSections();
    PlatformSetLogEnabled(false);
    PlatformDiscReset();
    if (!image_.empty()) std::filesystem::remove(image_);
  }
  std::string image_;
  std::list<std::string> names_;
  std::vector<GxoDiscFile> table_;
  bool started_ = false;
};

inline std::vector<uint8_t> CtArchive(const std::vector<ArchiveEntry>& entries, const char* magic = "CTS") {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(CtBuildArchive(magic, entries, 16, &out, &error)) << error;
  return out;
}
