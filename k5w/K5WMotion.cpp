// Motion files: relocation and the track getters.
#include "k5w/K5WMotion.h"

#include <cstring>

#include "k5w/K5WModel.h"
#include "k5w/K5WResourceCheck.h"

namespace {

// Cuts a pointer to the 32 bits a p32 can hold.
inline uint32_t Address(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// Turns a file offset into an address or back. Zero stays zero both ways, so a null reference
// survives: with base 0x08900000, offset 0x40 becomes 0x08900040, while 0 is left alone.
template <class T>
void Shift(p32<T>& ref, uint32_t base, bool add) {
  if (ref.raw() != 0) ref.setRaw(add ? ref.raw() + base : ref.raw() - base);
}

}  // namespace

// Eight bytes cover the seven letters and the terminator, so a longer magic with the same start is
// refused.
int K5WMotion__CheckMagic(const K5WMotion* file) {
  return std::strncmp(file->magic, "K5W_K5M", 8) == 0 ? kK5WOk : kK5WBadContent;
}

int K5WMotion__CheckVersion(const K5WMotion* file) { return file->version == kK5WMotionVersion ? 1 : 0; }

int K5WMotion__Relocate(K5WMotion* file, uint32_t size) {
  // the check refuses a file shorter than its header before it reads the magic (3) and version (4)
  int r = K5WMotion__CheckFile(file, size);
  if (r != 0) return r;
  // A second call must stop here, or the base would be added twice.
  if (file->state == K5W_MOTION_LOADED) return kK5WOk;
  uint32_t base = Address(file);
  Shift(file->tracks, base, true);
  Shift(file->vectors, base, true);
  Shift(file->values, base, true);
  Shift(file->quants, base, true);
  // The table can be reached only after file->tracks has been shifted; before that it is an
  // offset.
  K5WMotionTrack* tracks = file->tracks;
  for (int i = 0; i < file->trackCount; ++i) {
    Shift(tracks[i].name, base, true);
    Shift(tracks[i].keys, base, true);
  }
  file->state = K5W_MOTION_LOADED;
  return kK5WOk;
}

int K5WMotion__Unrelocate(K5WMotion* file) {
  if (K5WMotion__CheckMagic(file) != 0) return kK5WBadContent;
  if (!K5WMotion__CheckVersion(file)) return kK5WRejected;
  if (file->state == K5W_MOTION_FILE_FORM) return kK5WOk;
  // The base must equal the one added on loading, so a loaded file must not be moved in memory
  // before this call.
  uint32_t base = Address(file);
  // Read while file->tracks is still an address; the field itself goes back to an offset last.
  K5WMotionTrack* tracks = file->tracks;
  for (int i = 0; i < file->trackCount; ++i) {
    Shift(tracks[i].name, base, false);
    Shift(tracks[i].keys, base, false);
  }
  Shift(file->vectors, base, false);
  Shift(file->values, base, false);
  Shift(file->quants, base, false);
  Shift(file->tracks, base, false);
  file->state = K5W_MOTION_FILE_FORM;
  return kK5WOk;
}

int K5WMotion__GetCount(const K5WMotion* file) {
  if (K5WMotion__CheckMagic(file) != 0) return -1;
  return file->trackCount;
}

const char* K5WMotion__GetName(const K5WMotion* file, int i) {
  // The cast turns a negative index into a large one, -1 into 65535, so one comparison covers both
  // ends.
  uint16_t index = static_cast<uint16_t>(i);
  if (K5WMotion__CheckMagic(file) != 0 || index >= file->trackCount) return nullptr;
  return file->tracks.get()[index].name;
}

// Returns the first track with this name, or -1. Unnamed tracks are passed over. The file must be
// relocated, since names are followed as pointers.
int K5WMotion__FindTrack(const K5WMotion* file, const char* name) {
  const K5WMotionTrack* tracks = file->tracks;
  for (int i = 0; i < file->trackCount; ++i) {
    const char* s = tracks[i].name;
    if (s != nullptr && std::strcmp(s, name) == 0) return i;
  }
  return -1;
}

K5WMotionTrack* K5WMotion__GetTrack(const K5WMotion* file, int i) {
  uint16_t index = static_cast<uint16_t>(i);
  if (K5WMotion__CheckMagic(file) != 0 || index >= file->trackCount) return nullptr;
  return &file->tracks.get()[index];
}

int K5WMotion__GetKeyCount(const K5WMotion* file, int i) {
  const K5WMotionTrack* t = K5WMotion__GetTrack(file, i);
  // 0xFFFF stands for a missing track, so callers must check for it before using the result as a
  // count.
  return t == nullptr ? 0xFFFF : t->keyCount;
}

float K5WMotion__GetKeyTime(const K5WMotion* file, int track, int key) {
  const K5WMotionTrack* t = K5WMotion__GetTrack(file, track);
  uint16_t k = static_cast<uint16_t>(key);
  if (t == nullptr || k >= t->keyCount) return 0.0f;
  // Keys hold indices into the shared value table, stride entries per key with the time first.
  // With stride 3, key 2 reads keys[6] and uses it to index values.
  return file->values.get()[t->keys.get()[static_cast<uint32_t>(k) * file->stride]];
}

// out needs room for keyCount floats. Success returns the track number, not the number of times
// written.
int K5WMotion__GetKeyTimes(const K5WMotion* file, float* out, int track) {
  const K5WMotionTrack* t = K5WMotion__GetTrack(file, track);
  if (t == nullptr) return 0xFFFF;
  for (uint32_t k = 0; k < t->keyCount; ++k) out[k] = file->values.get()[t->keys.get()[k * file->stride]];
  return static_cast<uint16_t>(track);
}
