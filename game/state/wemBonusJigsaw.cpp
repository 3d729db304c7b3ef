// The bonus jigsaw record (see wemBonusJigsaw.h).
#include "game/state/wemBonusJigsaw.h"

#include <cstddef>
#include <cstring>

#include "gxo/GxoDebug.h"

namespace {

struct wemBonusJigsawRecord {
  int32_t head[3];  // -1, 512, 512 after a reset
  char tag[64];     // "bjkm"
  char tag2[64];    // "bjkm"
  int32_t spare;
  uint8_t picture[71680];
  int32_t tail[7];
};
static_assert(sizeof(wemBonusJigsawRecord) == WEM_BONUS_JIGSAW_SIZE, "the bonus jigsaw block is 71852 bytes");
static_assert(offsetof(wemBonusJigsawRecord, tag) == 12 && offsetof(wemBonusJigsawRecord, tag2) == 76 &&
                  offsetof(wemBonusJigsawRecord, picture) == 144 && offsetof(wemBonusJigsawRecord, tail) == 71824,
              "bonus jigsaw field offsets");

wemBonusJigsawRecord wemBonusJigsaw;

}  // namespace

void kmwemResetBonusJigsaw() {
  std::memset(&wemBonusJigsaw, 0, sizeof wemBonusJigsaw);
  wemBonusJigsaw.head[0] = -1;
  wemBonusJigsaw.head[1] = 512;
  wemBonusJigsaw.head[2] = 512;
  std::memcpy(wemBonusJigsaw.tag, "bjkm", 5);
  std::memcpy(wemBonusJigsaw.tag2, "bjkm", 5);
}

void* kmwemGetSaveBonusJigsaw(int32_t* size) {
  *size = (int32_t)sizeof wemBonusJigsaw;
  return &wemBonusJigsaw;
}

void kmwemSetSaveBonusJigsaw(const void* data, int32_t size) {
  if (size != (int32_t)sizeof wemBonusJigsaw) {
    // refused, and the record is the reset one: the game goes on without a bonus jigsaw (the console's
    // program ended here with exit code 1)
    GxoPrintf("[QUJ BJ] ERROR. %s %d %d \n ", "AS_BONUSJIGSAW", size, (int32_t)sizeof wemBonusJigsaw);
    kmwemResetBonusJigsaw();
    return;
  }
  std::memcpy(&wemBonusJigsaw, data, sizeof wemBonusJigsaw);  // the block may lie at any alignment
  GxoPrintf("Set Save BJ.\n");
}

void kmwemCopyBonusJigsaw(void* out) { std::memcpy(out, &wemBonusJigsaw, sizeof wemBonusJigsaw); }

void kmwemLoadBonusJigsaw(const void* in) { std::memcpy(&wemBonusJigsaw, in, sizeof wemBonusJigsaw); }
