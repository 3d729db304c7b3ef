// The download window: a progress bar with a ten-step icon. Its large form (kind 1) also shows a
// pulsing label and the waiting text and serves the online task's downloads; its small form (kind 0,
// bar and icon in the lower right corner) is the loading screen's progress display. A module of the
// window task: callers open it, set its progress and close it; it never calls back.
#pragma once

#include <cstdint>

enum hobiDownloadWinKind : int32_t { HOBI_DOWNLOAD_WIN_SMALL = 0, HOBI_DOWNLOAD_WIN_LARGE = 1 };
enum hobiDownloadWinState : int32_t {
  HOBI_DOWNLOAD_WIN_CLOSED = 0,
  HOBI_DOWNLOAD_WIN_OPEN = 1,
  HOBI_DOWNLOAD_WIN_CLOSING = 2,
};

// Opens the window (ignored unless it is closed): kind clamped to 0..1, per cent to 0..100.
void hobiOpenDownloadGauge(int32_t kind, float percent);
// The bar's fill (clamped to 0..100) and the icon's step.
void hobiSetDownloadGauge(float percent);
// An open window closes on its next update.
void hobiCloseDownloadGauge();

// The icon's next step every fourth call (an animation the module offers; nothing calls it).
void hobiAnimateDownloadIcon();

// The window task's hooks.
void hobiDownloadWinLoad();
void hobiDownloadWinInit();
void hobiDownloadWinTerm();
void hobiDownloadWinUpdate();

// What the window shows (tests): its state, the icon's step (0-9) and the bar's sprite.
int32_t hobiGetDownloadWinState();
int32_t hobiGetDownloadWinIconStep();
int32_t hobiGetDownloadWinBar();
