// The CT archive and texture archive writers: layouts the framework reads, and refused input.
#include <gtest/gtest.h>

#include <cstring>

#include "tools/ctarc/CtWriter.h"
#include "tools/gma/GmaWriter.h"

namespace {

// Reads a little-endian number. The top byte is widened to unsigned first, because as a plain int
// a value of 128 or more shifted by 24 would run into the sign bit.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}

std::vector<ArchiveEntry> Entries(int n, size_t size) {
  std::vector<ArchiveEntry> v;
  // Entry i is filled with i + 1, so a byte read back tells which entry it came from, and none
  // looks like zero padding.
  for (int i = 0; i < n; i++) v.push_back({std::to_string(i) + ".bin", std::vector<uint8_t>(size, uint8_t(i + 1))});
  return v;
}

TEST(CtWriter, DataAreaFollowsTheHeaderAtTheNextMultipleOf2048) {
  // The header takes 8 + 44 * count bytes. 46 entries need 2032 and fit in 2048, while 47 need
  // 2076 and push the data to 4096. 92 need 4056, and 93 need 4100 and move it to 6144.
  const struct {
    int count;
    uint32_t area;
  } cases[] = {{0, 2048}, {1, 2048}, {46, 2048}, {47, 4096}, {92, 4096}, {93, 6144}};
  for (const auto& c : cases) {
    std::vector<uint8_t> out;
    std::string error;
    ASSERT_TRUE(CtBuildArchive("CTS", Entries(c.count, 5), 16, &out, &error)) << error;
    EXPECT_EQ(CtDataAreaOffset(c.count), c.area) << c.count;
    EXPECT_EQ(Get32(out, 4), uint32_t(c.count));
    if (c.count > 0) {
      // the last entry's bytes sit at data area + its offset
      const size_t e = 8 + 44 * size_t(c.count - 1);
      EXPECT_EQ(Get32(out, e + 12), 5u);
      EXPECT_EQ(out[c.area + Get32(out, e + 4)], uint8_t(c.count));
    }
  }
}

TEST(CtWriter, EntriesAreAlignedAndNamed) {
  // 3 and 70 bytes are no multiple of either alignment, so the entry after each needs padding. The
  // empty one must still get an entry with its name.
  std::vector<ArchiveEntry> in = {{"a.k5r", {1, 2, 3}}, {"font1.gim", std::vector<uint8_t>(70, 9)}, {"c", {}}};
  for (uint32_t align : {16u, 64u}) {
    std::vector<uint8_t> out;
    std::string error;
    ASSERT_TRUE(CtBuildArchive("CTA", in, align, &out, &error)) << error;
    // Four bytes are compared, so the NUL after the three letters is checked too.
    EXPECT_EQ(memcmp(out.data(), "CTA", 4), 0);
    for (size_t i = 0; i < in.size(); i++) {
      const size_t e = 8 + 44 * i;
      EXPECT_EQ(Get32(out, e + 4) % align, 0u);
      EXPECT_EQ(Get32(out, e + 12), in[i].bytes.size());
      EXPECT_STREQ(reinterpret_cast<const char*>(&out[e + 16]), in[i].name.c_str());
      // 2048 is right here because three entries make a header of only 140 bytes.
      EXPECT_TRUE(std::equal(in[i].bytes.begin(), in[i].bytes.end(), out.begin() + 2048 + Get32(out, e + 4)));
    }
  }
}

TEST(CtWriter, RefusesBadInput) {
  // An alignment of 8 is refused though 16 is accepted, and 48 is refused although it is a
  // multiple of 16. 28 characters would fill the name field and leave no room for its NUL.
  const struct {
    const char* magic;
    uint32_t align;
    std::vector<ArchiveEntry> entries;
    const char* message;
  } cases[] = {
      {"CTX", 64, {}, "unknown archive kind"},
      {"CTS", 8, {}, "alignment"},
      {"CTS", 48, {}, "alignment"},
      {"CTS", 64, {{std::string(28, 'n'), {}}}, "name too long"},
      {"CTD", 64, {{"", {}}}, "empty name"},
      {"CTS", 64, {{"a.bin", {1}}, {"a.bin", {2}}}, "duplicate name: a.bin"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(CtBuildArchive(c.magic, c.entries, c.align, &out, &error)) << c.message;
    // A fragment is enough, so the message may say more than the table does.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // 27 characters is the longest name that keeps its NUL
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(CtBuildArchive("CTS", {{std::string(27, 'n'), {}}}, 64, &out, &error)) << error;
}

TEST(GmaWriter, EntriesHoldSizeAndWordOffset) {
  std::vector<ArchiveEntry> in = {{"kusa.gim", std::vector<uint8_t>(33, 7)}, {"sky.gim", {1, 2}}};
  std::vector<uint8_t> out;
  std::string error;
  ASSERT_TRUE(GmaBuildArchive(in, &out, &error)) << error;
  EXPECT_EQ(Get32(out, 0), 2u);
  for (size_t i = 0; i < in.size(); i++) {
    const size_t h = 4 + 28 * i;
    // The offset is stored in units of four bytes and counts from the start of the file, unlike
    // the CT offsets, which count from the data area.
    const uint32_t at = Get32(out, h + 8) * 4;
    EXPECT_EQ(at % 16, 0u);
    // The header ends at 4 + 28 * 2 = 60, so no data may begin before that; with 16-byte alignment
    // the earliest place is 64.
    EXPECT_GE(at, 4u + 28 * 2);
    EXPECT_EQ(Get32(out, h + 4), in[i].bytes.size());
    EXPECT_STREQ(reinterpret_cast<const char*>(&out[h + 12]), in[i].name.c_str());
    EXPECT_TRUE(std::equal(in[i].bytes.begin(), in[i].bytes.end(), out.begin() + at));
  }
  // The output still holds the first archive, so a count of 0 also shows that old contents are
  // replaced and not added to.
  ASSERT_TRUE(GmaBuildArchive({}, &out, &error));
  EXPECT_EQ(Get32(out, 0), 0u);
}

TEST(GmaWriter, RefusesBadInput) {
  // The name field is the last 16 bytes of a 28-byte entry. The first name has exactly 16
  // characters and leaves no room for a NUL.
  const struct {
    std::vector<ArchiveEntry> entries;
    const char* message;
  } cases[] = {
      {{{"sixteen_chars.gi", {}}}, "name too long"},
      {{{"", {}}}, "empty name"},
      {{{"a.gim", {}}, {"a.gim", {}}}, "duplicate texture name"},
      {{{"a.gim", {}}, {"a.tm2", {}}}, "duplicate texture name"},  // both register as "a"
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(GmaBuildArchive(c.entries, &out, &error)) << c.message;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
