// Temporary game-state services (see StatePendingState.h): the play record is kept as its save block's
// bytes, so the fields the modules built here book land where the real record keeps them.
#include "game/state/StatePendingState.h"

#include <cstring>


namespace {

constexpr int32_t kPlayDataSize = 57480;
constexpr int32_t kDays = 1200;
constexpr int32_t kMoneyCap = 99999999;

// Byte offsets of the play record's fields used here.
constexpr int32_t kEventSlot1 = 9704;
constexpr int32_t kEventSlot2 = 14504;
constexpr int32_t kTodayIndex = 19364;
constexpr int32_t kAngelsMet = 31448;
constexpr int32_t kDayAngelCount = 31452;
constexpr int32_t kDayAngelId = 36252;
constexpr int32_t kIncomeRecord = 41056;
constexpr int32_t kSpendingRecord = 41060;
constexpr int32_t kFaints = 41072;
constexpr int32_t kDayIncome = 41076;
constexpr int32_t kDaySpending = 45876;
constexpr int32_t kAdanaPos = 50676;
constexpr int32_t kDayAdana = 50680;
constexpr int32_t kAdanaRing = 55480;

alignas(4) unsigned char playData[kPlayDataSize];
uint8_t diaryMoneyFlag = 1;

int32_t rd(int32_t at) {
  int32_t v;
  std::memcpy(&v, playData + at, 4);
  return v;
}

void wr(int32_t at, int32_t v) { std::memcpy(playData + at, &v, 4); }

int32_t today() {
  const int32_t i = rd(kTodayIndex);
  return i >= 0 && i < kDays ? i : 0;
}

// Event kinds: a later event of a kind on the same day replaces the earlier one.
int32_t eventKind(int32_t code) {
  static const int32_t kFirst[] = {14, 21, 27, 34, 35, 36, 43, 50, 57, 64, 71, 78, 85, 92, 93, 100,
                                   101, 108, 109, 110, 111, 112, 113, 114, 121, 122};
  for (int32_t k = 0; k + 1 < (int32_t)(sizeof kFirst / sizeof kFirst[0]); k++)
    if (code >= kFirst[k] && code < kFirst[k + 1]) return k;
  return -1;
}

int32_t bookMoney(int32_t dayAt, int32_t recordAt, int32_t n) {
  const int32_t at = dayAt + 4 * today();
  const int64_t sum = (int64_t)rd(at) + n;
  wr(at, sum > kMoneyCap ? kMoneyCap : (int32_t)sum);
  if (rd(at) > rd(recordAt)) {
    wr(recordAt, rd(at));
    return 1;
  }
  return 0;
}

}  // namespace

void kmwemSetEventDiaryFlag(int32_t code) {
  const int32_t slots[2] = {kEventSlot1 + 4 * today(), kEventSlot2 + 4 * today()};
  const int32_t kind = eventKind(code);
  for (int32_t at : slots)
    if (rd(at) != 0 && kind >= 0 && eventKind(rd(at)) == kind) {
      wr(at, code);
      return;
    }
  for (int32_t at : slots)
    if (rd(at) == 0) {
      wr(at, code);
      return;
    }
}

int32_t kmwemGetPlayCounter(int32_t kind) { return kind == 2 ? rd(kFaints) : -1; }

void kmwemSetPlayCounter(int32_t kind, int32_t value) {
  if (kind != 2) return;
  wr(kFaints, value);
  static const int32_t kMilestone[7] = {10, 20, 30, 50, 75, 100, 200};
  for (int32_t i = 0; i < 7; i++)
    if (value == kMilestone[i]) kmwemSetEventDiaryFlag(27 + i);
}

uint32_t kmwemGetTotalPlayTime() { return (uint32_t)rd(16); }

int32_t kmwemClearCross(int32_t id) { return id; }

int32_t kmwemBookDayIncome(int32_t n) { return bookMoney(kDayIncome, kIncomeRecord, n); }

int32_t kmwemBookDaySpending(int32_t n) { return bookMoney(kDaySpending, kSpendingRecord, n); }

void kmwemBookAdana(const char* adana) {
  const int32_t pos = (rd(kAdanaPos) + 1) % 100;
  wr(kAdanaPos, pos);
  wr(kDayAdana + 4 * today(), pos);
  char* entry = (char*)playData + kAdanaRing + 20 * pos;
  std::strncpy(entry, adana, 19);
  entry[19] = 0;
}

int32_t kmwemBookAngel(int32_t charaId) {
  const int32_t count = rd(kAngelsMet) + 1;
  wr(kAngelsMet, count);
  wr(kDayAngelCount + 4 * today(), count);
  wr(kDayAngelId + 4 * today(), charaId);
  return count;
}

void* kmwemGetSavePlayData(int32_t* size) {
  *size = kPlayDataSize;
  return playData;
}

uint8_t kmwemGetDiaryMoneyFlag() { return diaryMoneyFlag; }

void kmwemSetDiaryMoneyFlag(uint8_t value) { diaryMoneyFlag = value; }



float kmvoraGetPsyTestAnalyzeRatio() { return 0.0f; }

int32_t kmvoraGetPsyKensaResult(int32_t n) {
  (void)n;
  return -1;
}

