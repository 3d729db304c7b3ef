/*
 * Keeps picture objects, each with an image, an optional palette and animation sequences, and
 * moves them through time. Loading either walks a GIM container, checking and copying its parts
 * into reference-counted blocks, or hands the data to the TIM2, BMP or TGA reader; blocks can also
 * be built around given pixels. GIM loading and the create functions end in Refresh, which derives
 * the flags and sizes used later. SelectSequence applies a sequence's start values, then Advance
 * steps the time and evaluates its tracks into the picture's fields. The allocation hooks are
 * shared by all pictures and must still match when memory is freed.
 */
#include "k5w/K5WPicture.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "k5w/K5WPictureLoad.h"
#include "platform/ConsoleHeap.h"

namespace {

constexpr int kMaxImageSide = 512;
constexpr int kMaxColors = 256;
// Also the size of the level offset array in BuildBlock, so level counts must be checked against
// it before a block is built.
constexpr int kMaxLevels = 8;

void* ConsoleAlloc(size_t size) { return PlatformHeapAlloc(size, 16); }
void ConsoleFree(void* p) { PlatformHeapFree(p); }

// Two pairs: the general one serves picture objects, sequence arrays and sequence copies, the
// image one serves image and palette blocks. Memory goes back through the hook set at that moment,
// so changing a pair while its blocks are alive hands them to the wrong function.
struct Hooks {
  K5WPictureAllocFunc allocate = std::malloc;
  K5WPictureFreeFunc free = std::free;
  K5WPictureAllocFunc imageAllocate = ConsoleAlloc;
  K5WPictureFreeFunc imageFree = ConsoleFree;
};
Hooks hooks;

// A size of 0 gives null without calling the hook, which callers treat like a failed allocation.
void* GeneralAlloc(size_t size) { return size == 0 ? nullptr : hooks.allocate(size); }
void GeneralFree(void* p) {
  if (p) hooks.free(p);
}
void* ImageAlloc(size_t size) { return size == 0 ? nullptr : hooks.imageAllocate(size); }
void ImageFree(void* p) {
  if (p) hooks.imageFree(p);
}

// The order matters: a picture's blendPreset is a position in this table, 0 to 6, and new pictures
// start with 1.
constexpr K5WPictureBlend kBlendPresets[7] = {
    {0, 10, 10, 0x00000000u},  // opaque replace
    {0, 2, 3, 0xFFFFFFFFu},    // alpha blend
    {0, 2, 10, 0xFFFFFFFFu},   // add
    {2, 2, 10, 0xFFFFFFFFu},   // subtract
    {3, 2, 10, 0xFFFFFFFFu},   // minimum
    {4, 2, 10, 0xFFFFFFFFu},   // maximum
    {5, 2, 10, 0xFFFFFFFFu},   // absolute difference
};

// Values are put together byte by byte, low byte first, so the source needs no alignment.
uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
int16_t ReadS16(const uint8_t* p) { return int16_t(ReadU16(p)); }
uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Float to integer toward zero, saturated (NaN gives 0).
int32_t Trunc(float f) {
  // NaN is the one value that does not equal itself.
  if (!(f == f)) return 0;
  // 2147483520 is the largest float below 2^31. Saturating from there keeps the cast below within
  // int32 range, outside which it would be undefined.
  if (f >= 2147483520.0f) return INT32_MAX;
  if (f <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(f);
}

// The integer of an animation value: truncated, one less for negative values.
int32_t ParamInt(float v) { return v < 0.0f ? Trunc(v) - 1 : Trunc(v); }

// 0 and 1 give 1, 480 gives 512, and a power of two gives itself.
uint32_t NextPow2(uint32_t n) { return n <= 1 ? 1 : std::bit_ceil(n); }

// The remainder in C++ takes the sign of the dividend: -1 % 4 is -1, which is moved up to frame 3.
int Modulo(int frame, int count) {
  int m = frame % count;
  return m < 0 ? m + count : m;
}

// Duplicated pictures share blocks, so only the last holder frees the memory. Pixels supplied by a
// caller lie outside the block and are not freed with it.
void DropBlock(K5WImageBlock* b) {
  if (b == nullptr) return;
  if (b->refCount <= 1) {
    b->refCount = 0;
    ImageFree(b);
  } else {
    b->refCount--;
  }
}

// Same counting as for image blocks, but sequence copies come from the general allocator and must
// return there.
void DropSequence(K5WSequenceBlock* s) {
  if (s == nullptr) return;
  if (s->refCount <= 1) {
    s->refCount = 0;
    GeneralFree(s);
  } else {
    s->refCount--;
  }
}

// Sets what must not be zero. The range is wide enough to hardly ever wrap, and sequence index -1
// means none, so Advance treats the time as a frame number. A CLUT mask of 255 passes a full 8-bit
// index.
void SetDefaults(K5WPicture* p) {
  std::memset(static_cast<void*>(p), 0, sizeof(*p));
  p->refCount = 1;
  p->uvTransform = {0.0f, 0.0f, 1.0f, 1.0f};
  p->range[0] = -1000000.0f;
  p->range[1] = 1000000.0f;
  p->speed = 12.0f;
  p->sequenceIndex = -1;
  p->clutMode[1] = 255;
  p->blendPreset = 1;
  p->texFunction[1] = 1;
  p->filter[0] = 1;
  p->filter[1] = 7;
}

// ---- GIM files ----

// A block of a GIM file: a 16-byte header, its own data, then its children up to its size.
struct GimBlock {
  uint16_t type;
  uint32_t size;
  // Both offsets count from the start of the block; its own data lies between dataOffset and
  // childOffset.
  uint32_t childOffset;
  uint32_t dataOffset;
};

constexpr char kGimSignature[12] = {'M', 'I', 'G', '.', '0', '0', '.', '1', 'P', 'S', 'P', '\0'};
constexpr size_t kGimRootOffset = 16;
// Block types of a GIM file: the pictures among the root's children, and a picture's parts.
constexpr int kGimBlockPicture = 3;
constexpr int kGimBlockImage = 4;
constexpr int kGimBlockPalette = 5;
constexpr int kGimBlockSequence = 6;

// Reads the header of the block at p, of which avail bytes are known to be there. The block must
// fit in them and its data and children must lie inside it.
bool ReadGimBlock(const uint8_t* p, size_t avail, GimBlock* b) {
  if (avail < 16) return false;
  b->type = ReadU16(p);
  b->size = ReadU32(p + 4);
  b->childOffset = ReadU32(p + 8);
  b->dataOffset = ReadU32(p + 12);
  // A size of at least 16 guarantees that a walk over children moves forward. The order dataOffset
  // <= childOffset <= size keeps childOffset - dataOffset from wrapping when it is used as a
  // length.
  return b->size >= 16 && b->size <= avail && b->dataOffset <= b->childOffset && b->childOffset <= b->size;
}

// Walks the children of a block; visit(child, header, bytes available from the child) returns false
// to stop. False when a child does not fit inside its parent.
template <class F>
bool ForEachGimChild(const uint8_t* block, const GimBlock& b, F visit) {
  size_t at = b.childOffset;
  while (at < b.size) {
    GimBlock child;
    if (!ReadGimBlock(block + at, b.size - at, &child)) return false;
    // A stop asked for by the visitor still counts as success, so a visitor that fails has to
    // record it in a variable of its own, as LoadGim does with ok.
    if (!visit(block + at, child)) return true;
    at += child.size;
  }
  return true;
}

// The picture block number index of a GIM file of size bytes, with the bytes available from it.
const uint8_t* FindGimPicture(const uint8_t* data, size_t size, int index, size_t* avail, int* count) {
  GimBlock root;
  *count = 0;
  // The size test comes first because the subtraction would wrap for a file shorter than 16 bytes.
  if (size < kGimRootOffset || !ReadGimBlock(data + kGimRootOffset, size - kGimRootOffset, &root)) {
    return nullptr;
  }
  const uint8_t* found = nullptr;
  const uint8_t* rootp = data + kGimRootOffset;
  // The walk goes on after a match, so count ends as the total number of pictures. An index of -1
  // matches nothing and only counts.
  bool ok = ForEachGimChild(rootp, root, [&](const uint8_t* child, const GimBlock& h) {
    if (h.type == kGimBlockPicture) {
      if (*count == index) {
        found = child;
        *avail = h.size;
      }
      (*count)++;
    }
    return true;
  });
  // A broken child anywhere in the chain discards a picture that was already found.
  if (!ok) {
    *count = 0;
    return nullptr;
  }
  return found;
}

// Checks a copied image or palette block: header fields the drawing code relies on, the level table
// and every level of every frame inside the len bytes of the copy.
bool ValidBlock(const uint8_t* copy, size_t len, bool palette) {
  if (len < sizeof(K5WImageBlock)) return false;
  // The header is read through a local copy because the source bytes may not be aligned for the
  // struct.
  K5WImageBlock h;
  std::memcpy(&h, copy, sizeof(h));
  int bpp = K5WPicture__BitsPerPixel(h.format);
  // Refresh later divides by bitsPerPixel and by a pixel count derived from pitchAlign, so neither
  // may hold an unexpected value.
  if (bpp == 0 || h.bitsPerPixel != bpp || h.pitchAlign != 16) return false;
  if (h.levelCount < 1 || h.levelCount > kMaxLevels || h.frameCount < 1) return false;
  if (h.width < 1 || h.height < 1) return false;
  if (palette ? h.width > kMaxColors : (h.width > kMaxImageSide || h.height > kMaxImageSide)) return false;
  // 64-bit arithmetic keeps the products and sums below from wrapping past the length tests.
  uint64_t entries = uint64_t(h.levelCount) * h.frameCount;
  if (h.tableOffset % 4 != 0 || h.tableOffset < sizeof(K5WImageBlock) || h.tableOffset + 4 * entries > len) {
    return false;
  }
  for (uint32_t f = 0; f < h.frameCount; f++) {
    uint32_t w = h.width, ht = h.height;
    for (uint32_t l = 0; l < h.levelCount; l++) {
      // Table entries run through all levels of frame 0, then all levels of frame 1, and so on.
      uint64_t off = ReadU32(copy + h.tableOffset + 4 * (l + uint64_t(h.levelCount) * f));
      uint64_t extent = uint64_t(K5WImageBlock__Pitch(w, bpp)) * ht;
      if (off + extent > len) return false;
      // Type 1 halves each level, rounding up: a width of 5 goes 5, 3, 2, 1, 1. With other types
      // all levels keep the full size.
      if (h.levelType == 1) {
        w = (w + 1) / 2;
        ht = (ht + 1) / 2;
      }
    }
  }
  return true;
}

// Walks a key stream at off to its end: every segment whole and the stream closed by a zero word and
// its value, all inside len bytes.
bool ValidKeyStream(const uint8_t* seq, size_t len, uint64_t off) {
  for (;;) {
    if (off + 2 > len) return false;
    // A negative word -n starts a run of n values, one per time unit. A positive word n is one
    // value that lasts n units. Zero ends the stream and is followed by the final value.
    int w = ReadS16(seq + off);
    off += 2;
    if (w == 0) return off + 2 <= len;
    // Skips the values after the header: 6 bytes for -3, 2 bytes for 5. Each pass moves at least 4
    // bytes on, so the walk ends.
    off += w < 0 ? 2 * uint64_t(-w) : 2;
  }
}

// EvaluateStream gets no length, so every stream has to be walked to its end here before a
// sequence is accepted. Setup entries take 4 bytes and track records 8, with the stream offset in
// a record's second half.
bool ValidSequence(const uint8_t* seq, size_t len) {
  if (len < sizeof(K5WSequenceBlock)) return false;
  K5WSequenceBlock h;
  std::memcpy(&h, seq, sizeof(h));
  if (uint64_t(h.setupOffset) + 4 * uint64_t(h.setupCount) > len) return false;
  if (uint64_t(h.trackOffset) + 8 * uint64_t(h.trackCount) > len) return false;
  for (uint32_t i = 0; i < h.trackCount; i++) {
    // Read as signed so that offsets of 2^31 and above are refused as negative.
    int32_t stream = int32_t(ReadU32(seq + h.trackOffset + 8 * i + 4));
    if (stream < 0 || !ValidKeyStream(seq, len, uint64_t(stream))) return false;
  }
  return true;
}

// Copies the data part of a child block and turns its level table into addresses.
K5WImageBlock* CopyImageBlock(const uint8_t* child, const GimBlock& h, bool palette) {
  size_t len = h.childOffset - h.dataOffset;
  const uint8_t* src = child + h.dataOffset;
  // Checked before the copy is made, while the table still holds offsets.
  if (!ValidBlock(src, len, palette)) return nullptr;
  uint8_t* copy = static_cast<uint8_t*>(ImageAlloc(len));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, src, len);
  K5WImageBlock* b = reinterpret_cast<K5WImageBlock*>(copy);
  p32<uint8_t>* table = K5WImageBlock__Table(b);
  // Each entry changes from an offset within the data to an address inside the copy. This must
  // happen just once per block.
  for (uint32_t i = 0; i < uint32_t(b->levelCount) * b->frameCount; i++) table[i] = copy + table[i].raw();
  // The count stored in the data is ignored; the picture is the first holder.
  b->refCount = 1;
  return b;
}

// A bad block header leaves the picture as it was. Any later failure returns 0 with the old
// contents gone and possibly some new parts attached, which Clear or Release gives back.
int LoadGim(K5WPicture* picture, const uint8_t* block, size_t avail) {
  GimBlock pb;
  if (!ReadGimBlock(block, avail, &pb)) return 0;
  K5WPicture__Clear(picture);
  int sequences = 0;
  // The first pass counts the sequences to size the array and proves the child chain whole, so the
  // result of the second walk need not be tested.
  if (!ForEachGimChild(block, pb, [&](const uint8_t*, const GimBlock& h) {
        if (h.type == kGimBlockSequence) sequences++;
        return true;
      })) {
    return 0;
  }
  if (sequences > 0) {
    picture->sequences = static_cast<K5WSequenceBlock**>(GeneralAlloc(sizeof(K5WSequenceBlock*) * sequences));
    if (picture->sequences == nullptr) return 0;
  }
  bool haveImage = false, havePalette = false, ok = true;
  ForEachGimChild(block, pb, [&](const uint8_t* child, const GimBlock& h) {
    // Only the first image and the first palette are taken; further ones are skipped without an
    // error.
    if (h.type == kGimBlockImage && !haveImage) {
      haveImage = true;
      picture->image = CopyImageBlock(child, h, false);
      ok = picture->image != nullptr;
    } else if (h.type == kGimBlockPalette && !havePalette) {
      havePalette = true;
      picture->palette = CopyImageBlock(child, h, true);
      ok = picture->palette != nullptr;
    } else if (h.type == kGimBlockSequence) {
      size_t len = h.childOffset - h.dataOffset;
      const uint8_t* src = child + h.dataOffset;
      uint8_t* copy = ValidSequence(src, len) ? static_cast<uint8_t*>(GeneralAlloc(len)) : nullptr;
      ok = copy != nullptr;
      if (ok) {
        std::memcpy(copy, src, len);
        K5WSequenceBlock* s = reinterpret_cast<K5WSequenceBlock*>(copy);
        s->refCount = 1;
        // The count grows only once the copy is stored, so Clear never meets an unset entry after
        // a failure.
        picture->sequences[picture->sequenceCount++] = s;
      }
    }
    return ok;
  });
  if (!ok) return 0;
  // Refresh needs image, palette and sequences in place, so it runs after the walk.
  K5WPicture__Refresh(picture);
  K5WSystem__WritebackCache();
  return 1;
}

// ---- Animation tracks ----

// The values of a key stream at time t: a and b with the fraction between them.
void EvaluateStream(const uint8_t* seq, uint32_t off, float t, float* a, float* b, float* fraction) {
  // Times before the start hold the first value.
  if (t < 0.0f) t = 0.0f;
  // k is the whole part of t. Both are reduced by the length of each segment passed, so they stay
  // relative to the current one.
  int32_t k = Trunc(t);
  const uint8_t* p = seq + off;
  for (;;) {
    int w = ReadS16(p);
    if (w == 0) {
      *a = *b = ReadS16(p + 2);
      *fraction = 0.0f;
      return;
    }
    // Example: for the words -3, 10, 20, 30, 4, 50, 0, 70, time 1.25 gives a = 20, b = 30 and
    // fraction 0.25. Time 2.5 gives a = 30 and takes b = 50 from the next segment, with fraction
    // 0.5.
    if (w < 0) {
      int n = -w;
      if (k < n) {
        *a = ReadS16(p + 2 + 2 * k);
        // the value after the run's last is the first value of the next segment, the word after
        // that segment's header
        *b = k + 1 < n ? ReadS16(p + 2 + 2 * (k + 1)) : ReadS16(p + 2 + 2 * n + 2);
        *fraction = t - float(k);
        return;
      }
      p += 2 + 2 * n;
      k -= n;
      t -= float(n);
    } else {
      // In the same example, time 4 lies 1 unit into the segment of length 4: a = 50, b = 70,
      // fraction 0.25. From time 7 on the closing value 70 is held. As the closing zero has a
      // value too, looking one segment ahead stays inside the stream.
      if (k < w) {
        *a = ReadS16(p + 2);
        *b = ReadS16(p + 6);
        *fraction = t / float(w);
        return;
      }
      p += 4;
      k -= w;
      t -= float(w);
    }
  }
}

// Mode word of a track: the interpolation in bits 0-3 (linear, else step) and frame blending.
constexpr int kTrackInterpolation = 0xF;
constexpr int kTrackLinear = 1;
constexpr int kTrackFrameBlend = 0x80;  // frame channels: blend two frames

void EvaluateTrack(K5WPicture* picture, const K5WSequenceBlock* s, uint32_t i) {
  const uint8_t* seq = reinterpret_cast<const uint8_t*>(s);
  // A track record is a u16 channel, a u16 mode and a u32 stream offset from the start of the
  // sequence block.
  const uint8_t* track = seq + s->trackOffset + 8 * i;
  int channel = ReadU16(track);
  int mode = ReadU16(track + 2);
  uint32_t stream = ReadU32(track + 4);
  float a, b, fraction;
  EvaluateStream(seq, stream, picture->time, &a, &b, &fraction);
  bool linear = (mode & kTrackInterpolation) == kTrackLinear;
  // Without linear mode the value stays at a until the next key.
  float value = linear ? a + (b - a) * fraction : a;
  if ((channel == K5W_PICTURE_CHANNEL_IMAGE_FRAME || channel == K5W_PICTURE_CHANNEL_PALETTE_FRAME) &&
      (mode & kTrackFrameBlend)) {
    // Image and palette have separate frame pairs but share one frameBlend, so the last such track
    // evaluated sets it.
    int32_t* frames = channel == K5W_PICTURE_CHANNEL_IMAGE_FRAME ? picture->imageFrame : picture->paletteFrame;
    if (linear && a != b) {
      int32_t f0 = ParamInt(value);
      // The frame being left goes first. Rising from 2 to 5 at value 3.25 gives frames 3 and 4
      // with blend 0.25; falling from 5 to 2 at the same value gives frames 4 and 3 with blend
      // 0.75.
      if (a < b) {
        frames[0] = f0;
        frames[1] = f0 + 1;
        picture->frameBlend = value - float(f0);
      } else {
        frames[0] = f0 + 1;
        frames[1] = f0;
        picture->frameBlend = float(f0 + 1) - value;
      }
    } else {
      // In step mode the two key values are themselves the frames, mixed by how far the segment
      // has run.
      frames[0] = Trunc(a);
      frames[1] = Trunc(b);
      picture->frameBlend = fraction;
    }
    return;
  }
  K5WPicture__SetParam(picture, channel, value);
}

}  // namespace

// The result 0 marks an unknown format, and loading and creation use it as their format test.
int K5WPicture__BitsPerPixel(int format) {
  static constexpr int kBits[8] = {16, 16, 16, 32, 4, 8, 16, 32};
  return format >= 0 && format < 8 ? kBits[format] : 0;
}

// Replaces the image pair as well, so a separate image allocator has to be set after this call. A
// null function falls back by itself: malloc and free for the general pair, the console heap for
// images.
void K5WPicture__SetAllocator(K5WPictureAllocFunc allocate, K5WPictureFreeFunc free) {
  hooks.allocate = allocate ? allocate : std::malloc;
  hooks.free = free ? free : std::free;
  K5WPicture__SetImageAllocator(allocate, free);
}

void K5WPicture__SetImageAllocator(K5WPictureAllocFunc allocate, K5WPictureFreeFunc free) {
  hooks.imageAllocate = allocate ? allocate : ConsoleAlloc;
  hooks.imageFree = free ? free : ConsoleFree;
}

// The picture starts with one reference, which the caller gives up through Release.
K5WPicture* K5WPicture__Create(const void* gimPictureBlock) {
  K5WPicture* p = static_cast<K5WPicture*>(GeneralAlloc(sizeof(K5WPicture)));
  if (p == nullptr) return nullptr;
  SetDefaults(p);
  if (gimPictureBlock != nullptr && !K5WPicture__LoadGimPicture(p, gimPictureBlock)) {
    // Release also drops whatever parts the failed load had already attached.
    K5WPicture__Release(p);
    return nullptr;
  }
  return p;
}

// Only the last reference clears the contents and frees the object.
void K5WPicture__Release(K5WPicture* picture) {
  if (picture == nullptr) return;
  if (--picture->refCount > 0) return;
  K5WPicture__Clear(picture);
  GeneralFree(picture);
}

K5WPicture* K5WPicture__Duplicate(K5WPicture* picture, int mode) {
  if (picture == nullptr) return nullptr;
  // Bit 1 of mode is replaced by whether the picture is animated. A still picture with no other
  // bit set is merely shared; an animated one gets an object of its own, since time and frames are
  // stored per object.
  mode = (mode & ~2) | ((picture->flags & K5W_PICTURE_ANIMATED) ? 2 : 0);
  if (mode == 0) {
    picture->refCount++;
    return picture;
  }
  K5WPicture* d = static_cast<K5WPicture*>(GeneralAlloc(sizeof(K5WPicture)));
  if (d == nullptr) return nullptr;
  *d = *picture;
  d->refCount = 1;
  d->user = 0;
  // The copied pointer still belongs to the source. Clear frees the array of each picture, so the
  // duplicate needs its own array, while the sequence blocks behind it are shared by count.
  d->sequences = nullptr;
  if (picture->sequenceCount > 0) {
    d->sequences = static_cast<K5WSequenceBlock**>(GeneralAlloc(sizeof(K5WSequenceBlock*) * picture->sequenceCount));
    if (d->sequences == nullptr) {
      // No shared block has gained a reference yet, so freeing the bare object is enough.
      GeneralFree(d);
      return nullptr;
    }
    for (int i = 0; i < picture->sequenceCount; i++) {
      d->sequences[i] = picture->sequences[i];
      d->sequences[i]->refCount++;
    }
  }
  // Image and palette blocks are shared, so pixel pointers set through one picture show in the
  // other.
  if (d->image) d->image->refCount++;
  if (d->palette) d->palette->refCount++;
  return d;
}

int K5WPicture__Load(K5WPicture* picture, const void* data, int size, int index) {
  // The signature tests read up to four bytes, so shorter data is turned away first.
  if (picture == nullptr || data == nullptr || size <= 3) return 0;
  const uint8_t* d = static_cast<const uint8_t*>(data);
  size_t n = size_t(size);
  int ok;
  if (std::memcmp(d, "MIG.", 4) == 0) {
    if (!K5WPicture__CheckGim(data, size)) return 0;
    size_t avail = 0;
    int count;
    const uint8_t* block = FindGimPicture(d, n, index, &avail, &count);
    if (block == nullptr) return 0;
    // LoadGim writes the cache back itself, so this path can return directly.
    return LoadGim(picture, block, avail);
  }
  if (std::memcmp(d, "TIM2", 4) == 0) {
    ok = K5WPicture__ReadTim2(picture, d, n, index);
  } else if (d[0] == 'B' && d[1] == 'M') {
    ok = K5WPicture__ReadBmp(picture, d, n);
  } else {
    // TGA is the last resort: anything without one of the signatures above goes to its reader.
    // index matters only to the GIM and TIM2 paths.
    ok = K5WPicture__ReadTga(picture, d, n);
  }
  if (ok) K5WSystem__WritebackCache();
  return ok;
}

int K5WPicture__LoadGimPicture(K5WPicture* picture, const void* gimPictureBlock) {
  if (picture == nullptr || gimPictureBlock == nullptr) return 0;
  const uint8_t* b = static_cast<const uint8_t*>(gimPictureBlock);
  // No length is passed in, so the block's own size field is taken as the available length. The
  // caller must supply the complete picture block.
  return LoadGim(picture, b, ReadU32(b + 4));
}

// Drops only the contents; time, range, filters and flags stay as they are. The pointers and the
// count are reset, so clearing twice does no harm.
void K5WPicture__Clear(K5WPicture* picture) {
  if (picture == nullptr) return;
  DropBlock(picture->image);
  DropBlock(picture->palette);
  picture->image = nullptr;
  picture->palette = nullptr;
  for (int i = 0; i < picture->sequenceCount; i++) DropSequence(picture->sequences[i]);
  GeneralFree(picture->sequences);
  picture->sequences = nullptr;
  picture->sequenceCount = 0;
}

namespace {

// Builds an image or palette block: level sizes, the table area and (without given pixels) room for
// every frame's levels.
K5WImageBlock* BuildBlock(int format, int width, int height, int levels, int frames, void* pixels, bool palette) {
  int bpp = K5WPicture__BitsPerPixel(format);
  if (bpp == 0) return nullptr;
  uint32_t levelOffset[kMaxLevels];
  uint32_t frameSize = 0;
  uint32_t w = uint32_t(width), h = uint32_t(height);
  for (int l = 0; l < levels; l++) {
    levelOffset[l] = frameSize;
    // Adds up the bytes of one frame, remembering where each level starts.
    frameSize += K5WImageBlock__Pitch(w, bpp) * h;
    // Palette levels all keep the full number of colours; image levels halve, rounding up.
    if (!palette) {
      w = (w + 1) / 2;
      h = (h + 1) / 2;
    }
  }
  uint64_t entries = uint64_t(levels) * uint64_t(frames);
  // Rounds 48 + 4 * entries up to a multiple of 16, so that pixels start aligned: 1 entry gives
  // 64, 5 entries give 80.
  uint64_t tableArea = (4 * entries + 63) & ~uint64_t(15);
  // With given pixels the block holds only header and table. That memory stays the caller's, must
  // cover all frames and levels laid out in a row, and must outlive the block.
  uint64_t blockSize = tableArea + (pixels ? 0 : uint64_t(frames) * frameSize);
  // totalSize and pixelOffset are stored in 32 bits.
  if (blockSize > 0xFFFFFFFFu) return nullptr;
  uint8_t* mem = static_cast<uint8_t*>(ImageAlloc(size_t(blockSize)));
  if (mem == nullptr) return nullptr;
  std::memset(mem, 0, size_t(blockSize));
  K5WImageBlock* b = reinterpret_cast<K5WImageBlock*>(mem);
  b->headerSize = sizeof(K5WImageBlock);
  b->refCount = 1;
  b->format = uint16_t(format);
  b->pixelOrder = 0;
  b->width = uint16_t(width);
  b->height = uint16_t(height);
  b->bitsPerPixel = uint16_t(bpp);
  b->pitchAlign = 16;
  b->heightAlign = 1;
  b->dimensions = 2;
  b->tableOffset = sizeof(K5WImageBlock);
  b->pixelOffset = uint32_t(tableArea);
  b->totalSize = uint32_t(blockSize);
  b->planeMask = 0;
  // The same codes ValidBlock reads: 1 for halving levels, anything else for levels of equal size.
  b->levelType = palette ? 2 : 1;
  b->levelCount = uint16_t(levels);
  b->frameType = 3;
  b->frameCount = uint16_t(frames);
  uint8_t* base = pixels ? static_cast<uint8_t*>(pixels) : mem + tableArea;
  p32<uint8_t>* table = K5WImageBlock__Table(b);
  for (int f = 0; f < frames; f++) {
    // Same order as in files, levels within frames, which Entry relies on when it looks up pixels.
    for (int l = 0; l < levels; l++) table[l + levels * f] = base + uint64_t(f) * frameSize + levelOffset[l];
  }
  return b;
}

}  // namespace

int K5WPicture__CreateImage(K5WPicture* picture, int format, int width, int height, int levels, int frames,
                            void* pixels) {
  if (picture == nullptr) return 0;
  // All arguments are checked before the old image is dropped, so a refused call changes nothing.
  // If building fails after that, the picture is left without an image.
  if (width < 1 || width > kMaxImageSide || height < 1 || height > kMaxImageSide) return 0;
  if (levels < 1 || levels > kMaxLevels || frames < 1 || frames > 0xFFFF) return 0;
  if (K5WPicture__BitsPerPixel(format) == 0) return 0;
  DropBlock(picture->image);
  picture->image = BuildBlock(format, width, height, levels, frames, pixels, false);
  if (picture->image == nullptr) return 0;
  K5WPicture__Refresh(picture);
  return 1;
}

int K5WPicture__CreatePalette(K5WPicture* picture, int format, int colors, int levels, int frames, void* entries) {
  if (picture == nullptr) return 0;
  if (colors < 1 || colors > kMaxColors) return 0;
  if (levels < 1 || levels > kMaxLevels || frames < 1 || frames > 0xFFFF) return 0;
  if (K5WPicture__BitsPerPixel(format) == 0) return 0;
  DropBlock(picture->palette);
  // A palette is stored as an image one row high whose width is the number of colours.
  picture->palette = BuildBlock(format, colors, 1, levels, frames, entries, true);
  if (picture->palette == nullptr) return 0;
  K5WPicture__Refresh(picture);
  return 1;
}

int K5WPicture__CheckGim(const void* data, int size) {
  if (data == nullptr) return 0;
  // 32 bytes are the file header plus the root block's header. A size of 0 or less means unknown
  // and skips the test, so the signature bytes must then be readable.
  if (size > 0 && size < 32) return 0;
  return std::memcmp(data, kGimSignature, sizeof(kGimSignature)) == 0 ? 1 : 0;
}

int K5WPicture__GetGimPictureCount(const void* data) {
  if (data == nullptr) return 0;
  const uint8_t* d = static_cast<const uint8_t*>(data);
  size_t avail;
  int count;
  // Without a length argument the extent comes from the root block's own size field, so data must
  // be a whole GIM file. Index -1 makes the search only count.
  FindGimPicture(d, kGimRootOffset + ReadU32(d + kGimRootOffset + 4), -1, &avail, &count);
  return count;
}

// ---- Accessors ----

uint32_t K5WPicture__SetOptions(K5WPicture* picture, uint32_t mask, uint32_t value) {
  if (picture == nullptr) return 0;
  // Only bits in mask change: options 1100, mask 0110 and value 0010 (binary) give 1010.
  picture->options = (value & mask) | (picture->options & ~mask);
  return picture->options;
}

uint32_t K5WPicture__GetOptions(const K5WPicture* picture) { return picture ? picture->options : 0; }

void K5WPicture__SetUVTransform(K5WPicture* picture, const K5WVector* transform) {
  if (picture == nullptr) return;
  if (transform == nullptr) {
    // Turning the transform off keeps its stored values; GetUVTransform then returns null.
    picture->flags &= ~K5W_PICTURE_UV_TRANSFORM;
    return;
  }
  picture->uvTransform = *transform;
  picture->flags |= K5W_PICTURE_UV_TRANSFORM;
}

const K5WVector* K5WPicture__GetUVTransform(const K5WPicture* picture) {
  if (picture == nullptr || !(picture->flags & K5W_PICTURE_UV_TRANSFORM)) return nullptr;
  return &picture->uvTransform;
}

// Returns a borrowed pointer: no reference is added, and it lasts only as long as the picture
// keeps the block.
K5WImageBlock* K5WPicture__GetImage(const K5WPicture* picture) { return picture ? picture->image : nullptr; }
K5WImageBlock* K5WPicture__GetPalette(const K5WPicture* picture) { return picture ? picture->palette : nullptr; }

namespace {

// A level out of range gives null, but frames wrap: in a block of 4 frames, -1 means frame 3 and 5
// means frame 1. The modulo needs at least one frame, which loading and creation check.
p32<uint8_t>* Entry(K5WImageBlock* b, int level, int frame) {
  if (b == nullptr || level < 0 || level >= int(b->levelCount)) return nullptr;
  return &K5WImageBlock__Table(b)[level + int(b->levelCount) * Modulo(frame, b->frameCount)];
}

}  // namespace

uint8_t* K5WPicture__GetImagePixels(const K5WPicture* picture, int level, int frame) {
  p32<uint8_t>* e = picture ? Entry(picture->image, level, frame) : nullptr;
  return e ? e->get() : nullptr;
}

uint8_t* K5WPicture__GetPalettePixels(const K5WPicture* picture, int level, int frame) {
  p32<uint8_t>* e = picture ? Entry(picture->palette, level, frame) : nullptr;
  return e ? e->get() : nullptr;
}

// Only the table entry is redirected. Nothing is copied, the caller keeps owning the pixels, and
// pictures sharing the block see the change.
void K5WPicture__SetImagePixels(K5WPicture* picture, int level, int frame, void* pixels) {
  p32<uint8_t>* e = picture && pixels ? Entry(picture->image, level, frame) : nullptr;
  if (e) *e = static_cast<uint8_t*>(pixels);
}

void K5WPicture__SetPalettePixels(K5WPicture* picture, int level, int frame, void* pixels) {
  p32<uint8_t>* e = picture && pixels ? Entry(picture->palette, level, frame) : nullptr;
  if (e) *e = static_cast<uint8_t*>(pixels);
}

int K5WPicture__IsAnimated(const K5WPicture* picture) {
  return picture && (picture->flags & K5W_PICTURE_ANIMATED) ? 1 : 0;
}

void K5WPicture__SetRange(K5WPicture* picture, float start, float end) {
  if (picture == nullptr) return;
  picture->range[0] = start;
  picture->range[1] = end;
}

float* K5WPicture__GetRange(K5WPicture* picture) { return picture ? picture->range : nullptr; }

void K5WPicture__SetSpeed(K5WPicture* picture, float speed) {
  if (picture) picture->speed = speed;
}
float K5WPicture__GetSpeed(const K5WPicture* picture) { return picture ? picture->speed : 0.0f; }

// Stored the other way round as a clamp flag, so a picture with cleared flags loops.
void K5WPicture__SetLoop(K5WPicture* picture, int on) {
  if (picture == nullptr) return;
  if (on) {
    picture->flags &= ~K5W_PICTURE_CLAMP;
  } else {
    picture->flags |= K5W_PICTURE_CLAMP;
  }
}

int K5WPicture__GetLoop(const K5WPicture* picture) { return picture && !(picture->flags & K5W_PICTURE_CLAMP) ? 1 : 0; }

void K5WPicture__SetTime(K5WPicture* picture, float time) {
  if (picture) picture->time = time;
}
float K5WPicture__GetTime(const K5WPicture* picture) { return picture ? picture->time : 0.0f; }

void K5WPicture__SetFrameBlend(K5WPicture* picture, float blend) {
  if (picture) picture->frameBlend = blend;
}
float K5WPicture__GetFrameBlend(const K5WPicture* picture) { return picture ? picture->frameBlend : 0.0f; }

// Sets only the first frame of the blended pair. Advance overwrites it while it drives the frames.
void K5WPicture__SetImageFrame(K5WPicture* picture, int frame) {
  if (picture) picture->imageFrame[0] = frame;
}
int K5WPicture__GetImageFrame(const K5WPicture* picture) { return picture ? picture->imageFrame[0] : 0; }
void K5WPicture__SetImageFrame2(K5WPicture* picture, int frame) {
  if (picture) picture->imageFrame[1] = frame;
}
int K5WPicture__GetImageFrame2(const K5WPicture* picture) { return picture ? picture->imageFrame[1] : 0; }
void K5WPicture__SetPaletteFrame(K5WPicture* picture, int frame) {
  if (picture) picture->paletteFrame[0] = frame;
}
int K5WPicture__GetPaletteFrame(const K5WPicture* picture) { return picture ? picture->paletteFrame[0] : 0; }
void K5WPicture__SetPaletteFrame2(K5WPicture* picture, int frame) {
  if (picture) picture->paletteFrame[1] = frame;
}
int K5WPicture__GetPaletteFrame2(const K5WPicture* picture) { return picture ? picture->paletteFrame[1] : 0; }

int K5WPicture__GetSequenceCount(const K5WPicture* picture) { return picture ? picture->sequenceCount : 0; }

K5WSequenceBlock* K5WPicture__GetSequence(const K5WPicture* picture, int i) {
  if (picture == nullptr || i < 0 || i >= picture->sequenceCount) return nullptr;
  return picture->sequences[i];
}

void K5WPicture__SelectSequence(K5WPicture* picture, int index) {
  if (picture == nullptr) return;
  // An index outside the list is stored too and acts as none: Advance then counts frames, with
  // range and speed unchanged.
  picture->sequenceIndex = index;
  picture->time = 0.0f;
  if (index < 0 || index >= picture->sequenceCount) return;
  const K5WSequenceBlock* s = picture->sequences[index];
  picture->range[0] = float(s->start);
  picture->range[1] = float(s->end);
  picture->speed = float(s->speed);
  K5WPicture__SetLoop(picture, s->loop != 0);
  const uint8_t* setup = reinterpret_cast<const uint8_t*>(s) + s->setupOffset;
  // Each setup entry is a u16 channel and an s16 value, applied once at selection. They go through
  // SetParam like track values, so a sequence starts from known settings.
  for (uint32_t i = 0; i < s->setupCount; i++) {
    K5WPicture__SetParam(picture, ReadU16(setup + 4 * i), float(ReadS16(setup + 4 * i + 2)));
  }
}

int K5WPicture__GetSequenceIndex(const K5WPicture* picture) { return picture ? picture->sequenceIndex : 0; }

int K5WPicture__GetPlaneCount(const K5WPicture* picture) {
  if (picture == nullptr || picture->image == nullptr) return 0;
  uint32_t m = picture->image->planeMask;
  // A plane is a run of equal bits in the mask, and the XOR leaves one bit at the top of each run.
  // Mask 0xF0 gives 0x88, two planes: bits 0-3 and bits 4-7.
  return std::popcount(m ^ (m >> 1));
}

void K5WPicture__SelectPlane(K5WPicture* picture, int n) {
  if (picture == nullptr) return;
  picture->plane = n;
  uint32_t m = picture->image ? picture->image->planeMask : 0;
  // Without a plane mask the whole 8-bit index is used.
  if (m == 0) {
    picture->clutMode[0] = 0;
    picture->clutMode[1] = 255;
    return;
  }
  uint32_t t = m ^ (m >> 1);
  uint32_t s = 1;
  // t marks the top bit of each plane and s the lowest bit of the current one; subtracting s and
  // XORing with t leaves exactly that plane's bits. For t = 0x88, s = 1 gives 0x0F, then s = 0x10
  // gives 0xF0, so plane 1 ends with shift 4 and mask 0xF.
  for (int i = 0; i < n; i++) s = s + ((t - s) ^ t);
  uint32_t e = (t - s) ^ t;
  // For 0, countr_zero would return 32, and shifting a 32-bit value by 32 is undefined.
  int shift = e ? std::countr_zero(e) : 0;
  picture->clutMode[0] = shift;
  picture->clutMode[1] = int32_t(e >> shift);
  picture->clutMode[2] = 0;
}

int K5WPicture__GetPlane(const K5WPicture* picture) { return picture ? picture->plane : 0; }

// Overrides what SelectPlane worked out, until a plane is selected again, which Refresh also does.
void K5WPicture__SetClutMode(K5WPicture* picture, int shift, int mask, int start) {
  if (picture == nullptr) return;
  picture->clutMode[0] = shift;
  picture->clutMode[1] = mask;
  picture->clutMode[2] = start;
}
// Points at the picture's own fields, so writing through it changes the picture.
int32_t* K5WPicture__GetClutMode(K5WPicture* picture) { return picture ? picture->clutMode : nullptr; }

void K5WPicture__SetBlendPreset(K5WPicture* picture, int preset) {
  if (picture) picture->blendPreset = preset;
}
int32_t* K5WPicture__GetBlendPreset(K5WPicture* picture) { return picture ? &picture->blendPreset : nullptr; }

void K5WPicture__SetTexFunction(K5WPicture* picture, int function, int component) {
  if (picture == nullptr) return;
  picture->texFunction[0] = function;
  picture->texFunction[1] = component;
}
int32_t* K5WPicture__GetTexFunction(K5WPicture* picture) { return picture ? picture->texFunction : nullptr; }

void K5WPicture__SetFilter(K5WPicture* picture, int minFilter, int magFilter) {
  if (picture == nullptr) return;
  picture->filter[0] = minFilter;
  picture->filter[1] = magFilter;
}
int32_t* K5WPicture__GetFilter(K5WPicture* picture) { return picture ? picture->filter : nullptr; }

void K5WPicture__SetWrap(K5WPicture* picture, int u, int v) {
  if (picture == nullptr) return;
  picture->wrap[0] = u;
  picture->wrap[1] = v;
}
int32_t* K5WPicture__GetWrap(K5WPicture* picture) { return picture ? picture->wrap : nullptr; }

// ---- Animation ----

void K5WPicture__Refresh(K5WPicture* picture) {
  // Starting from zero also drops the clamp and UV transform flags, so SetLoop and SetUVTransform
  // belong after loading or creating, not before.
  picture->flags = 0;
  if (const K5WImageBlock* im = picture->image) {
    if (im->levelCount > 1) picture->flags |= K5W_PICTURE_IMAGE_LEVELS;
    if (im->frameCount > 1) picture->flags |= K5W_PICTURE_IMAGE_FRAMES;
    // Textures are addressed in power-of-two sizes, so the UV scale shrinks to the used part. A
    // 480 x 272 image in 512 x 512 gets 0.9375 and 0.53125.
    uint32_t w = NextPow2(im->width), h = NextPow2(im->height);
    if (w != im->width || h != im->height) {
      picture->uvTransform = {0.0f, 0.0f, float(im->width) / float(w), float(im->height) / float(h)};
      picture->flags |= K5W_PICTURE_UV_TRANSFORM | K5W_PICTURE_NOT_POW2;
    }
    // Number of pixels in one aligned stretch of a row: 16 bytes hold 32 pixels at 4 bits. A 40
    // pixel wide 4-bit image thus gets a buffer width of 64.
    uint32_t multiple = uint32_t(im->pitchAlign) * 8 / im->bitsPerPixel;
    picture->bufferWidth = int32_t((im->width + multiple - 1) / multiple * multiple);
  }
  if (const K5WImageBlock* pal = picture->palette) {
    if (pal->levelCount > 1) picture->flags |= K5W_PICTURE_PALETTE_LEVELS;
    if (pal->frameCount > 1) picture->flags |= K5W_PICTURE_PALETTE_FRAMES;
    // Counted in blocks of 16 two-byte colours. Four-byte colours need twice as many, so 256 of
    // them give 32, which is also the cap.
    int blocks = int(pal->levelCount) * pal->width / 16;
    if (pal->format == K5W_PIXEL_8888) blocks *= 2;
    picture->clutLoadSize = blocks < 32 ? blocks : 32;
  }
  // Several frames, or one sequence with tracks, make the picture animated. Advance does nothing
  // without this flag.
  bool animated = (picture->flags & (K5W_PICTURE_IMAGE_FRAMES | K5W_PICTURE_PALETTE_FRAMES)) != 0;
  for (int i = 0; i < picture->sequenceCount && !animated; i++) animated = picture->sequences[i]->trackCount != 0;
  if (animated) picture->flags |= K5W_PICTURE_ANIMATED;
  // The new image may have another plane mask, so the CLUT shift and mask are derived again.
  K5WPicture__SelectPlane(picture, picture->plane);
}

void K5WPicture__Advance(K5WPicture* picture, float dt) {
  if (picture == nullptr || !(picture->flags & K5W_PICTURE_ANIMATED)) return;
  float a = picture->time, s = picture->range[0], e = picture->range[1];
  float x = a + picture->speed * dt;
  bool clamp = (picture->flags & K5W_PICTURE_CLAMP) != 0;
  // Only a step that crosses an end of the range wraps or clamps; a time already outside runs on.
  // The overshoot is dropped: with range 0 to 10, a step from 9.5 to 10.7 loops to 0.
  if (x >= e && a < e) {
    x = clamp ? e : s;
  } else if (x < s && a >= s) {
    x = clamp ? s : e;
  }
  picture->time = x;
  int index = picture->sequenceIndex;
  if (index < 0 || index >= picture->sequenceCount) {
    // With no sequence the time itself is the frame number: 2.75 shows frames 2 and 3 with blend
    // 0.75. ParamInt goes below negative values, so -0.25 gives frames -1 and 0, also with 0.75.
    // Pixel lookup wraps such numbers.
    int32_t d = ParamInt(x);
    picture->imageFrame[0] = d;
    picture->imageFrame[1] = d + 1;
    picture->paletteFrame[0] = d;
    picture->paletteFrame[1] = d + 1;
    picture->frameBlend = x - float(d);
    return;
  }
  const K5WSequenceBlock* seq = picture->sequences[index];
  for (uint32_t i = 0; i < seq->trackCount; i++) EvaluateTrack(picture, seq, i);
}

// Common entry for setup entries and tracks. It expects a valid picture and ignores unknown
// channels.
void K5WPicture__SetParam(K5WPicture* picture, int channel, float value) {
  int32_t v = ParamInt(value);
  const K5WImageBlock* im = picture->image;
  switch (channel) {
    case K5W_PICTURE_CHANNEL_PLANE: K5WPicture__SelectPlane(picture, v); break;
    // Both frames of the pair get the same number, so blending between them has no visible effect.
    case K5W_PICTURE_CHANNEL_IMAGE_FRAME: picture->imageFrame[0] = picture->imageFrame[1] = v; break;
    case K5W_PICTURE_CHANNEL_PALETTE_FRAME: picture->paletteFrame[0] = picture->paletteFrame[1] = v; break;
    case K5W_PICTURE_CHANNEL_OFFSET_U:
    case K5W_PICTURE_CHANNEL_OFFSET_V:
    case K5W_PICTURE_CHANNEL_SCALE_U:
    case K5W_PICTURE_CHANNEL_SCALE_V: {
      // Offsets and scales arrive in pixels and cannot be converted without an image size.
      if (im == nullptr) break;
      // The low bit of the channel number tells V from U, so V channels must stay odd and U
      // channels even. The size is the padded one, as in Refresh: 128 pixels in a 480 wide image
      // become 128 / 512 = 0.25.
      float size = float(NextPow2(channel & 1 ? im->height : im->width));
      float* field = channel == K5W_PICTURE_CHANNEL_OFFSET_U   ? &picture->uvTransform.x
                     : channel == K5W_PICTURE_CHANNEL_OFFSET_V ? &picture->uvTransform.y
                     : channel == K5W_PICTURE_CHANNEL_SCALE_U  ? &picture->uvTransform.z
                                                               : &picture->uvTransform.w;
      *field = value / size;
      picture->flags |= K5W_PICTURE_UV_TRANSFORM;
      break;
    }
    case K5W_PICTURE_CHANNEL_BLEND: picture->blendPreset = v; break;
    case K5W_PICTURE_CHANNEL_TEX_FUNCTION: picture->texFunction[0] = v; break;
    case K5W_PICTURE_CHANNEL_TEX_COMPONENT: picture->texFunction[1] = v; break;
    case K5W_PICTURE_CHANNEL_MIN_FILTER: picture->filter[0] = v; break;
    case K5W_PICTURE_CHANNEL_MAG_FILTER: picture->filter[1] = v; break;
    case K5W_PICTURE_CHANNEL_WRAP_U: picture->wrap[0] = v; break;
    case K5W_PICTURE_CHANNEL_WRAP_V: picture->wrap[1] = v; break;
    default: break;
  }
}

const K5WPictureBlend* K5WPicture__GetBlendTable() { return kBlendPresets; }
