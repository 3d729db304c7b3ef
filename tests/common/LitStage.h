// A render stage of the kind the model drawing tests and benchmarks use: the default camera at the
// origin looking along +z, one directional light from above with some ambient light, and fog.
#pragma once

#include "k5w/K5WCamera.h"
#include "k5w/K5WContext.h"
#include "k5w/K5WFog.h"
#include "k5w/K5WLight.h"
#include "k5w/K5WRenderStage.h"

inline K5WRenderStage* K5WCreateLitStage(K5WContext* ctx) {
  K5WRenderStage* stage = K5WContext__CreateRenderStage(ctx, 0);
  K5WCameraDesc desc;
  K5WCameraDesc__InitDefault(&desc);
  K5WRenderStage__SetCamera(stage, K5WCamera__Create(ctx, &desc, K5WMatrix__GetIdentity()));
  static const K5WDirectionalLight light = {{0, -1, 0, 0}, {0.8f, 0.8f, 0.8f, 1}};
  K5WLightSetDesc lights;
  K5WLightSetDesc__Init(&lights);
  lights.ambient = {0.2f, 0.2f, 0.2f, 1};
  lights.directional = &light;
  lights.directionalCount = 1;
  K5WRenderStage__SetLightSet(stage, K5WLightSet__Create(ctx, &lights));
  K5WFogDesc fog = {{0.7f, 0.8f, 0.7f, 0}, 300, 0.4f, 1000, 0.5f};
  K5WRenderStage__SetFog(stage, K5WFog__Create(ctx, &fog));
  return stage;
}
