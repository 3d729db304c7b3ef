// The bonus jigsaw record: the picture the online service hands out, kept for the jigsaw window and
// saved alone as the block "bjsavedata" of "KMBJ.BIN" (71852 bytes).
#pragma once

#include <cstdint>

enum { WEM_BONUS_JIGSAW_SIZE = 71852 };

// The record after a reset: -1, 512, 512, the tag "bjkm" at offsets 12 and 76, no picture.
void kmwemResetBonusJigsaw();
// Save block "bjsavedata": a stored block of another size is logged and leaves the record reset.
void* kmwemGetSaveBonusJigsaw(int32_t* size);
void kmwemSetSaveBonusJigsaw(const void* data, int32_t size);
// Copies the whole record out to / in from a caller's 71852-byte buffer.
void kmwemCopyBonusJigsaw(void* out);
void kmwemLoadBonusJigsaw(const void* in);
