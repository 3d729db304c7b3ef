// The crossword and trivia writers: what they write and the sources they refuse.
#include "tools/textdata/TextData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/Sjis.h"
#include "game/state/qujCrossword.h"

namespace {

// The chunk texts of a chunk file, in order.
std::vector<std::string> Chunks(const std::vector<uint8_t>& file) {
  // Each chunk is a four-byte little-endian size, the text and a zero byte. The size counts all
  // three, so an empty text has size 5 and "abc" has size 8, and adding it to the offset reaches
  // the next chunk.
  std::vector<std::string> texts;
  for (size_t at = 0; at + 4 <= file.size();) {
    // The top byte is widened to unsigned before the shift, since a set high bit would not fit a
    // signed int.
    const uint32_t size = file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t(file[at + 3]) << 24;
    EXPECT_GE(size, 5u);
    EXPECT_LE(at + size, file.size());
    EXPECT_EQ(file[at + size - 1], 0);
    texts.emplace_back((const char*)file.data() + at + 4);
    at += size;
  }
  return texts;
}

// A valid grid that the cases extend by appending statements. The full-width ０ marks a blocked
// cell, so the only words of two letters are アイ across and アウ down, both starting at the top left
// corner.
const std::string kGrid =
    "side 5\n"
    "row アイ０００\n"
    "row ウ００００\n"
    "row ０００００\n"
    "row ０００００\n"
    "row ０００００\n";

TEST(TextData, CrosswordLayout) {
  std::vector<uint8_t> bytes;
  std::string error;
  // The comment line ends in CR LF and the rest in LF, so both line endings are covered.
  ASSERT_TRUE(CrosswordFromText("# a comment\r\n" + kGrid + "cross 題\ncome 来た\nacross 0 0 アイ\ndown 0 0 アウ\n",
                                &bytes, &error))
      << error;
  ASSERT_EQ(bytes.size(), 9816u);
  qujCrossData cw;
  std::memcpy(&cw, bytes.data(), sizeof cw);
  EXPECT_EQ(cw.side, 5);
  EXPECT_EQ(std::string(cw.cross), quj_test::Sjis("題"));
  // Twelve bytes are six two-byte cells: the five of the first row, then ウ from the second. Rows
  // are therefore packed by the grid's side, with row 1, column 0 at cell 1 * 5 + 0 = 5.
  EXPECT_EQ(std::string(cw.answer[0], 12), quj_test::Sjis("アイ０００ウ"));
  EXPECT_EQ(cw.acrossNum, 1);
  EXPECT_EQ(cw.downNum, 1);
  EXPECT_EQ(std::string(cw.downText[0]), quj_test::Sjis("アウ"));
}

// A clue line gives the column before the row. That is why "across 1 0" counts as inside a word:
// it names イ, which follows ア in the top row, while row 1, column 0 would be ウ.
TEST(TextData, CrosswordSourcesRefused) {
  const std::string clue69(69, 'a'), clue70(70, 'a');
  const struct {
    const char* what;
    std::string source;
    bool ok;
  } cases[] = {
      {"no side", "row アイ０００\n", false},
      {"side 7", "side 7\n", false},
      {"side 13", "side 13\n", false},
      {"side 0", "side 0\n", false},
      {"too few rows", "side 5\nrow アイ０００\n", false},
      {"too many rows", kGrid + "row アイ０００\n", false},
      {"a half-width cell", "side 5\nrow aイ０００\n", false},
      {"a hiragana cell", "side 5\nrow あイ０００\n", false},
      {"a small kana cell", "side 5\nrow ッイ０００\n", false},
      {"a short row", "side 5\nrow ア\n", false},
      {"a clue outside the grid", kGrid + "across 5 0 x\n", false},
      {"a clue inside a word", kGrid + "across 1 0 x\n", false},
      {"a clue on a blocked cell", kGrid + "down 2 2 x\n", false},
      {"a clue with no numbers", kGrid + "down x y z\n", false},
      {"a 69-byte clue", kGrid + "across 0 0 " + clue69 + "\n", true},
      {"a 70-byte clue", kGrid + "across 0 0 " + clue70 + "\n", false},
      {"a title of 50 bytes", kGrid + "cross " + std::string(50, 't') + "\n", false},
      {"an unknown statement", kGrid + "hint x\n", false},
      {"a text without Shift-JIS", kGrid + "cross \xF0\x9F\x98\x80\n", false},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_EQ(CrosswordFromText(c.source, &bytes, &error), c.ok) << c.what << ": " << error;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.what;
    }
  }
  // 60 clues fit, 61 do not
  std::string sixty = kGrid;
  // The same clue repeated is accepted, so duplicates do not stop the source and only the count
  // decides the result.
  for (int i = 0; i < 60; i++) sixty += "across 0 0 c\n";
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(CrosswordFromText(sixty, &bytes, &error)) << error;
  EXPECT_FALSE(CrosswordFromText(sixty + "across 0 0 c\n", &bytes, &error));
}

TEST(TextData, TriviaChunks) {
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(TriviaFromText("# trivia\n0 0 はじめ\n2 10 にの十\n4 454 さいご\n", &file, &error)) << error;
  const std::vector<std::string> texts = Chunks(file);
  // The chunk index is type * 300 + number, so "2 10" lands at 610 and "4 454" at 1654, the last.
  // Type 4 has 455 numbers, which makes 4 * 300 + 455 = 1655 chunks, with an empty text wherever
  // the source gives none. Number 300 of type 0 has to be refused because it would fall on the
  // first chunk of type 1.
  ASSERT_EQ(texts.size(), 1655u);
  const struct {
    int32_t chunk;
    std::string text;
  } cases[] = {
      {0, quj_test::Sjis("はじめ")}, {1, ""}, {610, quj_test::Sjis("にの十")}, {1654, quj_test::Sjis("さいご")}};
  for (const auto& c : cases) EXPECT_EQ(texts[c.chunk], c.text) << c.chunk;
  const struct {
    const char* what;
    const char* source;
  } refused[] = {{"type 5", "5 0 x\n"},
                 {"number 300 of type 0", "0 300 x\n"},
                 {"number 455 of type 4", "4 455 x\n"},
                 {"twice", "1 1 a\n1 1 b\n"},
                 {"no number", "1 x\n"},
                 {"negative", "-1 0 x\n"}};
  for (const auto& r : refused) EXPECT_FALSE(TriviaFromText(r.source, &file, &error)) << r.what;
}

// A month of articles: a chunk for each of the 31 days, empty where no article is given; an article
// the paper could not show whole is refused.
TEST(TextData, NewspaperMonth) {
  std::vector<uint8_t> file;
  std::string error;
  // Days count from 1 and chunks from 0, so day 31 is read back from index 30. The article is the
  // whole rest of its line: the inner space, the percent sign and the <n> tag come through
  // unchanged.
  ASSERT_TRUE(NewspaperFromText("# news\n1 ついたち<n>晴れ\n31 みそか 100%\n", &file, &error)) << error;
  const std::vector<std::string> texts = Chunks(file);
  ASSERT_EQ(texts.size(), 31u);
  EXPECT_EQ(texts[0], quj_test::Sjis("ついたち<n>晴れ"));
  EXPECT_EQ(texts[1], "");
  EXPECT_EQ(texts[30], quj_test::Sjis("みそか 100%"));
  // 699 bytes is the longest article accepted; the refused case below adds one byte to this same
  // text to cross the limit.
  const std::string longest(699, 'a');
  EXPECT_TRUE(NewspaperFromText("2 " + longest + "\n", &file, &error)) << error;
  const struct {
    const char* what;
    std::string source;
  } refused[] = {{"day 0", "0 x\n"},
                 {"day 32", "32 x\n"},
                 {"twice", "3 a\n3 b\n"},
                 {"700 bytes", "4 " + longest + "b\n"},
                 {"no day", "x\n"}};
  for (const auto& r : refused) EXPECT_FALSE(NewspaperFromText(r.source, &file, &error)) << r.what;
}

}  // namespace
