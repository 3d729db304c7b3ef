// The disc file table: every file of the game disc under "disc0:/PSP_GAME/" with its start sector and
// size, in ascending sector order. The build makes it from the disc image (quj_discbuild table), and
// both programs compile the same table in, with the identity of the image it was made from (the
// programs refuse any other image: PlatformExpectDiscImage).
#pragma once

#include <cstdint>

#include "platform/PlatformDiscImage.h"

struct GxoDiscFile {
  const char* name;  // path relative to "disc0:/PSP_GAME/", such as "USRDIR/data/start/tex1.gma"
  uint32_t sector;   // first 2048-byte sector from the start of the disc
  uint32_t size;     // size in bytes
};

extern const GxoDiscFile GxoDiscFileTable[];
extern const int GxoDiscFileTableCount;
extern const DiscImageIdentity GxoDiscFileTableImage;
