// The environment lights and fog (see qujLight.h).
#include "game/field/qujLight.h"

#include <cstring>

#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/gxo3d/Gxo3D.h"

namespace {

// Holds the animated state of three light slots and the fog, and passes the results to the Gxo3D
// layer. The setters only write a target and a per-frame step into a slot; qujLightTaskFrame then
// advances the running fades and sends the current values on. qujLightApplyPreset looks up light
// and fog values by map and time band and feeds them through the same setters, so presets fade
// like directly set values. qujLightTaskInit must run first, because it clears the slots, switches
// the two directional lights on and sets the starting fog.
qujLightState lights[3];
qujFogState fog;

// The four vectors of a preset: light 0 direction, light 0 colour, light 1 colour, ambient.
struct LightPreset {
  K5WVector dir0, colour0, colour1, ambient;
};
constexpr LightPreset kDay = {
    {0, -1, 0, 1}, {0.43f, 0.56f, 0.42f, 1}, {0.11f, 0.10f, 0.08f, 1}, {0.45f, 0.48f, 0.23f, 1}};
constexpr LightPreset kEvening = {
    {0.30f, -0.28f, -0.22f, 1}, {0.48f, 0.09f, 0.24f, 1}, {0.11f, 0.10f, 0.08f, 1}, {0.38f, 0.35f, 0.14f, 1}};
constexpr LightPreset kNight = {
    {0, -1, 0, 1}, {0.13f, 0.17f, 0.33f, 1}, {0.03f, 0.01f, 0.02f, 1}, {0.21f, 0.31f, 0.31f, 1}};
constexpr LightPreset kPurpleDay = {
    {0, -1, 0, 1}, {0.50f, 0.26f, 0.57f, 1}, {0.11f, 0.10f, 0.08f, 1}, {0.45f, 0.38f, 0.39f, 1}};
constexpr LightPreset kCave = {
    {0, -1, 0, 1}, {0.25f, 0.13f, 0.05f, 1}, {0.03f, 0.01f, 0.02f, 1}, {0.20f, 0.12f, 0.16f, 1}};
constexpr LightPreset kRoom = {
    {0, -1, 0, 1}, {0.49f, 0.40f, 0.36f, 1}, {0.11f, 0.10f, 0.08f, 1}, {0.52f, 0.45f, 0.22f, 1}};

// Rows 0-2 are day, evening and night. Rows 3-5 repeat that order for maps 18 and 19, rows 6-8 for
// maps 48 and 49; row 9 serves maps 80 and 81 and row 10 the indoor maps. qujFogGetPreset computes
// its index from this order, so rows must not be moved.
constexpr QujFog kFogs[11] = {
    {{0.78f, 0.68f, 0.56f, 1}, 300, 0.02f, 1000, 0.63f}, {{0.56f, 0.46f, 0.31f, 1}, 300, 0.04f, 1000, 0.50f},
    {{0.15f, 0.28f, 0.48f, 1}, 300, 0.06f, 1000, 0.70f}, {{0.55f, 0.36f, 0.39f, 1}, 300, 0.14f, 1000, 0.87f},
    {{0.55f, 0.36f, 0.39f, 1}, 300, 0.04f, 1000, 0.50f}, {{0.30f, 0.21f, 0.46f, 1}, 300, 0.19f, 1000, 0.80f},
    {{0.26f, 0.29f, 0.56f, 1}, 300, 0.16f, 1000, 0.71f}, {{0.20f, 0.15f, 0.36f, 1}, 300, 0.02f, 1000, 0.70f},
    {{0.05f, 0.15f, 0.44f, 1}, 300, 0.02f, 1000, 0.70f}, {{0.40f, 0.22f, 0.10f, 1}, 300, 0.03f, 1000, 0.42f},
    {{0.66f, 0.53f, 0.34f, 1}, 300, 0.00f, 1000, 0.20f},
};

// Band groups: 0 day (bands 1-3), 1 evening (band 4), 2 night (bands 0 and 5); -1 outside 0-5.
int32_t BandGroup(int32_t band) {
  if (band < 0 || band > 5) return -1;
  if (band >= 1 && band <= 3) return 0;
  // Only bands 0, 4 and 5 get this far, so whatever is not 4 is night.
  return band == 4 ? 1 : 2;
}

// The preset of a map and band group; none for a band outside 0-5.
const LightPreset* Preset(int32_t map, int32_t band) {
  const int32_t group = BandGroup(band);
  if (group < 0) return nullptr;
  // The map tests come before the group is used, so these maps look the same in any band from 0 to
  // 5.
  if (map == 80 || map == 81) return &kCave;
  if (map >= 99 && map <= 103) return &kRoom;
  if (map == 3 || map == 5) return &kDay;
  // Purple replaces only the day light; in the evening and at night maps 18 and 19 fall through to
  // the common presets.
  if ((map == 18 || map == 19) && group == 0) return &kPurpleDay;
  return group == 0 ? &kDay : group == 1 ? &kEvening : &kNight;
}

// Starts a linear fade from wherever the channel stands now, so a fade cut short by a new one
// continues without a jump. Going from 0.43 to 0.48 in 10 frames gives a step of 0.005.
void SetChannel(QujLightChannel& c, const K5WVector& v, float frames) {
  c.active = 1;
  c.target = v;
  if (frames != 0.0f) {
    c.step = {(v.x - c.current.x) / frames, (v.y - c.current.y) / frames, (v.z - c.current.z) / frames,
              (v.w - c.current.w) / frames};
  } else {
    // With zero frames the current value is not written here. The next StepChannel adds nothing,
    // counts remaining down to -1 and copies the target, so the change shows at the next task
    // frame.
    c.step = {0, 0, 0, 0};
  }
  c.remaining = frames;
}

void StepChannel(QujLightChannel& c) {
  if (!c.active) return;
  c.current = {c.current.x + c.step.x, c.current.y + c.step.y, c.current.z + c.step.z, c.current.w + c.step.w};
  c.remaining -= 1.0f;
  // A count of 2.5 takes three steps, the last leaving -0.5.
  if (c.remaining <= 0.0f) {
    // Copying the target removes the rounding error of the summed steps, and any overshoot of a
    // fractional count.
    c.current = c.target;
    c.active = 0;
  }
}

float* FogFloats(QujFog& f) { return f.colour; }

K5WColor Colour(const K5WVector& v) { return {v.x, v.y, v.z, v.w}; }

// Sends the current fog, not the target; used by the frame task and by an immediate qujFogSet.
void HandFog() {
  K5WFogDesc desc;
  desc.colour = {fog.current.colour[0], fog.current.colour[1], fog.current.colour[2], fog.current.colour[3]};
  desc.d1 = fog.current.nearDistance;
  desc.f1 = fog.current.nearAmount;
  desc.d2 = fog.current.farDistance;
  desc.f2 = fog.current.farAmount;
  Gxo3DSetFog(&desc);
}

}  // namespace

// The fog loops walk a record as eight floats in step with fog.step, so a new field or padding has
// to stop the build here.
static_assert(sizeof(QujFog) == 8 * sizeof(float), "a fog record is eight floats");

const qujLightState* qujLightGetState(int32_t i) { return i >= 0 && i < 3 ? &lights[i] : nullptr; }
const qujFogState* qujFogGetState() { return &fog; }

void qujEnvLightStartUp() {}

// Clears values, targets and running fades of the three slots; the fog is not touched.
void qujLightReset() { std::memset(static_cast<void*>(lights), 0, sizeof lights); }

void qujLightTaskInit() {
  qujLightReset();
  Gxo3DSetDirLightOn(0, 1);
  Gxo3DSetDirLightFollow(0, 0);
  Gxo3DSetDirLightOn(1, 1);
  Gxo3DSetDirLightFollow(1, 1);
  // Set with zero frames, so this fog is handed over at once, before the first task frame.
  const QujFog start = {{0.7f, 0.8f, 0.7f, 0.0f}, 300.0f, 0.0f, 1000.0f, 0.1f};
  qujFogSet(&start, 0.0f);
}

void qujLightTaskFrame() {
  // Fades advance before the hand-over, so a target set since the last frame already shows its
  // first step in this one.
  for (qujLightState& l : lights) {
    StepChannel(l.dir);
    StepChannel(l.colour);
  }
  const K5WColor c0 = Colour(lights[0].colour.current), c1 = Colour(lights[1].colour.current);
  const K5WColor ambient = Colour(lights[2].colour.current);
  Gxo3DSetDirLight(0, &lights[0].dir.current, &c0);
  Gxo3DSetAmbient(&ambient);
  Gxo3DSetDirLight(1, &lights[1].dir.current, &c1);
  if (fog.active) {
    float* cur = FogFloats(fog.current);
    for (int k = 0; k < 8; k++) cur[k] += fog.step[k];
    fog.remaining -= 1.0f;
    if (fog.remaining <= 0.0f) {
      fog.current = fog.target;
      fog.active = 0;
    }
  }
  // Handed over in each frame, even when no fog fade is running.
  HandFog();
}

void qujLightSetDir0(const K5WVector* v, float frames) { SetChannel(lights[0].dir, *v, frames); }
void qujLightSetColor0(const K5WVector* v, float frames) { SetChannel(lights[0].colour, *v, frames); }
void qujLightSetColor1(const K5WVector* v, float frames) { SetChannel(lights[1].colour, *v, frames); }
void qujLightSetAmbient(const K5WVector* v, float frames) { SetChannel(lights[2].colour, *v, frames); }

void qujFogSet(const QujFog* f, float frames) {
  // Unlike a light channel, the fog jumps inside the call; clearing active also cancels a fade in
  // progress.
  if (frames == 0.0f) {
    fog.current = fog.target = *f;
    std::memset(fog.step, 0, sizeof fog.step);
    fog.active = 0;
    fog.remaining = 0.0f;
    HandFog();
    return;
  }
  fog.target = *f;
  const float* to = FogFloats(fog.target);
  const float* cur = FogFloats(fog.current);
  // The four distance and amount fields fade along with the colour: a far amount going from 0.1 to
  // 0.63 in 10 frames moves by 0.053 a frame.
  for (int k = 0; k < 8; k++) fog.step[k] = (to[k] - cur[k]) / frames;
  fog.remaining = frames;
  fog.active = 1;
}

// For a band outside 0-5 this getter and the three after it leave the output as it was, so the
// caller has to fill it beforehand.
void qujLightGetPresetDir0(int32_t map, int32_t band, K5WVector* out) {
  if (const LightPreset* p = Preset(map, band)) *out = p->dir0;
}
void qujLightGetPresetColor0(int32_t map, int32_t band, K5WVector* out) {
  if (const LightPreset* p = Preset(map, band)) *out = p->colour0;
}
void qujLightGetPresetColor1(int32_t map, int32_t band, K5WVector* out) {
  if (const LightPreset* p = Preset(map, band)) *out = p->colour1;
}
void qujLightGetPresetAmbient(int32_t map, int32_t band, K5WVector* out) {
  if (const LightPreset* p = Preset(map, band)) *out = p->ambient;
}

void qujFogGetPreset(int32_t band, QujFog* out) {
  const int32_t map = kmwemGetPlayerMapID();
  const int32_t group = BandGroup(band);
  // A band outside 0-5 falls back to row 0. Otherwise map 19 in band 4 gives 1 + 3 = 4, and map 48
  // in band 5 gives 2 + 6 = 8.
  int32_t index = group < 0 ? 0 : group;
  if (group >= 0 && (map == 18 || map == 19)) index += 3;
  if (group >= 0 && (map == 48 || map == 49)) index += 6;
  // Here the map alone decides and overwrites whatever the band gave.
  if (map == 80 || map == 81) index = 9;
  if (map == 99 || map == 101 || map == 102 || map == 103) index = 10;
  *out = kFogs[index];
}

void qujLightApplyPreset(float frames) {
  const int32_t map = kmwemGetPlayerMapID();
  const int32_t band = kmwemGetTimeArea();
  // Starts at zero because the getters may leave it alone: with a band outside 0-5 the lights fade
  // to zero while the fog goes to row 0.
  K5WVector v{};
  qujLightGetPresetDir0(map, band, &v);
  qujLightSetDir0(&v, frames);
  qujLightGetPresetColor0(map, band, &v);
  qujLightSetColor0(&v, frames);
  qujLightGetPresetColor1(map, band, &v);
  qujLightSetColor1(&v, frames);
  qujLightGetPresetAmbient(map, band, &v);
  qujLightSetAmbient(&v, frames);
  QujFog f;
  qujFogGetPreset(band, &f);
  qujFogSet(&f, frames);
}
