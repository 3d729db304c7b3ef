/*
 * Checks what starting a new game sets up: the player's id as text, the day count behind the
 * weeks, the island's fruit, the emptied records and the character names. The fruit follows from
 * the blood type and sex already in the profile, so these are set before kmvoraInitNewGame runs.
 * The browser record is cleared only in part, which is why one test fills both mail stocks first.
 */
#include "game/state/voraNewGame.h"

#include <gtest/gtest.h>

#include <string>

#include "DaysTestUtil.h"
#include "game/state/voraBrowserData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"

namespace {

TEST(voraNewGame, UidStringIsTheBytesInLowerCaseHex) {
  uint8_t* uid = kmvoraGetUid();
  // Bytes below 16 need their leading zero; the second round, from 0xf0 up, would show a byte
  // widened with its sign.
  for (int32_t i = 0; i < 16; i++) uid[i] = (uint8_t)i;
  EXPECT_STREQ(kmvoraGetUidString(), "000102030405060708090a0b0c0d0e0f");
  for (int32_t i = 0; i < 16; i++) uid[i] = (uint8_t)(0xf0 + i);
  EXPECT_STREQ(kmvoraGetUidString(), "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
  // the id is the first 16 bytes of the browser record
  int32_t size;
  EXPECT_EQ((void*)kmvoraGetUid(), kmvoraGetBrowserData(&size));
}

TEST(voraNewGame, DayCountNumbersTheWeeksFromMonday) {
  struct Case {
    int32_t y, m, d;
    int32_t count;
  };
  // Monday counts as 0 within a week, so Saturday 1 January 2000 is 5 and the Monday after it 7.
  // One leap year later comes 366 + 5 = 371, again a multiple of 7.
  const Case cases[] = {
      {2000, 1, 1, 5},  {2000, 1, 2, 6},      {2000, 1, 3, 7},     {2001, 1, 1, 371},
      {2000, 3, 1, 65}, {2005, 10, 10, 2114}, {1999, 12, 31, 369},
  };
  for (const Case& c : cases) {
    const wemGameTime t = DateOf(c.y, c.m, c.d);
    EXPECT_EQ(kmvoraGetDayCount(&t), c.count) << c.y << "-" << c.m << "-" << c.d;
  }
  // a Monday begins a week
  const wemGameTime sunday = DateOf(2005, 10, 9), monday = DateOf(2005, 10, 10);
  EXPECT_EQ(kmvoraGetDayCount(&monday) / 7, kmvoraGetDayCount(&sunday) / 7 + 1);
}

TEST(voraNewGame, IslandFruitOfBloodTypeAndSex) {
  struct Case {
    int32_t blood, sex, fruit;
  };
  // The fruit is blood * 2 + sex, so 1 and 0 give 2.
  const Case cases[] = {{0, 0, 0}, {2, 1, 5}, {3, 1, 7}, {1, 0, 2}};
  for (const Case& c : cases) {
    StartUpAt(2005, 9, 1);
    kmwemSetPlayerBlood(c.blood);
    kmwemSetPlayerSex(c.sex);
    kmvoraInitNewGame();
    EXPECT_EQ(kmvoraGetIslandFruit(), c.fruit) << c.blood << " " << c.sex;
    for (int32_t k = 0; k < 8; k++) EXPECT_EQ(kmvoraGetFruitFlag(k), k == c.fruit ? 1 : 0) << k;
  }
}

TEST(voraNewGame, NewGameEmptiesTheRecordsButTheReceivedMail) {
  StartUpAt(2005, 9, 1);
  int32_t size;
  voraBrowserData* browser = (voraBrowserData*)kmvoraGetBrowserData(&size);
  // The marks sit deep inside the fields, so clearing just the counts would not pass.
  browser->sendStock[3].text[7] = 9;
  browser->sendNum = 4;
  browser->recvStock[2].year = 8;
  browser->recvNum = 3;
  browser->bonusJigsawID[5] = 1;
  kmvoraSetEventFlag(100);
  kmvoraSetEventFlag16(6, 44);
  kmvoraInitNewGame();
  EXPECT_EQ(browser->sendStock[3].text[7], 0);
  EXPECT_EQ(browser->sendNum, 0);
  EXPECT_EQ(browser->bonusJigsawID[5], 0);
  EXPECT_EQ(browser->recvStock[2].year, 8);
  EXPECT_EQ(browser->recvNum, 3);
  EXPECT_EQ(kmvoraGetEventFlag(100), 0);
  // An emptied 16-bit flag reads -1, unlike the plain flag above, which reads 0.
  EXPECT_EQ(kmvoraGetEventFlag16(6), -1);
}

TEST(voraNewGame, NPCNames) {
  EXPECT_EQ(std::string(kmvoraGetNPCName(0)), Sjis("吉吉先生"));
  EXPECT_EQ(std::string(kmvoraGetNPCName(5)), Sjis("ガイコツナンバー<GN>"));
  EXPECT_EQ(std::string(kmvoraGetNPCName(40)), Sjis("大天使(弟)"));
  EXPECT_EQ(std::string(kmvoraGetNPCName(45)), Sjis("モグやん副社長"));
}

}  // namespace
