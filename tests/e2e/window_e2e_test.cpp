// The windows over the field on the sample disc, as the player sees them: a message window with its
// speaker's name plate and a yes/no choice, a yes/no dialog, the kana keyboard with a typed name, the
// main menu, the belongings list (alone and with an item's description), the purchase window with
// its total, and a shop's list followed by its purchase window, over map 22.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/GoldenPicture.h"
#include "common/TempFiles.h"
#include "platform/PlatformPng.h"

namespace {

void ExpectScene(const std::string& scene, int frame, const std::string& padScript = "",
                 const std::string& picture = "", const std::string& options = "") {
  const std::string name = picture.empty() ? scene : picture;
  const std::string dir = quj_test::TempPath("window-" + name);
  std::filesystem::create_directory(dir);
  const std::string base = quj_test::TempPath("window-" + name);
  std::string pad;
  if (!padScript.empty()) {
    quj_test::WriteFile(base + ".pad", padScript);
    pad = " --pad-script '" + base + ".pad'";
  }
  const std::string cmd = std::string("'") + QUJ_WINDOW_RUN + "' --headless --start-time '2006-07-15 12:00:00'" + pad +
                          " --scene " + scene + " --frames " + std::to_string(frame) + " --screenshot " +
                          std::to_string(frame) + " --screenshot-dir '" + dir + "' " + options + " >" + base +
                          ".out 2>" + base + ".err";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << quj_test::ReadText(base + ".err");
  std::vector<uint32_t> shot;
  int w = 0, h = 0;
  std::string error;
  char shotName[32];
  std::snprintf(shotName, sizeof shotName, "/quj-%06d.png", frame);
  ASSERT_TRUE(PlatformPngRead(dir + shotName, &shot, &w, &h, &error)) << error;
  ASSERT_EQ(w, 480);
  ASSERT_EQ(h, 272);
  quj_test::ExpectGoldenPicture(
      shot.data(), 480, std::string(QUJ_SOURCE_DIR) + "/tests/e2e/golden/window-" + name + ".png", "window-" + name);
}

TEST(WindowsOverTheField, AMessageWindowWithANamePlateAndAYesNoChoice) { ExpectScene("talk", 50); }

TEST(WindowsOverTheField, AYesNoDialog) { ExpectScene("dialog", 20); }

// "はなこ" typed on the kana keyboard: the cursor starts on "あ" (0, 0); one tap every other frame.
TEST(WindowsOverTheField, TheKanaKeyboardWithATypedName) {
  std::string pad;
  int frame = 15;
  for (const char* tap :
       {"right", "right", "right", "right",  "right", "circle", "left", "left",  "left",  "left",  "left",  "down",
        "down",  "down",  "down",  "circle", "up",    "up",     "up",   "right", "right", "right", "right", "circle"}) {
    pad += std::to_string(frame) + " tap:" + tap + "\n";
    frame += 2;
  }
  ExpectScene("keyboard", 70, pad);
}

// The browser keypad with 1, 2, 3, 4 and 5 typed: four places, the fifth digit replacing the last (1235).
// Each digit: the cursor to the top left, right to the key's column, down for 5-9, circle.
TEST(WindowsOverTheField, TheBrowserKeypadWithATypedNumber) {
  std::string pad;
  int frame = 15;
  auto tap = [&](const char* button) {
    pad += std::to_string(frame) + " tap:" + button + "\n";
    frame += 2;
  };
  for (int d : {1, 2, 3, 4, 5}) {
    for (int i = 0; i < 4; i++) tap("left");
    tap("up");
    for (int i = 0; i < d % 5; i++) tap("right");
    if (d >= 5) tap("down");
    tap("circle");
  }
  ExpectScene("browser-keypad", frame + 4, pad);
}

// Triangle on the island opens the main menu's list.
TEST(WindowsOverTheField, TheMainMenuOpenOnMapTwentyTwo) { ExpectScene("menu", 60, "40 tap:triangle\n"); }

// The main menu's pages over map 22, each reached from the top list with the pad: the belongings'
// actions, the fortune list, the chart's diagnoses and analyses, the play list, the network list (away
// from the co-op island) and the system list.
TEST(WindowsOverTheField, TheMainMenusPages) {
  struct Page {
    const char* picture;
    int32_t downs;
  } pages[] = {{"menu-belongings", 0}, {"menu-fortune", 1}, {"menu-chart", 2}, {"menu-angel", 4},
               {"menu-play", 5},       {"menu-network", 7}, {"menu-system", 8}};
  for (const Page& p : pages) {
    std::string pad = "40 tap:triangle\n";
    int frame = 48;
    for (int32_t i = 0; i < p.downs; i++, frame += 2) pad += std::to_string(frame) + " tap:down\n";
    pad += std::to_string(frame) + " tap:circle\n";
    ExpectScene("menu", frame + 14, pad, p.picture);
  }
}

// The chart page's 贈る言葉 with the three examinations taken: the message composed from their results
// and the player's nickname.
TEST(WindowsOverTheField, TheChartsSendMessageWithTheExaminationsTaken) {
  std::string pad = "40 tap:triangle\n48 tap:down\n50 tap:down\n52 tap:circle\n";
  int frame = 66;
  for (int32_t i = 0; i < 7; i++, frame += 2) pad += std::to_string(frame) + " tap:down\n";
  pad += std::to_string(frame) + " tap:circle\n";
  ExpectScene("menu-results", frame + 30, pad, "menu-sendmessage");
}

// Cross on the network list goes back to the top list and cross there closes the menu: no list is left
// over the field.
TEST(WindowsOverTheField, TheNetworkListLeftWithCrossLeavesNoListBehind) {
  std::string pad = "40 tap:triangle\n";
  int frame = 48;
  for (int32_t i = 0; i < 7; i++, frame += 2) pad += std::to_string(frame) + " tap:down\n";
  pad += std::to_string(frame) + " tap:circle\n";
  pad += std::to_string(frame + 14) + " tap:cross\n" + std::to_string(frame + 28) + " tap:cross\n";
  ExpectScene("menu", frame + 44, pad, "menu-network-left");
}

// The fortune page's nickname fortunes: the first of the two icon pages with six icons earned.
TEST(WindowsOverTheField, TheNicknameIconPanel) {
  ExpectScene("menu-nicknames", 100, "40 tap:triangle\n48 tap:down\n50 tap:circle\n66 tap:down\n68 tap:circle\n",
              "menu-nicknames");
}

// In the house's room: triangle opens the room's list, whose first row opens the furniture pages;
// circle at the desk opens the PC's list.
TEST(WindowsOverTheField, TheRoomListTheFurnitureAndThePcList) {
  ExpectScene("room", 60, "40 tap:triangle\n", "room-menu");
  ExpectScene("room", 70, "40 tap:triangle\n50 tap:circle\n", "room-furniture");
  ExpectScene("room", 60, "40 tap:circle\n", "room-pc");
}

// The play page's bottle mail desk with an empty bottle held: its first choice over the field.
TEST(WindowsOverTheField, TheBottleMailDesk) {
  std::string pad = "40 tap:triangle\n";
  int frame = 48;
  for (int32_t i = 0; i < 5; i++, frame += 2) pad += std::to_string(frame) + " tap:down\n";  // 遊び
  pad += std::to_string(frame) + " tap:circle\n";
  frame += 16;
  for (int32_t i = 0; i < 5; i++, frame += 2) pad += std::to_string(frame) + " tap:down\n";  // ボトルメール
  pad += std::to_string(frame) + " tap:circle\n";
  ExpectScene("menu-bottlemail", frame + 20, pad, "menu-bottlemail");
}

// In the room: circle facing the wardrobe closes the picture, crosses into the pose mode and offers
// its choice there (without glasses worn, their row is grey).
TEST(WindowsOverTheField, TheWardrobesChoiceInThePoseMode) {
  ExpectScene("room-wardrobe", 140, "40 tap:circle\n", "room-wardrobe");
}

// The cursor moved to the third row.
TEST(WindowsOverTheField, TheBelongingsList) { ExpectScene("items", 40, "16 tap:down\n18 tap:down\n"); }

// Triangle on the third row: its description over the list, with the item's icon.
TEST(WindowsOverTheField, TheBelongingsListWithADescription) {
  ExpectScene("items", 40, "16 tap:down\n18 tap:down\n24 tap:triangle\n", "items-description");
}

// Up twice: three of the item.
TEST(WindowsOverTheField, ThePurchaseWindowWithItsTotal) { ExpectScene("purchase", 40, "20 tap:up\n22 tap:up\n"); }

// A purchase in the general shop: its list with the cursor on the second row, then the purchase window
// for that item in the list's place (the list hidden, so their texts never overlap), up once: two.
TEST(WindowsOverTheField, TheShopListThenItsPurchaseWindowInItsPlace) {
  const std::string pad = "16 tap:down\n36 tap:up\n";
  ExpectScene("shop", 24, pad, "shop-list");
  ExpectScene("shop", 44, pad, "shop-purchase");
}

// The main menu's save over an earlier save: the savedata dialog asks first, its panel over the
// closed wipe in the headless run's screenshot; the first save saved without a question.
TEST(WindowsOverTheField, TheSavedataDialogAsksBeforeOverwriting) {
  const std::string saves = quj_test::TempPath("window-saves");
  std::filesystem::remove_all(saves);
  std::filesystem::create_directory(saves);
  ExpectScene("save", 50, "", "save-saved", "--save '" + saves + "'");
  ASSERT_TRUE(std::filesystem::exists(saves + "/ZQPV482130000/REVO.BIN"));
  ExpectScene("save", 100, "", "save-overwrite", "--save '" + saves + "'");
}

}  // namespace

// The fortune panels after a fortune, the tarot spread swirling and the send-message window without
// examination results.
TEST(WindowsOverTheField, TheFortunePanels) {
  for (const char* panel : {"general", "lucky", "nickname", "tarot", "grass"}) {
    SCOPED_TRACE(panel);
    ExpectScene(std::string("fortune-") + panel, 30);
  }
}

TEST(WindowsOverTheField, TheTarotSpread) { ExpectScene("tarot", 30); }

TEST(WindowsOverTheField, TheSendMessageWindow) { ExpectScene("sendmessage", 30); }

// The trivia window: a trivia told by a resident, the book of the four kinds, and a kind's second
// page read from the sample disc's trivia file.
TEST(WindowsOverTheField, TheTriviaWindow) {
  ExpectScene("trivia", 30);
  ExpectScene("trivia-book", 30);
  ExpectScene("trivia-book", 50, "20 tap:circle\n40 tap:right\n", "trivia-pages");
}

// The opening screens' windows: the two-choice quiz with its bar moved to the second answer, the
// colour therapy chart and result, and the date and today's ranking over the opening picture.
TEST(WindowsOverTheField, TheOpeningScreens) {
  ExpectScene("quiz2", 30, "20 tap:down\n");
  ExpectScene("colour-chart", 30);
  ExpectScene("colour-result", 40);
  ExpectScene("date", 30);
  ExpectScene("ranking", 30);
}

// The status window on its profile page, flipped to the right on the belongings (the star fragments
// beside their colours) and twice on today's fortune; the guardian angel's soul status.
TEST(WindowsOverTheField, TheStatusWindows) {
  ExpectScene("status", 20);
  ExpectScene("status", 30, "22 tap:right\n", "status-belongings");
  ExpectScene("status", 30, "22 tap:right\n26 tap:right\n", "status-fortune");
  ExpectScene("soulstatus", 20);
}

// The treasure search's rank plaque of rank index 10 (the first dan), zoomed open.
TEST(WindowsOverTheField, TheRankPlaque) { ExpectScene("plaque", 40); }

// The psychology test windows: a picture question with the cursor moved to the last row, and a
// trait's result page with two marks.
TEST(WindowsOverTheField, ThePsychologyTestWindows) {
  ExpectScene("psy-picture", 30, "20 tap:up\n");
  ExpectScene("psy-result", 50);
}

namespace {

// A pad script of taps two frames apart, and the kana panel's cursor it has moved (from (0, 0)).
struct CrosswordPad {
  std::string text;
  int frame = 40, kx = 0, ky = 0;
  void Tap(const std::string& button, int times = 1) {
    for (int i = 0; i < times; i++, frame += 2) text += std::to_string(frame) + " tap:" + button + "\n";
  }
  // Circle on the grid opens the kana panel with its cursor on the first key.
  void OpenPanel() {
    Tap("circle");
    kx = ky = 0;
  }
  void Key(int x, int y) {
    Tap("down", (y - ky + 5) % 5);
    Tap("right", (x - kx + 10) % 10);
    Tap("circle");
    kx = x;
    ky = y;
  }
};

}  // namespace

// The crossword of the first week from the main menu's play list, typed in whole on the kana panel:
// カ and the voiced mark give ガ in the cell behind the cursor; the last letter completes the puzzle,
// which plays the completion sound once and shows the badge.
TEST(WindowsOverTheField, TheCrosswordTypedInWhole) {
  CrosswordPad pad;
  pad.Tap("triangle");
  pad.frame += 8;
  pad.Tap("down", 5);  // 遊び
  pad.Tap("circle");
  pad.frame += 8;
  pad.Tap("circle");  // クロスワード
  pad.frame += 14;
  // across メガネ from (0, 0): メ, カ, the voiced mark, ネ
  pad.OpenPanel();
  for (auto [x, y] : {std::pair{8, 1}, {0, 1}, {8, 4}, {3, 4}}) pad.Key(x, y);
  const std::string halfway = pad.text;
  const int halfwayFrame = pad.frame + 4;
  // down ネコ: コ at (2, 1)
  pad.Tap("cross");
  pad.Tap("r");
  pad.Tap("down");
  pad.OpenPanel();
  pad.Key(4, 1);
  // down メロン from (0, 0)
  pad.Tap("cross");
  pad.Tap("left", 2);
  pad.Tap("up");
  pad.OpenPanel();
  for (auto [x, y] : {std::pair{8, 1}, {9, 3}, {6, 4}}) pad.Key(x, y);
  // down イチゴ from (4, 0): ゴ is コ and the voiced mark on the cell itself
  pad.Tap("cross");
  pad.Tap("up", 2);
  pad.Tap("left");
  pad.OpenPanel();
  for (auto [x, y] : {std::pair{1, 0}, {1, 3}, {4, 1}, {8, 4}}) pad.Key(x, y);
  // across ハガキ from (0, 4)
  pad.Tap("cross");
  pad.Tap("down", 2);
  pad.Tap("right");
  pad.Tap("l");
  pad.OpenPanel();
  for (auto [x, y] : {std::pair{5, 0}, {0, 1}, {8, 4}, {1, 1}}) pad.Key(x, y);
  const int done = pad.frame + 12;
  ExpectScene("crossword", halfwayFrame, halfway, "crossword-typing");
  ExpectScene("crossword", done, pad.text, "crossword-complete", "--log");
  const std::string base = quj_test::TempPath("window-crossword-complete");
  const std::string log = quj_test::ReadText(base + ".err") + quj_test::ReadText(base + ".out");
  int completions = 0;
  for (size_t at = log.find("num: 20 "); at != std::string::npos; at = log.find("num: 20 ", at + 1)) completions++;
  EXPECT_EQ(completions, 1) << "the completion sound plays once";
}

// L on map 22 opens the island map of stage 0 with the marker on the player's area; a second L lays
// the crossword over the island and shows the player's dot.
TEST(WindowsOverTheField, TheIslandMap) {
  ExpectScene("islandmap", 50, "40 tap:l\n", "islandmap");
  ExpectScene("islandmap", 60, "40 tap:l\n50 tap:l\n", "islandmap-crossword");
}

// The diary's calendar with today's cell and three newspaper marks, then the page of the 12th with
// its moon; the paper of 15 December; a shuffled jigsaw with a piece in hand; the first star panel
// with two yellow stars and one blue lit from the fragments held.
TEST(WindowsOverTheField, TheDiaryNewspaperJigsawAndStarPanelWindows) {
  ExpectScene("diary", 20);
  ExpectScene("diary", 40, "16 tap:up\n18 tap:left\n20 tap:left\n22 tap:left\n24 tap:circle\n", "diary-page");
  ExpectScene("newspaper", 25);
  ExpectScene("jigsaw", 40, "24 tap:right\n26 tap:circle\n28 tap:down\n");
  ExpectScene("starpanel", 90, "38 tap:circle\n");
}

// The communication windows: the received bottle mails with the cursor on the third, that mail in the
// reader with the sender's compatibility, the fixed phrases, the editor's keyboard with "か" voiced
// to "が" typed after the text, the terms of use scrolled and agreed to, the friend list, a received
// card and the own card's switches with the second row flipped.
TEST(WindowsOverTheField, TheCommunicationWindows) {
  ExpectScene("bm-received", 30, "20 tap:down\n22 tap:down\n");
  ExpectScene("bm-reader", 30);
  ExpectScene("bm-teikei", 30, "22 tap:down\n");
  ExpectScene("bm-editor", 50,
              "14 tap:down\n16 tap:circle\n26 tap:down\n28 tap:circle\n30 tap:down\n32 tap:left\n34 tap:left\n"
              "36 tap:left\n38 tap:left\n40 tap:circle\n");
  ExpectScene("rules", 30, "14 tap:down\n16 tap:down\n18 tap:down\n20 tap:left\n");
  ExpectScene("friends", 30, "20 tap:down\n");
  ExpectScene("namecard", 30);
  ExpectScene("owncard", 30, "14 tap:down\n16 tap:right\n");
}
