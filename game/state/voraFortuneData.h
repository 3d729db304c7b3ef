// The fortune record: the fortune texts of the day with their levels, the lucky colour, the tarot
// card, the sign ranking of the day and the nicknames the islanders gave the player; saved whole as
// the block "vorafortunedata". Also the certification exam names, the fortune level of a value, and
// the rank and best combination of the day (kept apart, not saved).
//
// Texts are NUL-terminated Shift-JIS; a text whose first byte is 0 is absent and its getter returns
// NULL. Text setters copy at most the field's size less one byte and always terminate.
#pragma once

#include <cstddef>
#include <cstdint>

struct voraFortuneData {
  uint8_t reserved0[18];
  char marianneText[972];  // the star-sign fortune teller's fortune of the day
  char generalText[972];   // the general fortune of the day
  char zodiacText[324];    // the Chinese zodiac overall fortune
  char bloodText[324];     // the blood type overall fortune
  char tarotText[324];     // the tarot reading
  int8_t marianneLevel;    // fortune levels 0-4
  uint8_t reserved1[2];
  int8_t generalLevel;
  uint8_t reserved2[2];
  int8_t zodiacLevel;
  int8_t bloodLevel;
  int8_t luckyColor;     // voraLuckyColor, 0-9
  int8_t tarotCard;      // 0-43
  uint8_t signRank[12];  // rank index 0-11 of each star sign for the day
  char adanaCategoryName[50][16];
  char adanaName[50][20];
  char adanaText[50][244];
  int8_t adanaIdx[50];
};
static_assert(sizeof(voraFortuneData) == 17006, "the fortune block is 17006 bytes");
static_assert(offsetof(voraFortuneData, marianneText) == 18 && offsetof(voraFortuneData, generalText) == 990 &&
                  offsetof(voraFortuneData, zodiacText) == 1962 && offsetof(voraFortuneData, bloodText) == 2286 &&
                  offsetof(voraFortuneData, tarotText) == 2610 && offsetof(voraFortuneData, marianneLevel) == 2934 &&
                  offsetof(voraFortuneData, generalLevel) == 2937 && offsetof(voraFortuneData, zodiacLevel) == 2940 &&
                  offsetof(voraFortuneData, bloodLevel) == 2941 && offsetof(voraFortuneData, luckyColor) == 2942 &&
                  offsetof(voraFortuneData, tarotCard) == 2943 && offsetof(voraFortuneData, signRank) == 2944 &&
                  offsetof(voraFortuneData, adanaCategoryName) == 2956 &&
                  offsetof(voraFortuneData, adanaName) == 3756 && offsetof(voraFortuneData, adanaText) == 4756 &&
                  offsetof(voraFortuneData, adanaIdx) == 16956,
              "fortune block layout");

// Save block "vorafortunedata".
void* kmvoraGetFortuneData(int32_t* size);
void kmvoraSetFortuneData(const void* data, int32_t size);

// Empties the five fortune texts of the day (the day start); levels, colour and nicknames stay.
void kmvoraClearFortuneTexts();

// Certification exams 0-24; any other number gives exam 0's name.
const char* kmvoraGetCertName(uint32_t no);
// Fortune level 0-4 of a value -100..100 (values above 65, and below -100, give 4).
int32_t kmvoraGetFortuneLevel(int32_t value);

const char* kmvoraGetMarianneText();
void kmvoraSetMarianneText(const char* text);
int16_t kmvoraGetMarianneKind();
void kmvoraSetMarianneKind(int16_t kind);
int8_t kmvoraGetMarianneLevel();
void kmvoraSetMarianneLevel(int8_t level);
const char* kmvoraGetGeneralText();
void kmvoraSetGeneralText(const char* text);
int16_t kmvoraGetGeneralKind();
void kmvoraSetGeneralKind(int16_t kind);
int8_t kmvoraGetGeneralLevel();
void kmvoraSetGeneralLevel(int8_t level);
const char* kmvoraGetZodiacText();
void kmvoraSetZodiacText(const char* text);
int8_t kmvoraGetZodiacLevel();
void kmvoraSetZodiacLevel(int8_t level);
const char* kmvoraGetBloodText();
void kmvoraSetBloodText(const char* text);
int8_t kmvoraGetBloodLevel();
void kmvoraSetBloodLevel(int8_t level);
const char* kmvoraGetTarotText();
void kmvoraSetTarotText(const char* text);
int8_t kmvoraGetLuckyColor();
void kmvoraSetLuckyColor(int8_t colour);
int8_t kmvoraGetTarotCard();
void kmvoraSetTarotCard(int8_t card);

// Rank of the day 1-576 (1 at program start) and the best combination of the day (star sign,
// zodiac sign, blood type; zero at program start). Not saved.
int32_t kmvoraGetTodayRank();
void kmvoraSetTodayRank(int32_t rank);
void kmvoraGetTodayBest(int32_t* sign, int32_t* zodiac, int32_t* blood);
void kmvoraSetTodayBest(int32_t sign, int32_t zodiac, int32_t blood);

// Sign ranking of the day: the getter gives the rank 1-12 of sign s (-1 outside 0-11), the setter
// stores the rank index 0-11.
int32_t kmvoraGetSignRank(int32_t sign);
void kmvoraSetSignRank(int32_t sign, uint8_t index);

// Nicknames per category 0-49; getters give NULL (or -1) outside the range or when empty, setters
// ignore a category outside the range.
const char* kmvoraGetAdanaCategoryName(int32_t c);
void kmvoraSetAdanaCategoryName(int32_t c, const char* text);
const char* kmvoraGetAdanaName(int32_t c);
void kmvoraSetAdanaName(int32_t c, const char* text);
const char* kmvoraGetAdanaText(int32_t c);
void kmvoraSetAdanaText(int32_t c, const char* text);
int8_t kmvoraGetAdanaIdx(int32_t c);
void kmvoraSetAdanaIdx(int32_t c, int8_t idx);
