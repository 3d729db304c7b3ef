// Stand-ins of the communication windows until their modules are built: their window modules (bottle
// mail, terms of use, download window, browser keyboard) and the services the main menu, the loading
// screen and the event script call. Whoever builds a function deletes it here and in CommPending.cpp
// and declares it in its module's own header.
#pragma once

#include <cstdint>

// Window modules of the window task's lists: their Load, Init, Term and Update hooks do nothing.
#define COMM_PENDING_WINDOW_MODULES(X) X(hobiBottleMailWin) X(hobiNCRuleWin) X(hobiDownloadWin) X(hobiBrowserKeyboard)
#define COMM_PENDING_HOOKS(m) \
  void m##Load();             \
  void m##Init();             \
  void m##Term();             \
  void m##Update();
COMM_PENDING_WINDOW_MODULES(COMM_PENDING_HOOKS)
#undef COMM_PENDING_HOOKS

// The participant list and name card view the main menu takes down: 1 once closed (at once).
int32_t kmhobiCloseMemberListWin();
int32_t kmhobiCloseNameCardWin();
// The download window's progress gauge: mode 0 the gauge alone, 1 with the waiting text; the fill in
// percent (0-100). Not built: nothing shows.
void hobiOpenDownloadGauge(int32_t mode, float percent);
void hobiSetDownloadGauge(float percent);
void hobiCloseDownloadGauge();
// The bottle mail list: the written mail under its cursor (-1 none), its text and its date.
int32_t kmhobiGetBMListWinSelect();
const char* kmhobiGetBMPreview(int32_t mail);
void kmhobiGetBMDateText(int32_t mail, int32_t* year, int32_t* month, int32_t* day);
// The bottle mail reader the service commands open: it never opens (its state reads 0, closed).
void kmhobiOpenBMReader(const void* mail);
void kmhobiCloseBMReader();
int32_t kmhobiGetBMReaderStat();
