// The least each window and menu stand-in does until its module is built (see HobiPending.h).
#include "game/menu/HobiPending.h"

#include <cstring>

const char* kmwemGetSendMessage() { return nullptr; }

namespace {
uint8_t gFriendList, gMemberList, gRuleWin;
}

void kmhobiOpenNameCardWin(int32_t, int32_t) {}
void kmhobiOpenFriendListWin() { gFriendList = 1; }
int32_t kmhobiCloseFriendListWin() {
  gFriendList = 0;
  return 1;
}
int32_t kmhobiGetFriendListWinStat() { return gFriendList; }
int32_t kmhobiGetFriendListWinSelect() { return -1; }
int32_t kmhobiGetFriendListWinNum() { return 0; }
void kmhobiOpenMemberListWin() { gMemberList = 1; }
void kmhobiOpenRuleWin() { gRuleWin = 1; }
int32_t kmhobiCloseRuleWin() {
  gRuleWin = 0;
  return 1;
}
int32_t kmhobiGetRuleWinStat() { return gRuleWin; }
int32_t kmhobiGetRuleWinResult() { return 0; }

void kmhobiOpenBMMenu() {}
void kmhobiCloseBMMenu() {}
void kmhobiSetBMMenuCursor(int32_t) {}
int32_t kmhobiGetBMMenuCursor() { return 0; }
int32_t kmhobiGetBMMenuStat() { return 0; }
int32_t kmhobiHasEmptyBottle() { return 0; }
void kmhobiOpenBMToList() {}
void kmhobiCloseBMToList() {}
void kmhobiSetBMToListCursor(int32_t) {}
int32_t kmhobiGetBMToListCursor() { return 0; }
int32_t kmhobiGetBMToListStat() { return 0; }
void kmhobiOpenBMEditMenu() {}
void kmhobiCloseBMEditMenu() {}
void kmhobiSetBMEditMenuCursor(int32_t) {}
int32_t kmhobiGetBMEditMenuCursor() { return 0; }
void kmhobiDisableBMEditMenuItem(int32_t) {}
void kmhobiOpenBMAttachMenu() {}
void kmhobiCloseBMAttachMenu() {}
void kmhobiSetBMAttachMenuCursor(int32_t) {}
int32_t kmhobiGetBMAttachMenuCursor() { return 0; }
void kmhobiOpenBMEditWin() {}
int32_t kmhobiGetBMEditWinStat() { return 0; }
void kmhobiGetBMEditText(char* buffer) {
  if (buffer) buffer[0] = 0;
}
void kmhobiSetBMEditText(const char*) {}
void kmhobiOpenBMListWin() {}
void kmhobiCloseBMListWin() {}
int32_t kmhobiGetBMListWinStat() { return 0; }
int32_t kmhobiGetBMListWinCursor() { return -1; }
int32_t kmhobiGetBMListWinNum() { return 0; }
void kmhobiResetBMListWin() {}
void kmhobiOpenBMRListWin() {}
void kmhobiCloseBMRListWin() {}
int32_t kmhobiGetBMRListWinStat() { return 0; }
int32_t kmhobiGetBMRListWinSelect() { return -1; }
void kmhobiResetBMRListWin() {}
void kmhobiCloseBMViewWin() {}
int32_t kmhobiGetBMViewWinStat() { return 0; }
void kmhobiOpenBMTeikeiWin() {}
void kmhobiCloseBMTeikeiWin() {}
int32_t kmhobiGetBMTeikeiWinStat() { return 0; }
int32_t kmhobiGetBMTeikeiWinSelect() { return -1; }
int32_t kmhobiGetBMTeikeiWinNum() { return 0; }
void hobiLoadBMTeikeiText() {}
void kmhobiGetBMTeikeiText(int32_t, char* buffer) {
  if (buffer) buffer[0] = 0;
}
