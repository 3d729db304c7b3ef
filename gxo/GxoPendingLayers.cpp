// Least versions of the services in GxoPendingLayers.h until their modules land.
#include "gxo/GxoPendingLayers.h"

int32_t GxoGetLoadFileCTGroup() { return 0; }

void Gxo3DObjectStartUp() {}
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
