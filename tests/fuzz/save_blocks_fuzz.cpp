// Save files: every save block of the game state set from the input in the order a save file holds
// them (a short file leaves the last blocks short or empty), then the loaded game's catch-up, a frame
// of the day machinery, the player's return to the stored place and a save of every block again.
#include <algorithm>
#include <iterator>
#include <vector>

#include "SaveBlocks.h"
#include "game/state/wemGame.h"
#include "gxo/kmMain.h"
#include "platform/PlatformClock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PlatformClockUseVirtualTime(ScePspDateTime{2006, 5, 1, 12, 0, 0, 0});
  kmLaunchRoom = 0;
  kmwemStartUpGame();
  // the blocks' sizes, as the save task's table lists them (a getter does the saving's bookkeeping, so
  // it is asked only once, before any block is set)
  static int32_t sizes[std::size(fuzz::kSaveBlocks)] = {};
  if (sizes[0] == 0)
    for (size_t i = 0; i < std::size(fuzz::kSaveBlocks); i++) fuzz::kSaveBlocks[i].get(&sizes[i]);
  size_t at = 0;
  for (size_t i = 0; i < std::size(fuzz::kSaveBlocks); i++) {
    const fuzz::SaveBlock& b = fuzz::kSaveBlocks[i];
    const size_t n = std::min(size - at, size_t(sizes[i]));
    // blocks lie back to back in the file, at any alignment: one byte in front of each
    std::vector<uint8_t> stored(n + 1);
    if (n) std::copy(data + at, data + at + n, stored.begin() + 1);
    b.set(stored.data() + 1, int32_t(n));
    at += n;
  }
  kmwemEnterLoadGame();
  kmwemExitLoadGame();
  kmwemFrameGame();
  kmtezRestorePlayerInfo();
  for (const fuzz::SaveBlock& b : fuzz::kSaveBlocks) {
    int32_t n = 0;
    b.get(&n);
  }
  return 0;
}
