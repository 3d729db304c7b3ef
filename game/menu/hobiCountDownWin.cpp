// The quiz count-down window.
#include "game/menu/hobiCountDownWin.h"

#include "game/coop/hobiLanCntDwn.h"
#include "game/hobi/hobi2D.h"
#include "gxo/gxo2d/Gxo2D.h"

namespace {

// Counts a quiz's seconds down in a small framed window. Opening creates the sprites and sets the
// numbers, and from then on the update hook, run once a frame, does the showing, the counting and
// the release of the sprites. The open, close and pause calls only leave requests in gCount, which
// the next update acts on. A window being closed passes through one further state, so it can be
// opened again only after two updates.
enum State : int32_t { kClosed = 0, kOpening = 1, kCounting = 2, kClosing = 3 };

struct CountDown {
  hobiFrame frame;
  int32_t digit;  // sprite, -1 none
  int32_t start;  // seconds at the open, 0-10
  int32_t left;   // seconds left, -1 when not counting
  int32_t tick;   // frame within the current second, 0-29
  uint8_t paused;
  int32_t state;
  int32_t closeRequest;
};

CountDown gCount{};
// Filled at each open from a picture of five numbers per row, 48 x 32 each: 7 lies in column 2,
// row 1, so at (96, 32).
float gDigitUV[11][4];  // entry k shows the number k

void ShowDigit(int32_t k) {
  if (gCount.digit < 0) return;
  if (k < 0) k = 0;
  if (k > 10) k = 10;
  Gxo2DSetSpriteUV(gCount.digit, gDigitUV[k][0], gDigitUV[k][1], gDigitUV[k][2], gDigitUV[k][3]);
}

void Clear() {
  // Zero could be a real sprite handle, so the handles are set to -1 after the wipe. Nothing is
  // released here.
  gCount = CountDown{};
  gCount.digit = -1;
  gCount.left = -1;
  for (int32_t& s : gCount.frame.sprite) s = -1;
}

}  // namespace

void hobiCountDownWinLoad() {
  Clear();
  hobiClearLANCntDwn();
}

void hobiCountDownWinInit() { Clear(); }

void hobiCountDownWinTerm() {}

void kmhobiOpenCountDown(int32_t seconds) {
  if (gCount.state != kClosed) return;
  Clear();
  for (int32_t k = 0; k <= 10; k++) {
    const float u = 48.0f * float(k % 5), v = 32.0f * float(k / 5);
    gDigitUV[k][0] = u;
    gDigitUV[k][1] = v;
    gDigitUV[k][2] = u + 48.0f;
    gDigitUV[k][3] = v + 32.0f;
  }
  const hobiBox box{64.0f, 48.0f, 32.0f, 32.0f, -7.0f};
  const hobiColor colour{1.0f, 1.0f, 1.0f, 0.8f};
  hobiCreateFrame(&gCount.frame, 0, hobiWinTexture[HOBI_TEX_WINDOWS], &box, &colour);
  const float pos[2] = {40.0f, 40.0f}, size[2] = {48.0f, 32.0f}, white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  gCount.digit = hobiNewSprite(pos, size, gDigitUV[0], white, hobiWinTexture[HOBI_TEX_COUNTER], -6.0f);
  gCount.left = -1;
  if (seconds < 0) seconds = 0;
  if (seconds > 10) seconds = 10;
  ShowDigit(seconds);
  // The start value is kept as the upper limit for what the getter reports.
  gCount.start = gCount.left = seconds;
  gCount.paused = 0;
  gCount.tick = 0;
  gCount.state = kOpening;
}

void kmhobiCloseCountDown() {
  // The flag is only noted; a request made before the first update still lets that update show the
  // window and then release it.
  if (gCount.state == kOpening || gCount.state == kCounting) gCount.closeRequest = 1;
}

int32_t kmhobiGetCountDownLeft() {
  int32_t left = gCount.left;
  if (left > gCount.start) left = gCount.start;
  return left < 0 ? 0 : left;
}

float kmhobiGetCountDownTime() {
  if (gCount.left - 1 < 0) return 0.0f;
  // With 5 shown and tick 15, 15 frames remain: t is 50 and the result 4.50. The cast cuts to
  // whole hundredths.
  const int32_t t = int32_t(float(30 - gCount.tick) * 0.033333335f * 100.0f);
  return float(gCount.left - 1) + float(t) * 0.01f;
}

void kmhobiPauseCountDown() { gCount.paused = 1; }

int32_t kmhobiIsCountDownOpen() { return gCount.state > kClosed ? 1 : 0; }

void hobiCountDownWinUpdate() {
  switch (gCount.state) {
    case kOpening:
      hobiShowFrame(&gCount.frame, 1);
      if (gCount.digit >= 0) Gxo2DSetSpriteDisp(gCount.digit, 1);
      gCount.state = kCounting;
      // Showing and the first counted frame happen in the same update.
      [[fallthrough]];
    case kCounting:
      if (gCount.closeRequest) {
        hobiShowFrame(&gCount.frame, 0);
        hobiReleaseFrame(&gCount.frame);
        if (gCount.digit >= 0) Gxo2DClearSprite(gCount.digit);
        gCount.digit = -1;
        gCount.state = kClosing;
        gCount.left = -1;
        gCount.tick = 0;
      } else if (!gCount.paused && gCount.left >= 0) {
        // After 0 has stood for 30 frames left becomes -1, which ends the counting; the digit
        // stays at 0.
        if (++gCount.tick >= 30) {
          gCount.left--;
          ShowDigit(gCount.left < 0 ? 0 : gCount.left);
          gCount.tick = 0;
        }
      }
      break;
    case kClosing:
      gCount.closeRequest = 0;
      gCount.state = kClosed;
      break;
    default: break;
  }
  // The co-op count-down rides on this module's frame.
  hobiUpdateLANCntDwn();
}
