// The game's save file "REVO.BIN": the bytes applied as a load completes (refused unless they are the
// file's exact size), then the same bytes laid into a file of that size and applied, so that every
// input reaches every block's setter; then the loaded game's catch-up and the player's return to the
// stored place, and every block read back as a save would.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/field/qujSave.h"
#include "game/kmGame.h"
#include "game/state/tezRoom.h"
#include "game/state/wemGame.h"
#include "gxo/kmMain.h"
#include "platform/PlatformClock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2 * size_t{QUJ_SAVE_GAME_SIZE}) return 0;
  static const bool installed = (kmInstallGame(), true);
  (void)installed;
  PlatformClockUseVirtualTime(ScePspDateTime{2006, 5, 1, 12, 0, 0, 0});
  kmLaunchRoom = 0;
  kmwemStartUpGame();
  // the file at any alignment, as the dialog's buffer may hold it
  std::vector<uint8_t> file(size + 1);
  if (size) std::copy(data, data + size, file.begin() + 1);
  qujSaveApplyGame(file.data() + 1, int32_t(size));
  std::vector<uint8_t> whole(size_t{QUJ_SAVE_GAME_SIZE} + 1, 0);
  std::copy(data, data + (size < size_t{QUJ_SAVE_GAME_SIZE} ? size : size_t{QUJ_SAVE_GAME_SIZE}), whole.begin() + 1);
  if (!qujSaveApplyGame(whole.data() + 1, QUJ_SAVE_GAME_SIZE)) return 1;
  kmwemEnterLoadGame();
  kmwemExitLoadGame();
  kmtezRestorePlayerInfo();
  int32_t sum = 0;
  for (const kmSaveBlock* row = kmSaveBlockTable; row->name[0] != 0; ++row) {
    int32_t n = 0;
    row->get(&n);
    sum += n;
  }
  return sum == QUJ_SAVE_GAME_SIZE ? 0 : 1;
}
