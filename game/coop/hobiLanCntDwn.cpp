// The co-op time-left count-down.
#include "game/coop/hobiLanCntDwn.h"

#include "game/hobi/hobi2D.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/kmGameImport.h"
#include "gxo/kmMain.h"
#include "platform/PlatformLog.h"

namespace {

// Fade, menu, message window, event, mini-game and busy: the count-down waits until none is set.
constexpr uint32_t kHideBits =
    KM_STATUS_FADE | KM_STATUS_MENU | KM_STATUS_MSGWIN | KM_STATUS_EVENT | KM_STATUS_MINIGAME | KM_STATUS_LANBUSY;

// Counts co-op play time down on the game clock and shows it with thirteen sprites, all from this
// one record. Starting fills it and builds the sprites; from then on the per-frame update steps
// the count, builds the sprites anew after a map change and drops everything when the co-op status
// bit goes. The count runs in two modes: whole minutes, where seconds gathers upwards to 60, then
// the last minute, where seconds falls to 0. Drawing only picks digit cells and visibility from
// those values, so the count goes on while the sprites are hidden.
hobiLanCntDwn gCount{};

void Clear() {
  // A zeroed record is not yet an empty one: sprite handle 0 passes the >= 0 tests below, so the
  // handles are set to -1. Sprites still held are not given back here, which is why ReleaseAll has
  // to run first.
  gCount = hobiLanCntDwn{};
  for (int32_t& s : gCount.sprite) s = -1;
}

void Disp(int32_t i, uint8_t on) {
  if (gCount.sprite[i] >= 0) Gxo2DSetSpriteDisp(gCount.sprite[i], on);
}

// Digit d of the first set (the minutes) or the second (the last seconds), 32 x 32 texels.
void SetDigit(int32_t i, int32_t d, int32_t set) {
  if (gCount.sprite[i] < 0) return;
  // Five digits lie in a row and each set has two rows. Digit 7 of the first set gives u = 32 * 2
  // = 64 and v = 145.
  const float u = 32.0f * (float)(d % 5);
  const float v = set == 0 ? (d < 5 ? 112.0f : 145.0f) : (d < 5 ? 176.0f : 208.0f);
  Gxo2DSetSpriteUV(gCount.sprite[i], u, v, u + 32.0f, v + 32.0f);
}

void ReleaseAll() {
  for (int32_t& s : gCount.sprite) {
    if (s < 0) continue;
    Gxo2DSetSpriteDisp(s, 0);
    Gxo2DClearSprite(s);
    // The -1 makes a second pass, and any later Disp or SetDigit, skip this sprite.
    s = -1;
  }
}

int32_t ClockSecond() { return kmwemGetGameTime()->second; }

// Seconds from the last seen second to s on a clock that wraps every minute.
int32_t Elapsed(int32_t s) { return s - gCount.lastSecond + (s < gCount.lastSecond ? 60 : 0); }

void Redraw() { hobiDrawLANCntDwn(gCount.mode, gCount.minutes, gCount.seconds); }

// Traces the minutes left with the game clock's time, so that a run shows the count on that clock.
void TraceMinutes() {
  const wemGameTime* t = kmwemGetGameTime();
  PlatformTrace("coop time left %d minutes at %02d:%02d:%02d\n", int(gCount.minutes), int(t->hour), int(t->minute),
                int(t->second));
}

void Tick() {
  // A nonzero fixed freezes the count; lastSecond then stays as it was too.
  if (gCount.fixed) return;
  const int32_t s = ClockSecond();
  if (gCount.mode == HOBI_LAN_CNTDWN_MINUTES) {
    // A count started at 1 minute or less comes here on its first step and gets a full 60 seconds
    // from now. Counts from 2 up enter the last minute further down instead.
    if (gCount.minutes < 2) {
      gCount.mode = HOBI_LAN_CNTDWN_LAST_MINUTE;
      gCount.seconds = 60;
      gCount.lastSecond = s;
    } else if (s != gCount.lastSecond) {
      // A frame can skip clock seconds, so the difference is added and not 1: from 58 to 3 it is 3
      // - 58 + 60 = 5.
      gCount.seconds += Elapsed(s);
      gCount.lastSecond = s;
      if (gCount.seconds >= 60) {
        gCount.minutes--;
        // The mode is still minutes here, so going from 2 to 1 draws a plain 1. The last minute
        // shows the same 1 while more than 10 seconds are left, so the change of mode is not
        // visible.
        Redraw();
        TraceMinutes();
        if (gCount.minutes == 1) {
          // Seconds gathered beyond the full minute come off the last one: 60 gathered leave 60,
          // 63 gathered leave 57.
          gCount.seconds = 120 - gCount.seconds;
          if (gCount.seconds < 0) gCount.seconds = 0;
          gCount.minutes = 60;
          gCount.mode = HOBI_LAN_CNTDWN_LAST_MINUTE;
        } else {
          gCount.seconds = 0;
        }
      }
    }
  } else if (s != gCount.lastSecond) {
    gCount.seconds -= Elapsed(s);
    // A step longer than what is left ends at 0: 2 seconds left and 5 elapsed would otherwise give
    // -3.
    if (gCount.seconds < 0) gCount.seconds = 0;
    Redraw();
    gCount.lastSecond = s;
  }
}

}  // namespace

const hobiLanCntDwn* hobiGetLANCntDwn() { return &gCount; }

void hobiClearLANCntDwn() { Clear(); }

void hobiCreateLANCntDwn() {
  // The texture handles are read at each build, so the window and counter textures must be loaded
  // by then.
  const int32_t windows = hobiWinTexture[HOBI_TEX_WINDOWS], counter = hobiWinTexture[HOBI_TEX_COUNTER];
  const float frameColour[4] = {1.0f, 1.0f, 1.0f, 0.8f}, white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const float colX[3] = {368.0f, 384.0f, 432.0f}, colW[3] = {16.0f, 48.0f, 16.0f};
  const float rowY[3] = {24.0f, 40.0f, 72.0f}, rowH[3] = {16.0f, 32.0f, 16.0f};
  // Texel cells of the nine pieces, row by row; a right-hand piece is mirrored (u swapped), a lower
  // one flipped (v swapped).
  // clang-format off
  const float uv[9][4] = {
      {96, 0, 112, 16},    {112, 0, 128, 16}, {112, 0, 96, 16},
      {192, 176, 208, 192}, {128, 0, 144, 16}, {208, 176, 192, 192},
      {96, 16, 112, 0},    {112, 16, 128, 0}, {112, 16, 96, 0}};
  // clang-format on
  for (int32_t r = 0; r < 3; r++)
    for (int32_t c = 0; c < 3; c++) {
      // The pieces join without a gap: the columns run 368-384-432-448 and the rows 24-40-72-88.
      // Only the middle ones are stretched over more pixels than their cells have texels.
      const float pos[2] = {colX[c], rowY[r]}, size[2] = {colW[c], rowH[r]};
      gCount.sprite[r * 3 + c] = hobiNewSprite(pos, size, uv[r * 3 + c], frameColour, windows, -5.0f);
    }
  struct Piece {
    float x, y, w, h;
    float uv[4];
  };
  // In the order of the sprite indices from HOBI_LAN_CNTDWN_TITLE on: title, minute mark, tens,
  // ones. Both digits start on the cell of digit 0 in the first set, so a build needs a drawing
  // after it to show the count.
  const Piece pieces[4] = {{376, 32, 32, 16, {0, 240, 32, 256}},
                           {424, 32, 16, 16, {32, 240, 48, 256}},
                           {376, 48, 32, 32, {0, 112, 32, 144}},
                           {408, 48, 32, 32, {0, 112, 32, 144}}};
  for (int32_t i = 0; i < 4; i++) {
    const float pos[2] = {pieces[i].x, pieces[i].y}, size[2] = {pieces[i].w, pieces[i].h};
    gCount.sprite[HOBI_LAN_CNTDWN_TITLE + i] = hobiNewSprite(pos, size, pieces[i].uv, white, counter, -4.0f);
  }
}

int32_t hobiDrawLANCntDwn(int32_t mode, int32_t value, int32_t seconds) {
  if (mode == HOBI_LAN_CNTDWN_MINUTES) {
    if (value < 0) value = 0;
    if (value > 99) value = 99;
    Disp(HOBI_LAN_CNTDWN_TENS, 0);
    // No leading zero: 7 shows only the ones digit, 37 shows 3 and 7. The tens were hidden just
    // before, so a fall from 10 to 9 clears them.
    if (value / 10 > 0) {
      SetDigit(HOBI_LAN_CNTDWN_TENS, value / 10, 0);
      Disp(HOBI_LAN_CNTDWN_TENS, 1);
    }
    SetDigit(HOBI_LAN_CNTDWN_ONES, value % 10, 0);
    Disp(HOBI_LAN_CNTDWN_ONES, 1);
  } else {
    if (seconds > 60) seconds = 60;
    if (seconds < 0) seconds = 0;
    // From 60 down to 11 seconds the display stays at 1 with the minute mark. The digits of the
    // second set begin at 10.
    if (seconds > 10) {
      Disp(HOBI_LAN_CNTDWN_MINUTE, 1);
      Disp(HOBI_LAN_CNTDWN_TENS, 0);
      SetDigit(HOBI_LAN_CNTDWN_ONES, 1, 0);
      Disp(HOBI_LAN_CNTDWN_ONES, 1);
    } else if (seconds == 10) {
      Disp(HOBI_LAN_CNTDWN_MINUTE, 0);
      SetDigit(HOBI_LAN_CNTDWN_TENS, 1, 1);
      Disp(HOBI_LAN_CNTDWN_TENS, 1);
      SetDigit(HOBI_LAN_CNTDWN_ONES, 0, 1);
      Disp(HOBI_LAN_CNTDWN_ONES, 1);
    } else {
      Disp(HOBI_LAN_CNTDWN_MINUTE, 0);
      Disp(HOBI_LAN_CNTDWN_TENS, 0);
      SetDigit(HOBI_LAN_CNTDWN_ONES, seconds, 1);
      Disp(HOBI_LAN_CNTDWN_ONES, 1);
    }
  }
  // The branches above switch sprites on whatever the shown state, so a hidden count-down has them
  // switched off again. The digit cells have been set all the same and are right when it is next
  // shown.
  if (!gCount.shown) {
    Disp(HOBI_LAN_CNTDWN_MINUTE, 0);
    Disp(HOBI_LAN_CNTDWN_TENS, 0);
    Disp(HOBI_LAN_CNTDWN_ONES, 0);
  }
  // Only minutes mode clamps this value; in the last minute it comes back as it was given.
  return value;
}

void kmhobiStartLANCntDwn(int32_t minutes) {
  // A start during a running count is ignored, so the time cannot be extended this way.
  if (gCount.active) return;
  Clear();
  hobiCreateLANCntDwn();
  for (int32_t i = 0; i < HOBI_LAN_CNTDWN_SPRITES; i++) Disp(i, 1);
  // Counting begins at the current second. Left at 0, the first step would add the clock's whole
  // second value.
  gCount.lastSecond = ClockSecond();
  // Must be set before the drawing, which would otherwise hide the digits again.
  gCount.shown = 1;
  // The clamped value is kept, so a start with 120 minutes counts from 99. The -1 for the seconds
  // is not used in this mode.
  gCount.minutes = hobiDrawLANCntDwn(HOBI_LAN_CNTDWN_MINUTES, minutes, -1);
  gCount.map = kmwemGetPlayerMapID();
  gCount.day = kmwemGetGameTime()->day;
  gCount.active = 1;
  TraceMinutes();
}

void kmhobiStopLANCntDwn() {
  if (!gCount.active) return;
  // The handles are needed to free the sprites, and Clear overwrites them.
  ReleaseAll();
  Clear();
}

void kmhobiShowLANCntDwn(int32_t flag) {
  for (int32_t i = 0; i < HOBI_LAN_CNTDWN_SPRITES; i++) Disp(i, flag ? 1 : 0);
  // All sprites were just switched on, so those the current value does not use go off again, by
  // the same limits as in the drawing. At exactly 10 seconds both digits stay and only the minute
  // mark goes.
  if (flag) {
    if (gCount.mode == HOBI_LAN_CNTDWN_MINUTES) {
      if (gCount.minutes <= 9) Disp(HOBI_LAN_CNTDWN_TENS, 0);
    } else if (gCount.seconds <= 10) {
      Disp(HOBI_LAN_CNTDWN_MINUTE, 0);
      if (gCount.seconds < 10) Disp(HOBI_LAN_CNTDWN_TENS, 0);
    } else {
      Disp(HOBI_LAN_CNTDWN_TENS, 0);
    }
  }
  gCount.shown = flag ? 1 : 0;
}

int32_t kmhobiIsLANCntDwnShown() { return gCount.shown; }

int32_t kmhobiGetLANCntDwnLeft() {
  // The last minute is judged by its seconds, because Tick no longer counts the minutes down in
  // that mode. A cleared record also gives 0.
  return gCount.mode == HOBI_LAN_CNTDWN_LAST_MINUTE && gCount.seconds <= 0 ? 0 : gCount.minutes;
}

int32_t kmhobiIsLANCntDwnActive() { return gCount.active; }

int32_t hobiUpdateLANCntDwn() {
  if (!gCount.active) return 0;
  // Leaving co-op play ends the count without a stop call.
  if (!(kmStatusFlags & KM_STATUS_LAN)) {
    ReleaseAll();
    Clear();
    return 0;
  }
  // A hidden count-down comes back by itself once the field runs with none of these bits set, so
  // hiding it lasts only as long as one of those conditions.
  if (GxoGetMode() == KM_MODE_FIELD && !(kmStatusFlags & kHideBits) && !gCount.shown) kmhobiShowLANCntDwn(1);
  const int32_t map = kmwemGetPlayerMapID();
  if (map != gCount.map) {
    // A field change gave the sprites back with the rest of the 2D layer.
    GxoPrintf("--------------------\n");
    GxoPrintf("LANCntDwn recreate\n");
    GxoPrintf("--------------------\n");
    // These sprites no longer exist, so their handles are dropped without a clear call, which
    // could touch a sprite that is not ours.
    for (int32_t& s : gCount.sprite) s = -1;
    hobiCreateLANCntDwn();
    gCount.shown = 1;
    kmhobiShowLANCntDwn(1);
    Tick();
    // The new digit sprites still show 0, and Tick draws only when the clock second has changed.
    Redraw();
    gCount.map = map;
    gCount.day = kmwemGetGameTime()->day;
  }
  // After a rebuild this second step finds lastSecond already current and counts nothing twice
  // within the same second.
  Tick();
  return 0;
}
