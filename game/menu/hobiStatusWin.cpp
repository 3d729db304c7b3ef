// The status window's five pages and the soul status window.
#include "game/menu/hobiStatusWin.h"

#include <cstdio>
#include <cstring>

#include "game/events/bixSagashi.h"
#include "game/field/qujPad.h"
#include "game/hobi/hobiString.h"
#include "game/state/bixSaveData.h"
#include "game/state/hobiSmallData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraPsyData.h"
#include "game/state/wemDayRules.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"
#include "gxo/gxo2d/Gxo2D.h"

namespace {

// Runs two independent windows, each a small state machine over its own static record (st for the
// player, soul for the guardian angel), both stepped by hobiStatusUpdate. Opening builds the
// sprites and, for the player's window, copies most of the figures; the next update shows the
// window and starts drawing text. The player's page text is formatted only when textDirty is set,
// by opening or by a page flip, while the angel's lines are rebuilt on each open frame. A close
// call only leaves a request: the next open frame frees the sprites, and one further frame passes
// before the state is closed again.
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kTextX = 128.0f, kTextY = 64.0f, kTextDepth = -3.0f, kLine = 16.0f;
constexpr int32_t kNoTrait = 255;
constexpr int32_t kTopRank = 25;

// Indexed by trait number, five per diagnosis: 7 (rationality) is entry 2 of diagnosis 1. Texts
// here count two bytes per character, so the longest name (7 characters, 14 bytes) plus "高い" and
// the terminator fills the 19 bytes of traitText exactly; a longer name would be cut off.
constexpr const char* kTraitNames[20] = {
    "プライド度", "ロマンチスト度", "依存度",       "心の隙度",   "八方美人度",   "リーダー度",    "協調性度",
    "合理性度",   "出世欲度",       "情熱度",       "せっかち度", "タフ度",       "ナルシスト度",  "好奇心度",
    "正義感度",   "カリスマ度",     "ひょうきん度", "甘えん坊度", "見栄っ張り度", "不思議ちゃん度"};

// The label column of each page and where its value column starts (x offset, lines down).
constexpr struct {
  const char* labels;
  float valueX;
  float valueLines;
} kPages[kHobiStatusPages] = {
    {"愛称　：<n>生年月日：<n>星座　：<n>性別　：<n>血液型：<n>干支　：<n><n>レベル：<n>ＨＰ　：<n>経験値：", 96, 0},
    {"所持金：<n>所持アイテム数：<n><n>ヒヨピースタンプ：<n>星のかけら　：<n>星のかけら　：<n>星のかけら　：<n>"
     "星のかけら　：<n>星のかけら　：<n>星のかけら　：<n>星のかけら　：",
     144, 0},
    {"総合運：<n>恋愛運：<n>健康運：<n>仕事運：<n>金銭運：<n>対人運：", 80, 0},
    {"チワワの心理診断<n>恋愛診断：<n>仕事診断：<n>性格診断：<n>対人診断：<n><n>アメショーの性格診断<n>タイプ分析："
     "<n>あだな分析：<n>長所分析　：",
     80, 1},
    {"探し道段位：<n>ジグソーパズル：<n>クロスワード：<n>星座パネル：<n><n>資格試験合格：<n>クイズ合格：<n><n>新聞："
     "<n>守護天使：<n>あだな占い：",
     160, 1},
};

// Sprite handles in both records use -1 for "no sprite", since 0 passes the >= 0 tests as a real
// one. Zeroing a record is therefore not enough; ClearStatus and ClearSoul set the handles
// afterwards.
hobiStatusWin st;
hobiSoulStatusWin soul;

int32_t Cap(int32_t v, int32_t most) { return v > most ? most : v; }

void CopyText(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text ? text : ""); }

int32_t Sprite(float x, float y, float w, float h, float u0, float v0, float u1, float v1, float depth) {
  const float pos[2] = {x, y}, size[2] = {w, h}, uv[4] = {u0, v0, u1, v1};
  return hobiNewSprite(pos, size, uv, kWhite, hobiWinTexture[HOBI_TEX_WINDOWS], depth);
}

// Moves each tab's texture window rather than its position: the row at v 208 holds the selected
// look, the row at 192 the plain one. With page 2 selected, tab 2 takes u 96-144, v 208-224. Must
// follow every change of page.
void SetTabs() {
  for (int32_t i = 0; i < kHobiStatusPages; i++) {
    if (st.tab[i] < 0) continue;
    const float u = 48.0f * float(i), v = i == st.page ? 208.0f : 192.0f;
    Gxo2DSetSpriteUV(st.tab[i], u, v, u + 48.0f, v + 16.0f);
  }
}

// Covers only what is common to all pages. The star column and the emblem depend on the page and
// are left to ShowPageSprites.
void ShowAll(int32_t on) {
  hobiShowFrame(&st.frame, on);
  for (int32_t s : st.tab)
    if (s >= 0) Gxo2DSetSpriteDisp(s, uint8_t(on));
  for (int32_t s : st.guide)
    if (s >= 0) Gxo2DSetSpriteDisp(s, uint8_t(on));
}

// At the top rank the emblem stands in for the rank name, which DrawPage prints only below that
// rank, so the two conditions have to stay complementary.
void ShowPageSprites() {
  if (st.starColumn >= 0) Gxo2DSetSpriteDisp(st.starColumn, st.page == HOBI_STATUS_BELONGINGS);
  const uint8_t emblem = st.page == HOBI_STATUS_RECORDS && st.sagashiLevel == kTopRank;
  for (int32_t s : {st.emblem, st.emblemShadow})
    if (s >= 0) Gxo2DSetSpriteDisp(s, emblem);
}

void Build() {
  const hobiBox box{256.0f, 256.0f, 112.0f, 8.0f, -16.0f};
  const hobiColor colour{1.0f, 1.0f, 1.0f, 0.8f};
  hobiCreateFrame(&st.frame, 1, hobiWinTexture[HOBI_TEX_WINDOWS], &box, &colour);
  for (int32_t i = 0; i < kHobiStatusPages; i++)
    st.tab[i] = Sprite(120.0f + 48.0f * float(i), 16, 48, 16, 48.0f * float(i), 192, 48.0f * float(i) + 48, 208, -15);
  // the guides along the bottom: icon over label, label, icon over label
  static constexpr float kGuides[5][5] = {{128, 20, 72, 32, -14},
                                          {128, 64, 0, 32, -15},
                                          {208, 64, 160, 128, -15},
                                          {288, 20, 72, 48, -14},
                                          {288, 64, 0, 48, -15}};
  // The columns of kGuides are x, width, u, v and depth; y 240 and height 16 are common to all.
  // The icons at -14 lie in front of the labels at -15.
  for (int32_t i = 0; i < 5; i++) {
    const float* g = kGuides[i];
    st.guide[i] = Sprite(g[0], 240, g[1], 16, g[2], g[3], g[2] + g[1], g[3] + 16, g[4]);
  }
  // 112 high, one 16-pixel icon for each of the seven star fragment rows of the belongings page.
  st.starColumn = Sprite(208, 112, 16, 112, 240, 104, 256, 216, -15);
  st.emblem = Sprite(240, 48, 112, 16, 0, 136, 112, 152, -14);
  // The same picture one pixel right and down, one step deeper and nearly black, which gives the
  // emblem a drop shadow.
  st.emblemShadow = Sprite(241, 49, 112, 16, 0, 136, 112, 152, -15);
  if (st.emblemShadow >= 0) Gxo2DSetSpriteRGB(st.emblemShadow, 0.039f, 0.039f, 0.039f);
}

// Fixes the figures for as long as the window is open. FirstFrame and the page formatting read
// these copies, so this has to run after ClearStatus and before the first update.
void TakeSnapshot() {
  for (int32_t d = 0; d < 4; d++) st.bestTrait[d] = hobiStatusBestTrait(d);
  const int32_t* birthday = kmwemGetPlayerBirthday();
  for (int32_t i = 0; i < 3; i++) st.birthday[i] = birthday ? birthday[i] : 0;
  for (int32_t k = 0; k < 6; k++) st.fortuneLevel[k] = hobiStatusFortuneLevel(kmwemGetPlayerFortune(k));
  st.sagashiLevel = kmbixGetSagashiLEVEL();
  // Levels count from 1 and rank names from 0, so level 1 reads name 0; level 0 has no name and
  // gets a blank. At most 13 bytes of the name are kept.
  CopyText(st.rankName, 14, st.sagashiLevel > 0 ? kmbixGetSagashiRankName(st.sagashiLevel - 1) : "　");
  st.jigsaws = kmvoraGetJigsawNum();
  st.crosswords = kmvoraGetCrosswordCompNum();
  st.starPanels = kmvoraGetStarPanelCompNum();
  st.certificates = kmvoraGetCertNum();
  // The cap keeps the number within the three digits of its %03d field.
  st.quizPasses = Cap(kmvoraGetEventFlag16(7), 999);
  const wemGameTime* now = kmwemGetGameTime();
  const bool leap = kmhobiIsLeapYear(now->year) != 0;
  // In a common year a read flag still set for 29 February would count a day that year does not
  // have, so one is taken off. The date is built from the current time with only month and day
  // replaced.
  wemGameTime leapDay = *now;
  leapDay.month = 2;
  leapDay.day = 29;
  st.newspapers = kmhobiGetNewsReadNum() - (!leap && kmhobiGetNewsReadFlag(&leapDay) ? 1 : 0);
  st.daysOfYear = leap ? 366 : 365;
  st.angelKinds = kmwemGetGuardAngelKindNum();
  st.nicknames = kmvoraGetAdanaNum();
}

// Turns the snapshot into display strings once, on the opening frame. Fortune level 3 gives
// "★★★☆☆": always five two-byte stars, which with the terminator fill the 11 bytes of fortuneStars
// exactly.
void FirstFrame() {
  ShowAll(1);
  SetTabs();
  ShowPageSprites();
  for (int32_t k = 0; k < 6; k++) {
    char* out = st.fortuneStars[k];
    out[0] = 0;
    for (int32_t i = 0; i < 5; i++) std::strcat(out, i < st.fortuneLevel[k] ? "★" : "☆");
  }
  for (int32_t d = 0; d < 4; d++) {
    const int32_t t = st.bestTrait[d];
    if (t != kNoTrait && kmvoraGetPsyTestText(t) != nullptr)
      std::snprintf(st.traitText[d], sizeof st.traitText[d], "%s高い", kTraitNames[t]);
    else
      CopyText(st.traitText[d], sizeof st.traitText[d], "　");
  }
  for (int32_t n = 0; n < 3; n++) CopyText(st.kensaType[n], sizeof st.kensaType[n], kmvoraGetPsyKensaType(n));
}

const char* SexText(int32_t sex) { return sex == 0 ? "男性" : sex == 1 ? "女性" : "？？"; }
const char* BloodText(int32_t blood) {
  static constexpr const char* kBlood[4] = {"Ａ", "Ｂ", "Ｏ", "ＡＢ"};
  return blood >= 0 && blood < 4 ? kBlood[blood] : "？";
}

// Builds the value column as one string whose <n> breaks must match the label column in kPages
// line by line, empty lines included. Values not held in the snapshot, such as HP, money and
// fragments, are read here, so a change to them appears only after the next page flip.
void FormatPage() {
  char* out = st.text;
  const size_t size = sizeof st.text;
  switch (st.page) {
    case HOBI_STATUS_PROFILE: {
      static constexpr char kAnimals[] = "子丑寅卯辰巳午未申酉戌亥";
      const int32_t z = kmwemGetPlayerZodiac();
      // Two bytes for one character plus the terminator. Sign z takes bytes 2z and 2z + 1 of
      // kAnimals, so 4 picks bytes 8 and 9, "辰"; an index outside 0-11 leaves the blank.
      char animal[3] = "　";
      if (z >= 0 && z < 12) {
        animal[0] = kAnimals[2 * z];
        animal[1] = kAnimals[2 * z + 1];
      }
      const char* nick = kmwemGetPlayerNickName();
      const char* sign = kmwemGetHoroscopeName(kmwemGetPlayerHoroscope());
      if (kmhobiGetBloodHatena() == 1)
        std::snprintf(out, size, "%s<n>%d年%02d月%02d日<n>%s<n>%s<n>？？？<n>%s<n><n>%d<n>%03d/%03d<n>%d",
                      nick ? nick : "", st.birthday[0], st.birthday[1], st.birthday[2], sign ? sign : "　",
                      SexText(kmwemGetPlayerSex()), animal, kmwemGetPlayerLevel(), kmwemGetPlayerHP(),
                      kmwemGetPlayerMaxHP(), kmwemGetPlayerExp());
      else
        std::snprintf(out, size, "%s<n>%d年%02d月%02d日<n>%s<n>%s<n>%s型<n>%s<n><n>%d<n>%03d/%03d<n>%d",
                      nick ? nick : "", st.birthday[0], st.birthday[1], st.birthday[2], sign ? sign : "　",
                      SexText(kmwemGetPlayerSex()), BloodText(kmwemGetPlayerBlood()), animal, kmwemGetPlayerLevel(),
                      kmwemGetPlayerHP(), kmwemGetPlayerMaxHP(), kmwemGetPlayerExp());
      break;
    }
    case HOBI_STATUS_BELONGINGS: {
      int n = std::snprintf(out, size, "%dｚ<n>%d<n><n>%d", kmwemGetPlayerMoney(), kmwemCountPlayerItemSlots(),
                            Cap(kmwemGetPlayerStamp(), 9999));
      // snprintf returns the length it wanted, not what it wrote, so n can pass the buffer size.
      // The loop condition stops before size - n would wrap round to a huge count.
      for (int32_t c = 0; c < 7 && n > 0 && size_t(n) < size; c++)
        n += std::snprintf(out + n, size - size_t(n), "<n>%02d", Cap(kmhobiGetStarItemNum(c), 99));
      break;
    }
    case HOBI_STATUS_FORTUNE:
      std::snprintf(out, size, "%s<n>%s<n>%s<n>%s<n>%s<n>%s", st.fortuneStars[0], st.fortuneStars[1],
                    st.fortuneStars[2], st.fortuneStars[3], st.fortuneStars[4], st.fortuneStars[5]);
      break;
    case HOBI_STATUS_PSYCHOLOGY:
      // The values start one line down, beside the first diagnosis. The three breaks after the
      // fourth value skip the empty line and the second heading.
      std::snprintf(out, size, "%s<n>%s<n>%s<n>%s<n><n><n>　%s<n>　%s<n>　%s", st.traitText[0], st.traitText[1],
                    st.traitText[2], st.traitText[3], st.kensaType[0], st.kensaType[1], st.kensaType[2]);
      break;
    default:
      std::snprintf(out, size,
                    "%02d種類<n>%02d種類<n>%02d種類<n><n>%02d種類<n>%03d回<n><n>%03d通<n>%02d種類<n>%02d種類",
                    st.jigsaws, st.crosswords, st.starPanels, st.certificates, st.quizPasses, st.newspapers,
                    st.angelKinds, st.nicknames);
      break;
  }
}

// The text goes through "%s" so that a percent sign in a name is not taken as a format.
void DrawPage() {
  if (st.textDirty) {
    FormatPage();
    st.textDirty = 0;
  }
  const auto& page = kPages[st.page];
  hobiPrintf("%s", kTextX, kTextY, kTextDepth, page.labels);
  hobiPrintf("%s", kTextX + page.valueX, kTextY + kLine * page.valueLines, kTextDepth, st.text);
  if (st.page == HOBI_STATUS_RECORDS && st.sagashiLevel < kTopRank)
    hobiPrintf("%s", 352.0f - 8.0f * float(std::strlen(st.rankName)), kTextY, kTextDepth, st.rankName);
}

void ReleaseAll() {
  ShowAll(0);
  hobiReleaseFrame(&st.frame);
  for (int32_t* s : {&st.tab[0], &st.tab[1], &st.tab[2], &st.tab[3], &st.tab[4], &st.guide[0], &st.guide[1],
                     &st.guide[2], &st.guide[3], &st.guide[4], &st.starColumn, &st.emblem, &st.emblemShadow}) {
    if (*s >= 0) Gxo2DClearSprite(*s);
    *s = -1;
  }
}

// Forgets the handles without freeing the sprites, so use it only when none are held or ReleaseAll
// has already run.
void ClearStatus() {
  std::memset(&st, 0, sizeof st);
  for (int32_t& s : st.frame.sprite) s = -1;
  for (int32_t& s : st.tab) s = -1;
  for (int32_t& s : st.guide) s = -1;
  st.starColumn = st.emblem = st.emblemShadow = -1;
}

void StatusFrame() {
  for (int32_t i = 0; i < kHobiStatusPages; i++)
    if (st.tab[i] >= 0) Gxo2DSetSpritePos(st.tab[i], 120.0f + 48.0f * float(i), 16.0f);
  switch (st.state) {
    case HOBI_STATUS_OPENING:
      FirstFrame();
      st.state = HOBI_STATUS_OPEN;
      break;
    case HOBI_STATUS_OPEN: {
      // Tested before the pad, so a page flip pressed on the closing frame is ignored. The return
      // also skips DrawPage, as the frame behind the text is gone.
      if (st.closeRequest) {
        ReleaseAll();
        st.page = HOBI_STATUS_PROFILE;
        st.state = HOBI_STATUS_CLOSING;
        st.closeRequest = 0;
        return;
      }
      const uint32_t pressed = qujPadState.pressed[0];
      if (pressed & (QUJ_PAD_LEFT | QUJ_PAD_RIGHT)) {
        // Both ends wrap round: left from page 0 goes to 4, right from 4 to 0. With both pressed
        // in one frame the two steps cancel out.
        if (pressed & QUJ_PAD_LEFT) st.page = st.page == 0 ? kHobiStatusPages - 1 : st.page - 1;
        if (pressed & QUJ_PAD_RIGHT) st.page = st.page == kHobiStatusPages - 1 ? 0 : st.page + 1;
        st.textDirty = 1;
        SetTabs();
        ShowPageSprites();
      }
      break;
    }
    case HOBI_STATUS_CLOSING: st.state = HOBI_STATUS_CLOSED; return;
    default: return;
  }
  DrawPage();
}

void ReleaseSoul() {
  hobiShowFrame(&soul.frame, 0);
  hobiReleaseFrame(&soul.frame);
  if (soul.emblem >= 0) Gxo2DClearSprite(soul.emblem);
  soul.emblem = -1;
  soul.closeRequest = 0;
  soul.state = HOBI_STATUS_CLOSING;
}

void SoulFrame() {
  switch (soul.state) {
    case HOBI_STATUS_OPENING:
      hobiShowFrame(&soul.frame, 1);
      if (soul.emblem >= 0) Gxo2DSetSpriteDisp(soul.emblem, 1);
      soul.state = HOBI_STATUS_OPEN;
      break;
    case HOBI_STATUS_OPEN: {
      if (soul.closeRequest) {
        ReleaseSoul();
        break;
      }
      // the angel's values are read every frame, so that feeding or HP changes show at once
      const char* name = kmwemGetCharaName(kmwemGetGuardAngelChara());
      char(*v)[40] = soul.value;
      std::snprintf(v[0], sizeof v[0], "：%s", name ? name : "　");
      std::snprintf(v[1], sizeof v[1], "：%d代目", kmbixGetGuardAngelGeneration());
      std::snprintf(v[2], sizeof v[2], "：%d分", kmbixGetGuardAngelStayTime());
      std::snprintf(v[3], sizeof v[3], "：%d", kmbixGetGuardAngelLevel());
      std::snprintf(v[4], sizeof v[4], "：%03d/%03d", kmbixGetGuardAngelHP(), kmbixGetGuardAngelMaxHP());
      std::snprintf(v[5], sizeof v[5], "：%d", kmbixGetGuardAngelExp());
      static constexpr struct {
        const char* label;
        float y;
      } kLines[kHobiSoulStatusLines] = {{"名前", 80},    {"歴代", 96},  {"滞在時間", 112},
                                        {"レベル", 144}, {"ＨＰ", 160}, {"経験値", 176}};
      // Text is placed one depth step in front of the window's own depth, -1 against -2. The x
      // follows soul.x, whereas the line heights in kLines are absolute and would not move with
      // soul.y.
      const float lx = soul.x + 16.0f, d = soul.depth + 1.0f;
      for (int32_t i = 0; i < kHobiSoulStatusLines; i++) {
        hobiPrintf("%s", lx, kLines[i].y, d, kLines[i].label);
        hobiPrintf("%s", lx + 64.0f, kLines[i].y, d, v[i]);
      }
      break;
    }
    case HOBI_STATUS_CLOSING: soul.state = HOBI_STATUS_CLOSED; break;
    default: break;
  }
}

void ClearSoul() {
  std::memset(&soul, 0, sizeof soul);
  for (int32_t& s : soul.frame.sprite) s = -1;
  soul.emblem = -1;
}

}  // namespace

// Starting from 0 with a strict comparison drops zero and negative deviations and keeps the first
// of equals: 0, 3, 3, -1, 2 for diagnosis 1 gives trait 6.
uint8_t hobiStatusBestTrait(int32_t diagnosis) {
  int32_t best = kNoTrait;
  float most = 0.0f;
  for (int32_t j = 0; j < 5; j++) {
    const float v = kmvoraGetPsyTestDeviation(5 * diagnosis + j);
    if (v > most) {
      most = v;
      best = 5 * diagnosis + j;
    }
  }
  return uint8_t(best);
}

// The bounds are uneven on purpose of symmetry around 0: -65 is already level 2, -25 to 25 is
// level 3, 65 is still 4 and 66 is 5.
int32_t hobiStatusFortuneLevel(int32_t v) { return v < -65 ? 1 : v < -25 ? 2 : v <= 25 ? 3 : v <= 65 ? 4 : 5; }

int32_t kmhobiOpenStatus() {
  if (st.state != HOBI_STATUS_CLOSED) return st.state;
  ClearStatus();
  Build();
  TakeSnapshot();
  st.textDirty = 1;
  st.state = HOBI_STATUS_OPENING;
  return 1;
}

// A request made during the opening frame is dropped, yet 1 is returned all the same; only
// kmhobiGetStatusStat tells whether the window is closing.
int32_t kmhobiCloseStatus() {
  if (st.state == HOBI_STATUS_OPEN) st.closeRequest = 1;
  return 1;
}

int32_t kmhobiGetStatusStat() { return st.state; }

void kmhobiOpenSoulStatus() {
  if (soul.state != HOBI_STATUS_CLOSED) return;
  ClearSoul();
  soul.x = 128.0f;
  soul.y = 48.0f;
  soul.depth = -2.0f;
  const hobiBox box{224.0f, 168.0f, soul.x, soul.y, soul.depth};
  const hobiColor colour{1.0f, 1.0f, 1.0f, 0.8f};
  hobiCreateFrame(&soul.frame, 1, hobiWinTexture[HOBI_TEX_WINDOWS], &box, &colour);
  soul.emblem = Sprite(soul.x + 80.0f, soul.y + 144.0f, 64, 16, 160, 128, 224, 144, -1);
  soul.state = HOBI_STATUS_OPENING;
}

int32_t kmhobiCloseSoulStatus() {
  if (soul.state == HOBI_STATUS_OPEN) soul.closeRequest = 1;
  return 1;
}

int32_t kmhobiGetSoulStatusStat() { return soul.state; }
const hobiStatusWin* hobiGetStatusWin() { return &st; }
const hobiSoulStatusWin* hobiGetSoulStatusWin() { return &soul; }

void hobiStatusLoad() { kmhobiClearBloodHatena(); }

void hobiStatusInit() {
  ClearStatus();
  ClearSoul();
}

void hobiStatusTerm() {}

void hobiStatusUpdate() {
  StatusFrame();
  SoulFrame();
}
