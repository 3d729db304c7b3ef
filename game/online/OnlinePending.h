// Stand-ins of the online task's neighbours until their modules are built: the browser's fonts, the
// "proc:" handlers, the download and save-after-a-bet states and the browser keypad window. Whoever
// builds a function deletes it here and in the .cpp beside this file and declares it in its module's
// own header.
#pragma once

#include <cstdint>

// The game's glyphs registered with the browser (none yet: the browser draws no text).
void voraAddBrowserFonts();
// The "proc:" handlers of the service's pages, with the task's 1024-byte buffer (none yet).
void voraAddBrowserProcs(char* buffer);
// The download states: the offered download is cancelled and browsing goes on.
void voraDownloadFrame();
// The saving states after a bet or a prize: browsing goes on.
void voraSaveAfterProcFrame();

// The browser keypad window: its results.
enum : int32_t { HOBI_BROWSER_KEYPAD_NONE = 0, HOBI_BROWSER_KEYPAD_CANCEL = 2, HOBI_BROWSER_KEYPAD_ENTER = 3 };
// Opens for field `field` with the initial value at (x, y); answers cancel until the window is built.
void hobiBrowserKeypadOpen(int32_t field, int32_t value, float x, float y);
int32_t hobiBrowserKeypadResult();
int32_t hobiBrowserKeypadValue();
void hobiBrowserKeypadClose();
