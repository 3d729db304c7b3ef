// The choice window: one menu window in which the player picks one of a few rows (yes/no, three-way,
// a verb or quit, a script text, the browser menu). Its owner reads the cursor and the open flag and,
// unless the window was opened with self close (the Auto forms), closes it itself.
#pragma once

#include <cstdint>

void kmhobiOpenChoiceWinAt(const char* text, float x, float y);
int32_t kmhobiOpenChoiceWinAtAuto(const char* text, float x, float y);
// Opens at the lower right: right edge at x 448, bottom at y 208.
void kmhobiOpenChoiceWin(const char* text);
void kmhobiOpenChoiceWinAuto(const char* text);
void kmhobiCloseChoiceWin();
void hobiSetChoiceWinInputOff(int32_t on);
void kmhobiSetChoiceCursor(int32_t row);
int32_t kmhobiGetChoiceCursor();
int32_t kmhobiIsChoiceWinOpen();
void hobiSetChoiceWinText(const char* text);
void kmhobiResetChoiceWin(const char* text);
// The menu window slot of the choice window (-1 none; tests and screenshots).
int32_t hobiGetChoiceMenuWin();

// Yes/no (cursor 0 yes, 1 no).
void kmhobiOpenSelect2();
void kmhobiOpenSelect2Text(const char* text);
void kmhobiOpenSelect2Str(const char* str1, const char* str2);
void kmhobiOpenSelect2Auto();
void kmhobiOpenSelect2TextAuto(const char* text);
void kmhobiOpenSelect2StrAuto(const char* str1, const char* str2);
void kmhobiCloseSelect2();
void kmhobiSetSelect2Cursor(int32_t row);
int32_t kmhobiGetSelect2Cursor();
int32_t kmhobiIsSelect2Open();

// Three-way (0 yes, 1 neither, 2 no).
void kmhobiOpenSelect3();
void kmhobiOpenSelect3Text(const char* text);
void kmhobiOpenSelect3Str(const char* str1, const char* str2, const char* str3);
void kmhobiOpenSelect3Auto();
void kmhobiOpenSelect3TextAuto(const char* text);
void kmhobiOpenSelect3StrAuto(const char* str1, const char* str2, const char* str3);
void kmhobiCloseSelect3();
void kmhobiSetSelect3Cursor(int32_t row);
int32_t kmhobiGetSelect3Cursor();
int32_t kmhobiIsSelect3Open();

// A verb of the verb table (0-10) or quit (cursor 0 the verb, 1 quit).
void kmhobiOpenSelectVerb(int32_t index);
void kmhobiOpenSelectVerbAuto(int32_t index);
void kmhobiCloseSelectVerb();
void kmhobiSetSelectVerbCursor(int32_t row);
int32_t kmhobiGetSelectVerbCursor();
int32_t kmhobiIsSelectVerbOpen();

// The browser menu (0 top page, 1 reload, 2 quit the browser, 3 cancel).
void kmhobiOpenBrowserMenu();
void kmhobiCloseBrowserMenu();
void kmhobiSetBrowserMenuCursor(int32_t row);
int32_t kmhobiGetBrowserMenuCursor();
int32_t kmhobiIsBrowserMenuOpen();
void kmhobiLockBrowserMenu();
void kmhobiUnlockBrowserMenu();
void kmhobiShowBrowserMenu(int32_t show);

// Window task hooks.
void hobiChoiceWinInit();
void hobiChoiceWinTerm();
void hobiChoiceWinUpdate();
