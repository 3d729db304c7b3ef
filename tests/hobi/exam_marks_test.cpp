// The exam marks: the certificate window's states, texts and sounds frame by frame, the hop of the hit
// mark and its wait for an undrawn sprite, the pairs that share a record, the O/X mark limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HobiTestUtil.h"
#include "common/Sjis.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiExamMarks.h"
#include "game/state/wemPlayer.h"
#include "gxo/gxo2d/Gxo2D.h"

namespace {

using hobi_test::Capture;
using hobi_test::Glyphs;
using quj_test::Sjis;

class ExamMarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Gxo2DExit();
    Gxo2DStartUp();
    hobiStringInit();
    hobiExamMarksInit();
    GxoFontClearBuffer(0);
  }
  void TearDown() override { Gxo2DExit(); }
  // One frame: the marks step, then the 2D layer counts the frame (what was shown was drawn).
  static void Frame() {
    GxoFontClearBuffer(0);
    hobiExamMarksUpdate();
    Gxo2DFrame();
  }
};

TEST_F(ExamMarksTest, CertificateGoesClosedOpeningOpenClosingClosed) {
  kmwemSetPlayerNickName("ruzu");
  EXPECT_EQ(kmhobiGetCertWinStat(), 0);
  std::vector<int32_t> seen;
  std::vector<size_t> glyphs;
  hobi_test::Run opening = Capture([&] {
    kmhobiOpenCertWin(0);
    seen.push_back(kmhobiGetCertWinStat());
    for (int i = 0; i < 11; i++) {
      Frame();
      seen.push_back(kmhobiGetCertWinStat());
      glyphs.push_back(Glyphs(0).size());
    }
  });
  // ten zoom frames while opening, open on the eleventh
  EXPECT_EQ(seen, (std::vector<int32_t>{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1}));
  EXPECT_EQ(opening.sounds, std::vector<int>{3});
  // the texts appear in the ninth frame of the zoom: the name ("ruzu" and seven full-width
  // characters, 18 bytes) and the nickname (4 bytes)
  for (int i = 0; i < 8; i++) EXPECT_EQ(glyphs[i], 0u) << i;
  EXPECT_EQ(glyphs[8], 15u);
  const std::vector<hobi_test::Glyph> g = Glyphs(0);
  ASSERT_EQ(g.size(), 15u);
  EXPECT_FLOAT_EQ(g[0].x, 240.0f - 4 * 18);
  EXPECT_FLOAT_EQ(g[11].x, 224.0f - 8 * 4);

  // an open request while it is up changes nothing; closing: eight zoom frames, then the release
  kmhobiOpenCertWin(3);
  EXPECT_EQ(kmhobiCloseCertWin(), 1);
  seen.clear();
  hobi_test::Run closing = Capture([&] {
    for (int i = 0; i < 14 && (seen.empty() || seen.back() != 0); i++) {
      Frame();
      seen.push_back(kmhobiGetCertWinStat());
      if (i == 1) {
        EXPECT_EQ(Glyphs(0).size(), 0u);  // no text while closing
      }
    }
  });
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 0);
  for (size_t i = 0; i + 1 < seen.size(); i++) EXPECT_EQ(seen[i], 2) << i;
  EXPECT_EQ(closing.sounds, std::vector<int>{4});
  EXPECT_GE(seen.size(), 10u);  // the close frame, eight zoom frames, the wait for the undrawn sprites
  EXPECT_EQ(Gxo2DCountSprites(), 0);
  EXPECT_EQ(hobiWinModuleTexture[HOBI_MODULE_TEX_QUAL], -1);
}

TEST_F(ExamMarksTest, NameAndNicknamePlaces) {
  // a name is centred on 240 at 4 pixels a byte, a nickname on 224 at 8: certificate 9 has a name of
  // 22 bytes (4 half-width and 9 full-width characters), the nickname 6 bytes
  kmwemSetPlayerNickName("ruzuru");
  kmhobiOpenCertWin(9);
  for (int i = 0; i < 12; i++) Frame();
  const std::vector<hobi_test::Glyph> g = Glyphs(0);
  ASSERT_EQ(g.size(), 19u);
  EXPECT_EQ(std::string(kmhobiGetCertName(9)).size(), 22u);
  EXPECT_FLOAT_EQ(g[0].x, 152);
  EXPECT_FLOAT_EQ(g[0].y, 95);
  EXPECT_FLOAT_EQ(g[13].x, 176);
  EXPECT_FLOAT_EQ(g[13].y, 128);
  EXPECT_EQ(std::string(kmhobiGetCertName(5)), Sjis("ruzu国天気予報資格"));
  EXPECT_EQ(std::string(kmhobiGetCertName(25)), "");
}

TEST_F(ExamMarksTest, HitMarkHopsAndWaitsForItsSpriteBeforeEnding) {
  kmhobiOpenHitLogo();
  EXPECT_EQ(kmhobiGetHitLogoStat(), 1);
  // entry: from y -108 down 14 a frame to the resting line 92
  int frames = 0;
  while (frames < 400 && kmhobiGetHitLogoStat() != 0) {
    Frame();
    frames++;
  }
  EXPECT_EQ(kmhobiGetHitLogoStat(), 0);
  // about 16 frames of entry and five hops of about 20 frames
  EXPECT_GT(frames, 100);
  EXPECT_LT(frames, 130);
  EXPECT_EQ(Gxo2DCountSprites(), 0);

  // closed during its entry: hidden at once, released only after two undrawn frames
  kmhobiOpenHitLogo();
  Frame();
  kmhobiCloseHitLogo();
  Frame();
  EXPECT_EQ(kmhobiGetHitLogoStat(), 1);  // drawn last frame: not free yet
  Frame();
  Frame();
  EXPECT_EQ(kmhobiGetHitLogoStat(), 0);
  EXPECT_EQ(Gxo2DCountSprites(), 0);
}

TEST_F(ExamMarksTest, CorrectAndWrongShareOneRecord) {
  kmhobiOpenWrong();
  Frame();
  EXPECT_EQ(kmhobiGetWrongStat(), 2);
  kmhobiCloseWrong();
  for (int i = 0; i < 6 && kmhobiGetWrongStat() != 0; i++) Frame();
  EXPECT_EQ(kmhobiGetWrongStat(), 0);
  kmhobiOpenCorrect();
  Frame();
  EXPECT_EQ(kmhobiGetCorrectStat(), 2);
  // only the correct mark is shown: one sprite, the correct cell
  int32_t shown = 0, id = -1;
  for (int32_t i = 0; i < kGxo2DSpriteMax; i++) {
    if (!Gxo2DIsSpriteFree(i) && Gxo2DGetSpriteDisp(i)) {
      shown++;
      id = i;
    }
  }
  EXPECT_EQ(shown, 1);
  ASSERT_GE(id, 0);
  EXPECT_EQ(Gxo2DGetSpriteV0(id), 0.0f);
  EXPECT_EQ(Gxo2DGetSpriteV1(id), 80.0f);
}

TEST_F(ExamMarksTest, AFourthOXMarkIsRefusedUntilTheRelease) {
  hobiOXMarkReset();
  hobiOXMarkLoad();
  std::vector<int32_t> ids;
  for (int i = 0; i < 3; i++) ids.push_back(kmhobiOpenOXMark(i % 2, 64.0f + 136 * i, 16));
  for (int32_t id : ids) EXPECT_GE(id, 0);
  hobi_test::Run run = Capture([] { EXPECT_EQ(kmhobiOpenOXMark(0, 0, 0), -1); });
  EXPECT_NE(run.log.find("Warning!! in kmhobiOpenOXMark() - Register is already full!"), std::string::npos);
  Frame();
  for (int32_t id : ids) EXPECT_EQ(kmhobiGetOXMarkStat(id), 2);
  // they bob by the table: one frame later the first moved 0.52 pixel down... from their place
  Frame();
  Frame();
  EXPECT_FLOAT_EQ(Gxo2DGetSpriteY(ids[0]), 16.52f);
  for (int32_t id : ids) kmhobiCloseOXMark(id);
  Frame();
  Frame();
  for (int32_t id : ids) EXPECT_EQ(kmhobiGetOXMarkStat(id), 0);
  // the count only drops with the release
  EXPECT_EQ(kmhobiOpenOXMark(0, 0, 0), -1);
}

}  // namespace
