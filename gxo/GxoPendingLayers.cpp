// Least versions of the services in GxoPendingLayers.h until their modules land.
#include "gxo/GxoPendingLayers.h"

#include "gxo/gxo3d/Gxo3DCache.h"

// The object pool sets up the model and motion caches at its start-up.
void Gxo3DObjectStartUp() { Gxo3DResCacheStartUp(); }
void Gxo3DObjectInit() {}
void Gxo3DObjectFrame() {}
void Gxo3DObjectExit() {}
void Gxo3DCountObjTextures(int32_t*) {}
void Gxo3DResetSprites() {}
void Gxo3DTickSprites() {}
void Gxo3DDrawSprites(int32_t) {}
void GxoInitShadow() {}
void GxoExitShadow() {}
void Gxo3DClearTexAnims() {}
void Gxo3DTickTexAnims() {}
void Gxo3DReleaseTexAnims() {}
void Gxo3DCountTexAnimTextures(int32_t*) {}
void Gxo3DDebugDispReset() {}
void Gxo3DDebugDisp() {}
