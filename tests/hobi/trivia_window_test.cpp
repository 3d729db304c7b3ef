// The trivia window: single mode's titles and texts, the book of the four kinds with its cursor, the
// pages of a kind read from a trivia file on a test disc with their keys, a missing file, and the
// butterfly maxims and sight windows of the same module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HobiTestUtil.h"
#include "common/Sjis.h"
#include "common/TempFiles.h"
#include "game/hobi/hobi2D.h"
#include "game/menu/hobiMaximWin.h"
#include "game/menu/hobiSightWin.h"
#include "game/menu/hobiUnchikuWin.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraJigsawData.h"
#include "game/state/voraNewGame.h"
#include "gxo/GxoDiscFixture.h"
#include "gxo/GxoFile.h"
#include "tools/textdata/TextData.h"

namespace {

using hobi_test::Capture;
using quj_test::Sjis;

constexpr int32_t kPressNothing = 0;

// The window task over a test disc whose trivia file holds "kind-number" texts for a few entries.
class TriviaWindow : public GxoDiscFixture {
 protected:
  void SetUp() override {
    GxoDiscFixture::SetUp();
    // No file is on the disc until a test makes its own: the sample disc's table would send a read (the
    // sight's picture, once an earlier test started the texture table) to a disc that is not there.
    static const GxoDiscFile kNoFiles[1] = {};
    GxoSetDiscFileTable(kNoFiles, 0);
    GxoReleaseMemSections();
    BuildTestMemSections(9, 256 << 10);
    hobi_test::StartWindowTask();
    for (int32_t kind = 0; kind < 4; kind++)
      for (int32_t n = 0; n < 300; n++) kmvoraSetUnchikuFlagValue(kind, n, 0);
  }
  void TearDown() override {
    hobi_test::StopWindowTask();
    for (int32_t kind = 0; kind < 4; kind++)
      for (int32_t n = 0; n < 300; n++) kmvoraSetUnchikuFlagValue(kind, n, 0);
    GxoDiscFixture::TearDown();
  }

  void TriviaDisc(bool withFile = true) {
    std::vector<std::string> texts(1500, " ");
    for (int32_t chunk : {305, 317, 550, 900}) texts[chunk] = "trivia " + std::to_string(chunk);
    if (withFile) {
      MakeDisc({{"USRDIR/data/unchiku/unchiku.bin", TextChunkFile(texts)}});
    } else {
      MakeDisc({{"USRDIR/data/other.bin", {1, 2, 3}}});
    }
    StartDisc();
  }

  static void Frame(uint32_t pressed = kPressNothing) { hobi_test::UpdateFrame(hobiUnchikuWinUpdate, pressed); }
  // Frames until the window's state is `state` (at most 30).
  static bool FramesUntil(int32_t state) {
    for (int32_t i = 0; i < 30; i++) {
      if (hobiUnchikuGetView().state == state) return true;
      Frame();
    }
    return hobiUnchikuGetView().state == state;
  }
  static std::string Text() { return hobiUnchikuGetView().text; }
};

TEST_F(TriviaWindow, SingleModeTitlesByResidentAndCutsTheText) {
  struct Case {
    int32_t npc;
    const char* suffix;
  } cases[] = {{12, "の英語的うんちく"},
               {22, "の雑学的うんちく"},
               {11, "の科学的うんちく"},
               {21, "の知的うんちく"},
               {5, "の知的うんちく"}};
  for (const Case& c : cases) {
    hobiUnchikuWinInit();
    const hobi_test::Run run = Capture([&] { kmhobiOpenUnchiku(c.npc, "abc", 0); });
    EXPECT_EQ(run.sounds, std::vector<int>{3});
    EXPECT_EQ(std::string(hobiUnchikuGetView().title[0]), std::string(kmvoraGetNPCName(c.npc)) + Sjis(c.suffix))
        << c.npc;
    EXPECT_EQ(hobiUnchikuGetView().mode, HOBI_UNCHIKU_SINGLE);
  }
  hobiUnchikuWinInit();
  const std::string longText(700, 'x');
  kmhobiOpenUnchiku(21, longText.c_str(), 0);
  EXPECT_EQ(Text().size(), 499u);
  kmhobiOpenUnchiku(12, "other", 4);  // ignored while open
  EXPECT_EQ(Text().size(), 499u);
  EXPECT_EQ(kmhobiGetUnchikuStat(), HOBI_UNCHIKU_STAT_OPEN);
  ASSERT_TRUE(FramesUntil(HOBI_UNCHIKU_SHOWN));
  // The number is shown + 1 in three digits, at (408, 56).
  bool numberDrawn = false;
  for (const hobi_test::Glyph& g : hobi_test::Glyphs(0)) numberDrawn |= g.x == 408 && g.y == 56;
  EXPECT_TRUE(numberDrawn);
  EXPECT_EQ(Capture([] { kmhobiCloseUnchiku(); }).sounds, std::vector<int>{4});
  Frame();
  EXPECT_EQ(hobiUnchikuGetView().state, HOBI_UNCHIKU_CLOSED_NEXT);
  Frame();
  EXPECT_EQ(kmhobiGetUnchikuStat(), HOBI_UNCHIKU_STAT_CLOSED);
}

TEST_F(TriviaWindow, TheBookCountsEachKindAndItsCursorWraps) {
  kmvoraSetUnchikuFlagValue(1, 5, 1);
  kmvoraSetUnchikuFlagValue(1, 17, 1);
  kmvoraSetUnchikuFlagValue(1, 250, 1);
  kmvoraSetUnchikuFlagValue(3, 0, 1);
  EXPECT_EQ(kmhobiOpenUnchikuBook(), 1);
  const hobiUnchikuView v = hobiUnchikuGetView();
  EXPECT_EQ(std::vector<int32_t>(v.count, v.count + 4), (std::vector<int32_t>{0, 3, 0, 1}));
  EXPECT_EQ(std::string(v.title[3]), std::string(kmvoraGetNPCName(12)) + Sjis("の英語的うんちく"));
  // The page shows only after the wait counter passes 4.
  for (int32_t i = 0; i < 4; i++) Frame();
  EXPECT_EQ(hobiUnchikuGetView().state, HOBI_UNCHIKU_OPENING);
  Frame();
  ASSERT_EQ(hobiUnchikuGetView().state, HOBI_UNCHIKU_SHOWN);
  struct Step {
    uint32_t pressed;
    int32_t row;
  } steps[] = {
      {QUJ_PAD_UP, 3}, {QUJ_PAD_DOWN, 0}, {QUJ_PAD_DOWN, 1}, {QUJ_PAD_UP | QUJ_PAD_DOWN, 1}, {QUJ_PAD_LEFT, 1}};
  for (const Step& s : steps) {
    Frame(s.pressed);
    EXPECT_EQ(hobiUnchikuGetView().row, s.row) << s.pressed;
    EXPECT_EQ(Gxo2DGetSpriteY(hobiUnchikuGetView().cursorSprite), 64.0f + 24.0f * float(s.row));
  }
  Frame(QUJ_PAD_DOWN);  // row 2: nothing collected
  EXPECT_EQ(Capture([] { Frame(QUJ_PAD_CIRCLE); }).sounds, std::vector<int>{2});
  EXPECT_EQ(hobiUnchikuGetView().state, HOBI_UNCHIKU_SHOWN);
  EXPECT_EQ(kmhobiGetUnchikuStat(), HOBI_UNCHIKU_STAT_OPEN);
}

TEST_F(TriviaWindow, PagesOfAKindFromTheTriviaFile) {
  TriviaDisc();
  kmvoraSetUnchikuFlagValue(1, 5, 1);
  kmvoraSetUnchikuFlagValue(1, 17, 1);
  kmvoraSetUnchikuFlagValue(1, 250, 1);
  kmhobiOpenUnchikuBook();
  ASSERT_TRUE(FramesUntil(HOBI_UNCHIKU_SHOWN));
  Frame(QUJ_PAD_DOWN);
  EXPECT_EQ(Capture([] { Frame(QUJ_PAD_CIRCLE); }).sounds, std::vector<int>{0});
  EXPECT_EQ(kmhobiGetUnchikuStat(), HOBI_UNCHIKU_STAT_BUSY);
  const hobi_test::Run opening = Capture([] { ASSERT_TRUE(FramesUntil(HOBI_UNCHIKU_PAGING)); });
  EXPECT_EQ(opening.sounds, std::vector<int>{3});
  EXPECT_EQ(hobiUnchikuGetView().mode, HOBI_UNCHIKU_PAGE);
  EXPECT_EQ(Text(), "trivia 305");
  struct Key {
    uint32_t pressed;
    const char* text;
  } keys[] = {
      {QUJ_PAD_RIGHT, "trivia 317"}, {QUJ_PAD_RIGHT, "trivia 550"},
      {QUJ_PAD_RIGHT, "trivia 305"},  // wraps to the first
      {QUJ_PAD_LEFT, "trivia 550"},   // and back to the last
      {QUJ_PAD_L, "trivia 305"},     {QUJ_PAD_R, "trivia 550"},
      {QUJ_PAD_UP, "trivia 550"},    {QUJ_PAD_LEFT | QUJ_PAD_RIGHT, "trivia 550"},  // two at once: no change
  };
  for (const Key& k : keys) {
    EXPECT_TRUE(Capture([&] { Frame(k.pressed); }).sounds.empty());
    EXPECT_EQ(Text(), k.text) << k.pressed;
  }
  EXPECT_EQ(Capture([] { Frame(QUJ_PAD_CROSS); }).sounds, (std::vector<int>{2, 4}));
  EXPECT_EQ(hobiUnchikuGetView().mode, HOBI_UNCHIKU_BOOK);
  ASSERT_TRUE(FramesUntil(HOBI_UNCHIKU_SHOWN));
  EXPECT_EQ(kmhobiGetUnchikuStat(), HOBI_UNCHIKU_STAT_OPEN);
  EXPECT_EQ(hobiUnchikuGetView().row, 1);
}

TEST_F(TriviaWindow, OneCollectedTriviaKeepsItsPage) {
  TriviaDisc();
  kmvoraSetUnchikuFlagValue(3, 0, 1);
  kmhobiOpenUnchikuBook();
  ASSERT_TRUE(FramesUntil(HOBI_UNCHIKU_SHOWN));
  Frame(QUJ_PAD_UP);  // row 3
  Frame(QUJ_PAD_CIRCLE);
  ASSERT_TRUE(FramesUntil(HOBI_UNCHIKU_PAGING));
  for (uint32_t key : {QUJ_PAD_LEFT, QUJ_PAD_RIGHT, QUJ_PAD_L, QUJ_PAD_R}) {
    Frame(key);
    EXPECT_EQ(Text(), "trivia 900");
    EXPECT_EQ(hobiUnchikuGetView().page, 0);
  }
}

TEST_F(TriviaWindow, AMissingTriviaFileBringsTheBookBack) {
  TriviaDisc(false);
  kmvoraSetUnchikuFlagValue(0, 7, 1);
  kmhobiOpenUnchikuBook();
  ASSERT_TRUE(FramesUntil(HOBI_UNCHIKU_SHOWN));
  Frame(QUJ_PAD_CIRCLE);
  const hobi_test::Run run = Capture([] { ASSERT_TRUE(FramesUntil(HOBI_UNCHIKU_SHOWN)); });
  EXPECT_NE(run.log.find("read disc0:/PSP_GAME/USRDIR/data/unchiku/unchiku.bin failed"), std::string::npos);
  EXPECT_EQ(hobiUnchikuGetView().mode, HOBI_UNCHIKU_BOOK);
  EXPECT_EQ(kmhobiGetUnchikuStat(), HOBI_UNCHIKU_STAT_OPEN);
}

TEST_F(TriviaWindow, TheMaximPanelOpensShowsAndCloses) {
  EXPECT_EQ(kmhobiGetMaximStat(), HOBI_PANEL_CLOSED);
  kmhobiOpenMaxim("a maxim", 6);
  EXPECT_EQ(kmhobiGetMaximStat(), HOBI_PANEL_MOVING);
  kmhobiCloseMaxim();  // a close while opening takes effect once shown
  bool shown = false;
  for (int32_t i = 0; i < 60 && kmhobiGetMaximStat() != HOBI_PANEL_CLOSED; i++) {
    Frame();
    for (const hobi_test::Glyph& g : hobi_test::Glyphs(0)) shown |= g.x == 344 && g.y == 60;
  }
  EXPECT_TRUE(shown);  // "no.007" was drawn while shown
  EXPECT_EQ(kmhobiGetMaximStat(), HOBI_PANEL_CLOSED);
}

TEST_F(TriviaWindow, TheSightZoomsInFadesAndZoomsOut) {
  hobiSightWinInit();
  kmhobiOpenSight(HOBI_SIGHT_ZOOM_IN);
  const hobiSightView v = hobiSightGetView();
  EXPECT_EQ(v.nameX, 240.0f - 4.0f * float(std::string(v.mapName).size()));
  EXPECT_EQ(kmhobiGetSightStat(), HOBI_SIGHT_STAT_MOVING);
  hobiSightWinUpdate();  // step 1: 930 x 1054 at (-690, -391)
  EXPECT_EQ(Gxo2DGetSpriteW(v.leftHalf), 930.0f);
  EXPECT_EQ(Gxo2DGetSpriteX(v.leftHalf), -690.0f);
  EXPECT_EQ(Gxo2DGetSpriteY(v.rightHalf), -391.0f);
  EXPECT_EQ(Gxo2DGetSpriteX(v.rightHalf), 240.0f);
  for (int32_t i = 0; i < 23; i++) hobiSightWinUpdate();
  EXPECT_EQ(Gxo2DGetSpriteW(v.leftHalf), 240.0f);
  EXPECT_EQ(Gxo2DGetSpriteX(v.leftHalf), 0.0f);
  hobiSightWinUpdate();
  EXPECT_EQ(kmhobiGetSightStat(), HOBI_SIGHT_STAT_SETTLED);
  kmhobiSightFadeOut();
  for (int32_t i = 0; i < 51; i++) hobiSightWinUpdate();
  EXPECT_EQ(kmhobiIsSightFadingOut(), 0);
  EXPECT_FLOAT_EQ(Gxo2DGetSpriteAlpha(v.fade), 1.0f);
  kmhobiSightFadeIn();
  for (int32_t i = 0; i < 51; i++) hobiSightWinUpdate();
  EXPECT_EQ(kmhobiIsSightFadingIn(), 0);
  EXPECT_EQ(Gxo2DGetSpriteAlpha(v.fade), 0.0f);
  kmhobiCloseSight();
  EXPECT_EQ(kmhobiGetSightStat(), HOBI_SIGHT_STAT_MOVING);
  for (int32_t i = 0; i < 25 && kmhobiGetSightStat() != HOBI_SIGHT_STAT_CLOSED; i++) hobiSightWinUpdate();
  EXPECT_EQ(kmhobiGetSightStat(), HOBI_SIGHT_STAT_CLOSED);
}

// The sample disc's trivia file: the first entry and the last chunk (kind 4, number 454) are reached
// by walking the chunks; an entry the file does not hold gives an empty text.
TEST(TriviaFile, TheSampleDiscsFirstAndLastEntries) {
  const std::vector<uint8_t> file =
      quj_test::ReadFile(std::string(QUJ_DISC_STAGE_PATH) + "/PSP_GAME/USRDIR/data/unchiku/unchiku.bin");
  ASSERT_FALSE(file.empty());
  const auto text = [&](int32_t kind, int32_t n) {
    return std::string(kmvoraGetUnchikuTextSized(file.data(), uint32_t(file.size()), kind, n));
  };
  EXPECT_EQ(
      text(0, 0),
      Sjis("ヤシの実は海に浮かんで<n>何千キロも旅をすることがあるんだほ。<p>流れ着いた浜で芽を出すこともあるんだほ。"));
  EXPECT_EQ(text(4, 454), Sjis("島の一日は、朝日にはじまって<n>夕日におわるんだほ。<p>今日も一日おつかれさまだほ。"));
  EXPECT_EQ(text(4, 453), "");
}

}  // namespace
