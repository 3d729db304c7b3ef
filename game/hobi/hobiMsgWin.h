// The message window (the talk box at the bottom of the screen with the paced text and a next-page
// mark) and the speaker name plate above it. Scripts open the window with the first text, put later
// texts into it, and wait by polling its state, its end and its mark.
#pragma once

#include <cstdint>

enum hobiMsgWinStat : int32_t {
  MSGWIN_NONE = 0,
  MSGWIN_OPENING = 1,
  MSGWIN_OPENCOMP = 2,
  MSGWIN_CLOSING = 3,
};

int32_t kmhobiOpenMsgWin(const char* text);
void kmhobiSetMsgWinText(const char* text);
int32_t kmhobiCloseMsgWin();
int32_t kmhobiGetMsgWinStat();
int32_t kmhobiGetMsgEnd();
int32_t kmhobiGetMsgWinBlinkMark();
void kmhobiSetMsgWinVisible(int32_t on);
void kmhobiSetMsgWinMark(int32_t on);
void kmhobiSetMsgWinDim(int32_t on);
void kmhobiSetMsgWinEndMark(int32_t on);

void kmhobiOpenNamePlate(const char* text);
void kmhobiSetNamePlateText(const char* text);
void kmhobiCloseNamePlate();
enum hobiNamePlateStat : int32_t { HOBI_PLATE_CLOSED = 0, HOBI_PLATE_OPENING = 1, HOBI_PLATE_OPEN = 2 };
int32_t kmhobiGetNamePlateStat();
void kmhobiSetNamePlateVisible(int32_t on);
void kmhobiSetNamePlateDim(int32_t on);
// The name plate's frame width (tests and screenshots).
float hobiGetNamePlateWidth();

// Window task hooks.
void hobiMsgWinLoad();
void hobiMsgWinInit();
void hobiMsgWinTerm();
void hobiMsgWinUpdate();
