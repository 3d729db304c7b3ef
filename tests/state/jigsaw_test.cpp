/*
 * Checks the jigsaw piece hunt with its save record, the trivia flags and texts, and the walk
 * through the size-prefixed chunks that hold those texts. The jigsaw tests work on one global
 * record, which they set up through its setters or through the pointer from kmvoraGetJigsawData.
 * For the trivia, a type and an entry number are turned into one chunk number, and ChunkFile
 * writes that number into each text so that the result tells which chunk was read. The last test
 * hands kmvoraGetTextChunk broken files directly.
 */
#include "game/state/voraJigsawData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "StateTestUtil.h"
#include "common/Sjis.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraShop.h"
#include "game/state/voraTextChunk.h"
#include "tools/textdata/TextData.h"

namespace {

TEST(voraJigsaw, HuntShufflesThePiecesAndHidesThemOnPieceMaps) {
  for (uint32_t seed : {1u, 2u, 77u, 12345u}) {
    std::srand(seed);
    // A piece count and a filled board cell are left behind on purpose, so that the hunt has
    // something to clear.
    kmvoraSetJigsawPieceNum(7);
    kmvoraSetJigsawBoard(4, 2, 1, 9);
    kmvoraStartJigsawHunt(4);
    EXPECT_EQ(kmvoraGetJigsawPieceNum(), 0);
    std::set<int32_t> order;
    for (int32_t n = 0; n < 20; n++) order.insert(kmvoraGetJigsawPieceNo(n));
    // Twenty different values whose smallest is 0 and largest is 19 can only be a permutation of 0
    // to 19.
    EXPECT_EQ(order.size(), 20u);
    EXPECT_EQ(*order.begin(), 0);
    EXPECT_EQ(*order.rbegin(), 19);
    for (int32_t c = 0; c < 6; c++)
      for (int32_t r = 0; r < 4; r++) EXPECT_EQ(kmvoraGetJigsawBoard(4, c, r), -1);
    for (int32_t i = 0; i < 20; i++) {
      int32_t map, x, z;
      kmvoraGetJigsawPiecePos(i, &map, &x, &z);
      EXPECT_EQ(x, -1);
      EXPECT_EQ(z, -1);
      // Entry 0 has the fixed map 27. The other entries are drawn, and must avoid that map as well
      // as belong to the class tested here.
      if (i == 0) {
        EXPECT_EQ(map, 27);
      } else {
        EXPECT_NE(map, 27) << i;
        EXPECT_TRUE(kmvoraIsMapClass5(map)) << map;
      }
    }
  }
}

TEST(voraJigsaw, IndexesOutsideTheirFieldsChangeNothing) {
  int32_t size;
  uint8_t* record = (uint8_t*)kmvoraGetJigsawData(&size);
  // This clears the live record, not a copy. Each rejected call below would store something other
  // than zero, so a single changed byte gives it away.
  std::memset(record, 0, size);
  kmvoraSetJigsawPieceNo(20, 5);
  kmvoraSetJigsawPieceNo(-1, 5);
  kmvoraSetJigsawPiecePos(20, 1, 2, 3);
  kmvoraSetJigsawBoard(25, 0, 0, 1);
  kmvoraSetJigsawBoard(0, 6, 0, 1);
  // Row 4 needs its own check: with six cells to a row it would be cell 24, which is the first
  // cell of board 1 and still inside the record.
  kmvoraSetJigsawBoard(0, 0, 4, 1);
  kmvoraSetBonusJigsawBoard(-1, 0, 1);
  kmvoraStartJigsawHunt(25);
  for (int32_t i = 0; i < size; i++) ASSERT_EQ(record[i], 0) << i;
  EXPECT_EQ(kmvoraGetJigsawPieceNo(20), -1);
  EXPECT_EQ(kmvoraGetJigsawBoard(0, 0, 4), -1);
  int32_t map, x, z;
  kmvoraGetJigsawPiecePos(-3, &map, &x, &z);
  EXPECT_EQ(map, 255);
  // board cells lie row by row, six to a row
  kmvoraSetJigsawBoard(24, 5, 3, 19);
  kmvoraSetBonusJigsawBoard(1, 2, 11);
  // This is the last cell of the last board: (24 * 4 + 3) * 6 + 5 = 599, at byte 264 + 2396 =
  // 2660. The bonus board follows directly at 2664.
  EXPECT_EQ(ReadI32(record, 264 + ((24 * 4 + 3) * 6 + 5) * 4), 19);
  EXPECT_EQ(ReadI32(record, 2664 + (2 * 6 + 1) * 4), 11);
}

TEST(voraJigsaw, StoredPieceCountOutOfRangeIsRefused) {
  // The count is a signed byte. Values from 0 to 20 are kept and others load as 0, not as the
  // nearest limit, so 21 does not become 20.
  const struct { int8_t stored, loaded; } cases[] = {{0, 0}, {20, 20}, {21, 0}, {-1, 0}, {127, 0}};
  for (const auto& c : cases) {
    UnalignedBlock block(nullptr, 0);
    block.bytes()[0] = (uint8_t)c.stored;
    kmvoraSetJigsawData(block.data(), 2760);
    EXPECT_EQ(kmvoraGetJigsawPieceNum(), c.loaded) << int(c.stored);
  }
}

TEST(voraUnchiku, CountsTheFlagsOfAType) {
  kmvoraClearEventFlagData();
  kmvoraSetUnchikuFlag(4, 0);
  kmvoraSetUnchikuFlag(4, 454);
  kmvoraSetEventFlagValue(QX_EVENT_FLAG_UNCHIKU4 + 100, 2);  // only 1 counts
  // Entry 299 of type 0 and entry 0 of type 1 lie on either side of the border between two types;
  // each may count only for its own.
  kmvoraSetUnchikuFlag(0, 299);
  kmvoraSetUnchikuFlag(1, 0);
  EXPECT_EQ(kmvoraGetUnchikuNum(4), 2);
  EXPECT_EQ(kmvoraGetUnchikuNum(0), 1);
  EXPECT_EQ(kmvoraGetUnchikuNum(1), 1);
  EXPECT_EQ(kmvoraGetUnchikuNum(5), 0);
  EXPECT_EQ(kmvoraGetUnchikuNum(-1), 0);
}

// A chunk file of `count` chunks whose texts are "t<n>".
std::vector<uint8_t> ChunkFile(int32_t count) {
  std::vector<uint8_t> file;
  for (int32_t n = 0; n < count; n++) {
    std::string text = "t";
    text += std::to_string(n);
    // The stored size covers its own four bytes, the text and the NUL, low byte first: "t0" gives
    // 4 + 2 + 1 = 7.
    const uint32_t size = uint32_t(4 + text.size() + 1);
    for (int k = 0; k < 4; k++) file.push_back(uint8_t(size >> (8 * k)));
    file.insert(file.end(), text.begin(), text.end());
    file.push_back(0);
  }
  return file;
}

TEST(voraUnchiku, TextOfAnEntryIsItsChunk) {
  const std::vector<uint8_t> file = ChunkFile(1655);
  // Types 0 to 3 have 300 entries each and type 4 has 455, 1655 in all. Type 2, entry 10 is chunk
  // 2 * 300 + 10 = 610. Entry 300 of type 0 must give an empty text and not run on into chunk 300,
  // which belongs to type 1.
  const struct {
    int32_t type, n;
    const char* text;
  } cases[] = {{0, 0, "t0"}, {2, 10, "t610"}, {3, 299, "t1199"}, {4, 454, "t1654"},
               {4, 455, ""}, {0, 300, ""},    {1, -1, ""}};
  for (const auto& c : cases)
    EXPECT_STREQ(kmvoraGetUnchikuTextSized(file.data(), uint32_t(file.size()), c.type, c.n), c.text)
        << c.type << " " << c.n;
  // A type outside 0 to 4 yields a fixed sample text without needing a file, as the call with a
  // null block shows.
  const std::string sample = kmvoraGetUnchikuTextSized(file.data(), uint32_t(file.size()), 5, 0);
  EXPECT_EQ(sample.rfind(quj_test::Sjis("サンプル：ゴシック建築"), 0), 0u);
  EXPECT_STREQ(kmvoraGetUnchikuTextSized(nullptr, 0, -1, 0), sample.c_str());
  // a file that ends early, and a block no load returned
  EXPECT_STREQ(kmvoraGetUnchikuTextSized(file.data(), uint32_t(file.size()), 4, 0), "t1200");
  // The first 100 bytes hold ten chunks of 7 bytes and three of 8, 94 in all, and then a cut one,
  // so the walk ends long before chunk 1200.
  EXPECT_STREQ(kmvoraGetUnchikuTextSized(file.data(), 100, 4, 0), "");
  EXPECT_STREQ(kmvoraGetUnchikuText(file.data(), 0, 0), "");
}

TEST(voraUnchiku, AWrittenTriviaFileReadsBack) {
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(TriviaFromText("1 5 月の話\n4 454 最後の話\n", &file, &error)) << error;
  const uint32_t size = uint32_t(file.size());
  EXPECT_EQ(std::string(kmvoraGetUnchikuTextSized(file.data(), size, 1, 5)), quj_test::Sjis("月の話"));
  EXPECT_EQ(std::string(kmvoraGetUnchikuTextSized(file.data(), size, 4, 454)), quj_test::Sjis("最後の話"));
  // Entries that the source text leaves out still get a chunk, with an empty text, so the
  // numbering of later entries holds.
  EXPECT_STREQ(kmvoraGetUnchikuTextSized(file.data(), size, 0, 0), "");
}

TEST(voraTextChunk, DamagedChunksAreNotFollowed) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int32_t n;
    const char* text;  // null: none
  };
  // A size must leave room for its own word and a NUL, and must end within the file. A size of
  // zero would keep the walk on the same chunk for ever. In the case without a NUL, size 6 ends
  // after 'b', so the zero behind it doesn't count as a terminator.
  const Case cases[] = {
      {"first", {6, 0, 0, 0, 'a', 0}, 0, "a"},
      {"unaligned second", {5, 0, 0, 0, 0, 7, 0, 0, 0, 'x', 'y', 0}, 1, "xy"},
      {"past the end", {6, 0, 0, 0, 'a', 0}, 1, nullptr},
      {"size zero", {0, 0, 0, 0, 'a', 0}, 0, nullptr},
      {"size four", {4, 0, 0, 0, 5, 0, 0, 0, 0}, 1, nullptr},
      {"size beyond the file", {7, 0, 0, 0, 'a', 0}, 0, nullptr},
      {"huge size", {0xff, 0xff, 0xff, 0xff, 'a', 0}, 0, nullptr},
      {"no NUL in its chunk", {6, 0, 0, 0, 'a', 'b', 0}, 0, nullptr},
      {"short size word", {6, 0, 0}, 0, nullptr},
      {"negative number", {6, 0, 0, 0, 'a', 0}, -1, nullptr},
  };
  for (const Case& c : cases) {
    // an exactly sized copy, so that the sanitizers see a read past it
    std::vector<uint8_t> file(c.file);
    const char* text = kmvoraGetTextChunk(file.data(), uint32_t(file.size()), c.n);
    if (c.text)
      EXPECT_STREQ(text, c.text) << c.what;
    else
      EXPECT_EQ(text, nullptr) << c.what;
  }
}

}  // namespace
