// The field information display (see hobiFieldInfo.h).
#include "game/hobi/hobiFieldInfo.h"

#include <cstring>

#include "game/field/qujMap.h"
#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobi2DInternal.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/kmMain.h"

using namespace hobi2d;

namespace {

// Two bars are built once by the init hook; after that the update hook only shows, hides and
// prints them. Each update works from the status flags and the pad: an event takes both bars down,
// a fade holds back the right bar's return, and the left bar follows a count of idle frames. The
// shown flags in this record decide which text is printed, and the kmhobi calls change the same
// flags between updates. Init must run first, since the sprites come from it.
hobiFieldInfoState st;

constexpr float kCapL[4] = {232, 80, 240, 104};
constexpr float kMiddle[4] = {240, 80, 248, 104};
constexpr float kCapR[4] = {248, 80, 256, 104};
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 0.8f};
constexpr float kDepth = -17.0f;
constexpr float kTextDepth = -16.0f;
constexpr float kTextY = 20.0f;

// Buttons that count as a press: select, start, the four directions, L, R, circle, cross, square.
constexpr uint32_t kPressButtons = QUJ_PAD_SELECT | QUJ_PAD_START | QUJ_PAD_DIRECTIONS | QUJ_PAD_L | QUJ_PAD_R |
                                   QUJ_PAD_CIRCLE | QUJ_PAD_CROSS | QUJ_PAD_SQUARE;

// The middle piece is one 8 wide cell stretched to middleWidth, so a bar is middleWidth + 16 wide:
// 296 gives 312.
void BuildBar(int32_t* ids, float x, float middleWidth) {
  const int32_t tex = hobiWinTexture[HOBI_TEX_WINDOWS];
  ids[0] = Sprite(x, 0, 8, 24, kCapL[0], kCapL[1], kCapL[2], kCapL[3], kWhite, tex, kDepth);
  ids[1] = Sprite(x + 8, 0, middleWidth, 24, kMiddle[0], kMiddle[1], kMiddle[2], kMiddle[3], kWhite, tex, kDepth);
  ids[2] = Sprite(x + 8 + middleWidth, 0, 8, 24, kCapR[0], kCapR[1], kCapR[2], kCapR[3], kWhite, tex, kDepth);
}

void ShowBar(const int32_t* ids, bool on) {
  for (int i = 0; i < 3; i++) Show(ids[i], on);
}

int32_t NonNegative(int32_t v) { return v < 0 ? 0 : v; }

void DrawLeft() {
  const char* name = qujGetMapName(kmwemGetPlayerMapID());
  if (name == nullptr) name = "";
  hobiPrintf("%s", 8.0f, kTextY, kTextDepth, name);
  // Takes two bytes and a width of 16 per character: a name of 8 bytes puts the cell text at 8 + 4
  // * 16 = 72.
  const float cellX = 8.0f + static_cast<float>(std::strlen(name) / 2) * 16.0f;
  hobiPrintf("　%02d－%02d", cellX, kTextY, kTextDepth, static_cast<int>(NonNegative(kmwemGetPlayerGridX())),
             static_cast<int>(NonNegative(kmwemGetPlayerGridZ())));
  hobiPrintf("ＨＰ:%03d/%03d", 208.0f, kTextY, kTextDepth, static_cast<int>(kmwemGetPlayerHP()),
             static_cast<int>(kmwemGetPlayerMaxHP()));
}

void DrawRight() {
  static const char* const kWeek[7] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
  const wemGameTime* t = kmwemGetGameTime();
  hobiPrintf("%02d月%02d日", 320.0f, kTextY, kTextDepth, static_cast<int>(t->month), static_cast<int>(t->day));
  // A weekday outside 0 to 6 prints empty brackets instead of reading past the table.
  hobiPrintf("[%s]", 384.0f, kTextY, kTextDepth, t->week >= 0 && t->week < 7 ? kWeek[t->week] : "");
  hobiPrintf("%02d:%02d", 432.0f, kTextY, kTextDepth, static_cast<int>(t->hour), static_cast<int>(t->minute));
}

}  // namespace

const hobiFieldInfoState* hobiGetFieldInfoState() { return &st; }

void hobiFieldInfoInit() {
  st = hobiFieldInfoState{};
  st.enabled = 1;
  st.eventHidden = 0;
  st.leftPos[2] = st.rightPos[2] = kDepth;
  st.rightPos[0] = 312.0f;
  BuildBar(st.leftSprite, 0.0f, 296.0f);
  BuildBar(st.rightSprite, 312.0f, 152.0f);
}

void hobiFieldInfoTerm() {
  ShowBar(st.leftSprite, false);
  ShowBar(st.rightSprite, false);
  for (int i = 0; i < 3; i++) {
    Release(st.leftSprite[i]);
    Release(st.rightSprite[i]);
  }
}

void hobiFieldInfoUpdate() {
  const int32_t map = kmwemGetPlayerMapID();
  // On these two maps nothing is touched: bars, flags and the idle count keep their last values.
  if (map == 3 || map == 5) return;
  if (!st.enabled) {
    ShowBar(st.leftSprite, false);
    ShowBar(st.rightSprite, false);
    return;
  }
  if (kmStatusFlags & KM_STATUS_EVENT) {
    // Hides once per event; clearing the flags makes the right bar return and the idle wait start
    // afresh afterwards.
    if (!st.eventHidden) {
      ShowBar(st.leftSprite, false);
      ShowBar(st.rightSprite, false);
      st.eventHidden = 1;
      st.idleCount = 0;
      st.leftShown = 0;
      st.rightShown = 0;
    }
    return;
  }
  st.eventHidden = 0;
  const bool pressed = (qujPadState.pressed[0] & kPressButtons) != 0;
  const bool busy = (kmStatusFlags & (KM_STATUS_FADE | KM_STATUS_MSGWIN | KM_STATUS_MINIGAME)) != 0;
  if (!(kmStatusFlags & KM_STATUS_FADE) && st.rightShown == 0) {
    ShowBar(st.rightSprite, true);
    st.rightShown = 1;
  }
  if (st.rightShown) {
    // Shown again each frame because the disabled branch hides the sprites but leaves rightShown
    // set.
    ShowBar(st.rightSprite, true);
    DrawRight();
  }
  // An open menu freezes the idle count and leaves the left bar as it is.
  if (!(kmStatusFlags & KM_STATUS_MENU)) {
    if (!pressed && !busy) {
      // Reached on the 16th idle frame in a row; the count then rests at 16, so this step runs
      // once.
      if (st.idleCount == 15) {
        ShowBar(st.leftSprite, true);
        st.leftShown = 1;
      }
      if (st.idleCount < 16) st.idleCount++;
    } else {
      if (st.idleCount >= 15) {
        ShowBar(st.leftSprite, false);
        st.leftShown = 0;
      }
      st.idleCount = 0;
    }
  }
  if (st.leftShown) {
    ShowBar(st.leftSprite, true);
    DrawLeft();
  }
}

void kmhobiSetFieldInfoEnable(uint8_t on) {
  st.enabled = on;
  st.idleCount = 0;
}

void kmhobiShowFieldInfo() {
  ShowBar(st.leftSprite, true);
  st.leftShown = 1;
}

void kmhobiHideFieldInfo() {
  ShowBar(st.leftSprite, false);
  st.leftShown = 0;
  st.idleCount = 0;
}

int32_t kmhobiIsFieldInfoShown() { return st.leftShown == 1 ? 1 : 0; }
