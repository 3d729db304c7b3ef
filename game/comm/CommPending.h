// Stand-ins of the communication windows until their modules are built: their window modules (download
// window, browser keyboard) and the services the loading screen calls. Whoever builds a function deletes it here and in
// CommPending.cpp and declares it in its module's own header.
#pragma once

#include <cstdint>

// Window modules of the window task's lists: their Load, Init, Term and Update hooks do nothing.
#define COMM_PENDING_WINDOW_MODULES(X) X(hobiDownloadWin) X(hobiBrowserKeyboard)
#define COMM_PENDING_HOOKS(m) \
  void m##Load();             \
  void m##Init();             \
  void m##Term();             \
  void m##Update();
COMM_PENDING_WINDOW_MODULES(COMM_PENDING_HOOKS)
#undef COMM_PENDING_HOOKS

// The download window's progress gauge: mode 0 the gauge alone, 1 with the waiting text; the fill in
// percent (0-100). Not built: nothing shows.
void hobiOpenDownloadGauge(int32_t mode, float percent);
void hobiSetDownloadGauge(float percent);
void hobiCloseDownloadGauge();
