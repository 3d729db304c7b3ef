/*
 * Checks how GeVertexLayoutOf turns a packed vertex type word into byte offsets, sizes and counts,
 * first over a table of expected layouts, then with many fields set at once and with words it must
 * refuse.
 */
#include <gtest/gtest.h>

#include "platform/ge/GeVertex.h"

namespace {

// The examples of docs/VERTEX-LAYOUT.md and the engine's own 2D formats.
TEST(GeVertex, ComponentsAlignToTheirOwnSize) {
  struct Case {
    uint32_t type;
    int tex, colour, normal, pos;  // offsets, -1 when absent
    // The stride covers one morph copy and vertexBytes all of them: 0x0401E0 has two copies of 24
    // bytes, so 48.
    uint32_t stride, vertexBytes;
  } cases[] = {
      {0x000180, -1, -1, -1, 0, 12, 12}, {0x00011C, -1, 0, -1, 4, 12, 12},  {0x0001FF, 0, 8, 12, 24, 36, 36},
      {0x000115, 0, 2, -1, 4, 10, 10},   {0x0001B5, 0, 2, 4, 8, 20, 20},    {0x000122, 0, -1, 4, 8, 14, 14},
      {0x0401E0, -1, -1, 0, 12, 24, 48}, {0x0045E0, -1, -1, 4, 16, 28, 28}, {0x800100, -1, -1, -1, 0, 6, 6},
      {0x800102, 0, -1, -1, 4, 10, 10},  {0x80011C, -1, 0, -1, 4, 12, 12},  {0x80011E, 0, 4, -1, 8, 16, 16},
      {0x000183, 0, -1, -1, 8, 20, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.type);
    GeVertexLayout l;
    ASSERT_TRUE(GeVertexLayoutOf(c.type, &l));
    // The offset of an absent component is left unchecked.
    if (c.tex >= 0) {
      EXPECT_EQ(l.texOffset, c.tex);
    }
    if (c.colour >= 0) {
      EXPECT_EQ(l.colorOffset, c.colour);
    }
    if (c.normal >= 0) {
      EXPECT_EQ(l.normalOffset, c.normal);
    }
    EXPECT_EQ(l.posOffset, c.pos);
    EXPECT_EQ(l.stride, c.stride);
    EXPECT_EQ(l.vertexBytes, c.vertexBytes);
  }
}

TEST(GeVertex, DecodesCountsAndRefusesWhatCannotBeDrawn) {
  GeVertexLayout l;
  // Counts are stored less one, so the 7 at bit 18 reads back as 8 morphs.
  ASSERT_TRUE(GeVertexLayoutOf(0x0045E0 | 1u << 11 | 7u << 18 | 1u << 23, &l));
  EXPECT_EQ(l.weightFormat, 2);
  EXPECT_EQ(l.weightCount, 2);
  EXPECT_EQ(l.indexFormat, 1);
  EXPECT_EQ(l.morphCount, 8);
  EXPECT_EQ(l.through, 1);
  EXPECT_EQ(l.alignment, 4);

  EXPECT_FALSE(GeVertexLayoutOf(0x00001C, &l));             // no position
  // 0x000180 alone passes in the table above, so the added field causes the refusal.
  EXPECT_FALSE(GeVertexLayoutOf(0x000180 | 2u << 2, &l));   // colour format 2
  EXPECT_FALSE(GeVertexLayoutOf(0x000180 | 3u << 11, &l));  // index format 3
}

}  // namespace
