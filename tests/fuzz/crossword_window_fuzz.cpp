// A downloaded crossword ("KMCW.BIN") as the crossword window takes it on the second island: the block
// offered to the store, the window's field start over what the store kept, then every cell's piece
// test, words and hints, the blocked-cell list the island map draws, reveals of the kinds the input's
// last bytes name, and the completion test.
#include <cstring>

#include "FuzzInput.h"
#include "game/kmGame.h"
#include "game/menu/hobiCrossword.h"
#include "game/state/qujCrossword.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/kmGameImport.h"

namespace {

void EnterFieldOnce() {
  static bool entered = false;
  if (entered) return;
  kmInstallGame();
  static const int32_t priority[KM_MODE_MAX] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  static const GxoTaskFunc none[1] = {nullptr};
  GxoSetTaskTable(priority, none, none, none, KM_MODE_MAX, 1);
  GxoSetMode(KM_MODE_FIELD);
  GxoTaskInit();
  kmwemSetPlayerMapID(85);  // the second island: the downloaded crossword is the current one
  entered = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  EnterFieldOnce();
  fuzz::ConsoleInput in(data, size);
  if (!in.ok()) return 0;
  kmtezSetNetCrossWorldFlag(1);
  kmqujSetSaveCW(in.bytes(), int32_t(size));
  Gxo2DExit();
  hobiCrosswordInit();
  static volatile int32_t sink;
  int32_t n = 0;
  for (int32_t y = -1; y <= 12; y++)
    for (int32_t x = -1; x <= 12; x++) {
      int32_t start = 0;
      n += kmhobiCanPutCrossPiece(x, y) + hobiCrossAcrossWord(x, y, &start) + hobiCrossDownWord(x, y, &start);
      if (const char* hint = hobiCrossFindHint(1, start, y)) n += int32_t(std::strlen(hint));
    }
  int32_t xs[QUJ_CROSS_CELLS], ys[QUJ_CROSS_CELLS], count = 0;
  kmhobiGetCrossBlockCells(xs, ys, &count);
  n += count + kmhobiGetCrosswordSize();
  const uint8_t* b = in.bytes();
  for (size_t i = size >= 4 ? size - 4 : size; i < size; i++) hobiCrossReveal(b[i] % 13, (b[i] / 13) % 13, b[i] % 3);
  n += hobiCrossCheckComplete(0);
  sink = sink + n;
  return 0;
}
