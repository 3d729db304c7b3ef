/*
 * Shares textures by key through a fixed table whose index is the texture id. Loading a known key
 * adds a reference; a new key takes an entry from the free list, reads the image and moves it to
 * the used list, and the last release moves it back. Any change in which entries are live raises a
 * flag, and the install step then rebuilds the table handed to the graphics engine, with the
 * default texture in empty places. Start-up must run first, since it builds the free list and
 * installs the image allocator.
 */
#include "gxo/gxo3d/Gxo3DTexture.h"

#include <cstring>

#include "gxo/GxoDebug.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo3d/Gxo3D.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/gxo3d/Gxo3DTexAnim.h"
#include "k5w/K5WPicture.h"
#include "k5w/K5WTim2.h"
#include "platform/ConsoleMemory.h"
#include "platform/PlatformLog.h"

namespace {

// The built-in texture of ids without one: an 8 x 8 4-bit indexed GIM picture whose texels all use
// palette entry 0, with a 16-entry palette of opaque black.
const uint8_t kDefaultTextureGim[] = {
    0x4d, 0x49, 0x47, 0x2e, 0x30, 0x30, 0x2e, 0x31, 0x50, 0x53, 0x50, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
    0x00, 0x80, 0x01, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x70, 0x01,
    0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0xd0, 0x00, 0x00, 0x00, 0xd0,
    0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x08, 0x00, 0x08, 0x00,
    0x04, 0x00, 0x10, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00,
    0x00, 0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x03, 0x00, 0x01, 0x00, 0x40, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x90, 0x00, 0x00, 0x00, 0x90, 0x00,
    0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x10, 0x00, 0x01, 0x00, 0x20,
    0x00, 0x10, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00,
    0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x03, 0x00, 0x01, 0x00, 0x40, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00,
    0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00,
    0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff,
    0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00,
    0xff,
};

// Outside of a load in progress, each entry is on exactly one of the lists used and free. count is
// the number of entries on the used list and refTotal the sum of their reference counts.
struct TextureTable {
  GXOTEXTURE entries[kGxoTextureMax];
  GXOTEXTURE* used;
  GXOTEXTURE* free;
  int32_t count;
  int32_t refTotal;
  // Set when an entry becomes live or free; a mere change of reference count does not set it.
  uint8_t changed;
  K5WTextureSlot engineTable[kGxoTextureMax];
  K5WTexture defaultTexture;
  // Memory type and section for PictureAlloc, whose signature has no room for them.
  int32_t pictureType;
  int32_t pictureSection;
  // While true, PictureAlloc serves from gxoDefaultArea instead of the heap.
  bool loadingDefault;
  int defaultAreasTaken;
};
TextureTable gxoTex;

// The default texture's image and palette blocks live in two static areas the graphics engine reads.
alignas(64) uint8_t gxoDefaultArea[2][192];

// linkBack holds the address of the pointer that leads to this entry, either a list head or the
// previous entry's next. That lets an entry leave its list without knowing which list it is on.
// The entry must be linked, as linkBack is followed without a check.
void Unlink(GXOTEXTURE* e) {
  *e->linkBack = e->next;
  if (e->next) e->next->linkBack = e->linkBack;
  e->linkBack = nullptr;
  e->next = nullptr;
}

void PushFront(GXOTEXTURE** head, GXOTEXTURE* e) {
  e->next = *head;
  // The old head is now reached through e->next, so its back link must point there.
  if (*head) (*head)->linkBack = &e->next;
  *head = e;
  e->linkBack = head;
}

void* PictureAlloc(size_t n) {
  if (gxoTex.loadingDefault) {
    if (n > sizeof gxoDefaultArea[0]) return nullptr;
    // The first request gets area 0 and the next one area 1.
    int i = gxoTex.defaultAreasTaken++ == 0 ? 0 : 1;
    return gxoDefaultArea[i];
  }
  return GxoMalloc(uint32_t(n), gxoTex.pictureType, gxoTex.pictureSection);
}

// Sorts blocks by address, because only those from GxoMalloc may go to GxoFree.
void PictureFree(void* p) {
  uint8_t* b = static_cast<uint8_t*>(p);
  const uint8_t* areas = reinterpret_cast<const uint8_t*>(&gxoDefaultArea);
  if (!p || (b >= areas && b < areas + sizeof gxoDefaultArea)) return;
  // Video memory is a bump allocator: nothing is given back block by block.
  if (b >= PlatformVram() && b < PlatformVram() + kConsoleVramSize) return;
  GxoFree(p);
}

// A valid id gives its entry even when that entry is free, so callers that need a live texture
// also check refCount.
GXOTEXTURE* Entry(GxoTexID id) { return id >= 0 && id < kGxoTextureMax ? &gxoTex.entries[id] : nullptr; }

// Must pass before TakeFree, which copies the key without a length check.
bool KeyFits(const char* key) {
  if (key && std::strlen(key) <= size_t(kGxoTextureKeyMax)) return true;
  GxoPrintf("[Gxo3D] texture key too long: %.32s\n", key ? key : "(null)");
  return false;
}

GXOTEXTURE* FindUsed(const char* key) {
  for (GXOTEXTURE* e = gxoTex.used; e; e = e->next) {
    if (std::strcmp(e->key, key) == 0) return e;
  }
  return nullptr;
}

// Takes the free-list head for key; none when the table is full.
GXOTEXTURE* TakeFree(const char* key) {
  GXOTEXTURE* e = gxoTex.free;
  if (!e) {
    GxoPrintf("[Gxo3D] texture table full: %s\n", key);
    return nullptr;
  }
  // From here the entry is on neither list; the caller must Register it or push it back onto the
  // free list.
  Unlink(e);
  K5WTexture__Init(&e->texture);
  e->paletteIndex = 0;
  std::strcpy(e->key, key);
  return e;
}

// An image that cannot be read is only logged: the entry is still registered with one reference,
// and the caller receives its id.
GxoTexID Register(GXOTEXTURE* e, const void* data, uint32_t size, int32_t type, int32_t section) {
  // Set before the load, during which PictureAlloc reads them.
  gxoTex.pictureType = type;
  gxoTex.pictureSection = section;
  if (K5WTexture__LoadImage(&e->texture, data, int(size), 0) != 0) {
    GxoPrintf("[Gxo3D] texture %s: the image could not be read\n", e->key);
  }
  PushFront(&gxoTex.used, e);
  e->refCount = 1;
  gxoTex.count++;
  gxoTex.refTotal++;
  gxoTex.changed = 1;
  return e->id;
}

// Takes n references at once; n must not exceed refCount, or refTotal would no longer match the
// entries.
void Drop(GXOTEXTURE* e, int32_t n) {
  e->refCount -= n;
  gxoTex.refTotal -= n;
  if (e->refCount > 0) return;
  e->refCount = 0;
  Unlink(e);
  // Freed entries go to the front, so the next new key gets the id released last. An id kept after
  // its release may therefore come to mean another texture.
  PushFront(&gxoTex.free, e);
  K5WTexture__Release(&e->texture);
  e->key[0] = '\0';
  e->paletteIndex = 0;
  gxoTex.count--;
  gxoTex.changed = 1;
}

}  // namespace

void Gxo3DTextureStartUp() {
  std::memset(&gxoTex, 0, sizeof gxoTex);
  // Pushing from the highest id down leaves id 0 at the head, so ids are first handed out in
  // rising order.
  for (int i = kGxoTextureMax - 1; i >= 0; i--) {
    GXOTEXTURE* e = &gxoTex.entries[i];
    e->id = uint16_t(i);
    K5WTexture__Init(&e->texture);
    PushFront(&gxoTex.free, e);
  }
  gxoTex.changed = 1;
  // The allocator and the loadingDefault flag must both be in place before the default image is
  // loaded.
  K5WPicture__SetImageAllocator(PictureAlloc, PictureFree);
  gxoTex.loadingDefault = true;
  K5WTexture__Init(&gxoTex.defaultTexture);
  K5WTexture__LoadImage(&gxoTex.defaultTexture, kDefaultTextureGim, int(sizeof kDefaultTextureGim), 0);
  gxoTex.loadingDefault = false;
}

// Drops all references of the head entry in one go, whoever holds them, so each pass shortens the
// used list.
void Gxo3DTextureShutDown() {
  while (gxoTex.used) Drop(gxoTex.used, gxoTex.used->refCount);
  K5WTexture__Release(&gxoTex.defaultTexture);
}

GxoTexID Gxo3DLoadTexture(const char* key, const char* path, int32_t type, int32_t section) {
  if (!KeyFits(key)) return kGxoTexNone;
  // A known key returns without touching the file; path, type and section are ignored then.
  if (GXOTEXTURE* e = FindUsed(key)) {
    e->refCount++;
    gxoTex.refTotal++;
    return e->id;
  }
  GXOTEXTURE* e = TakeFree(key);
  if (!e) return kGxoTexNone;
  int32_t size = GxoGetFileSize(path);
  void* data = size > 0 ? GxoLoadFile(path, GXO_MEM_WORK, 0) : nullptr;
  if (!data) {
    GxoPrintf("[Gxo3D] texture file not read: %s\n", path);
    // Undone by hand rather than through Drop, because the counters and the used list have not
    // been touched yet.
    e->key[0] = '\0';
    PushFront(&gxoTex.free, e);
    return kGxoTexNone;
  }
  bool fromDisc = GxoGetLoadFileCTGroup() == kGxoCtGroupDisc;
  GxoTexID id = Register(e, data, uint32_t(size), type, section);
  // Freed only after Register has read the image from the buffer, and only for the disc group;
  // otherwise the buffer is left alone.
  if (fromDisc) GxoFreeWorkMem(data);
  return id;
}

// The data is not freed here, and for a key already registered it is not even looked at.
GxoTexID Gxo3DEntryMemTexture(const char* key, void* data, uint32_t size, int32_t type, int32_t section) {
  if (!KeyFits(key)) return kGxoTexNone;
  if (GXOTEXTURE* e = FindUsed(key)) {
    e->refCount++;
    gxoTex.refTotal++;
    return e->id;
  }
  GXOTEXTURE* e = TakeFree(key);
  if (!e) return kGxoTexNone;
  return Register(e, data, size, type, section);
}

// Adds no reference, so the id holds only as long as someone else keeps the texture.
GxoTexID Gxo3DGetTextureID(const char* key) {
  if (!key) return kGxoTexNone;
  GXOTEXTURE* e = FindUsed(key);
  return e ? e->id : kGxoTexNone;
}

void Gxo3DReleaseTexture(GxoTexID id) {
  GXOTEXTURE* e = Entry(id);
  // Releasing an entry that is already free does nothing, which keeps the counts from going below
  // zero.
  if (e && e->refCount != 0) Drop(e, 1);
}

void Gxo3DSetTextureMinFilter(GxoTexID id, uint8_t filter) {
  if (GXOTEXTURE* e = Entry(id)) e->texture.minFilter = filter;
}

void Gxo3DSetTextureMagFilter(GxoTexID id, uint8_t filter) {
  if (GXOTEXTURE* e = Entry(id)) e->texture.magFilter = filter;
}

void* Gxo3DGetTextureImage(GxoTexID id, int32_t level) {
  GXOTEXTURE* e = Entry(id);
  if (!e) return nullptr;
  // The source tells what type image points to, so each cast is valid only within its own case.
  switch (e->texture.source) {
    case K5W_TEXTURE_TIM2: {
      auto* picture = static_cast<K5WTim2Picture*>(e->texture.image);
      if (level < 0 || level >= e->texture.levelCount) return nullptr;
      return K5WTim2__GetLevelData(picture, level);
    }
    case K5W_TEXTURE_PICTURE: return K5WPicture__GetImagePixels(static_cast<K5WPicture*>(e->texture.image), level, 0);
    default: return nullptr;
  }
}

void Gxo3DGetTextureInfo(const GxoTexID* ids, int32_t count, GXOTEXTUREINFO* out) {
  for (int32_t i = 0; i < count; i++) {
    GXOTEXTURE* e = Entry(ids[i]);
    // An id out of range still fills its place in out, with an empty key and no texture. For other
    // ids the key and texture point into the table and follow the entry when it is reused.
    out[i] = e ? GXOTEXTUREINFO{e->key, &e->texture, e->paletteIndex} : GXOTEXTUREINFO{"", nullptr, 0};
  }
}

void Gxo3DEvictTexture(GxoTexID id) {
  if (GXOTEXTURE* e = Entry(id)) K5WTexture__Evict(&e->texture);
}

int32_t Gxo3DGetTextureCount() { return gxoTex.count; }
int32_t Gxo3DGetTextureRefTotal() { return gxoTex.refTotal; }
int32_t Gxo3DGetTextureRefCount(GxoTexID id) {
  GXOTEXTURE* e = Entry(id);
  return e ? e->refCount : 0;
}
const char* Gxo3DGetTextureKey(GxoTexID id) {
  GXOTEXTURE* e = Entry(id);
  return e ? e->key : "";
}
K5WTexture* Gxo3DGetTexture(GxoTexID id) {
  GXOTEXTURE* e = Entry(id);
  // Unlike the other getters, this one refuses an entry without references.
  return e && e->refCount > 0 ? &e->texture : nullptr;
}

namespace {
constexpr int kKeeperMax = 8;
Gxo3DTextureKeeper gKeepers[kKeeperMax];
int gKeeperCount = 0;
}  // namespace

void Gxo3DAddTextureKeeper(Gxo3DTextureKeeper keeper) {
  for (int i = 0; i < gKeeperCount; i++) {
    // Adding a keeper twice must have no effect, or its references would be counted double in the
    // purge.
    if (gKeepers[i] == keeper) return;
  }
  if (gKeeperCount == kKeeperMax) PlatformFatal("Gxo3DAddTextureKeeper: more than %d keepers", kKeeperMax);
  gKeepers[gKeeperCount++] = keeper;
}

// Brings each reference count down to what the holders report. With 5 references and 2 reported, 3
// are dropped; with none reported the texture goes entirely. A count above refCount changes
// nothing. A holder that neither a keeper nor the two count functions cover loses its textures
// here.
void Gxo3DReleaseUnusedTextures() {
  static int32_t counts[kGxoTextureMax];
  // The array is static and would otherwise still hold the counts of the previous purge.
  std::memset(counts, 0, sizeof counts);
  for (int i = 0; i < gKeeperCount; i++) gKeepers[i](counts);
  Gxo3DCountObjTextures(counts);
  Gxo3DCountTexAnimTextures(counts);
  for (int i = 0; i < kGxoTextureMax; i++) {
    GXOTEXTURE* e = &gxoTex.entries[i];
    int32_t k = counts[i], r = e->refCount;
    if (k > 0 && r - k > 0)
      Drop(e, r - k);
    else if (k == 0 && r > 0)
      Drop(e, r);
  }
}

// Rebuilds the whole table, but only after a change, so calling it again without one costs a
// single test.
void Gxo3DInstallTextureTable() {
  if (!gxoTex.changed) return;
  for (int i = 0; i < kGxoTextureMax; i++) {
    GXOTEXTURE* e = &gxoTex.entries[i];
    bool used = e->refCount > 0;
    gxoTex.engineTable[i] =
        K5WTextureSlot{0, used ? &e->texture : &gxoTex.defaultTexture, nullptr, used ? uint32_t(e->paletteIndex) : 0u};
  }
  K5WContext__SetTextureTable(Gxo3DGetContext(), gxoTex.engineTable, kGxoTextureMax);
  gxoTex.changed = 0;
}

// Shows the state of the last install; textures loaded or dropped since then are not in it yet.
const K5WTextureSlot* Gxo3DGetEngineTextureTable() { return gxoTex.engineTable; }
K5WTexture* Gxo3DGetDefaultTexture() { return &gxoTex.defaultTexture; }
