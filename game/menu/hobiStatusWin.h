// The status window: the player's record on five pages flipped with left and right (profile,
// belongings, today's fortune, psychology results, collection records), opened and closed by the main
// menu's status entry. Most of what it shows is taken once at opening. The same window module runs the
// guardian angel's soul status window, a small window whose values are read every frame.
#pragma once

#include <cstdint>

#include "game/hobi/hobi2D.h"

constexpr int32_t kHobiStatusPages = 5;
constexpr int32_t kHobiStatusTextBytes = 256;  // room for the longest page with long type names

enum HobiStatusState : int32_t {
  HOBI_STATUS_CLOSED = 0,
  HOBI_STATUS_OPENING = 1,
  HOBI_STATUS_OPEN = 2,
  HOBI_STATUS_CLOSING = 3,
};

enum HobiStatusPage : int32_t {
  HOBI_STATUS_PROFILE = 0,
  HOBI_STATUS_BELONGINGS = 1,
  HOBI_STATUS_FORTUNE = 2,
  HOBI_STATUS_PSYCHOLOGY = 3,
  HOBI_STATUS_RECORDS = 4,
};

struct hobiStatusWin {
  hobiFrame frame;
  int32_t tab[kHobiStatusPages];
  int32_t guide[5];
  int32_t starColumn;
  int32_t emblem, emblemShadow;
  int32_t state;  // HobiStatusState
  int32_t closeRequest;
  int32_t page;  // HobiStatusPage
  int32_t textDirty;
  int32_t birthday[3];
  uint8_t bestTrait[4];  // 0-19, 255 none
  char traitText[4][19];
  char kensaType[3][19];
  char fortuneStars[6][11];
  int32_t fortuneLevel[6];  // 1-5
  int32_t sagashiLevel;
  char rankName[24];
  int32_t jigsaws, crosswords, starPanels, certificates, quizPasses, newspapers, daysOfYear, angelKinds, nicknames;
  char text[kHobiStatusTextBytes];
};

constexpr int32_t kHobiSoulStatusLines = 6;

struct hobiSoulStatusWin {
  hobiFrame frame;
  int32_t emblem;
  float x, y, depth;
  int32_t state;  // HobiStatusState
  int32_t closeRequest;
  char value[kHobiSoulStatusLines][40];  // the value texts of the last frame drawn
};

// Opens the status window while it is closed (1); otherwise the state, nothing done.
int32_t kmhobiOpenStatus();
// Requests the closing while open; 1.
int32_t kmhobiCloseStatus();
int32_t kmhobiGetStatusStat();
// The soul status window: opened while closed; the close is requested while open.
void kmhobiOpenSoulStatus();
int32_t kmhobiCloseSoulStatus();
int32_t kmhobiGetSoulStatusStat();
const hobiStatusWin* hobiGetStatusWin();
const hobiSoulStatusWin* hobiGetSoulStatusWin();

// The best trait of a diagnosis 0-3 (the trait 5d + j with the largest positive deviation, the first of
// equal ones), 255 when none is above 0; the fortune level 1-5 of a fortune value.
uint8_t hobiStatusBestTrait(int32_t diagnosis);
int32_t hobiStatusFortuneLevel(int32_t value);

// Window task hooks (the soul status window's frame runs after the status window's).
void hobiStatusLoad();
void hobiStatusInit();
void hobiStatusTerm();
void hobiStatusUpdate();
