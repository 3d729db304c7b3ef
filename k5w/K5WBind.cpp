/*
 * Prepares a loaded model for drawing by walking its tree of chunks and changing the data blocks
 * in place. Binding fills the model's own table with geometry lists, and unbinding clears them
 * again. Other functions turn texture names into indices, work out node matrices and adjust
 * materials. Replacing an environment record flags its material, and a separate call then gives
 * flagged materials a new id. Most functions return 0 whatever they find; only the parameter
 * setters report a missing target, with 1.
 */
#include "k5w/K5WBind.h"

#include <cstring>

#include "k5w/K5WModel.h"
#include "k5w/K5WModelDraw.h"
#include "platform/PlatformLog.h"

namespace {

K5WChunk* Root(K5WModel* model) { return &model->root; }

K5WBindingTableData* BindingTable(K5WModel* model) {
  return reinterpret_cast<K5WBindingTableData*>(K5WModel__GetBindingTable(Root(model))->data.get());
}

K5WMaterialData* MaterialData(K5WChunk* material) { return reinterpret_cast<K5WMaterialData*>(material->data.get()); }

// Calls f for every part group of every mesh: the skinned part's groups, then the rigid set's.
template <class F>
void ForEachPartGroup(K5WModel* model, F f) {
  K5WChunk* root = Root(model);
  for (K5WChunk* mesh = K5WModel__GetMeshBegin(root); mesh != K5WModel__GetMeshEnd(root); ++mesh) {
    K5WChunk* skinned = K5WMesh__GetSkinnedPart(mesh);
    if (skinned->data) {
      for (K5WChunk* g = K5WChunk__SlotBegin(skinned, 0); g != K5WChunk__SlotEnd(skinned, 0); ++g) f(g);
    }
    K5WChunk* rigid = K5WMesh__GetRigidPartSet(mesh);
    if (rigid->data) {
      for (K5WChunk* g = K5WChunk__SlotBegin(rigid, 1); g != K5WChunk__SlotEnd(rigid, 1); ++g) f(g);
    }
  }
}

template <class F>
void ForEachLayer(K5WModel* model, F f) {
  K5WChunk* root = Root(model);
  for (K5WChunk* m = K5WModel__GetMaterialBegin(root); m != K5WModel__GetMaterialEnd(root); ++m)
    for (K5WChunk* l = K5WMaterial__GetLayerBegin(m); l != K5WMaterial__GetLayerEnd(m); ++l) f(m, l);
}

// The parameter block of a layer (slot 1) and its slot k, or none.
K5WChunk* ParamSlot(K5WChunk* layer, int k) {
  // The block, its data, the slot and the slot's data may each be absent, and every such case
  // gives null.
  K5WChunk* block = K5WTextureLayer__GetTransformBlock(layer);
  if (!block || !block->data || !K5WChunk__HasSlot(block, k)) return nullptr;
  K5WChunk* slot = K5WChunk__GetSlot(block, k);
  return slot->data ? slot : nullptr;
}

uint32_t GetParam(K5WChunk* layer, int k) {
  K5WChunk* slot = ParamSlot(layer, k);
  // A missing parameter and a stored 0 look the same to the caller.
  return slot ? slot->data.raw() : 0;
}

int SetParam(K5WChunk* layer, int k, uint32_t value) {
  K5WChunk* slot = ParamSlot(layer, k);
  if (!slot) return 1;
  slot->data.setRaw(value);
  return 0;
}

}  // namespace

// The lists are packed one after another: if the first group takes 30 words, the next starts at
// word 30. The table's size is fixed, and a shortage is logged but still returns 0.
int K5WModel__Bind(K5WModel* model) {
  K5WBindingTableData* table = BindingTable(model);
  uint32_t* p = table->words;
  uint32_t* end = p + table->count;
  bool fits = true;
  ForEachPartGroup(model, [&](K5WChunk* partGroup) {
    for (K5WChunk* g = K5WChunk__SlotBegin(partGroup, 0); g != K5WChunk__SlotEnd(partGroup, 0); ++g) {
      uint32_t* next = K5WModel__BuildGeometryLists(g, p, end);
      if (!next) {
        fits = false;
        // This leaves only the current part group. Later ones are still tried from the same p,
        // which has not moved, so a smaller one may yet fit.
        return;
      }
      p = next;
    }
  });
  if (!fits) PlatformLog("K5W: the binding table of a model holds too few words; some geometry is not drawn\n");
  return 0;
}

int K5WModel__Unbind(K5WModel* model) {
  K5WBindingTableData* table = BindingTable(model);
  if (table->words) std::memset(table->words.get(), 0, table->count * sizeof(uint32_t));
  // The primitives' addresses of their sub-lists go too, so that nothing points into the cleared area
  // and the file is back to its bytes.
  ForEachPartGroup(model, [&](K5WChunk* partGroup) {
    for (K5WChunk* g = K5WChunk__SlotBegin(partGroup, 0); g != K5WChunk__SlotEnd(partGroup, 0); ++g)
      for (K5WChunk* prim = K5WPrimGroup__GetPrimitiveBegin(g); prim != K5WPrimGroup__GetPrimitiveEnd(g); ++prim) {
        uint32_t* lists = reinterpret_cast<K5WPrimitiveData*>(prim->data.get())->lists;
        const int sets = K5WPrimitive__GetGeometrySetCount(prim);
        for (int i = 0; i < sets; ++i) lists[i] = 0;
      }
  });
  return 0;
}

// The index of the first equal name wins: with names a, b, b, a layer named b gets 1. An empty or
// unknown name, or a count of 0, gives -1, which also replaces an index from an earlier call.
int K5WModel__ResolveTextureNames(K5WModel* model, const K5WTextureNameRecord* table, uint32_t count) {
  ForEachLayer(model, [&](K5WChunk*, K5WChunk* layer) {
    uint8_t* data = layer->data;
    p32<const char> nameRef;
    std::memcpy(&nameRef, data + kK5WLayerNameAt, 4);
    const char* name = nameRef;
    int32_t id = -1;
    if (name && name[0] && count > 0) {
      for (uint32_t i = 0; i < count; ++i)
        if (table[i].name && std::strcmp(table[i].name, name) == 0) {
          id = static_cast<int32_t>(i);
          break;
        }
    }
    std::memcpy(data + kK5WLayerTextureIdAt, &id, 4);
  });
  return 0;
}

int K5WModel__CopyBaseMatrices(K5WModel* model, K5WMatrix* out) {
  const K5WModelRoot* root = K5WModel__GetRootData(model);
  const int n = K5WModel__GetNodeCount(model);
  if (n > 0) std::memcpy(out, root->baseMatrices.get(), sizeof(K5WMatrix) * static_cast<size_t>(n));
  return 0;
}

// One pass is enough only if each parent comes before its children, since world[parent] must
// already be filled. If node 2 has parent 0, world[2] is built from world[0] and local[2]. A
// negative parent marks a root, whose local matrix is its world matrix.
int K5WModel__ComputeWorldMatrices(K5WModel* model, K5WMatrix* world, const K5WMatrix* local) {
  K5WChunk* root = Root(model);
  int i = 0;
  for (K5WChunk* node = K5WModel__GetNodeBegin(root); node != K5WModel__GetNodeEnd(root); ++node, ++i) {
    int16_t parent;
    std::memcpy(&parent, node->data.get(), 2);
    if (parent < 0)
      world[i] = local[i];
    else
      K5WMatrix__Multiply(&world[i], &world[parent], &local[i]);
  }
  return 0;
}

int K5WModel__GetBoundingSphere(K5WModel* model, K5WVector* centre, float* radius) {
  const K5WModelRoot* root = K5WModel__GetRootData(model);
  *centre = {root->sphere[0], root->sphere[1], root->sphere[2], 1.0f};
  *radius = root->sphere[3];
  return 0;
}

// The change is added to the current priority, so repeated calls add up.
int K5WModel__OffsetMaterialPriority(K5WModel* model, int material, float delta) {
  K5WChunk* m = K5WModel__GetMaterial(Root(model), material);
  if (m->data) MaterialData(m)->priority += delta;
  return 0;
}

int K5WModel__OffsetMaterialPriorities(K5WModel* model, float delta) {
  K5WChunk* root = Root(model);
  for (K5WChunk* m = K5WModel__GetMaterialBegin(root); m != K5WModel__GetMaterialEnd(root); ++m)
    if (m->data) MaterialData(m)->priority += delta;
  return 0;
}

// The flag is not cleared here, so a later call raises the same ids again. The id has 16 bits and
// goes from 65535 back to 0.
int K5WModel__RenewFlaggedMaterialIds(K5WModel* model) {
  K5WChunk* root = Root(model);
  for (K5WChunk* m = K5WModel__GetMaterialBegin(root); m != K5WModel__GetMaterialEnd(root); ++m)
    if (m->data && MaterialData(m)->renew) MaterialData(m)->id += 1;
  return 0;
}

// Records match by their id byte at offset 65, so the new record must carry the id of the one it
// replaces. Every matching entry then refers to the caller's record itself, which must stay in
// memory as long as the model uses it.
int K5WModel__ReplaceLayerRecord(K5WModel* model, uint8_t* record) {
  const uint8_t id = record[kK5WEnvModeAt];
  ForEachLayer(model, [&](K5WChunk* material, K5WChunk* layer) {
    for (K5WChunk* e = K5WTextureLayer__GetEnvMapBegin(layer); e != K5WTextureLayer__GetEnvMapEnd(layer); ++e) {
      if (e->data && e->data.get()[kK5WEnvModeAt] == id) {
        e->data = record;
        MaterialData(material)->renew = 1;
      }
    }
  });
  return 0;
}

uint32_t K5WTextureLayer__GetParam0(K5WChunk* layer) { return GetParam(layer, 0); }
uint32_t K5WTextureLayer__GetParam1(K5WChunk* layer) { return GetParam(layer, 1); }
uint32_t K5WTextureLayer__GetParam2(K5WChunk* layer) { return GetParam(layer, 2); }
int K5WTextureLayer__SetParam0(K5WChunk* layer, uint32_t value) { return SetParam(layer, 0, value); }
int K5WTextureLayer__SetParam1(K5WChunk* layer, uint32_t value) { return SetParam(layer, 1, value); }
int K5WTextureLayer__SetParam2(K5WChunk* layer, uint32_t value) { return SetParam(layer, 2, value); }
