// The save block "voranpc": a stored block of any size set, then every record checked and tested for
// presence, today's skeleton maps taken from it, the puzzle pieces cleared and the block read back.
#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "game/kmGame.h"
#include "game/script/voraNPC.h"
#include "game/script/voraNPCInternal.h"
#include "game/state/voraSaveBlock.h"
#include "game/state/wemGameData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  static const bool installed = (kmInstallGame(), true);
  (void)installed;
  fuzz::ConsoleInput in(data, size);
  if (!in.ok()) return 0;
  *kmwemGetGameTime() = wemGameTime{2006, 7, 10, 12, 0, 0, 1, 0};
  kmvoraSetNPCData(in.bytes(), static_cast<int32_t>(size));
  int32_t sum = 0;
  for (int32_t i = 0; i < VORA_NPC_RECORDS; i++) {
    const voraNPCInitData* r = voraNPCGetRecord(i);
    if (r->chrID == 0) break;
    sum += voraNPCIsValidRecord(r) + voraNPCIsPresent(r, r->map) + voraNPCIsPresent(r, 22);
  }
  voraNPCRebuildSkulMaps();
  for (int32_t s = -1; s < 4; s++) sum += kmvoraGetSkulMap(s);
  voraNPCClearPieces();
  int32_t stored = 0;
  kmvoraGetNPCData(&stored);
  return sum + stored == 0x7fffffff ? 1 : 0;
}
