// The send-message window.
#include "game/menu/hobiSendMessage.h"

#include <cstdio>
#include <cstring>

#include "game/hobi/hobi2D.h"
#include "game/state/wemDayRules.h"
#include "gxo/gxo2d/Gxo2D.h"

namespace {

// Builds a two-page panel from sprites, zooms it open, prints a title and a wrapped message on it,
// and zooms it shut again. Opening fills the single record gWin with the sprites, their resting
// rectangles and a copy of the message. The per-frame update then walks the states in order, and a
// close call merely leaves a request that the shown state picks up. The text is printed anew on
// every shown frame, while the sprites stay until the closing zoom has ended.
enum State : int32_t { kClosed = 0, kOpening = 1, kShown = 2, kClosing = 3, kFinishing = 4 };
constexpr int32_t kZoomed = 28;  // 21 panel pieces and 7 ruled lines; the close label follows

struct Window {
  int32_t state, closeRequest;
  uint8_t zoomSound;
  int32_t step;
  int32_t sprite[kZoomed + 1];
  // Resting rectangles read back after building. The close label has none, because it is switched
  // on and off instead of zoomed.
  float w[kZoomed], h[kZoomed], x[kZoomed], y[kZoomed];
  char message[256];
};
Window gWin;

int32_t Sprite(float x, float y, float w, float h, float u0, float v0, float u1, float v1, const float* colour,
               int32_t tex, float depth) {
  const float pos[2] = {x, y}, size[2] = {w, h}, uv[4] = {u0, v0, u1, v1};
  return hobiNewSprite(pos, size, uv, colour, tex, depth);
}

void Build() {
  const float paper[4] = {1, 1, 1, 0.8f}, rule[4] = {140 / 255.0f, 132 / 255.0f, 90 / 255.0f, 1};
  const float white[4] = {1, 1, 1, 1};
  const int32_t ftwin = hobiWinTexture[HOBI_TEX_FTWIN], windows = hobiWinTexture[HOBI_TEX_WINDOWS];
  // Each page: top (32), seven rows (24), the strip under them (8) and the bottom (24), from y 24.
  struct Strip {
    float y, h, vLeft, vRight;
  } strips[10];
  // The strips join without gaps: 24 + 32 = 56, 56 + 7 x 24 = 224, 224 + 8 = 232, 232 + 24 = 256.
  // That makes each page 232 high, like the middle piece.
  strips[0] = {24, 32, 0, 32};
  for (int32_t i = 0; i < 7; i++) strips[1 + i] = {56 + 24.0f * float(i), 24, 64, 88};
  strips[8] = {224, 8, 160, 168};
  strips[9] = {232, 24, 112, 136};
  int32_t n = 0;
  for (const Strip& s : strips)
    gWin.sprite[n++] = Sprite(32, s.y, 184, s.h, 0, s.vLeft, 184, s.vLeft + s.h, paper, ftwin, -5);
  for (const Strip& s : strips)
    gWin.sprite[n++] = Sprite(264, s.y, 184, s.h, 0, s.vRight, 184, s.vRight + s.h, paper, ftwin, -5);
  gWin.sprite[n++] = Sprite(216, 24, 48, 232, 184, 0, 232, 232, paper, ftwin, -5);
  for (int32_t i = 0; i < 7; i++)
    gWin.sprite[n++] = Sprite(48, 64 + 24.0f * float(i), 384, 16, 96, 64, 112, 80, rule, windows, -4);
  // Here n has reached 28 (10 + 10 + 1 + 7), so the label lands in the slot just past the zoomed
  // sprites.
  gWin.sprite[n] = Sprite(192, 228, 96, 24, 96, 176, 176, 192, white, ftwin, -4);
  for (int32_t i = 0; i < kZoomed; i++)
    hobiGetSpriteRect(gWin.sprite[i], &gWin.w[i], &gWin.h[i], &gWin.x[i], &gWin.y[i]);
}

void DrawTexts() {
  const char* title = "贈る言葉";
  hobiPrintf("%s", 240.0f - 4.0f * float(std::strlen(title)), 52, -3, title);
  const hobiPos pos{56, 80, -3};
  hobiDrawTextWrap(&pos, 23, gWin.message, 8.0f);
}

int32_t Zoom(int32_t mode) {
  const uint8_t sound[2] = {gWin.zoomSound, gWin.zoomSound};
  return hobiSpritesZoom(sound, mode, gWin.step++, kZoomed, gWin.sprite, gWin.w, gWin.h, gWin.x, gWin.y);
}

}  // namespace

void hobiSendMessageClear() {
  std::memset(&gWin, 0, sizeof gWin);
  for (int32_t& s : gWin.sprite) s = -1;
  gWin.zoomSound = 1;
}

void kmhobiOpenSendMessage() {
  // Opening over a live window would overwrite the sprite numbers before the sprites are cleared.
  if (gWin.state != kClosed) return;
  hobiSendMessageClear();
  Build();
  // The lucky number text of the three psychology results; it holds player data (the name), so it is
  // kept and drawn as it is, cut to the buffer.
  const char* message = kmwemMakeLuckyNumberText();
  std::snprintf(gWin.message, sizeof gWin.message, "%s", message != nullptr ? message : "まだありません。");
  gWin.zoomSound = 1;
  gWin.state = kOpening;
}

int32_t kmhobiCloseSendMessage() {
  // A request made during the opening zoom waits until that zoom is done; one made while closing
  // is dropped.
  if (gWin.state == kOpening || gWin.state == kShown) gWin.closeRequest = 1;
  return 1;
}

int32_t kmhobiGetSendMessageStat() {
  if (gWin.state == kClosed && !gWin.closeRequest) return HOBI_PANEL_CLOSED;
  return gWin.state == kShown ? HOBI_PANEL_OPEN : HOBI_PANEL_MOVING;
}

const char* hobiSendMessageText() { return gWin.message; }

void hobiSendMessageUpdate() {
  switch (gWin.state) {
    case kOpening:
      if (Zoom(0) == 1) {
        if (gWin.sprite[kZoomed] >= 0) Gxo2DSetSpriteDisp(gWin.sprite[kZoomed], 1);
        DrawTexts();
        // Both zooms count with the same step, so the closing one has to find it at 0.
        gWin.step = 0;
        gWin.state = kShown;
      }
      break;
    case kShown:
      if (!gWin.closeRequest) {
        DrawTexts();
      } else {
        // The label goes first, since it would not shrink with the panel.
        if (gWin.sprite[kZoomed] >= 0) Gxo2DSetSpriteDisp(gWin.sprite[kZoomed], 0);
        gWin.state = kClosing;
      }
      break;
    case kClosing:
      if (Zoom(1) == 1) {
        for (int32_t& s : gWin.sprite) {
          if (s >= 0) Gxo2DClearSprite(s);
          s = -1;
        }
        gWin.step = 0;
        gWin.state = kFinishing;
      }
      break;
    case kFinishing:
      // Until this extra update has run, the window still reports that it is moving, although its
      // sprites are already cleared.
      gWin.closeRequest = 0;
      gWin.state = kClosed;
      break;
    default: break;
  }
}
