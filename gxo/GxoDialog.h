// The on-screen keyboard and network configuration dialogs (the browser-mode program) and the message
// dialog (both programs), driven like the savedata dialog: started with a few parameters, stepped once
// a frame while active, and their end setting the dialog result (GXO_UTIL_STAT) and clearing the
// active dialog. Only one system dialog runs at a time.
#pragma once

#include <cstdint>

// On-screen keyboard.
void GxoOskStartUp();
// Results of the setters: the value set, or 1 for the texts; else one of these.
constexpr int32_t kGxoDialogOutOfRange = -1;  // lines or text limit outside its range
constexpr int32_t kGxoDialogMessageTooLong = -1;
constexpr int32_t kGxoDialogTextTooLong = -2;
int32_t GxoSetOskLines(int32_t lines);      // 1 to 50
int32_t GxoSetOskTextLimit(int32_t limit);  // 1 to 512
// The initial text and the message (Shift-JIS, at most 255 bytes each).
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

// Message dialog: a Shift-JIS text (at most 255 bytes: 1, or kGxoDialogTextTooLong) or an error value, shown
// by mode kSceMsgDialogText or kSceMsgDialogError.
int32_t GxoSetMsgDialogText(const char* text);
int32_t GxoSetMsgDialogError(int32_t value);
int32_t GxoStartMsgDialog(int32_t mode, int32_t language);
void GxoMsgDialogFrame();
