// Save-block helpers shared by the game-state records saved whole into "REVO.BIN", and the get and
// set pair of the resident placement block "voranpc".
//
// A getter stores the block's size and returns the record. A setter takes the stored bytes (at any
// alignment, since blocks follow one another unpadded in the save file) and their stored size.
#pragma once

#include <cstdint>

// Copies a stored block into its record. With the record's own size (the normal case) the record is
// the stored bytes. A stored block of another size logs "invalid size!!": a longer one is cut to the
// record, a shorter one fills the record's tail with zeros (never read beyond the stored bytes).
void voraCopySaveBlock(void* record, int32_t recordSize, const void* data, int32_t size);

void* kmvoraGetNPCData(int32_t* size);
void kmvoraSetNPCData(const void* data, int32_t size);
