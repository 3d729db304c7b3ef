// quj_journey_run: the program as quj runs it (boot logos, title, field), played by a driver that
// presses the pad as a player would, reading the screen's state between frames to know when. Two
// journeys, one per run, over the same save folder:
//   --journey new       the title's new game; on map 5 the new game's script asks for the profile,
//                       typed on the windows' keyboards (a name converted to kanji, a nickname, sex,
//                       birthday, blood type) and shows the player's costume figure (its picture into
//                       --picture FILE); map 22; a walk; a talk with a resident; the main menu's save,
//                       then a second one over it, agreed to in the savedata dialog.
//   --journey continue  the title's continue; map 3, where the continue's script takes the player
//                       back to the saved place on map 22; the main menu's delete, declined in the
//                       savedata dialog, then agreed to.
//   --journey line      map 22 entered directly; a fishing line set today at spot 6 and a day's fishing
//                       grass stock partly taken; the game saved as the main menu saves it.
//   --journey later     the title's continue of that save (on a later day): back on map 22, the line,
//                       the stock and the diary of a day away.
// The driver traces what it sees ("journey ..." lines) and ends the run; a step that does not come
// about traces "journey FAILED: WHAT" and ends the run with code 3. The rest of the options are the
// program's (--headless, --save, --start-time, --seed, --trace, ...).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RunMain.h"
#include "game/field/qujChara.h"
#include "game/field/qujField.h"
#include "game/field/qujPlayer.h"
#include "game/field/qujSave.h"
#include "game/field/qujTitle.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiMsgWin.h"
#include "game/menu/hobiMainMenu.h"
#include "game/menu/hobiProfileWin.h"
#include "game/script/voraNPC.h"
#include "game/script/voraScript.h"
#include "game/state/bixSaveData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoTask.h"
#include "gxo/kmMain.h"
#include "platform/PlatformDialog.h"
#include "platform/PlatformDisplay.h"
#include "platform/PlatformKernel.h"
#include "platform/PlatformLog.h"
#include "platform/PlatformPad.h"
#include "platform/PlatformPng.h"
#include "platform/PlatformSavedata.h"

namespace {

const char* journey = "new";
std::string picture;

[[noreturn]] void Fail(const char* what) {
  PlatformTrace("journey FAILED: %s (mode %d map %d)\n", what, GxoGetMode(), int(kmwemGetPlayerMapID()));
  std::fflush(stdout);
  PlatformExitProcess(3);
}

void Frame() { kmFrameLoopOnce(); }

void Frames(int n) {
  for (int i = 0; i < n; i++) Frame();
}

// Adds a pad script line for the next frame, then runs that frame.
void Pad(const std::string& items) {
  std::string error;
  if (!PlatformPadParseScript(std::to_string(PlatformPadFramesRead() + 1) + " " + items + "\n", &error))
    Fail(error.c_str());
  Frame();
}

void Tap(const char* button) {
  Pad(std::string("tap:") + button);
  Frame();  // a frame without the button, so that the next tap is a new press
}

template <class F>
void Until(F done, int most, const char* what) {
  for (int i = 0; i < most && !done(); i++) Frame();
  if (!done()) Fail(what);
}

// The message window waits for circle at the end of its text: pages on until `done`.
template <class F>
void TalkUntil(F done, int most, const char* what) {
  for (int i = 0; i < most && !done(); i++) {
    if (kmhobiGetMsgWinStat() == 2 && kmhobiGetMsgEnd() == 1)
      Tap("circle");
    else
      Frame();
  }
  if (!done()) Fail(what);
}

// Moves a cursor read by `get` to (col, row) with the pad's directions, one tap at a time.
template <class Get>
void MoveTo(Get get, int32_t col, int32_t row, const char* what) {
  for (int i = 0; i < 60; i++) {
    int32_t c = 0, r = 0;
    get(&c, &r);
    if (c == col && r == row) return;
    Tap(r > row ? "up" : r < row ? "down" : c > col ? "left" : "right");
  }
  Fail(what);
}

void KeyboardCursor(int32_t* col, int32_t* row) { hobiGetKeyboardCursor(col, row); }

// Types a kana text (Shift-JIS) on the keyboard: each character's cell found on the page shown.
void TypeKana(const char* text) {
  for (size_t at = 0; text[at] && text[at + 1]; at += 2) {
    int32_t col = -1, row = -1;
    for (int32_t r = 0; r < 5 && col < 0; r++)
      for (int32_t c = 0; c < 15 && col < 0; c++) {
        char out[3] = {};
        if (hobiIsKeyboardCellUsable(c, r) && hobiGetKeyboardChar("", out, c, r, 0) == 0 && out[0] == text[at] &&
            out[1] == text[at + 1])
          col = c, row = r;
      }
    if (col < 0) Fail("a character of the text is not on the keyboard");
    MoveTo(KeyboardCursor, col, row, "the keyboard cursor does not reach a character");
    Tap("circle");
  }
}

std::string Hex(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; p++) {
    char b[3];
    std::snprintf(b, sizeof b, "%02x", unsigned(uint8_t(*p)));
    out += b;
  }
  return out.empty() ? "-" : out;
}

// The player's name, nickname, money, place and belongings as one trace line.
void TracePlayer(const char* when) {
  std::string items;
  for (int32_t slot = 0; slot < 100; slot++) {
    const int32_t id = kmwemGetPlayerItemID(slot);
    if (id < 0) continue;
    char entry[32];
    std::snprintf(entry, sizeof entry, " %dx%d", int(id), int(kmwemGetPlayerItemNum(slot)));
    items += entry;
  }
  PlatformTrace("journey %s name %s nickname %s money %d map %d cell %d %d items%s\n", when,
                Hex(kmwemGetPlayerName()).c_str(), Hex(kmwemGetPlayerNickName()).c_str(), int(kmwemGetPlayerMoney()),
                int(kmwemGetPlayerMapID()), int(kmwemGetPlayerGridX()), int(kmwemGetPlayerGridZ()), items.c_str());
}

bool InField(int32_t map) {
  return GxoGetMode() == KM_MODE_FIELD && kmwemGetPlayerMapID() == map && !(kmStatusFlags & KM_STATUS_FADE);
}

// The title's menu, ready for input, with the cursor where the save check put it (and whether the boot
// logos were shown on the way).
void ReachTheTitleMenu() {
  Until([] { return GxoGetMode() == KM_MODE_TITLE && qujTitleState.phase == 1 && qujTitleState.state == 10; }, 1200,
        "the title menu never takes input");
  PlatformTrace("journey title cursor %d logos shown %d\n", int(qujTitleState.cursor), int(qujTitleState.launchFlag));
  PlatformTrace("journey title menu at frame %d\n", PlatformPadFramesRead());
}

std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (c < 0x800) {
      out.push_back(char(0xC0 | c >> 6));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      out.push_back(char(0xE0 | c >> 12));
      out.push_back(char(0x80 | (c >> 6 & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// The main menu's system page: triangle, the system entry (row 8 of the list), then row `row` of the
// page (0 save, 1 delete); returns once the save task's request has ended. Meanwhile each screen of
// the savedata dialog is traced when it comes up ("journey screen TITLE: FIRST LINE"), and those that
// wait for an answer get the next of `answers` as a pad script's item ("dialog:ok", "dialog:cancel").
void SystemPage(int32_t row, std::vector<std::string> answers = {}) {
  Tap("triangle");
  Until([] { return hobiMainMenuGetStep() == 1; }, 30, "the main menu never opens");
  for (int i = 0; i < 12 && hobiGetMenuWinCursor(hobiMainMenuGetTopWin()) != 8; i++) Tap("down");
  Tap("circle");
  Until([] { return hobiMainMenuGetSystemWin() >= 0; }, 30, "the system page never opens");
  Frames(6);
  for (int i = 0; i < 4 && hobiGetMenuWinCursor(hobiMainMenuGetSystemWin()) != row; i++) Tap("down");
  Tap("circle");
  Until([] { return qujSaveRequestIsIdle() == 0; }, 30, "the system page asks the save task for nothing");
  std::u16string shown;
  size_t next = 0;
  for (int i = 0; i < 600 && qujSaveRequestIsIdle() == 0; i++) {
    const PlatformDialogView v = PlatformDialogGetView();
    if (v.kind == PlatformDialogView::kSavedata && v.title + v.text != shown) {
      shown = v.title + v.text;
      PlatformTrace("journey screen %s: %s\n", Utf8(v.title).c_str(),
                    Utf8(v.text.substr(0, v.text.find(u'\n'))).c_str());
      if (!v.keys.empty() && next < answers.size()) {
        Pad(answers[next++]);
        continue;
      }
    }
    Frame();
  }
  if (qujSaveRequestIsIdle() != 1) Fail("the save task's request never ends");
  if (next != answers.size()) Fail("a savedata screen that waits for an answer never came");
}

// The three costume figures of a sex are shown.
bool CostumeShown(int32_t sex) {
  for (int32_t part = 0; part < 3; part++) {
    const int32_t slot = voraNPCGetCostume(sex, part);
    if (slot < 0 || !qujCharaIsVisible(slot)) return false;
  }
  return true;
}

// The picture on the screen into --picture FILE, when given.
void WritePicture() {
  if (picture.empty()) return;
  std::vector<uint32_t> pixels(480 * 272);
  std::string error;
  if (!PlatformDisplayCopyShown(pixels.data()) ||
      !PlatformPngWrite(picture, pixels.data(), 480, 272, 480, false, &error))
    Fail("the picture cannot be written");
}

void NewGame() {
  ReachTheTitleMenu();
  if (qujTitleState.cursor != 0) Fail("the title's cursor is not on the new game");
  TracePlayer("before");
  Tap("circle");
  // (the new game's script starts at once and clears the player's record, map included: map 5 is
  // known by its resident)
  Until([] { return GxoGetMode() == KM_MODE_FIELD && voraNPCFindKind(279) >= 0; }, 900,
        "the new game never reaches map 5");
  PlatformTrace("journey map 5\n");
  // the resident of map 5 starts the new game's script, which greets and opens the name window
  TalkUntil([] { return kmhobiGetNameWinStat() == 2 && hobiGetKeyboardStat() == 2; }, 600,
            "the name window never opens");
  TypeKana("はなこ");
  MoveTo(KeyboardCursor, 15, 3, "the cursor never reaches the convert key");
  Tap("circle");
  Frames(4);
  Tap("circle");  // the first candidate
  Frames(4);
  MoveTo(KeyboardCursor, 15, 7, "the cursor never reaches the end key");
  Tap("circle");
  PlatformTrace("journey typed name %s\n", Hex(kmhobiGetNameInput()).c_str());
  Until([] { return kmhobiGetNickNameWinStat() == 2 && hobiGetKeyboardStat() == 2; }, 300,
        "the nickname window never opens");
  TypeKana("はな");
  MoveTo(KeyboardCursor, 15, 7, "the cursor never reaches the end key");
  Tap("circle");
  Until([] { return kmhobiGetSexWinStat() == 2; }, 300, "the sex window never opens");
  for (int i = 0; i < 4 && kmhobiGetSexInput() != 1; i++) Tap("down");
  Tap("circle");
  Until([] { return kmhobiGetBirthdayWinStat() == 2; }, 300, "the birthday window never opens");
  for (const char* d = "19900517"; *d; d++) {
    MoveTo(kmhobiGetBirthdayCursor, *d - '0', 0, "the birthday cursor never reaches a digit");
    Tap("circle");
  }
  MoveTo(kmhobiGetBirthdayCursor, 10, 2, "the birthday cursor never reaches the end key");
  Tap("circle");
  Until([] { return kmhobiGetBloodWinStat() == 2; }, 300, "the blood type window never opens");
  for (int i = 0; i < 6 && kmhobiGetBloodInput() != 2; i++) Tap("down");
  Tap("circle");
  // the profile taken over: the costume figure of the chosen sex turns beside the player
  Until([] { return CostumeShown(kmwemGetPlayerSex()); }, 300, "the costume figure never shows");
  PlatformTrace("journey costume shown sex %d other hidden %d motion %d\n", int(kmwemGetPlayerSex()),
                CostumeShown(1 - kmwemGetPlayerSex()) ? 0 : 1,
                int(qujCharaGetMotion(voraNPCGetCostume(kmwemGetPlayerSex(), 0))));
  Frames(30);
  WritePicture();
  // the goodbye, the closing wipe and the first field
  TalkUntil([] { return InField(22); }, 1500, "the new game never reaches map 22");
  const int32_t* birthday = kmwemGetPlayerBirthday();
  PlatformTrace("journey profile sex %d blood %d birthday %d-%d-%d\n", int(kmwemGetPlayerSex()),
                int(kmwemGetPlayerBlood()), int(birthday[0]), int(birthday[1]), int(birthday[2]));
  TracePlayer("map22");

  // a walk up the meadow
  for (int i = 0; i < 20; i++) Pad("stick:128,0");
  Frames(10);
  PlatformTrace("journey walked to cell %d %d\n", int(kmwemGetPlayerGridX()), int(kmwemGetPlayerGridZ()));

  // a talk with Marian: the residents held still, she stands four cells ahead of the player
  Until([] { return voraNPCFindKind(259) >= 0; }, 60, "Marian is not on map 22");
  for (int32_t n = 0; n < voraNPCGetCount(); n++) voraNPCSetState(n, 4);
  const int32_t marian = voraNPCFindKind(259);
  K5WVector p{};
  qujPlayerGetPos(&p);
  const K5WVector there = {p.x, p.y, p.z + 4 * 39.2f, 1.0f};
  qujCharaSetPos(voraNPCGetChr(marian), &there);
  for (int i = 0; i < 60; i++) {
    qujPlayerGetPos(&p);
    const float dx = there.x - p.x, dz = there.z - p.z;
    if (dx * dx + dz * dz < 60.0f * 60.0f) break;
    Pad("stick:128,0");
  }
  Frames(10);
  Tap("circle");
  if (!voraScriptState.running || voraScript.iNPCID != marian) Fail("circle in front of Marian starts no talk");
  PlatformTrace("journey talk with Marian\n");
  TalkUntil([] { return !voraScriptState.running; }, 900, "the talk never ends");
  Until([] { return !(kmStatusFlags & KM_STATUS_EVENT); }, 60, "the talk's event never ends");
  PlatformTrace("journey talk ended\n");
  Frames(10);

  SystemPage(0);  // セーブ: a new save, no question
  PlatformTrace("journey save result %d\n", int(qujSaveGetResult()));
  Frames(10);
  SystemPage(0, {"dialog:ok"});  // again: over the first save, once the player agrees
  PlatformTrace("journey save again result %d\n", int(qujSaveGetResult()));
  TracePlayer("saved");
}

void Continue() {
  ReachTheTitleMenu();
  if (qujTitleState.cursor != 1) Fail("the title's cursor is not on continue");
  TracePlayer("before");
  Tap("circle");
  Until([] { return GxoGetMode() == KM_MODE_FIELD && voraNPCFindKind(314) >= 0; }, 900,
        "the continue never reaches map 3");
  PlatformTrace("journey map 3\n");
  Until([] { return InField(22); }, 900, "the continue's script never reaches map 22");
  TracePlayer("loaded");
  Frames(10);
  SystemPage(1, {"dialog:cancel"});  // 削除, declined: the save stays
  PlatformTrace("journey kept result %d file %d\n", int(qujSaveGetResult()),
                access((PlatformSavedataRoot() + "/ZQPV482130000/REVO.BIN").c_str(), F_OK) == 0 ? 1 : 0);
  Frames(10);
  SystemPage(1, {"dialog:ok"});  // 削除
  PlatformTrace("journey delete result %d\n", int(qujSaveGetResult()));
}

constexpr int32_t kLineSpot = 6;

// The line, the day's grass stock and the last play date as one trace line.
void TraceDay(const char* when) {
  const wemDateTime* last = kmwemGetLastPlayTime();
  PlatformTrace("journey %s line %d count %d stock %d last play %d-%d-%d\n", when, int(kmbixGetKingyoFlag(kLineSpot)),
                int(kmbixGetKingyoCount(kLineSpot)), int(kmbixGetUotsuriNUM()), int(last->year), int(last->month),
                int(last->day));
}

void SetLineAndSave() {
  qujChangeField(KM_MODE_FIELD, 22, 13, 9, -1, -1, -1, -1, 0.0f, 0);
  GxoSetMode(KM_MODE_FIELD);
  Until([] { return InField(22); }, 300, "map 22 is never entered");
  Frames(10);
  kmbixSetKingyoFlag(kLineSpot, 1);  // a line set today: it bites once the day has changed
  kmbixSetKingyoCount(kLineSpot, 0);
  kmbixSetUotsuriNUM(5);  // most of today's fishing grass taken
  qujSaveRequest(0, 0);
  Until([] { return qujSaveRequestIsIdle() == 0; }, 30, "the save task takes no request");
  Until([] { return qujSaveRequestIsIdle() == 1; }, 600, "the save never ends");
  PlatformTrace("journey save result %d\n", int(qujSaveGetResult()));
  TraceDay("saved");
}

void ContinueLater() {
  ReachTheTitleMenu();
  if (qujTitleState.cursor != 1) Fail("the title's cursor is not on continue");
  Tap("circle");
  Until([] { return InField(22); }, 1800, "the continue never reaches map 22");
  Frames(10);
  const wemGameTime* now = kmwemGetGameTime();
  PlatformTrace("journey today %d-%d-%d\n", int(now->year), int(now->month), int(now->day));
  TraceDay("continued");
  wemGameTime day{};  // the day between the one saved and today
  day.year = 2006;
  day.month = 7;
  day.day = 16;
  PlatformTrace("journey diary of the day away %s\n", Hex(kmwemGetDiaryText(&day)).c_str());
}

int JourneyAppMain(SceSize, void*) {
  kmAppStartUp();
  if (std::strcmp(journey, "new") == 0)
    NewGame();
  else if (std::strcmp(journey, "line") == 0)
    SetLineAndSave();
  else if (std::strcmp(journey, "later") == 0)
    ContinueLater();
  else
    Continue();
  PlatformTrace("journey done\n");
  std::fflush(stdout);
  PlatformExitProcess(0);
}

}  // namespace

int main(int argc, char** argv) {
  // --journey and --picture are this runner's own options; the rest are the program's
  return e2e_run::RunMain(
      argc, argv, JourneyAppMain,
      {{"--journey", 1, [](char** v) { journey = v[0]; }}, {"--picture", 1, [](char** v) { picture = v[0]; }}});
}
