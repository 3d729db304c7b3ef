// The fortune record and its accessors (see voraFortuneData.h). Compiled with Shift-JIS literals.
#include "game/state/voraFortuneData.h"

#include <cstring>

#include "game/state/kmStateImport.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraSaveBlock.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"

namespace {

// Keeps one static fortune record, exposes it to the save system as raw bytes, and wraps its
// fields in small accessors. Text goes in through one truncating copy and comes out as null when
// its first byte is zero. The two star-sign kinds live in the event values instead, so they are
// saved with that block, while the rank and best combination of the day sit in separate statics
// that no save block here covers. Sign and category accessors check their index before touching an
// array.
voraFortuneData voraFortune;

int32_t voraTodayRank = 1;
// Slots are star sign, zodiac sign, blood type; the getter and setter below both rely on this
// order.
int32_t voraTodayBest[3];

// 16-bit event values holding the kinds of the two star-sign fortunes of the day
constexpr int32_t kMarianneKindValue = 0;
constexpr int32_t kGeneralKindValue = 15;
// Unsigned to match the casts in the category checks: a category of -1 becomes 4294967295 and
// fails the same single comparison as 50.
constexpr uint32_t kAdanaCategories = 50;

const char* const voraCertName[25] = {
    "ruzu国５級英語試験",   "ruzu国３級英語試験",     "ruzu国３級漢字試験",   "ruzu国１級漢字試験",
    "ruzu国ツーリスト試験", "ruzu国天気予報試験",     "ruzu国危険物取扱試験", "ruzu国電気工事試験",
    "ruzu国建築家試験",     "ruzu国コンクリート試験", "ruzu国消防士試験",     "ruzu国火薬取扱試験",
    "ruzu国保育士試験",     "ruzu国ＦＰ試験",         "ruzu国美容師試験",     "ruzu国料理人試験",
    "ruzu国不動産試験",     "ruzu国ボート操縦試験",   "ruzu国情報処理試験",   "ruzu国公害対策試験",
    "ruzu国ドライバー試験", "ruzu国秘書試験",         "ruzu国色彩試験",       "ruzu国アロマテラピー試験",
    "ruzu国インテリア試験",
};

// Returns a pointer into the record, not a copy, so a later setter, clear or load changes the text
// a caller still holds.
const char* voraText(const char* field) { return field[0] != 0 ? field : nullptr; }

// N is deduced from the field, so each text gets its own limit without passing a size. A 16-byte
// category name keeps 15 bytes, which is seven full-width Shift-JIS characters. The text must not
// be null, because its length is measured first.
template <size_t N>
void voraSetText(char (&field)[N], const char* text) {
  size_t n = std::strlen(text);
  if (n > N - 1) n = N - 1;
  // Only the new bytes and the terminator are written; whatever an older, longer text left behind
  // them stays in the record and in the save.
  std::memcpy(field, text, n);
  field[n] = 0;
}

}  // namespace

void* kmvoraGetFortuneData(int32_t* size) {
  *size = (int32_t)sizeof voraFortune;
  return &voraFortune;
}

void kmvoraSetFortuneData(const void* data, int32_t size) {
  voraCopySaveBlock(&voraFortune, (int32_t)sizeof voraFortune, data, size);
}

// Zeroes whole fields, not just the first bytes, so nothing of the old texts reaches the save.
// Until the setters run again, the five text getters return null.
void kmvoraClearFortuneTexts() {
  std::memset(voraFortune.marianneText, 0, sizeof voraFortune.marianneText);
  std::memset(voraFortune.generalText, 0, sizeof voraFortune.generalText);
  std::memset(voraFortune.zodiacText, 0, sizeof voraFortune.zodiacText);
  std::memset(voraFortune.bloodText, 0, sizeof voraFortune.bloodText);
  std::memset(voraFortune.tarotText, 0, sizeof voraFortune.tarotText);
}

const char* kmvoraGetCertName(uint32_t no) {
  kmStateImport().debugPrintf("kmvoraGetCertName idx:%d\n", (int)no);
  // The number is unsigned, so a negative argument wraps to a large value and also ends at exam 0.
  // The log line above still shows the number as it was asked for.
  if (no > 24) no = 0;
  return voraCertName[no];
}

// The bands mirror each other around zero: -25 to 25 is the middle level 2, with 40 values in each
// of levels 1 and 3. At the edges, -66 gives 0 and -65 gives 1, while 65 gives 3 and 66 gives 4.
int32_t kmvoraGetFortuneLevel(int32_t value) {
  if (value >= -100 && value <= -66) return 0;
  if (value >= -65 && value <= -26) return 1;
  if (value >= -25 && value <= 25) return 2;
  if (value >= 26 && value <= 65) return 3;
  return 4;
}

const char* kmvoraGetMarianneText() { return voraText(voraFortune.marianneText); }
void kmvoraSetMarianneText(const char* text) { voraSetText(voraFortune.marianneText, text); }
// Read from an event value, so loading or replacing the fortune block leaves the kind as it was.
int16_t kmvoraGetMarianneKind() { return kmvoraGetEventFlag16(kMarianneKindValue); }
void kmvoraSetMarianneKind(int16_t kind) { kmvoraSetEventFlag16(kMarianneKindValue, kind); }
int8_t kmvoraGetMarianneLevel() { return voraFortune.marianneLevel; }
void kmvoraSetMarianneLevel(int8_t level) { voraFortune.marianneLevel = level; }

const char* kmvoraGetGeneralText() { return voraText(voraFortune.generalText); }
void kmvoraSetGeneralText(const char* text) { voraSetText(voraFortune.generalText, text); }
int16_t kmvoraGetGeneralKind() { return kmvoraGetEventFlag16(kGeneralKindValue); }
void kmvoraSetGeneralKind(int16_t kind) { kmvoraSetEventFlag16(kGeneralKindValue, kind); }
int8_t kmvoraGetGeneralLevel() { return voraFortune.generalLevel; }
void kmvoraSetGeneralLevel(int8_t level) { voraFortune.generalLevel = level; }

const char* kmvoraGetZodiacText() { return voraText(voraFortune.zodiacText); }
void kmvoraSetZodiacText(const char* text) { voraSetText(voraFortune.zodiacText, text); }
int8_t kmvoraGetZodiacLevel() { return voraFortune.zodiacLevel; }
void kmvoraSetZodiacLevel(int8_t level) { voraFortune.zodiacLevel = level; }

const char* kmvoraGetBloodText() { return voraText(voraFortune.bloodText); }
void kmvoraSetBloodText(const char* text) { voraSetText(voraFortune.bloodText, text); }
int8_t kmvoraGetBloodLevel() { return voraFortune.bloodLevel; }
void kmvoraSetBloodLevel(int8_t level) { voraFortune.bloodLevel = level; }

const char* kmvoraGetTarotText() { return voraText(voraFortune.tarotText); }
void kmvoraSetTarotText(const char* text) { voraSetText(voraFortune.tarotText, text); }

int8_t kmvoraGetLuckyColor() { return voraFortune.luckyColor; }
void kmvoraSetLuckyColor(int8_t colour) { voraFortune.luckyColor = colour; }
int8_t kmvoraGetTarotCard() { return voraFortune.tarotCard; }
void kmvoraSetTarotCard(int8_t card) { voraFortune.tarotCard = card; }

int32_t kmvoraGetTodayRank() { return voraTodayRank; }
void kmvoraSetTodayRank(int32_t rank) { voraTodayRank = rank; }

// All three outputs are written unconditionally, so none of the pointers may be null.
void kmvoraGetTodayBest(int32_t* sign, int32_t* zodiac, int32_t* blood) {
  *sign = voraTodayBest[0];
  *zodiac = voraTodayBest[1];
  *blood = voraTodayBest[2];
}

void kmvoraSetTodayBest(int32_t sign, int32_t zodiac, int32_t blood) {
  voraTodayBest[0] = sign;
  voraTodayBest[1] = zodiac;
  voraTodayBest[2] = blood;
}

int32_t kmvoraGetSignRank(int32_t sign) {
  if ((uint32_t)sign > 11) return -1;
  // Stored indices count from 0 and ranks from 1: a stored 0 reads as 1 and a stored 11 as 12.
  return voraFortune.signRank[sign] + 1;
}

// Takes the index, not the rank the getter returns. Passing a rank of 4 straight back would make
// the sign read as 5.
void kmvoraSetSignRank(int32_t sign, uint8_t index) {
  if ((uint32_t)sign > 11) return;
  voraFortune.signRank[sign] = index;
}

const char* kmvoraGetAdanaCategoryName(int32_t c) {
  // Null means either a category outside the range or an empty name; callers cannot tell the two
  // apart.
  if ((uint32_t)c >= kAdanaCategories) return nullptr;
  return voraText(voraFortune.adanaCategoryName[c]);
}

void kmvoraSetAdanaCategoryName(int32_t c, const char* text) {
  if ((uint32_t)c >= kAdanaCategories) return;
  voraSetText(voraFortune.adanaCategoryName[c], text);
}

const char* kmvoraGetAdanaName(int32_t c) {
  if ((uint32_t)c >= kAdanaCategories) return nullptr;
  return voraText(voraFortune.adanaName[c]);
}

// Category name, nickname, text and index are parallel arrays joined only by c. Setting one leaves
// the other three alone, so replacing a nickname entry takes all four setters.
void kmvoraSetAdanaName(int32_t c, const char* text) {
  if ((uint32_t)c >= kAdanaCategories) return;
  voraSetText(voraFortune.adanaName[c], text);
}

const char* kmvoraGetAdanaText(int32_t c) {
  if ((uint32_t)c >= kAdanaCategories) return nullptr;
  return voraText(voraFortune.adanaText[c]);
}

void kmvoraSetAdanaText(int32_t c, const char* text) {
  if ((uint32_t)c >= kAdanaCategories) return;
  voraSetText(voraFortune.adanaText[c], text);
}

int8_t kmvoraGetAdanaIdx(int32_t c) {
  // A stored index of -1 looks the same as this result, and a category never set since program
  // start reads 0.
  if ((uint32_t)c >= kAdanaCategories) return -1;
  return voraFortune.adanaIdx[c];
}

void kmvoraSetAdanaIdx(int32_t c, int8_t idx) {
  if ((uint32_t)c >= kAdanaCategories) return;
  voraFortune.adanaIdx[c] = idx;
}
