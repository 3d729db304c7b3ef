// Model files: header check, relocation state and the header lookups.
#include "k5w/K5WModel.h"

#include <cstring>

#include "k5w/K5WResourceCheck.h"

namespace {

// References are 32 bits wide, so the file must lie in the low 4 GB of the address space; higher
// pointer bits are dropped here.
inline uint32_t Address(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

int K5WModel__CheckHeader(const K5WModel* file) {
  // Eight characters take in the terminating zero, so the magic must match exactly, not just begin
  // with these letters.
  if (std::strncmp(file->magic, "K5W_BIN", 8) != 0) return kK5WBadContent;
  if (K5WChunk__Type(&file->root) != kK5WRootChunkType) return kK5WBadContent;
  return kK5WOk;
}

int K5WModel__SetState(K5WModel* file, uint32_t state) {
  if (K5WModel__CheckHeader(file) != 0) return kK5WBadContent;
  if (file->version != kK5WModelVersion) return kK5WRejected;
  // A repeated request must stop here, since a second relocation would take addresses for offsets.
  if (file->state == state) return kK5WOk;
  uint32_t base = Address(&file->root);
  if (state == K5W_MODEL_FILE_FORM) {
    // Unbinding goes first, while the references are still addresses that can be followed.
    K5WModel__Unbind(file);
    K5WChunk__Unrelocate(&file->root, base);
    file->state = K5W_MODEL_FILE_FORM;
    return kK5WOk;
  }
  if (state == K5W_MODEL_LOADED) {
    int r = K5WChunk__Relocate(&file->root, base);
    if (r != kK5WOk) return r;
    file->state = K5W_MODEL_LOADED;
    K5WModel__Bind(file);
    return kK5WOk;
  }
  return kK5WOk;
}

int K5WModel__Relocate(K5WModel* file, uint32_t size) {
  int r = K5WModel__CheckFile(file, size);
  if (r != 0) return r;
  return K5WModel__SetState(file, K5W_MODEL_LOADED);
}

int K5WModel__Unrelocate(K5WModel* file) { return K5WModel__SetState(file, K5W_MODEL_FILE_FORM); }

K5WModelRoot* K5WModel__GetRootData(K5WModel* model) { return reinterpret_cast<K5WModelRoot*>(model->root.data.get()); }

int K5WModel__GetNodeCount(K5WModel* model) { return K5WModel__GetNodeListCount(&model->root); }

int K5W__FindString(const p32<const char>* table, int count, const char* name) {
  for (int i = 0; i < count; ++i) {
    // Empty entries are skipped but still count toward the index. The first of equal names wins,
    // and name must not be null.
    const char* s = table[i];
    if (s != nullptr && std::strcmp(s, name) == 0) return i;
  }
  return -1;
}

int K5WModel__FindNode(K5WModel* model, const char* name) {
  K5WModelRoot* root = K5WModel__GetRootData(model);
  // A model whose root record lacks its name or index table names no node.
  if (!root || !root->nodeNames.get() || !root->nodeIndices.get()) return -1;
  int i = K5W__FindString(root->nodeNames, root->nodeNameCount, name);
  // The two tables run in step: a name found at position 2 with nodeIndices[2] = 7 gives node 7,
  // not 2.
  return i < 0 ? -1 : root->nodeIndices.get()[i];
}

const char* K5WModel__GetNodeName(K5WModel* model, int node) {
  K5WModelRoot* root = K5WModel__GetRootData(model);
  if (!root || !root->nodeNames.get() || !root->nodeIndices.get()) return nullptr;
  // The reverse of K5WModel__FindNode, by linear scan: a node with several names gives the first,
  // and an unnamed node gives null.
  for (int i = 0; i < root->nodeNameCount; ++i)
    if (root->nodeIndices.get()[i] == node) return root->nodeNames.get()[i];
  return nullptr;
}

int K5WModel__GetTextureCount(K5WModel* model) {
  const K5WModelRoot* root = K5WModel__GetRootData(model);
  return root && root->textureNames.get() ? root->textureCount : 0;
}

const char* K5WModel__GetTextureName(K5WModel* model, int i) {
  const K5WModelRoot* root = K5WModel__GetRootData(model);
  // i is not checked, so the caller must keep it from 0 to below K5WModel__GetTextureCount.
  return root && root->textureNames.get() ? root->textureNames.get()[i] : nullptr;
}

int K5WModel__FindTexture(K5WModel* model, const char* name) {
  K5WModelRoot* root = K5WModel__GetRootData(model);
  if (!root || !root->textureNames.get() || !name) return -1;
  return K5W__FindString(root->textureNames, root->textureCount, name);
}

uint32_t K5WModel__GetRootValue(K5WModel* model) {
  const K5WModelRoot* root = K5WModel__GetRootData(model);
  return root ? root->rootValue : 0;
}

K5WMatrix* K5WModel__GetBaseMatrix(K5WModel* model, int i) {
  // K5WModel.h only forward-declares K5WMatrix, so the entry is found in bytes, 64 per matrix: i =
  // 3 lies 192 bytes in. The model must have root data and i must be in range, as neither is
  // checked.
  auto* p = reinterpret_cast<uint8_t*>(K5WModel__GetRootData(model)->baseMatrices.get());
  return reinterpret_cast<K5WMatrix*>(p + 64 * i);
}

K5WMatrix* K5WModel__GetBaseMatrix2(K5WModel* model, int i) {
  auto* p = reinterpret_cast<uint8_t*>(K5WModel__GetRootData(model)->matrices2.get());
  return reinterpret_cast<K5WMatrix*>(p + 64 * i);
}
