// The bottle mail windows: four small choice windows (start, address, edit, attach), one list window
// that shows the received mails, the written mails or the 130 fixed phrases, and one reader for a
// single mail or phrase. One module of the window task; its update runs the list, the text editor
// (hobiBMEditWin.h) and the reader, in that order. Callers open a window, poll its state and
// selection every frame and ask it to close; the windows never call back.
//
// Mail from outside (a save's mail box, the online service, a script's stock) is checked before it is
// shown: the reader does not open on a mail whose item, date or kind is out of range
// (hobiCheckBMData, game/state/hobiBottleMail.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/state/hobiBottleMail.h"

// The list's states.
enum hobiBMListState : int32_t {
  HOBI_BMLIST_CLOSED = 0,
  HOBI_BMLIST_OPENING = 1,
  HOBI_BMLIST_OPEN = 2,
  HOBI_BMLIST_CLOSING = 3,
  HOBI_BMLIST_CHOSEN = 4,
  HOBI_BMLIST_READING = 5,
};
// What the list shows.
enum hobiBMListKind : int8_t { HOBI_BMLIST_RECEIVED = 0, HOBI_BMLIST_WRITTEN = 1, HOBI_BMLIST_TEIKEI = 2 };
// Who opened the list or the reader.
enum hobiBMCaller : uint8_t { HOBI_BM_CALLER_MENU = 0, HOBI_BM_CALLER_SCRIPT = 1 };
// The reader's states and kinds.
enum hobiBMReadState : int32_t {
  HOBI_BMREAD_CLOSED = 0,
  HOBI_BMREAD_BUILT = 1,
  HOBI_BMREAD_SHOWN = 2,
  HOBI_BMREAD_CLOSING = 3,
};
enum hobiBMReadKind : uint8_t { HOBI_BMREAD_RECEIVED = 0, HOBI_BMREAD_WRITTEN = 1, HOBI_BMREAD_TEIKEI = 2 };

// The compatibility figures that are not a figure: no card of the sender (or an unaddressed mail),
// and a card whose compatibility is not disclosed.
constexpr float kHobiBMAffinityNoCard = -999.0f;
constexpr float kHobiBMAffinityHidden = -998.0f;

constexpr int32_t kHobiBMTeikeiCount = 130;
constexpr int32_t kHobiBMRowBytes = 33;
constexpr int32_t kHobiBMTeikeiTextBytes = 256;
constexpr const char* kHobiBMTeikeiPath = "disc0:/PSP_GAME/USRDIR/data/bottmail/teikei.bin";

// Window module hooks.
void hobiBottleMailWinLoad();
void hobiBottleMailWinInit();
void hobiBottleMailWinTerm();
void hobiBottleMailWinUpdate();

// The phrases' message tags are expanded by the event script's expander, which the game hands down
// (none: the phrases are shown as they are).
using hobiBMTagExpander = size_t (*)(char* text, size_t size);
void hobiSetBMTagExpander(hobiBMTagExpander expand);

// ---- Choice windows (menu windows at (32, 40)); the stat is the menu window's in-use flag.
void kmhobiOpenBMMenuWin();
void kmhobiCloseBMMenuWin();
void kmhobiSetBMMenuWinCursor(int32_t row);
int32_t kmhobiGetBMMenuWinCursor();
int32_t kmhobiGetBMMenuWinStat();
// 1 when the belongings hold an empty bottle (the start choice's first row is enabled).
int32_t kmhobiGetBMBottleFlag();
void kmhobiOpenBMAddressWin();
void kmhobiCloseBMAddressWin();
void kmhobiSetBMAddressWinCursor(int32_t row);
int32_t kmhobiGetBMAddressWinCursor();
int32_t kmhobiGetBMAddressWinStat();
void kmhobiOpenBMEditMenuWin();
void kmhobiCloseBMEditMenuWin();
void kmhobiSetBMEditMenuWinCursor(int32_t row);
int32_t kmhobiGetBMEditMenuWinCursor();
int32_t kmhobiGetBMEditMenuWinStat();
void kmhobiDisableBMEditMenuWinItem(int32_t row);
void kmhobiOpenBMAttachWin();
void kmhobiCloseBMAttachWin();
void kmhobiSetBMAttachWinCursor(int32_t row);
int32_t kmhobiGetBMAttachWinCursor();
int32_t kmhobiGetBMAttachWinStat();

// ---- The list (one window for the three kinds; an open does nothing while it is not closed)
void kmhobiOpenBMRListWin();
void kmhobiOpenBMListWin();
void kmhobiOpenBMListWinScript();
void kmhobiOpenBMTeikeiWin();
int32_t kmhobiCloseBMRListWin();
int32_t kmhobiCloseBMListWin();
int32_t kmhobiCloseBMTeikeiWin();
// 0 closed; -2 chosen and waiting for the reader, -1 chosen otherwise; else 1.
int32_t kmhobiGetBMRListWinStat();
int32_t kmhobiGetBMListWinStat();
int32_t kmhobiGetBMTeikeiWinStat();
// Cursor row + scroll offset, -1 on an empty list.
int32_t kmhobiGetBMRListWinSelect();
int32_t kmhobiGetBMListWinSelect();
int32_t kmhobiGetBMTeikeiWinSelect();
int32_t kmhobiGetBMRListWinNum();
int32_t kmhobiGetBMListWinNum();
int32_t kmhobiGetBMTeikeiWinNum();
void kmhobiReleaseBMRListWin();
void kmhobiReleaseBMListWin();
void kmhobiFreezeBMListWin();
void kmhobiUnfreezeBMListWin();
// 1 shows the list, any other value hides it.
void kmhobiShowBMRListWin(int32_t on);
void kmhobiShowBMListWin(int32_t on);
void kmhobiSetBMRListWinCursor(int32_t row);
void kmhobiSetBMListWinCursor(int32_t row);
void kmhobiSetBMTeikeiWinCursor(int32_t row);
int32_t kmhobiGetBMRListWinCursor();
int32_t kmhobiGetBMListWinCursor();
int32_t kmhobiGetBMTeikeiWinCursor();

// ---- The reader (one window; an open does nothing while it is not closed)
void kmhobiOpenBMRReadWin(const char* handlename, const char* text, int32_t itemId, int32_t caller,
                          float compatibility);
void kmhobiOpenBMWReadWin(const char* handlename, const char* text, int32_t itemId, int32_t caller);
void kmhobiOpenBMTeikeiReadWin(const char* title, const char* text);
// The script's reader on a received mail; a mail that may not be shown is refused (nothing opens).
void kmhobiOpenBMReadWin(const bmdata* mail);
int32_t kmhobiCloseBMRReadWin();
int32_t kmhobiCloseBMWReadWin();
int32_t kmhobiCloseBMTeikeiReadWin();
int32_t kmhobiCloseBMReadWin();
int32_t kmhobiGetBMRReadWinStat();
int32_t kmhobiGetBMWReadWinStat();
int32_t kmhobiGetBMReadWinStat();

// ---- Other operations
// Loads teikei.bin into the window section (once while the section holds it); 0 when it cannot be read
// (the error line is logged and the phrases read empty).
int32_t hobiLoadBMTeikeiText();
// Phrase i (0-129) with its tags expanded into buffer (at least 256 bytes); empty when not loaded.
void kmhobiGetBMTeikeiText(int32_t i, char* buffer);
// The "<BTLTXT>" and "<BTLDT>" texts of written mail i; no pointer outside the written list.
const char* kmhobiGetBMTagText(int32_t i);
const char* kmhobiGetBMTagDate(int32_t i);
// The compatibility shown for a mail: -999, -998 or 0-100.
float kmhobiGetBMAffinity(const bmdata* mail);
// The player's compatibility with a card's owner (0-100; 0 for a card whose star sign or blood type
// is out of range).
float hobiCardAffinity(const hobiNameCard* card);

// A mail list's row: up to 20 bytes of the text ("<n>" skipped), then "…" and the date, or spaces to
// byte 22 and the date (out: kHobiBMRowBytes).
void hobiFormatBMRow(const bmdata* mail, char* out);

// The windows as they stand (tests and pictures).
struct hobiBMListView {
  int32_t state;
  int8_t kind;
  uint8_t chosen, hidden, frozen, caller, closeRequest;
  int32_t count, index, top, cursorRow;
  char title[23];
  char rows[8][kHobiBMRowBytes];
  char numbers[8][13];
};
hobiBMListView hobiBMGetListView();
struct hobiBMReadView {
  int32_t state;
  uint8_t kind, caller;
  float compatibility;
  char title[21];
  char text[256];
  char item[25];
};
hobiBMReadView hobiBMGetReadView();
