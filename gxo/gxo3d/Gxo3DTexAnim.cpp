/*
 * Plays sequences of registered textures on the texture slots of 3D objects. An entry function
 * loads the frames into a free slot, play ties that slot to an object, and the per-frame tick puts
 * the current frame on the object and advances a fractional counter. Each stored frame holds one
 * texture reference, which is given back when the slot is released. Stopping clears the link to
 * the object but keeps the frames, so the same slot can be played again.
 */
#include "gxo/gxo3d/Gxo3DTexAnim.h"

#include <cstdio>
#include <cstring>

#include "gxo/GxoDebug.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/gxo3d/Gxo3DTexture.h"

namespace {

GXOTEXANIM gxoTexAnims[kGxo3DTexAnimMax];

constexpr int kPathMax = 256;

void Reset(GXOTEXANIM& a) {
  std::memset(static_cast<void*>(&a), 0, sizeof a);
  a.object = -1;
  // 0 is a valid texture id, so the zeros left by memset would not read as empty.
  for (int32_t& f : a.frames) f = -1;
}

// Stopped: no target, counter and rate 0; the object's texture is not touched.
void Halt(GXOTEXANIM& a) {
  a.playing = 0;
  a.loop = 0;
  a.counter = 0.0f;
  a.rate = 0.0f;
  a.object = -1;
  a.textureSlot = 0;
}

// keyOf(name, key buffer) gives the key of a name; the path is directory + name + suffix.
template <class KeyOf>
int32_t Entry(const char* directory, const char* const* names, int32_t count, int32_t type, int32_t section,
              const char* suffix, KeyOf keyOf) {
  int32_t slot = -1;
  for (int32_t i = 0; i < kGxo3DTexAnimMax; i++) {
    if (!gxoTexAnims[i].used) {
      slot = i;
      break;
    }
  }
  if (slot < 0) return -1;
  GXOTEXANIM& a = gxoTexAnims[slot];
  // The slot stays taken and is returned even if no frame loads; the tick then skips it because
  // count is 0.
  a.used = 1;
  a.playing = 0;
  a.loop = 0;
  a.counter = 0.0f;
  a.rate = 0.0f;
  a.count = 0;
  if (count > kGxo3DTexAnimFrames) {
    GxoPrintf("[GXO3D] texture animation of %d frames: the first %d are used\n", count, kGxo3DTexAnimFrames);
    count = kGxo3DTexAnimFrames;
  }
  for (int32_t i = 0; i < count; i++) {
    if (!names[i]) continue;
    char path[kPathMax], key[kPathMax];
    const int n = std::snprintf(path, sizeof path, "%s%s%s", directory ? directory : "", names[i], suffix);
    // snprintf returns the full length wanted, so 256 or more means the path was cut and the frame
    // is left out.
    if (n < 0 || n >= kPathMax) continue;
    keyOf(names[i], key);
    const int32_t id = Gxo3DLoadTexture(key, path, type, section);
    // Frames close up over failures: if the second of three names fails, the third becomes frame 1
    // and count is 2.
    if (id != -1) a.frames[a.count++] = id;
  }
  return slot;
}

}  // namespace

int32_t Gxo3DEntryTexAnim(const char* directory, const char* const* names, int32_t count, int32_t type,
                          int32_t section) {
  // The key leaves out the directory, so equal names from two directories share the texture that
  // was registered first.
  return Entry(directory, names, count, type, section, ".gim",
               [](const char* name, char* key) { std::snprintf(key, kPathMax, "%s", name); });
}

int32_t Gxo3DEntryTexAnimNames(const char* directory, const char* const* names, int32_t count, int32_t type,
                               int32_t section) {
  return Entry(directory, names, count, type, section, "", [](const char* name, char* key) {
    std::snprintf(key, kPathMax, "%s", name);
    // Only the last dot counts: "a.01.gim" gives the key "a.01".
    if (char* dot = std::strrchr(key, '.')) *dot = '\0';
  });
}

void Gxo3DPlayTexAnim(int32_t object, int32_t textureSlot, int32_t anim, uint8_t loop, float rate) {
  GXOTEXANIM& a = gxoTexAnims[anim];
  if (!a.used) return;
  // Gives the former object its own texture back before the target is overwritten.
  if (a.playing) Gxo3DStopTexAnim(anim);
  a.object = object;
  a.textureSlot = textureSlot;
  a.loop = loop;
  a.rate = rate;
  a.playing = 1;
  a.counter = 0.0f;
}

// Shows one still frame. A frame out of range sets nothing, but a running animation is stopped all
// the same.
void Gxo3DSetTexAnimFrame(int32_t object, int32_t textureSlot, int32_t anim, int32_t frame) {
  GXOTEXANIM& a = gxoTexAnims[anim];
  if (!a.used) return;
  if (a.playing) Gxo3DStopTexAnim(anim);
  if (frame >= 0 && frame < a.count) Gxo3DSetObjTexture(object, textureSlot, a.frames[frame]);
}

void Gxo3DStopTexAnim(int32_t anim) {
  GXOTEXANIM& a = gxoTexAnims[anim];
  if (!a.used || !a.playing) return;
  // Must come before Halt, which clears the object and texture slot needed here.
  Gxo3DRestoreObjTexture(a.object, a.textureSlot);
  Halt(a);
}

void Gxo3DSetTexAnimKeep(int32_t anim, uint8_t keep) { gxoTexAnims[anim].keep = keep; }

const GXOTEXANIM* Gxo3DGetTexAnim(int32_t anim) { return &gxoTexAnims[anim]; }

// Without these counts Gxo3DReleaseUnusedTextures would take away the references that kept
// animations hold.
void Gxo3DCountTexAnimTextures(int32_t* counts) {
  for (const GXOTEXANIM& a : gxoTexAnims) {
    if (!a.used || !a.keep) continue;
    for (int32_t i = 0; i < a.count; i++)
      if (a.frames[i] >= 0 && a.frames[i] < kGxoTextureMax) counts[a.frames[i]]++;
  }
}

void Gxo3DReleaseTexAnims() {
  for (GXOTEXANIM& a : gxoTexAnims) {
    if (a.used && a.keep) continue;
    // A texture that appears in two frames was loaded twice and is released twice.
    for (int32_t i = 0; i < a.count; i++)
      if (a.frames[i] != -1) Gxo3DReleaseTexture(a.frames[i]);
    Reset(a);
  }
}

// Forgets the ids without releasing them, so it may run only while no slot holds textures.
void Gxo3DClearTexAnims() {
  for (GXOTEXANIM& a : gxoTexAnims) Reset(a);
}

void Gxo3DStopTexAnims() {
  for (GXOTEXANIM& a : gxoTexAnims) Halt(a);
}

// With rate 0.5 and 3 frames each frame shows for two ticks. At counter 3.0 a loop shows frame 0
// in that same tick, while a single run restores the object's texture and stops.
void Gxo3DTickTexAnims() {
  for (int32_t i = 0; i < kGxo3DTexAnimMax; i++) {
    GXOTEXANIM& a = gxoTexAnims[i];
    if (!a.used || !a.playing || a.count <= 0) continue;
    int32_t k = int32_t(a.counter);
    if (k >= a.count) {
      a.counter = 0.0f;
      if (!a.loop) {
        Gxo3DRestoreObjTexture(a.object, a.textureSlot);
        Halt(a);
        continue;
      }
      k = 0;
    }
    Gxo3DSetObjTexture(a.object, a.textureSlot, a.frames[k]);
    a.counter += a.rate;
  }
}
