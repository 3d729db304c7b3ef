// Display service that the graphics utility library's swap calls, until the display module lands
// (whoever lands it deletes this file and PlatformPendingLayers.cpp).
#pragma once

int sceDisplaySetFrameBuf(const void* topaddr, int bufferwidth, int pixelformat, int sync);
