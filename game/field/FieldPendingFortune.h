// Temporary stand-in for the field's character registry as the fortune code uses it. Whoever builds
// the character registry replaces it and deletes this file and FieldPendingFortune.cpp.
#pragma once

#include <cstdint>

// Model id of the 3D object of a character slot, -1 when the slot has no object.
int32_t qujCharaGetModelId(int32_t slot);
