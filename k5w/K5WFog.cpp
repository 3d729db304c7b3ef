/*
 * Turns a fog description into a record in frame memory, which is later written to the display
 * list for a stage.
 */
#include "k5w/K5WFog.h"

#include "k5w/K5WContext.h"
#include "k5w/K5WGe.h"
#include "k5w/K5WRenderStage.h"

void K5WFogDesc__Init(K5WFogDesc* desc) { *desc = K5WFogDesc{}; }

K5WFog* K5WFog__Create(K5WContext* ctx, const K5WFogDesc* desc) {
  auto* fog = static_cast<K5WFog*>(K5WContext__AllocFrame(ctx, 2));
  fog->colour = K5WColor__ToRGBA8888(&desc->colour) & 0xFFFFFF;
  fog->zero = 0;
  // Distance per unit of fog; f1 and f2 must differ. Amounts 0.25 at 10 and 0.75 at 30 give 40, so
  // start 0 and end 40.
  float c = (desc->d2 - desc->d1) / (desc->f2 - desc->f1);
  fog->start = desc->d1 + (0.0f - desc->f1) * c;
  fog->end = desc->d2 + (1.0f - desc->f2) * c;
  return fog;
}

uint32_t* K5WFog__Emit(uint32_t* p, K5WRenderStage* stage) {
  const K5WFog* fog = stage->fog;
  if (!fog) return K5WGe__EnableFog(p, 0);
  p = K5WGe__Fog(p, fog->colour, fog->start, fog->end);
  return K5WGe__EnableFog(p, 1);
}
