/*
 * Turns crosswords written as text into 9816-byte records, puts them on a test disc and reads them
 * back through a cache that has to survive failed reads. The tests without the disc hand records
 * and answer blocks to the setters for downloads and saves, checking that the side, the clue
 * counts and the texts stay within their limits. A refused crossword has to leave the stored one
 * as it was.
 */
#include "game/state/qujCrossword.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "StateTestUtil.h"
#include "common/Sjis.h"
#include "gxo/GxoDiscFixture.h"
#include "tools/textdata/TextData.h"

namespace {

using quj_test::Sjis;

// The character ０ fills cells without a letter. Clue positions count from 0, column first: down 2
// 3 begins at ニ in the fourth row and continues with ジ below it.
const char kSource[] =
    "side 5\n"
    "cross しまのクロスワード\n"
    "come 今週のクロスワードだよ\n"
    "row サクランボ\n"
    "row ツ０００ウ\n"
    "row マ０００シ\n"
    "row イ０ニ００\n"
    "row モミジ００\n"
    "across 0 0 赤い果物\n"
    "across 0 4 秋の葉\n"
    "down 0 0 秋のお芋\n"
    "down 4 0 かぶるもの\n"
    "down 2 3 七色の橋\n";

// Uses EXPECT because a gtest ASSERT cannot leave a function that returns a value; after a failed
// conversion the caller still gets whatever bytes there are.
std::vector<uint8_t> Written(const std::string& source) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(CrosswordFromText(source, &bytes, &error)) << error;
  return bytes;
}

class CrosswordFileTest : public GxoDiscFixture {
 protected:
  void SetUp() override {
    GxoDiscFixture::SetUp();
    std::vector<uint8_t> seven = Written(kSource);
    // A third across clue tells file 8 from file 7, which has two.
    std::vector<uint8_t> eight = Written(std::string(kSource) + "across 2 3 ふたつめ\n");
    // Stops short of the 9816 bytes a record needs, so reading number 9 fails.
    std::vector<uint8_t> shortFile(seven.begin(), seven.begin() + 9000);
    std::vector<uint8_t> damaged = seven;
    damaged[0] = 13;  // side 13
    std::vector<uint8_t> longer = seven;
    // Extra bytes behind a full record do no harm: number 11 still reads with its two across
    // clues.
    longer.resize(12000, 0xaa);
    MakeDisc({{"USRDIR/data/cwdat/7.bin", seven},
              {"USRDIR/data/cwdat/8.bin", eight},
              {"USRDIR/data/cwdat/9.bin", shortFile},
              {"USRDIR/data/cwdat/10.bin", damaged},
              {"USRDIR/data/cwdat/11.bin", longer}});
    StartDisc();
  }
};

std::string Text(const char* field) { return std::string(field); }

TEST_F(CrosswordFileTest, AWrittenFileReadsBackThroughTheCache) {
  static qujCrossData cw;
  std::memset(&cw, 0, sizeof cw);
  kmqujReadCrossData(&cw, 7);
  EXPECT_EQ(cw.side, 5);
  EXPECT_EQ(Text(cw.cross), Sjis("しまのクロスワード"));
  EXPECT_EQ(Text(cw.crossCome), Sjis("今週のクロスワードだよ"));
  // Cells are two bytes each with no terminator between them, so ten bytes from cell 0 give the
  // whole first row. A cell's index is row * side + column: 5 starts the second row and 20 the
  // fifth.
  EXPECT_EQ(std::string(cw.answer[0], 10), Sjis("サクランボ"));
  EXPECT_EQ(std::string(cw.answer[5], 2), Sjis("ツ"));
  EXPECT_EQ(std::string(cw.answer[6], 2), Sjis("０"));
  EXPECT_EQ(std::string(cw.answer[20], 6), Sjis("モミジ"));
  EXPECT_EQ(cw.acrossNum, 2);
  EXPECT_EQ(cw.downNum, 3);
  EXPECT_EQ(cw.acrossY[1], 4);
  EXPECT_EQ(cw.downX[2], 2);
  EXPECT_EQ(cw.downY[2], 3);
  EXPECT_EQ(Text(cw.downText[2]), Sjis("七色の橋"));

  // The cache serves the same number, and keeps it across a failed read.
  const struct {
    int32_t n;
    int32_t across;  // across count read into a zeroed record; 0: left as it was
  } reads[] = {{7, 2}, {99, 0}, {7, 2}, {8, 3}, {9, 0}, {10, 0}, {8, 3}, {11, 2}};
  for (const auto& r : reads) {
    // Zeroing first makes a failed read show as 0: number 99 has no file, 9 is too short and 10
    // has side 13.
    std::memset(&cw, 0, sizeof cw);
    kmqujReadCrossData(&cw, r.n);
    EXPECT_EQ(cw.acrossNum, r.across) << r.n;
  }
  // a read of a cached number needs no disc: the file's bytes changed on the disc would not show
  PlatformDiscReset();
  std::memset(&cw, 0, sizeof cw);
  kmqujReadCrossData(&cw, 11);
  EXPECT_EQ(cw.acrossNum, 2);
}

TEST_F(CrosswordFileTest, FailedReadsKeepTheCache) {
  static qujCrossData cw;
  // This read has to come before the disc goes away, as it puts number 7 into the cache.
  kmqujReadCrossData(&cw, 7);
  PlatformDiscReset();  // every later load fails
  std::memset(&cw, 0, sizeof cw);
  kmqujReadCrossData(&cw, 99);
  EXPECT_EQ(cw.side, 0);
  kmqujReadCrossData(&cw, 7);
  EXPECT_EQ(cw.side, 5);
}

TEST(qujCrossword, NetStoreAndKmcwBlock) {
  static qujCrossData good, stored;
  std::vector<uint8_t> bytes = Written(kSource);
  std::memcpy(&good, bytes.data(), sizeof good);
  kmtezSetNetCrossWorldFlag(0);
  kmhobiSetNetCrossAnswerID(5);
  int32_t size = 0;
  // With the net crossword flag at 0, fetching the block for a save also changes the net answer id
  // from 5 to -2.
  kmqujGetSaveCW(&size);
  EXPECT_EQ(size, 9816);
  EXPECT_EQ(kmhobiGetNetCrossAnswerID(), -2);

  struct Case {
    const char* what;
    int32_t offset;  // a word of the record changed, -1 none
    int32_t value;
    int32_t size;
    int32_t result;
  };
  // The side may be 1 to 12 and a clue count at most 60. The words at 444 and 5128 are the across
  // and down counts, and the size must be exactly 9816.
  const Case cases[] = {
      {"a good crossword", -1, 0, 9816, 0}, {"one byte short", -1, 0, 9815, -1},
      {"one byte long", -1, 0, 9817, -1},   {"side 0", 0, 0, 9816, -1},
      {"side 13", 0, 13, 9816, -1},         {"side 12", 0, 12, 9816, 0},
      {"negative side", 0, -5, 9816, -1},   {"61 across clues", 444, 61, 9816, -1},
      {"60 down clues", 5128, 60, 9816, 0}, {"negative down count", 5128, -1, 9816, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> block(bytes);
    // The spare bytes keep the case that claims 9817 inside the buffer.
    block.resize(10000, 0);
    if (c.offset >= 0) std::memcpy(&block[c.offset], &c.value, 4);
    // a store of side 1, then the block at an odd address
    std::memset(&stored, 0, sizeof stored);
    // Side 1 passes the check and differs from the sides tried here, so it shows whether the
    // stored crossword was replaced.
    stored.side = 1;
    kmqujSetNetCrossData(&stored);
    kmtezSetNetCrossWorldFlag(0);
    UnalignedBlock at(block.data(), 10000);
    EXPECT_EQ(kmqujSetSaveCW(at.data(), c.size), c.result);
    EXPECT_EQ(kmtezGetNetCrossWorldFlag(), c.result == 0 ? 1 : 0);
    kmqujGetNetCrossData(&stored);
    EXPECT_EQ(stored.side, c.result == 0 ? ReadI32(block.data(), 0) : 1);
    // the downloaded crossword takes the same check
    std::memset(&stored, 0, sizeof stored);
    stored.side = 1;
    kmqujSetNetCrossData(&stored);
    kmqujSetNetCrossData((const qujCrossData*)at.data());
    kmqujGetNetCrossData(&stored);
    // This setter is given no size, so the two cases that fail only by their size are accepted
    // here and store side 5.
    EXPECT_EQ(stored.side, c.result == 0 || c.size != 9816 ? ReadI32(block.data(), 0) : 1);
  }
  // texts that fill their fields come back terminated
  std::memcpy(&stored, &good, sizeof good);
  std::memset(stored.cross, 'x', sizeof stored.cross);
  std::memset(stored.downText[59], 'y', sizeof stored.downText[59]);
  kmqujSetNetCrossData(&stored);
  kmqujGetNetCrossData(&stored);
  // The last byte of each field goes to the terminator, which leaves 49 and 69 characters.
  EXPECT_EQ(std::strlen(stored.cross), 49u);
  EXPECT_EQ(std::strlen(stored.downText[59]), 69u);
}

TEST(qujCrossword, Answers) {
  kmhobiClearCrossAnswer();
  hobiCrossAnswer a;
  kmhobiGetCrossAnswer(&a);
  // The 144 entries cover the largest grid, 12 by 12, and an empty cell holds ０ rather than an
  // empty string.
  for (int32_t i = 0; i < 144; i++) ASSERT_EQ(std::string(a.entry[i]), Sjis("０")) << i;
  for (uint8_t m : a.mark) ASSERT_EQ(m, 0);
  EXPECT_EQ(kmhobiGetCrossAnswerID(), -1);
  kmhobiSetCrossAnswerID(17);
  kmhobiSetNetCrossAnswerID(3);
  EXPECT_EQ(kmhobiGetCrossAnswerID(), 17);
  a.id = 40;
  a.mark[3] = 1;
  // Storing a whole answer takes its id along, while the id of the other answer stays 17.
  kmhobiSetNetCrossAnswer(&a);
  EXPECT_EQ(kmhobiGetNetCrossAnswerID(), 40);
  kmhobiClearNetCrossAnswer();
  EXPECT_EQ(kmhobiGetNetCrossAnswerID(), -1);
  EXPECT_EQ(kmhobiGetCrossAnswerID(), 17);
}

TEST(qujCrossword, AnswerBlocksRoundTripAndKeepEntriesTerminated) {
  const struct {
    void* (*get)(int32_t*);
    void (*set)(const void*, int32_t);
  } blocks[] = {{kmhobiGetSaveCrossAnswer, kmhobiSetSaveCrossAnswer},
                {kmhobiGetSaveNetCrossAnswer, kmhobiSetSaveNetCrossAnswer}};
  for (const auto& b : blocks) {
    kmhobiClearCrossAnswer();
    kmhobiClearNetCrossAnswer();
    int32_t size = 0;
    uint8_t* record = (uint8_t*)b.get(&size);
    ASSERT_EQ(size, 580);
    std::vector<uint8_t> saved(record, record + size);
    const int32_t id = 9;
    // The entries and marks fill the first 576 bytes and the id takes the last four. Cleared
    // answers have id -1, so 9 shows that the block's own id was loaded.
    std::memcpy(&saved[576], &id, 4);
    UnalignedBlock at(saved.data(), size);
    std::memset(record, 0, size);
    b.set(at.data(), size);
    EXPECT_EQ(std::memcmp(record, saved.data(), size), 0);
    EXPECT_EQ(ReadI32(record, 576), 9);
    // every entry's third byte is its terminator, whatever the block held
    std::vector<uint8_t> damaged(580, 'z');
    b.set(damaged.data(), 580);
    const hobiCrossAnswer* a = (const hobiCrossAnswer*)record;
    for (const auto& e : a->entry) ASSERT_EQ(e[2], 0);
    // a short block: its bytes, then zeros
    b.set(damaged.data(), 100);
    // Byte 99 is the last one given, and it is the first byte of entry 33.
    EXPECT_EQ(record[99], 'z');
    EXPECT_EQ(record[101], 0);
  }
}

}  // namespace
