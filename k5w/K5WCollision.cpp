// Map collision files: relocation and the part and group getters.
#include "k5w/K5WCollision.h"

#include <cstring>

#include "k5w/K5WModel.h"
#include "k5w/K5WResourceCheck.h"

namespace {

// Turns a collision file's stored offsets into addresses in place and back again, and answers
// questions about its parts and groups by index or name. Relocation goes from the header down to
// the box trees, because each reference must be an address before it can be followed; the way back
// goes from the leaves up for the same reason. The state byte says which form the file is in, and
// the lookups that follow references need the loaded form. Relocating, undoing it and changing a
// setting also move a shared edit count.
inline uint32_t Address(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// -1 becomes 0, 0 stays 0, anything else gets the file address added.
template <class T>
void Fix(p32<T>& ref, uint32_t base) {
  uint32_t v = ref.raw();
  ref.setRaw(v == 0xFFFFFFFFu || v == 0 ? 0 : v + base);
}

template <class T>
void Unfix(p32<T>& ref, uint32_t base) {
  // Inverse of Fix: with the file at 0x1000, 0x1040 goes back to 0x40. None stays 0, so a
  // 0xFFFFFFFF that Fix turned into 0 is not restored.
  uint32_t v = ref.raw();
  ref.setRaw(v == 0xFFFFFFFFu || v == 0 ? 0 : v - base);
}

// A box-tree reference below the file address is still an offset; one at or above it is a pointer.
void RelocateNode(K5WCollisionNode* node, uint32_t base) {
  // The comparison with base lets a node that is reached twice keep its address instead of having
  // base added again.
  uint32_t v = node->children.raw();
  if (v == 0xFFFFFFFFu)
    v = 0;
  else if (v != 0 && v < base)
    v += base;
  node->children.setRaw(v);
  // Leaf children are triangles, which hold no references, so the recursion stops there.
  if (node->count != 0 && !(node->count & kK5WCollisionLeaf)) {
    auto* kids = reinterpret_cast<K5WCollisionNode*>(node->children.get());
    for (int i = 0; i < node->count; ++i) RelocateNode(&kids[i], base);
  }
}

void UnrelocateNode(K5WCollisionNode* node, uint32_t base) {
  // Children are visited while this node's reference is still an address; converting it first
  // would leave nothing to follow.
  if (node->count != 0 && !(node->count & kK5WCollisionLeaf) && node->children.raw() != 0) {
    auto* kids = reinterpret_cast<K5WCollisionNode*>(node->children.get());
    for (int i = 0; i < node->count; ++i) UnrelocateNode(&kids[i], base);
  }
  uint32_t v = node->children.raw();
  if (v == 0xFFFFFFFFu)
    v = 0;
  else if (v != 0 && v >= base)
    v -= base;
  node->children.setRaw(v);
}

}  // namespace

namespace {
// Wraps to 0 after 0xFFFFFFFF, so compare two readings for equality, not for order.
uint32_t gEdits;
}  // namespace

uint32_t K5WCollision__GetEditCount() { return gEdits; }
void K5WCollision__CountEdit() { ++gEdits; }

// The literal has seven characters, so comparing eight also requires the terminating zero in the
// last byte.
int K5WCollision__CheckMagic(const K5WCollision* file) {
  return std::strncmp(file->magic, "K5W_K5C", 8) == 0 ? kK5WOk : kK5WBadContent;
}

int K5WCollision__Relocate(K5WCollision* file, uint32_t size) {
  // Counted before the check, so a refused file or one already loaded moves the count too.
  K5WCollision__CountEdit();
  // Has to precede the first Fix, since the loops below follow the file's own counts and offsets.
  int r = K5WCollision__CheckFile(file, size);
  if (r != 0) return r;
  if (file->state == K5W_COLLISION_LOADED) return kK5WOk;
  uint32_t base = Address(file);
  Fix(file->parts, base);
  K5WCollisionPart* parts = file->parts;
  for (int p = 0; p < file->partCount; ++p) {
    Fix(parts[p].name, base);
    Fix(parts[p].meshes, base);
    K5WCollisionMesh* meshes = parts[p].meshes;
    for (int m = 0; m < parts[p].meshCount; ++m) {
      Fix(meshes[m].root, base);
      Fix(meshes[m].extra, base);
      Fix(meshes[m].vertices, base);
      if (meshes[m].root) RelocateNode(meshes[m].root, base);
    }
  }
  Fix(file->groupNames, base);
  p32<const char>* names = file->groupNames;
  for (int g = 0; g < file->groupCount; ++g) Fix(names[g], base);
  file->state = K5W_COLLISION_LOADED;
  return kK5WOk;
}

// Does nothing but count when the state is exactly K5W_COLLISION_FILE_FORM. The base is the file's
// present address, so the file must not have moved since it was relocated.
int K5WCollision__Unrelocate(K5WCollision* file) {
  K5WCollision__CountEdit();
  if (file->state == K5W_COLLISION_FILE_FORM) return kK5WOk;
  uint32_t base = Address(file);
  p32<const char>* names = file->groupNames;
  for (int g = 0; names != nullptr && g < file->groupCount; ++g) Unfix(names[g], base);
  Unfix(file->groupNames, base);
  K5WCollisionPart* parts = file->parts;
  for (int p = 0; parts != nullptr && p < file->partCount; ++p) {
    K5WCollisionMesh* meshes = parts[p].meshes;
    for (int m = 0; meshes != nullptr && m < parts[p].meshCount; ++m) {
      // The tree goes first, while root can still be followed.
      if (meshes[m].root) UnrelocateNode(meshes[m].root, base);
      Unfix(meshes[m].vertices, base);
      Unfix(meshes[m].extra, base);
      Unfix(meshes[m].root, base);
    }
    Unfix(parts[p].meshes, base);
    Unfix(parts[p].name, base);
  }
  Unfix(file->parts, base);
  file->state = K5W_COLLISION_FILE_FORM;
  return kK5WOk;
}

int K5WCollision__GetPartCount(const K5WCollision* file) { return file->partCount; }

const char* K5WCollision__GetPartName(const K5WCollision* file, int i) {
  // The cast turns -1 into 65535, which no 16-bit count exceeds, so negative one is refused by the
  // single test below.
  uint16_t index = static_cast<uint16_t>(i);
  if (index >= file->partCount) return nullptr;
  return file->parts.get()[index].name;
}

// Returns the first match when names repeat, and passes over parts without a name.
int K5WCollision__FindPart(const K5WCollision* file, const char* name) {
  for (int i = 0; i < file->partCount; ++i) {
    const char* s = file->parts.get()[i].name;
    if (s != nullptr && std::strcmp(s, name) == 0) return i;
  }
  return -1;
}

int K5WCollision__GetGroupCount(const K5WCollision* file) { return file->groupCount; }

const char* K5WCollision__GetGroupName(const K5WCollision* file, int i) {
  uint16_t index = static_cast<uint16_t>(i);
  if (index >= file->groupCount) return nullptr;
  return file->groupNames.get()[index];
}

int K5WCollision__FindGroup(const K5WCollision* file, const char* name) {
  for (int i = 0; i < file->groupCount; ++i) {
    const char* s = file->groupNames.get()[i];
    if (s != nullptr && std::strcmp(s, name) == 0) return i;
  }
  return -1;
}

int K5WCollision__GetPartActive(const K5WCollision* file, int i) {
  uint16_t index = static_cast<uint16_t>(i);
  if (index >= file->partCount) return 0xFFFF;
  return file->parts.get()[index].active;
}

// Returns the previous value, or 0xFFFF for an index out of range, in which case nothing is stored
// or counted.
int K5WCollision__SetPartActive(K5WCollision* file, int i, int value) {
  uint16_t index = static_cast<uint16_t>(i);
  if (index >= file->partCount) return 0xFFFF;
  K5WCollisionPart& part = file->parts.get()[index];
  int previous = part.active;
  part.active = static_cast<uint16_t>(value);
  K5WCollision__CountEdit();
  return previous;
}

int K5WCollision__GetFaceFlag(const K5WCollision* file) { return file->faceFlag == 1 ? 1 : 0; }

int K5WCollision__SetFaceFlag(K5WCollision* file, int on) {
  int was = file->faceFlag == 1 ? 1 : 0;
  // Only the low byte decides, so 0x100 switches the flag off.
  file->faceFlag = (on & 0xFF) != 0 ? 1 : 0;
  K5WCollision__CountEdit();
  return was;
}
