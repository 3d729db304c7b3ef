// Services the drawing layers call whose modules are not built yet: the 3D objects, 3D sprites,
// ground shadows and layer utilities that hang their phases off the 3D layer's. Whoever builds one
// moves it to its own header and deletes it here and in GxoPendingLayers.cpp.
#pragma once

#include <cstdint>

// 3D objects.
void Gxo3DObjectStartUp();
void Gxo3DObjectInit();
void Gxo3DObjectFrame();
void Gxo3DObjectExit();
void Gxo3DCountObjTextures(int32_t* counts);
// 3D sprites and ground shadows.
void Gxo3DResetSprites();
void Gxo3DTickSprites();
void Gxo3DDrawSprites(int32_t stage);
void GxoInitShadow();
void GxoExitShadow();
// Texture animations and the debug object display.
void Gxo3DClearTexAnims();
void Gxo3DTickTexAnims();
void Gxo3DReleaseTexAnims();
void Gxo3DCountTexAnimTextures(int32_t* counts);
void Gxo3DDebugDispReset();
void Gxo3DDebugDisp();
