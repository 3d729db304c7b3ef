/*
 * Accepts any frame buffer, ignores it and returns 0.
 */
#include "platform/PlatformPendingLayers.h"

int sceDisplaySetFrameBuf(const void*, int, int, int) { return 0; }
