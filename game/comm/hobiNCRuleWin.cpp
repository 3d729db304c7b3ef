// The name card and terms-of-use windows (see hobiNCRuleWin.h). Compiled with Shift-JIS literals.
#include "game/comm/hobiNCRuleWin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/comm/commSprites.h"
#include "game/comm/hobiBottleMailWin.h"
#include "game/coop/bixLanPlay.h"
#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "game/state/hobiSmallData.h"
#include "game/state/voraPsyData.h"
#include "game/state/wemDayRules.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoSfx.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"

using comm::kEdge;
using comm::kInk;
using comm::kWhite;

namespace {

// Runs three windows, each a state machine over one static record: R for the terms, L for the
// name-card lists and C for a single card. Open calls build the sprites, close calls leave a
// request, and the update shows, feeds and frees them step by step while callers poll states and
// answers. The friend list drives the card view: choosing a row hides the list and opens the card,
// left and right refill that card in place, and cross closes it and brings the list back.
constexpr int32_t kStrips = 12, kStripsPerPicture = 32, kRulePictures = 4;
constexpr int32_t kTexSection = 8;
// Tested as ++counter <= 4, so the wait ends on the fifth update.
constexpr int32_t kOpeningFrames = 4;
constexpr int32_t kMemberRows = 5;
// the marker bobs through the next-page mark's three cells of the shared window picture (column 240)
constexpr float kMarkerU = 240;
constexpr const char* kDash6 = "ーーーーーー";
constexpr const char* kDash8 = "ーーーーーーーー";
constexpr const char* kDash3 = "ーーー";
// This table and kBlood are indexed by the numbers stored in a card, after a range check in
// FillCard, so their order must not change.
constexpr const char* kZodiac[12] = {"子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"};
constexpr const char* kBlood[4] = {"Ａ型", "Ｂ型", "Ｏ型", "ＡＢ型"};
constexpr const char* kLabels = "愛称：\n性別：\n生年月日：\n血液型：\n星座：\n干支：\n相性度：";
// One position for each row of the received card. y steps by 16 from 104 to stay level with the
// lines of kLabels, and x leaves room for each label's width.
constexpr float kValueAt[7][2] = {{192, 104}, {192, 120}, {224, 136}, {208, 152}, {192, 168}, {192, 184}, {208, 200}};

// ---- Terms of use

struct RuleWin {
  hobiFrame frame;
  int32_t strip[kStrips];
  int32_t answerSprite[2];
  int32_t marker;
  int32_t scroll, answer, state;
  uint8_t closeRequest;
  int32_t markerStep, markerTick;
  int32_t tex[kRulePictures];
};
RuleWin R;

// Marks the sprite handles as empty without releasing them, so any live sprites must be released
// first.
void ClearRuleSprites() {
  comm::SetAll(R.frame.sprite, 9, -1);
  comm::SetAll(R.strip, kStrips, -1);
  comm::SetAll(R.answerSprite, 2, -1);
  R.marker = -1;
}

// Scrolling moves no sprite: the twelve strips stay in place and take other slices of the
// pictures. With scroll 30, strip 5 shows slice 35, which is picture 1 at V 48.
void PlaceStrips() {
  for (int32_t i = 0; i < kStrips; i++) {
    if (R.strip[i] < 0) continue;
    const int32_t s = R.scroll + i, picture = s / kStripsPerPicture;
    const float v = 16.0f * float(s % kStripsPerPicture);
    // Keeps the index inside the texture array for a slice past the last picture.
    Gxo2DSetSpriteTex(R.strip[i], R.tex[std::min(picture, kRulePictures - 1)]);
    Gxo2DSetSpriteUV(R.strip[i], 0, v, 360, v + 16);
  }
}

void MarkAnswer() {
  const hobiColor on = {1.0f, 0.85f, 0.3f, 1}, off = {0.85f, 0.85f, 0.85f, 1};
  for (int32_t k = 0; k < 2; k++) {
    if (R.answerSprite[k] < 0) continue;
    // Equal truth values light a sprite: for k = 1 with disagree chosen both sides are false, so
    // the second one is lit.
    const hobiColor& c = (k == 0) == (R.answer == HOBI_RULE_AGREE) ? on : off;
    Gxo2DSetSpriteRGB(R.answerSprite[k], c.r, c.g, c.b);
  }
}

void ShowRule(bool on) {
  hobiShowFrame(&R.frame, on);
  comm::ShowAll(R.strip, kStrips, on);
  comm::ShowAll(R.answerSprite, 2, on);
  // The marker tells that more text follows, so it stays off at the last scroll position.
  comm::Show(R.marker, on && R.scroll < kHobiRuleScrollMax);
}

void SetMarkerPicture() {
  if (R.marker < 0) return;
  // Steps 0, 1 and 2 give V 16, 32 and 48.
  const float v = 16.0f * float(R.markerStep + 1);
  Gxo2DSetSpriteUV(R.marker, kMarkerU, v, kMarkerU + 16, v + 16);
}

// A close request goes first and skips the frame's input and drawing. Left and right only mark an
// answer; no key confirms it here, so the caller reads the selection and asks for the close.
void RuleShownFrame() {
  if (R.closeRequest) {
    ShowRule(false);
    R.state = HOBI_RULE_FREEING;
    return;
  }
  if (comm::Pressed(QUJ_PAD_UP) && R.scroll > 0) {
    R.scroll--;
    // After a step up there is text below again, so the marker comes back.
    comm::Show(R.marker, true);
  } else if (comm::Pressed(QUJ_PAD_DOWN) && R.scroll < kHobiRuleScrollMax) {
    R.scroll++;
    if (R.scroll == kHobiRuleScrollMax) {
      comm::Show(R.marker, false);
      // Reset so that the marker starts from its first picture when it returns.
      R.markerStep = R.markerTick = 0;
      SetMarkerPicture();
    }
  }
  PlaceStrips();
  if (comm::Pressed(QUJ_PAD_LEFT)) R.answer = HOBI_RULE_AGREE;
  if (comm::Pressed(QUJ_PAD_RIGHT)) R.answer = HOBI_RULE_DISAGREE;
  MarkAnswer();
  hobiDrawStringColor(&kInk, "同意する", 184 - 32, 248, -4);
  hobiDrawStringColor(&kInk, "同意しない", 296 - 40, 248, -4);
  // The picture changes every second frame, so the bobbing repeats after six.
  if (R.scroll < kHobiRuleScrollMax && ++R.markerTick >= 2) {
    R.markerTick = 0;
    R.markerStep = (R.markerStep + 1) % 3;
    SetMarkerPicture();
  }
}

void RuleFrame() {
  switch (R.state) {
    case HOBI_RULE_BUILT:
      ShowRule(true);
      R.state = HOBI_RULE_SHOWN;
      break;
    case HOBI_RULE_SHOWN: RuleShownFrame(); break;
    case HOBI_RULE_FREEING:
      // The first strip stands for all sprites, which were hidden together. Until it passes this
      // test nothing is released, and the textures go after the strips that use them.
      if (!comm::Freed(R.strip[0])) break;
      hobiReleaseFrame(&R.frame);
      comm::ReleaseAll(R.strip, kStrips);
      comm::ReleaseAll(R.answerSprite, 2);
      comm::Release(R.marker);
      ClearRuleSprites();
      for (int32_t& t : R.tex) {
        if (t >= 0) Gxo3DReleaseTexture(t);
        t = -1;
      }
      R.closeRequest = 0;
      R.state = HOBI_RULE_CLOSED;
      break;
    default: break;
  }
}

// ---- Name-card lists

struct hobiNCListWin {
  hobiGWinC frame;
  uint8_t kind;
  char title[14];
  int32_t number[kHobiNCListRows];
  // Sizes are in bytes with the closing null: 12 bytes hold six two-byte characters, as in kDash6,
  // and the 16 of the second column hold kDash8.
  char name[kHobiNCListRows][13];
  char second[kHobiNCListRows][17];
  // Just fits 100.0 and a percent sign: five bytes, the two-byte sign and the null.
  char compat[kMemberRows][8];
  int32_t viewed, count, top;
  uint8_t chosen;
  int32_t state;
  uint8_t closeRequest;
  int32_t counter;
};
hobiNCListWin L;

// ---- Name card view

struct hobiNameCardWin {
  uint8_t mode;
  hobiFrame frame;
  char title[32];
  int32_t number;
  int32_t date[3];
  char rows[7][24];
  int32_t switchSprite[6];
  int32_t switchCursor;
  int32_t switchRow;
  int32_t state;
  uint8_t closeRequest;
};
hobiNameCardWin C;

// Caches the visible rows from L.top on, so it has to run again after top changes and before the
// list is next drawn.
void FillFriendRows() {
  std::memset(L.number, 0, sizeof L.number);
  std::memset(L.name, 0, sizeof L.name);
  std::memset(L.second, 0, sizeof L.second);
  for (int32_t r = 0; r < kHobiNCListRows; r++) {
    const int32_t i = L.top + r;
    hobiNameCard card;
    // Stops at the end of the list or at a card that cannot be fetched; the remaining rows stay
    // empty from the clearing above.
    if (i >= L.count || kmhobiGetNCBData(i, &card) == 0) break;
    L.number[r] = i;
    std::snprintf(L.name[r], sizeof L.name[r], "%.12s", card.nickname);
    // The modulo cuts large numbers down to their field, so that the text keeps its ten
    // characters.
    std::snprintf(L.second[r], sizeof L.second[r], "%04d.%02d.%02d", static_cast<int>(card.date[0]) % 10000,
                  static_cast<int>(card.date[1]) % 100, static_cast<int>(card.date[2]) % 100);
  }
}

// Row 0 gets a name but dashes for type and compatibility, and rows past the count get dashes
// throughout. All five rows are written on each call, so nothing has to be cleared first.
void FillMemberRows() {
  for (int32_t r = 0; r < kMemberRows; r++) {
    if (r >= L.count) {
      std::snprintf(L.name[r], sizeof L.name[r], "%s", kDash6);
      std::snprintf(L.second[r], sizeof L.second[r], "%s", kDash8);
      std::snprintf(L.compat[r], sizeof L.compat[r], "%s", kDash3);
      continue;
    }
    std::snprintf(L.name[r], sizeof L.name[r], "%.12s", kmbixLanGetMemberName(r));
    if (r == 0) {
      std::snprintf(L.second[r], sizeof L.second[r], "%s", kDash8);
      std::snprintf(L.compat[r], sizeof L.compat[r], "%s", kDash3);
      continue;
    }
    std::snprintf(L.second[r], sizeof L.second[r], "%.16s", kmbixLanGetMemberType(r));
    std::snprintf(L.compat[r], sizeof L.compat[r], "%3.1f％", double(kmbixLanGetMemberAffinity(r)));
  }
}

void ClearList() {
  std::memset(&L, 0, sizeof L);
  comm::ClearGWinC(&L.frame);
}

// Reads L.kind and L.count, which must be set before the call.
void BuildList(const hobiBox& box, int32_t rows, float rowsTop) {
  const int32_t tex = hobiWinTexture[HOBI_TEX_WINDOWS];
  hobiCreateGWinC(&L.frame, 2, tex, &box);
  hobiAddGWinC_UnderLine(&L.frame, rows, box.x + 16, rowsTop, box.w - 64);
  if (L.kind == HOBI_NCLIST_FRIENDS) {
    // The bar exists only for a list longer than the window, so count - 1 cannot be 0 here. With
    // 81 cards the step is 80 / 80 = 1.
    if (L.count > kHobiNCListRows)
      hobiAddGWinC_ScrollBar(&L.frame, box.x + box.w - 32, rowsTop, 96, 80.0f / float(L.count - 1));
    const float cursor[5] = {box.x + 16, rowsTop, box.depth + 2, box.w - 64, 1.0f};
    // An empty list still gets a cursor of one row.
    hobiAddGWinC_Cursor(&L.frame, std::max(1, std::min(L.count, kHobiNCListRows)), cursor, tex);
  }
}

void PlaceListBar() { hobiSetGWinC_ScrollBar(&L.frame, L.top, hobiGetGWinC_Cursor(&L.frame)); }

void DrawList() {
  if (L.kind == HOBI_NCLIST_FRIENDS) {
    hobiPrintfEdge(&kInk, &kEdge, "%s", 104, 56, -15, L.title);
    // Friend rows end with the list. The member rows further down need no such stop, because
    // unused ones hold dashes.
    for (int32_t r = 0; r < kHobiNCListRows && L.top + r < L.count; r++) {
      const float y = 88 + 16.0f * float(r);
      hobiPrintfEdge(&kInk, &kEdge, "%03d", 104, y, -15, static_cast<int>(L.number[r]));
      hobiPrintfEdge(&kInk, &kEdge, "%s", 144, y, -15, L.name[r]);
      hobiPrintfEdge(&kInk, &kEdge, "%s", 256, y, -15, L.second[r]);
    }
    return;
  }
  hobiPrintfEdge(&kInk, &kEdge, "%s", 88, 80, -15, L.title);
  for (int32_t r = 0; r < kMemberRows; r++) {
    const float y = 112 + 16.0f * float(r);
    hobiPrintfEdge(&kInk, &kEdge, "%s", 88, y, -15, L.name[r]);
    hobiPrintfEdge(&kInk, &kEdge, "%s", 200, y, -15, L.second[r]);
    hobiPrintfEdge(&kInk, &kEdge, "%s", 344, y, -15, L.compat[r]);
  }
}

void FillCard(int32_t index);

void ListOpenFrame() {
  // The frame is hidden and released in one update; the closing state then lasts one update more
  // before the list counts as closed.
  if (L.closeRequest) {
    hobiHideGWinC(&L.frame);
    hobiReleaseGWinC(&L.frame);
    L.state = HOBI_NCLIST_CLOSING;
    return;
  }
  // The member list is only drawn; it takes no input.
  if (L.kind != HOBI_NCLIST_FRIENDS) {
    DrawList();
    return;
  }
  if (comm::Pressed(QUJ_PAD_TRIANGLE)) {
    const int32_t i = hobiGetGWinC_Cursor(&L.frame) + L.top;
    // Cursor row 2 with top 5 picks card 7. On an empty list 0 < 0 fails, so nothing is chosen and
    // the other sound plays.
    if (i < L.count) {
      GxoPlaySE(0);
      L.viewed = i;
      hobiHideGWinC(&L.frame);
      L.chosen = 1;
      L.counter = 0;
      L.state = HOBI_NCLIST_CHOSEN;
      return;
    }
    GxoPlaySE(2);
  }
  if (L.count > kHobiNCListRows) {
    int32_t index = L.top + hobiGetGWinC_Cursor(&L.frame);
    // When the page has moved, the cached rows belong to another part of the list and must be
    // refilled before DrawList below.
    if (comm::ScrollPage(&L.frame, kHobiNCListRows, L.count, &index, &L.top)) FillFriendRows();
    PlaceListBar();
  }
  DrawList();
  hobiMoveGWinC_Cursor(&L.frame);
}

// Steps through the cards while the view stays open: FillCard overwrites its contents. Both
// directions keep viewed equal to top plus the cursor row, so the list returns with the last
// viewed card under the cursor.
void ViewingFrame() {
  const int32_t row = hobiGetGWinC_Cursor(&L.frame);
  if (comm::Pressed(QUJ_PAD_LEFT) && L.viewed - 1 >= 0) {
    L.viewed--;
    // On the first visible row the list moves instead of the cursor: top 5, row 0 and card 5
    // become top 4, row 0 and card 4, as the clamp below turns row -1 into 0.
    if (L.viewed < L.top) L.top = L.viewed;
    FillCard(L.viewed);
    hobiSetGWinC_Cursor(&L.frame, std::clamp(row - 1, 0, kHobiNCListRows - 1));
  } else if (comm::Pressed(QUJ_PAD_RIGHT) && L.viewed + 1 < L.count) {
    L.viewed++;
    // The mirror case on the last visible row: top goes up by one and the clamp holds the cursor
    // on that row.
    if (L.viewed - L.top > kHobiNCListRows - 1) L.top++;
    FillCard(L.viewed);
    hobiSetGWinC_Cursor(&L.frame, std::clamp(row + 1, 0, kHobiNCListRows - 1));
  } else if (comm::Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    kmhobiCloseNameCardWin();
    // The steps may have moved top, so the rows and the bar are brought up to date before the list
    // shows again.
    FillFriendRows();
    PlaceListBar();
    L.state = HOBI_NCLIST_RETURNING;
  }
}

void ListFrame() {
  switch (L.state) {
    case HOBI_NCLIST_OPENING:
      if (++L.counter <= kOpeningFrames) break;
      hobiShowGWinC(&L.frame);
      PlaceListBar();
      L.state = HOBI_NCLIST_OPEN;
      break;
    case HOBI_NCLIST_OPEN: ListOpenFrame(); break;
    case HOBI_NCLIST_CLOSING:
      L.state = HOBI_NCLIST_CLOSED;
      L.closeRequest = 0;
      break;
    case HOBI_NCLIST_CHOSEN:
      // The choice set the counter to 0, so the hidden list leaves a short gap before the card
      // opens.
      if (++L.counter <= kOpeningFrames) break;
      kmhobiOpenNameCardWin(HOBI_NCVIEW_RECEIVED, L.viewed);
      L.state = HOBI_NCLIST_VIEWING;
      break;
    case HOBI_NCLIST_VIEWING: ViewingFrame(); break;
    case HOBI_NCLIST_RETURNING:
      // The frame was only hidden by the choice, not released, so going back through the opening
      // state is enough to show it again.
      L.chosen = 0;
      L.counter = 0;
      L.state = HOBI_NCLIST_OPENING;
      break;
    default: break;
  }
}

// ---- Name card view

void ClearCard() {
  std::memset(&C, 0, sizeof C);
  comm::SetAll(C.frame.sprite, 9, -1);
  comm::SetAll(C.switchSprite, 6, -1);
  C.switchCursor = -1;
}

// Colours a switch by the player's current setting: green for exactly 1, grey for any other value.
void SetSwitchLook(int32_t k) {
  if (C.switchSprite[k] < 0) return;
  const bool on = kmhobiGetNameCardOpen(k) == 1;
  Gxo2DSetSpriteRGB(C.switchSprite[k], on ? 0.45f : 0.5f, on ? 0.8f : 0.5f, on ? 0.45f : 0.5f);
}

// Turns a stored card into text. The nickname is always filled in; each other row needs its open
// flag at 1, and question marks replace what is withheld or cannot be named. Flag k governs row k
// + 1, from sex at 0 to compatibility at 5.
void FillCard(int32_t index) {
  hobiNameCard card;
  std::memset(C.rows, 0, sizeof C.rows);
  // On a failed fetch the rows are already empty, while title, number and date keep their earlier
  // contents.
  if (kmhobiGetNCBData(index, &card) == 0) return;
  C.number = index;
  std::memcpy(C.date, card.date, sizeof C.date);
  std::snprintf(C.title, sizeof C.title, "名刺：%.12s", card.nickname);
  std::snprintf(C.rows[0], sizeof C.rows[0], "%.12s", card.nickname);
  const bool sexKnown = card.open[0] == 1 && (card.sex == 0 || card.sex == 1);
  std::snprintf(C.rows[1], sizeof C.rows[1], "%s", !sexKnown ? "？？" : card.sex == 0 ? "男性" : "女性");
  if (card.open[1] == 1)
    std::snprintf(C.rows[2], sizeof C.rows[2], "%04d.%02d.%02d", static_cast<int>(card.birthday[0]) % 10000,
                  static_cast<int>(card.birthday[1]) % 100, static_cast<int>(card.birthday[2]) % 100);
  else
    std::snprintf(C.rows[2], sizeof C.rows[2], "？.？.？");
  // Blood type has a second condition besides its flag, kmhobiGetBloodHatena() being 0. The range
  // test must come before the table is indexed.
  const bool bloodShown = card.open[2] == 1 && kmhobiGetBloodHatena() == 0 && card.blood >= 0 && card.blood < 4;
  std::snprintf(C.rows[3], sizeof C.rows[3], "%s", bloodShown ? kBlood[card.blood] : "？？？");
  const char* sign = card.open[3] == 1 ? kmwemGetHoroscopeName(card.horoscope) : nullptr;
  // Six bytes are three two-byte characters; a null name falls back to question marks.
  std::snprintf(C.rows[4], sizeof C.rows[4], "%.6s", sign != nullptr ? sign : "？？？");
  const bool zodiacShown = card.open[4] == 1 && card.zodiac >= 0 && card.zodiac < 12;
  std::snprintf(C.rows[5], sizeof C.rows[5], "%s", zodiacShown ? kZodiac[card.zodiac] : "？");
  if (card.open[5] == 1)
    std::snprintf(C.rows[6], sizeof C.rows[6], "%3.1f％", double(hobiCardAffinity(&card)));
  else
    std::snprintf(C.rows[6], sizeof C.rows[6], "？？？");
}

void ShowCard(bool on) {
  hobiShowFrame(&C.frame, on);
  comm::ShowAll(C.switchSprite, 6, on);
  comm::Show(C.switchCursor, on);
}

void DrawCard() {
  if (C.mode == HOBI_NCVIEW_RECEIVED) {
    kmhobiPrintfColor(&kWhite, "no.%03d", 144, 72, -9, static_cast<int>(C.number));
    kmhobiPrintfColor(&kWhite, "登録：%04d.%02d.%02d", 208, 72, -9, static_cast<int>(C.date[0]) % 10000,
                      static_cast<int>(C.date[1]) % 100, static_cast<int>(C.date[2]) % 100);
    hobiDrawTextColor(&kWhite, C.title, 144, 56, -9);
    hobiDrawTextColor(&kWhite, kLabels, 144, 104, -9);
    for (int32_t k = 0; k < 7; k++) hobiDrawTextColor(&kWhite, C.rows[k], kValueAt[k][0], kValueAt[k][1], -9);
    return;
  }
  // The nickname has no switch, so its row carries a fixed text, and switch k belongs to label k +
  // 1. Text y is 16 more than the y of its sprite: 112 here goes with the switch at 96.
  hobiDrawTextColor(&kWhite, "必ず公開", 256, 96, -9);
  hobiDrawTextColor(&kWhite, kLabels, 160, 96, -9);
  for (int32_t k = 0; k < 6; k++)
    hobiDrawTextColor(&kWhite, kmhobiGetNameCardOpen(k) == 1 ? "公開" : "非公開", 264, 112 + 16.0f * float(k), -8);
}

// The row stops at 0 and 5 without wrapping. Left and right both toggle, and the setting is
// written at once, so closing the view does not take a change back.
void OwnSwitches() {
  if (comm::Pressed(QUJ_PAD_UP)) C.switchRow = std::max(C.switchRow - 1, 0);
  if (comm::Pressed(QUJ_PAD_DOWN)) C.switchRow = std::min(C.switchRow + 1, 5);
  if (C.switchCursor >= 0) Gxo2DSetSpriteY(C.switchCursor, 96 + 16.0f * float(C.switchRow));
  if (comm::Pressed(QUJ_PAD_LEFT | QUJ_PAD_RIGHT)) {
    kmhobiSetNameCardOpen(C.switchRow, kmhobiGetNameCardOpen(C.switchRow) == 1 ? 0 : 1);
    SetSwitchLook(C.switchRow);
  }
}

void CardFrame() {
  switch (C.state) {
    case HOBI_NCVIEW_BUILT:
      ShowCard(true);
      C.state = HOBI_NCVIEW_SHOWN;
      break;
    case HOBI_NCVIEW_SHOWN:
      // A request is looked at only in this state, so a view closed right after its open is still
      // shown for one update.
      if (C.closeRequest) {
        ShowCard(false);
        hobiReleaseFrame(&C.frame);
        comm::SetAll(C.frame.sprite, 9, -1);
        comm::ReleaseAll(C.switchSprite, 6);
        comm::Release(C.switchCursor);
        C.state = HOBI_NCVIEW_CLOSING;
        break;
      }
      if (C.mode == HOBI_NCVIEW_OWN) OwnSwitches();
      DrawCard();
      break;
    case HOBI_NCVIEW_CLOSING:
      C.state = HOBI_NCVIEW_CLOSED;
      // The close stat reads 1 up to here, so a caller can wait for it to fall to 0 after asking
      // for the close.
      C.closeRequest = 0;
      break;
    default: break;
  }
}

}  // namespace

// ---- Module hooks

void hobiNCRuleWinLoad() {
  kmhobiClearNCBData();
  kmhobiClearBrowserCOU();
}

void hobiNCRuleWinInit() {
  // Zero would pass as a sprite or texture handle, so both kinds are set to -1 after the clearing;
  // ClearRuleSprites does not cover the textures.
  std::memset(&R, 0, sizeof R);
  ClearRuleSprites();
  comm::SetAll(R.tex, kRulePictures, -1);
  ClearList();
  ClearCard();
}

void hobiNCRuleWinTerm() {}

// The list runs before the card, so a card that the list opens is shown in the same update, and
// one that it closes is released in the same update.
void hobiNCRuleWinUpdate() {
  RuleFrame();
  ListFrame();
  CardFrame();
}

// ---- Terms of use

void kmhobiOpenRuleWin() {
  if (R.state != HOBI_RULE_CLOSED) return;
  // The texture names and files of the four rule pictures.
  static constexpr const char* kRuleTextures[kRulePictures][2] = {
      {"hobi_rule1", "disc0:/PSP_GAME/USRDIR/data/window/2d/rule1.gim"},
      {"hobi_rule2", "disc0:/PSP_GAME/USRDIR/data/window/2d/rule2.gim"},
      {"hobi_rule3", "disc0:/PSP_GAME/USRDIR/data/window/2d/rule3.gim"},
      {"hobi_rule4", "disc0:/PSP_GAME/USRDIR/data/window/2d/rule4.gim"},
  };
  for (int32_t k = 0; k < kRulePictures; k++)
    R.tex[k] = Gxo3DLoadTexture(kRuleTextures[k][0], kRuleTextures[k][1], GXO_MEM_SECTION, kTexSection);
  R.scroll = 0;
  // Disagree is preselected, so a caller reads agreement only after the player has pressed left.
  R.answer = HOBI_RULE_DISAGREE;
  R.closeRequest = 0;
  R.markerStep = R.markerTick = 0;
  ClearRuleSprites();
  const hobiBox box = {384, 240, 44, 16, -6};
  const hobiColor colour = {1, 1, 1, 0.8f};
  hobiCreateFrame(&R.frame, 3, hobiWinTexture[HOBI_TEX_WINDOWS], &box, &colour);
  // The strips start without a texture (-1); PlaceStrips below gives each its picture and slice.
  for (int32_t i = 0; i < kStrips; i++)
    R.strip[i] = comm::Sprite(60, 32 + 16.0f * float(i), 360, 16, 0, 0, 360, 16, -1, -5);
  R.answerSprite[0] = comm::Plain(144, 232, 80, 16, kWhite, -5);
  R.answerSprite[1] = comm::Plain(256, 232, 80, 16, kWhite, -5);
  R.marker = comm::Sprite(398, 224, 16, 16, kMarkerU, 16, kMarkerU + 16, 32, hobiWinTexture[HOBI_TEX_WINDOWS], -5);
  PlaceStrips();
  MarkAnswer();
  R.state = HOBI_RULE_BUILT;
}

void kmhobiCloseRuleWin() {
  if (R.state == HOBI_RULE_BUILT || R.state == HOBI_RULE_SHOWN) R.closeRequest = 1;
}
// Still 1 while the sprites wait to be freed, since a new open is refused until then.
int32_t kmhobiGetRuleWinStat() { return R.state > HOBI_RULE_CLOSED ? 1 : 0; }
// The answer outlives the window and is reset by the next open.
int32_t kmhobiGetRuleWinSelect() { return R.answer; }

// ---- Name-card lists

namespace {

// Opens the one list window on its kind; false while it is not closed.
bool OpenList(hobiNCListKind kind, int32_t count, const hobiBox& box, int32_t rows, float rowsTop, const char* title) {
  if (L.state != HOBI_NCLIST_CLOSED) return false;
  // Kind and count go in after the clearing and before BuildList, which decides on the bar and the
  // cursor by them.
  ClearList();
  L.kind = kind;
  L.count = count;
  BuildList(box, rows, rowsTop);
  L.state = HOBI_NCLIST_OPENING;
  std::snprintf(L.title, sizeof L.title, "%s", title);
  return true;
}

}  // namespace

void kmhobiOpenFriendListWin() {
  // The rows are filled only if this open succeeded, so a refused one cannot overwrite the list on
  // show.
  if (OpenList(HOBI_NCLIST_FRIENDS, kmhobiGetNCBNum(), hobiBox{320, 184, 80, 32, -20}, kHobiNCListRows, 72,
               "友達リスト"))
    FillFriendRows();
}

void kmhobiOpenMemberListWin() {
  if (OpenList(HOBI_NCLIST_MEMBERS, kmbixLanGetMemberNum(), hobiBox{336, 152, 72, 56, -20}, kMemberRows, 96,
               "参加者リスト"))
    FillMemberRows();
}

int32_t kmhobiCloseFriendListWin() {
  // Only the open state acts on the request. A list that is still opening, or that has a card on
  // show, keeps it pending until it is open again.
  if (L.state != HOBI_NCLIST_CLOSED) L.closeRequest = 1;
  return 1;
}
int32_t kmhobiCloseMemberListWin() { return kmhobiCloseFriendListWin(); }

int32_t kmhobiGetFriendListWinStat() {
  // Stays -1 from the choice until the list comes back from the card, and takes precedence over
  // the plain 1 of a list in use.
  if (L.chosen) return -1;
  return L.state != HOBI_NCLIST_CLOSED || L.closeRequest ? 1 : 0;
}
int32_t kmhobiGetFriendListWinSelect() { return hobiGetGWinC_Cursor(&L.frame) + L.top; }
int32_t kmhobiGetFriendListWinNum() { return L.count; }
void kmhobiSetFriendListWinCursor(int32_t row) {
  // Limited to the visible rows, not to the number of entries.
  hobiSetGWinC_Cursor(&L.frame, std::clamp(row, 0, kHobiNCListRows - 1));
}
int32_t kmhobiGetFriendListWinCursor() { return hobiGetGWinC_Cursor(&L.frame); }
int32_t kmhobiGetMemberListWinStat() { return kmhobiGetFriendListWinStat(); }
int32_t kmhobiGetMemberListWinSelect() { return kmhobiGetFriendListWinSelect(); }
void kmhobiSetMemberListWinCursor(int32_t row) { kmhobiSetFriendListWinCursor(row); }
// With a count of 0 the friend list draws no rows and refuses a choice, but its frame stays up.
void kmhobiResetNCListWinNum() { L.count = 0; }

// ---- Name card view

void kmhobiOpenNameCardWin(int32_t mode, int32_t index) {
  // ClearCard drops the handles without releasing them, so an earlier view must have closed before
  // this is called.
  ClearCard();
  C.mode = mode == HOBI_NCVIEW_OWN ? HOBI_NCVIEW_OWN : HOBI_NCVIEW_RECEIVED;
  const hobiBox box = {224, 192, 128, 32, -10};
  const hobiColor colour = {0.25f, 0.35f, 0.6f, 0.9f};
  hobiCreateFrame(&C.frame, 1, hobiWinTexture[HOBI_TEX_WINDOWS], &box, &colour);
  if (C.mode == HOBI_NCVIEW_RECEIVED) {
    FillCard(index);
  } else {
    for (int32_t k = 0; k < 6; k++) {
      C.switchSprite[k] = comm::Plain(256, 96 + 16.0f * float(k), 64, 16, kWhite, -9);
      SetSwitchLook(k);
    }
    const hobiColor light = {1.0f, 0.85f, 0.3f, 0.6f};
    C.switchCursor = comm::Plain(152, 96, 176, 16, light, -8);
  }
  C.state = HOBI_NCVIEW_BUILT;
}

int32_t kmhobiCloseNameCardWin() {
  if (!C.closeRequest) C.closeRequest = 1;
  return 1;
}
int32_t kmhobiGetNameCardWinCloseStat() { return C.closeRequest ? 1 : 0; }
void kmhobiOpenOwnNameCardWin() { kmhobiOpenNameCardWin(HOBI_NCVIEW_OWN, 0); }
void kmhobiCloseOwnNameCardWin() { kmhobiCloseNameCardWin(); }

// Gathers the player's scores, answers and values in a scratch card and hands them over before
// kmhobiUpdateNameCard, whose result is returned. Each copy takes the size of the card's array, so
// the source arrays must be at least as long.
const hobiNameCard* kmhobiMakeOwnNameCard() {
  voraAffinityData own = {};
  kmvoraMakeAffinityData(&own);
  hobiNameCard psy = {};
  std::memcpy(psy.psyScore, own.psyScore, sizeof psy.psyScore);
  std::memcpy(psy.answer, own.answer, sizeof psy.answer);
  std::memcpy(psy.value, own.value, sizeof psy.value);
  kmhobiSetNameCardPsy(&psy);
  return kmhobiUpdateNameCard();
}

// ---- Views

hobiRuleView hobiRuleGetView() {
  hobiRuleView v = {};
  v.state = R.state;
  v.scroll = R.scroll;
  v.answer = R.answer;
  v.closeRequest = R.closeRequest;
  // Without a marker sprite the display flag is not asked for, and the view reports 0.
  v.markerShown = R.marker >= 0 ? Gxo2DGetSpriteDisp(R.marker) : 0;
  std::memcpy(v.stripSprite, R.strip, sizeof v.stripSprite);
  return v;
}

hobiNCListView hobiNCGetListView() {
  hobiNCListView v = {};
  v.state = L.state;
  v.kind = L.kind;
  v.chosen = L.chosen;
  v.closeRequest = L.closeRequest;
  v.count = L.count;
  v.top = L.top;
  v.viewed = L.viewed;
  // Asked from the frame at the time of the call, because L itself keeps no cursor row.
  v.cursorRow = hobiGetGWinC_Cursor(&L.frame);
  // The copies go by the view's array sizes, which must not exceed those of the window's own
  // arrays.
  std::memcpy(v.title, L.title, sizeof v.title);
  std::memcpy(v.name, L.name, sizeof v.name);
  std::memcpy(v.second, L.second, sizeof v.second);
  std::memcpy(v.compat, L.compat, sizeof v.compat);
  return v;
}

hobiNCCardView hobiNCGetCardView() {
  hobiNCCardView v = {};
  v.state = C.state;
  v.mode = C.mode;
  v.closeRequest = C.closeRequest;
  v.index = C.number;
  v.switchRow = C.switchRow;
  std::memcpy(v.title, C.title, sizeof v.title);
  std::memcpy(v.rows, C.rows, sizeof v.rows);
  // Taken from the player's current settings in both modes, even while a received card is shown.
  for (int32_t k = 0; k < 6; k++) v.switchOn[k] = kmhobiGetNameCardOpen(k);
  return v;
}
