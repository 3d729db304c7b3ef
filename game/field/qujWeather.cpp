// Rain and snow (see qujWeather.h).
#include "game/field/qujWeather.h"

#include <cmath>
#include <cstdlib>

#include "game/field/qujCamera.h"
#include "game/field/qujMap.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DSprite.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "gxo/kmMain.h"

namespace {

// Steps rain and snow as two separate effects that share one state record and one picture file.
// Each Init makes hidden sprites for the map just entered and has to run before the Frame calls,
// which move, show or hide them. Switching rain only sets a flag that the strength follows over
// many frames, while switching snow shows or hides the flakes at once. During an event both stay
// hidden but keep stepping.
constexpr float kPi = 3.14159265358979323846f;
constexpr const char* kWeatherPath = "disc0:/PSP_GAME/USRDIR/data/2deffect/weather.gim";
constexpr int32_t kWeatherSection = 6;
constexpr int32_t kTopCamera = 2;

// Slots start at -1 because a zeroed slot would name sprite 0, which qujSnowOn or qujSnowOff would
// touch if called before the first Init.
QujWeatherState weather = [] {
  QujWeatherState w{};
  for (int32_t& s : w.rainSprites) s = -1;
  for (QujSnowFlake& f : w.flakes) f.sprite = -1;
  return w;
}();

// Rain and snow fall only outdoors on the main island.
bool WeatherHere() { return !qujIsIndoorMap() && !qujIsSecondIsland() && !qujIsCaveMap(); }

// a + rand() % (b - a): a value from a to b - 1.
int32_t RandomIn(int32_t a, int32_t b) { return a + rand() % (b - a); }

float WrapAngle(float a) {
  while (a > kPi) a -= 2.0f * kPi;
  while (a < -kPi) a += 2.0f * kPi;
  return a;
}

GXO2DSPRITE RainTemplate(int32_t texture) {
  GXO2DSPRITE s{};
  s.x = 240.0f;
  s.y = 136.0f;
  s.prio = -5.0f;
  s.w = 8.0f;
  s.h = 64.0f;
  s.rot = 0.0f;
  s.u0 = 8.0f;
  s.v0 = 0.0f;
  s.u1 = 32.0f;
  s.v1 = 64.0f;
  s.r = s.g = s.b = 0.8f;
  s.a = 0.5f;
  s.tex = texture;
  s.center = 1;
  s.disp = 0;
  return s;
}

// Gives the drop a new random place on the 480x272 screen, so a shown drop jumps every frame
// instead of following a path.
void PlaceRainDrop(int32_t sprite, int32_t r) {
  const float x = static_cast<float>(rand() % 480);
  const float y = static_cast<float>(rand() % 272);
  const bool top = qujCameraGetType() == kTopCamera;
  float turns;
  if (top) {
    // Under the top camera the drops point along lines through the screen centre. A drop at (0,
    // 136) has a = pi/2 and gets 90 / 360 = 0.25 turns; one at (240, 0) has a = 0 and gets 0.5.
    const float a = WrapAngle(std::atan2(240.0f - x, 136.0f - y));
    turns = std::fabs((a - kPi) * 180.0f / kPi) / 360.0f;
  } else {
    turns = 1.0f + static_cast<float>(rand() % 2) * kPi / 180.0f;
  }
  const float alpha = static_cast<float>(rand() % 70) / 100.0f;
  Gxo2DSetSpritePos(sprite, x, y);
  Gxo2DSetSpriteRot(sprite, turns);
  Gxo2DSetSpriteAlpha(sprite, alpha);
  if (top) {
    Gxo2DSetSpriteSize(sprite, 8.0f, 32.0f);
    Gxo2DSetSpriteUV(sprite, 56.0f, 0.0f, 64.0f, 64.0f);
  } else if ((r & 1) && y > 136.0f) {
    Gxo2DSetSpriteSize(sprite, 24.0f, 64.0f);
    Gxo2DSetSpriteUV(sprite, 8.0f, 0.0f, 32.0f, 64.0f);
  } else {
    Gxo2DSetSpriteSize(sprite, 8.0f, 64.0f);
    Gxo2DSetSpriteUV(sprite, 0.0f, 0.0f, 8.0f, 64.0f);
  }
  Gxo2DSetSpriteDisp(sprite, 1);
}

void HideRainDrop(int32_t sprite) {
  if (sprite >= 0) Gxo2DSetSpriteDisp(sprite, 0);
}

void StartFlake(QujSnowFlake& f, float height) {
  const K5WVector pos = {static_cast<float>(RandomIn(0, 1000)), height, static_cast<float>(RandomIn(0, 1000)), 1.0f};
  f.height = height;
  Gxo3DSetSpritePos(f.sprite, &pos);
}

}  // namespace

const QujWeatherState* qujWeatherGetState() { return &weather; }

void qujRainInit() {
  for (int32_t& s : weather.rainSprites) s = -1;
  if (!WeatherHere()) return;
  // Only a map with weather resets these two, so qujRainOn has to come after this call to have an
  // effect there.
  weather.rainOn = 0;
  weather.rainStrength = 0;
  const int32_t texture = GxoEntry2DTexture("weather", kWeatherPath, GXO_MEM_SECTION, kWeatherSection);
  const GXO2DSPRITE t = RainTemplate(texture);
  for (int32_t& s : weather.rainSprites) s = Gxo2DEntrySprite(texture, &t);
}

void qujRainFrame() {
  if (!WeatherHere()) return;
  if (weather.rainOn) {
    // A step up comes in about one frame of 10 and a step down in one of 16, so full rain takes
    // some 100 frames to build and 160 to fade.
    if (rand() % 10 == 0 && weather.rainStrength < QUJ_RAIN_STRENGTH_MAX) weather.rainStrength++;
  } else {
    if (rand() % 16 == 0 && weather.rainStrength > 0) weather.rainStrength--;
  }
  const bool event = (kmStatusFlags & KM_STATUS_EVENT) != 0;
  for (int32_t i = 0; i < QUJ_RAIN_SPRITES; i++) {
    const int32_t r = rand();
    const int32_t sprite = weather.rainSprites[i];
    if (sprite < 0) continue;
    if (event || i >= weather.rainStrength)
      HideRainDrop(sprite);
    else
      PlaceRainDrop(sprite, r);
  }
}

void qujRainOn() { weather.rainOn = 1; }
void qujRainOff() { weather.rainOn = 0; }
int32_t qujIsRainOn() { return weather.rainOn; }

void qujSnowInit() {
  weather.snowOn = 0;
  for (QujSnowFlake& f : weather.flakes) f.sprite = -1;
  if (!WeatherHere()) return;
  const int32_t texture = Gxo3DLoadTexture("weather", kWeatherPath, GXO_MEM_SECTION, kWeatherSection);
  const K5WVector rect = {0.5f, 0.0f, 0.859375f, 0.484375f};
  const K5WVector scale = {10.0f, 10.0f, 10.0f, 1.0f};
  for (QujSnowFlake& f : weather.flakes) {
    f.sprite = Gxo3DEntrySprite();
    if (f.sprite < 0) continue;
    Gxo3DSetSpriteTexture(f.sprite, texture, &rect);
    Gxo3DSetSpriteDisp(f.sprite, weather.snowOn);
    // Heights from -400 to -1 spread the flakes over the whole fall, so they do not all restart
    // together; y grows downwards.
    StartFlake(f, static_cast<float>(RandomIn(-400, 0)));
    Gxo3DSetSpriteScale(f.sprite, &scale);
    f.driftX = static_cast<float>(RandomIn(-100, 100)) / 100.0f;
    f.driftZ = static_cast<float>(RandomIn(-100, 100)) / 100.0f;
    f.spin = static_cast<float>(RandomIn(4, 20)) * kPi / 180.0f;
    // Added to the height each frame: at 4.00 a flake gets from -400 to 0 in 100 frames.
    f.fallSpeed = static_cast<float>(RandomIn(0, 980)) / 100.0f;
  }
}

void qujSnowFrame() {
  if (!WeatherHere()) return;
  const bool event = (kmStatusFlags & KM_STATUS_EVENT) != 0;
  for (QujSnowFlake& f : weather.flakes) {
    if (f.sprite < 0) continue;
    if (event) Gxo3DSetSpriteDisp(f.sprite, 0);
    K5WVector pos, rot;
    Gxo3DGetSpritePos(f.sprite, &pos);
    // The sprite itself keeps x and z, while y is overwritten from the flake's own height.
    pos.x += f.driftX;
    pos.z += f.driftZ;
    pos.y = f.height;
    Gxo3DSetSpritePos(f.sprite, &pos);
    Gxo3DGetSpriteRot(f.sprite, &rot);
    rot.y = WrapAngle(rot.y + f.spin);
    Gxo3DSetSpriteRot(f.sprite, &rot);
    f.height += f.fallSpeed;
    if (f.height >= 0.0f) {
      StartFlake(f, -400.0f);
      // Besides qujSnowOn, only a restart shows a flake, so after an event the snow comes back
      // flake by flake.
      Gxo3DSetSpriteDisp(f.sprite, weather.snowOn && !event ? 1 : 0);
    }
  }
}

void qujSnowOn() {
  weather.snowOn = 1;
  for (const QujSnowFlake& f : weather.flakes)
    if (f.sprite >= 0) Gxo3DSetSpriteDisp(f.sprite, 1);
}

void qujSnowOff() {
  weather.snowOn = 0;
  for (const QujSnowFlake& f : weather.flakes)
    if (f.sprite >= 0) Gxo3DSetSpriteDisp(f.sprite, 0);
}
