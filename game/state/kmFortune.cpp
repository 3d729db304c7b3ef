// Fortune readings (see kmFortune.h). Compiled with Shift-JIS literals.
#include "game/state/kmFortune.h"

#include "game/state/kmAstro.h"
#include "game/state/kmStateImport.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraFortuneData.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"

namespace {

// S: the score 50-99 of a text number
constexpr uint8_t fortuneScore[144] = {
    85, 72, 69, 63, 81, 64, 61, 60, 74, 65, 71, 60, 57, 73, 84, 86, 89, 56, 54, 55, 85, 53, 86, 83, 68, 87, 91, 64, 92,
    62, 54, 53, 93, 52, 94, 98, 72, 90, 93, 73, 97, 71, 61, 74, 85, 60, 95, 97, 66, 99, 80, 59, 95, 52, 51, 50, 75, 50,
    76, 87, 72, 97, 76, 62, 98, 50, 52, 50, 99, 51, 90, 95, 64, 95, 98, 53, 98, 53, 54, 51, 85, 70, 96, 97, 68, 87, 89,
    54, 90, 53, 52, 51, 87, 70, 83, 82, 80, 62, 54, 65, 90, 67, 78, 56, 92, 66, 93, 50, 52, 84, 71, 60, 58, 77, 53, 75,
    97, 73, 75, 76, 77, 55, 99, 85, 96, 65, 63, 56, 94, 82, 95, 93, 67, 78, 53, 79, 61, 62, 52, 50, 69, 82, 88, 87,
};

// L: the lucky colour 0-9 of an overall text number
constexpr uint8_t fortuneLuckyColor[144] = {
    5, 3, 6, 5, 1, 2, 6, 4, 7, 1, 8, 0, 8, 5, 6, 9, 0, 5, 7, 2, 7, 8, 9, 5, 7, 3, 6, 4, 3, 4, 0, 5, 9, 8, 0, 5,
    9, 3, 6, 5, 1, 2, 6, 4, 7, 1, 8, 0, 8, 5, 6, 6, 0, 5, 7, 2, 7, 8, 9, 5, 7, 3, 6, 4, 3, 4, 0, 5, 8, 9, 0, 5,
    9, 3, 6, 5, 1, 2, 6, 4, 7, 1, 8, 0, 8, 5, 6, 9, 0, 5, 7, 2, 7, 8, 9, 5, 7, 3, 6, 4, 3, 4, 0, 5, 8, 9, 0, 5,
    5, 3, 6, 5, 1, 2, 6, 4, 7, 1, 8, 0, 8, 5, 6, 9, 0, 5, 7, 2, 7, 8, 9, 5, 7, 3, 6, 4, 3, 4, 5, 5, 8, 9, 0, 5,
};

// C: the overall class 1-144 of a score sum 250-500 (index sum - 250)
constexpr uint8_t fortuneClass[251] = {
    56,  56,  56,  56,  56,  56,  58,  58,  58, 58,  58, 66,  66,  66,  66,  66,  68,  68,  68,  68,  68,  108, 108,
    108, 108, 108, 140, 140, 140, 140, 140, 55, 55,  55, 55,  55,  70,  70,  70,  70,  70,  80,  80,  80,  80,  80,
    92,  92,  92,  92,  92,  34,  34,  34,  34, 34,  54, 54,  54,  54,  54,  67,  67,  67,  67,  67,  91,  109, 139,
    22,  32,  76,  78,  90,  115, 135, 19,  31, 79,  88, 99,  20,  122, 18,  104, 128, 13,  113, 52,  8,   12,  46,
    112, 7,   43,  137, 30,  64,  98,  138, 4,  127, 6,  28,  73,  10,  100, 126, 49,  106, 102, 133, 25,  85,  3,
    141, 82,  94,  11,  42,  111, 2,   37,  61, 14,  40, 118, 9,   44,  57,  116, 119, 59,  63,  120, 114, 121, 103,
    134, 136, 51,  97,  5,   96,  130, 142, 24, 95,  15, 110, 1,   21,  45,  81,  124, 16,  23,  26,  60,  86,  93,
    144, 143, 17,  87,  38,  71,  89,  27,  29, 105, 33, 39,  107, 132, 35,  129, 47,  53,  131, 83,  125, 41,  48,
    48,  48,  62,  62,  62,  62,  62,  84,  84, 84,  84, 84,  117, 117, 117, 117, 117, 36,  36,  36,  36,  36,  65,
    65,  65,  65,  65,  77,  77,  77,  77,  77, 50,  50, 50,  50,  50,  69,  69,  69,  69,  69,  74,  74,  74,  74,
    74,  123, 123, 123, 123, 123, 72,  72,  72, 72,  72, 75,  75,  75,  75,  75,  101, 101, 101, 101, 101,
};

// A: the sky number 1-144 of a Moon step (10 degrees) and a star sign
struct fortuneSkyTable {
  // Row is the Moon step 0-35, column the star sign 0-11; values up to 144 fit a byte.
  uint8_t v[36][12];
};
constexpr fortuneSkyTable fortuneMakeSky() {
  fortuneSkyTable t{};
  for (int r = 0; r < 36; r++) {
    // Three Moon steps share a block of twelve numbers, and each step within the block turns the
    // signs by four places. For r = 4 and s = 9 that is 12 * 1 + 1 + (13 % 12) = 14; the highest
    // block, r = 33 to 35, ends at 144.
    for (int s = 0; s < 12; s++) t.v[r][s] = (uint8_t)(12 * (r / 3) + 1 + ((s + 4 * (r % 3)) % 12));
  }
  // Has to follow the loops, which would otherwise write 108 over it.
  t.v[26][3] = 100;  // the one cell off the pattern (108 by the rule)
  return t;
}
constexpr fortuneSkyTable fortuneSky = fortuneMakeSky();

// B: the Moon number 1-144 of a personal number 0-11 and a Moon step
struct fortuneMoonTable {
  // Row is the personal number, column the Moon step.
  uint8_t v[12][36];
};
constexpr fortuneMoonTable fortuneMakeMoon() {
  fortuneMoonTable t{};
  for (int p = 0; p < 12; p++) {
    // p % 4 picks one of four blocks of 36 numbers and p / 4 turns the Moon steps by 24 within it.
    // For p = 5 and r = 20 that is 36 + 1 + (44 % 36) = 45.
    for (int r = 0; r < 36; r++) t.v[p][r] = (uint8_t)(36 * (p % 4) + 1 + ((r + 24 * (p / 4)) % 36));
  }
  return t;
}
constexpr fortuneMoonTable fortuneMoon = fortuneMakeMoon();

// Guards the table's length, one entry for each sum from 250 to 500, and the entry for 495, the
// highest sum five scores of 99 can reach.
static_assert(sizeof fortuneClass == 251 && fortuneClass[245] == 75, "class table");

// The value -100..100 of a score, in single precision as designed.
int32_t fortuneConv(float v) { return (int32_t)((((v - 50.0f) * 200.0f) / 49.0f) - 100.0f); }

// Reads the sky of the current game time for personal number p with the given text shift and leaves
// the text numbers and values in the script work record.
void fortuneReadSky(int32_t p, int32_t shift) {
  voraScriptWork& voraScript = *kmStateImport().scriptWork;
  // personal numbers outside 0-11 never come from the callers; keep the table rows in range anyway
  if ((uint32_t)p > 11) p = (int32_t)((uint32_t)p % 12);
  // The time is fetched here, so a caller that wants another time of day has to set it beforehand,
  // as fortuneUseLayoutTime does.
  const wemGameTime* now = kmwemGetGameTime();
  kmAstroChart chart;
  kmAstroPositions(now->year, now->month, now->day, now->hour, now->minute, &chart);
  // The longitude is 0-359, so the step is 0-35 and fits both tables.
  int32_t r = chart.moon / 10;
  // Gives a text number 0-143 from the Moon step and the sign the body stands in. The shift must
  // not be negative, or the remainder could be. With cell 14 and a shift of 285 the result is 299
  // % 144 = 11.
  auto text = [&](int32_t longitude) { return (fortuneSky.v[r][longitude / 30] + shift) % 144; };
  int32_t tSun = text(chart.sun);
  int32_t tMercury = text(chart.mercury);
  int32_t tVenus = text(chart.venus);
  int32_t tMars = text(chart.mars);
  // The Moon's text ignores the shift, as the personal number already chooses the table row; the 1
  // comes off because the text numbers used here start at 0.
  int32_t tMoon = fortuneMoon.v[p][r] - 1;

  int32_t love = fortuneScore[tVenus];
  int32_t health = fortuneScore[tMoon];
  int32_t work = fortuneScore[tMercury];
  int32_t money = fortuneScore[tMars];
  int32_t personal = fortuneScore[tSun];
  // Each score is 50-99, so the sum is 250-495 and the class lookup below stays inside its table.
  int32_t sum = love + health + work + money + personal;

  // The table holds classes 1-144, the text numbers start at 0.
  voraScript.iFortuneText[QX_FORTUNE_1_SYNHESIS] = fortuneClass[sum - 250] - 1;
  voraScript.iFortuneText[QX_FORTUNE_2_LOVE] = tVenus;
  voraScript.iFortuneText[QX_FORTUNE_3_HEALTH] = tMoon;
  voraScript.iFortuneText[QX_FORTUNE_4_JOB] = tMercury;
  voraScript.iFortuneText[QX_FORTUNE_5_MONEY] = tMars;
  voraScript.iFortuneText[QX_FORTUNE_6_PERSONAL] = tSun;
  // The average keeps its fraction until after the conversion: a sum of 372 gives 74.4 and a value
  // of 0, where a whole-number average of 74 would give -2.
  voraScript.iFortune[QX_FORTUNE_1_SYNHESIS] = fortuneConv((float)sum / 5.0f);
  voraScript.iFortune[QX_FORTUNE_2_LOVE] = fortuneConv((float)love);
  voraScript.iFortune[QX_FORTUNE_3_HEALTH] = fortuneConv((float)health);
  voraScript.iFortune[QX_FORTUNE_4_JOB] = fortuneConv((float)work);
  voraScript.iFortune[QX_FORTUNE_5_MONEY] = fortuneConv((float)money);
  voraScript.iFortune[QX_FORTUNE_6_PERSONAL] = fortuneConv((float)personal);
}

// Kind 3 reads the sky at the current date and the time of day of the last resident layout.
void fortuneUseLayoutTime() {
  // Only entries 3 and 4, hour and minute, are used; the date stays that of the game. Must run
  // before fortuneReadSky, which fetches the time.
  const int32_t* layout = kmvoraGetNPCLayoutTime();
  wemGameTime* now = kmwemGetGameTime();
  now->hour = layout[3];
  now->minute = layout[4];
}

void fortuneTakePlayerBirthday() {
  voraScriptWork& voraScript = *kmStateImport().scriptWork;
  const int32_t* birthday = kmwemGetPlayerBirthday();
  voraScript.iBirthYear = birthday[0];
  voraScript.iBirthMonth = birthday[1];
  voraScript.iBirthDay = birthday[2];
}

// Kind 0: the first reading sets the base fortune, later ones blend into it.
void fortuneBlendIntoBase() {
  voraScriptWork& voraScript = *kmStateImport().scriptWork;
  // Event flag 0 records that a base fortune exists. It is shared by the horoscope, zodiac and
  // blood readings, so whichever comes first sets the base and the others blend in.
  if (kmvoraGetEventFlag(0) == 1) {
    for (int32_t k = 0; k < QX_FORTUNE_NUM; k++) {
      // Whole-number average, cut towards zero: a base of 40 and a reading of -15 give 25 / 2 =
      // 12. The newest reading therefore weighs as much as all earlier ones together.
      kmwemSetPlayerBaseFortune(k, (kmwemGetPlayerBaseFortune(k) + voraScript.iFortune[k]) / 2);
    }
  } else {
    for (int32_t k = 0; k < QX_FORTUNE_NUM; k++) kmwemSetPlayerBaseFortune(k, voraScript.iFortune[k]);
    // Without this the next reading would replace the base instead of blending into it.
    kmvoraSetEventFlag(0);
  }
}

void fortuneStoreLuckyColor() {
  voraScriptWork& voraScript = *kmStateImport().scriptWork;
  // The colour depends on the overall text alone, so fortuneReadSky must have filled it first. It
  // is then stored both with the player and in the fortune data, which have to agree.
  int32_t colour = kmFortuneLuckyColorOf(voraScript.iFortuneText[QX_FORTUNE_1_SYNHESIS]);
  kmwemSetPlayerLuckyColor(colour);
  kmvoraSetLuckyColor((int8_t)colour);
}

void fortuneTellOverall() {
  // Passes the overall result to the script: selector 0, the text number and the value.
  voraScriptWork& voraScript = *kmStateImport().scriptWork;
  voraScript.work_common = 0;
  voraScript.work_common2 = voraScript.iFortuneText[QX_FORTUNE_1_SYNHESIS];
  voraScript.work_common3 = voraScript.iFortune[QX_FORTUNE_1_SYNHESIS];
}

}  // namespace

int32_t kmFortuneLuckyColorOf(int32_t overallText) {
  // The unsigned comparison also catches negative numbers; they get colour 0, which is a valid
  // colour too.
  if ((uint32_t)overallText > 143) return 0;
  return fortuneLuckyColor[overallText];
}

// Finds the star sign from a birthday, reads the current sky for that sign and then stores results
// according to the kind. The profile and ranking kinds store nothing beyond the script work
// record, so the player's base fortune and lucky colour stay as they were.
void kmHoroscopeFortune(int32_t kind) {
  voraScriptWork& voraScript = *kmStateImport().scriptWork;
  switch (kind) {
    case KM_FORTUNE_TELL:
    case KM_FORTUNE_DAY: fortuneTakePlayerBirthday(); break;
    case KM_FORTUNE_PROFILE:
      kmStateImport().getBirthdayInput(&voraScript.iBirthYear, &voraScript.iBirthMonth, &voraScript.iBirthDay);
      break;
    // Other kinds, the ranking among them, use the birth date already standing in the work record.
    default: break;
  }
  kmAstroChart natal;
  // The birth chart is always taken for 12:00, as only the date is known here.
  kmAstroPositions(voraScript.iBirthYear, voraScript.iBirthMonth, voraScript.iBirthDay, 12, 0, &natal);
  // Thirty degrees to a sign: a Sun at 45 degrees gives sign 1.
  voraScript.iHoroscope = natal.sun / 30;
  if (kind == KM_FORTUNE_RANKING) fortuneUseLayoutTime();
  // Adding 288 - sign before the remainder by 144 amounts to subtracting the sign while keeping
  // the number positive: cell 2 with sign 5 gives 285 % 144 = 141.
  fortuneReadSky(voraScript.iHoroscope, 288 - voraScript.iHoroscope);

  switch (kind) {
    case KM_FORTUNE_TELL:
      fortuneBlendIntoBase();
      fortuneStoreLuckyColor();
      break;
    case KM_FORTUNE_DAY:
      kmStateImport().debugPrintf("基本運勢値の算出\n");
      // The overall value is kept apart for this method, and the loop below starts at love, so the
      // overall base fortune is not written here.
      voraScript.iHoroscopeTotal = voraScript.iFortune[QX_FORTUNE_1_SYNHESIS];
      for (int32_t k = QX_FORTUNE_2_LOVE; k < QX_FORTUNE_NUM; k++) {
        // Replaces the base values outright, without the averaging of fortuneBlendIntoBase and
        // without touching event flag 0.
        kmwemSetPlayerBaseFortune(k, voraScript.iFortune[k]);
      }
      fortuneStoreLuckyColor();
      kmStateImport().debugPrintf("総合運　運勢値 = %d\n", voraScript.iFortune[0]);
      kmStateImport().debugPrintf("恋愛運　運勢値 = %d\n", voraScript.iFortune[1]);
      kmStateImport().debugPrintf("健康運　運勢値 = %d\n", voraScript.iFortune[2]);
      kmStateImport().debugPrintf("仕事運　運勢値 = %d\n", voraScript.iFortune[3]);
      kmStateImport().debugPrintf("金運　　運勢値 = %d\n", voraScript.iFortune[4]);
      kmStateImport().debugPrintf("対人運　運勢値 = %d\n", voraScript.iFortune[5]);
      kmStateImport().debugPrintf("ラッキーカラー = %d\n", kmvoraGetLuckyColor());
      break;
    default: break;
  }
}

// Same course as kmHoroscopeFortune with the zodiac animal as the personal number, but the lucky
// colour is left alone.
void kmZodiacFortune(int32_t kind) {
  voraScriptWork& voraScript = *kmStateImport().scriptWork;
  switch (kind) {
    case KM_FORTUNE_TELL:
    // The player's animal is read ready-made; only the profile kind works it out from an entered
    // birthday.
    case KM_FORTUNE_DAY: voraScript.iZodiac = kmwemGetPlayerZodiac(); break;
    case KM_FORTUNE_PROFILE:
      kmStateImport().getBirthdayInput(&voraScript.iBirthYear, &voraScript.iBirthMonth, &voraScript.iBirthDay);
      voraScript.iZodiac = kmZodiacOfYear(voraScript.iBirthYear, voraScript.iBirthMonth);
      break;
    default: break;
  }
  if (kind == KM_FORTUNE_RANKING) fortuneUseLayoutTime();
  fortuneReadSky(voraScript.iZodiac, 288 - voraScript.iZodiac);

  if (kind == KM_FORTUNE_TELL) {
    fortuneBlendIntoBase();
  } else if (kind == KM_FORTUNE_DAY) {
    kmStateImport().debugPrintf("干支占い 基本運勢値の算出\n");
    // The day kind keeps just the overall value; the base fortune is not changed.
    voraScript.iZodiacTotal = voraScript.iFortune[QX_FORTUNE_1_SYNHESIS];
  }
}

// Same course again with the blood type as the personal number; the text shift comes from a short
// list instead of being calculated from the number.
void kmBloodFortune(int32_t kind) {
  voraScriptWork& voraScript = *kmStateImport().scriptWork;
  switch (kind) {
    case KM_FORTUNE_TELL:
    case KM_FORTUNE_DAY: voraScript.iBlood = kmwemGetPlayerBlood(); break;
    case KM_FORTUNE_PROFILE:
      voraScript.iBlood = kmStateImport().getBloodInput();
      // An input of 4 is replaced by a drawn type before the shift is chosen, so the shift and the
      // Moon table row belong to the same type.
      if (voraScript.iBlood == 4) voraScript.iBlood = kmStateImport().randomBloodType();
      break;
    default: break;
  }
  // Type 0 and any value not listed keep a shift of 0. The others act as subtractions modulo 144:
  // 134 takes off 10, 139 takes off 5 and 137 takes off 7.
  int32_t shift = 0;
  switch (voraScript.iBlood) {
    case 1: shift = 134; break;
    case 2: shift = 139; break;
    case 3: shift = 137; break;
    default: break;
  }
  if (kind == KM_FORTUNE_RANKING) fortuneUseLayoutTime();
  // For types 0-3 the Moon table is not turned, so the health text is simply 36 * type + Moon
  // step: type 2 at step 5 gives 77.
  fortuneReadSky(voraScript.iBlood, shift);

  if (kind == KM_FORTUNE_TELL) {
    kmStateImport().debugPrintf("血液型占い 基本運勢値の算出\n");
    fortuneBlendIntoBase();
  } else if (kind == KM_FORTUNE_DAY) {
    kmStateImport().debugPrintf("血液型占い プレイヤーを占う\n");
    voraScript.iBloodTotal = voraScript.iFortune[QX_FORTUNE_1_SYNHESIS];
  }
}

int32_t scpHoroscopeProc(int32_t pc) {
  voraScriptWork& voraScript = *kmStateImport().scriptWork;
  int32_t arg = kmStateImport().getScriptArg(pc, 0);
  kmStateImport().debugPrintf("scpHoroscopeProc:%d\n", arg);
  // Must come before the results are picked below, since it fills iFortuneText and iFortune. The
  // whole reading is made anew on each call, though only one part of it is told.
  kmHoroscopeFortune(arg);

  // The teller of model 259 tells overall, love and personal in turn; the others health, work and
  // money. The turn is kept in a day value, so each day starts with the first.
  bool c003 = kmStateImport().charaGetModelId(voraScript.iNPCChrID) == 259;
  // Each group of tellers has its own counter, so a visit to one does not advance the other's
  // turn.
  int32_t dayValue = c003 ? 24 : 25;
  static const int32_t told[2][3] = {
      {QX_FORTUNE_3_HEALTH, QX_FORTUNE_4_JOB, QX_FORTUNE_5_MONEY},
      {QX_FORTUNE_1_SYNHESIS, QX_FORTUNE_2_LOVE, QX_FORTUNE_6_PERSONAL},
  };
  int32_t counter = kmvoraGetDayFlag16(dayValue);
  // A stored turn outside the table leaves the script fields as they were; a 7, for instance, is
  // set back to 0 below.
  if (counter >= 0 && counter <= 2) {
    int32_t k = told[c003 ? 1 : 0][counter];
    voraScript.work_common = k;
    // Each turn has its own run of 144 texts: text 10 becomes 154 on the second turn and 298 on
    // the third.
    voraScript.work_common2 = voraScript.iFortuneText[k] + 144 * counter;
    voraScript.work_common3 = voraScript.iFortune[k];
  }
  counter++;
  // After the third subject the turn starts over, even within the same day.
  if (counter >= 3) counter = 0;
  kmvoraSetDayFlag16(dayValue, (int16_t)counter);
  return pc + 1;
}

int32_t scpZodiacProc(int32_t pc) {
  int32_t arg = kmStateImport().getScriptArg(pc, 0);
  kmStateImport().debugPrintf("scpZodiacProc:%d\n", arg);
  // The reading has to come first, as fortuneTellOverall only copies its overall result to the
  // script fields.
  kmZodiacFortune(arg);
  fortuneTellOverall();
  return pc + 1;
}

int32_t scpBloodProc(int32_t pc) {
  int32_t arg = kmStateImport().getScriptArg(pc, 0);
  kmStateImport().debugPrintf("scpBloodProc:%d\n", arg);
  kmBloodFortune(arg);
  fortuneTellOverall();
  return pc + 1;
}

// Signs are numbered 0-11 from the one starting on 21 March, the numbering that natal.sun / 30
// gives too. The bounds are fixed dates, so near a change of sign the result can differ from the
// one calculated from the Sun's position. 19 January gives 9 and 20 January gives 10.
int32_t kmHoroscopeSignOfDay(uint32_t month, uint32_t day) {
  switch (month) {
    case 1: return day < 20 ? 9 : 10;
    case 2: return day < 19 ? 10 : 11;
    case 4: return day < 20 ? 0 : 1;
    case 5: return day < 21 ? 1 : 2;
    case 6: return day < 22 ? 2 : 3;
    case 7: return day < 23 ? 3 : 4;
    case 8: return day < 23 ? 4 : 5;
    case 9: return day < 23 ? 5 : 6;
    case 10: return day < 24 ? 6 : 7;
    case 11: return day < 23 ? 7 : 8;
    case 12: return day < 22 ? 8 : 9;
    default: return day < 21 ? 11 : 0;  // March, and any month outside 1-12
  }
}

int32_t kmZodiacOfYear(int32_t year, int32_t month) {
  static const int32_t animal[12] = {8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7};
  // The table starts at the remainder 0, so 1984, with remainder 4, gives animal 0, and 2024, with
  // remainder 8, gives 4. The cast keeps the position within 0-11 for negative years. The month is
  // only logged and does not move the start of the year.
  int32_t z = animal[(uint32_t)year % 12];
  kmStateImport().debugPrintf("年の干支 %d年 %d月:%d\n", year, month, z);
  return z;
}

int32_t kmYearMonthNumber(int32_t year, int32_t month, int32_t day) {
  static const uint8_t number[10][10] = {
      {0, 9, 8, 7, 6, 5, 4, 3, 2, 1}, {3, 0, 1, 8, 9, 6, 7, 4, 5, 2}, {2, 1, 0, 9, 8, 7, 6, 5, 4, 3},
      {5, 2, 3, 0, 1, 8, 9, 6, 7, 4}, {4, 3, 2, 1, 0, 9, 8, 7, 6, 5}, {7, 4, 5, 2, 3, 0, 1, 8, 9, 6},
      {6, 5, 4, 3, 2, 1, 0, 9, 8, 7}, {9, 6, 7, 4, 5, 2, 3, 0, 1, 8}, {8, 7, 6, 5, 4, 3, 2, 1, 0, 9},
      {1, 8, 9, 6, 7, 4, 5, 2, 3, 0},
  };
  (void)day;
  uint32_t y = (uint32_t)year;
  uint32_t m = (uint32_t)month;
  // January and February count as months 13 and 14 of the year before.
  if (m == 1 || m == 2) {
    m += 12;
    y -= 1;
  }
  // The row depends on year and month together, the column on the year alone. March 2000 gives row
  // 4006 % 10 = 6 and column 2007 % 10 = 7, so 9; January 2001 becomes month 13 of 2000 and lands
  // on the same entry.
  return number[(2 * y + m + 3) % 10][(y + 7) % 10];
}

int32_t kmDestinyNumber(int32_t year, int32_t month, int32_t day) {
  // Adds up the decimal digits of the date, using the last four of the year: 24 July 1985 gives 1
  // + 9 + 8 + 5 + 7 + 2 + 4 = 36.
  int32_t f = year / 1000 % 10 + year / 100 % 10 + year / 10 % 10 + year % 10 + month / 10 % 10 + month % 10 +
              day / 10 % 10 + day % 10;
  kmStateImport().debugPrintf("a:%d\n", f);
  do {
    // Repeats until one digit is left: 48 becomes 12, then 3. The sum of a real date is at least
    // 1, so the returned number is 0-8.
    f = f % 10 + f / 10;
    kmStateImport().debugPrintf("宿命数:%d\n", f - 1);
  } while (f > 9);
  return f - 1;
}

int32_t kmNineStarOfYear(int32_t year, int32_t month, int32_t day) {
  static const int32_t star[9] = {7, 6, 5, 4, 3, 2, 1, 0, 8};
  // 64 bits: a damaged save's birthday year may lie at either end of the 32-bit range
  int64_t y = year;
  // The year changes on 4 February here, so 3 February 2000 still counts as 1999.
  if (month == 1 || (month == 2 && (uint32_t)day < 4)) y -= 1;
  // the nine-year cycle runs on before 1902 too (a wrapped unsigned difference would not)
  int64_t r = (y - 1902) % 9;
  // The remainder of a negative number is negative in C++: 1900 gives -2, which becomes 7 and
  // yields star 0, the same as 1999, eleven full cycles later.
  if (r < 0) r += 9;
  return star[r];
}
