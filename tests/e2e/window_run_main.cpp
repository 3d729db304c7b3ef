// quj_window_run: the program's start-up and frame loop on the sample disc entering the field on map 22
// as field_run does, then opening windows from frame 10 the way the script commands do: "--scene talk"
// (the default) a message window with a name plate and a yes/no choice, "--scene dialog" a yes/no
// dialog, "--scene keyboard" the name window with its kana keyboard ("--scene menu" opens nothing: the
// pad script opens the main menu), "--scene items" the belongings list of six shop items, "--scene
// purchase" the purchase window for the general shop's second item with its total window, "--scene
// shop" the general shop's list, where the pad script moves the cursor, then at frame 30 the list's
// chosen item asked for as the shop's script asks (the list locked, the purchase window opened). The
// window end-to-end tests run it headless with --frames, --screenshot and a pad script. "--scene save"
// asks the save task to save the game, as the main menu's save does: the savedata dialog's screens.
// The fortune scenes open a fortune panel after today's fortune ("fortune-general", "fortune-lucky",
// "fortune-nickname", "fortune-tarot", "fortune-grass": the list with fortune grass picked on two
// spots), the tarot spread ("tarot") and the send-message window ("sendmessage"). "--scene crossword" and
// "--scene islandmap" open the crossword of the first week on the island (the pad script opens its
// window from the main menu, or the island map with L), with the sound effects in the log. "--scene trivia" shows
// a trivia a resident told, "--scene trivia-book" the trivia book with five collected trivia of three
// kinds (the pad script opens a kind's pages). "--scene quiz2" the two-choice quiz, "--scene colour-chart"
// and "--scene colour-result" the colour therapy chart and result, "--scene date" and "--scene ranking"
// the date and today's ranking over the opening picture.
// "--scene status" opens the status window on its profile page (the pad script flips the pages),
// "--scene soulstatus" the guardian angel's soul status, "--scene plaque" the treasure search's rank
// plaque of rank index 10.
// the date and today's ranking over the opening picture; "--scene psy-picture" a psychology test's
// picture question of three rows and "--scene psy-result" a trait's result page.
// "--scene diary" the diary's calendar of the game month with three read papers, "--scene newspaper" the
// paper of 15 December 2006, "--scene jigsaw" a shuffled first jigsaw, "--scene starpanel" the first
// star panel with four fragments held (the pad script uses them).
// The communication windows: "--scene bm-received" the received bottle mails (five, one from a friend
// whose card discloses the compatibility), "--scene bm-reader" that friend's mail in the reader,
// "--scene bm-teikei" the fixed phrases, "--scene bm-editor" the bottle mail editor on a two-line text
// (the pad script opens its keyboard), "--scene rules" the terms of use, "--scene friends" the friend
// list of nine cards, "--scene namecard" a received card and "--scene owncard" the own card's switches;
// "--scene browser-keypad" the browser's number keypad for the first field (the pad script types).
// "--scene menu-nicknames" opens nothing but has six nickname fortunes earned; "--scene menu-results"
// opens nothing but has the three psychology examinations taken and the send-message entry allowed; "--scene
// menu-bottlemail" opens nothing but holds an empty bottle and five received mails (the pad script opens the desk);
// "--scene room" starts in the house's room 99 at the desk, facing the PC (the pad script opens the
// room list or the PC's) and "--scene room-wardrobe" at the wardrobe facing it (the pad script
// presses circle there).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "RunMain.h"
#include "game/comm/hobiBMEditWin.h"
#include "game/comm/hobiBottleMailWin.h"
#include "game/comm/hobiBrowserKeyboard.h"
#include "game/comm/hobiNCRuleWin.h"
#include "game/field/qujField.h"
#include "game/field/qujPlayer.h"
#include "game/field/qujSave.h"
#include "game/field/qujScreenFx.h"
#include "game/hobi/hobiChoiceWin.h"
#include "game/hobi/hobiDialog.h"
#include "game/hobi/hobiItemWin.h"
#include "game/hobi/hobiMsgWin.h"
#include "game/menu/hobiCrossword.h"
#include "game/menu/hobiDiaryWin.h"
#include "game/menu/hobiFTDWin.h"
#include "game/menu/hobiJigsawWin.h"
#include "game/menu/hobiNewspaperWin.h"
#include "game/menu/hobiOpeningWin.h"
#include "game/menu/hobiProfileWin.h"
#include "game/menu/hobiPsyTestWin.h"
#include "game/menu/hobiSendMessage.h"
#include "game/menu/hobiStarPanelWin.h"
#include "game/menu/hobiStatusWin.h"
#include "game/menu/hobiTarotWin.h"
#include "game/menu/hobiTreasureWin.h"
#include "game/menu/hobiUnchikuWin.h"
#include "game/state/bixSaveData.h"
#include "game/state/hobiSmallData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraFortuneData.h"
#include "game/state/voraPsyData.h"
#include "game/state/voraShop.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoTask.h"
#include "gxo/kmMain.h"
#include "k5w/K5WMath.h"

namespace {

const char* scene = "talk";

// A friend's card (uid 1..16) that shows everything, and five received mails, the third from him.
hobiNameCard FriendCard(int32_t n) {
  hobiNameCard c = {};
  const char* names[] = {"たけし", "はなこ", "ゆうき", "さくら", "けんた", "みどり", "そら", "あおい", "りく"};
  std::snprintf(c.nickname, sizeof c.nickname, "%s", names[n % 9]);
  for (int32_t k = 0; k < 16; k++) c.uid[k] = uint8_t(k + 1 + n);
  c.date[0] = 2006;
  c.date[1] = 6;
  c.date[2] = 1 + n;
  c.birthday[0] = 1990;
  c.birthday[1] = 4;
  c.birthday[2] = 12;
  c.sex = n % 2;
  c.blood = n % 4;
  c.horoscope = n % 12;
  c.zodiac = (n * 5) % 12;
  for (int32_t& o : c.open) o = 1;
  c.open[1] = n % 2;
  return c;
}

void ReceivedMails() {
  const hobiNameCard friendCard = FriendCard(0);
  kmhobiAddNCBData(&friendCard);
  const char* texts[] = {"はじめまして！<n>島の暮らしは楽しいです。", "今日は海がとてもきれいでした。",
                         "こんにちは、たけしです。<n>浜辺で大きな貝がらを拾ったので<n>送ります。大事にしてね！",
                         "お祭りが楽しみです。", "夜空の星がきれいに見えました。<n>流れ星も見えたよ。"};
  for (int32_t i = 0; i < 5; i++) {
    const int32_t date[3] = {2006, 7, 2 + 3 * i};
    kmhobiAddBMRData(i == 2 ? 0 : 1, date, i == 2 ? "たけし" : "吉吉島の住人", i == 2 ? friendCard.uid : nullptr,
                     texts[i], i == 2 ? 12 : -1, 0);
  }
}

// The communication windows' scenes; false for another scene.
bool OpenCommWindows() {
  const std::string s = scene;
  if (s == "bm-received" || s == "bm-reader") {
    ReceivedMails();
    if (s == "bm-received") {
      kmhobiOpenBMRListWin();
      return true;
    }
    bmdata mail;
    kmhobiGetBMRData(2, &mail);
    kmhobiOpenBMReadWin(&mail);
    return true;
  }
  if (s == "bm-teikei") {
    kmhobiOpenBMTeikeiWin();
    return true;
  }
  if (s == "bm-editor") {
    kmhobiOpenBMEditWin();
    kmhobiSetBMEditText("こんにちは！<n>げんきですか？");
    return true;
  }
  if (s == "rules") {
    kmhobiOpenRuleWin();
    return true;
  }
  if (s == "friends" || s == "namecard") {
    for (int32_t n = 0; n < 9; n++) {
      const hobiNameCard c = FriendCard(n);
      kmhobiAddNCBData(&c);
    }
    if (s == "friends")
      kmhobiOpenFriendListWin();
    else
      kmhobiOpenNameCardWin(HOBI_NCVIEW_RECEIVED, 1);
    return true;
  }
  if (s == "owncard") {
    kmhobiOpenNameCardWin(HOBI_NCVIEW_OWN, 0);
    return true;
  }
  if (s == "browser-keypad") {
    hobiBrowserKeypadOpen(1, 0, 320.0f, 80.0f);  // where the online task opens it
    return true;
  }
  return false;
}

// Where a room scene starts: the cell and the facing (degrees) of the desk or the wardrobe.
struct RoomPlace {
  int32_t x, z;
  float degrees;
};
RoomPlace RoomStart() {
  if (strcmp(scene, "room-wardrobe") == 0) return {0, 1, 0.0f};
  return {5, 2, -90.0f};
}

// The menu pages, the room and the shop windows, with the records they show (false: another scene).
bool OpenMenuPageWindows() {
  if (strcmp(scene, "menu-nicknames") == 0) {
    for (int32_t n : {0, 3, 7, 12, 18, 24}) kmvoraSetSkulFlag(n);  // earned nickname fortunes
    return true;
  }
  if (strcmp(scene, "menu-results") == 0) {
    // the three psychology examinations taken and the send-message entry allowed
    kmwemSetPlayerNickName("はな");
    for (int32_t n = 0; n < 3; n++) kmvoraSetPsyKensaResult(n, 2 + 5 * n);
    kmvoraSetEventFlag(27);
    return true;
  }
  if (strcmp(scene, "menu-bottlemail") == 0) {
    for (int32_t id = 0; id < 289; id++)
      if (kmwemGetItemDataCategory(id) == 3) {  // an empty bottle
        kmwemAddPlayerItemOne(id);
        break;
      }
    ReceivedMails();
    return true;
  }
  if (strncmp(scene, "room", 4) == 0) {
    qujPlayerSetRotY(RoomStart().degrees * 3.14159265f / 180.0f);
    return true;
  }
  if (strcmp(scene, "crossword") == 0 || strcmp(scene, "islandmap") == 0) {
    // the crossword of the first week, open on the island (statue 6 stands), read as a field start
    // does; the sound effects go to the log
    kmwemSetCrossMapID(1);
    kmwemSetStatueFlag(6);
    hobiCrosswordInit();
    GxoSetSoundFlag(0);
    return true;
  }
  if (strcmp(scene, "items") == 0) {
    kmwemClearPlayerItems();
    for (int32_t i = 0; i < 6; i++) kmwemAddPlayerItem(kmvoraGetShopItem(2, i), i + 1);
    kmhobiOpenItemWin(ITEMWIN_MASK_ALL);
    return true;
  }
  if (strcmp(scene, "purchase") == 0) {
    kmwemSetPlayerMoney(5000);
    kmwemClearPlayerItems();
    kmhobiOpenBuyWin(kmvoraGetShopItem(2, 1));
    return true;
  }
  if (strcmp(scene, "shop") == 0) {
    kmwemSetPlayerMoney(5000);
    kmwemClearPlayerItems();
    kmhobiOpenShopList(0);
    return true;
  }
  return false;
}

// The fortune, trivia, quiz and colour windows (false: another scene).
bool OpenFortuneWindows() {
  if (strncmp(scene, "fortune-", 8) == 0 || strcmp(scene, "tarot") == 0 || strcmp(scene, "sendmessage") == 0) {
    const char* reading = "今日は思いがけない幸運に恵まれそう。<n>人との出会いを大切にすると、さらに運気が上がります。";
    const std::string which = scene;
    if (which == "fortune-general") kmhobiOpenFTD_General("星座・総合運", reading, 3, 1);
    if (which == "fortune-lucky") kmhobiOpenFTD_Marianne("星座・恋愛運", reading, 2, 0, 5);
    if (which == "fortune-nickname") kmhobiOpenFTD_Adana("花占い", "ユリ", "まっすぐで清らかな人。", 0);
    if (which == "fortune-tarot") {
      kmhobiOpenFTD_Tarot(6, kmhobiGetTarotName(6), kmhobiGetTarotPosition(6), reading, 1);
    }
    if (which == "fortune-grass") {
      kmbixSetUranaisouTextID(0, 7);
      kmbixSetUranaisouFlag(0, 1);
      kmbixSetUranaisouTextID(2, 3);
      kmbixSetUranaisouFlag(2, 1);
      kmhobiOpenFTD_GrassList();
    }
    if (which == "tarot") kmhobiOpenTarot();
    if (which == "sendmessage") kmhobiOpenSendMessage();
    return true;
  }
  if (strcmp(scene, "trivia") == 0) {
    kmhobiOpenUnchiku(21, "ヤシの実は海に浮かんで<n>何千キロも旅をすることがあるんだほ。", 0);
    return true;
  }
  if (strcmp(scene, "trivia-book") == 0) {
    for (int32_t n : {0, 1, 2}) kmvoraSetUnchikuFlag(0, n);
    kmvoraSetUnchikuFlag(1, 1);
    kmvoraSetUnchikuFlag(3, 0);
    kmhobiOpenUnchikuBook();
    return true;
  }
  if (strcmp(scene, "quiz2") == 0) {
    kmhobiOpenQuiz2Win("島でいちばん<col.RED>高い</col>ところは<n>どこでしょう？", "ほし岳<n>あおぞら峠");
    return true;
  }
  if (strcmp(scene, "colour-chart") == 0) {
    kmhobiOpenColorTherapy("直感で下の２色から<n>気に入った色を選んでください。", 2, 5);
    return true;
  }
  if (strcmp(scene, "colour-result") == 0) {
    kmhobiOpenColorTherapyResult("今日のあなたのコンディション",
                                 "気持ちが前に向いています。<n>新しいことを始めるのにいい日です。");
    return true;
  }
  return false;
}

void OpenWindows() {
  if (strcmp(scene, "menu") == 0 || OpenCommWindows()) return;
  if (OpenMenuPageWindows() || OpenFortuneWindows()) return;
  if (strcmp(scene, "date") == 0) {
    kmhobiOpenDateWin(HOBI_DATE_PICTURE);
    return;
  }
  if (strcmp(scene, "ranking") == 0) {
    kmvoraSetTodayRank(17);
    kmvoraSetTodayBest(4, 2, 1);
    kmhobiOpenTodayRanking();
    return;
  }
  if (strcmp(scene, "status") == 0) {
    kmwemSetPlayerNickName("たろう");
    kmwemSetPlayerMoney(4321);
    kmhobiOpenStatus();
    return;
  }
  if (strcmp(scene, "plaque") == 0) {
    kmhobiOpenSagashiWin(10);
    return;
  }
  if (strcmp(scene, "soulstatus") == 0) {
    kmbixSetGuardAngelKind(1);
    kmbixSetGuardAngelGeneration(2);
    kmbixSetGuardAngelLevel(5);
    kmbixSetGuardAngelMaxHP(16);
    kmbixSetGuardAngelHP(12);
    kmbixSetGuardAngelExp(80);
    kmhobiOpenSoulStatus();
    return;
  }
  if (strcmp(scene, "psy-picture") == 0) {
    kmhobiOpenPsyPicture("森の中の小屋<n>海辺の灯台<n>山の上の城", 3, 31, 62);
    return;
  }
  if (strcmp(scene, "psy-result") == 0) {
    kmhobiOpenPsyResult(kmhobiGetPsyTraitName(6),
                        "まわりと力を合わせるのが得意です。<n>みんなの意見をまとめる役にも向いています。", 2);
    return;
  }
  if (strcmp(scene, "diary") == 0) {
    wemGameTime t = *kmwemGetGameTime();
    for (int32_t day : {3, 8, 12}) {
      t.day = day;
      kmhobiSetNewsReadFlag(&t);
    }
    kmhobiOpenDiary();
    return;
  }
  if (strcmp(scene, "newspaper") == 0) {
    const int32_t date[7] = {2006, 12, 15, 12, 0, 0, 5};  // a day of the sample disc's December
    kmhobiOpenNewspaper(date);
    return;
  }
  if (strcmp(scene, "jigsaw") == 0) {
    std::srand(11);
    voraJigsawSetSolved(0);
    voraJigsawShuffle(0);
    voraJigsawOpen(0);
    return;
  }
  if (strcmp(scene, "starpanel") == 0) {
    kmwemSetStarPanelID(0);
    kmhobiStartStarPanel(0);
    kmwemAddPlayerItem(131, 3);
    kmwemAddPlayerItem(132, 1);
    kmhobiOpenStarPanel(0);
    return;
  }
  if (strcmp(scene, "save") == 0) {
    qujSaveRequest(0, 0);  // the main menu's save: the savedata dialog over the closed wipe
    return;
  }
  if (strcmp(scene, "keyboard") == 0) {
    kmhobiOpenNameWin();
    return;
  }
  if (strcmp(scene, "dialog") == 0) {
    kmhobiOpenDialog2("島の地図を見ますか？<n>地図はメニューからいつでも見られます。");
    return;
  }
  kmhobiOpenNamePlate("マリアン");
  kmhobiOpenMsgWin("こんにちは！今日もいい天気ね。<n>一緒に<col.BLUE>浜辺</col>を歩かない？");
  kmhobiOpenSelect2();
}

int WindowAppMain(SceSize, void*) {
  kmAppStartUp();
  if (strncmp(scene, "room", 4) == 0)
    qujChangeField(KM_MODE_FIELD, 99, RoomStart().x, RoomStart().z, -1, -1, -1, -1, 0.0f, 0);
  else
    qujChangeField(KM_MODE_FIELD, 22, 13, 9, -1, -1, -1, -1, 0.0f, 0);
  GxoSetMode(KM_MODE_FIELD);
  for (int frame = 1;; frame++) {
    kmFrameLoopOnce();
    if (frame == 10) OpenWindows();
    if (frame == 30 && strcmp(scene, "shop") == 0) {
      kmhobiLockShopList();
      kmhobiOpenBuyWin(kmhobiGetShopListSelect());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // --scene NAME is this runner's own option; the rest are the program's
  return e2e_run::RunMain(argc, argv, WindowAppMain, {{"--scene", 1, [](char** v) { scene = v[0]; }}});
}
