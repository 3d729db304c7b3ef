// The bonus jigsaw record of "KMBJ.BIN" as the jigsaw window takes it: the stored block, then the
// expiry date and the picture checks over the record copied out (a picture that passes is decoded).
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "game/menu/hobiJigsawWin.h"
#include "game/state/wemBonusJigsaw.h"
#include "k5w/K5WPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > WEM_BONUS_JIGSAW_SIZE) return 0;
  // Short inputs fill the record's head; the rest stays zero, so that any input is a whole block.
  std::vector<uint8_t> block(WEM_BONUS_JIGSAW_SIZE, 0);
  if (size) std::memcpy(block.data(), data, size);
  fuzz::ConsoleInput in(block.data(), block.size());
  if (!in.ok()) return 0;
  kmwemSetSaveBonusJigsaw(in.bytes(), int32_t(block.size()));
  fuzz::ConsoleInput record(block.data(), block.size());
  kmwemCopyBonusJigsaw(record.bytes());
  if (voraJigsawBonusExpired(record.bytes(), 2006, 5, 1) == 0 &&
      voraJigsawBonusPictureOk(record.bytes(), WEM_BONUS_JIGSAW_SIZE)) {
    uint32_t picture;
    std::memcpy(&picture, record.bytes(), 4);
    K5WPicture* p = K5WPicture__Create(nullptr);
    K5WPicture__Load(p, record.bytes() + 144, int(picture), 0);
    K5WPicture__Release(p);
  }
  return 0;
}
