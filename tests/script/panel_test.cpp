// The window commands of the money bar, the nickname index of a birth date, the nickname fortune panel
// and the fortune panels, run by scripts with the real windows where they are built.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ScriptFixture.h"
#include "common/Sjis.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiItemWin.h"
#include "game/hobi/hobiString.h"
#include "game/kmGame.h"
#include "game/menu/hobiFTDWin.h"
#include "game/script/scpFeatures.h"
#include "game/state/hobiSmallData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraFortuneData.h"
#include "game/state/wemPlayer.h"
#include "gxo/gxo2d/Gxo2D.h"

namespace {

using quj_test::Sjis;

class Panels : public ScriptFixture {
 protected:
  void SetUp() override {
    kmInstallGame();  // the game state's calendar numbers log through the game's table
    ScriptFixture::SetUp();
    Gxo2DExit();
    hobiStringInit();
    hobi2DInit();
    hobiFTDWinInit();
  }
  void TearDown() override {
    ScriptFixture::TearDown();
    hobi2DTerm();
    Gxo2DExit();
    hobiFTDWinInit();
  }
  // A script of `source` whose data area holds these 360-byte text slots.
  void AddScriptWithSlots(const std::string& source, const std::vector<std::string>& slots) {
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(AssembleScript(source, &file, &error)) << error;
    ASSERT_EQ(file.size(), size_t(kVoraDataOffset));
    file.resize(kVoraDataOffset + 360 * slots.size(), 0);
    for (size_t s = 0; s < slots.size(); s++)
      std::memcpy(&file[kVoraDataOffset + 360 * s], slots[s].data(), slots[s].size());
    AddFile("pakon", file);
  }
  // Frames until `done` holds (at most 60); false when it never did.
  bool RunUntil(const std::function<bool()>& done) {
    for (int32_t i = 0; i < 60; i++) {
      if (done()) return true;
      Run(1);
    }
    return done();
  }
  // Frames of the script task and of the windows.
  void Run(int32_t n = 1) {
    for (int32_t i = 0; i < n; i++) {
      Frames(1);
      Gxo2DFrame();
      hobiStringUpdate();
      hobi2DUpdate();
    }
  }
};

TEST_F(Panels, TheMoneyBarOpensWithoutWaitingAndClosesOnRequest) {
  AddScript("pakon", "MoneyOpen\nMoneyOpen\nWaitButton 1\nMoneyClose\nWaitButton 1\nExit\n");
  Disc();
  kmwemSetPlayerMoney(500);
  Start(1);  // the first open ends its frame and goes on
  EXPECT_EQ(voraScriptState.pc, 1);
  EXPECT_EQ(hobiGetMoneyWinState(), 1);
  Run(3);
  // the second open finds the bar up and leaves it as it is
  EXPECT_EQ(voraScriptState.pc, 2);
  EXPECT_EQ(kmhobiGetMoneyWinStat(), 1);
  EXPECT_EQ(hobiGetMoneyWinState(), 2);
  Fake().pressed[0] = 0x400;
  Run(3);
  EXPECT_EQ(voraScriptState.pc, 4);
  EXPECT_EQ(hobiGetMoneyWinState(), 0);
  EXPECT_EQ(kmhobiGetMoneyWinStat(), 2);
}

TEST_F(Panels, TheNicknameIndexOfABirthDate) {
  // 24 October 1980, a Friday; blood type O
  voraScript.iBirthYear = 1980;
  voraScript.iBirthMonth = 10;
  voraScript.iBirthDay = 24;
  voraScript.iBlood = 2;
  struct Case {
    int32_t category, index;
  };
  const Case cases[] = {
      {1, 7},  {39, 7},  // star sign: Scorpio from 24 October
      {2, 2},  {49, 2},  // blood type
      {3, 9},  {41, 9},  // month - 1
      {5, 1},  {20, 1},  // nine-star number: (1980 - 1902) mod 9 = 6
      {6, 6},  {48, 6},  // destiny number: 25, then 7
      {7, 5},  {50, 5},  // weekday
      {9, 8},  {44, 8},  // Chinese zodiac: the monkey
      {16, 6}, {42, 6},  // birth-date table number
  };
  for (const Case& c : cases) {
    voraScript.work_common = c.category;
    voraScript.work_common2 = -1;
    EXPECT_EQ(scpAdanaProc(0), 1);
    EXPECT_EQ(voraScript.work_common2, c.index) << c.category;
  }
  // December gives month index 11; the nine-star year turns on 4 February
  voraScript.iBirthMonth = 12;
  voraScript.work_common = 3;
  scpAdanaProc(0);
  EXPECT_EQ(voraScript.work_common2, 11);
  voraScript.iBirthYear = 2000;
  voraScript.iBirthMonth = 2;
  voraScript.iBirthDay = 3;
  voraScript.work_common = 15;
  scpAdanaProc(0);
  EXPECT_EQ(voraScript.work_common2, 0);  // still 1999
  voraScript.iBirthDay = 4;
  scpAdanaProc(0);
  EXPECT_EQ(voraScript.work_common2, 8);
  // no category: nothing changes
  for (int32_t category : {0, 51, -1}) {
    voraScript.work_common = category;
    voraScript.work_common2 = 33;
    scpAdanaProc(0);
    EXPECT_EQ(voraScript.work_common2, 33) << category;
  }
}

TEST_F(Panels, TheNicknameFortunePanelShowsAndRecordsTheNickname) {
  kmvoraClearEventFlagData();
  AddScriptWithSlots("AdanaOpen 0\nAdanaWait\nAdanaOpen 1\nAdanaWait\nExit\n",
                     {"Flower", "Rose", "thorny", "Lily", "white and tall"});
  Disc();
  voraScript.work_common = 4;  // category 3
  voraScript.work_common2 = 1;
  Start(1);
  // the open waits until the panel is open
  EXPECT_EQ(voraScriptState.pc, 0);
  EXPECT_EQ(kmhobiGetFTD_AdanaStat(), 2) << "zooming open";
  const hobiFTDAdanaView shown = hobiFTDGetAdana();
  EXPECT_EQ(std::string(shown.kind), "Flower" + Sjis("占い"));
  EXPECT_STREQ(shown.name, "Lily");
  EXPECT_STREQ(shown.text, "white and tall");
  EXPECT_EQ(shown.id, kmhobiGetAdanaID(3, 1));
  // recorded: category name, flag, nickname, explanation, index, the player's nickname
  EXPECT_STREQ(kmvoraGetAdanaCategoryName(3), "Flower");
  EXPECT_EQ(kmvoraGetAdanaFlag(3), 1);
  EXPECT_EQ(kmvoraGetAdanaNum(), 1);
  EXPECT_STREQ(kmvoraGetAdanaName(3), "Lily");
  EXPECT_STREQ(kmvoraGetAdanaText(3), "white and tall");
  EXPECT_EQ(kmvoraGetAdanaIdx(3), 1);
  EXPECT_STREQ(kmwemGetPlayerAdana(), "Lily");
  ASSERT_TRUE(RunUntil([] { return voraScriptState.pc == 1; }));
  EXPECT_EQ(kmhobiGetFTD_AdanaStat(), 1);
  Run(3);
  EXPECT_EQ(voraScriptState.pc, 1);  // the wait holds while the panel is open
  Fake().pressed[0] = 0x400;
  Run(1);
  ASSERT_TRUE(RunUntil([] { return voraScriptState.pc == 2; }));
  EXPECT_EQ(kmhobiGetFTD_AdanaStat(), 0);
  // show only: nickname 0 of the same category, nothing recorded
  voraScript.work_common2 = 0;
  Run(1);
  EXPECT_STREQ(hobiFTDGetAdana().name, "Rose");
  EXPECT_STREQ(kmvoraGetAdanaName(3), "Lily");
  EXPECT_EQ(kmvoraGetAdanaIdx(3), 1);
  EXPECT_STREQ(kmwemGetPlayerAdana(), "Lily");
  ASSERT_TRUE(RunUntil([] { return voraScriptState.pc == 3; }));
  Fake().pressed[0] = 0x400;
  Run(1);
  EXPECT_TRUE(RunUntil([this] { return !Running(); }));
}

TEST_F(Panels, ANicknameOutsideTheFileEndsTheEvent) {
  kmvoraClearEventFlagData();
  kmwemSetPlayerAdana("Old");
  for (int32_t k : {2, -1, 1 << 30}) {
    SCOPED_TRACE(k);
    files_.clear();
    AddScriptWithSlots("AdanaOpen 0\nExit\n", {"Flower", "Rose", "thorny", "Lily"});  // nickname 1 lacks its text
    Disc();
    voraScript.work_common = 4;
    voraScript.work_common2 = k == 2 ? 1 : k;
    Start(1);
    EXPECT_FALSE(Running());
    EXPECT_EQ(kmhobiGetFTD_AdanaStat(), 0);
    EXPECT_EQ(kmvoraGetAdanaNum(), 0);
    EXPECT_STREQ(kmwemGetPlayerAdana(), "Old");
  }
}

TEST_F(Panels, TheFortunePanelsShowAReadingAndRecordTodaysFortune) {
  struct Case {
    int32_t kind, fortune, value;
    int32_t panel;  // 0 general, 1 Marianne
    const char* title;
    int32_t level;
  };
  const Case cases[] = {
      {0, 1, 70, 1, "星座・恋愛運", 4}, {0, 5, -70, 1, "星座・対人運", 0}, {1, 3, -30, 0, "星座・仕事運", 1},
      {1, 4, 25, 0, "星座・金銭運", 2}, {2, 9, 26, 0, "干支・総合運", 3},  {3, 9, -66, 0, "血液・総合運", 0},
      {4, 9, 0, 0, "星座・総合運", 2},  {5, 9, 0, 0, "干支・総合運", 2},   {6, 9, 0, 0, "血液・総合運", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind * 100 + c.fortune);
    const std::string kind = std::to_string(c.kind);
    files_.clear();
    AddScriptWithSlots("FortuneViewOpen " + kind + "\nFortuneViewWait " + kind + "\nExit\n", {"zero", "the reading"});
    Disc();
    kmvoraSetMarianneText("m");
    kmvoraSetGeneralText("g");
    kmvoraSetZodiacText("z");
    kmvoraSetBloodText("b");
    voraScript.work_common = c.fortune;
    voraScript.work_common2 = 1;
    voraScript.work_common3 = c.value;
    Start(1);
    const hobiFTDGeneralView shown = hobiFTDGetGeneral();
    EXPECT_EQ(shown.lucky, c.panel);
    EXPECT_EQ(std::string(shown.title), Sjis(c.title));
    EXPECT_STREQ(shown.text, "the reading");
    EXPECT_EQ(shown.stars, c.level + 1) << "filled stars";
    ASSERT_TRUE(RunUntil([] { return voraScriptState.pc == 1; }));
    EXPECT_EQ(c.panel == 1 ? kmhobiGetFTD_MarianneStat() : kmhobiGetFTD_GeneralStat(), 1);
    // recorded as today's fortune by kinds 0 to 3 only
    EXPECT_STREQ(kmvoraGetMarianneText(), c.kind == 0 ? "the reading" : "m");
    EXPECT_STREQ(kmvoraGetGeneralText(), c.kind == 1 ? "the reading" : "g");
    EXPECT_STREQ(kmvoraGetZodiacText(), c.kind == 2 ? "the reading" : "z");
    EXPECT_STREQ(kmvoraGetBloodText(), c.kind == 3 ? "the reading" : "b");
    if (c.kind == 0) {
      EXPECT_EQ(kmvoraGetMarianneKind(), c.fortune);
      EXPECT_EQ(kmvoraGetMarianneLevel(), c.level);
    }
    if (c.kind == 1) {
      EXPECT_EQ(kmvoraGetGeneralKind(), c.fortune);
      EXPECT_EQ(kmvoraGetGeneralLevel(), c.level);
    }
    if (c.kind == 2) {
      EXPECT_EQ(kmvoraGetZodiacLevel(), c.level);
    }
    if (c.kind == 3) {
      EXPECT_EQ(kmvoraGetBloodLevel(), c.level);
    }
    // cross closes it and the script goes on
    Fake().pressed[0] = 0x400;
    Run(1);
    EXPECT_TRUE(RunUntil([this] { return !Running(); }));
    EXPECT_EQ(kmhobiGetFTD_MarianneStat() + kmhobiGetFTD_GeneralStat(), 0);
  }
}

TEST_F(Panels, AFortuneKindWithoutAPanelIsRecordedAndEndsTheEvent) {
  AddScriptWithSlots("FortuneViewOpen 0\nFortuneViewWait 0\nExit\n", {"zero", "the reading"});
  Disc();
  voraScript.work_common = 2;  // health: a kind of the general panel, not Marianne's
  voraScript.work_common2 = 1;
  voraScript.work_common3 = 0;
  Start(1);
  EXPECT_FALSE(Running());
  EXPECT_EQ(kmhobiGetFTD_MarianneStat(), 0);
  EXPECT_STREQ(kmvoraGetMarianneText(), "the reading");
  EXPECT_EQ(kmvoraGetMarianneKind(), 2);
}

}  // namespace

// The fortune teller's three readings run from a script: the horoscope tells its readings in turn
// (health, work, money for a teller other than model 259, each group of texts 144 further on), the
// zodiac and blood readings tell the overall fortune.
TEST_F(Panels, TheFortuneTellersReadingsRunFromAScript) {
  AddScript("pakon", "HoroscopeProc 0\nZodiacProc 0\nBloodProc 0\nExit\n");
  Disc();
  Start(1);
  for (int i = 0; i < 10 && Running(); i++) Frames(1);
  ASSERT_FALSE(Running());
  EXPECT_EQ(kmvoraGetDayFlag16(25), 1);  // the script's horoscope told the first reading
  struct Case {
    int32_t command, pc, kind, textGroup;
  };
  const Case cases[] = {{187, 0, 3, 1}, {187, 0, 4, 2}, {187, 0, 2, 0}, {188, 1, 0, 0}, {189, 2, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    voraScript.work_common = -1;
    ASSERT_EQ(scpCommandTable[c.command](c.pc), c.pc + 1);
    EXPECT_EQ(voraScript.work_common, c.kind);
    EXPECT_EQ(voraScript.work_common2, voraScript.iFortuneText[c.kind] + 144 * c.textGroup);
    EXPECT_EQ(voraScript.work_common3, voraScript.iFortune[c.kind]);
  }
}
