// The browser keypad window: a numeric keypad for the number fields of the online service's own pages.
// Ten digit keys in two rows, a delete and a cancel key, and an enter key under the cancel key; a value
// of up to four digits and a label naming which of six fields is being filled. A module of the window
// task: the online task opens it, polls its result and value and asks it to close.
#pragma once

#include <cstdint>

enum hobiBrowserKeypadResultCode : int32_t {
  HOBI_BROWSER_KEYPAD_NONE = 0,  // also the result after a digit key
  HOBI_BROWSER_KEYPAD_DELETE = 1,
  HOBI_BROWSER_KEYPAD_CANCEL = 2,
  HOBI_BROWSER_KEYPAD_ENTER = 3,
};
enum hobiBrowserKeypadState : int32_t {
  HOBI_BROWSER_KEYPAD_CLOSED = 0,
  HOBI_BROWSER_KEYPAD_OPEN = 1,
  HOBI_BROWSER_KEYPAD_JUST_CLOSED = 2,  // closed this frame
};

// Opens for field 1-6 with the value 0-9999 (both clamped) at (x, y); ignored unless closed.
void hobiBrowserKeypadOpen(int32_t field, int32_t value, float x, float y);
// When open: hides the keypad and asks for its closing.
void hobiBrowserKeypadClose();
int32_t hobiBrowserKeypadResult();
int32_t hobiBrowserKeypadValue();
int32_t hobiBrowserKeypadState();
// The cursor's column (0-4) and row (0-3) (tests).
void hobiBrowserKeypadCursor(int32_t* column, int32_t* row);

// The window task's hooks.
void hobiBrowserKeyboardLoad();
void hobiBrowserKeyboardInit();
void hobiBrowserKeyboardTerm();
void hobiBrowserKeyboardUpdate();
