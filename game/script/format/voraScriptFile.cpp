// The script file: names, the built-in item script and the load check (see voraScriptFile.h).
#include "game/script/format/voraScriptFile.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const kCommandNames[kVoraCommandMax] = {
    "scpNOP", "scpExit", "scpIf", "scpElse",  // 0-3
    "scpEndIf", "scpIfWork", "scpGoto", "scpLabel",  // 4-7
    "scpWait", "scpBreak", "scpChain", "scpWaitButton",  // 8-11
    "scpWipe", "scpWaitWipe", "scpFade", "scpWaitFade",  // 12-15
    "scpSoundPlay", nullptr, nullptr, nullptr,  // 16-19
    "scpFlagOn", "scpFlagOff", "scpGetFlag", "scpGetFlag16",  // 20-23
    "scpSetFlag16", "scpIntroFlagOn", "scpIntroFlagOff", "scpGetIntroFlag",  // 24-27
    "scpSkulFlagOn", "scpSkulFlagOff", "scpGetSkulFlag", "scpDayFlagOn",  // 28-31
    "scpDayFlagOff", "scpGetDayFlag", "scpGetDayFlag16", "scpSetDayFlag16",  // 32-35
    "scpGetTalkFlag", "scpIncTalkFlag", "scpCheckTalkDate", "scpSetTalkDate",  // 36-39
    "scpIncFlag16", "scpDecFlag16", "scpPawnshopFlagOn", "scpGetFlagStatue",  // 40-43
    "scpSetFlagStatue", "scpGetFlagStatuePresent", "scpFlagOnStatuePresent", "scpFlagOnStatueHint",  // 44-47
    "scpClearTalkFlag", nullptr, "scpItemIn", "scpItemOut",  // 48-51
    "scpMoneyIn", "scpMoneyOut", "scpExpIn", "scpSetWorkCommon",  // 52-55
    "scpSetWorkRand", "scpSetWorkFlagRand", "scpGetItemNum", "scpGetCategoryItemNum",  // 56-59
    "scpStampIn", "scpFieldItemDel", "scpItemInCheck", "scpItemPutCheck",  // 60-63
    "scpMapChange", "scpGetWork", "scpSetWork", "scpSetWorkFlag",  // 64-67
    nullptr, nullptr, "scpPos", "scpRot",  // 68-71
    "scpScl", "scpMove", "scpMoveWait", "scpPan",  // 72-75
    "scpPanWait", "scpTilt", "scpWaitTilt", "scpScale",  // 76-79
    "scpScaleWait", "scpCamera", "scpDefaultCamera", "scpTarget",  // 80-83
    "scpRandTarget", "scpVisible", "scpInvisible", "scpModelChange",  // 84-87
    nullptr, nullptr, "scpMotion", "scpMotionWait",  // 88-91
    "scpIdleMotion", "scpSpeakMotion", "scpExtraMotion", "scpWalk",  // 92-95
    "scpWalkWait", nullptr, nullptr, nullptr,  // 96-99
    "scpObjGet", "scpObjPut", "scpObjDel", "scpItemPut",  // 100-103
    "scpItemDel", "scpAtouch", "scpEffect", "scpObjAlpha",  // 104-107
    nullptr, "scpTexAnim", "scpLight", "scpDefaultLight",  // 108-111
    "scpSetNPC", nullptr, nullptr, nullptr,  // 112-115
    nullptr, nullptr, nullptr, nullptr,  // 116-119
    "scpTalk", "scpTalkWait", "scpTalkMotion", "scpTalkEnd",  // 120-123
    "scpTalkingWait", "scpTalkFFWait", "scpSelect2", "scpWaitSelect2",  // 124-127
    "scpSelect3", "scpWaitSelect3", "scpItemWin", "scpItemWinWait",  // 128-131
    "scpItemWinClose", "scpCountDownOpen", "scpCountDownWait", "scpCertOpen",  // 132-135
    "scpCertClose", "scpQualifiedOpen", "scpQualifiedClose", "scpAdanaOpen",  // 136-139
    "scpAdanaWait", "scpBirthdayOpen", "scpBirthdayClose", "scpBirthdayWait",  // 140-143
    "scpBloodOpen", "scpBloodClose", "scpBloodWait", "scpFortuneViewOpen",  // 144-147
    "scpFortuneViewWait", "scpUnchikuOpen", "scpCrossHintOpen", "scpCrossHintWait",  // 148-151
    "scpTarotOpen", "scpTarotWait", "scpTarotViewOpen", "scpTarotViewWait",  // 152-155
    "scpDialog2Open", "scpDialog2Wait", "scpDialog1Open", "scpDialog1Wait",  // 156-159
    "scpSelectStr", "scpWaitSelectStr", "scpPsyCommentOpen", "scpPsyCommentWait",  // 160-163
    "scpEnglishUnchikuOpen", "scpNameOpen", "scpNameWait", "scpNickNameOpen",  // 164-167
    "scpNickNameWait", "scpMoneyOpen", "scpMoneyClose", "scpJigsawViewOpen",  // 168-171
    "scpJigsawViewClose", "scpHitMissOpen", "scpHitMissClose", "scpNamePlateOpen",  // 172-175
    "scpNamePlateClose", "scpSexOpen", "scpSexClose", "scpSexWait",  // 176-179
    "scpQuizSetup", "scpQuizQuestion", "scpCertSetup", "scpQuizChoice",  // 180-183
    "scpAdanaProc", "scpGetBirthday", "scpGetBirthdayInput", "scpHoroscopeProc",  // 184-187
    "scpZodiacProc", "scpBloodProc", "scpPentagon1Proc", "scpPentagon2Proc",  // 188-191
    "scpPentagon3Proc", "scpPentagon3Proc2", "scpPentagon3Proc3", "scpRudivozProc",  // 192-195
    "scpPreRudivozProc", "scpQuestionProc", "scpQuizWait", "scpGetBlood",  // 196-199
    "scpGetBloodInput", "scpPanelSelectStr", "scpPanelProc", "scpSagashiLevelProc",  // 200-203
    "scpSagashiStartProc", "scpPsyTestSetup", "scpPsyTestChoice", "scpPsyTestWait",  // 204-207
    "scpPsyKensaSetup", "scpPsyKensaSelect", "scpPsyKensaWait", "scpCrossAnswerProc",  // 208-211
    "scpSaraoItemProc", "scpSagashiEndProc", "scpKurereItemProc", "scpStampRankProc",  // 212-215
    "scpHiyopyProc", "scpPreGAProc", "scpGAProc", "scpGKBossProc",  // 216-219
    "scpPsyTestProc", "scpCertQuestion", "scpAffinityProc", "scpShopItemWin",  // 220-223
    "scpShopItemWinWait", "scpShopItemWinClose", "scpHairChange", "scpClothTry",  // 224-227
    "scpClothTryEnd", "scpNameClose", "scpNickNameClose", "scpStartGame",  // 228-231
    "scpZizTalk", "scpEnterNewGame", "scpExitNewGame", "scpEnterLoadGame",  // 232-235
    "scpExitLoadGame", "scpColorTherapyWait", "scpColorTherapy1", "scpColorTherapy2",  // 236-239
    "scpColorTherapy3", "scpColorTherapy4", "scpColorTherapyProc", "scpQuiz2Setup",  // 240-243
    "scpQuiz2Question", "scpQuiz2Wait", "scpStamp", "scpStampWait",  // 244-247
    "scpAdana45Check", "scpJigsawProc", "scpJigsawCompProc", "scpHoroPanelViewOpen",  // 248-251
    "scpHoroPanelViewClose", "scpStoneOpen", "scpCorrectWrongOpen", "scpCorrectWrongClose",  // 252-255
    "scpSagashiOpen", "scpSagashiClose", "scpUnchikuClose", "scpHagemashiOpen",  // 256-259
    "scpNewspaperOpen", "scpNewspaperClose", "scpNumbersProc", "scpItemDetailOpen",  // 260-263
    "scpItemDetailClose", "scpLanBossProc", "scpBottleMailProc", "scpCrossCompProc",  // 264-267
    nullptr, "scpStatueProc", "scpDateOpen", "scpDateClose",  // 268-271
    "scpTodayRankingOpen", "scpTodayRankingClose", "scpLoadGame", "scpCountDownClose",  // 272-275
    "scpItemGetDialog", "scpSelectStrCose", "scpFlagOffStatue", "scpFlagOffStatuePresent",  // 276-279
    "scpGetFlagStatueHint", "scpFlagOffStatueHint", "scpZizEndTalk", "scpHintOpen",  // 280-283
    "scpSendMessageOpen", "scpSendMessageClose", "scpColorTherapyOpen", "scpColorTherapyClose",  // 284-287
    "scpBloodOpen2", "scpBloodClose2", "scpJigsawViewWait", "scpSelectNumOpen",  // 288-291
    "scpWaitSelectNum", "scpSelectMsgOpen", "scpWaitSelectMsg", "scpDebugProc",  // 292-295
    "scpUranaisouOpen2", "scpUranaisouClose", "scpPsyTestResultOpen", "scpPsyTestResultClose",  // 296-299
    "scpPsyKensaResultOpen", "scpPsyKensaResultClose", "scpBottleProc", "scpUnchikuProc",  // 300-303
    "scpPanelSelectStrWait", "scpBottleMailCheck", "scpBottleMailOpen", "scpBottleMailClose",  // 304-307
};

const char* const kScriptNames[kVoraScriptNameMax] = {
    "sample",   "pakon",    "pekon",    "moguyan",  "moguboss", "korimosa", "marian",   "vonda",
    "chiyo",    "jill",     "rudivoz",  "kino",     "hoshi",    "daho",     "masyu",    "s_dori",
    "karameru", "stony",    "mokus",    "saga",     "j_dori",   "hiyopi",   "gk_boss",  "sarao",
    "penta1_1", "penta1_2", "penta2",   "penta3",   "kurere",   "item",     "gk01",     "gk02",
    "gk03",     "gk04",     "gk05",     "gk06",     "gk07",     "gk08",     "gk09",     "gk10",
    "gk11",     "gk12",     "gk13",     "gk14",     "gk15",     "gk16",     "gk17",     "gk18",
    "gk19",     "gk20",     "gk21",     "gk22",     "gk23",     "gk24",     "gk25",     "gk26",
    "gk27",     "gk28",     "gk29",     "gk30",     "gk31",     "gk32",     "gk33",     "gk34",
    "gk35",     "gk36",     "gk37",     "gk38",     "gk39",     "gk40",     "gk41",     "gk42",
    "gk43",     "gk44",     "gk45",     "gk46",     "gk47",     "gk48",     "gk49",     "gk50",
    "new",      "load",     "chiwawa",  "amesyo",   "ga_boss",  "varir",    "doroz",    "katorea",
    "daisy",    "ziz",      "load2",    "stone",    "wood",     "btlget",   "btlpost",  "newspapr",
    "moguvice", "lan_boss", "lan_bos2", "rudivoz2", "rudivoz3", "rudivoz4", "rudivoz5", "debug",
    "debug2",   "debug3",   "debug4",   "debug5",   "hint",     "statue",   "debug6",
};

}  // namespace

// The item pickup: look, ask the belongings and the ground for room, then pick up, or refuse.
const voraScriptCommand voraItemScript[kVoraItemScriptRecords] = {
    {9, {}},                       {92, {}},
    {75, {0, 11}},                 {76, {}},
    {90, {0, 21}},                 {8, {21}},
    {83, {0, 0, 0, 0, 18, 76}},    {105, {11}},
    {91, {}},                      {62, {}},
    {2, {3, 1, -1}},               {61, {}},
    {63, {}},                      {2, {3, 1, -1}},
    {276, {1}},                    {159, {}},
    {79, {3, 0, 14}},              {80, {3}},
    {104, {}},                     {92, {}},
    {8, {30}},                     {1, {}},
    {4, {}},                       {276, {1}},
    {159, {}},                     {75, {0, 17}},
    {90, {0, 21}},                 {8, {21}},
    {105, {6}},                    {105, {17}},
    {92, {}},                      {276, {2}},
    {159, {}},                     {1, {}},
    {4, {}},                       {276, {0}},
    {159, {}},                     {90, {0, 18}},
    {8, {9}},                      {79, {3, 0, 12}},
    {80, {3}},                     {91, {}},
    {50, {11}},                    {61, {}},
    {86, {11}},                    {104, {}},
    {92, {}},                      {1, {}},
};

const char* const voraTagNames[kVoraTagMax] = {
    "PN",  "NN",  "BLOOD", "SEX", "AGE",   "HORO", "ZODIAC", "ITEM",       "ITEM2",       "MONEY",  "NUM",
    "NUM2", "NUM3", "HNUM", "HNUM2", "HNUM3", "FLAG", "STR",    "EXP",        "HEXP",        "GN",     "UC",
    "UN",  "CROSS", "CROSS_COME", "CERT", "DAN", "PSYTESTPER", "PSYKENSAPER", "BTLTXT", "BTLDT",
};

int32_t voraFindTag(const char* word, size_t length) {
  for (int32_t i = 0; i < kVoraTagMax; i++)
    if (std::strlen(voraTagNames[i]) == length && std::memcmp(voraTagNames[i], word, length) == 0) return i;
  return -1;
}

const char* voraCommandName(int32_t command) {
  if (command < 0 || command >= kVoraCommandMax) return nullptr;
  return kCommandNames[command];
}

int32_t voraCommandByName(const char* name) {
  if (name == nullptr || name[0] == '\0') return -1;
  for (int32_t i = 0; i < kVoraCommandMax; i++) {
    const char* n = kCommandNames[i];
    if (n == nullptr) continue;
    if (std::strcmp(n, name) == 0 || std::strcmp(n + 3, name) == 0) return i;
  }
  return -1;
}

const char* voraScriptName(int32_t script) {
  if (script < 0 || script >= kVoraScriptNameMax) return nullptr;
  return kScriptNames[script];
}

int32_t voraScriptPath(int32_t script, char* out, size_t outSize) {
  if (outSize == 0) return -1;
  out[0] = '\0';
  const char* name = voraScriptName(script);
  if (name == nullptr) return -1;
  const int n = std::snprintf(out, outSize, "disc0:/PSP_GAME/USRDIR/data/script/%s.scb", name);
  if (n < 0 || size_t(n) >= outSize) {
    out[0] = '\0';
    return -1;
  }
  return 0;
}

int32_t voraTextArgument(int32_t command) {
  switch (command) {
    case 120:  // talk
    case 160:  // text selection: the items
      return 0;
    default:
      return -1;
  }
}

int32_t voraReadWord(const void* file, uint32_t offset) {
  const uint8_t* p = static_cast<const uint8_t*>(file) + offset;
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

int32_t voraScriptCheck(const void* file, uint32_t size, char* why, size_t whySize) {
  auto refuse = [&](const char* fmt, int32_t a, int32_t b) {
    if (whySize > 0) std::snprintf(why, whySize, fmt, a, b);
    return 0;
  };
  if (whySize > 0) why[0] = '\0';
  if (file == nullptr || size < kVoraDataOffset)
    return refuse("the file has %d bytes, fewer than the %d of a script", int32_t(file ? size : 0),
                  int32_t(kVoraDataOffset));
  const int32_t count = voraReadWord(file, 0);
  if (count < 0 || count > kVoraRecordMax) return refuse("record count %d outside 0-%d", count, kVoraRecordMax);
  for (int32_t r = 0; r < count; r++) {
    const uint32_t at = kVoraRecordOffset + uint32_t(r) * 40;
    const int32_t command = voraReadWord(file, at);
    if (command < 0 || command >= kVoraCommandMax) return refuse("record %d: command %d outside 0-307", r, command);
    const int32_t textArg = voraTextArgument(command);
    if (textArg >= 0) {
      const int32_t text = voraReadWord(file, at + 4 + 4 * uint32_t(textArg));
      if (text < 0 || text >= kVoraTextMax) return refuse("record %d: text %d outside 0-99", r, text);
    }
    if (command == 10) {
      const int32_t script = voraReadWord(file, at + 4);
      if (script < 0 || script >= kVoraScriptNameMax) return refuse("record %d: chain to script %d outside 0-110", r, script);
    }
  }
  return 1;
}
