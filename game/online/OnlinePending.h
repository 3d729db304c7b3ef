// Stand-ins of the online task's neighbours until their modules are built: the browser's fonts and the
// browser keypad window. Whoever
// builds a function deletes it here and in the .cpp beside this file and declares it in its module's
// own header.
#pragma once

#include <cstdint>

// The game's glyphs registered with the browser (none yet: the browser draws no text).
void voraAddBrowserFonts();

// The browser keypad window: its results.
enum : int32_t { HOBI_BROWSER_KEYPAD_NONE = 0, HOBI_BROWSER_KEYPAD_CANCEL = 2, HOBI_BROWSER_KEYPAD_ENTER = 3 };
// Opens for field `field` with the initial value at (x, y); answers cancel until the window is built.
void hobiBrowserKeypadOpen(int32_t field, int32_t value, float x, float y);
int32_t hobiBrowserKeypadResult();
int32_t hobiBrowserKeypadValue();
void hobiBrowserKeypadClose();
