// The co-op time-left count-down in the top right corner: whole minutes, then the seconds of the last
// minute, counted on the game clock. The quiz count-down module's hooks clear it and step it.
#pragma once

#include <cstdint>

enum : int32_t {
  HOBI_LAN_CNTDWN_FRAME = 9,  // frame pieces
  HOBI_LAN_CNTDWN_TITLE = 9,  // then the title, the minute mark and the two digits
  HOBI_LAN_CNTDWN_MINUTE = 10,
  HOBI_LAN_CNTDWN_TENS = 11,
  HOBI_LAN_CNTDWN_ONES = 12,
  HOBI_LAN_CNTDWN_SPRITES = 13
};

// What the count-down shows.
enum HobiLanCntDwnMode : int32_t {
  HOBI_LAN_CNTDWN_MINUTES = 0,     // whole minutes
  HOBI_LAN_CNTDWN_LAST_MINUTE = 1  // the seconds of the last minute
};

struct hobiLanCntDwn {
  int32_t sprite[HOBI_LAN_CNTDWN_SPRITES];
  int32_t map;  // the player's map when the sprites were built
  int32_t day;  // the game day at the start
  int32_t minutes;
  int32_t mode;        // HobiLanCntDwnMode
  int32_t seconds;     // minutes: seconds gathered towards the next minute; last minute: seconds left
  int32_t lastSecond;  // the game clock's second last seen
  int32_t gameMinute;
  uint8_t fixed;
  uint8_t shown;
  uint8_t active;
};

// The record (for tests).
const hobiLanCntDwn* hobiGetLANCntDwn();
// Clears the record (the quiz count-down module's load hook).
void hobiClearLANCntDwn();

void kmhobiStartLANCntDwn(int32_t minutes);
void kmhobiStopLANCntDwn();
void kmhobiShowLANCntDwn(int32_t flag);
int32_t kmhobiIsLANCntDwnShown();
// The minutes left; 0 once the last minute has run out.
int32_t kmhobiGetLANCntDwnLeft();
int32_t kmhobiIsLANCntDwnActive();

// Builds the sprites, hidden.
void hobiCreateLANCntDwn();
// Sets the digits for minutes or the last minute's seconds (HobiLanCntDwnMode); gives the value back,
// minutes clamped to 0-99.
int32_t hobiDrawLANCntDwn(int32_t mode, int32_t value, int32_t seconds);
// Every frame while active.
int32_t hobiUpdateLANCntDwn();
