// The player record: who the player is, progress (level, experience, HP, money, steps, stamps,
// angels), what the player wears and has placed in the room, the fortune values of the day and the
// player's place on the field. One static record, saved whole as the block "wemplayerdata" (368 bytes).
#pragma once

#include <cstdint>

// The fortune kinds, in this order everywhere; a fortune value is -100 to 100.
enum QX_FORTUNE {
  QX_FORTUNE_1_SYNHESIS = 0,  // overall
  QX_FORTUNE_2_LOVE = 1,
  QX_FORTUNE_3_HEALTH = 2,
  QX_FORTUNE_4_JOB = 3,
  QX_FORTUNE_5_MONEY = 4,
  QX_FORTUNE_6_PERSONAL = 5,
  QX_FORTUNE_NUM = 6,
};

enum {
  WEM_PLAYER_LEVEL_MAX = 50,
  WEM_PLAYER_MONEY_MAX = 99999999,
  WEM_PLAYER_EXP_MAX = 999999,
  WEM_PLAYER_HP_MAX = 999,
  WEM_PLAYER_STAMP_MAX = 99999,
  WEM_PLAYER_MAP_MAX = 103,
};

// Identity.
char* kmwemGetPlayerName();
int32_t kmwemSetPlayerName(const char* text);
char* kmwemGetPlayerNickName();
int32_t kmwemSetPlayerNickName(const char* text);
char* kmwemGetPlayerAdana();
int32_t kmwemSetPlayerAdana(const char* text);
// Birthday: year, month, day, hour, minute, second, day of week.
int32_t* kmwemGetPlayerBirthday();
void kmwemSetPlayerBirthday(const int32_t* birthday);
int32_t kmwemGetPlayerSex();
int32_t kmwemSetPlayerSex(int32_t sex);
int32_t kmwemGetPlayerBlood();
int32_t kmwemSetPlayerBlood(int32_t blood);
int32_t kmwemGetPlayerZodiac();
int32_t kmwemSetPlayerZodiac(int32_t zodiac);
int32_t kmwemGetPlayerHoroscope();
int32_t kmwemSetPlayerHoroscope(int32_t horoscope);

// Position.
int32_t kmwemGetPlayerMapID();
int32_t kmwemSetPlayerMapID(int32_t map);
int16_t kmwemGetPlayerGridX();
int32_t kmwemSetPlayerGridX(int16_t x);
int16_t kmwemGetPlayerGridZ();
int32_t kmwemSetPlayerGridZ(int16_t z);

// Level, HP and experience.
int32_t kmwemGetPlayerLevel();
int32_t kmwemCanLevelUp(int32_t level);
int32_t kmwemLevelUpPlayer(int32_t level);
int32_t kmwemCheckPlayerLevelExp(int32_t exp);
int32_t kmwemGetPlayerHP();
int32_t kmwemSetPlayerHP(int32_t hp);
int32_t kmwemIncPlayerHP(int32_t n);
int32_t kmwemDecPlayerHP(int32_t n);
int32_t kmwemGetPlayerMaxHP();
int32_t kmwemSetPlayerMaxHP(int32_t hp);
int32_t kmwemIncPlayerMaxHP(int32_t n);
int32_t kmwemDecPlayerMaxHP(int32_t n);
int32_t kmwemGetPlayerExp();
int32_t kmwemSetPlayerExp(int32_t exp);
int32_t kmwemIncPlayerExp(int32_t n);
int32_t kmwemDecPlayerExp(int32_t n);

// Money.
int32_t kmwemGetPlayerMoney();
int32_t kmwemSetPlayerMoney(int32_t money);
int32_t kmwemIncPlayerMoney(int32_t n);
int32_t kmwemDecPlayerMoney(int32_t n);

// Equipment (0 head, 1 upper, 2 lower, 3 glasses, 4 lucky item), furniture (0-7) and fortune.
int32_t kmwemGetPlayerEquipItem(int32_t slot);
int32_t kmwemGetPlayerEquipColor(int32_t slot);
int32_t kmwemSetPlayerEquip(int32_t slot, int32_t item);
int32_t kmwemGetPlayerFurnitureItem(int32_t slot);
int32_t kmwemGetPlayerFurnitureColor(int32_t slot);
int32_t kmwemSetPlayerFurniture(int32_t slot, int32_t item);
int32_t kmwemGetPlayerLuckyColor();
int32_t kmwemSetPlayerLuckyColor(int32_t colour);
int32_t kmwemGetItemColorBonus(int32_t item);
int32_t kmwemGetPlayerItemColorBonus(int32_t slot);
void kmwemMakePlayerFortune();
int32_t kmwemGetPlayerFortune(int32_t kind);
int32_t kmwemGetPlayerBaseFortune(int32_t kind);
int32_t kmwemSetPlayerBaseFortune(int32_t kind, int32_t value);
int32_t kmwemIncPlayerBaseFortune(int32_t kind, int32_t n);
int32_t kmwemDecPlayerBaseFortune(int32_t kind, int32_t n);
int32_t kmwemGetPlayerAddFortune(int32_t kind);
int32_t kmwemSetPlayerAddFortune(int32_t kind, int32_t value);
int32_t kmwemIncPlayerAddFortune(int32_t kind, int32_t n);
int32_t kmwemDecPlayerAddFortune(int32_t kind, int32_t n);

// Counters and angels.
int32_t kmwemIncPlayerStep();
int32_t kmwemSetPlayerStep(int32_t steps);
int32_t kmwemGetPlayerStep();
int32_t kmwemGetPlayerStamp();
int32_t kmwemSetPlayerStamp(int32_t stamp);
int32_t kmwemIncPlayerStamp(int32_t n);
int32_t kmwemDecPlayerStamp(int32_t n);
int32_t kmwemGetPlayerAngel();
int32_t kmwemSetPlayerAngel(int32_t charaId);
int32_t kmwemAddPlayerAngel(int32_t angel);
int32_t kmwemCountPlayerAngel();
void kmwemSetAngelDisp(uint8_t value);
uint8_t kmwemTurnAngelDisp();
// Soul orbs got: restarts from 0 once above 1000, then grows by n (with its diary events).
int32_t kmwemIncPlayerSoul(int32_t n);
int32_t kmwemGetPlayerSoul();
// The reserved value (0-2), kept and read by nothing.
int32_t kmwemSetPlayerReserved(int32_t value);

// The initial values of a new game (no items, outfit or furniture).
void kmwemResetPlayerData();

// Save block "wemplayerdata".
void* kmwemGetSavePlayerData(int32_t* size);
void kmwemSetSavePlayerData(const void* data, int32_t size);
