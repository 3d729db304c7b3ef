// The bottle mail text editor: a text panel of up to five lines of 36 bytes, a three-row menu (confirm,
// write with the keyboard, leave) and a software keyboard with three pages (hiragana, katakana,
// symbols), a composition line of up to 18 characters and kana-kanji conversion with a candidate list.
// It belongs to the bottle mail module, whose update runs its frame; the main menu opens it, loads the
// current text into it, polls its state and takes the text once the player has confirmed it.
#pragma once

#include <cstdint>

enum hobiBMEditState : int32_t {
  HOBI_BMEDIT_CLOSED = 0,
  HOBI_BMEDIT_OPENING = 1,
  HOBI_BMEDIT_MENU = 2,
  HOBI_BMEDIT_KEYBOARD_OPENING = 3,
  HOBI_BMEDIT_KEYBOARD = 4,
  HOBI_BMEDIT_CONVERTING = 5,
  HOBI_BMEDIT_CANDIDATES = 6,
  HOBI_BMEDIT_REVIEW = 7,
  HOBI_BMEDIT_CLOSING = 8,
  HOBI_BMEDIT_FREEING = 9,
};
enum hobiBMEditPage : int32_t { HOBI_BMEDIT_HIRAGANA = 0, HOBI_BMEDIT_KATAKANA = 1, HOBI_BMEDIT_SYMBOLS = 2 };
// The function keys of column 15, one a row.
enum hobiBMEditKey : int32_t {
  HOBI_BMKEY_LINE_BREAK = 0,
  HOBI_BMKEY_SPACE = 1,
  HOBI_BMKEY_CONVERT = 2,
  HOBI_BMKEY_NEXT_PAGE = 3,
  HOBI_BMKEY_BACK_SPACE = 4,
  HOBI_BMKEY_ENTER = 5,
  HOBI_BMKEY_REVIEW = 6,
  HOBI_BMKEY_END = 7,
};

constexpr int32_t kHobiBMEditLines = 5;
constexpr int32_t kHobiBMEditLineBytes = 36;  // a line's text, without its "<n>"
constexpr int32_t kHobiBMEditCompBytes = 36;
constexpr int32_t kHobiBMEditFunctionColumn = 15;
// kmhobiGetBMEditText writes at most 5 x 36 + 4 x 3 bytes and a NUL.
constexpr int32_t kHobiBMEditTextBytes = 193;

// Called by the bottle mail module's init and update hooks.
void hobiBMEditInit();
void hobiBMEditUpdate();

void kmhobiOpenBMEditWin();
// Loads a text the editor wrote ("<n>" between lines); what goes past five lines of 36 bytes is cut.
void kmhobiSetBMEditText(const char* text);
// The text, lines joined by "<n>", into buffer (kHobiBMEditTextBytes).
void kmhobiGetBMEditText(char* buffer);
// -1 once confirmed (until the next open); 1 while open; 0 closed.
int32_t kmhobiGetBMEditWinStat();

// The character of key (column 0-14, row 0-7) on a page: two bytes and a NUL into out.
void hobiBMEditKeyChar(int32_t page, int32_t column, int32_t row, char* out);

// The editor as it stands (tests and pictures).
struct hobiBMEditView {
  int32_t state, page, column, row;
  int32_t lineCount, current;
  int32_t length[kHobiBMEditLines];
  char line[kHobiBMEditLines][40];
  char composition[kHobiBMEditCompBytes + 1];
  int32_t compLength, convStart;
  uint8_t convertible, pageKeyEnabled, review, confirmed;
  uint8_t lineBreakOff;
  int32_t candCount, candFirst, candRow;
  char shown[111];
  int32_t keyCursorSprite, textCursorSprite;
};
hobiBMEditView hobiBMEditGetView();
