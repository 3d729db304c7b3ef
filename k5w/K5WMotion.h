// Motion files ("K5W_K5M"): header, track table and relocation.
//
// Every offset is relative to the file start. The state word counts the opposite way from the model
// file: non-zero means offsets (file form), 0 means pointers.
#pragma once

#include <cstdint>

#include "platform/p32.h"

constexpr uint32_t kK5WMotionVersion = 0x00020001u;

// Flags of the motion header.
constexpr uint16_t kK5WMotionQuantRotation = 1u << 0;
constexpr uint16_t kK5WMotionNoScale = 1u << 1;
constexpr uint16_t kK5WMotionNoTangents = 1u << 2;
constexpr uint16_t kK5WMotionQuantTranslation = 1u << 3;
constexpr uint16_t kK5WMotionQuantScale = 1u << 4;

struct K5WMotionTrack {
  p32<const char> name;  // named after the model node it animates
  uint8_t stride;        // u16 per key row
  uint8_t reserved;
  uint16_t keyCount;
  p32<uint16_t> keys;  // keyCount rows of stride indices
};
static_assert(sizeof(K5WMotionTrack) == 12);

// The state word of a motion file: references as addresses (loaded) or as offsets (the file form).
enum : uint16_t { K5W_MOTION_LOADED = 0, K5W_MOTION_FILE_FORM = 1 };

struct K5WMotion {
  char magic[8];  // "K5W_K5M"
  uint32_t version;
  uint32_t reserved12;
  uint16_t flags;
  uint16_t stride;  // key row stride of the value getters
  uint16_t trackCount;
  uint16_t state;  // K5W_MOTION_LOADED, else the file form (K5W_MOTION_FILE_FORM when written)
  float length;
  p32<K5WMotionTrack> tracks;
  p32<float> vectors;   // 16-byte float quadruples
  p32<float> values;    // floats: key times and inverse durations
  p32<int16_t> quants;  // 8-byte entries of four s16
  uint32_t reserved44;
  float translationScale[4];
  float translationOffset[4];
  float scaleScale[4];
  float scaleOffset[4];
};
static_assert(sizeof(K5WMotion) == 112);

int K5WMotion__CheckMagic(const K5WMotion* file);
int K5WMotion__CheckVersion(const K5WMotion* file);
// Checks the whole file against its size (3 when an offset or a count leaves the file) before it
// relocates; 3 bad magic, 4 bad version.
int K5WMotion__Relocate(K5WMotion* file, uint32_t size);
int K5WMotion__Unrelocate(K5WMotion* file);

int K5WMotion__GetCount(const K5WMotion* file);
const char* K5WMotion__GetName(const K5WMotion* file, int i);
int K5WMotion__FindTrack(const K5WMotion* file, const char* name);
K5WMotionTrack* K5WMotion__GetTrack(const K5WMotion* file, int i);
int K5WMotion__GetKeyCount(const K5WMotion* file, int i);
float K5WMotion__GetKeyTime(const K5WMotion* file, int track, int key);
int K5WMotion__GetKeyTimes(const K5WMotion* file, float* out, int track);
