// The main menu task: opening rules, the field and room lists, going into a page and back, the
// system page's save and delete requests, and closing from outside, frame by frame in the field mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HobiTestUtil.h"
#include "MainMenuTestUtil.h"
#include "common/Sjis.h"
#include "game/coop/hobiLanCntDwn.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayerItem.h"
#include "game/field/qujSave.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiItemWin.h"
#include "game/kmGame.h"
#include "game/menu/hobiCrossword.h"
#include "game/menu/hobiFTDWin.h"
#include "game/menu/hobiMainMenu.h"
#include "game/menu/hobiMenuFortune.h"
#include "game/state/tezRoom.h"
#include "game/state/voraFortuneData.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/kmMain.h"

namespace {

using hobi_test::Capture;
using hobi_test::EnterMode;
using hobi_test::kCircle;
using hobi_test::kCross;
using hobi_test::kTriangle;
using hobi_test::MainMenuTest;

TEST_F(MainMenuTest, TriangleOpensTheFieldListAfterFiveFrames) {
  Frame(kTriangle);
  EXPECT_EQ(hobiMainMenuGetMode(), MAINMENU_FIELD);
  EXPECT_NE(kmStatusFlags & KM_STATUS_MENU, 0u);
  int frames = 0;
  while (hobiMainMenuGetTopWin() < 0 && frames < 20) {
    Frame();
    frames++;
  }
  EXPECT_EQ(frames, 6);
  EXPECT_EQ(hobiGetMenuWinStat(hobiMainMenuGetTopWin()), 1);
  EXPECT_EQ(hobiGetMenuWinRows(hobiMainMenuGetTopWin()), 9);
  EXPECT_TRUE(Disabled(hobiMainMenuGetTopWin()).empty());
  // cross closes it at once and gives the menu status back
  const auto sounds = Capture([] { Frame(kCross); }).sounds;
  EXPECT_EQ(sounds, std::vector<int>{2});
  EXPECT_EQ(hobiMainMenuGetMode(), MAINMENU_CLOSED);
  EXPECT_EQ(kmStatusFlags & KM_STATUS_MENU, 0u);
}

TEST_F(MainMenuTest, NothingOpensWhileTheFieldIsBusyOrOutsideTheFieldMode) {
  for (uint32_t bit : {KM_STATUS_FADE, KM_STATUS_MSGWIN, KM_STATUS_EVENT, KM_STATUS_MINIGAME, KM_STATUS_LANBUSY}) {
    kmStatusFlags = bit;
    Frame(kTriangle);
    Frame(kCircle);
    EXPECT_EQ(hobiMainMenuGetMode(), MAINMENU_CLOSED) << bit;
  }
  kmStatusFlags = 0;
  Frame(kCircle);  // circle alone opens nothing away from the room's bed, PC and wardrobe
  EXPECT_EQ(hobiMainMenuGetMode(), MAINMENU_CLOSED);
  EnterMode(KM_MODE_FIELD_POSE);
  Frame(kTriangle);
  EXPECT_EQ(hobiMainMenuGetMode(), MAINMENU_CLOSED);
}

TEST_F(MainMenuTest, CoopIslandGreysRows) {
  kmwemSetPlayerMapID(90);
  OpenTop();
  EXPECT_EQ(Disabled(hobiMainMenuGetTopWin()), (std::vector<int32_t>{1, 2, 3, 4, 6, 8}));
  hobiSetMenuWinCursor(hobiMainMenuGetTopWin(), 8);
  EXPECT_EQ(Capture([] { Frame(kCircle); }).sounds, std::vector<int>{2});  // refused, the list stays
  EXPECT_EQ(hobiMainMenuGetStep(), 1);
  Frame(kCross);
  kmStatusFlags = KM_STATUS_LAN;
  OpenTop();
  EXPECT_EQ(Disabled(hobiMainMenuGetTopWin()), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 8}));
}

TEST_F(MainMenuTest, RoomListAndThePageRoundTrip) {
  kmwemSetPlayerMapID(99);
  OpenTop();
  EXPECT_EQ(hobiMainMenuGetMode(), MAINMENU_ROOM);
  EXPECT_EQ(hobiGetMenuWinY(hobiMainMenuGetTopWin()), 32.0f);
  // status (row 4 in the room): into the page, cross back; the list reopens on the same row
  hobiSetMenuWinCursor(hobiMainMenuGetTopWin(), 4);
  Frame(kCircle);
  EXPECT_EQ(hobiMainMenuGetStep(), 2);
  EXPECT_EQ(hobiMainMenuGetTopWin(), -1);
  Frames(6);
  EXPECT_EQ(hobiMainMenuGetStep(), 3);
  Frame(kCross);
  EXPECT_EQ(hobiMainMenuGetStep(), 0);
  OpenTop();
  EXPECT_EQ(hobiGetMenuWinCursor(hobiMainMenuGetTopWin()), 4);
  // the belongings (row 1 in the room): its action list, cross back to the top list
  hobiSetMenuWinCursor(hobiMainMenuGetTopWin(), 1);
  Frame(kCircle);
  Frames(6);
  EXPECT_EQ(hobiMainMenuGetStep(), 3);
  EXPECT_EQ(hobiGetMenuWinRows(hobiGetLastMenuWin()), 8);
  EXPECT_EQ(Capture([] { Frame(kCross); }).sounds, std::vector<int>{2});
  EXPECT_EQ(hobiMainMenuGetStep(), 0);
}

// In co-op play away from the co-op island, leaving the crossword brings back the co-op time left that
// a window over the list had hidden.
TEST_F(MainMenuTest, LeavingTheCrosswordInCoopPlayShowsTheTimeLeftAgain) {
  kmwemSetStatueFlag(6);  // the crossword row is open
  kmStatusFlags = KM_STATUS_LAN;
  kmhobiStartLANCntDwn(5);
  OpenTop();
  hobiSetMenuWinCursor(hobiMainMenuGetTopWin(), 5);  // 遊び
  Frame(kCircle);
  for (int i = 0; i < 10 && hobiMainMenuGetStep() != MAINMENU_STEP_PAGE; i++) Frame();
  Frame(kCircle);  // クロスワード
  for (int i = 0; i < 20 && kmhobiGetCrosswordStat() != HOBI_CROSS_ANSWERING; i++) Frame();
  ASSERT_EQ(kmhobiGetCrosswordStat(), HOBI_CROSS_ANSWERING);
  kmhobiShowLANCntDwn(0);
  Frame(kCross);
  for (int i = 0; i < 20 && kmhobiGetCrosswordStat() != HOBI_CROSS_CLOSED; i++) Frame();
  EXPECT_EQ(kmhobiIsLANCntDwnShown(), 1);
  for (int i = 0; i < 10 && hobiMainMenuGetStep() != MAINMENU_STEP_PAGE; i++) Frame();
  EXPECT_EQ(hobiMainMenuGetStep(), MAINMENU_STEP_PAGE);  // back on the play list
  EXPECT_EQ(kmhobiIsLANCntDwnShown(), 1);
  kmhobiStopLANCntDwn();
  kmwemClearStatueFlag(6);
}

TEST_F(MainMenuTest, SystemPageSavesOrDeletes) {
  struct Case {
    int32_t row;
    const char* request;
  };
  for (const Case& c :
       {Case{0, "[QUJ SAVE] request kind 0 keepClosed 0"}, Case{1, "[QUJ SAVE] request kind 1 keepClosed 0"}}) {
    OpenTop();
    hobiSetMenuWinCursor(hobiMainMenuGetTopWin(), 8);
    Frame(kCircle);
    Frames(6);
    ASSERT_GE(hobiMainMenuGetSystemWin(), 0);
    EXPECT_EQ(hobiGetMenuWinRows(hobiMainMenuGetSystemWin()), 2);
    hobiSetMenuWinCursor(hobiMainMenuGetSystemWin(), c.row);
    Frame(kCircle);
    EXPECT_NE(kmStatusFlags & KM_STATUS_MENU, 0u);
    const std::string log = Capture([] { Frame(); }).log;
    EXPECT_NE(log.find(c.request), std::string::npos) << log;
    EXPECT_EQ(hobiMainMenuGetMode(), MAINMENU_CLOSED);
    EXPECT_EQ(kmStatusFlags & KM_STATUS_MENU, 0u);
    EXPECT_EQ(qujSaveRequestIsIdle(), 0);
    // the request's closing wipe never runs here: the next case starts from an idle machine
    qujSaveRequestReset();
    kmStatusFlags &= ~(KM_STATUS_EVENT | KM_STATUS_FADE);
    GxoSetSoundFlag(1);
  }
  // cross on the system list goes back to the top list without a request
  OpenTop();
  hobiSetMenuWinCursor(hobiMainMenuGetTopWin(), 8);
  Frame(kCircle);
  Frames(6);
  const std::string log = Capture([] {
                            Frame(kCross);
                            Frames(8);
                          }).log;
  EXPECT_EQ(log.find("[QUJ SAVE]"), std::string::npos);
  EXPECT_EQ(hobiMainMenuGetStep(), 1);
  EXPECT_EQ(hobiGetMenuWinCursor(hobiMainMenuGetTopWin()), 8);
}

TEST_F(MainMenuTest, CloseFromOutsideTakesEverythingDownInFiveFrames) {
  OpenTop();
  hobiSetMenuWinCursor(hobiMainMenuGetTopWin(), 8);
  Frame(kCircle);
  Frames(6);
  const int32_t system = hobiMainMenuGetSystemWin();
  ASSERT_GE(system, 0);
  kmhobiCloseMainMenu();
  for (int i = 0; i < 4; i++) {
    Frame();
    EXPECT_NE(kmStatusFlags & KM_STATUS_MENU, 0u) << i;
  }
  Frame();
  EXPECT_EQ(kmStatusFlags & KM_STATUS_MENU, 0u);
  EXPECT_EQ(hobiGetMenuWinStat(system), 0);
  EXPECT_EQ(hobiMainMenuGetMode(), MAINMENU_CLOSED);
  Frame(kTriangle);
  EXPECT_EQ(hobiMainMenuGetMode(), MAINMENU_FIELD);
}

// The wardrobe: circle at its cell in the room closes the picture, enters the pose mode and offers
// changing clothes or taking the glasses off; cross goes back to the field mode at cell (1, 1).
TEST_F(MainMenuTest, WardrobeSequence) {
  kmwemSetPlayerMapID(99);
  kmwemSetPlayerGridX(0);
  kmwemSetPlayerGridZ(1);
  kmqujSetClothMegane(-1);
  auto endWipe = [] {
    Frame();
    EXPECT_NE(kmStatusFlags & KM_STATUS_FADE, 0u);
    kmStatusFlags &= ~KM_STATUS_FADE;  // (the screen effects task ends the wipe)
    Frame();
  };
  EXPECT_EQ(Capture([] { Frame(kCircle); }).sounds, std::vector<int>{0});
  EXPECT_EQ(hobiMainMenuGetMode(), MAINMENU_ROOM);
  EXPECT_NE(kmStatusFlags & KM_STATUS_MENU, 0u);
  endWipe();
  // the field changes mode; the task's init keeps the sequence
  EnterMode(KM_MODE_FIELD_POSE);
  hobiMainMenuInit();
  kmStatusFlags |= KM_STATUS_MENU;
  Frames(2);
  const int32_t list = hobiGetLastMenuWin();
  ASSERT_GE(list, 0);
  EXPECT_EQ(hobiGetMenuWinRows(list), 2);
  EXPECT_EQ(Disabled(list), std::vector<int32_t>{1});  // no glasses to take off
  hobiSetMenuWinCursor(list, 1);
  EXPECT_EQ(Capture([] { Frame(kCircle); }).sounds, std::vector<int>{2});
  // changing clothes: the belongings window of clothes and glasses, cross back to the list
  hobiSetMenuWinCursor(list, 0);
  Frame(kCircle);
  Frames(7);
  EXPECT_EQ(Capture([] { Frame(kCross); }).sounds, std::vector<int>{2});
  Frames(2);
  EXPECT_EQ(hobiGetMenuWinStat(hobiGetLastMenuWin()), 1);
  // with glasses: taking them off changes only the glasses
  kmqujSetClothMegane(2);
  hobiSetMenuWinCursor(hobiGetLastMenuWin(), 1);
  Frame(kCircle);
  std::string log;
  log += Capture([&] { endWipe(); }).log;
  Frames(2);  // the player task hides the parts, then swaps them
  log += Capture([&] { endWipe(); }).log;
  EXPECT_EQ(kmqujGetClothMegane(), -1);
  EXPECT_TRUE(qujPlayerIsEquipMsg());  // the message of the glasses taken off
  qujPlayerResetItemActions();         // (the player task shows it and gives the event status back)
  kmStatusFlags &= ~KM_STATUS_EVENT;
  Frames(2);
  // cross leaves the wardrobe: the menu status is given back and the field mode requested
  EXPECT_EQ(Capture([] { Frame(kCross); }).sounds, std::vector<int>{2});
  EXPECT_EQ(hobiMainMenuGetMode(), MAINMENU_CLOSED);
  EXPECT_EQ(kmStatusFlags & KM_STATUS_MENU, 0u);
  EXPECT_NE(kmStatusFlags & KM_STATUS_FADE, 0u);  // the field's own closing wipe
}

// The wardrobe's clothes: a garment chosen from the belongings goes on in its own slot of the outfit (an
// upper as the upper, a lower as the lower, glasses as the glasses) and leaves the other slots as
// they were.
TEST_F(MainMenuTest, TheWardrobePutsEachGarmentInItsOwnSlot) {
  kmwemSetPlayerMapID(99);
  kmwemSetPlayerGridX(0);
  kmwemSetPlayerGridZ(1);
  kmqujSetClothHead(0);
  kmqujSetClothUpper(0);
  kmqujSetClothLower(0);
  kmqujSetClothMegane(-1);
  auto endWipe = [] {
    Frame();
    ASSERT_NE(kmStatusFlags & KM_STATUS_FADE, 0u);
    kmStatusFlags &= ~KM_STATUS_FADE;  // (the screen effects task ends the wipe)
    Frame();
  };
  Frame(kCircle);
  endWipe();
  EnterMode(KM_MODE_FIELD_POSE);
  hobiMainMenuInit();
  kmStatusFlags |= KM_STATUS_MENU;
  const struct {
    int32_t item;  // an upper (46-75), a lower (76-104) or glasses (105-112)
    int32_t upper, lower, glasses;
  } cases[] = {{46 + 5, 5, 0, -1}, {76 + 7, 5, 7, -1}, {105 + 2, 5, 7, 2}, {46 + 3, 3, 7, 2}, {76 + 1, 3, 1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    kmwemClearPlayerItems();
    ASSERT_GE(kmwemAddPlayerItemOne(c.item), 0);  // the list's only entry
    Frames(2);
    const int32_t list = hobiGetLastMenuWin();
    ASSERT_GE(list, 0);
    hobiSetMenuWinCursor(list, 0);  // 着替える
    Frame(kCircle);
    Frames(7);
    ASSERT_EQ(kmhobiGetItemWinStat(), HOBI_ITEMLIST_OPEN);
    Frame(kCircle);
    endWipe();
    Frames(2);  // the player task hides the parts, then swaps them
    endWipe();
    EXPECT_EQ(kmqujGetClothUpper(), c.upper);
    EXPECT_EQ(kmqujGetClothLower(), c.lower);
    EXPECT_EQ(kmqujGetClothMegane(), c.glasses);
    EXPECT_EQ(kmqujGetClothHead(), 0);
    EXPECT_TRUE(qujPlayerIsEquipMsg());  // the message of the garment put on
    qujPlayerResetItemActions();         // (the player task shows it and gives the event status back)
    kmStatusFlags &= ~KM_STATUS_EVENT;
  }
  kmwemClearPlayerItems();
  kmqujSetClothUpper(0);
  kmqujSetClothLower(0);
  kmqujSetClothMegane(-1);
}

// The fortune page: today's five panels paged with right and left (the tarot panel after the blood
// type's, the lucky colour's after the tarot), each change taking 16 + 5 frames before the next panel opens;
// without a fortune every panel says so; cross goes back to the page's list, and cross there to the top.
TEST_F(MainMenuTest, TheFortunePagesTodaysPanels) {
  kmvoraClearFortuneTexts();
  OpenTop();
  hobiSetMenuWinCursor(hobiMainMenuGetTopWin(), 1);
  Frame(kCircle);
  Frames(6);
  ASSERT_EQ(hobiMainMenuGetStep(), 3);
  ASSERT_GE(hobiMenuFortuneGetView().list, 0);
  Frame(kCircle);  // 今日の占い
  for (int i = 0; i < 60 && kmhobiGetFTD_MarianneStat() != 1; i++) Frame();
  ASSERT_EQ(kmhobiGetFTD_MarianneStat(), 1);
  EXPECT_EQ(std::string(hobiFTDGetGeneral().text), quj_test::Sjis("占いを受けていません"));
  struct Turn {
    uint32_t key;
    int32_t panel;
  } turns[] = {{QUJ_PAD_LEFT, 4},  {QUJ_PAD_RIGHT, 0}, {QUJ_PAD_RIGHT, 1}, {QUJ_PAD_RIGHT, 2},
               {QUJ_PAD_RIGHT, 3}, {QUJ_PAD_RIGHT, 4}, {QUJ_PAD_RIGHT, 0}, {QUJ_PAD_RIGHT, 1}};
  for (const Turn& t : turns) {
    Frame(t.key);
    EXPECT_EQ(hobiMenuFortuneGetView().panel, t.panel);
    const auto stat = [&] {
      return t.panel == 0   ? kmhobiGetFTD_MarianneStat()
             : t.panel == 4 ? kmhobiGetFTD_TarotStat()
                            : kmhobiGetFTD_GeneralStat();
    };
    // the next panel opens 16 + 5 frames after the change (the page then settles for 6 more)
    constexpr int32_t kSettling = 8;
    int frames = 0;
    while (hobiMenuFortuneGetView().step != kSettling && frames < 60) {
      Frame();
      frames++;
    }
    EXPECT_EQ(frames, 21) << t.panel;
    for (int i = 0; i < 60 && stat() != 1; i++) Frame();
    ASSERT_EQ(stat(), 1) << t.panel;
    Frames(6);
  }
  EXPECT_EQ(Capture([] { Frame(kCross); }).sounds, std::vector<int>{2});
  for (int i = 0; i < 60 && hobiMenuFortuneGetView().list < 0; i++) Frame();
  EXPECT_GE(hobiMenuFortuneGetView().list, 0);
  EXPECT_EQ(kmhobiGetFTD_GeneralStat(), 0);
  Frame(kCross);
  EXPECT_EQ(hobiMainMenuGetStep(), 0);
}

}  // namespace
