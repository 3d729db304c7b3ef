// The psychology test record, saved whole as the block "vorapsydata". Its fields belong to the
// psychology tests and the compatibility profile; until those are built it is kept as its bytes.
#pragma once

#include <cstdint>

struct voraPsyData {
  uint8_t bytes[8296];
};
static_assert(sizeof(voraPsyData) == 8296, "the psychology block is 8296 bytes");

void* kmvoraGetPsyData(int32_t* size);
void kmvoraSetPsyData(const void* data, int32_t size);
