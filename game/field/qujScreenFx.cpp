// Screen effects (see qujScreenFx.h).
#include "game/field/qujScreenFx.h"

#include <cmath>
#include <cstring>

#include "gxo/GxoDebug.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoVariant.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "gxo/kmMain.h"

namespace {

// Draws the full-screen fade, the iris wipe and the dimming as 2D sprites on one stage. Starting a
// fade or wipe only stores its colours and steps; the task frame then advances it and clears
// KM_STATUS_FADE at its end, which is what other code waits for. The second wipe and the dimming
// are shown and hidden directly and never touch that flag. The task init must run first, as it
// creates the sprites of the fade and both wipes.
constexpr int32_t kStage = 5;
// Side of the mask when open. Centred on the screen it spans -120 to 600 across and -224 to 496
// down, well past the 480 by 272 picture.
constexpr float kFullSide = 720.0f;
// An alpha no larger than this counts as invisible, so the fade sprite is hidden.
constexpr float kTiny = 1.1920929e-7f;  // 2^-23

QujFadeState fade;
QujWipeState wipe;
QujWipeState wipeEx;
int32_t dimSprite = -1;
int32_t picture = -1;

GXO2DSPRITE Template(float w, float h, float u1, float v1, float alpha) {
  GXO2DSPRITE s{};
  s.x = 240.0f;
  s.y = 136.0f;
  s.prio = -2.0f;
  s.w = w;
  s.h = h;
  s.rot = 1.0f;
  s.u1 = u1;
  s.v1 = v1;
  s.a = alpha;
  s.tex = picture;
  s.center = 1;
  s.disp = 0;
  return s;
}

// A failed entry is passed on as a negative index, which Place, Show and the fade code skip.
int32_t Create(const GXO2DSPRITE& t) {
  const int32_t i = Gxo2DEntrySprite(picture, &t);
  if (i >= 0) Gxo2DSetSpriteStage(i, kStage);
  return i;
}

// Sprite 0 shows the whole mask; the other four stretch one texel of it into the plain strips
// around it.
void CreateWipe(QujWipeState& w) {
  w.sprite[0] = Create(Template(0, 0, 256, 256, 1));
  for (int k = 1; k < 5; k++) w.sprite[k] = Create(Template(0, 0, 1, 1, 1));
}

void Place(int32_t sprite, float x, float y, float w, float h, const float* colour) {
  if (sprite < 0) return;
  Gxo2DSetSpritePos(sprite, x, y);
  Gxo2DSetSpriteSize(sprite, w, h);
  const K5WVector c = {colour[0], colour[1], colour[2], colour[3]};
  Gxo2DSetSpriteColor(sprite, &c);
}

// f and g are the left and top edges of the mask square. With centre (240, 136) and side 100 they
// are 190 and 86: the side strips are 190 wide, centred at x 95 and 385, and the upper and lower
// ones 86 high, centred at y 43 and 229.
void Layout(const QujWipeState& w, float s) {
  const float f = w.cx - s / 2.0f, g = w.cy - s / 2.0f;
  Place(w.sprite[0], w.cx, w.cy, s, s, w.colour);
  Place(w.sprite[1], f / 2.0f, 136.0f, f, 272.0f, w.colour);
  Place(w.sprite[2], s + f + (480.0f - s - f) / 2.0f, 136.0f, 480.0f - s - f, 272.0f, w.colour);
  Place(w.sprite[3], 240.0f, g / 2.0f, 480.0f, g, w.colour);
  Place(w.sprite[4], 240.0f, s + g + (272.0f - s - g) / 2.0f, 480.0f, 272.0f - s - g, w.colour);
}

void Show(const QujWipeState& w, uint8_t on) {
  for (int32_t s : w.sprite)
    if (s >= 0) Gxo2DSetSpriteDisp(s, on);
}

}  // namespace

const QujFadeState* qujFadeGetState() { return &fade; }
const QujWipeState* qujWipeGetState() { return &wipe; }
const QujWipeState* qujWipeExGetState() { return &wipeEx; }
int32_t qujScreenFxGetPicture() { return picture; }
int32_t qujDimScreenGetSprite() { return dimSprite; }

// The texture purge of a mode change keeps the wipe's mask, registered once for the run.
static void CountScopeTexture(int32_t* counts) {
  // A count above zero marks the texture as in use, so the purge leaves it loaded.
  if (picture >= 0 && picture < kGxoTextureMax) counts[picture]++;
}

void qujScreenFxStartUp() {
  dimSprite = -1;
  picture = -1;
  if (GxoIsAppMode())
    picture = GxoEntry2DTexture("scope", "disc0:/PSP_GAME/USRDIR/data/2deffect/scope.gim", GXO_MEM_SECTION, 2);
  Gxo3DAddTextureKeeper(CountScopeTexture);
}

// Starts from fresh state with new sprites; indices from an earlier mode are forgotten, not freed
// here.
void qujScreenFxTaskInit() {
  fade = QujFadeState{};
  wipe = QujWipeState{};
  wipeEx = QujWipeState{};
  fade.sprite = Create(Template(480, 272, 1, 1, 0));
  CreateWipe(wipe);
  CreateWipe(wipeEx);
  dimSprite = -1;
}

void qujScreenFxTaskFrame() {
  if (fade.active) {
    for (int k = 0; k < 4; k++) fade.current[k] += fade.step[k];
    fade.count += 1.0f;
    // Written so that a duration of 0 or less also ends on the first frame. The target is then
    // copied in, which removes the rounding error of the added steps.
    if (!(fade.duration > fade.count)) {
      std::memcpy(fade.current, fade.target, sizeof fade.current);
      if (fade.busy) kmStatusFlags &= ~KM_STATUS_FADE;
      fade.active = 0;
    }
    if (fade.sprite >= 0) {
      const K5WVector c = {fade.current[0], fade.current[1], fade.current[2], fade.current[3]};
      Gxo2DSetSpriteColor(fade.sprite, &c);
      Gxo2DSetSpriteDisp(fade.sprite, std::fabs(fade.current[3]) > kTiny ? 1 : 0);
    }
  }
  if (wipe.active) {
    // The end is tested before the step. A 30-frame opening moves 24 a frame, reaches 720 on frame
    // 30, and ends and hides on frame 31.
    if (wipe.step >= 0.0f) {
      if (wipe.side >= wipe.target) {
        wipe.side = wipe.target;
        wipe.active = 0;
        kmStatusFlags &= ~KM_STATUS_FADE;
        Show(wipe, 0);
      }
    } else if (wipe.side < wipe.target) {
      // Closing tests for below the target, so 30 frames from 720 end on frame 32. The sprites
      // stay shown, and the last step leaves the side at -24, where the strips overlap and cover
      // the screen.
      wipe.side = wipe.target;
      wipe.active = 0;
      kmStatusFlags &= ~KM_STATUS_FADE;
    }
    wipe.side += wipe.step;
    Layout(wipe, wipe.side);
  }
}

// Releases KM_STATUS_FADE for an effect cut short, since no later frame would do it and waiting
// code would hang.
void qujScreenFxTaskExit() {
  if (fade.active) {
    fade.active = 0;
    if (fade.busy) kmStatusFlags &= ~KM_STATUS_FADE;
  }
  if (wipe.active) {
    wipe.active = 0;
    kmStatusFlags &= ~KM_STATUS_FADE;
  }
  dimSprite = -1;
}

void qujFadeStart(const float from[4], const float to[4], float frames) { qujFadeStartEx(from, to, 1, frames); }

// Only a busy of exactly 1 raises KM_STATUS_FADE; any other value fades without holding up the
// game.
void qujFadeStartEx(const float from[4], const float to[4], int32_t busy, float frames) {
  if (busy == 1) kmStatusFlags |= KM_STATUS_FADE;
  fade.busy = busy == 1 ? 1 : 0;
  fade.active = 1;
  std::memcpy(fade.current, from, sizeof fade.current);
  std::memcpy(fade.start, from, sizeof fade.start);
  std::memcpy(fade.target, to, sizeof fade.target);
  fade.count = 0.0f;
  fade.duration = frames;
  for (int k = 0; k < 4; k++) fade.step[k] = frames > 0.0f ? (to[k] - from[k]) / frames : to[k] - from[k];
}

// Hides the fade at once wherever it stands; it does not jump to the target colour.
void qujFadeStop() {
  if (!fade.active) return;
  fade.active = 0;
  if (fade.busy) kmStatusFlags &= ~KM_STATUS_FADE;
  if (fade.sprite >= 0) Gxo2DSetSpriteDisp(fade.sprite, 0);
}

// Closing runs the side from 720 to 0 and opening the reverse. The sprites are shown now but take
// their new place on the next task frame.
void qujWipeStart(const float colour[4], int32_t close, float cx, float cy, float frames) {
  kmStatusFlags |= KM_STATUS_FADE;
  Show(wipe, 1);
  wipe.cx = cx;
  wipe.cy = cy;
  wipe.side = close ? kFullSide : 0.0f;
  wipe.target = close ? 0.0f : kFullSide;
  // a wipe of no frames reaches its end at once
  wipe.step = (wipe.target - wipe.side) / (frames > 0.0f ? frames : 1.0f);
  std::memcpy(wipe.colour, colour, sizeof wipe.colour);
  wipe.active = 1;
}

// A still wipe at a fixed size: it is laid out once here, and the task frame never moves it.
void qujWipeExShow(const float colour[4], float side) {
  wipeEx.cx = 240.0f;
  wipeEx.cy = 136.0f;
  wipeEx.side = side;
  std::memcpy(wipeEx.colour, colour, sizeof wipeEx.colour);
  Layout(wipeEx, side);
  Show(wipeEx, 1);
}

void qujClearWipeEx() {
  GxoPrintf("clear wipe ex\n");
  Show(wipeEx, 0);
}

int32_t qujDimScreen(int32_t on) { return qujDimScreenAlpha(on, 0.8f); }

int32_t qujDimScreenAlpha(int32_t on, float alpha) {
  if (on) {
    // A second call keeps the sprite already shown and ignores the new alpha, so the first caller
    // decides how dark it is.
    if (dimSprite >= 0) return dimSprite;
    GXO2DSPRITE s{};
    s.prio = -1.0f;
    s.w = 480.0f;
    s.h = 272.0f;
    s.rot = 1.0f;
    s.a = alpha;
    s.tex = -1;
    s.disp = 1;
    dimSprite = Gxo2DEntrySprite(-1, &s);
    if (dimSprite >= 0) Gxo2DSetSpriteStage(dimSprite, kStage);
    return dimSprite;
  }
  // One call ends the dimming however often it was requested, as there is no count of requests.
  if (dimSprite >= 0) Gxo2DClearSprite(dimSprite);
  dimSprite = -1;
  return -1;
}
