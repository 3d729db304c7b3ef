// Stand-ins of the windows and menus until their modules are built: the start-up hooks and task
// functions of the game's tables. Whoever builds a function deletes it here and in HobiPending.cpp
// and declares it in its module's own header.
#pragma once

#include <cstdint>
#include <string>

// The game state's message composed from the three psychology examination results: none until the
// composition is built.
const char* kmwemGetSendMessage();

// The communication windows the main menu's pages open. Windows the pages wait on to be closed by the
// player (terms of use, friend list, participant list) answer as open from their open to their close;
// the terms are then declined, the friend list holds no card. The own name card view has no state.
void kmhobiOpenNameCardWin(int32_t mode, int32_t index);
void kmhobiOpenFriendListWin();
int32_t kmhobiCloseFriendListWin();
int32_t kmhobiGetFriendListWinStat();
int32_t kmhobiGetFriendListWinSelect();
int32_t kmhobiGetFriendListWinNum();
void kmhobiOpenMemberListWin();
void kmhobiOpenRuleWin();
int32_t kmhobiCloseRuleWin();
int32_t kmhobiGetRuleWinStat();
int32_t kmhobiGetRuleWinResult();

// The bottle mail windows: the menus answer as closed (the desk then leaves at once), the lists, the
// editor and the phrase list as closed too.
void kmhobiOpenBMMenu();
void kmhobiCloseBMMenu();
void kmhobiSetBMMenuCursor(int32_t row);
int32_t kmhobiGetBMMenuCursor();
int32_t kmhobiGetBMMenuStat();
int32_t kmhobiHasEmptyBottle();
void kmhobiOpenBMToList();
void kmhobiCloseBMToList();
void kmhobiSetBMToListCursor(int32_t row);
int32_t kmhobiGetBMToListCursor();
int32_t kmhobiGetBMToListStat();
void kmhobiOpenBMEditMenu();
void kmhobiCloseBMEditMenu();
void kmhobiSetBMEditMenuCursor(int32_t row);
int32_t kmhobiGetBMEditMenuCursor();
void kmhobiDisableBMEditMenuItem(int32_t row);
void kmhobiOpenBMAttachMenu();
void kmhobiCloseBMAttachMenu();
void kmhobiSetBMAttachMenuCursor(int32_t row);
int32_t kmhobiGetBMAttachMenuCursor();
void kmhobiOpenBMEditWin();
int32_t kmhobiGetBMEditWinStat();
void kmhobiGetBMEditText(char* buffer);
void kmhobiSetBMEditText(const char* text);
void kmhobiOpenBMListWin();
void kmhobiCloseBMListWin();
int32_t kmhobiGetBMListWinStat();
int32_t kmhobiGetBMListWinCursor();
int32_t kmhobiGetBMListWinNum();
void kmhobiResetBMListWin();
void kmhobiOpenBMRListWin();
void kmhobiCloseBMRListWin();
int32_t kmhobiGetBMRListWinStat();
int32_t kmhobiGetBMRListWinSelect();
void kmhobiResetBMRListWin();
void kmhobiCloseBMViewWin();
int32_t kmhobiGetBMViewWinStat();
void kmhobiOpenBMTeikeiWin();
void kmhobiCloseBMTeikeiWin();
int32_t kmhobiGetBMTeikeiWinStat();
int32_t kmhobiGetBMTeikeiWinSelect();
int32_t kmhobiGetBMTeikeiWinNum();
void hobiLoadBMTeikeiText();
void kmhobiGetBMTeikeiText(int32_t phrase, char* buffer);
