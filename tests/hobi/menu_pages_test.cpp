// The main menu's pages frame by frame: the belongings (eating, soul orbs, putting down and throwing
// away with the releasable rule), the furniture swap, the chart and the guardian angel, the network
// page on and off the co-op island and the room PC, the play page's collections and the bottle mail
// desk; and the texts the pages compose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HobiTestUtil.h"
#include "MainMenuTestUtil.h"
#include "common/Sjis.h"
#include "game/comm/hobiBottleMailWin.h"
#include "game/comm/hobiNCRuleWin.h"
#include "game/coop/bixLanLink.h"
#include "game/events/bixGuardAngel.h"
#include "game/field/qujPlayer.h"
#include "game/field/qujPlayerItem.h"
#include "game/field/qujSave.h"
#include "game/hobi/hobiDialog.h"
#include "game/hobi/hobiExamMarks.h"
#include "game/hobi/hobiIconPanel.h"
#include "game/hobi/hobiItemWin.h"
#include "game/menu/hobiFTDWin.h"
#include "game/menu/hobiMenuBottleMail.h"
#include "game/menu/hobiMenuChart.h"
#include "game/menu/hobiMenuFortune.h"
#include "game/menu/hobiMenuItem.h"
#include "game/menu/hobiMenuNetwork.h"
#include "game/menu/hobiMenuPlay.h"
#include "game/menu/hobiPsyTestWin.h"
#include "game/menu/hobiStatusWin.h"
#include "game/state/bixSaveData.h"
#include "game/state/hobiBottleMail.h"
#include "game/state/hobiSmallData.h"
#include "game/state/tezRoom.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoSfx.h"
#include "gxo/kmMain.h"

namespace {

using hobi_test::Capture;
using hobi_test::kCircle;
using hobi_test::kCross;
using hobi_test::MainMenuTest;
using quj_test::Sjis;

std::vector<int> Sounds(const std::function<void()>& fn) { return Capture(fn).sounds; }

class MenuPagesTest : public MainMenuTest {
 protected:
  void SetUp() override {
    MainMenuTest::SetUp();
    kmwemClearPlayerItems();
    kmwemSetPlayerMaxHP(100);
    kmwemSetPlayerHP(10);
    kmStatusFlags = 0;  // (setting the HP may start the player's sequences)
  }
  // Opens the top list's entry `row` and waits until its page runs.
  static void OpenPage(int32_t row) {
    OpenTop();
    hobiSetMenuWinCursor(hobiMainMenuGetTopWin(), row);
    Frame(kCircle);
    Frames(6);
    ASSERT_EQ(hobiMainMenuGetStep(), MAINMENU_STEP_PAGE);
  }
  template <class F>
  static bool Until(F done, int most = 60) {
    for (int i = 0; i < most && !done(); i++) Frame();
    return done();
  }
  static bool ItemListOpen() { return kmhobiGetItemWinStat() == HOBI_ITEMLIST_OPEN; }
  static bool DialogOpen() { return hobiGetDialogStat() == HOBI_DIALOG_OPEN; }
  static std::string DialogText() {
    hobiDialogLayout l{};
    hobiGetDialogLayout(&l);
    std::string text;
    for (int32_t i = 0; i < l.lines; i++) text += std::string(i ? "<n>" : "") + (l.line[i] ? l.line[i] : "");
    return text;
  }
  // The belongings page's action `action`, up to its item list.
  static void ChooseAction(int32_t action) {
    hobiSetMenuWinCursor(hobiMenuItemGetView().list, action);
    Frame(kCircle);
    ASSERT_TRUE(Until(ItemListOpen));
  }
  // The first item id of a category.
  static int32_t ItemOf(int32_t category) {
    for (int32_t id = 0; id < 289; id++)
      if (kmwemGetItemDataCategory(id) == category) return id;
    return -1;
  }
};

// ---- Texts

TEST(MenuTexts, SoulOrbMessages) {
  const int32_t e48 = hobiGetLevelEnergy(48), e49 = hobiGetLevelEnergy(49), e50 = hobiGetLevelEnergy(50);
  struct Case {
    int32_t level, exp, energy, gained;
    std::string text;
  } cases[] = {
      {50, e50, 100, 0, "ななこはこれ以上、<n>レベルがあがらないようだ"},
      {10, hobiGetLevelEnergy(10), 5, 0,
       "5のエネルギーを得た<n>次の段階に成長するには、<n>" +
           std::to_string(hobiGetLevelEnergy(11) - hobiGetLevelEnergy(10) - 5) + "のエネルギーが必要だ"},
      {10, hobiGetLevelEnergy(11) - 5, 5, 1,
       "5のエネルギーを得た<n>11段階に成長した<n>次の段階に成長するには、<n>" +
           std::to_string(hobiGetLevelEnergy(12) - hobiGetLevelEnergy(11)) + "のエネルギーが必要だ"},
      {49, e49, e50 - e49, 1,
       "300のエネルギーを得た<n>50段階に成長した<n>ななこはこれ以上、<n>レベルがあがらないようだ"},
      // a jump from 48 straight to the last level names no level beyond the last
      {48, e48, 1000, 2, "1000のエネルギーを得た<n>50段階に成長した<n>ななこはこれ以上、<n>レベルがあがらないようだ"},
  };
  for (const Case& c : cases) {
    char out[512];
    EXPECT_EQ(hobiMenuSoulOrbText(c.level, c.exp, c.energy, Sjis("ななこ").c_str(), out, sizeof out), c.gained)
        << c.level;
    EXPECT_EQ(std::string(out), Sjis(c.text)) << c.level;
  }
}

TEST(MenuTexts, CardQuestionAndIslandRowStayInTheirBuffers) {
  kmhobiClearNCBData();
  hobiNameCard card{};
  std::memset(card.nickname, 'A', sizeof card.nickname);  // no terminator, as a damaged card would hold
  kmhobiAddNCBData(&card);
  char out[40];
  hobiMenuCardQuestion(0, out, sizeof out);
  EXPECT_EQ(std::string(out), "AAAAAAAAAAAA" + Sjis("さんの名刺を捨てますか？"));
  hobiMenuIslandRow(95, out, sizeof out);
  EXPECT_EQ(std::string(out), Sjis("吉吉島へ"));
  hobiMenuIslandRow(90, out, 6);  // a name longer than the buffer is cut, never overrun
  EXPECT_LT(std::strlen(out), 6u);
  kmhobiClearNCBData();
}

TEST(MenuTexts, AnEditGivesBackOnlyAnAttachmentTheMailCarried) {
  kmwemClearPlayerItems();
  kmhobiClearBMData();
  const int32_t date[3] = {2006, 7, 15};
  kmhobiAddBMData(1, date, "x", nullptr, "t", -1, 0);  // a mail without attachment
  ASSERT_EQ(kmwemAddPlayerItem(10, 2), 0);
  hobiMenuBottleMailApplyEdit(0, 1, -1, -1, "", 10);
  EXPECT_EQ(kmhobiGetBMItemID(0), 10);
  EXPECT_EQ(kmwemCountPlayerItem(10), 1);
  EXPECT_EQ(kmwemCountPlayerItemSlots(), 1);          // nothing else came back
  hobiMenuBottleMailApplyEdit(0, 1, -1, -1, "", -1);  // the attachment taken off comes back
  EXPECT_EQ(kmhobiGetBMItemID(0), -1);
  EXPECT_EQ(kmwemCountPlayerItem(10), 2);
  kmhobiClearBMData();
  kmwemClearPlayerItems();
}

// ---- Belongings

TEST_F(MenuPagesTest, BelongingsEatAndTheCoopIslandRows) {
  const int32_t food = ItemOf(1);
  ASSERT_GE(food, 0);
  ASSERT_EQ(kmwemAddPlayerItem(food, 2), 0);
  OpenPage(0);
  ASSERT_GE(hobiMenuItemGetView().list, 0);
  EXPECT_EQ(hobiGetMenuWinRows(hobiMenuItemGetView().list), 8);
  ChooseAction(HOBI_ITEM_EAT);
  EXPECT_EQ(Sounds([] { Frame(kCircle); }), std::vector<int>{0});
  EXPECT_EQ(qujPlayerIsEating(), 1);
  EXPECT_EQ(kmwemCountPlayerItem(food), 1);
  Frames(8);
  EXPECT_EQ(hobiMenuItemGetView().step, 4);  // waiting for the meal
  qujPlayerResetItemActions();               // (the player task finishes eating)
  kmStatusFlags &= ~KM_STATUS_EVENT;
  ASSERT_TRUE(Until(ItemListOpen));  // the food list again
  // the player's HP gone after the meal closes the menu
  Frame(kCircle);
  qujPlayerResetItemActions();
  kmStatusFlags &= ~KM_STATUS_EVENT;
  kmwemSetPlayerHP(0);
  ASSERT_TRUE(Until([] { return hobiMainMenuGetMode() == MAINMENU_CLOSED; }));
  // on the co-op island eating and putting down are grey and refused
  kmwemSetPlayerHP(10);
  kmwemSetPlayerMapID(90);
  OpenPage(0);
  std::vector<int32_t> grey = Disabled(hobiMenuItemGetView().list);
  EXPECT_EQ(grey, (std::vector<int32_t>{HOBI_ITEM_EAT, HOBI_ITEM_PUT}));
  for (int32_t row : {HOBI_ITEM_EAT, HOBI_ITEM_PUT}) {
    hobiSetMenuWinCursor(hobiMenuItemGetView().list, row);
    EXPECT_EQ(Sounds([] { Frame(kCircle); }), std::vector<int>{2}) << row;
    EXPECT_EQ(hobiMenuItemGetView().step, 0);
  }
}

// Soul orbs at levels 48, 49 and 50: the energy is added with its message (49 reaching the last level
// names no level beyond it; at the last level nothing is added), the orb is spent either way.
TEST_F(MenuPagesTest, BelongingsSoulOrbsAtLevels48To50) {
  constexpr int32_t kOrb = 45;  // 100 of energy
  const struct {
    int32_t exp;  // levels 48, 49 and 50 begin at 5010, 5310 and 5610
    int32_t level, levelAfter;
    const char* text;
  } cases[] = {
      {5260, 48, 49, "100のエネルギーを得た<n>49段階に成長した<n>次の段階に成長するには、<n>250のエネルギーが必要だ"},
      {5560, 49, 50, "100のエネルギーを得た<n>50段階に成長した<n>ななこはこれ以上、<n>レベルがあがらないようだ"},
      {5610, 50, 50, "ななこはこれ以上、<n>レベルがあがらないようだ"},
  };
  for (const auto& c : cases) {
    kmwemResetPlayerData();
    kmwemClearPlayerItems();
    kmwemSetPlayerNickName(Sjis("ななこ").c_str());
    kmwemSetPlayerExp(c.exp);
    ASSERT_EQ(kmwemGetPlayerLevel(), c.level);
    kmwemSetPlayerMaxHP(100);
    kmwemSetPlayerHP(10);
    kmStatusFlags = 0;
    ASSERT_GE(kmwemAddPlayerItemOne(kOrb), 0);
    OpenPage(0);
    ChooseAction(HOBI_ITEM_USE);
    Frame(kCircle);
    ASSERT_TRUE(Until(DialogOpen));
    EXPECT_EQ(kmwemCountPlayerItem(kOrb), 0);
    EXPECT_EQ(DialogText(), Sjis(c.text)) << c.level;
    EXPECT_EQ(kmwemGetPlayerExp(), c.level < 50 ? c.exp + 100 : c.exp) << c.level;
    EXPECT_EQ(kmwemGetPlayerLevel(), c.levelAfter);
    Frame(kCross);
    Until([] { return hobiMenuItemGetView().step == 9 || ItemListOpen(); });
    Frame(kCross);
    Frame(kCross);
    kmhobiCloseMainMenu();
    Frames(6);
  }
}

// Putting down and throwing away: an equipped item held once is refused; throwing asks first, and no
// keeps the item.
TEST_F(MenuPagesTest, BelongingsPutAndThrowFollowTheReleasableRule) {
  constexpr int32_t lucky = 138;  // the bed in the room: held once, it may not be parted with
  kmqujSetFurnitureBed(0);
  ASSERT_GE(kmwemAddPlayerItemOne(lucky), 0);
  ASSERT_EQ(hobiIsItemEquipped(lucky), 1);
  OpenPage(0);
  ChooseAction(HOBI_ITEM_THROW);
  EXPECT_EQ(Sounds([] { Frame(kCircle); }), std::vector<int>{2});
  EXPECT_TRUE(ItemListOpen());
  Frame(kCross);
  ASSERT_TRUE(Until([] { return hobiMenuItemGetView().list >= 0; }));
  // with a second one it may go: no keeps it, yes throws one away with its message
  ASSERT_GE(kmwemAddPlayerItemOne(lucky), 0);
  for (const bool yes : {false, true}) {
    ChooseAction(HOBI_ITEM_THROW);
    EXPECT_EQ(Sounds([] { Frame(kCircle); }), std::vector<int>{0});
    ASSERT_TRUE(Until(DialogOpen));
    EXPECT_EQ(DialogText(), Sjis("本当に捨てますか？"));
    kmhobiSetDialog2Select(yes ? 1 : 0);
    Frame(kCircle);
    if (yes) {
      static std::string thrown;
      thrown = std::string(kmwemGetItemDataName(lucky)) + Sjis("を捨てた");
      ASSERT_TRUE(Until([] { return DialogOpen() && DialogText() == thrown; }));
      Frame(kCross);
    }
    ASSERT_TRUE(Until(ItemListOpen));
    EXPECT_EQ(kmwemCountPlayerItem(lucky), yes ? 1 : 2);
    Frame(kCross);
    ASSERT_TRUE(Until([] { return hobiMenuItemGetView().list >= 0; }));
  }
}

// ---- Furniture

TEST_F(MenuPagesTest, FurnitureSwapPutsThePieceInTheRoom) {
  kmwemSetPlayerMapID(99);
  kmqujSetFurnitureBed(0);
  ASSERT_GE(kmwemAddPlayerItemOne(138), 0);  // the bed in place
  ASSERT_GE(kmwemAddPlayerItemOne(141), 0);
  OpenPage(0);                                    // 入れ替え
  hobiSetMenuWinCursor(hobiGetLastMenuWin(), 2);  // ベッド
  Frame(kCircle);
  ASSERT_TRUE(Until(ItemListOpen));
  EXPECT_EQ(Sounds([] { Frame(kCircle); }), std::vector<int>{2});  // the bed already in the room
  Frame(QUJ_PAD_DOWN);
  Frames(2);
  EXPECT_EQ(Sounds([] { Frame(kCircle); }), std::vector<int>{0});
  EXPECT_EQ(kmqujGetFurnitureBed(), 3);
  EXPECT_EQ(hobiMainMenuGetMode(), MAINMENU_CLOSED);
  EXPECT_TRUE(qujPlayerIsEquipMsg());
  qujPlayerResetItemActions();
}

// ---- Chart and guardian angel

TEST_F(MenuPagesTest, ChartRefusesTheSendMessageUntilAllowedAndPagesThroughADiagnosis) {
  kmvoraClearEventFlag(27);
  OpenPage(2);
  kmhobiSetPsyMenuCursor(7);
  EXPECT_EQ(Sounds([] { Frame(kCircle); }), std::vector<int>{2});
  kmhobiSetPsyMenuCursor(1);
  Frame(kCircle);
  ASSERT_TRUE(Until([] { return kmhobiGetPsyTraitMenuOpen() != 0 && hobiMenuChartGetView().chartStep == 2; }));
  Frame(kCircle);  // the first trait
  ASSERT_TRUE(Until([] { return hobiMenuChartGetView().chartStep == 7 && kmhobiGetPsyResultStat() == 1; }));
  Frames(6);
  struct Turn {
    uint32_t key;
    int32_t sub;
  } turns[] = {{QUJ_PAD_LEFT, 4}, {QUJ_PAD_RIGHT, 0}, {QUJ_PAD_RIGHT, 1}};
  for (const Turn& t : turns) {
    Frame(t.key);
    EXPECT_EQ(hobiMenuChartGetView().sub, t.sub);
    ASSERT_TRUE(Until([] { return hobiMenuChartGetView().chartStep == 7 && kmhobiGetPsyResultStat() == 1; }));
    Frames(6);
  }
  Frame(kCross);
  ASSERT_TRUE(Until([] { return hobiMenuChartGetView().chartStep == 2; }));
  Frame(kCross);
  ASSERT_TRUE(Until([] { return hobiMenuChartGetView().chartStep == 0 && kmhobiGetPsyMenuOpen() != 0; }));
  Frame(kCross);
  EXPECT_EQ(hobiMainMenuGetStep(), MAINMENU_STEP_OPEN_TOP);
}

TEST_F(MenuPagesTest, TheAngelPageEndsWhenTheAngelHasNoStrengthLeft) {
  kmbixSetGuardAngelHP(0);
  hobiMenuAngelOpen();
  const int32_t list = hobiMenuChartGetView().angelList;
  ASSERT_GE(list, 0);
  hobiOpenDialog("x", HOBI_DIALOG_BUTTON, 1);
  Frames(3);
  EXPECT_EQ(hobiMenuAngelUpdate(), HOBI_PAGE_STAY);  // the angel's message first
  kmhobiCloseDialog();
  EXPECT_TRUE(Until([] { return hobiGetDialogStat() == HOBI_DIALOG_NONE; }));
  EXPECT_EQ(hobiMenuAngelUpdate(), HOBI_PAGE_BACK);
  EXPECT_EQ(hobiMenuChartGetView().angelList, -1);
  Frames(2);
  EXPECT_EQ(hobiGetMenuWinStat(list), 0);
}

// ---- Network

TEST_F(MenuPagesTest, NetworkListAwayInAShopAndOnTheIsland) {
  struct Case {
    int32_t map;
    uint32_t lan;
    std::vector<int32_t> grey;
    std::vector<int32_t> refused;
  } cases[] = {
      {22, 0, {1}, {1}},
      {101, 0, {0, 1}, {0, 1}},
      {90, 0, {1}, {1}},
      {90, KM_STATUS_LAN, {}, {}},
      // co-op play on away from the island: neither the way there nor back applies
      {22, KM_STATUS_LAN, {1}, {0}},
  };
  for (const Case& c : cases) {
    kmwemSetPlayerMapID(c.map);
    kmStatusFlags = c.lan;
    OpenPage(7);
    const int32_t list = hobiMenuNetworkGetView().list;
    ASSERT_GE(list, 0) << c.map;
    EXPECT_EQ(Disabled(list), c.grey) << c.map;
    for (int32_t row : c.refused) {
      hobiSetMenuWinCursor(list, row);
      EXPECT_EQ(Sounds([] { Frame(kCircle); }), std::vector<int>{2}) << c.map << " " << row;
      EXPECT_EQ(hobiMenuNetworkGetView().step, 0);
    }
    Frame(kCross);
    Frame(kCross);
    kmhobiCloseMainMenu();
    Frames(6);
  }
}

// Cross on the network list closes it: the top list comes back alone, and once the menu is closed no
// list is left on the field.
TEST_F(MenuPagesTest, CrossOnTheNetworkListClosesIt) {
  auto listsInUse = [] {
    int32_t n = 0;
    for (int32_t slot = 0; slot < kHobiMenuWinSlots; slot++) n += hobiGetMenuWinStat(slot) != 0 ? 1 : 0;
    return n;
  };
  OpenPage(7);
  ASSERT_GE(hobiMenuNetworkGetView().list, 0);
  EXPECT_EQ(Sounds([] { Frame(kCross); }), std::vector<int>{2});
  ASSERT_TRUE(Until([] { return hobiMainMenuGetStep() == 1; }));
  EXPECT_EQ(listsInUse(), 1) << "the top list alone";
  Frame(kCross);
  Frames(6);
  EXPECT_EQ(hobiMainMenuGetMode(), MAINMENU_CLOSED);
  EXPECT_EQ(listsInUse(), 0);
}

// During co-op play on the island: 渡す, アイテム, and the item chosen is handed to the co-op play.
TEST_F(MenuPagesTest, NetworkGivesAnItemToAPartner) {
  kmwemSetPlayerMapID(90);
  kmStatusFlags = KM_STATUS_LAN;
  bixLanModule* lan = bixLanGetModule();
  lan->ownSlot = 0;
  lan->offerItem = -1;
  ASSERT_GE(kmwemAddPlayerItemOne(10), 0);
  OpenPage(7);
  hobiSetMenuWinCursor(hobiMenuNetworkGetView().list, 2);
  Frame(kCircle);
  ASSERT_TRUE(Until([] { return hobiMenuNetworkGetView().second >= 0; }));
  EXPECT_EQ(hobiGetMenuWinRows(hobiMenuNetworkGetView().second), 2);
  Frame(kCircle);  // アイテム
  ASSERT_TRUE(Until(ItemListOpen));
  Frame(kCircle);
  ASSERT_TRUE(Until([] { return hobiMainMenuGetMode() == MAINMENU_CLOSED; }));
  EXPECT_EQ(lan->offerItem, 10);
  lan->ownSlot = -1;
  lan->offerItem = -1;
}

// ---- The room PC

class RoomPcTest : public MenuPagesTest {
 protected:
  void SetUp() override {
    MenuPagesTest::SetUp();
    kmwemSetPlayerMapID(99);
    kmwemSetPlayerGridX(5);
    kmwemSetPlayerGridZ(2);
    qujPlayerSetRotY(-1.5707964f);  // facing sector 2
    ASSERT_EQ(qujPlayerGetDir8(), 2);
  }
  // Circle at the PC, its list, then its first row.
  static void HomePage() {
    Frame(kCircle);
    ASSERT_EQ(hobiMainMenuGetMode(), MAINMENU_ROOM);
    ASSERT_TRUE(Until([] { return hobiMenuNetworkGetView().list >= 0; }));
    EXPECT_EQ(hobiGetMenuWinRows(hobiMenuNetworkGetView().list), 2);
    Frame(kCircle);
  }
};

TEST_F(RoomPcTest, DecliningTheTermsLeavesThePc) {
  kmhobiSetBrowserCOU(0);
  HomePage();
  ASSERT_TRUE(Until([] { return kmhobiGetRuleWinStat() == 1; }));
  Frame(kCircle);  // the terms window answers that they were not agreed to
  ASSERT_TRUE(Until([] { return hobiMainMenuGetMode() == MAINMENU_CLOSED; }));
  EXPECT_EQ(kmhobiGetBrowserCOU(), 0);
  EXPECT_EQ(kmStatusFlags & KM_STATUS_MENU, 0u);
}

TEST_F(RoomPcTest, AcceptedTermsGoStraightToTheSaveAndAFailedSaveLaunchesNothing) {
  kmhobiSetBrowserCOU(1);
  const std::string log = Capture([] {
                            HomePage();
                            Frames(6);
                          }).log;
  EXPECT_NE(log.find("[QUJ SAVE] request kind 0 keepClosed 1"), std::string::npos) << log;
  EXPECT_EQ(kmhobiGetRuleWinStat(), 0);
  // the request ends without a successful save: the PC is left, nothing is launched
  qujSaveRequestReset();
  kmStatusFlags &= ~(KM_STATUS_EVENT | KM_STATUS_FADE);
  ASSERT_NE(qujSaveGetResult(), 1);
  ASSERT_TRUE(Until([] { return hobiMainMenuGetMode() == MAINMENU_CLOSED; }));
  EXPECT_EQ(kmStatusFlags & KM_STATUS_MENU, 0u);
  GxoSetSoundFlag(1);
}

TEST_F(RoomPcTest, CrossOnThePcListLeavesIt) {
  Frame(kCircle);
  ASSERT_TRUE(Until([] { return hobiMenuNetworkGetView().list >= 0; }));
  EXPECT_EQ(Sounds([] { Frame(kCross); }), std::vector<int>{2});
  ASSERT_TRUE(Until([] { return hobiMainMenuGetMode() == MAINMENU_CLOSED; }));
  EXPECT_EQ(kmStatusFlags & KM_STATUS_MENU, 0u);
}

// ---- Play

TEST_F(MenuPagesTest, SearchPathShowsItsFindsAndDescribesTheOneChosen) {
  // two finds kept in the hidden belongings
  for (int32_t id : {222, 223}) ASSERT_GE(kmwemAddPlayerItemOne(id), 0);
  OpenPage(5);
  hobiSetMenuWinCursor(hobiMenuPlayGetList(), HOBI_PLAY_SEARCH);
  Frame(kCircle);
  ASSERT_TRUE(Until([] { return hobiGetIconPanelState()->open == 1 && hobiMainMenuGetStep() == 5; }));
  EXPECT_EQ(hobiMenuPlayGetSearchCount(), 2);
  Frames(2);
  EXPECT_TRUE(hobiIsIconPanelCellShown(1, 0));
  EXPECT_FALSE(hobiIsIconPanelCellShown(2, 0));
  hobiSetIconPanelCursor(2, 0);
  EXPECT_EQ(Sounds([] { Frame(kCircle); }), std::vector<int>{2});
  hobiSetIconPanelCursor(1, 0);
  EXPECT_EQ(Sounds([] { Frame(kCircle); }), std::vector<int>{0});
  ASSERT_TRUE(Until([] { return kmhobiGetItemDWinStat() != HOBI_DWIN_CLOSED; }));
  EXPECT_EQ(hobiGetItemDWin().item, 223);
  Frames(10);
  Frame(kCross);
  ASSERT_TRUE(
      Until([] { return hobiGetIconPanelState()->open == 1 && hobiMenuPlayGetSubStep(HOBI_PLAY_SEARCH) == 0; }, 120));
  Frames(2);
  int32_t column = -1, row = -1;
  hobiGetIconPanelCursor(&column, &row);
  EXPECT_EQ(column, 1);  // where the player left it
  Frame(kCross);
  ASSERT_TRUE(Until([] { return hobiMenuPlayGetList() >= 0; }));
}

// The certificates: a passed one is shown and opens its certificate; cross on it brings the panel back
// with its cursor where it was; a cell not passed is refused.
TEST_F(MenuPagesTest, CertificatesOpenThePassedOne) {
  kmvoraClearEventFlagData();
  kmvoraSetCertFlag(6);  // column 1, row 1
  OpenPage(5);
  hobiSetMenuWinCursor(hobiMenuPlayGetList(), HOBI_PLAY_CERTIFICATE);
  Frame(kCircle);
  ASSERT_TRUE(Until([] { return hobiGetIconPanelState()->open == 1 && hobiMainMenuGetStep() == 5; }));
  Frames(2);
  EXPECT_TRUE(hobiIsIconPanelCellShown(1, 1));
  EXPECT_FALSE(hobiIsIconPanelCellShown(0, 0));
  EXPECT_EQ(Sounds([] { Frame(kCircle); }), std::vector<int>{2});
  hobiSetIconPanelCursor(1, 1);
  EXPECT_EQ(Sounds([] { Frame(kCircle); }), std::vector<int>{0});
  ASSERT_TRUE(Until([] { return kmhobiGetCertWinStat() == 1; }));
  EXPECT_EQ(Sounds([] { Frame(kCross); }), std::vector<int>{2});
  ASSERT_TRUE(
      Until([] { return hobiGetIconPanelState()->open == 1 && hobiMenuPlayGetSubStep(HOBI_PLAY_CERTIFICATE) == 0; }));
  Frames(2);
  int32_t column = -1, row = -1;
  hobiGetIconPanelCursor(&column, &row);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(row, 1);
  Frame(kCross);
  ASSERT_TRUE(Until([] { return hobiMenuPlayGetList() >= 0; }));
  kmvoraClearEventFlagData();
}

TEST_F(MenuPagesTest, StarPanelsWithNoneReachableOnlyLetCrossLeave) {
  kmhobiSetStarPanel(-1);
  kmvoraClearEventFlagData();
  OpenPage(5);
  hobiSetMenuWinCursor(hobiMenuPlayGetList(), HOBI_PLAY_STAR_PANEL);
  Frame(kCircle);
  ASSERT_TRUE(Until([] { return hobiMenuPlayGetSubStep(HOBI_PLAY_STAR_PANEL) == 5; }));
  EXPECT_EQ(Sounds([] { Frame(kCircle); }), std::vector<int>{2});
  EXPECT_EQ(Sounds([] { Frame(kCross); }), std::vector<int>{2});
  ASSERT_TRUE(Until([] { return hobiMenuPlayGetList() >= 0; }));
}

TEST_F(MenuPagesTest, TheCoopIslandOffersOnlyTheNetCrosswordAndTheBonusJigsaw) {
  kmwemSetPlayerMapID(90);
  OpenPage(5);
  EXPECT_EQ(Disabled(hobiMenuPlayGetList()), (std::vector<int32_t>{0, 2, 3, 4, 5, 6}));
  for (int32_t row : {HOBI_PLAY_STAR_PANEL, HOBI_PLAY_TRIVIA}) {
    hobiSetMenuWinCursor(hobiMenuPlayGetList(), row);
    EXPECT_EQ(Sounds([] { Frame(kCircle); }), std::vector<int>{2});
  }
}

// The bottle mail desk without an empty bottle: a new mail is refused, cross leaves to the play list.
TEST_F(MenuPagesTest, BottleMailDeskWithoutABottle) {
  OpenPage(5);
  hobiSetMenuWinCursor(hobiMenuPlayGetList(), HOBI_PLAY_BOTTLE_MAIL);
  Frame(kCircle);
  ASSERT_TRUE(Until([] { return hobiMainMenuGetStep() == 5; }));
  Frames(6);
  EXPECT_EQ(Sounds([] { Frame(kCircle); }), std::vector<int>{2});
  EXPECT_EQ(Sounds([] { Frame(kCross); }), std::vector<int>{2});
  ASSERT_TRUE(Until([] { return hobiMenuPlayGetList() >= 0; }));
  EXPECT_EQ(hobiMenuBottleMailCanAttach(-1), 0);
}

// The bottle mail desk's read row: the received list opens from the main menu, triangle reads the
// mail under the cursor in the reader, cross goes back to the list and square asks to delete the mail
// being read; yes deletes it.
TEST_F(MenuPagesTest, BottleMailDeskReadsAndDeletesAReceivedMail) {
  kmhobiClearBMRData();
  const int32_t date[3] = {2006, 7, 1};
  kmhobiAddBMRData(1, date, "a", nullptr, "first mail", -1, 0);
  kmhobiAddBMRData(1, date, "b", nullptr, "second mail", -1, 0);
  OpenPage(5);
  hobiSetMenuWinCursor(hobiMenuPlayGetList(), HOBI_PLAY_BOTTLE_MAIL);
  Frame(kCircle);
  ASSERT_TRUE(Until([] { return kmhobiGetBMMenuWinStat() == 1; }));
  Frames(6);
  kmhobiSetBMMenuWinCursor(2);
  Frame(kCircle);
  ASSERT_TRUE(Until([] { return hobiBMGetListView().state == HOBI_BMLIST_OPEN; }));
  EXPECT_EQ(hobiBMGetListView().kind, HOBI_BMLIST_RECEIVED);
  EXPECT_EQ(kmhobiGetBMRListWinNum(), 2);
  Frame(QUJ_PAD_DOWN);
  Frame(QUJ_PAD_TRIANGLE);
  ASSERT_TRUE(Until([] { return hobiBMGetReadView().state == HOBI_BMREAD_SHOWN; }));
  EXPECT_EQ(std::string(hobiBMGetReadView().text), "second mail");
  Frame(kCross);
  ASSERT_TRUE(Until([] { return hobiBMGetListView().state == HOBI_BMLIST_OPEN; }));
  Frame(QUJ_PAD_TRIANGLE);
  ASSERT_TRUE(Until([] { return hobiBMGetReadView().state == HOBI_BMREAD_SHOWN; }));
  Frame(QUJ_PAD_SQUARE);
  ASSERT_TRUE(Until(DialogOpen));
  EXPECT_EQ(hobiBMGetListView().state, HOBI_BMLIST_CLOSED);
  kmhobiSetDialog2Select(1);  // the question starts on no
  Frame(kCircle);
  ASSERT_TRUE(Until([] { return kmhobiGetBMRNum() == 1; }));
  bmdata left;
  ASSERT_EQ(kmhobiGetBMRData(0, &left), 0);
  EXPECT_STREQ(left.text, "first mail");
}

// The nickname fortunes: 50 icons over two pages; an icon never earned is refused, L on the first page
// and R on the second do nothing, an earned one opens its nickname panel.
TEST_F(MenuPagesTest, TheNicknameCollectionOverTwoPages) {
  kmvoraClearEventFlagData();
  kmvoraSetSkulFlag(0);
  kmvoraSetSkulFlag(31);  // page 1, cell 6
  OpenPage(1);
  hobiSetMenuWinCursor(hobiMenuFortuneGetView().list, 1);  // あだな占い
  Frame(kCircle);
  ASSERT_TRUE(Until([] { return hobiGetIconPanelState()->open == 1 && hobiMenuFortuneGetView().step == 2; }));
  Frames(6);
  EXPECT_TRUE(hobiIsIconPanelCellShown(0, 0));
  EXPECT_FALSE(hobiIsIconPanelCellShown(1, 0));
  hobiSetIconPanelCursor(1, 0);
  Frames(1);
  EXPECT_EQ(Sounds([] { Frame(kCircle); }), std::vector<int>{2});
  EXPECT_EQ(Sounds([] { Frame(QUJ_PAD_L); }), std::vector<int>{});
  EXPECT_EQ(Sounds([] { Frame(QUJ_PAD_R); }), std::vector<int>{0});
  EXPECT_EQ(hobiMenuFortuneGetView().iconPage, 1);
  Frames(1);
  EXPECT_TRUE(hobiIsIconPanelCellShown(1, 1));
  EXPECT_FALSE(hobiIsIconPanelCellShown(0, 0));
  EXPECT_EQ(Sounds([] { Frame(QUJ_PAD_R); }), std::vector<int>{});
  hobiSetIconPanelCursor(1, 1);
  Frames(1);
  EXPECT_EQ(Sounds([] { Frame(kCircle); }), std::vector<int>{0});
  ASSERT_TRUE(Until([] { return kmhobiGetFTD_AdanaStat() == 1; }));
  kmvoraClearEventFlagData();
}

// The menu closed from outside (co-op play) while the second icon page is shown: the icons go with
// it, and opened again the fortune page starts from its list with the first icon page, not in the
// step it was left in.
TEST_F(MenuPagesTest, TheFortunePageStartsFreshAfterTheMenuWasClosed) {
  kmvoraClearEventFlagData();
  OpenPage(1);
  hobiSetMenuWinCursor(hobiMenuFortuneGetView().list, 1);  // あだな占い
  Frame(kCircle);
  ASSERT_TRUE(Until([] { return hobiGetIconPanelState()->open == 1 && hobiMenuFortuneGetView().step == 2; }));
  Frames(6);
  Frame(QUJ_PAD_R);
  ASSERT_EQ(hobiMenuFortuneGetView().iconPage, 1);
  kmhobiCloseMainMenu();
  Frames(6);
  const hobiMenuFortuneView closed = hobiMenuFortuneGetView();
  EXPECT_EQ(closed.step, 0);
  EXPECT_EQ(closed.iconPage, 0);
  EXPECT_EQ(closed.list, -1);
  EXPECT_EQ(hobiGetIconPanelState()->open, 0) << "the icons are taken down with the menu";
  OpenPage(1);
  EXPECT_EQ(hobiMenuFortuneGetView().entry, 0);
  hobiSetMenuWinCursor(hobiMenuFortuneGetView().list, 1);
  Frame(kCircle);
  ASSERT_TRUE(Until([] { return hobiGetIconPanelState()->open == 1 && hobiMenuFortuneGetView().step == 2; }));
  EXPECT_EQ(hobiMenuFortuneGetView().iconPage, 0);
}

// Today's fortune panel and the status window go with a menu closed from outside; a panel a script
// opened while the menu was closed stays.
TEST_F(MenuPagesTest, APagesWindowsGoWithTheMenuButAScriptsPanelStays) {
  OpenPage(3);
  ASSERT_TRUE(Until([] { return kmhobiGetStatusStat() == 2; }));
  kmhobiCloseMainMenu();
  EXPECT_TRUE(Until([] { return kmhobiGetStatusStat() == 0; }));
  Frames(6);
  OpenPage(1);
  hobiSetMenuWinCursor(hobiMenuFortuneGetView().list, 0);  // 今日の占い
  Frame(kCircle);
  ASSERT_TRUE(Until([] { return kmhobiGetFTD_MarianneStat() == HOBI_PANEL_OPEN; }));
  kmhobiCloseMainMenu();
  EXPECT_TRUE(Until([] { return kmhobiGetFTD_MarianneStat() == HOBI_PANEL_CLOSED; }));
  Frames(6);
  kmhobiOpenFTD_General("干支・総合運", "よい一日", 3, 1);
  ASSERT_TRUE(Until([] { return kmhobiGetFTD_GeneralStat() == HOBI_PANEL_OPEN; }));
  kmhobiCloseMainMenu();
  Frames(8);
  EXPECT_EQ(kmhobiGetFTD_GeneralStat(), HOBI_PANEL_OPEN);
  kmhobiCloseFTD_General();
  Until([] { return kmhobiGetFTD_GeneralStat() == HOBI_PANEL_CLOSED; });
}

}  // namespace
