// The name card and terms-of-use windows: the terms of use (four scrolling rule pictures and the choice
// agree / do not agree), the name-card list (the friend list of received cards or the co-op
// participant list), the name card view (a received card, browsable from the friend list, or the own
// card with its six disclosure switches), and the own card refreshed for the co-op profile. One module
// of the window task; callers open a window, poll it every frame and ask it to close.
//
// Received cards come from other consoles: a card's blood type, star sign and zodiac are looked up only
// within their tables, anything else shows as unknown.
#pragma once

#include <cstdint>

#include "game/state/hobiBottleMail.h"

enum hobiRuleState : int32_t { HOBI_RULE_CLOSED = 0, HOBI_RULE_BUILT = 1, HOBI_RULE_SHOWN = 2, HOBI_RULE_FREEING = 3 };
enum hobiRuleAnswer : int32_t { HOBI_RULE_DISAGREE = 0, HOBI_RULE_AGREE = 1 };
enum hobiNCListState : int32_t {
  HOBI_NCLIST_CLOSED = 0,
  HOBI_NCLIST_OPENING = 1,
  HOBI_NCLIST_OPEN = 2,
  HOBI_NCLIST_CLOSING = 3,
  HOBI_NCLIST_CHOSEN = 4,
  HOBI_NCLIST_VIEWING = 5,
  HOBI_NCLIST_RETURNING = 6,
};
enum hobiNCListKind : uint8_t { HOBI_NCLIST_FRIENDS = 0, HOBI_NCLIST_MEMBERS = 1 };
enum hobiNCViewState : int32_t {
  HOBI_NCVIEW_CLOSED = 0,
  HOBI_NCVIEW_BUILT = 1,
  HOBI_NCVIEW_SHOWN = 2,
  HOBI_NCVIEW_CLOSING = 3,
};
enum hobiNCViewMode : uint8_t { HOBI_NCVIEW_RECEIVED = 0, HOBI_NCVIEW_OWN = 1 };

constexpr int32_t kHobiRuleScrollMax = 108;
constexpr int32_t kHobiNCListRows = 7;

// Window module hooks.
void hobiNCRuleWinLoad();
void hobiNCRuleWinInit();
void hobiNCRuleWinTerm();
void hobiNCRuleWinUpdate();

// ---- Terms of use
void kmhobiOpenRuleWin();
void kmhobiCloseRuleWin();
int32_t kmhobiGetRuleWinStat();
int32_t kmhobiGetRuleWinSelect();

// ---- Name-card lists
void kmhobiOpenFriendListWin();
void kmhobiOpenMemberListWin();
int32_t kmhobiCloseFriendListWin();
int32_t kmhobiCloseMemberListWin();
// -1 while a card was chosen; 1 while open or closing; 0 closed.
int32_t kmhobiGetFriendListWinStat();
int32_t kmhobiGetFriendListWinSelect();
int32_t kmhobiGetFriendListWinNum();
void kmhobiSetFriendListWinCursor(int32_t row);
int32_t kmhobiGetFriendListWinCursor();
int32_t kmhobiGetMemberListWinStat();
int32_t kmhobiGetMemberListWinSelect();
void kmhobiSetMemberListWinCursor(int32_t row);
void kmhobiResetNCListWinNum();

// ---- Name card view
void kmhobiOpenNameCardWin(int32_t mode, int32_t index);
int32_t kmhobiCloseNameCardWin();
// 1 only while a close request is pending.
int32_t kmhobiGetNameCardWinCloseStat();
void kmhobiOpenOwnNameCardWin();
void kmhobiCloseOwnNameCardWin();

// ---- Own card: refreshed and handed to the co-op profile (212 bytes).
const hobiNameCard* kmhobiMakeOwnNameCard();

// The windows as they stand (tests and pictures).
struct hobiRuleView {
  int32_t state, scroll, answer;
  uint8_t closeRequest;
  int32_t markerShown;
  int32_t stripSprite[12];
};
hobiRuleView hobiRuleGetView();
struct hobiNCListView {
  int32_t state;
  uint8_t kind, chosen, closeRequest;
  int32_t count, top, viewed, cursorRow;
  char title[14];
  char name[kHobiNCListRows][13];
  char second[kHobiNCListRows][17];
  char compat[5][8];
};
hobiNCListView hobiNCGetListView();
struct hobiNCCardView {
  int32_t state;
  uint8_t mode, closeRequest;
  int32_t index, switchRow;
  char title[32];
  char rows[7][24];
  int32_t switchOn[6];
};
hobiNCCardView hobiNCGetCardView();
