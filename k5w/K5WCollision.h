// Map collision files ("K5W_K5C"): header, parts, meshes, box trees and relocation.
//
// Every offset is relative to the file start; in the file form both 0 and 0xFFFFFFFF mean none, and
// none becomes 0 when relocated. The state byte is non-zero in the file form, 0 once relocated.
#pragma once

#include <cstdint>

#include "platform/p32.h"

struct K5WCollisionNode {
  uint16_t count;         // bit 15 set = leaf
  int8_t centre[3];       // parent centre + parent half extents x value / 127
  uint8_t extent[3];      // parent half extents x value / 127
  p32<uint8_t> children;  // inner node: count nodes; leaf: (count & 0x7FFF) triangles
};
static_assert(sizeof(K5WCollisionNode) == 12);

constexpr uint16_t kK5WCollisionLeaf = 0x8000u;

struct K5WCollisionTriangle {
  uint16_t a, b, c;
  uint16_t extra;  // not read by the queries
};
static_assert(sizeof(K5WCollisionTriangle) == 8);

struct K5WCollisionMesh {
  float centre[4];
  float half[4];
  int32_t group;
  p32<uint8_t> extra;  // a block no operation reads; relocated only
  p32<K5WCollisionNode> root;
  p32<float> vertices;  // 16-byte x, y, z, w vectors
};
static_assert(sizeof(K5WCollisionMesh) == 48);

struct K5WCollisionPart {
  p32<const char> name;
  uint16_t meshCount;
  uint16_t active;  // 0 = skipped by every query
  p32<K5WCollisionMesh> meshes;
};
static_assert(sizeof(K5WCollisionPart) == 12);

// The state byte of a collision file: references as addresses (loaded) or as offsets (the file form).
enum : uint8_t { K5W_COLLISION_LOADED = 0, K5W_COLLISION_FILE_FORM = 1 };

struct K5WCollision {
  char magic[8];  // "K5W_K5C"
  uint8_t reserved8[8];
  uint8_t state;  // K5W_COLLISION_LOADED, else the file form (K5W_COLLISION_FILE_FORM when written)
  uint8_t reserved17;
  uint8_t faceFlag;  // non-zero: every triangle counts from both sides
  uint8_t reserved19;
  uint16_t partCount;
  uint16_t groupCount;
  p32<K5WCollisionPart> parts;
  p32<p32<const char>> groupNames;
};
static_assert(sizeof(K5WCollision) == 32);

int K5WCollision__CheckMagic(const K5WCollision* file);
// Checks the whole file against its size (3 when it has no collision magic, an offset leaves the file
// or a count runs past its end) before it relocates.
int K5WCollision__Relocate(K5WCollision* file, uint32_t size);
int K5WCollision__Unrelocate(K5WCollision* file);

int K5WCollision__GetPartCount(const K5WCollision* file);
const char* K5WCollision__GetPartName(const K5WCollision* file, int i);
int K5WCollision__FindPart(const K5WCollision* file, const char* name);
int K5WCollision__GetGroupCount(const K5WCollision* file);
const char* K5WCollision__GetGroupName(const K5WCollision* file, int i);
int K5WCollision__FindGroup(const K5WCollision* file, const char* name);
int K5WCollision__GetPartActive(const K5WCollision* file, int i);
int K5WCollision__SetPartActive(K5WCollision* file, int i, int value);
int K5WCollision__GetFaceFlag(const K5WCollision* file);
int K5WCollision__SetFaceFlag(K5WCollision* file, int on);
// A count that moves on whenever a call may change what queries answer (relocation, a part switched,
// the face flag, the tolerance): callers that keep answers compare it.
uint32_t K5WCollision__GetEditCount();
void K5WCollision__CountEdit();
