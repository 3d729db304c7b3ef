// quj_fortune: prints the fortune of a day for a profile, as the game computes it at the day start.
//
//   quj_fortune --date YYYY-MM-DD --time HH:MM --birthday YYYY-MM-DD --sex m|f --blood A|B|O|AB
//               [--layout HH:MM]
//
// --layout is the time of day of the residents' first layout in the game, at which the rankings read
// the sky (by default the given time).
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "game/kmGame.h"
#include "game/script/voraScript.h"
#include "game/state/kmAstro.h"
#include "game/state/kmFortune.h"
#include "game/state/voraDayStart.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraFortuneData.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "tools/common/ToolOptions.h"

namespace {

const char* const signName[12] = {"牡羊座", "牡牛座", "双子座", "蟹座",   "獅子座", "乙女座",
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

// The command line's values as given.
struct Raw {
  std::optional<std::string> date, time, birthday, sex, blood, layout;
};

// The day, the time, the profile and the layout's time of day, checked.
struct Query {
  int y, mo, d, h, mi;
  int by, bm, bd;
  bool male;
  int blood;
  int lh, lm;
};

// Reads the options into *raw; false with the exit code when the run ends here (help, a fault).
bool ParseArgs(int argc, char** argv, Raw* raw, int* code) {
  auto value = [](const char* name, std::optional<std::string>* slot) {
    return ToolOption{name, true, [slot](const std::string& v) {
                        *slot = v;
                        return true;
                      }};
  };
  auto help = [](const char* name) {
    return ToolOption{name, false, [](const std::string&) {
                        usage(stdout);
                        std::exit(0);
                        return true;
                      }};
  };
  const std::vector<ToolOption> table = {
      help("--help"),
      help("-h"),
      value("--date", &raw->date),
      value("--time", &raw->time),
      value("--birthday", &raw->birthday),
      value("--sex", &raw->sex),
      value("--blood", &raw->blood),
      value("--layout", &raw->layout),
  };
  const ToolOptionResult r = ParseToolOptions(table, argc, argv, 1, nullptr);
  if (r.kind == ToolOptionResult::kOk) return true;
  std::fprintf(stderr, "quj_fortune: %s: %s\n", r.word.c_str(),
               r.kind == ToolOptionResult::kMissingValue ? "missing value" : "unknown option");
  usage(stderr);
  *code = 2;
  return false;
}

bool Refuse(const char* message) {
  std::fprintf(stderr, "quj_fortune: %s\n", message);
  return false;
}

bool ReadQuery(const Raw& raw, Query* q) {
  if (!raw.date || !parseDate(raw.date->c_str(), &q->y, &q->mo, &q->d))
    return Refuse("--date needs a calendar date YYYY-MM-DD");
  if (!raw.time || !parseTime(raw.time->c_str(), &q->h, &q->mi)) return Refuse("--time needs HH:MM (00:00-23:59)");
  if (!raw.birthday || !parseDate(raw.birthday->c_str(), &q->by, &q->bm, &q->bd))
    return Refuse("--birthday needs a calendar date YYYY-MM-DD");
  if (!raw.sex || (*raw.sex != "m" && *raw.sex != "f")) return Refuse("--sex needs m or f");
  q->male = *raw.sex == "m";
  q->blood = -1;
  for (int b = 0; b < 4; b++) {
    if (raw.blood && *raw.blood == bloodName[b]) q->blood = b;
  }
  if (q->blood < 0) return Refuse("--blood needs A, B, O or AB");
  q->lh = q->h;
  q->lm = q->mi;
  if (raw.layout && !parseTime(raw.layout->c_str(), &q->lh, &q->lm))
    return Refuse("--layout needs HH:MM (00:00-23:59)");
  return true;
}

// The profile as a new game stores it, and the clock on the given day after a first layout on another
// day at the layout's time of day.
void SetUpDay(const Query& q, int32_t* sign, int32_t* zodiac) {
  const int32_t birth[6] = {q.by, q.bm, q.bd, 0, 0, 0};
  *sign = kmHoroscopeSignOfDay((uint32_t)q.bm, (uint32_t)q.bd);
  *zodiac = kmZodiacOfYear(q.by, q.bm);
  kmwemSetPlayerBirthday(birth);
  kmwemSetPlayerHoroscope(*sign);
  kmwemSetPlayerZodiac(*zodiac);
  kmwemSetPlayerBlood(q.blood);
  wemGameTime* now = kmwemGetGameTime();
  *now = wemGameTime{q.y, q.mo, q.d == 1 ? 2 : q.d - 1, q.lh, q.lm, 0, 0, 0};
  kmvoraSetNPCLayoutTime(now);
  *now = wemGameTime{q.y, q.mo, q.d, q.h, q.mi, 0, 0, 0};
}

// The three readings of the day again, at the time of day given (the day start left the clock at the
// layout's time of day, as the game's clock does until its next update).
void PrintReadings(const Query& q, int32_t zodiac) {
  wemGameTime* now = kmwemGetGameTime();
  now->hour = q.h;
  now->minute = q.mi;
  kmvoraSetNPCLayoutTime(now);
  std::printf("readings    (texts and values: overall, love, health, work, money, personal)\n");
  voraScript.iBirthYear = q.by;
  voraScript.iBirthMonth = q.bm;
  voraScript.iBirthDay = q.bd;
  kmHoroscopeFortune(KM_FORTUNE_RANKING);
  printReading("horoscope", voraScript.iHoroscope);
  voraScript.iZodiac = zodiac;
  kmZodiacFortune(KM_FORTUNE_RANKING);
  printReading("zodiac", zodiac);
  voraScript.iBlood = q.blood;
  kmBloodFortune(KM_FORTUNE_RANKING);
  printReading("blood", q.blood);
}

void PrintDay(const int32_t (&base)[6], int32_t rank, int32_t bestSign, int32_t bestZodiac, int32_t bestBlood) {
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
}

}  // namespace

int main(int argc, char** argv) {
  kmInstallGame();
  Raw raw;
  int code = 0;
  if (!ParseArgs(argc, argv, &raw, &code)) return code;
  Query q;
  if (!ReadQuery(raw, &q)) return 2;
  int32_t sign, zodiac;
  SetUpDay(q, &sign, &zodiac);

  kmAstroChart chart;
  kmAstroPositions(q.y, q.mo, q.d, q.h, q.mi, &chart);
  std::printf("%04d-%02d-%02d %02d:%02d JST\n", q.y, q.mo, q.d, q.h, q.mi);
  std::printf("longitudes  Sun %d  Moon %d  Mercury %d  Venus %d  Mars %d\n", chart.sun, chart.moon, chart.mercury,
              chart.venus, chart.mars);
  std::printf("profile     born %04d-%02d-%02d, %s, blood %s; star sign %s (%d), zodiac %s (%d)\n", q.by, q.bm, q.bd,
              q.male ? "male" : "female", bloodName[q.blood], signName[sign], sign, zodiacName[zodiac], zodiac);

  kmvoraInitDayStart();
  int32_t base[6];
  for (int k = 0; k < 6; k++) base[k] = kmwemGetPlayerBaseFortune(k);
  int32_t rank = kmvoraGetTodayRank();
  int32_t bestSign, bestZodiac, bestBlood;
  kmvoraGetTodayBest(&bestSign, &bestZodiac, &bestBlood);
  PrintReadings(q, zodiac);
  PrintDay(base, rank, bestSign, bestZodiac, bestBlood);
  return 0;
}
