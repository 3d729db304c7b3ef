/*
 * Turns a caller's light description into a set in frame memory and writes it as graphics-engine
 * words. Create allocates the set and hands each group of lights to its setter, which copies them
 * and does the normalising and trigonometry once. The two emit functions then read the set through
 * the stage: the material code puts the lights in a packet's common list and the ambient in its
 * layer lists. Cached packets are matched by the set's address, so lights changed after a packet
 * is built do not reach its words.
 */
#include "k5w/K5WLight.h"

#include <cmath>

#include "k5w/K5WContext.h"
#include "k5w/K5WGe.h"
#include "k5w/K5WRenderStage.h"
#include "platform/ge/GeCommands.h"

namespace {

constexpr float kMinAngle = 0.001f;
constexpr float kMaxAngle = 1.5697963f;  // pi/2 - 0.001

// Frame memory is counted in 16-byte units, so the size is rounded up: 20 bytes take 2 units. No
// constructor runs, so the caller must fill the result.
template <class T>
T* Alloc(K5WContext* ctx, uint32_t count) {
  return static_cast<T*>(K5WContext__AllocFrame(ctx, static_cast<uint32_t>((sizeof(T) * count + 15) / 16)));
}

float ClampAngle(float a) { return a < kMinAngle ? kMinAngle : a > kMaxAngle ? kMaxAngle : a; }

uint32_t Packed(const K5WColor* c) { return K5WColor__ToRGBA8888(c); }

// Diffuse and specular colour, enable, kind and position of hardware light i.
uint32_t* Light(uint32_t* p, uint32_t i, uint32_t kind, uint32_t colour, const K5WVector* position) {
  p = K5WGe__LightColor(p, i, 2, colour);
  p = K5WGe__LightColor(p, i, 3, colour);
  p = K5WGe__EnableLight(p, i, 1);
  return K5WGe__Light(p, i, kind, 6, position);
}

// Each light owns three consecutive registers, constant, linear and quadratic, so light 2 starts
// at offset 6. Only the linear term is used, which makes the light fall off with 1 / distance.
uint32_t* Attenuation(uint32_t* p, uint32_t i, float linear) {
  *p++ = GeFloatWord(GE_LIGHT_ATTEN0 + 3 * i, 0.0f);
  *p++ = GeFloatWord(GE_LIGHT_ATTEN0 + 3 * i + 1, linear);
  *p++ = GeFloatWord(GE_LIGHT_ATTEN0 + 3 * i + 2, 0.0f);
  return p;
}

}  // namespace

void K5WLightSetDesc__Init(K5WLightSetDesc* desc) { *desc = K5WLightSetDesc{}; }

void K5WLightSet__Init(K5WLightSet* set) { *set = K5WLightSet{}; }

K5WLightSet* K5WLightSet__Create(K5WContext* ctx, const K5WLightSetDesc* desc) {
  K5WLightSet* set = Alloc<K5WLightSet>(ctx, 1);
  K5WLightSet__Init(set);
  // Must precede the setters for light arrays, which allocate from set->ctx.
  set->ctx = ctx;
  K5WLightSet__SetAmbient(set, &desc->ambient);
  // A null array skips the setter, leaving the count at 0 whatever the description says.
  if (desc->directional) K5WLightSet__SetDirectional(set, desc->directionalCount, desc->directional);
  if (desc->point) K5WLightSet__SetPoint(set, desc->pointCount, desc->point);
  if (desc->spot) K5WLightSet__SetSpot(set, desc->spotCount, desc->spot);
  return set;
}

void K5WLightSet__SetAmbient(K5WLightSet* set, const K5WColor* colour) { set->ambient = *colour; }

// The count is not limited here; lights beyond the four hardware slots are stored but not emitted.
// A count of 0 stores a null array.
int K5WLightSet__SetDirectional(K5WLightSet* set, uint32_t count, const K5WDirectionalLight* lights) {
  set->directionalCount = count;
  set->directional = count ? Alloc<K5WDirectionalLight>(set->ctx, count) : nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    K5WVector__Normalize3(&set->directional[i].direction, &lights[i].direction);
    set->directional[i].colour = lights[i].colour;
  }
  return 0;
}

int K5WLightSet__SetPoint(K5WLightSet* set, uint32_t count, const K5WPointLight* lights) {
  set->pointCount = count;
  set->point = count ? Alloc<K5WPointLight>(set->ctx, count) : nullptr;
  for (uint32_t i = 0; i < count; ++i) set->point[i] = lights[i];
  return 0;
}

int K5WLightSet__SetSpot(K5WLightSet* set, uint32_t count, const K5WSpotLight* lights) {
  set->spotCount = count;
  set->spot = count ? Alloc<K5WPreparedSpot>(set->ctx, count) : nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    const K5WSpotLight& in = lights[i];
    K5WPreparedSpot& out = set->spot[i];
    float outer = ClampAngle(in.outer);
    float inner = ClampAngle(in.inner);
    // Equal angles would make the divisor of invCosRange zero, so inner is held to 95% of outer.
    // With outer 1.0 and inner 1.2, inner becomes 0.95 and invCosRange about 24.
    if (inner > outer * 0.95f) inner = outer * 0.95f;
    out.position = in.position;
    K5WVector__Normalize3(&out.direction, &in.direction);
    out.colour = in.colour;
    float co = std::cos(outer);
    out.cosOuter = co;
    out.invCosRange = 1.0f / (std::cos(inner) - co);
    out.cosOuterSq = co * co;
    out.invSinOuter = 1.0f / std::sin(outer);
  }
  return 0;
}

uint32_t* K5WLightSet__EmitAmbient(uint32_t* p, K5WRenderStage* stage) {
  const K5WLightSet* set = stage->lightSet;
  // Without a set nothing is written, so the ambient registers keep their earlier values.
  if (!set) return p;
  return K5WGe__AmbientLight(p, Packed(&set->ambient));
}

uint32_t* K5WLightSet__EmitLights(uint32_t* p, K5WRenderStage* stage) {
  const K5WLightSet* set = stage->lightSet;
  // The slot index runs on through all three loops: 3 directional, 2 point and 1 spot light fill
  // slots 0-2 and 3, dropping the second point light and the spot.
  uint32_t i = 0;
  if (set) {
    for (uint32_t k = 0; k < set->directionalCount && i < 4; ++k, ++i) {
      const K5WDirectionalLight& l = set->directional[k];
      p = Light(p, i, GE_LIGHT_DIRECTIONAL, Packed(&l.colour), &l.direction);
    }
    for (uint32_t k = 0; k < set->pointCount && i < 4; ++k, ++i) {
      const K5WPointLight& l = set->point[k];
      // Splits the colour into range and unit colour: (3, 4, 0) gives h = 5, colour (0.6, 0.8, 0)
      // and linear term 0.2, so the attenuation is 1 at distance 5.
      float h = std::sqrt(l.colour.r * l.colour.r + l.colour.g * l.colour.g + l.colour.b * l.colour.b);
      K5WColor c;
      K5WColor__Scale(&c, &l.colour, 1.0f / h);
      p = Light(p, i, GE_LIGHT_POINT, Packed(&c), &l.position);
      p = Attenuation(p, i, 1.0f / h);
    }
    for (uint32_t k = 0; k < set->spotCount && i < 4; ++k, ++i) {
      const K5WPreparedSpot& l = set->spot[k];
      float h = std::sqrt(l.colour.r * l.colour.r + l.colour.g * l.colour.g + l.colour.b * l.colour.b);
      K5WColor c;
      K5WColor__Scale(&c, &l.colour, 1.0f / h);
      p = Light(p, i, GE_LIGHT_SPOT, Packed(&c), &l.position);
      K5WVector toward;
      K5WVector__Negate(&toward, &l.direction);
      p = K5WGe__Spot(p, i, &toward, l.invCosRange * l.invCosRange, l.cosOuter);
      p = Attenuation(p, i, 1.0f / h);
    }
  }
  // Switches off the slots left over, so lights enabled by an earlier list do not stay on.
  for (; i < 4; ++i) p = K5WGe__EnableLight(p, i, 0);
  return p;
}
