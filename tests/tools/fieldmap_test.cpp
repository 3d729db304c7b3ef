// The field data writer: text grids into field%d.bin, putstat%d.bin and attr%d.bin, and the faults it
// names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/fieldmap/FieldMapWriter.h"

namespace {

int S16(const std::vector<uint8_t>& b, size_t at) { return int16_t(b[at] | b[at + 1] << 8); }

TEST(FieldMapText, GridsBecomeTheThreeFiles) {
  FieldMapFiles files;
  std::string error;
  ASSERT_TRUE(
      FieldMapFromText("place T 0 90 100 120\nfield\n..T # a tree at (2, 0)\n\nT\nputstat\n1a\n"
                       "attr\n.\n-9\n",
                       &files, &error))
      << error;
  ASSERT_EQ(files.field.size(), 16000u);
  ASSERT_EQ(files.putstat.size(), 3200u);
  ASSERT_EQ(files.attr.size(), 3200u);
  // record 40 x + z: u16 0, kind, rotation, scales; empty cells have kind -1
  const size_t tree = (2 * 40 + 0) * 10;
  EXPECT_EQ(S16(files.field, tree), 0);
  EXPECT_EQ(S16(files.field, tree + 2), 0);
  EXPECT_EQ(S16(files.field, tree + 4), 90);
  EXPECT_EQ(S16(files.field, tree + 6), 100);
  EXPECT_EQ(S16(files.field, tree + 8), 120);
  EXPECT_EQ(S16(files.field, (0 * 40 + 1) * 10 + 2), 0);  // the second grid line is z 1 (the blank line is skipped)
  EXPECT_EQ(S16(files.field, (1 * 40 + 0) * 10 + 2), -1);
  // value grids: cell (x, z) at row 25 - z, column x
  EXPECT_EQ(S16(files.putstat, (25 * 40 + 0) * 2), 1);
  EXPECT_EQ(S16(files.putstat, (25 * 40 + 1) * 2), 10);
  EXPECT_EQ(S16(files.attr, (24 * 40 + 0) * 2), -1);
  EXPECT_EQ(S16(files.attr, (24 * 40 + 1) * 2), 9);
  EXPECT_EQ(S16(files.attr, (26 * 40 + 0) * 2), 0);
  const struct {
    std::string text;
    const char* fault;
  } bad[] = {
      {"..T\n", "line 1: a grid line before field, putstat or attr"},
      {"field\nX\n", "line 2: no place line for 'X'"},
      {"place T 0 400 100 100\n", "line 1: place LETTER KIND ROTATION SCALEXZ SCALEY expected"},
      {"putstat\n?\n", "line 2: not a cell value: '?'"},
      {"field\n" + std::string(41, '.') + "\n", "line 2: more than 40 cells"},
  };
  for (const auto& b : bad) {
    EXPECT_FALSE(FieldMapFromText(b.text, &files, &error)) << b.text;
    EXPECT_EQ(error, b.fault);
  }
  std::string tall = "attr\n";
  for (int i = 0; i < 27; i++) tall += "1\n";
  EXPECT_FALSE(FieldMapFromText(tall, &files, &error));
  EXPECT_EQ(error, "line 28: attr has at most 26 lines");
}

}  // namespace
