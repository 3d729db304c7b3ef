/*
 * Checks how well two profiles match and how the psychological test record is stored. A profile
 * carries sign, blood type, twenty trait scores, answers and further values; the match adds six
 * partial scores and divides the sum by five, or gives 0 when a sign or blood type is out of
 * range. The player's own profile is built from the player record and the stored test scores. The
 * record is one shared block that the tests read directly by byte offset, so some of them clear or
 * overwrite it first.
 */
#include "game/state/voraPsyData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "StateTestUtil.h"
#include "game/state/wemPlayer.h"

namespace {

// Giving all the traits the same score keeps one group from standing out. Answers and further
// values stay 0, so two such profiles agree in them.
voraAffinityData Profile(int32_t sign, int32_t blood, int32_t score = 0) {
  voraAffinityData d{};
  d.horoscope = sign;
  d.blood = blood;
  for (int32_t& s : d.psyScore) s = score;
  return d;
}

// The matching profile is addressed by word elsewhere in these tests, so its layout is pinned
// down: scores from word 26, answers from word 90 and further values from word 95. The last score
// is therefore word 26 + 19 = 45.
TEST(voraAffinity, ProfileLayoutIsNinetyNineWords) {
  voraAffinityData d{};
  d.horoscope = 11;
  d.blood = 3;
  d.psyScore[0] = 5;
  d.psyScore[19] = 6;
  d.answer[4] = 7;
  d.value[3] = 8;
  const struct { int32_t word, value; } words[] = {{0, 11}, {1, 3}, {26, 5}, {45, 6}, {94, 7}, {98, 8}};
  for (const auto& w : words) EXPECT_EQ(ReadI32(&d, w.word * 4), w.value) << w.word;
}

TEST(voraAffinity, Cases) {
  struct Case {
    const char* what;
    voraAffinityData a, b;
    float expected;
  };
  voraAffinityData same = Profile(0, 0, 40);
  // answers 0,1,2,3,4 against 0,0,0,0,0: 18 + 10 + 2 + 0 + 0 = 30; further values all differ: 90
  voraAffinityData answersA = Profile(3, 1), answersB = Profile(3, 1);
  // The points for an answer fall with its distance from the other one: 18 when equal, 10 for a
  // difference of 1, 2 for a difference of 2 and nothing from 3 on.
  for (int32_t i = 0; i < 5; i++) answersA.answer[i] = i;
  // Equal further values bring 10 points and wholly different ones 90, so this change raises the
  // result.
  for (int32_t i = 0; i < 4; i++) answersB.value[i] = 1;
  // group 0 dominant (high scores in traits 0-4) against group 3 dominant
  voraAffinityData g0 = Profile(1, 2), g3 = Profile(1, 2);
  // Traits are grouped by fives, so 0-4 form group 0 and 15-19 form group 3.
  for (int32_t t = 0; t < 5; t++) g0.psyScore[t] = 200;
  for (int32_t t = 15; t < 20; t++) g3.psyScore[t] = 200;
  // Sign 11 and blood type 3 are the highest valid numbers; the cases with 12 and 4 lie just
  // beyond them.
  voraAffinityData best = Profile(11, 3, 0), best2 = Profile(11, 3, 0);
  const Case cases[] = {
      // sign 60, blood 90, group 90, second blood 90, answers 90, equality 10
      {"identical profiles", same, same, 86.0f},
      // sign 90 (row 3, col 3), blood 90, group (both dominant alike) 90, second blood 90, 30, 90
      {"answers and values apart", answersA, answersB, (90 + 90 + 90 + 90 + 30 + 90) / 5},
      // sign 90, blood 90, group table (0, 3) = 60, second blood 90, answers 90, equality 10
      {"dominant groups 0 and 3", g0, g3, (90 + 90 + 60 + 90 + 90 + 10) / 5},
      // sign 100, blood 90, group 90, second blood 90, 90, 10
      {"pisces AB pair", best, best2, 94.0f},
      {"sign out of range", Profile(12, 0), same, 0.0f},
      {"negative blood type", same, Profile(0, -1), 0.0f},
      {"blood type 4", same, Profile(0, 4), 0.0f},
  };
  // The sums divide evenly, such as 430 / 5 = 86, so an exact comparison of floats works.
  for (const Case& c : cases) EXPECT_EQ(kmvoraGetAffinity(&c.a, &c.b), c.expected) << c.what;
}

TEST(voraAffinity, OwnProfileCarriesSignBloodAndScores) {
  kmwemSetPlayerHoroscope(7);
  kmwemSetPlayerBlood(2);
  for (int32_t t = 0; t < 20; t++) kmvoraSetPsyTestScore(t, 100 + t);
  voraAffinityData d{};
  kmvoraMakeAffinityData(&d);
  EXPECT_EQ(d.horoscope, 7);
  EXPECT_EQ(d.blood, 2);
  for (int32_t t = 0; t < 20; t++) EXPECT_EQ(ReadI32(&d, (26 + t) * 4), 100 + t);
  // Answers and further values are not filled in from the player, so words 90 to 98 stay 0.
  for (int32_t w = 90; w < 99; w++) EXPECT_EQ(ReadI32(&d, w * 4), 0) << w;
}

TEST(voraPsyData, IndexesOutsideTheirFields) {
  int32_t size;
  // With the whole record at zero, a write that lands anywhere in it by way of a bad index is
  // found by the byte loop below.
  std::memset(kmvoraGetPsyData(&size), 0, 8296);
  EXPECT_EQ(kmvoraGetPsyTestLevel(20), -1);
  EXPECT_EQ(kmvoraGetPsyTestDeviation(20), -1.0f);
  EXPECT_EQ(kmvoraGetPsyTestText(20), nullptr);
  EXPECT_EQ(kmvoraGetPsyTestText(-1), nullptr);
  EXPECT_EQ(kmvoraGetPsyTestText(3), nullptr);  // empty
  EXPECT_EQ(kmvoraGetPsyKensaText(3), nullptr);
  EXPECT_EQ(kmvoraGetPsyKensaType(-1), nullptr);
  kmvoraSetPsyKensaType(3, "x");
  kmvoraSetPsyKensaText(-2, "x");
  kmvoraSetPsyTestScore(20, 5);
  kmvoraSetPsyKensaPoint(22, 5);
  const uint8_t* bytes = (const uint8_t*)kmvoraGetPsyData(&size);
  for (int32_t i = 0; i < size; i++) ASSERT_EQ(bytes[i], 0) << i;
  // These come from fixed tables and not from the record, which is all zeros at this point.
  EXPECT_EQ(kmvoraGetPsyTestMean(19), 21);
  EXPECT_EQ(kmvoraGetPsyTestSpread(13), 107);
}

// The offsets also show the field sizes. Test texts take 320 bytes, so twenty of them from 400 end
// at 6800, where the next part begins. Types take 32 bytes, so three from 8188 end at 8284, where
// the results begin. Test levels are single bytes, while the other numbers are four-byte words.
TEST(voraPsyData, FieldsLieAtTheirOffsets) {
  int32_t size;
  const uint8_t* bytes = (const uint8_t*)kmvoraGetPsyData(&size);
  kmvoraSetPsyTestSetNum(17);
  kmvoraSetPsyTestScore(19, 55);
  kmvoraSetPsyTestLevel(2, 3);
  kmvoraSetPsyTestText(1, "abc");
  kmvoraSetPsyKensaSetNum(9);
  kmvoraSetPsyKensaLevel(4, 2);
  kmvoraSetPsyKensaType(2, "type");
  kmvoraSetPsyKensaResult(2, 1);
  EXPECT_EQ(ReadI32(bytes, 0), 17);
  EXPECT_EQ(ReadI32(bytes, 180 + 19 * 4), 55);
  EXPECT_EQ(bytes[376 + 2], 3);
  EXPECT_STREQ((const char*)bytes + 400 + 320, "abc");
  EXPECT_EQ(ReadI32(bytes, 6800), 9);
  EXPECT_EQ(ReadI32(bytes, 7072 + 16), 2);
  EXPECT_STREQ((const char*)bytes + 8188 + 64, "type");
  EXPECT_EQ(ReadI32(bytes, 8284 + 8), 1);
}

TEST(voraPsyData, TextsStayWithinTheirFields) {
  const std::string longText(1000, 'a');
  kmvoraSetPsyTestText(0, longText.c_str());
  kmvoraSetPsyKensaText(0, longText.c_str());
  kmvoraSetPsyKensaType(0, longText.c_str());
  EXPECT_EQ(std::strlen(kmvoraGetPsyTestText(0)), 319u);
  EXPECT_EQ(std::strlen(kmvoraGetPsyKensaText(0)), 359u);
  EXPECT_EQ(std::strlen(kmvoraGetPsyKensaType(0)), 31u);
  // a stored block whose texts fill their fields comes back terminated
  UnalignedBlock stored(nullptr, 0);
  // No byte of the block is a NUL, so a text read back without an added terminator would run into
  // the next field.
  std::memset(stored.bytes(), 'b', 8296);
  kmvoraSetPsyData(stored.data(), 8296);
  EXPECT_EQ(std::strlen(kmvoraGetPsyTestText(19)), 319u);
  EXPECT_EQ(std::strlen(kmvoraGetPsyKensaText(2)), 359u);
  EXPECT_EQ(std::strlen(kmvoraGetPsyKensaType(2)), 31u);
}

}  // namespace
