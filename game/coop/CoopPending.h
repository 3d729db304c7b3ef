// Stand-ins of co-op play until its modules are built: the services the field calls. Whoever builds a function deletes
// it here and in CoopPending.cpp and declares it in its module's own header.
#pragma once

#include <cstdint>

// The player passed a warp door to another map during co-op play.
void bixCallBackThroughDoor(int32_t map, int32_t x, int32_t z);
