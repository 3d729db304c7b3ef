// The download window module.
#include "game/comm/hobiDownloadWin.h"

#include <cstdio>
#include <cstring>

#include "game/comm/commSprites.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiString.h"
#include "gxo/gxo2d/Gxo2D.h"

namespace {

// Draws a progress bar with a stepped icon from one static record, gWin, in a small or a large
// layout. Opening builds the sprites and sets the first progress, and later calls change the bar's
// width and the icon's picture. The update pulses the large form's label and text and, after a
// close request, hides and frees the sprites. A new open is ignored until that update has run.
constexpr char kWaitText[] = "　ダウンロード中です。<n>しばらくお待ちください。";
constexpr int32_t kStage = 6;
constexpr int32_t kIconSteps = 10, kPulseLength = 52;
constexpr float kTextX = 144.0f, kTextY = 120.0f, kTextStoredY = 144.0f;

enum Sprite : int32_t { SPRITE_FRAME, SPRITE_ICON, SPRITE_LABEL, SPRITE_BACK, SPRITE_BAR, SPRITE_COUNT };

struct Layout {
  float x, y, w;
};
// Indexed by kind, small first. x and y place the icon; the bar starts 22 right of and 12 below
// that point and is w wide at 100 per cent.
constexpr Layout kLayouts[2] = {{317.0f, 236.0f, 120.0f}, {104.0f, 160.0f, 248.0f}};

struct DownloadWin {
  int32_t kind;
  float percent;
  int32_t state;
  int32_t sprite[SPRITE_COUNT];
  char text[64];
  float textY;
  int32_t pulse;
  int32_t iconStep;
  int32_t animation;  // the icon animation's call count
};
DownloadWin gWin;

void Clear() {
  std::memset(&gWin, 0, sizeof gWin);
  comm::SetAll(gWin.sprite, SPRITE_COUNT, -1);
}

float Clamp(float percent) { return percent < 0.0f ? 0.0f : percent > 100.0f ? 100.0f : percent; }

void SetIcon(int32_t step) {
  gWin.iconStep = step;
  Gxo2DSetSpriteUV(gWin.sprite[SPRITE_ICON], 16.0f * step, 0.0f, 16.0f * step + 16.0f, 16.0f);
}

}  // namespace

void hobiOpenDownloadGauge(int32_t kind, float percent) {
  if (gWin.state != HOBI_DOWNLOAD_WIN_CLOSED) return;
  Clear();
  gWin.kind = kind <= HOBI_DOWNLOAD_WIN_SMALL ? HOBI_DOWNLOAD_WIN_SMALL : HOBI_DOWNLOAD_WIN_LARGE;
  const int32_t tex = hobiWinTexture[HOBI_TEX_PROGRESS];
  const Layout& l = kLayouts[gWin.kind];
  // The small form has no frame, so this entry keeps the -1 from Clear.
  if (gWin.kind == HOBI_DOWNLOAD_WIN_LARGE)
    gWin.sprite[SPRITE_FRAME] = comm::Sprite(64.0f, 80.0f, 352.0f, 104.0f, 80.0f, 16.0f, 96.0f, 32.0f, tex, -5.0f);
  gWin.sprite[SPRITE_ICON] = comm::Sprite(l.x, l.y, 16.0f, 16.0f, 0.0f, 0.0f, 16.0f, 16.0f, tex, -4.0f);
  gWin.sprite[SPRITE_LABEL] =
      comm::Sprite(l.x + 19.0f, l.y - 4.0f, 80.0f, 16.0f, 0.0f, 16.0f, 80.0f, 32.0f, tex, -4.0f);
  gWin.sprite[SPRITE_BACK] =
      comm::Sprite(l.x + 22.0f, l.y + 12.0f, l.w, 8.0f, 104.0f, 16.0f, 109.0f, 24.0f, tex, -4.0f);
  gWin.sprite[SPRITE_BAR] = comm::Sprite(l.x + 22.0f, l.y + 12.0f, 0.0f, 8.0f, 96.0f, 16.0f, 101.0f, 24.0f, tex, -3.0f);
  for (int32_t s = SPRITE_ICON; s < SPRITE_COUNT; s++)
    if (gWin.sprite[s] >= 0) Gxo2DSetSpriteStage(gWin.sprite[s], kStage);
  // The bar was created with width 0. This call needs the kind and the sprites in place, and runs
  // before the sprites are shown so that the first picture already has the right fill.
  hobiSetDownloadGauge(percent);
  comm::ShowAll(gWin.sprite, SPRITE_COUNT, true);
  if (gWin.kind == HOBI_DOWNLOAD_WIN_LARGE) {
    std::snprintf(gWin.text, sizeof gWin.text, "%s", kWaitText);
    gWin.textY = kTextStoredY;
    // Hidden again until the first update gives the label its pulse alpha.
    comm::Show(gWin.sprite[SPRITE_LABEL], false);
  }
  gWin.state = HOBI_DOWNLOAD_WIN_OPEN;
}

void hobiSetDownloadGauge(float percent) {
  gWin.percent = Clamp(percent);
  // The large form at 50 per cent gets 248 * 50 / 100 = 124.
  if (gWin.sprite[SPRITE_BAR] >= 0)
    Gxo2DSetSpriteW(gWin.sprite[SPRITE_BAR], kLayouts[gWin.kind].w * gWin.percent / 100.0f);
  if (gWin.percent >= 100.0f) {
    SetIcon(kIconSteps - 1);
    return;
  }
  // Each step is 11 per cent wide: 50 is first below 55, so f is 4. From 99 to just under 100 no
  // step matches and the icon keeps the one it had.
  for (int32_t f = 0; f < kIconSteps - 1; f++)
    if (gWin.percent < 11.0f * float(f + 1)) {
      SetIcon(f);
      return;
    }
}

void hobiCloseDownloadGauge() {
  if (gWin.state == HOBI_DOWNLOAD_WIN_OPEN) gWin.state = HOBI_DOWNLOAD_WIN_CLOSING;
}

void hobiAnimateDownloadIcon() {
  // Calls 4, 8, 12 and so on advance the icon, and step 9 is followed by 0.
  if (++gWin.animation % 4 == 0) SetIcon((gWin.iconStep + 1) % kIconSteps);
}

void hobiDownloadWinLoad() {}
void hobiDownloadWinInit() { Clear(); }
void hobiDownloadWinTerm() {}

void hobiDownloadWinUpdate() {
  if (gWin.state == HOBI_DOWNLOAD_WIN_OPEN && gWin.kind == HOBI_DOWNLOAD_WIN_LARGE) {
    gWin.pulse = (gWin.pulse + 1) % kPulseLength;
    // The pulse rises over 0 to 25 and falls over 26 to 51. Both 25 and 26 give 25 * 0.04 = 1, so
    // full brightness lasts two updates.
    const float alpha = float(gWin.pulse < kPulseLength / 2 ? gWin.pulse : kPulseLength - 1 - gWin.pulse) * 0.04f;
    const int32_t label = gWin.sprite[SPRITE_LABEL];
    if (label >= 0) Gxo2DSetSpriteAlpha(label, alpha);
    comm::Show(label, true);
    const hobiColor white = {1.0f, 1.0f, 1.0f, alpha};
    const hobiColor edge = {10 / 255.0f, 10 / 255.0f, 10 / 255.0f, alpha};
    // Drawn anew on each update with the label's alpha, so the two fade together.
    hobiDrawTextEdge(&white, &edge, gWin.text, kTextX, kTextY, -4.0f);
  } else if (gWin.state == HOBI_DOWNLOAD_WIN_CLOSING) {
    comm::ShowAll(gWin.sprite, SPRITE_COUNT, false);
    comm::ReleaseAll(gWin.sprite, SPRITE_COUNT);
    gWin.state = HOBI_DOWNLOAD_WIN_CLOSED;
  }
}

int32_t hobiGetDownloadWinState() { return gWin.state; }
int32_t hobiGetDownloadWinIconStep() { return gWin.iconStep; }
int32_t hobiGetDownloadWinBar() { return gWin.sprite[SPRITE_BAR]; }
