// String drawing: glyph classes and advance, line breaks per drawer, the line-start rule, colour tags,
// the text block's limit and name tag, and the paced message text with its typing sound, page and
// scroll marks. Everything is checked on the glyph records the drawers hand to the font layer.
#include <gtest/gtest.h>

#include <string>

#include "HobiTestUtil.h"
#include "common/Sjis.h"
#include "game/hobi/hobiString.h"
#include "game/state/wemPlayer.h"

namespace {

using hobi_test::Capture;
using hobi_test::Glyphs;
using quj_test::Sjis;

class StringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hobiStringInit();
    GxoFontClearBuffer(0);
    GxoFontClearBuffer(1);
    GxoFontResetColor();
  }
  void TearDown() override {
    hobiMsgTextStop();
    GxoFontClearBuffer(0);
  }
};

TEST_F(StringTest, QuestionMarkAfterAFullWidthCharacterOrAtTheStartIsABlank) {
  struct Case {
    std::string text;
    std::vector<float> xs;
    std::vector<bool> blank, half;
  } cases[] = {
      {"?A", {10, 26}, {true, false}, {false, true}},  // 16-pixel blank, then A
      {"A?", {10, 18}, {false, false}, {true, true}},  // both half-width, 8 apart
      {Sjis("あ") + "?B", {10, 26, 42}, {false, true, false}, {false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GxoFontClearBuffer(0);
    hobiPrintf("%s", 10, 30, -1, c.text.c_str());
    auto g = Glyphs(0);
    ASSERT_EQ(g.size(), c.xs.size());
    for (size_t i = 0; i < g.size(); i++) {
      EXPECT_EQ(g[i].x, c.xs[i]) << i;
      EXPECT_EQ(g[i].blank, c.blank[i]) << i;
      EXPECT_EQ(g[i].half, c.half[i]) << i;
      EXPECT_EQ(g[i].h, 16.0f);
      EXPECT_EQ(g[i].w, c.half[i] ? 8.0f : 16.0f);
    }
  }
}

TEST_F(StringTest, LineBreaksDifferByDrawer) {
  // One-line printf drawers: "<n>" and byte 0x0A both break with the glyph height.
  for (const char* text : {"AB<n>CD", "AB\nCD"}) {
    SCOPED_TRACE(text);
    GxoFontClearBuffer(0);
    hobiPrintf("%s", 10, 30, -1, text);
    auto g = Glyphs(0);
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[2].x, 10.0f);
    EXPECT_EQ(g[2].y, 46.0f);
  }
  // One-line string drawer: every byte is a character.
  GxoFontClearBuffer(0);
  hobiDrawString("AB<n>C", 10, 30);
  auto line = Glyphs(0);
  ASSERT_EQ(line.size(), 6u);
  EXPECT_EQ(line[5].y, 30.0f);
  EXPECT_EQ(line[5].depth, -1.0f);
  // Count-wrapped drawer: 0x0A is a two-byte glyph, only "<n>" breaks (with the layout's gap).
  GxoFontClearBuffer(0);
  const hobiBox box = {16, 16, 10, 30, -2};
  const hobiTextColor colour = {{1, 1, 1, 1}, {0, 0, 0, 1}};
  const hobiTextLayout layout = {0, 0, 4, 20};
  hobiPrintfWrap(&box, &colour, &layout, "%s", "AB\nCD<n>E");
  auto wrap = Glyphs(0);
  ASSERT_EQ(wrap.size(), 5u);  // A, B, "\nC" as one full-width glyph, D; then E on the next line
  EXPECT_FALSE(wrap[2].half);
  EXPECT_EQ(wrap[3].x, 42.0f);
  EXPECT_EQ(wrap[3].y, 30.0f);
  EXPECT_EQ(wrap[4].x, 10.0f);
  EXPECT_EQ(wrap[4].y, 50.0f);  // 16 + gap 4
}

// Position of each glyph as (column in pixels from the left edge, line).
std::vector<std::pair<float, int>> Layout(float left, float top, float pitch) {
  std::vector<std::pair<float, int>> out;
  for (const auto& g : Glyphs(0)) out.push_back({g.x - left, int((g.y - top) / pitch + 0.5f)});
  return out;
}

TEST_F(StringTest, MarksThatMayNotBeginALineHangAtTheEndOfTheFullLine) {
  const hobiPos pos = {10, 30, -1};
  struct Case {
    const char* name;
    std::string text;
    int perLine;
    std::vector<std::pair<float, int>> want;
  } cases[] = {
      {"full stop hangs", Sjis("あいう。え"), 3, {{0, 0}, {16, 0}, {32, 0}, {48, 0}, {0, 1}}},
      {"no mark", Sjis("あいうえ"), 3, {{0, 0}, {16, 0}, {32, 0}, {0, 1}}},
      {"closing bracket hangs", Sjis("あいう」え"), 3, {{0, 0}, {16, 0}, {32, 0}, {48, 0}, {0, 1}}},
      {"middle dot breaks", Sjis("あいう・え"), 3, {{0, 0}, {16, 0}, {32, 0}, {0, 1}, {16, 1}}},
      {"half-width counts a half", "abcde", 2, {{0, 0}, {8, 0}, {16, 0}, {24, 0}, {0, 1}}},
      {"half-width comma hangs", "abcd,e", 2, {{0, 0}, {8, 0}, {16, 0}, {24, 0}, {32, 0}, {0, 1}}},
      {"half-width full stop breaks", "abcd.e", 2, {{0, 0}, {8, 0}, {16, 0}, {24, 0}, {0, 1}, {8, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GxoFontClearBuffer(0);
    hobiDrawTextWrap(&pos, c.perLine, c.text.c_str(), 8.0f);
    EXPECT_EQ(Layout(10, 30, 24), c.want);
  }
  // Counted by characters: a hanging full-width mark and the next line's start.
  GxoFontClearBuffer(0);
  hobiPrintfWrapXY(&pos, 3, "%s", 0.0f, Sjis("あいう！？え").c_str());
  EXPECT_EQ(Layout(10, 30, 16),
            (std::vector<std::pair<float, int>>{{0, 0}, {16, 0}, {32, 0}, {48, 0}, {64, 0}, {0, 1}}));
  GxoFontClearBuffer(0);
  hobiPrintfWrapXY(&pos, 2, "%s", 0.0f, "ab!cd");
  EXPECT_EQ(Layout(10, 30, 16), (std::vector<std::pair<float, int>>{{0, 0}, {8, 0}, {16, 0}, {0, 1}, {8, 1}}));
}

TEST_F(StringTest, ColourTagsSkipAFixedNumberOfBytes) {
  struct Case {
    const char* text;
    K5WColor colour;  // of the glyph "A" (the last glyph)
    size_t glyphs;    // glyphs drawn in all
  } cases[] = {
      {"<col.BLUE>A", {0, 0, 1, 1}, 1},
      {"<col.BLACK>A", {0, 0, 0, 1}, 1},
      {"<col.GREEN>A", {0, 1, 0, 1}, 1},
      {"<col.LIGHTBLUE>A", {0, 1, 1, 1}, 1},
      {"<col.PURPLE>A", {1, 0, 1, 1}, 1},
      {"<col.RED>A", {1, 0, 0, 1}, 1},   // three letters: the tag is consumed exactly
      {"<col.ROSE>A", {1, 0, 0, 1}, 2},  // four letters: its '>' is drawn
      {"<col.WHITE>A", {1, 1, 1, 1}, 1},
      {"<col.YELLOW>A", {1, 1, 0, 1}, 1},
      {"<col.BOX>A", {1, 1, 1, 1}, 3},         // 'B' with another third letter: two bytes skipped
      {"<col.QQ>A", {1, 1, 1, 1}, 4},          // unknown word: drawn as text
      {"<col.RED>B</col>A", {1, 1, 1, 1}, 2},  // the closing tag goes back to white
      {"<col.G", {1, 1, 1, 1}, 0},             // a cut tag ends with the text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GxoFontClearBuffer(0);
    hobiPrintfColorTag("%s", 10, 30, -1, c.text);
    auto g = Glyphs(0);
    ASSERT_EQ(g.size(), c.glyphs);
    if (g.empty()) continue;
    const K5WColor& got = g.back().colour;
    EXPECT_EQ(got.r, c.colour.r);
    EXPECT_EQ(got.g, c.colour.g);
    EXPECT_EQ(got.b, c.colour.b);
    EXPECT_EQ(got.a, c.colour.a);
  }
}

TEST_F(StringTest, TextBlocksAreCutAt399BytesWithAWarning) {
  const hobiPos pos = {0, 20, -1};
  const char* warning = "kmhobiDrawString_Comp() - string size over.";
  for (size_t length : {500u, 399u}) {
    SCOPED_TRACE(length);
    GxoFontClearBuffer(0);
    const std::string text(length, 'a');
    auto run = Capture([&] { hobiDrawTextWrap(&pos, 100, text.c_str(), 0); });
    EXPECT_EQ(Glyphs(0).size(), 399u);
    size_t warnings = 0;
    for (size_t at = run.log.find(warning); at != std::string::npos; at = run.log.find(warning, at + 1)) warnings++;
    EXPECT_EQ(warnings, length > 399 ? 1u : 0u);
  }
}

TEST_F(StringTest, NameTagInATextBlockIsThePlayersName) {
  kmwemSetPlayerName("Mio");
  const hobiPos pos = {0, 20, -1};
  hobiDrawTextWrap(&pos, 30, "<PN>!", 0);
  EXPECT_EQ(Glyphs(0).size(), 4u);  // M, i, o, !
  GxoFontClearBuffer(0);
  hobiDrawTextWrap(&pos, 30, "<PN", 0);
  EXPECT_EQ(Glyphs(0).size(), 3u);  // no closing '>': drawn as characters
}

// Runs the string task for a frame and returns how many glyphs the message shows.
size_t Frame() {
  hobiStringUpdate();
  return Glyphs(1).size();
}

TEST_F(StringTest, PacedTextRevealsOneOneThreeFiveWithTheTypingSoundInFrameThree) {
  hobiMsgTextStart(Sjis("あいうえお").c_str(), 48, 232);
  std::vector<size_t> shown;
  std::vector<std::vector<int>> sounds;
  for (int frame = 1; frame <= 5; frame++) {
    auto run = Capture([&] { shown.push_back(Frame()); });
    sounds.push_back(run.sounds);
    EXPECT_EQ(hobiMsgTextIsEnd(), frame == 5 ? 1 : 0) << frame;
  }
  EXPECT_EQ(shown, (std::vector<size_t>{1, 1, 3, 5, 5}));
  EXPECT_EQ(sounds, (std::vector<std::vector<int>>{{}, {}, {5}, {}, {}}));
  auto g = Glyphs(1);
  EXPECT_EQ(g[4].x, 48.0f + 64);
  EXPECT_EQ(g[4].y, 232.0f);
  EXPECT_EQ(g[4].depth, -19.0f);

  // A longer text: the typing sound on every fourth frame that follows a growth.
  hobiMsgTextStart(std::string(60, 'a').c_str(), 48, 232);
  std::vector<int> soundFrames;
  for (int frame = 1; frame <= 14; frame++) {
    if (!Capture([] { Frame(); }).sounds.empty()) soundFrames.push_back(frame);
  }
  // The sound counter keeps its phase between messages: three growth frames were counted above.
  EXPECT_EQ(soundFrames, (std::vector<int>{4, 8, 12}));
}

TEST_F(StringTest, PacedTextWaitsAtThePageMarkAndGoesOnAtTheSamePlace) {
  hobiMsgTextStart((Sjis("あい") + "<p>" + Sjis("うえ")).c_str(), 48, 232);
  int frames = 0;
  while (!hobiMsgTextIsPageWait() && frames < 20) Frame(), frames++;
  ASSERT_EQ(hobiMsgTextIsPageWait(), 1);
  EXPECT_EQ(Glyphs(1).size(), 2u);
  hobiMsgTextNextPage();
  EXPECT_EQ(hobiMsgTextIsPageWait(), 0);
  for (int i = 0; i < 10 && !hobiMsgTextIsEnd(); i++) Frame();
  ASSERT_EQ(hobiMsgTextIsEnd(), 1);
  auto g = Glyphs(1);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].x, 48.0f);
  EXPECT_EQ(g[0].y, 232.0f);
  EXPECT_EQ(hobiMsgTextGetPageNum(), 1);
}

TEST_F(StringTest, PacedTextScrollsUpTwelvePixelsAFrameForFourFrames) {
  hobiMsgTextStart("ab<n>cd<s>ef", 48, 232);
  for (int i = 0; i < 20 && !hobiMsgTextGetScrollReq(); i++) Frame();
  ASSERT_EQ(hobiMsgTextGetScrollReq(), 1);
  auto before = Glyphs(1);
  ASSERT_EQ(before.size(), 4u);
  EXPECT_EQ(before[2].y, 256.0f);  // the second line, 16 + 8 below
  hobiMsgTextStartScroll();
  for (int step = 1; step <= 3; step++) {
    Frame();
    auto g = Glyphs(1);
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0].y, 232.0f - 12 * step);
    EXPECT_EQ(hobiMsgTextIsScrolling(), 1);
  }
  Frame();  // the fourth step ends the scroll: the rest starts a new page at the top
  EXPECT_EQ(hobiMsgTextIsScrolling(), 0);
  EXPECT_EQ(hobiMsgTextGetScrollReq(), 0);
  for (int i = 0; i < 10 && !hobiMsgTextIsEnd(); i++) Frame();
  auto g = Glyphs(1);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].x, 48.0f);
  EXPECT_EQ(g[0].y, 232.0f);
}

TEST_F(StringTest, PacedTextColoursOnlyWhatFollowsATagAndDims) {
  hobiMsgTextStart("a<col.RED>b</col>c", 48, 232);
  hobiMsgTextSetDim(1);
  for (int i = 0; i < 10 && !hobiMsgTextIsEnd(); i++) Frame();
  auto g = Glyphs(1);
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[0].colour.g, 1.0f);
  EXPECT_EQ(g[1].colour.g, 0.0f);
  EXPECT_EQ(g[1].colour.r, 1.0f);
  EXPECT_EQ(g[2].colour.g, 1.0f);
  for (const auto& glyph : g) EXPECT_FLOAT_EQ(glyph.colour.a, 0.6f);
  EXPECT_EQ(g[1].x, 56.0f);
  EXPECT_EQ(g[2].x, 64.0f);
}

TEST_F(StringTest, PacedTextWithoutDisplayRunsUndrawnAndStopEmptiesIt) {
  hobiMsgTextStart("abc", 48, 232);
  hobiMsgTextSetDisp(0);
  for (int i = 0; i < 10 && !hobiMsgTextIsEnd(); i++) Frame();
  EXPECT_EQ(hobiMsgTextIsEnd(), 1);
  EXPECT_EQ(Glyphs(1).size(), 0u);
  hobiMsgTextStart("abc", 48, 232);
  for (int i = 0; i < 3; i++) Frame();
  EXPECT_GT(Glyphs(1).size(), 0u);
  hobiMsgTextStop();
  EXPECT_EQ(Glyphs(1).size(), 0u);
  EXPECT_EQ(hobiMsgTextIsActive(), 0);
}

TEST_F(StringTest, TextsAreNeverFormats) {
  // The paced message takes its text as it is.
  hobiMsgTextStart("%s%n%x", 48, 232);
  for (int i = 0; i < 10 && !hobiMsgTextIsEnd(); i++) Frame();
  EXPECT_EQ(Glyphs(1).size(), 6u);
  // A format argument is formatted once.
  hobiPrintf("%s", 10, 30, -1, "%d%%");
  EXPECT_EQ(Glyphs(0).size(), 4u);
}

TEST_F(StringTest, TheLayerPrintfDrawsLikePrintfOnItsOwnLayer) {
  hobiPrintf("%s", 10, 30, -1, "A<n>B");
  hobiPrintfLayer(5, "%s", 10, 30, -1, "A<n>B");
  const auto g = Glyphs(0);
  ASSERT_EQ(g.size(), 4u);
  for (int32_t i = 0; i < 2; i++) {
    EXPECT_EQ(g[2 + i].x, g[i].x);
    EXPECT_EQ(g[2 + i].y, g[i].y);
    EXPECT_EQ(g[2 + i].colour.r, 1.0f);
    EXPECT_EQ(GxoFontGetGlyph(0, i)->stage, 1);
    EXPECT_EQ(GxoFontGetGlyph(0, 2 + i)->stage, 5);
  }
}

TEST_F(StringTest, FormattedTextIsCutAt1024Bytes) {
  const std::string text(1500, 'x');
  const hobiPos pos = {0, 20, -1};
  hobiPrintfWrapXY(&pos, 2000, "%s", 0.0f, text.c_str());
  EXPECT_EQ(Glyphs(0).size(), 1024u);
}

TEST_F(StringTest, ReplaceStringReplacesEveryOccurrence) {
  char out[1024];
  hobiReplaceString("ab", "XYZ", "abcab", out);
  EXPECT_STREQ(out, "XYZcXYZ");
  hobiReplaceString("", "XYZ", "abc", out);
  EXPECT_STREQ(out, "abc");
  const std::string big(2000, 'a');
  hobiReplaceString("a", "bb", big.c_str(), out);
  EXPECT_EQ(std::strlen(out), 1023u);
}

}  // namespace
