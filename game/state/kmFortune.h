// Fortune readings: the horoscope, Chinese zodiac and blood type readings of the day's sky, the
// script commands that tell them, and the small date numbers of the nickname and text tags.
//
// Each reading sets a personal number against the chart of the current game time and leaves, in the
// script work record, a text number 0-143 and a value -100..100 for each of the six fortune kinds
// (overall, love, health, work, money, personal relations).
#pragma once

#include <cstdint>

// The fortune kinds QX_FORTUNE are the player record's.
#include "game/state/wemPlayer.h"

// The kind argument of the readings.
enum {
  KM_FORTUNE_TELL = 0,     // tell the player's fortune and blend it into the base fortune
  KM_FORTUNE_PROFILE = 1,  // the profile being entered in a new game; nothing stored
  KM_FORTUNE_DAY = 2,      // the day start
  KM_FORTUNE_RANKING = 3,  // compute only, with the personal data set by the caller
};

void kmHoroscopeFortune(int32_t kind);
void kmZodiacFortune(int32_t kind);
void kmBloodFortune(int32_t kind);

// Script commands 187-189: the argument of the command at index pc is the kind; they return pc + 1.
int32_t scpHoroscopeProc(int32_t pc);
int32_t scpZodiacProc(int32_t pc);
int32_t scpBloodProc(int32_t pc);

// Star sign 0-11 (0 Aries) of a birthday.
int32_t kmHoroscopeSignOfDay(uint32_t month, uint32_t day);
// Chinese zodiac animal 0-11 (0 rat) of a year; the month is only logged.
int32_t kmZodiacOfYear(int32_t year, int32_t month);
int32_t kmYearMonthNumber(int32_t year, int32_t month, int32_t day);
int32_t kmDestinyNumber(int32_t year, int32_t month, int32_t day);
int32_t kmNineStarOfYear(int32_t year, int32_t month, int32_t day);

// The lucky colour 0-9 of an overall text number 0-143.
int32_t kmFortuneLuckyColorOf(int32_t overallText);
