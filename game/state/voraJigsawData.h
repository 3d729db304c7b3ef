// The jigsaw record, saved whole as the block "vorajigsawdata". Its fields belong to the jigsaw
// state and the trivia text index; until those are built it is kept as its bytes.
#pragma once

#include <cstdint>

struct voraJigsawData {
  uint8_t bytes[2760];
};
static_assert(sizeof(voraJigsawData) == 2760, "the jigsaw block is 2760 bytes");

void* kmvoraGetJigsawData(int32_t* size);
void kmvoraSetJigsawData(const void* data, int32_t size);
