// The psychology record: the psychology test (sets of three questions rating 20 traits, with a result
// text per trait) and the psychology examination (sets of five questions rating 22 traits and
// deciding three result types), saved whole as the block "vorapsydata"; and the compatibility of two
// players from their profiles.
//
// Getters with an index outside its field give -1 (-1.0 for floats, no pointer for texts); setters
// with such an index change nothing. Texts are kept NUL-terminated within their fields.
#pragma once

#include <cstddef>
#include <cstdint>

enum {
  VORA_PSY_TEST_TRAITS = 20,
  VORA_PSY_TEST_GROUPS = 4,
  VORA_PSY_TEST_TEXT_SIZE = 320,
  VORA_PSY_KENSA_TRAITS = 22,
  VORA_PSY_KENSA_LEVELS = 9,
  VORA_PSY_KENSA_RESULTS = 3,
  VORA_PSY_KENSA_TEXT_SIZE = 360,
  VORA_PSY_KENSA_TYPE_SIZE = 32,
};

struct voraPsyData {
  int32_t testSetNum;  // question sets answered, three questions each
  int32_t testPoint[VORA_PSY_TEST_TRAITS];
  int32_t testGroupPoint[VORA_PSY_TEST_GROUPS];  // traits 0-4, 5-9, 10-14, 15-19
  int32_t testNum[VORA_PSY_TEST_TRAITS];         // questions asked per trait
  int32_t testScore[VORA_PSY_TEST_TRAITS];
  int32_t testSpare[4];
  float testAnalyzeRatio;  // sets x 3 / 150
  float testGroupRatio[VORA_PSY_TEST_GROUPS];
  float testDeviation[VORA_PSY_TEST_TRAITS];
  int8_t testLevel[VORA_PSY_TEST_TRAITS];  // 1, 2 or 3
  int8_t testSpare2[4];
  char testText[VORA_PSY_TEST_TRAITS][VORA_PSY_TEST_TEXT_SIZE];
  int32_t kensaSetNum;  // question sets done, five questions each
  int32_t kensaPoint[VORA_PSY_KENSA_TRAITS];
  int32_t kensaNum[VORA_PSY_KENSA_TRAITS];
  int32_t kensaSpare[VORA_PSY_KENSA_TRAITS];
  float kensaAnalyzeRatio;                    // sets x 5 / 290
  int32_t kensaLevel[VORA_PSY_KENSA_LEVELS];  // levels 0-2 of traits 9-13 in entries 0-4
  char kensaText[VORA_PSY_KENSA_RESULTS][VORA_PSY_KENSA_TEXT_SIZE];
  char kensaType[VORA_PSY_KENSA_RESULTS][VORA_PSY_KENSA_TYPE_SIZE];
  int32_t kensaResult[VORA_PSY_KENSA_RESULTS];  // -1 none
};
static_assert(sizeof(voraPsyData) == 8296, "the psychology block is 8296 bytes");
static_assert(offsetof(voraPsyData, testAnalyzeRatio) == 276 && offsetof(voraPsyData, testLevel) == 376 &&
                  offsetof(voraPsyData, testText) == 400 && offsetof(voraPsyData, kensaSetNum) == 6800 &&
                  offsetof(voraPsyData, kensaAnalyzeRatio) == 7068 && offsetof(voraPsyData, kensaText) == 7108 &&
                  offsetof(voraPsyData, kensaType) == 8188 && offsetof(voraPsyData, kensaResult) == 8284,
              "psychology record layout");

// A player's compatibility profile, 99 words (396 bytes); it travels in the co-op profile and its
// parts on the name cards. Every word not named here is 0.
struct voraAffinityData {
  int32_t horoscope;  // star sign 0-11
  int32_t blood;      // blood type 0-3
  int32_t spare0[24];
  int32_t psyScore[VORA_PSY_TEST_TRAITS];  // words 26-45
  int32_t spare1[44];
  int32_t answer[5];  // words 90-94
  int32_t value[4];   // words 95-98
};
static_assert(sizeof(voraAffinityData) == 396, "the compatibility profile is 396 bytes");
static_assert(offsetof(voraAffinityData, psyScore) == 26 * 4 && offsetof(voraAffinityData, answer) == 90 * 4 &&
                  offsetof(voraAffinityData, value) == 95 * 4,
              "compatibility profile layout");

// Save block "vorapsydata" (8296 bytes). The setter keeps the texts terminated within their fields.
void* kmvoraGetPsyData(int32_t* size);
void kmvoraSetPsyData(const void* data, int32_t size);

// The psychology test (t = trait 0-19, g = group 0-3).
int32_t kmvoraGetPsyTestSetNum();
void kmvoraSetPsyTestSetNum(int32_t n);
int32_t kmvoraGetPsyTestPoint(int32_t t);
void kmvoraSetPsyTestPoint(int32_t t, int32_t value);
int32_t kmvoraGetPsyTestGroupPoint(int32_t g);
void kmvoraSetPsyTestGroupPoint(int32_t g, int32_t value);
int32_t kmvoraGetPsyTestNum(int32_t t);
void kmvoraSetPsyTestNum(int32_t t, int32_t value);
int32_t kmvoraGetPsyTestScore(int32_t t);
void kmvoraSetPsyTestScore(int32_t t, int32_t value);
float kmvoraGetPsyTestAnalyzeRatio();
void kmvoraSetPsyTestAnalyzeRatio(float value);
float kmvoraGetPsyTestGroupRatio(int32_t g);
void kmvoraSetPsyTestGroupRatio(int32_t g, float value);
float kmvoraGetPsyTestDeviation(int32_t t);
void kmvoraSetPsyTestDeviation(int32_t t, float value);
int8_t kmvoraGetPsyTestLevel(int32_t t);
void kmvoraSetPsyTestLevel(int32_t t, int8_t value);
// No pointer for an empty text. The setter keeps at most 319 bytes.
char* kmvoraGetPsyTestText(int32_t t);
void kmvoraSetPsyTestText(int32_t t, const char* text);
// The constant mean and spread of a trait (0 outside 0-19).
uint8_t kmvoraGetPsyTestMean(int32_t t);
uint8_t kmvoraGetPsyTestSpread(int32_t t);

// The psychology examination (t = trait 0-21, n = result type 0-2).
int32_t kmvoraGetPsyKensaSetNum();
void kmvoraSetPsyKensaSetNum(int32_t n);
int32_t kmvoraGetPsyKensaPoint(int32_t t);
void kmvoraSetPsyKensaPoint(int32_t t, int32_t value);
int32_t kmvoraGetPsyKensaNum(int32_t t);
void kmvoraSetPsyKensaNum(int32_t t, int32_t value);
float kmvoraGetPsyKensaAnalyzeRatio();
void kmvoraSetPsyKensaAnalyzeRatio(float value);
int32_t kmvoraGetPsyKensaLevel(int32_t i);
void kmvoraSetPsyKensaLevel(int32_t i, int32_t value);
// Description text (at most 359 bytes) and type name (at most 31 bytes) of result type n.
char* kmvoraGetPsyKensaText(int32_t n);
void kmvoraSetPsyKensaText(int32_t n, const char* text);
char* kmvoraGetPsyKensaType(int32_t n);
void kmvoraSetPsyKensaType(int32_t n, const char* text);
int32_t kmvoraGetPsyKensaResult(int32_t n);
void kmvoraSetPsyKensaResult(int32_t n, int32_t result);

// The player's own profile into a record the caller zeroed: star sign, blood type and the 20 test
// scores.
void kmvoraMakeAffinityData(voraAffinityData* data);
// Compatibility of two profiles, 0 to 100. Profiles come from other players: one whose star sign is
// not 0-11 or whose blood type is not 0-3 is refused with a log line, and the result is 0.
float kmvoraGetAffinity(const voraAffinityData* a, const voraAffinityData* b);
