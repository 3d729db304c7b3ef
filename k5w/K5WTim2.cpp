/*
 * Locates pictures, mipmap levels and palettes by adding up the sizes stored in the file: the file
 * header gives the first picture, each picture's total size leads to the next, and a picture's
 * header size leads to its pixels. The accessors do no bounds checks, so K5WTim2__CheckSize has to
 * pass before they run on bytes of unknown length, and K5WTim2__Check has to accept the version
 * separately. Level sizes come from two sources, the stored table for stepping through the data
 * and the dimensions for the pixels needed, and the size check compares them.
 */
#include "k5w/K5WTim2.h"

#include <cstring>

namespace {

const uint8_t* Bytes(const void* p) { return static_cast<const uint8_t*>(p); }

// Built byte by byte, so neither alignment nor the host's byte order matters: bytes 10 20 00 00
// read as 0x2010.
uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

size_t FirstPictureOffset(const K5WTim2File* f) { return f->formatId != 0 ? 128 : 16; }

// Stored byte size of level i of a picture with two or more levels.
uint32_t StoredLevelSize(const K5WTim2Picture* p, int i) {
  return ReadU32(Bytes(p) + kK5WTim2LevelSizeOffset + 4 * size_t(i));
}

// Works in 64 bits so that the caller's multiplication by the height cannot wrap. Two 4-bit texels
// share a byte and an odd one takes a whole byte: width 5 needs 3 bytes.
uint64_t RowBytes(int type, uint64_t w) {
  switch (type) {
    case K5W_TIM2_RGB16: return w * 2;
    case K5W_TIM2_RGB24: return w * 3;
    case K5W_TIM2_RGB32: return w * 4;
    case K5W_TIM2_IDTEX4: return (w + 1) / 2;
    default: return w;
  }
}

}  // namespace

int K5WTim2__Check(const void* file) {
  const K5WTim2File* f = static_cast<const K5WTim2File*>(file);
  int kind;
  if (std::memcmp(f->magic, "TIM2", 4) == 0) {
    kind = 1;
  } else if (std::memcmp(f->magic, "CLT2", 4) == 0) {
    kind = 2;
  } else {
    return 0;
  }
  if (f->version == 3 || f->version == 0x82) return kind;
  if (f->version == 4 && f->formatId < 2) return kind;
  return 0;
}

K5WTim2Picture* K5WTim2__GetPicture(const void* file, int i) {
  const K5WTim2File* f = static_cast<const K5WTim2File*>(file);
  if (i < 0 || i >= int(f->pictureCount)) return nullptr;
  const uint8_t* p = Bytes(file) + FirstPictureOffset(f);
  for (int k = 0; k < i; k++) p += reinterpret_cast<const K5WTim2Picture*>(p)->totalSize;
  return const_cast<K5WTim2Picture*>(reinterpret_cast<const K5WTim2Picture*>(p));
}

// Dimensions are shifted, so they round down: width 5 at level 1 is 2, where K5WTim2__CheckSize
// halves upwards to 3. A 5 by 5 RGB24 level has 75 bytes and returns 80.
uint32_t K5WTim2__GetLevelSize(const K5WTim2Picture* picture, int level, int* width, int* height) {
  uint32_t w = uint32_t(picture->width) >> level;
  uint32_t h = uint32_t(picture->height) >> level;
  if (width) *width = int(w);
  if (height) *height = int(h);
  uint32_t bytes;
  switch (picture->imageType) {
    case K5W_TIM2_RGB16: bytes = w * h * 2; break;
    case K5W_TIM2_RGB24: bytes = w * h * 3; break;
    case K5W_TIM2_RGB32: bytes = w * h * 4; break;
    case K5W_TIM2_IDTEX4: bytes = w * h / 2; break;
    default: bytes = w * h; break;
  }
  return (bytes + 15) & ~15u;
}

uint8_t* K5WTim2__GetLevelData(const K5WTim2Picture* picture, int level) {
  if (level < 0 || level >= int(picture->levelCount)) return nullptr;
  const uint8_t* p = Bytes(picture) + picture->headerSize;
  // Level 0 starts right after the header and needs no table, so a one-level picture, which has
  // none, is never asked for a stored size.
  for (int k = 0; k < level; k++) p += StoredLevelSize(picture, k);
  return const_cast<uint8_t*>(p);
}

int K5WTim2__GetPaletteCount(const K5WTim2Picture* picture) {
  switch (picture->imageType) {
    case K5W_TIM2_IDTEX4: return (picture->clutColors + 15) / 16;
    case K5W_TIM2_IDTEX8: return (picture->clutColors + 255) / 256;
    default: return 0;
  }
}

uint8_t* K5WTim2__GetPaletteData(const K5WTim2Picture* picture) {
  if (picture->clutColors == 0) return nullptr;
  return const_cast<uint8_t*>(Bytes(picture) + picture->headerSize + picture->imageSize);
}

int K5WTim2__IsEmpty(const K5WTim2Picture* picture) { return picture->privateFlags == 0 ? 1 : 0; }

int K5WTim2__CheckSize(const void* file, size_t size) {
  if (file == nullptr || size < sizeof(K5WTim2File)) return 0;
  const K5WTim2File* f = static_cast<const K5WTim2File*>(file);
  if (std::memcmp(f->magic, "TIM2", 4) != 0 && std::memcmp(f->magic, "CLT2", 4) != 0) return 0;
  uint64_t at = FirstPictureOffset(f);
  // picture headers are read in place as 32-bit words: the file and every header start at a multiple
  // of four
  if (reinterpret_cast<uintptr_t>(file) % 4 != 0) return 0;
  for (int i = 0; i < int(f->pictureCount); i++) {
    // The first test has to come first: it keeps size - at from wrapping in the second.
    if (at > size || size - at < sizeof(K5WTim2Picture) || at % 4 != 0) return 0;
    const K5WTim2Picture* p = reinterpret_cast<const K5WTim2Picture*>(Bytes(file) + at);
    uint64_t rest = size - at;
    uint64_t header = p->headerSize;
    if (header < sizeof(K5WTim2Picture)) return 0;
    // The size table must fit in the header: three levels need 64 + 12 = 76 bytes.
    if (p->levelCount >= 2 && header < kK5WTim2LevelSizeOffset + 4 * uint64_t(p->levelCount)) return 0;
    // Summed in 64 bits so that large fields cannot wrap. Total size is thereby at least the
    // header size, so the walk moves forward at every picture.
    if (header + uint64_t(p->imageSize) + p->clutSize > p->totalSize || p->totalSize > rest) return 0;
    // Every level lies inside the image data and holds the rows the readers take from it, whether
    // its size is taken by halving upwards or by shifting down.
    uint64_t offset = 0;
    uint64_t w = p->width, h = p->height;
    for (int level = 0; level < int(p->levelCount); level++) {
      uint64_t levelSize = p->levelCount >= 2 ? StoredLevelSize(p, level) : p->imageSize;
      uint64_t need = RowBytes(p->imageType, w) * h;
      if (offset + levelSize > p->imageSize || need > levelSize) return 0;
      offset += levelSize;
      w = (w + 1) / 2;
      h = (h + 1) / 2;
    }
    // the palette, read as one row of its colour type
    if (p->clutColors != 0 && RowBytes(p->clutType & 7, p->clutColors) > p->clutSize) return 0;
    at += p->totalSize;
  }
  return 1;
}

uint32_t K5WTim2__RowBytes(int type, uint32_t width) { return uint32_t(RowBytes(type, width)); }

void K5WTim2__SwapClutRuns(uint8_t* entries, int colors, int entryBytes) {
  for (int run = 0; run < colors; run += 32) {
    // The second bound handles a short last run: with 20 colours only entries 8-11 change places
    // with 16-19. An entry may have at most 4 bytes, the size of tmp.
    for (int i = 8; i < 16 && run + i + 8 < colors; i++) {
      uint8_t tmp[4];
      uint8_t* a = entries + size_t(run + i) * entryBytes;
      uint8_t* b = entries + size_t(run + i + 8) * entryBytes;
      std::memcpy(tmp, a, entryBytes);
      std::memcpy(a, b, entryBytes);
      std::memcpy(b, tmp, entryBytes);
    }
  }
}
