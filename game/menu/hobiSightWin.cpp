// The sight window.
#include "game/menu/hobiSightWin.h"

#include <cstdio>
#include <cstring>
#include <span>

#include "game/field/qujMap.h"
#include "game/hobi/hobi2D.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo2d/Gxo2D.h"

namespace {

// Shows a full-screen picture made of one half and its mirror image, with three button pictures
// and the player's map name, and can zoom it in or out and fade a black sprite. The texture hook
// has to register the picture before the window is opened. Opening builds the sprites and resets
// the counters in gWin; the close and fade calls then raise requests there. The per-frame update
// acts on those requests from the shown state, so zooms and fades run one after another and not
// together.
enum State : int32_t { kClosed = 0, kOpening = 1, kShown = 2, kFadingOut = 3, kFadingIn = 4, kFinishing = 99 };
enum ZoomPhase : int32_t { kZoomingIn = 1, kZoomed = 2, kSettled = 3 };
enum ClosePhase : int32_t { kNotClosing = 0, kZoomingOut = 1, kZoomedOut = 2, kCloseDone = 3 };
constexpr int32_t kZoomSteps = 24;
// Each fade step changes alpha by 0.02, so 50 steps cover the full range from 0 to 1.
constexpr int32_t kFadeSteps = 50;

struct Window {
  char mapName[50];
  float nameX;
  int32_t left, right;
  int32_t button[3];
  int32_t fade;
  int32_t zoomInStep, zoomOutStep;
  // The fade-out counter runs up from 0 and the fade-in counter runs down from 50.
  int32_t fadeOutStep, fadeInStep;
  int32_t zoomKind, zoomPhase, closePhase;
  int32_t fadeOutRequest, fadeInRequest;
  int32_t state;
  int32_t closing;
};
Window gWin;
int32_t gTexture = -1;

// The array passed in needs room for six entries. Slots without a sprite come through as -1, so
// callers test each one.
int32_t* Sprites(int32_t* out) {
  int32_t n = 0;
  out[n++] = gWin.left;
  out[n++] = gWin.right;
  for (int32_t b : gWin.button) out[n++] = b;
  out[n++] = gWin.fade;
  return out;
}

void ShowEverything() {
  int32_t all[6];
  for (int32_t s : std::span(Sprites(all), 6))
    if (s >= 0) Gxo2DSetSpriteDisp(s, 1);
}

// Both halves at one size; the left one at (x, y), the right one from x 240 at the same y.
void PlaceHalves(float w, float h, float x, float y) {
  if (gWin.left >= 0) {
    Gxo2DSetSpriteSize(gWin.left, w, h);
    Gxo2DSetSpritePos(gWin.left, x, y);
    Gxo2DSetSpriteDisp(gWin.left, 1);
  }
  if (gWin.right >= 0) {
    Gxo2DSetSpriteSize(gWin.right, w, h);
    // The right half keeps its left edge at 240, the middle of the screen, so just its size and
    // height change.
    Gxo2DSetSpritePos(gWin.right, 240, y);
    Gxo2DSetSpriteDisp(gWin.right, 1);
  }
}

void ReleaseEverything() {
  int32_t all[6];
  for (int32_t s : std::span(Sprites(all), 6)) {
    if (s < 0) continue;
    Gxo2DSetSpriteDisp(s, 0);
    Gxo2DClearSprite(s);
  }
  gWin.left = gWin.right = gWin.fade = -1;
  for (int32_t& b : gWin.button) b = -1;
}

void SetFade(float alpha) {
  if (gWin.fade >= 0) Gxo2DSetSpriteAlpha(gWin.fade, alpha);
}

void Clear() {
  std::memset(&gWin, 0, sizeof gWin);
  gWin.left = gWin.right = gWin.fade = -1;
  for (int32_t& b : gWin.button) b = -1;
}

}  // namespace

void hobiSightWinLoad() {
  gTexture = GxoEntry2DTexture("sight", "disc0:/PSP_GAME/USRDIR/data/window/2d/sight.gim", GXO_MEM_SECTION, 2);
}

void hobiSightWinInit() { Clear(); }

void hobiSightWinTerm() {}

void kmhobiOpenSight(int32_t zoomKind) {
  Clear();
  const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 0};
  const float halfSize[2] = {240, 272}, leftPos[2] = {0, 0}, rightPos[2] = {240, 0};
  // The right half's u runs from 240 back to 0, which draws the same picture mirrored.
  const float leftUV[4] = {0, 0, 240, 272}, rightUV[4] = {240, 0, 0, 272};
  gWin.left = hobiNewSprite(leftPos, halfSize, leftUV, white, gTexture, -19);
  gWin.right = hobiNewSprite(rightPos, halfSize, rightUV, white, gTexture, -19);
  // The three buttons' pictures lie beside the scope half, one under the other.
  static const float kButtonX[3] = {32, 200, 368};
  const float buttonSize[2] = {80, 16};
  for (int32_t i = 0; i < 3; i++) {
    const float pos[2] = {kButtonX[i], 240}, uv[4] = {240, 16.0f * float(i), 320, 16.0f * float(i + 1)};
    gWin.button[i] = hobiNewSprite(pos, buttonSize, uv, white, gTexture, -18);
  }
  const float screenPos[2] = {0, 0}, screen[2] = {480, 272}, none[4] = {0, 0, 0, 0};
  gWin.fade = hobiNewSprite(screenPos, screen, none, black, -1, -20);
  const char* name = qujGetMapName(kmwemGetPlayerMapID());
  std::snprintf(gWin.mapName, sizeof gWin.mapName, "%s", name != nullptr ? name : "");
  // Each byte counts as 8 wide, so a 10-byte name starts at 240 - 40 = 200.
  gWin.nameX = 240.0f - 4.0f * float(std::strlen(gWin.mapName));
  // The fade-in counts down from here; its first step gives 49 x 0.02 = 0.98.
  gWin.fadeInStep = kFadeSteps;
  gWin.state = kOpening;
  gWin.zoomKind = zoomKind;
  if (zoomKind == HOBI_SIGHT_ZOOM_IN) gWin.zoomPhase = kZoomingIn;
}

// The zoom out starts from the shown state, so a close during a fade waits for the fade to end.
// The name disappears at once.
void kmhobiCloseSight() {
  for (int32_t b : gWin.button)
    if (b >= 0) Gxo2DSetSpriteDisp(b, 0);
  gWin.closing = 1;
  gWin.closePhase = kZoomingOut;
  gWin.zoomOutStep = 0;
}

void kmhobiSightFadeOut() { gWin.fadeOutRequest = 1; }
void kmhobiSightFadeIn() { gWin.fadeInRequest = 1; }
int32_t kmhobiIsSightFadingOut() { return gWin.fadeOutRequest; }
int32_t kmhobiIsSightFadingIn() { return gWin.fadeInRequest; }

int32_t kmhobiGetSightStat() {
  if (gWin.state == kClosed) return HOBI_SIGHT_STAT_CLOSED;
  // An instant opening also needs one update in the shown state before it reads as settled.
  return gWin.zoomPhase == kSettled && !gWin.closing ? HOBI_SIGHT_STAT_SETTLED : HOBI_SIGHT_STAT_MOVING;
}

hobiSightView hobiSightGetView() { return {gWin.state, gWin.mapName, gWin.nameX, gWin.left, gWin.right, gWin.fade}; }

void hobiSightWinUpdate() {
  switch (gWin.state) {
    case kOpening:
      if (gWin.zoomKind == HOBI_SIGHT_ZOOM_IN && gWin.zoomInStep < kZoomSteps) {
        const float s = float(++gWin.zoomInStep);
        // Step 1 gives 930 x 1054 at (-690, -391) and step 24 gives 240 x 272 at (0, 0). Position
        // plus width stays 240, so the halves keep meeting in the middle.
        PlaceHalves(960 - 30 * s, 1088 - 34 * s, 30 * s - 720, 17 * s - 408);
        if (gWin.zoomInStep < kZoomSteps) break;
        gWin.zoomPhase = kZoomed;
      }
      // The last zoom step falls through to here, as does an instant opening. This is where the
      // buttons first appear.
      ShowEverything();
      gWin.state = kShown;
      break;
    case kShown:
      gWin.zoomPhase = kSettled;
      // Closing is tested before the fades and so wins over a waiting fade request.
      if (gWin.closing) {
        const float s = float(++gWin.zoomOutStep);
        // The opening zoom in reverse: step 24 ends at 960 x 1088 with the left half at (-720,
        // -408).
        PlaceHalves(240 + 30 * s, 272 + 34 * s, -30 * s, -17 * s);
        if (gWin.zoomOutStep < kZoomSteps) break;
        gWin.closePhase = kZoomedOut;
        ReleaseEverything();
        gWin.state = kFinishing;
        break;
      }
      // With both requests raised, the fade-out runs first and the fade-in follows once the state
      // is back to shown.
      if (gWin.fadeOutRequest) {
        gWin.fadeOutStep = 0;
        gWin.state = kFadingOut;
      } else if (gWin.fadeInRequest) {
        gWin.state = kFadingIn;
      }
      break;
    case kFadingOut:
      SetFade(0.02f * float(++gWin.fadeOutStep));
      if (gWin.fadeOutStep >= kFadeSteps) {
        // The request doubles as the running flag that callers poll, so it drops on the last step
        // and not at the start.
        gWin.fadeOutRequest = 0;
        gWin.state = kShown;
      }
      break;
    case kFadingIn:
      SetFade(0.02f * float(--gWin.fadeInStep));
      if (gWin.fadeInStep <= 0) {
        SetFade(0);
        gWin.fadeInRequest = 0;
        gWin.fadeInStep = kFadeSteps;
        gWin.state = kShown;
      }
      break;
    case kFinishing:
      gWin.closePhase = kCloseDone;
      gWin.closing = 0;
      gWin.state = kClosed;
      break;
    default: break;
  }
  // The range test relies on the order of the state values: 2 to 4 are the shown and fading
  // states, and 99 falls outside.
  if (gWin.state >= kShown && gWin.state <= kFadingIn && !gWin.closing)
    hobiPrintf("%s", gWin.nameX, 224, -3, gWin.mapName);
}
