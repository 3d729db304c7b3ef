/*
 * Leaves the texture counts untouched, as a loading screen holding none would.
 */
#include "game/field/FieldPendingLayers.h"

void qujLoadingImageHoldTexture(int32_t*) {}
