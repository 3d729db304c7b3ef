// The on-screen keyboard and network configuration dialogs (the browser-mode program) and the message
// dialog (both programs), driven like the savedata dialog: started with a few parameters, stepped once
// a frame while active, and their end setting the dialog result (GXO_UTIL_STAT) and clearing the
// active dialog. Only one system dialog runs at a time.
#pragma once

#include <cstdint>

// On-screen keyboard.
void GxoOskStartUp();
int32_t GxoSetOskLines(int32_t lines);      // 1 to 50; -1 outside
int32_t GxoSetOskTextLimit(int32_t limit);  // 1 to 512; -1 outside
// The initial text and the message (Shift-JIS, at most 255 bytes each): 1, -1 for a message too long,
// -2 for a text too long.
int32_t GxoSetOskText(const char* text, const char* message);
int32_t GxoStartOsk(int32_t inputType, int32_t language);
// The keyboard's result as Shift-JIS (NUL-terminated; valid until the next call).
const char* GxoGetOskText();
void GxoOskFrame();

// Network configuration and the network libraries.
void GxoNetReset();
int32_t GxoStartNetconf(int32_t action, int32_t language);
int32_t GxoNetInit();
int32_t GxoNetTerm();
int32_t GxoApctlInit();
int32_t GxoApctlTerm();
void GxoNetconfFrame();

// Message dialog: a Shift-JIS text (at most 255 bytes: 1, or -2) or an error value, shown by mode 1 or 0.
int32_t GxoSetMsgDialogText(const char* text);
int32_t GxoSetMsgDialogError(int32_t value);
int32_t GxoStartMsgDialog(int32_t mode, int32_t language);
void GxoMsgDialogFrame();
