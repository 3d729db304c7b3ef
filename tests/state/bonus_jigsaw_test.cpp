/*
 * Covers a 71852-byte save record that can be reset, filled from a block, copied out and loaded
 * back. The record belongs to the game state and outlasts a test, so each test first resets it or
 * overwrites it whole.
 */
#include "game/state/wemBonusJigsaw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "StateTestUtil.h"
#include "platform/PlatformLog.h"

namespace {

TEST(wemBonusJigsaw, ResetRecord) {
  kmwemResetBonusJigsaw();
  int32_t size = 0;
  const uint8_t* record = (const uint8_t*)kmwemGetSaveBonusJigsaw(&size);
  ASSERT_EQ(size, 71852);
  EXPECT_EQ(ReadI32(record, 0), -1);
  EXPECT_EQ(ReadI32(record, 4), 512);
  EXPECT_EQ(ReadI32(record, 8), 512);
  // Five compared bytes take in the terminator of the four-letter text.
  EXPECT_EQ(std::memcmp(record + 12, "bjkm", 5), 0);
  EXPECT_EQ(std::memcmp(record + 76, "bjkm", 5), 0);
  for (int32_t i = 144; i < size; i++) ASSERT_EQ(record[i], 0) << i;
}

TEST(wemBonusJigsaw, BlockRoundTripsAndCopies) {
  std::vector<uint8_t> file(71852);
  // As 13 is odd, this pattern repeats only after 256 bytes, so bytes moved by a smaller distance
  // would show.
  for (size_t i = 0; i < file.size(); i++) file[i] = (uint8_t)(i * 13 + 1);
  std::vector<uint8_t> stored(1 + file.size());  // at an odd address, as blocks lie in the file
  std::memcpy(stored.data() + 1, file.data(), file.size());
  kmwemSetSaveBonusJigsaw(stored.data() + 1, 71852);
  int32_t size = 0;
  EXPECT_EQ(std::memcmp(kmwemGetSaveBonusJigsaw(&size), file.data(), file.size()), 0);
  std::vector<uint8_t> out(71852);
  kmwemCopyBonusJigsaw(out.data());
  EXPECT_EQ(out, file);
  // With one byte changed, the last comparison holds only if the load really replaced the stored
  // record.
  out[200] ^= 0xff;
  kmwemLoadBonusJigsaw(out.data());
  EXPECT_EQ(std::memcmp(kmwemGetSaveBonusJigsaw(&size), out.data(), out.size()), 0);
}

// A block of another size is refused with the error line and leaves the record reset; the game goes
// on.
TEST(wemBonusJigsaw, ABlockOfAnotherSizeLeavesTheRecordReset) {
  std::vector<uint8_t> file(71852, 0x5A);
  // Filling the record with 0x5A first means the reset values read below must come from the
  // refused call.
  kmwemSetSaveBonusJigsaw(file.data(), 71852);
  PlatformSetLogEnabled(true);
  testing::internal::CaptureStderr();
  kmwemSetSaveBonusJigsaw(file.data(), 71851);
  const std::string log = testing::internal::GetCapturedStderr();
  PlatformSetLogEnabled(false);
  EXPECT_NE(log.find("[QUJ BJ] ERROR. AS_BONUSJIGSAW 71851 71852"), std::string::npos) << log;
  int32_t size = 0;
  const uint8_t* record = static_cast<const uint8_t*>(kmwemGetSaveBonusJigsaw(&size));
  EXPECT_EQ(ReadI32(record, 0), -1);
  EXPECT_EQ(std::memcmp(record + 12, "bjkm", 5), 0);
  EXPECT_EQ(record[200], 0);
}

}  // namespace
