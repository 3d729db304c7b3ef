// Crosswords: a crossword file, a downloaded crossword and the "KMCW.BIN" block as the store takes
// them, then every cell and clue of what was stored read as the crossword window reads them.
#include <cstring>

#include "FuzzInput.h"
#include "game/state/qujCrossword.h"

namespace {

void Walk(const qujCrossData& cw) {
  static volatile size_t sink;  // keeps the reads
  size_t n = std::strlen(cw.cross) + std::strlen(cw.crossCome);
  for (int32_t i = 0; i < cw.side * cw.side; i++) n += uint8_t(cw.answer[i][0]) + uint8_t(cw.answer[i][1]);
  for (int32_t i = 0; i < cw.acrossNum; i++) n += std::strlen(cw.acrossText[i]) + size_t(cw.acrossX[i]);
  for (int32_t i = 0; i < cw.downNum; i++) n += std::strlen(cw.downText[i]) + size_t(cw.downY[i]);
  sink = sink + n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  fuzz::ConsoleInput in(data, size);
  if (!in.ok()) return 0;
  static qujCrossData cw;
  std::memset(&cw, 0, sizeof cw);
  kmqujSetNetCrossData(&cw);
  kmqujSetSaveCW(in.bytes(), int32_t(size));
  kmqujGetNetCrossData(&cw);
  Walk(cw);
  if (size >= sizeof cw) {
    std::memcpy(&cw, in.bytes(), sizeof cw);
    if (kmqujCheckCrossData(&cw)) Walk(cw);
    kmqujSetNetCrossData(reinterpret_cast<const qujCrossData*>(in.bytes()));
    kmqujGetNetCrossData(&cw);
    Walk(cw);
  }
  return 0;
}
