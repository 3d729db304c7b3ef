// The choice window (see hobiChoiceWin.h): one menu window opened with a text, placed, re-texted and,
// with self close, closed on circle or cross.
#include "game/hobi/hobiChoiceWin.h"

#include <cstdio>
#include <cstring>

#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoSfx.h"

namespace {

// The one record behind all the open forms below, so they share a single window. An open clears
// and refills it, and hobiChoiceWinUpdate applies a pending retext and watches the pad. menuWin
// keeps its slot after a close, which lets InUse go on following the window until its stat reads
// 0.
struct hobiChoiceState {
  uint8_t selfClose;
  uint8_t spare;
  uint8_t retextPending;
  char text[256];
  float width, height;
  float x, y;
  int32_t lineCount;
  int32_t menuWin;
  int32_t open;
};
// Three flag bytes and 256 text bytes make 259, padded to 260; the seven 4-byte fields after them
// add 28, which gives 288.
static_assert(sizeof(hobiChoiceState) == 288, "the choice record is 288 bytes");

hobiChoiceState gChoice = [] {
  hobiChoiceState c{};
  c.menuWin = -1;
  return c;
}();

const char* const kYesNo = "はい<n>いいえ";
const char* const kThreeWay = "はい<n>どちらでもない<n>いいえ";
const char* const kBrowserMenu = "トップページ<n>再読み込み<n>ブラウザを終了<n>キャンセル";
const char* const kVerbs[11] = {"押す", "壊す", "釣る", "投げる", "のぞく", "入る",
                                "読む", "流す", "寝る", "置く",   "聞く"};

// A zeroed record whose menu window is no slot.
void Clear() {
  std::memset(&gChoice, 0, sizeof gChoice);
  // Slot 0 is a valid slot (a failed create is negative), so the zero left by the memset would
  // name a window that is not ours.
  gChoice.menuWin = -1;
}

// The menu window's own stat, not the open flag, decides whether a new open is let in. The first
// open after Clear relies on slot -1 reading 0.
int32_t InUse() { return hobiGetMenuWinStat(gChoice.menuWin); }

// Appends a string cut at 24 bytes (with the warning of its number) to out.
void AppendCut(char* out, size_t size, const char* str, int n) {
  // 24 bytes and the terminator. Two cut strings with <n> between them need at most 24 + 3 + 24 +
  // 1 = 52 bytes and three need 79; the callers' buffers hold 60 and 80, so a longer cut needs
  // larger buffers too.
  char part[25] = {};
  const char* s = str ? str : "";
  if (std::strlen(s) > 24) GxoPrintf("Warning!! - str%d is over size!\n!", n);
  std::snprintf(part, sizeof part, "%s", s);
  // strncat writes its terminator after the count it is given, hence the one byte held back.
  std::strncat(out, part, size - std::strlen(out) - 1);
}

void BuildPair(char* out, size_t size, const char* str1, const char* str2) {
  // AppendCut finds its place with strlen, so out must start as an empty string. A null string
  // leaves an empty row, and the <n> is still written.
  std::memset(out, 0, size);
  AppendCut(out, size, str1, 1);
  std::strncat(out, "<n>", size - std::strlen(out) - 1);
  AppendCut(out, size, str2, 2);
}

void BuildTriple(char* out, size_t size, const char* str1, const char* str2, const char* str3) {
  BuildPair(out, size, str1, str2);
  std::strncat(out, "<n>", size - std::strlen(out) - 1);
  AppendCut(out, size, str3, 3);
}

// The verb and quit; an index outside the table opens nothing.
bool BuildVerb(char* out, size_t size, int32_t index) {
  std::memset(out, 0, size);
  // The bound goes with the eleven entries of kVerbs; both change together.
  if (index < 0 || index > 10) {
    GxoPrintf("Warning!! - verb %d is not in the verb table\n", index);
    return false;
  }
  std::snprintf(out, size, "%s<n>やめる", kVerbs[index]);
  return true;
}

}  // namespace

void kmhobiOpenChoiceWinAt(const char* text, float x, float y) {
  if (InUse()) return;
  // Cleared before the create, so a failed create leaves open at 0 and menuWin at -1.
  // kmhobiOpenChoiceWin reads that flag to learn whether there is a window to move.
  Clear();
  const float box[4] = {x, y, -20.0f, 96.0f};
  const int32_t slot = hobiCreateMenuWin(0, box, 0, text);
  if (slot < 0) return;
  hobiOpenMenuWin(slot);
  gChoice.menuWin = slot;
  gChoice.x = x, gChoice.y = y;
  gChoice.open = 1;
}

int32_t kmhobiOpenChoiceWinAtAuto(const char* text, float x, float y) {
  // A busy window is left untouched and its nonzero stat is returned instead of 1.
  if (const int32_t used = InUse()) return used;
  kmhobiOpenChoiceWinAt(text, x, y);
  // Set after the open, because the Clear inside it would wipe the flag.
  gChoice.selfClose = 1;
  return 1;
}

void kmhobiOpenChoiceWin(const char* text) {
  if (InUse()) return;
  // The position depends on the size, which is asked of the menu window once it exists; so it
  // opens at 0, 0 and is moved before this call returns.
  kmhobiOpenChoiceWinAt(text, 0, 0);
  if (!gChoice.open) return;
  const int32_t slot = gChoice.menuWin;
  // Two rows are 2 * 16 + 16 = 48 high, so y is 160; a width of 80 puts x at 368.
  const float x = 448.0f - hobiGetMenuWinW(slot), y = 208.0f - (hobiGetMenuWinRows(slot) * 16.0f + 16.0f);
  hobiMoveMenuWin(slot, x, y);
  gChoice.x = x, gChoice.y = y;
}

void kmhobiOpenChoiceWinAuto(const char* text) {
  // The same test is made inside kmhobiOpenChoiceWin, but that returns nothing. Without it here, a
  // refused open would still switch self close on for the window already up.
  if (InUse()) return;
  kmhobiOpenChoiceWin(text);
  gChoice.selfClose = 1;
}

void kmhobiCloseChoiceWin() {
  if (!InUse()) return;
  hobiCloseMenuWin(gChoice.menuWin);
  // The flag drops at once, while the slot stays in menuWin; an owner can therefore read "not
  // open" while InUse still refuses a new open.
  gChoice.open = 0;
}

void hobiSetChoiceWinInputOff(int32_t on) { hobiSetMenuWinInputOff(gChoice.menuWin, on); }
void kmhobiSetChoiceCursor(int32_t row) { hobiSetMenuWinCursor(gChoice.menuWin, row); }
int32_t kmhobiGetChoiceCursor() { return hobiGetMenuWinCursor(gChoice.menuWin); }
int32_t kmhobiIsChoiceWinOpen() { return gChoice.open; }
int32_t hobiGetChoiceMenuWin() { return gChoice.menuWin; }

// Measures and stores the new text, then leaves the change to the next hobiChoiceWinUpdate. The
// position stays as it was; kmhobiResetChoiceWin is the form that also works out a new one.
void hobiSetChoiceWinText(const char* text) {
  const char* t = text ? text : "";
  int32_t rows = 1, longest = 0, len = 0;
  for (const char* p = t; *p;) {
    if (std::strncmp(p, "<n>", 3) == 0) {
      rows++, len = 0, p += 3;
      continue;
    }
    // Counts bytes, at 8 pixels a byte. "ab<n>abcd" gives 2 rows and a longest of 4, so width 48
    // and height 48.
    if (++len > longest) longest = len;
    p++;
  }
  if (rows > kHobiMenuWinRows) rows = kHobiMenuWinRows;
  gChoice.width = float(longest) * 8.0f + 16.0f;
  gChoice.height = float(rows) * 16.0f + 16.0f;
  gChoice.lineCount = rows;
  std::snprintf(gChoice.text, sizeof gChoice.text, "%s", t);
  gChoice.retextPending = 1;
  // The old text is hidden until the update has resized the window, so it is not shown in a box
  // that does not fit it.
  hobiSetMenuWinTextVisible(gChoice.menuWin, 0);
}

void kmhobiResetChoiceWin(const char* text) {
  hobiSetChoiceWinText(text);
  // Keeps the right edge at 448 and the bottom at 208: a 48 by 48 window goes to 400, 160. The
  // move itself happens with the pending retext.
  gChoice.x = 448.0f - gChoice.width;
  gChoice.y = 208.0f - gChoice.height;
}

// ---- Families

void kmhobiOpenSelect2() { kmhobiOpenChoiceWin(kYesNo); }
void kmhobiOpenSelect2Text(const char* text) { kmhobiOpenChoiceWin(text); }
void kmhobiOpenSelect2Str(const char* str1, const char* str2) {
  char text[60];
  BuildPair(text, sizeof text, str1, str2);
  kmhobiOpenChoiceWin(text);
}
void kmhobiOpenSelect2Auto() { kmhobiOpenChoiceWinAuto(kYesNo); }
void kmhobiOpenSelect2TextAuto(const char* text) { kmhobiOpenChoiceWinAuto(text); }
void kmhobiOpenSelect2StrAuto(const char* str1, const char* str2) {
  char text[60];
  BuildPair(text, sizeof text, str1, str2);
  kmhobiOpenChoiceWinAuto(text);
}
void kmhobiCloseSelect2() { kmhobiCloseChoiceWin(); }
void kmhobiSetSelect2Cursor(int32_t row) { kmhobiSetChoiceCursor(row); }
int32_t kmhobiGetSelect2Cursor() { return kmhobiGetChoiceCursor(); }
int32_t kmhobiIsSelect2Open() { return kmhobiIsChoiceWinOpen(); }

void kmhobiOpenSelect3() { kmhobiOpenChoiceWin(kThreeWay); }
void kmhobiOpenSelect3Text(const char* text) { kmhobiOpenChoiceWin(text); }
void kmhobiOpenSelect3Str(const char* str1, const char* str2, const char* str3) {
  char text[80];
  BuildTriple(text, sizeof text, str1, str2, str3);
  kmhobiOpenChoiceWin(text);
}
void kmhobiOpenSelect3Auto() { kmhobiOpenChoiceWinAuto(kThreeWay); }
void kmhobiOpenSelect3TextAuto(const char* text) { kmhobiOpenChoiceWinAuto(text); }
void kmhobiOpenSelect3StrAuto(const char* str1, const char* str2, const char* str3) {
  char text[80];
  BuildTriple(text, sizeof text, str1, str2, str3);
  kmhobiOpenChoiceWinAuto(text);
}
void kmhobiCloseSelect3() { kmhobiCloseChoiceWin(); }
void kmhobiSetSelect3Cursor(int32_t row) { kmhobiSetChoiceCursor(row); }
int32_t kmhobiGetSelect3Cursor() { return kmhobiGetChoiceCursor(); }
int32_t kmhobiIsSelect3Open() { return kmhobiIsChoiceWinOpen(); }

void kmhobiOpenSelectVerb(int32_t index) {
  char text[25];
  if (BuildVerb(text, sizeof text, index)) kmhobiOpenChoiceWin(text);
}
void kmhobiOpenSelectVerbAuto(int32_t index) {
  char text[25];
  if (BuildVerb(text, sizeof text, index)) kmhobiOpenChoiceWinAuto(text);
}
void kmhobiCloseSelectVerb() { kmhobiCloseChoiceWin(); }
void kmhobiSetSelectVerbCursor(int32_t row) { kmhobiSetChoiceCursor(row); }
int32_t kmhobiGetSelectVerbCursor() { return kmhobiGetChoiceCursor(); }
int32_t kmhobiIsSelectVerbOpen() { return kmhobiIsChoiceWinOpen(); }

// Has a fixed place instead of the lower right corner, and no self close, so its owner must close
// it.
void kmhobiOpenBrowserMenu() { kmhobiOpenChoiceWinAt(kBrowserMenu, 176, 104); }
void kmhobiCloseBrowserMenu() { kmhobiCloseChoiceWin(); }
void kmhobiSetBrowserMenuCursor(int32_t row) { kmhobiSetChoiceCursor(row); }
int32_t kmhobiGetBrowserMenuCursor() { return kmhobiGetChoiceCursor(); }
int32_t kmhobiIsBrowserMenuOpen() { return kmhobiIsChoiceWinOpen(); }
void kmhobiLockBrowserMenu() { hobiSetChoiceWinInputOff(1); }
void kmhobiUnlockBrowserMenu() { hobiSetChoiceWinInputOff(0); }
void kmhobiShowBrowserMenu(int32_t show) { hobiShowMenuWin(gChoice.menuWin, show); }

// ---- Hooks

void hobiChoiceWinInit() { Clear(); }
void hobiChoiceWinTerm() {}

void hobiChoiceWinUpdate() {
  const int32_t slot = gChoice.menuWin;
  if (gChoice.retextPending) {
    // Read before the row count changes, then clamped to the last row: cursor 3 in a text of 2
    // rows becomes 1.
    const int32_t row = hobiGetMenuWinCursor(slot);
    hobiResizeMenuWin(slot, gChoice.width, gChoice.height);
    hobiMoveMenuWin(slot, gChoice.x, gChoice.y);
    hobiSetMenuWinRows(slot, gChoice.lineCount);
    hobiSetMenuWinCursor(slot, row > gChoice.lineCount - 1 ? gChoice.lineCount - 1 : row);
    hobiSetMenuWinText(slot, gChoice.text);
    hobiSetMenuWinTextVisible(slot, 1);
    gChoice.retextPending = 0;
  }
  const uint32_t pressed = qujPadState.pressed[0];
  if (gChoice.selfClose == 1 && (pressed & (QUJ_PAD_CIRCLE | QUJ_PAD_CROSS))) {
    // Circle decides the sound when both buttons are pressed in the same frame.
    GxoPlaySE(pressed & QUJ_PAD_CIRCLE ? 0 : 2);
    kmhobiCloseChoiceWin();
    // One press ends the self close; otherwise a later press would play the sound again with the
    // window already closing.
    gChoice.selfClose = 0;
  }
}
