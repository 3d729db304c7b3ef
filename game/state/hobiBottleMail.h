// Bottle mail and name cards: the player's written mail, the mail received, the player's own name
// card and the name cards received, with their save blocks.
//
// Counts read from a save block are taken into their list's range (a count above it is cut, a
// negative one is 0), and every name and text is kept NUL-terminated within its field, so that a
// damaged save or a mail from another player never makes a list or a text reach past its record.
#pragma once

#include <cstddef>
#include <cstdint>

enum {
  HOBI_BM_MAX = 99,
  HOBI_NCB_MAX = 100,
  HOBI_BM_NAME_SIZE = 13,  // at most 12 bytes and a NUL
  HOBI_BM_TEXT_SIZE = 200,
  HOBI_UID_SIZE = 16,
};

// One bottle mail.
struct bmdata {
  int32_t bm_type;  // 0 from a player, 1 from the island's residents, other values: no sender
  int32_t year;
  int32_t month;
  int32_t date;
  char handlename[HOBI_BM_NAME_SIZE];
  uint8_t uid[HOBI_UID_SIZE];
  uint8_t zero;
  char text[HOBI_BM_TEXT_SIZE];
  uint8_t pad[2];
  int32_t item_id;    // item sent with the letter, -1 none
  int32_t teikei_id;  // number of a fixed phrase
};
static_assert(sizeof(bmdata) == 256, "a bottle mail is 256 bytes");
static_assert(offsetof(bmdata, handlename) == 16 && offsetof(bmdata, uid) == 29 && offsetof(bmdata, text) == 46 &&
                  offsetof(bmdata, item_id) == 248,
              "bottle mail layout");

// One name card.
struct hobiNameCard {
  int32_t date[3];  // made or last refreshed: year, month, day
  char nickname[HOBI_BM_NAME_SIZE];
  uint8_t uid[HOBI_UID_SIZE];
  uint8_t pad[3];
  int32_t birthday[3];
  int32_t sex;
  int32_t blood;
  int32_t horoscope;
  int32_t zodiac;
  int32_t open[6];  // shown on the card: sex, birthday, blood type, star sign, zodiac, compatibility
  int32_t psyScore[20];
  int32_t answer[5];
  int32_t value[4];
};
static_assert(sizeof(hobiNameCard) == 212, "a name card is 212 bytes");
static_assert(offsetof(hobiNameCard, uid) == 25 && offsetof(hobiNameCard, birthday) == 44 &&
                  offsetof(hobiNameCard, open) == 72 && offsetof(hobiNameCard, psyScore) == 96 &&
                  offsetof(hobiNameCard, answer) == 176 && offsetof(hobiNameCard, value) == 196,
              "name card layout");

// Forces the terminators of a mail's name and text (mail from the online service or a save).
void hobiTerminateBMData(bmdata* mail);
// 1 when a mail from outside may be kept and shown: its item is none (negative) or a known item
// (below WEM_ITEM_MAX) and its date a date (year 0-9999, month 1-12, day 1-31); else 0. The received list takes only
// such mails, from the game and from a save.
int32_t hobiCheckBMData(const bmdata* mail);

// Written (BM) and received (BMR) bottle mail; i = entry 0 .. count - 1, oldest first.
int32_t kmhobiGetBMNum();
int32_t kmhobiGetBMRNum();
int32_t kmhobiGetBMData(int32_t i, bmdata* out);
int32_t kmhobiGetBMRData(int32_t i, bmdata* out);
// Fields of written entry i (-1 or no pointer for an entry outside the list; the setters ignore it).
int32_t kmhobiGetBMType(int32_t i);
char* kmhobiGetBMText(int32_t i);
int32_t kmhobiGetBMItemID(int32_t i);
void kmhobiSetBMItemID(int32_t i, int32_t itemId);
void kmhobiSetBMName(int32_t i, const char* name);
void kmhobiSetBMUid(int32_t i, const uint8_t* uid);
void kmhobiSetBMText(int32_t i, const char* text);
// Appends a mail; a full list drops its oldest. A received mail that hobiCheckBMData refuses is not
// added (a log line says so).
void kmhobiAddBMData(int32_t type, const int32_t* date, const char* name, const uint8_t* uid, const char* text,
                     int32_t itemId, int32_t teikeiId);
void kmhobiAddBMRData(int32_t type, const int32_t* date, const char* name, const uint8_t* uid, const char* text,
                      int32_t itemId, int32_t teikeiId);
void kmhobiDelBMData(int32_t i);
void kmhobiDelBMRData(int32_t i);
void kmhobiClearBMData();
void kmhobiClearBMRData();

// The own name card.
void kmhobiInitNameCard();
hobiNameCard* kmhobiUpdateNameCard();
void kmhobiSetNameCardPsy(const hobiNameCard* card);
void kmhobiSetNameCardOpen(int32_t sw, int32_t value);
int32_t kmhobiGetNameCardOpen(int32_t sw);

// Received name cards.
int32_t kmhobiGetNCBNum();
int32_t kmhobiGetNCBData(int32_t i, hobiNameCard* out);
char* kmhobiGetNCBName(int32_t i);
uint8_t* kmhobiGetNCBUid(int32_t i);
int32_t kmhobiCanAddNCB();
// 0 when the list is full, else 1 (the copy's nickname is kept terminated).
int32_t kmhobiAddNCBData(const hobiNameCard* card);
int32_t kmhobiDelNCBData(int32_t i);
int32_t kmhobiIsNCBUid(const uint8_t* uid);
void kmhobiClearNCBData();

// Save blocks "hobibmsavedata" (25348), "hobibmrsavedata" (25348), "hobincsavedata" (212) and
// "hobincbsavedata" (21204).
void* kmhobiGetSaveBMData(int32_t* size);
void kmhobiSetSaveBMData(const void* data, int32_t size);
void* kmhobiGetSaveBMRData(int32_t* size);
void kmhobiSetSaveBMRData(const void* data, int32_t size);
void* kmhobiGetSaveNameCard(int32_t* size);
void kmhobiSetSaveNameCard(const void* data, int32_t size);
void* kmhobiGetSaveNCBData(int32_t* size);
void kmhobiSetSaveNCBData(const void* data, int32_t size);
