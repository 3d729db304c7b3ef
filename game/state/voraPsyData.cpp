// The psychology record, its save block and the compatibility of two profiles (see voraPsyData.h).
#include "game/state/voraPsyData.h"

#include <cstdlib>
#include <cstring>

#include "game/state/kmStateImport.h"
#include "game/state/voraSaveBlock.h"
#include "game/state/wemPlayer.h"

namespace {

// The one live copy of the record. The block getter and the text getters return pointers into it,
// so what callers hold changes with the next set or load.
voraPsyData voraPsy;

// Means and spreads of the test traits: deviation = (score - mean) / spread.
constexpr uint8_t kTestMean[VORA_PSY_TEST_TRAITS] = {49, 36, 20, 18, 14, 16, 17, 13, 6, 23,
                                                     8,  8,  3,  23, 7,  19, 27, 5,  9, 21};
// Used as a divisor in dominantGroup, so no entry may be 0.
constexpr uint8_t kTestSpread[VORA_PSY_TEST_TRAITS] = {80, 87, 66, 87,  61, 71, 62, 45, 63, 61,
                                                       66, 85, 65, 107, 68, 73, 51, 48, 60, 77};

// Compatibility tables: star signs (row = first player's), blood types, dominant trait groups, and
// the second blood type table read as row x 9 + column.
constexpr uint8_t kSignTable[12][12] = {
    {60, 40, 80, 20, 90, 40, 90, 20, 90, 30, 80, 40},  {40, 90, 30, 70, 30, 90, 20, 90, 30, 100, 20, 90},
    {80, 30, 50, 20, 70, 20, 80, 30, 70, 20, 70, 40},  {20, 70, 20, 90, 30, 80, 40, 90, 20, 80, 10, 100},
    {90, 30, 70, 30, 60, 30, 90, 30, 100, 10, 90, 30}, {40, 90, 20, 80, 30, 80, 20, 80, 10, 80, 20, 90},
    {90, 20, 80, 40, 90, 20, 70, 20, 70, 20, 80, 20},  {20, 90, 30, 90, 30, 80, 20, 80, 10, 80, 40, 100},
    {90, 30, 70, 20, 100, 10, 70, 10, 80, 40, 90, 20}, {30, 100, 20, 80, 10, 80, 20, 80, 40, 100, 30, 80},
    {80, 20, 70, 10, 90, 20, 80, 40, 90, 30, 100, 10}, {40, 90, 40, 100, 30, 90, 20, 100, 20, 80, 10, 100},
};
// This table and the three others are symmetric, which makes the compatibility the same whichever
// player comes first. An edit to one cell needs the same edit to its mirror cell.
constexpr uint8_t kBloodTable[4][4] = {{90, 30, 70, 50}, {30, 90, 30, 70}, {70, 30, 90, 50}, {50, 70, 50, 90}};
constexpr uint8_t kGroupTable[4][4] = {{90, 10, 30, 60}, {10, 90, 30, 60}, {30, 30, 90, 10}, {60, 60, 10, 90}};
constexpr uint8_t kBlood2Table[4 * 9] = {
    90, 10, 40, 40, 0, 0, 0, 0, 0,  //
    10, 90, 40, 60, 0, 0, 0, 0, 0,  //
    40, 40, 90, 10, 0, 0, 0, 0, 0,  //
    40, 60, 10, 90, 0, 0, 0, 0, 0,
};

// The cast turns a negative index into a huge unsigned number, so one comparison rejects both
// ends: -1 becomes 4294967295.
bool inRange(int32_t i, int32_t count) { return (uint32_t)i < (uint32_t)count; }

// A text into a field of `size` bytes: at most size - 1 bytes, the rest zero.
void copyText(char* field, int32_t size, const char* text) {
  // Clearing first supplies the terminating NUL and leaves the field empty for a null text. It
  // also means that text must not point into the field itself, since it would be wiped before
  // being read.
  std::memset(field, 0, (size_t)size);
  if (text) std::memcpy(field, text, strnlen(text, (size_t)size - 1));
}

// Stored bytes may fill a text field to its last byte without a NUL. Clearing just that byte
// bounds later string reads and leaves shorter texts unchanged.
void terminateTexts() {
  for (auto& text : voraPsy.testText) text[VORA_PSY_TEST_TEXT_SIZE - 1] = 0;
  for (auto& text : voraPsy.kensaText) text[VORA_PSY_KENSA_TEXT_SIZE - 1] = 0;
  for (auto& text : voraPsy.kensaType) text[VORA_PSY_KENSA_TYPE_SIZE - 1] = 0;
}

// The dominant trait group 0-3 of a profile: the larger of groups 0 and 1, the larger of groups 2
// and 3, then the larger of those two.
int32_t dominantGroup(const voraAffinityData* d) {
  // Sums the deviations of five consecutive traits per group. For trait 0, with mean 49 and spread
  // 80, a score of 89 adds 0.5 to group 0.
  float sum[4] = {};
  for (int32_t t = 0; t < VORA_PSY_TEST_TRAITS; t++)
    sum[t / 5] += ((float)d->psyScore[t] - (float)kTestMean[t]) / (float)kTestSpread[t];
  // Ties go to the higher group number at each step: sums of 0.5, 0.2, 0.9 and 0.9 pick 0, then 3,
  // and end with 3. Four equal sums also give 3.
  const int32_t low = sum[1] < sum[0] ? 0 : 1;
  const int32_t high = sum[3] < sum[2] ? 2 : 3;
  return sum[high] < sum[low] ? low : high;
}

// Both fields are used directly as table indices by kmvoraGetAffinity, so this test has to pass
// before any lookup. The null test comes first because the others read through the pointer.
bool validProfile(const voraAffinityData* d) { return d && inRange(d->horoscope, 12) && inRange(d->blood, 4); }

}  // namespace

void* kmvoraGetPsyData(int32_t* size) {
  *size = (int32_t)sizeof voraPsy;
  return &voraPsy;
}

void kmvoraSetPsyData(const void* data, int32_t size) {
  // The copy replaces the whole record, zero-filling whatever a short block does not reach, so the
  // texts can only be terminated after it.
  voraCopySaveBlock(&voraPsy, (int32_t)sizeof voraPsy, data, size);
  terminateTexts();
}

int32_t kmvoraGetPsyTestSetNum() { return voraPsy.testSetNum; }
void kmvoraSetPsyTestSetNum(int32_t n) { voraPsy.testSetNum = n; }
// The -1 for a bad index looks the same as a stored -1, because the setter accepts any value.
int32_t kmvoraGetPsyTestPoint(int32_t t) { return inRange(t, VORA_PSY_TEST_TRAITS) ? voraPsy.testPoint[t] : -1; }
void kmvoraSetPsyTestPoint(int32_t t, int32_t value) {
  if (inRange(t, VORA_PSY_TEST_TRAITS)) voraPsy.testPoint[t] = value;
}
int32_t kmvoraGetPsyTestGroupPoint(int32_t g) {
  return inRange(g, VORA_PSY_TEST_GROUPS) ? voraPsy.testGroupPoint[g] : -1;
}
void kmvoraSetPsyTestGroupPoint(int32_t g, int32_t value) {
  if (inRange(g, VORA_PSY_TEST_GROUPS)) voraPsy.testGroupPoint[g] = value;
}
int32_t kmvoraGetPsyTestNum(int32_t t) { return inRange(t, VORA_PSY_TEST_TRAITS) ? voraPsy.testNum[t] : -1; }
void kmvoraSetPsyTestNum(int32_t t, int32_t value) {
  if (inRange(t, VORA_PSY_TEST_TRAITS)) voraPsy.testNum[t] = value;
}
int32_t kmvoraGetPsyTestScore(int32_t t) { return inRange(t, VORA_PSY_TEST_TRAITS) ? voraPsy.testScore[t] : -1; }
void kmvoraSetPsyTestScore(int32_t t, int32_t value) {
  if (inRange(t, VORA_PSY_TEST_TRAITS)) voraPsy.testScore[t] = value;
}
float kmvoraGetPsyTestAnalyzeRatio() { return voraPsy.testAnalyzeRatio; }
void kmvoraSetPsyTestAnalyzeRatio(float value) { voraPsy.testAnalyzeRatio = value; }
float kmvoraGetPsyTestGroupRatio(int32_t g) {
  return inRange(g, VORA_PSY_TEST_GROUPS) ? voraPsy.testGroupRatio[g] : -1.0f;
}
void kmvoraSetPsyTestGroupRatio(int32_t g, float value) {
  if (inRange(g, VORA_PSY_TEST_GROUPS)) voraPsy.testGroupRatio[g] = value;
}
float kmvoraGetPsyTestDeviation(int32_t t) {
  return inRange(t, VORA_PSY_TEST_TRAITS) ? voraPsy.testDeviation[t] : -1.0f;
}
void kmvoraSetPsyTestDeviation(int32_t t, float value) {
  if (inRange(t, VORA_PSY_TEST_TRAITS)) voraPsy.testDeviation[t] = value;
}
int8_t kmvoraGetPsyTestLevel(int32_t t) { return inRange(t, VORA_PSY_TEST_TRAITS) ? voraPsy.testLevel[t] : -1; }
void kmvoraSetPsyTestLevel(int32_t t, int8_t value) {
  if (inRange(t, VORA_PSY_TEST_TRAITS)) voraPsy.testLevel[t] = value;
}
char* kmvoraGetPsyTestText(int32_t t) {
  // An empty text gives a null pointer just like a bad index, so callers must test the result
  // before using it as a string.
  if (!inRange(t, VORA_PSY_TEST_TRAITS) || voraPsy.testText[t][0] == 0) return nullptr;
  return voraPsy.testText[t];
}
void kmvoraSetPsyTestText(int32_t t, const char* text) {
  if (inRange(t, VORA_PSY_TEST_TRAITS)) copyText(voraPsy.testText[t], VORA_PSY_TEST_TEXT_SIZE, text);
}
uint8_t kmvoraGetPsyTestMean(int32_t t) { return inRange(t, VORA_PSY_TEST_TRAITS) ? kTestMean[t] : 0; }
// Outside the traits the result is 0, so a caller that divides by the spread must check its index
// first.
uint8_t kmvoraGetPsyTestSpread(int32_t t) { return inRange(t, VORA_PSY_TEST_TRAITS) ? kTestSpread[t] : 0; }

int32_t kmvoraGetPsyKensaSetNum() { return voraPsy.kensaSetNum; }
void kmvoraSetPsyKensaSetNum(int32_t n) { voraPsy.kensaSetNum = n; }
int32_t kmvoraGetPsyKensaPoint(int32_t t) { return inRange(t, VORA_PSY_KENSA_TRAITS) ? voraPsy.kensaPoint[t] : -1; }
void kmvoraSetPsyKensaPoint(int32_t t, int32_t value) {
  if (inRange(t, VORA_PSY_KENSA_TRAITS)) voraPsy.kensaPoint[t] = value;
}
int32_t kmvoraGetPsyKensaNum(int32_t t) { return inRange(t, VORA_PSY_KENSA_TRAITS) ? voraPsy.kensaNum[t] : -1; }
void kmvoraSetPsyKensaNum(int32_t t, int32_t value) {
  if (inRange(t, VORA_PSY_KENSA_TRAITS)) voraPsy.kensaNum[t] = value;
}
float kmvoraGetPsyKensaAnalyzeRatio() { return voraPsy.kensaAnalyzeRatio; }
void kmvoraSetPsyKensaAnalyzeRatio(float value) { voraPsy.kensaAnalyzeRatio = value; }
int32_t kmvoraGetPsyKensaLevel(int32_t i) { return inRange(i, VORA_PSY_KENSA_LEVELS) ? voraPsy.kensaLevel[i] : -1; }
void kmvoraSetPsyKensaLevel(int32_t i, int32_t value) {
  if (inRange(i, VORA_PSY_KENSA_LEVELS)) voraPsy.kensaLevel[i] = value;
}
// Unlike the test text getter, this returns a pointer to an empty string when no text is set; null
// means only a bad index.
char* kmvoraGetPsyKensaText(int32_t n) { return inRange(n, VORA_PSY_KENSA_RESULTS) ? voraPsy.kensaText[n] : nullptr; }
void kmvoraSetPsyKensaText(int32_t n, const char* text) {
  if (inRange(n, VORA_PSY_KENSA_RESULTS)) copyText(voraPsy.kensaText[n], VORA_PSY_KENSA_TEXT_SIZE, text);
}
char* kmvoraGetPsyKensaType(int32_t n) { return inRange(n, VORA_PSY_KENSA_RESULTS) ? voraPsy.kensaType[n] : nullptr; }
void kmvoraSetPsyKensaType(int32_t n, const char* text) {
  if (inRange(n, VORA_PSY_KENSA_RESULTS)) copyText(voraPsy.kensaType[n], VORA_PSY_KENSA_TYPE_SIZE, text);
}
int32_t kmvoraGetPsyKensaResult(int32_t n) { return inRange(n, VORA_PSY_KENSA_RESULTS) ? voraPsy.kensaResult[n] : -1; }
void kmvoraSetPsyKensaResult(int32_t n, int32_t result) {
  if (inRange(n, VORA_PSY_KENSA_RESULTS)) voraPsy.kensaResult[n] = result;
}

void kmvoraMakeAffinityData(voraAffinityData* data) {
  // Sign and blood type are copied unchecked; a value out of range surfaces later, when
  // kmvoraGetAffinity refuses the profile. The answer and value fields are not written here.
  data->horoscope = kmwemGetPlayerHoroscope();
  data->blood = kmwemGetPlayerBlood();
  for (int32_t t = 0; t < VORA_PSY_TEST_TRAITS; t++) data->psyScore[t] = kmvoraGetPsyTestScore(t);
}

float kmvoraGetAffinity(const voraAffinityData* a, const voraAffinityData* b) {
  if (!validProfile(a) || !validProfile(b)) {
    kmStateImport().debugPrintf("affinity: profile refused (sign or blood type out of range)\n");
    return 0.0f;
  }
  // Six parts are added and divided by 5. Signs 0 and 4 (90), blood types 0 and 2 (70 and 40),
  // equal groups (90), five equal answers (90) and two equal values (50) make 430, which gives 86.
  int32_t score = kSignTable[a->horoscope][b->horoscope] + kBloodTable[a->blood][b->blood];
  score += kGroupTable[dominantGroup(a)][dominantGroup(b)];
  // The table's rows are 9 wide, but blood types 0-3 reach only the first four columns.
  score += kBlood2Table[a->blood * 9 + b->blood];
  for (int32_t i = 0; i < 5; i++) {
    // Widened before subtracting because an answer can be any 32-bit value, and the difference of
    // two extremes would overflow int32_t.
    const int64_t d = std::llabs((int64_t)a->answer[i] - b->answer[i]);
    score += d == 0 ? 18 : d == 1 ? 10 : d == 2 ? 2 : 0;
  }
  int32_t equal = 0;
  for (int32_t i = 0; i < 4; i++) equal += a->value[i] == b->value[i];
  // Differing values score higher here: no equal pair adds 90, four equal pairs add 10.
  score += 90 - 20 * equal;
  score /= 5;
  // The best parts add up to 550, or 110 after the division, hence the cap. The lowest sum for two
  // accepted profiles is 70, or 14, so a result of 0 always means a refusal.
  return (float)(score > 100 ? 100 : score);
}
