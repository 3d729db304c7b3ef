// The loading screen's part in the texture purge, until the loading screen lands (whoever lands it
// deletes this file and FieldPendingLayers.cpp).
#pragma once

#include <cstdint>

// Adds 1 to counts[id] for every texture the loading screen holds on to.
void qujLoadingImageHoldTexture(int32_t* counts);
