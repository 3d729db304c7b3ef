// quj_fortune: prints the fortune of a day for a profile, as the game computes it at the day start.
//
//   quj_fortune --date YYYY-MM-DD --time HH:MM --birthday YYYY-MM-DD --sex m|f --blood A|B|O|AB
//               [--layout HH:MM]
//
// --layout is the time of day of the residents' first layout in the game, at which the rankings read
// the sky (by default the given time).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/kmGame.h"
#include "game/script/ScriptPending.h"
#include "game/state/kmAstro.h"
#include "game/state/kmFortune.h"
#include "game/state/voraDayStart.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraFortuneData.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"

namespace {

const char* const signName[12] = {"牡羊座", "牡牛座", "双子座", "蟹座", "獅子座", "乙女座",
                                  "天秤座", "蠍座",   "射手座", "山羊座", "水瓶座", "魚座"};
const char* const zodiacName[12] = {"子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"};
const char* const bloodName[4] = {"A", "B", "O", "AB"};
const char* const kindName[6] = {"総合運", "恋愛運", "健康運", "仕事運", "金運", "対人運"};

void usage(FILE* out) {
  std::fprintf(out,
               "usage: quj_fortune --date YYYY-MM-DD --time HH:MM --birthday YYYY-MM-DD --sex m|f\n"
               "                   --blood A|B|O|AB [--layout HH:MM]\n"
               "Prints the longitudes of the Sun, Moon, Mercury, Venus and Mars (Japan Standard Time),\n"
               "the three fortune readings, the fortune of the day, the lucky colour and the rankings.\n");
}

bool daysOk(int y, int m, int d) {
  static const int days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1 || d > days[m - 1]) return false;
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return !(m == 2 && d == 29 && !leap);
}

bool parseDate(const char* s, int* y, int* m, int* d) {
  char tail;
  if (std::sscanf(s, "%4d-%2d-%2d%c", y, m, d, &tail) != 3) return false;
  return *y >= 1 && *y <= 9999 && daysOk(*y, *m, *d);
}

bool parseTime(const char* s, int* h, int* mi) {
  char tail;
  if (std::sscanf(s, "%2d:%2d%c", h, mi, &tail) != 2) return false;
  return *h >= 0 && *h <= 23 && *mi >= 0 && *mi <= 59;
}

void printReading(const char* name, int p) {
  std::printf("  %-9s p %-2d texts", name, p);
  for (int k = 0; k < 6; k++) std::printf(" %d", voraScript.iFortuneText[k]);
  std::printf("  values");
  for (int k = 0; k < 6; k++) std::printf(" %d", voraScript.iFortune[k]);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  kmInstallGame();
  const char* date = nullptr;
  const char* time = nullptr;
  const char* birthday = nullptr;
  const char* sex = nullptr;
  const char* blood = nullptr;
  const char* layout = nullptr;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      usage(stdout);
      return 0;
    }
    const char** slot = a == "--date" ? &date : a == "--time" ? &time : a == "--birthday" ? &birthday
                      : a == "--sex" ? &sex : a == "--blood" ? &blood : a == "--layout" ? &layout : nullptr;
    if (slot == nullptr || i + 1 >= argc) {
      std::fprintf(stderr, "quj_fortune: %s: %s\n", a.c_str(), slot ? "missing value" : "unknown option");
      usage(stderr);
      return 2;
    }
    *slot = argv[++i];
  }
  int y, mo, d, h, mi, by, bm, bd, lh, lm;
  if (!date || !parseDate(date, &y, &mo, &d)) {
    std::fprintf(stderr, "quj_fortune: --date needs a calendar date YYYY-MM-DD\n");
    return 2;
  }
  if (!time || !parseTime(time, &h, &mi)) {
    std::fprintf(stderr, "quj_fortune: --time needs HH:MM (00:00-23:59)\n");
    return 2;
  }
  if (!birthday || !parseDate(birthday, &by, &bm, &bd)) {
    std::fprintf(stderr, "quj_fortune: --birthday needs a calendar date YYYY-MM-DD\n");
    return 2;
  }
  if (!sex || (std::strcmp(sex, "m") != 0 && std::strcmp(sex, "f") != 0)) {
    std::fprintf(stderr, "quj_fortune: --sex needs m or f\n");
    return 2;
  }
  int bloodType = -1;
  for (int b = 0; b < 4; b++) {
    if (blood && std::strcmp(blood, bloodName[b]) == 0) bloodType = b;
  }
  if (bloodType < 0) {
    std::fprintf(stderr, "quj_fortune: --blood needs A, B, O or AB\n");
    return 2;
  }
  lh = h;
  lm = mi;
  if (layout && !parseTime(layout, &lh, &lm)) {
    std::fprintf(stderr, "quj_fortune: --layout needs HH:MM (00:00-23:59)\n");
    return 2;
  }

  // The profile as a new game stores it.
  const int32_t birth[6] = {by, bm, bd, 0, 0, 0};
  int32_t sign = kmHoroscopeSignOfDay((uint32_t)bm, (uint32_t)bd);
  int32_t zodiac = kmZodiacOfYear(by, bm);
  kmwemSetPlayerBirthday(birth);
  kmwemSetPlayerHoroscope(sign);
  kmwemSetPlayerZodiac(zodiac);
  kmwemSetPlayerBlood(bloodType);

  // The clock on the given day, after a first layout on another day at the layout's time of day.
  wemGameTime* now = kmwemGetGameTime();
  *now = wemGameTime{y, mo, d == 1 ? 2 : d - 1, lh, lm, 0, 0, 0};
  kmvoraSetNPCLayoutTime(now);
  *now = wemGameTime{y, mo, d, h, mi, 0, 0, 0};

  kmAstroChart chart;
  kmAstroPositions(y, mo, d, h, mi, &chart);
  std::printf("%04d-%02d-%02d %02d:%02d JST\n", y, mo, d, h, mi);
  std::printf("longitudes  Sun %d  Moon %d  Mercury %d  Venus %d  Mars %d\n", chart.sun, chart.moon,
              chart.mercury, chart.venus, chart.mars);
  std::printf("profile     born %04d-%02d-%02d, %s, blood %s; star sign %s (%d), zodiac %s (%d)\n", by, bm, bd,
              sex[0] == 'm' ? "male" : "female", bloodName[bloodType], signName[sign], sign, zodiacName[zodiac],
              zodiac);

  kmvoraInitDayStart();
  int32_t base[6];
  for (int k = 0; k < 6; k++) base[k] = kmwemGetPlayerBaseFortune(k);
  int32_t rank = kmvoraGetTodayRank();
  int32_t bestSign, bestZodiac, bestBlood;
  kmvoraGetTodayBest(&bestSign, &bestZodiac, &bestBlood);

  // The three readings of the day again, at the time of day given (the day start left the clock at
  // the layout's time of day, as the game's clock does until its next update).
  now->hour = h;
  now->minute = mi;
  kmvoraSetNPCLayoutTime(now);
  std::printf("readings    (texts and values: overall, love, health, work, money, personal)\n");
  voraScript.iBirthYear = by;
  voraScript.iBirthMonth = bm;
  voraScript.iBirthDay = bd;
  kmHoroscopeFortune(KM_FORTUNE_RANKING);
  printReading("horoscope", voraScript.iHoroscope);
  voraScript.iZodiac = zodiac;
  kmZodiacFortune(KM_FORTUNE_RANKING);
  printReading("zodiac", zodiac);
  voraScript.iBlood = bloodType;
  kmBloodFortune(KM_FORTUNE_RANKING);
  printReading("blood", bloodType);

  std::printf("fortune of the day\n");
  for (int k = 0; k < 6; k++) {
    std::printf("  %s %5d  level %d\n", kindName[k], base[k], kmvoraGetFortuneLevel(base[k]));
  }
  std::printf("lucky colour %d\n", kmwemGetPlayerLuckyColor());
  std::printf("rank of the day %d of 576; best %s %s %s\n", rank, signName[bestSign], zodiacName[bestZodiac],
              bloodName[bestBlood]);
  std::printf("sign ranking");
  for (int r = 1; r <= 12; r++) {
    for (int s = 0; s < 12; s++) {
      if (kmvoraGetSignRank(s) == r) std::printf(" %d.%s", r, signName[s]);
    }
  }
  std::printf("\n");
  return 0;
}
