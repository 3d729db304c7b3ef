#include "game/state/wemBonusJigsaw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "StateTestUtil.h"

namespace {

TEST(wemBonusJigsaw, ResetRecord) {
  kmwemResetBonusJigsaw();
  int32_t size = 0;
  const uint8_t* record = (const uint8_t*)kmwemGetSaveBonusJigsaw(&size);
  ASSERT_EQ(size, 71852);
  EXPECT_EQ(ReadI32(record, 0), -1);
  EXPECT_EQ(ReadI32(record, 4), 512);
  EXPECT_EQ(ReadI32(record, 8), 512);
  EXPECT_EQ(std::memcmp(record + 12, "bjkm", 5), 0);
  EXPECT_EQ(std::memcmp(record + 76, "bjkm", 5), 0);
  for (int32_t i = 144; i < size; i++) ASSERT_EQ(record[i], 0) << i;
}

TEST(wemBonusJigsaw, BlockRoundTripsAndCopies) {
  std::vector<uint8_t> file(71852);
  for (size_t i = 0; i < file.size(); i++) file[i] = (uint8_t)(i * 13 + 1);
  std::vector<uint8_t> stored(1 + file.size());  // at an odd address, as blocks lie in the file
  std::memcpy(stored.data() + 1, file.data(), file.size());
  kmwemSetSaveBonusJigsaw(stored.data() + 1, 71852);
  int32_t size = 0;
  EXPECT_EQ(std::memcmp(kmwemGetSaveBonusJigsaw(&size), file.data(), file.size()), 0);
  std::vector<uint8_t> out(71852);
  kmwemCopyBonusJigsaw(out.data());
  EXPECT_EQ(out, file);
  out[200] ^= 0xff;
  kmwemLoadBonusJigsaw(out.data());
  EXPECT_EQ(std::memcmp(kmwemGetSaveBonusJigsaw(&size), out.data(), out.size()), 0);
}

TEST(wemBonusJigsawDeathTest, ABlockOfAnotherSizeEndsTheProgram) {
  std::vector<uint8_t> file(71851);
  EXPECT_EXIT(kmwemSetSaveBonusJigsaw(file.data(), 71851), testing::ExitedWithCode(1), "");
}

}  // namespace
