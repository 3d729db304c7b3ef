// The profile entry module: the windows a new game asks its questions with (name, nickname, birthday,
// sex, blood type), the on-screen kana keyboard the name and nickname windows type with, and the
// kana-kanji conversion of a typed reading. The window task steps the module every frame; scripts open
// a window, poll its end check every frame, read the answer and close it.
//
// The keyboard is a grid of 16 x 8 cells: columns 0-14 are characters (rows 0-4 the hiragana or
// katakana page, rows 5-7 letters and digits), column 15 holds the command keys: row 3 converts (name
// only), row 4 switches hiragana and katakana, row 5 steps back, row 6 clears, row 7 ends the entry.
// Texts are Shift-JIS, two bytes a character.
#pragma once

#include <cstdint>

// ---- Window module hooks (the window task's lists)
void hobiProfileWinLoad();
void hobiProfileWinInit();
void hobiProfileWinTerm();
void hobiProfileWinUpdate();

// ---- Kana keyboard
constexpr int32_t kHobiKeyboardCols = 16;
constexpr int32_t kHobiKeyboardRows = 8;
constexpr int32_t kHobiKeyboardCommandCol = 15;

// Opens the keyboard in hiragana with the cursor on (0, 0); the command column starts at row
// firstCommandRow (3 with the convert key, 4 without).
void hobiOpenKeyboard(int32_t firstCommandRow);
void hobiCloseKeyboard();
// 0 closed, 1 opening, 2 open.
int32_t hobiGetKeyboardStat();
// 1: the cursor follows the pad.
void hobiSetKeyboardActive(int32_t on);
// While paused neither the cursor nor the kana switch reacts; the toggle flips it.
void hobiToggleKeyboardPause();
int32_t hobiGetKeyboardPause();
// 0 hiragana, 1 katakana.
int32_t hobiGetKeyboardKanaMode();
void hobiGetKeyboardCursor(int32_t* col, int32_t* row);
// Clamps to the grid; the cursor is wide in the command column.
void hobiSetKeyboardCursor(int32_t col, int32_t row);
// What typing cell (col, row) does to a text whose cursor is at character `position`: 0 and the
// cell's character in out (a blank cell gives the full-width space); 1 and the voiced or semi-voiced
// form of the character under or before the cursor; -1 when a mark cannot be applied. out gets a
// two-byte character and a NUL (3 bytes).
int32_t hobiGetKeyboardChar(const char* text, char* out, int32_t col, int32_t row, int32_t position);
// 0 for the cells that hold no character, else 1.
int32_t hobiIsKeyboardCellUsable(int32_t col, int32_t row);

// ---- Kana-kanji conversion
constexpr int32_t kHobiCandidateBytes = 512;
constexpr int32_t kHobiCandidateLineChars = 10;

// Converts a kana reading; *count gets the number of candidates of the first segment. With
// candidates the result is that list, one candidate a line ("\n" between them, the first candidate
// first); otherwise the engine's converted text. The text lives in a module buffer until the next call.
char* kmhobiConvertKana(const char* reading, uint8_t* count);
// Line `index` of a "\n"-separated list (the last line when there are fewer), cut to 10 characters,
// in a module buffer; *length gets its length in characters.
const char* hobiGetCandidateLine(const char* list, int32_t index, int32_t* length);
// Lines first .. first + 2 of the list, each with its line break, into out (size bytes, always
// terminated; what does not fit is left out).
void hobiCopyCandidateLines(const char* list, char* out, int32_t size, int32_t first);

// ---- Name window (up to 10 characters, with kana-kanji conversion)
constexpr int32_t kHobiNameChars = 10;
// The player record keeps a name of at most 19 bytes: the end key refuses a name that would not fit.
constexpr int32_t kHobiNameStoreBytes = 19;

void kmhobiOpenNameWin();
void kmhobiCloseNameWin();
void kmhobiSuspendNameInput();
void kmhobiResumeNameInput();
// 1 when the player ends the entry with circle on the end key.
int32_t kmhobiCheckNameEnd();
// The name, or NULL when it is empty.
const char* kmhobiGetNameInput();
int32_t kmhobiGetNameWinStat();

// ---- Nickname window (up to 6 characters, checked when the entry ends)
constexpr int32_t kHobiNickNameChars = 6;

void kmhobiOpenNickNameWin();
void kmhobiCloseNickNameWin();
void kmhobiSuspendNickNameInput();
void kmhobiResumeNickNameInput();
// 1 when the player ends the entry with a valid nickname (sound 0); an invalid one plays sound 2.
int32_t kmhobiCheckNickNameEnd();
// The nickname with trailing full-width spaces cut, or NULL when it is empty, begins with a
// full-width space or has one between its characters.
const char* kmhobiGetNNInputName();
int32_t kmhobiGetNickNameWinStat();

// ---- Birthday window (eight digits, dates 1800-01-01 .. 2099-12-31)
// The plain window has a clear key; the second form a cancel key in its place.
void kmhobiOpenBirthdayWin();
void kmhobiOpenBirthdayWin2();
void kmhobiCloseBirthdayWin();
void kmhobiCloseBirthdayWin2();
void kmhobiSuspendBirthdayInput();
void kmhobiResumeBirthdayInput();
void kmhobiSuspendBirthdayInput2();
void kmhobiResumeBirthdayInput2();
// Year, month and day; each -1 while any of its digits is missing.
void kmhobiGetBirthdayInput(int32_t* year, int32_t* month, int32_t* day);
// 1 when the player ends the entry with a complete date on the end key.
int32_t kmhobiCheckBirthdayEnd();
// As kmhobiCheckBirthdayEnd; -1 when the player cancels in the second form.
int32_t kmhobiCheckBirthdayEnd2();
void kmhobiGetBirthdayCursor(int32_t* col, int32_t* row);
int32_t kmhobiGetBirthdayWinStat();

// ---- Sex and blood type windows
void kmhobiOpenSexWin();
void kmhobiCloseSexWin();
void kmhobiSuspendSexInput();
void kmhobiResumeSexInput();
// 0 or 1.
int32_t kmhobiGetSexInput();
int32_t kmhobiGetSexWinStat();
// Five choices (the four blood types and "not known", 4); the second form four, without a sound.
void kmhobiOpenBloodWin();
void kmhobiOpenBloodWin2();
void kmhobiCloseBloodWin();
void kmhobiCloseBloodWin2();
void kmhobiSuspendBloodInput();
void kmhobiResumeBloodInput();
int32_t kmhobiGetBloodInput();
int32_t kmhobiGetBloodWinStat();
