// The fortune panels, the tarot card window and the send-message window, frame by frame: the rating
// stars and the lucky colour, the open / close cycle and its states, the tarot panel's card, the card
// table of the tarot pictures, the tarot scene up to the card drawn, and the send-message text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "HobiTestUtil.h"
#include "common/Sjis.h"
#include "game/menu/hobiFTDWin.h"
#include "game/menu/hobiSendMessage.h"
#include "game/menu/hobiTarotWin.h"
#include "game/state/voraPsyData.h"
#include "game/state/wemPlayer.h"
#include "gxo/gxo2d/Gxo2D.h"

namespace {

using quj_test::Sjis;

class FTDPanels : public hobi_test::WindowTaskTest {
 protected:
  void SetUp() override {
    WindowTaskTest::SetUp();
    hobiFTDWinInit();
    hobiTarotInit();
  }
  // Frames of the panels (the 2D layer counts down the frames of hidden sprites).
  static void Frames(int n) {
    for (int i = 0; i < n; i++) {
      hobiFTDWinUpdate();
      hobiTarotUpdate();
      Gxo2DFrame();
      qujPadState = {};
    }
  }
  template <typename F>
  static int FramesUntil(F done, int limit = 60) {
    for (int i = 1; i <= limit; i++) {
      Frames(1);
      if (done()) return i;
    }
    return -1;
  }
  // The number of shown sprites among the 2D layer's.
  static int Shown() {
    int n = 0;
    for (int32_t i = 0; i < kGxo2DSpriteMax; i++)
      if (!Gxo2DIsSpriteFree(i) && Gxo2DGetSpriteDisp(i)) n++;
    return n;
  }
};

TEST_F(FTDPanels, StarsAndLuckyColours) {
  struct Case {
    int32_t stars, colour;  // colour -2: the general panel
    int32_t filled, colourShown;
    const char* name;
  } cases[] = {
      {-1, -2, 0, -1, nullptr}, {4, -2, 5, -1, nullptr}, {2, 12, 3, 9, "ブラック"},
      {0, -1, 1, -1, nullptr},  {1, 3, 2, 3, "レッド"},
  };
  const int32_t before = Gxo2DCountSprites();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stars * 100 + c.colour);
    if (c.colour == -2)
      kmhobiOpenFTD_General("t", "text", c.stars, 0);
    else
      kmhobiOpenFTD_Marianne("t", "text", c.stars, 0, c.colour);
    EXPECT_EQ(kmhobiGetFTD_GeneralStat(), 2);
    ASSERT_EQ(FramesUntil([] { return kmhobiGetFTD_GeneralStat() == 1; }), 11) << "ten zoom steps, then open";
    const hobiFTDGeneralView v = hobiFTDGetGeneral();
    EXPECT_EQ(v.stars, c.filled);
    EXPECT_EQ(v.colour, c.colourShown);
    if (c.name != nullptr) {
      EXPECT_EQ(std::string(hobiLuckyColorName(v.colour)), Sjis(c.name));
    }
    // frame 22 pieces and 8 lines, the rating, the filled stars, the centre label, the swatch
    EXPECT_EQ(Shown(), 22 + 8 + 1 + c.filled + 1 + (c.colourShown >= 0 ? 1 : 0));
    kmhobiCloseFTD_General();
    ASSERT_GT(FramesUntil([] { return kmhobiGetFTD_GeneralStat() == 0; }), 0);
    EXPECT_EQ(Gxo2DCountSprites(), before) << "everything released";
  }
}

TEST_F(FTDPanels, ClosingWhileOpeningAndOpeningTwice) {
  // the general panel closes right after its open zoom; the nickname panel ignores the early close
  kmhobiOpenFTD_General("a", "first", 1, 0);
  kmhobiOpenFTD_Adana("kind", "name", "text", 0);
  Frames(1);
  kmhobiCloseFTD_General();
  kmhobiCloseFTD_Adana();
  kmhobiOpenFTD_General("b", "second", 3, 0);  // ignored: not closed
  EXPECT_STREQ(hobiFTDGetGeneral().text, "first");
  ASSERT_GT(FramesUntil([] { return kmhobiGetFTD_GeneralStat() == 0; }), 0);
  EXPECT_EQ(kmhobiGetFTD_AdanaStat(), 1) << "open: its close came too early";
  kmhobiCloseFTD_Adana();
  ASSERT_GT(FramesUntil([] { return kmhobiGetFTD_AdanaStat() == 0; }), 0);
}

TEST_F(FTDPanels, MissingTextsBecomeAFullWidthSpace) {
  const auto run = hobi_test::Capture([] { kmhobiOpenFTD_General(nullptr, nullptr, 0, 0); });
  EXPECT_EQ(std::string(hobiFTDGetGeneral().title), Sjis("　"));
  EXPECT_EQ(std::string(hobiFTDGetGeneral().text), Sjis("　"));
  EXPECT_NE(run.log.find("title is NULL"), std::string::npos);
  kmhobiFTD_SetGrassStr(nullptr, -4);
  EXPECT_EQ(std::string(hobiFTDGetGrassText(0)), Sjis("　"));
  kmhobiFTD_SetGrassStr("far", 9);  // beyond the three slots: the last
  EXPECT_STREQ(hobiFTDGetGrassText(2), "far");
}

TEST_F(FTDPanels, TheTarotPanelShowsItsCardAndClosesOnCross) {
  kmhobiOpenFTD_Tarot(43, "name", "kind", "reading", 1);
  const int32_t card = hobiFTDGetTarot().cardSprite;
  ASSERT_GE(card, 0);
  EXPECT_FLOAT_EQ(Gxo2DGetSpriteRot(card), 0.5f) << "reversed: upside down";
  EXPECT_FLOAT_EQ(Gxo2DGetSpriteU0(card), 0);
  EXPECT_FLOAT_EQ(Gxo2DGetSpriteV0(card), 128);
  ASSERT_GT(FramesUntil([] { return kmhobiGetFTD_TarotStat() == 1; }), 0);
  EXPECT_EQ(Gxo2DGetSpriteDisp(card), 1);
  qujPadState.pressed[0] = QUJ_PAD_CROSS;
  Frames(1);
  EXPECT_EQ(kmhobiIsFTD_TarotClosing(), 1);
  ASSERT_GT(FramesUntil([] { return kmhobiGetFTD_TarotStat() == 0; }), 0);
  // a close while closed leaves it closed
  kmhobiCloseFTD_Tarot();
  EXPECT_EQ(kmhobiGetFTD_TarotStat(), 0);
}

TEST(TarotCards, CardToSheetCellAndPosition) {
  struct Case {
    int32_t card;
    float u, v;
    int32_t sheet;
    const char* name;
    const char* position;
  } cases[] = {
      {0, 96, 0, 0, "愚者", "正位置"},   {1, 96, 0, 0, "愚者", "逆位置"},    {4, 96, 128, 0, "女教皇", "正位置"},
      {6, 0, 0, 1, "女帝", "正位置"},    {13, 96, 128, 1, "恋人", "逆位置"}, {42, 0, 128, 5, "世界", "正位置"},
      {43, 0, 128, 5, "世界", "逆位置"},
  };
  for (const Case& c : cases) {
    const hobiTarotCardPic& pic = hobiGetTarotCardPic(c.card);
    EXPECT_FLOAT_EQ(pic.u0, c.u) << c.card;
    EXPECT_FLOAT_EQ(pic.v0, c.v) << c.card;
    EXPECT_FLOAT_EQ(pic.u1, c.u + 96) << c.card;
    EXPECT_FLOAT_EQ(pic.v1, c.v + 128) << c.card;
    EXPECT_EQ(pic.sheet, c.sheet) << c.card;
    EXPECT_EQ(std::string(kmhobiGetTarotName(c.card)), Sjis(c.name)) << c.card;
    EXPECT_EQ(std::string(kmhobiGetTarotPosition(c.card)), Sjis(c.position)) << c.card;
  }
  EXPECT_EQ(std::string(kmhobiGetTarotName(44)), Sjis("　"));
  EXPECT_EQ(std::string(kmhobiGetTarotName(-1)), Sjis("　"));
  EXPECT_EQ(std::string(hobiGetTarotSheetPath(5)), "disc0:/PSP_GAME/USRDIR/data/window/2d/tcilust/pic6.gim");
}

TEST_F(FTDPanels, TheTarotSceneTurnsTheDrawnCardAndEnds) {
  srand(5);
  const int32_t before = Gxo2DCountSprites();
  kmhobiOpenTarot();
  ASSERT_EQ(kmhobiGetTarotOpen(), 1);
  Frames(5);
  kmhobiOpenTarot();  // again while it runs: the swirl drawn anew, nothing else
  EXPECT_EQ(hobiTarotGetState(), 0);
  qujPadState.pressed[0] = QUJ_PAD_CIRCLE;
  Frames(1);
  const int32_t drawn = kmhobiGetTarotCard();
  ASSERT_EQ(hobiTarotGetState(), 1);
  ASSERT_GT(FramesUntil([] { return hobiTarotGetState() == 7; }, 200), 0);
  EXPECT_EQ(kmhobiGetTarotCard(), drawn) << "fixed once picked";
  const int32_t top = hobiTarotGetSprite(0);
  const hobiTarotCardPic& pic = hobiGetTarotCardPic(drawn);
  EXPECT_FLOAT_EQ(Gxo2DGetSpriteU0(top), pic.u0);
  EXPECT_FLOAT_EQ(Gxo2DGetSpriteV0(top), pic.v0);
  EXPECT_FLOAT_EQ(Gxo2DGetSpriteRot(top), drawn % 2 ? 0.5f : 1.0f);
  EXPECT_FLOAT_EQ(Gxo2DGetSpriteX(top), 240);
  qujPadState.pressed[0] = QUJ_PAD_CIRCLE;
  Frames(1);
  const int tail = FramesUntil([] { return kmhobiGetTarotOpen() == 0; });
  EXPECT_GE(tail, 12) << "the scene ends after its tail";
  EXPECT_EQ(Gxo2DCountSprites(), before);
}

// The message of the three psychology results, none while any is missing; the window zooms open
// and closed and gives its sprites back.
TEST_F(FTDPanels, TheSendMessageWindowShowsTheMessageOfTheThreeResults) {
  kmwemSetPlayerNickName(Sjis("はな").c_str());
  const struct {
    int32_t a, b, c;
    const char* want;
  } cases[] = {
      {-1, -1, -1, "まだありません。"},
      {0, 0, -1, "まだありません。"},
      {-1, 22, 15, "まだありません。"},
      {0, 0, 0,
       "整理能力があり氷の情熱を持つ人生の管理者<n>のはなさんへの助言。<n>たまには自分もほめてみましょう<n>そして、<n>"
       "プラスの発想を身につけましょう<n>そんなあなたのラッキーナンバーは１です。"},
      {8, 22, 15,
       "穏やかで繊細な理想主義者<n>のはなさんへの助言。<n>決断力を身につけましょう<n>そして、<n>"
       "気分転換を心がけましょう<n>そんなあなたのラッキーナンバーは９です。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    kmvoraSetPsyKensaResult(0, c.a);
    kmvoraSetPsyKensaResult(1, c.b);
    kmvoraSetPsyKensaResult(2, c.c);
    const int32_t before = Gxo2DCountSprites();
    kmhobiOpenSendMessage();
    EXPECT_EQ(std::string(hobiSendMessageText()), Sjis(c.want));
    EXPECT_EQ(kmhobiGetSendMessageStat(), 2);
    ASSERT_EQ(FramesUntil([] { return kmhobiGetSendMessageStat() == 1; }), 11);
    kmhobiCloseSendMessage();
    Frames(1);
    EXPECT_EQ(kmhobiGetSendMessageStat(), 2);
    ASSERT_EQ(FramesUntil([] { return kmhobiGetSendMessageStat() == 0; }), 10) << "closed a frame after the zoom";
    EXPECT_EQ(Gxo2DCountSprites(), before);
  }
  for (int32_t n = 0; n < 3; n++) kmvoraSetPsyKensaResult(n, -1);
  kmwemSetPlayerNickName("");
}

}  // namespace
