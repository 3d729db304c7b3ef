/*
 * Turns one posed model into command-list chunks and builds the geometry sub-lists those chunks
 * call. K5WModel__Draw walks nodes and mesh references and keeps the current matrices and morph
 * weights in a Draw, whose Rigid and Skinned write a state sub-list per part group and hand its
 * address to PrimitiveGroups. There each primitive becomes calls to material state and geometry. A
 * culling result travels down this path: 0 is outside, 1 needs no more tests, 2 crosses the view's
 * edges and is tested again at finer levels. K5WModel__BuildGeometryLists must have filled the
 * primitives' tables before a draw reads them. The debug functions share only the stage's packet
 * calls.
 */
#include "k5w/K5WModelDraw.h"

#include <cstring>

#include "k5w/K5WCamera.h"
#include "k5w/K5WClip.h"
#include "k5w/K5WContext.h"
#include "k5w/K5WFog.h"
#include "k5w/K5WGe.h"
#include "k5w/K5WMaterial.h"
#include "k5w/K5WModel.h"
#include "k5w/K5WMotionEval.h"
#include "k5w/K5WPrim.h"
#include "k5w/K5WRenderStage.h"
#include "platform/ge/GeCommands.h"

namespace {

constexpr int kNothingDrawn = 13;
constexpr uint32_t kMorphUpload = 2, kSingleBone = 8;

// a then b (a applied first)
K5WMatrix Then(const K5WMatrix& a, const K5WMatrix& b) {
  // The multiply takes the later transform first, hence the swapped arguments. Then(node, world)
  // carries a point from node space through the model to the world.
  K5WMatrix r;
  K5WMatrix__Multiply(&r, &b, &a);
  return r;
}

// A bounding box is stored as a matrix. Null means there is no box, and callers then skip the
// test. Callers also compare these pointers to see whether two levels share one box, so the
// address matters as well as the contents.
const K5WMatrix* BoxOf(K5WChunk* boxChunk) {
  return boxChunk && boxChunk->data ? reinterpret_cast<const K5WMatrix*>(boxChunk->data.get()) : nullptr;
}

K5WVector Translation(const K5WMatrix& m) { return {m.m[3][0], m.m[3][1], m.m[3][2], 1}; }

uint32_t* Put(uint32_t* out, uint32_t command, uint32_t argument) {
  *out = GeWord(command, argument);
  return out + 1;
}

// Holds only the non-zero weights, packed: weight[k] belongs to target[k]. With targets 0 and 2
// active, count is 2 and target starts 0, 2.
struct MorphWeights {
  uint32_t count;
  uint32_t target[8];
  float weight[8];
};

// One draw's frame.
struct Draw {
  K5WRenderStage* stage;
  K5WContext* ctx;
  const K5WCamera* camera;
  K5WModel* model;
  K5WChunk* root;
  const K5WMatrix* world;
  // One matrix per node, in the order of the model's node list, without the world transform.
  const K5WMatrix* nodes;
  // Replaced for each mesh reference, so it is valid only while that reference is being drawn.
  const uint16_t* boneNodes;
  const K5WNodeDisplay* record;
  const K5WDrawOptions* options;
  MorphWeights morph;
  // The current node's matrix followed by world. Rigid parts use it; skinned parts start from
  // nodes and world instead.
  K5WMatrix nodeWorld;

  // A state sub-list at the list position: the world matrix, the morph weights, RET.
  uint32_t NodeState(const K5WMatrix& m, uint32_t flags) {
    uint32_t* p = K5WContext__GetListPos(ctx);
    uint32_t* start = p;
    p = K5WGe__WriteMatrix(p, 2, &m);
    if (flags & kMorphUpload) p = Morph(p);
    p = K5WGe__Ret(p);
    // Moving the list position past the RET reserves the words just written. Without it the next
    // sub-list would overwrite this one while chunks still call it.
    K5WContext__SetListPos(ctx, p);
    return GeAddressOf(start);
  }

  uint32_t* Morph(uint32_t* p) {
    // All eight weights are cleared first because the packed list leaves out zero weights, and
    // those registers would otherwise keep values from an earlier mesh.
    for (uint32_t i = 0; i < 8; ++i) p = Put(p, GE_MORPH_WEIGHT0 + i, 0);
    // Target n goes to register n + 1, so register 0 stays zero. Targets 0 and 2 land in registers
    // 1 and 3.
    for (uint32_t k = 0; k < morph.count; ++k)
      *p++ = GeFloatWord(GE_MORPH_WEIGHT0 + 1 + morph.target[k], morph.weight[k]);
    return p;
  }

  void ComputeMorph(K5WChunk* ref) {
    const int targets = K5WMeshRef__GetMorphTargetCount(ref);
    if (targets <= 0) return;
    morph.count = 0;
    // Seven targets are the most that fit: the last, n = 6, takes register 7, the end of the
    // eight.
    for (int n = 0; n < targets && n < 7; ++n) {
      K5WChunk* target = K5WMeshRef__GetMorphTarget(ref, n);
      float w;
      // The default weight is the first four bytes of the target's data. A curve replaces it only
      // when the options ask for it and the target has a child chunk.
      std::memcpy(&w, target->data.get(), 4);
      if (options && (options->mask & 1) && K5WChunk__ChildCount(target) > 0)
        w = K5WChunk__EvalScalarChannel(&target->children[0], options->times[0]);
      if (w != 0.0f) {
        morph.target[morph.count] = static_cast<uint32_t>(n);
        morph.weight[morph.count] = w;
        morph.count += 1;
      }
    }
  }

  // The calls of one primitive's passes: the pass state, then its geometry sub-list (or, with a
  // clip matrix, the clipped strips of that geometry set written inline). How much that writes
  // depends on the model, so it stops at the chunk's limit and fails the frame rather than run into
  // frame memory.
  uint32_t* Passes(uint32_t* p, K5WChunk* prim, const K5WMaterialPacket* packet, const uint8_t* passMap,
                   const K5WMatrix* clip) {
    // A layer's pass map entry picks the geometry set for its pass. With two sets and a map of 0,
    // 0xFF, 1, layer 0 draws set 0, layer 1 is skipped and layer 2 draws set 1. Without a map
    // every layer is skipped.
    const uint32_t* lists = reinterpret_cast<const K5WPrimitiveData*>(prim->data.get())->lists;
    const int sets = K5WPrimitive__GetGeometrySetCount(prim);
    const uint32_t* limit = K5WContext__ChunkLimit(ctx);
    constexpr ptrdiff_t kCallWords = 2;
    for (uint32_t i = 0; i < packet->layerCount; ++i) {
      const uint8_t b = passMap ? passMap[i] : 0xFF;
      if (b == 0xFF || static_cast<int>(b) >= sets) continue;
      // Room for both calls, four words, is checked before either is written, so a material state
      // call is not left without space for its geometry call. With three words left the chunk
      // stops here.
      if (limit - p < 2 * kCallWords) return Full(p);
      p = K5WGe__Call(p, GePointer(packet->layerLists[i]));
      if (clip) {
        K5WChunk* set = K5WPrimitive__GetGeometrySet(prim, b);
        for (K5WChunk* s = K5WGeometrySet__GetStripBegin(set); s != K5WGeometrySet__GetStripEnd(set); ++s) {
          const auto* strip = reinterpret_cast<const K5WStripRecord*>(s->data.get());
          uint32_t* after = K5WClip__WriteStrip(p, clip, strip->primitive, strip->vertexType, strip->vertexCount,
                                                strip->indexed ? strip->indices.get() : nullptr,
                                                strip->hasVertices ? strip->vertices.get() : nullptr, limit);
          // p still points behind the last strip that fitted, so whatever the refused strip wrote
          // is left out of the chunk.
          if (!after) return Full(p);
          p = after;
        }
      } else if (lists[b]) {
        // A zero address marks a set whose sub-list did not fit when the lists were built; its
        // pass state is called but no geometry follows.
        p = K5WGe__Call(p, GePointer(lists[b]));
      }
    }
    return p;
  }

  // The chunk ends at p and the frame is dropped.
  uint32_t* Full(uint32_t* p) {
    // Only marks the frame. The returned p is still a valid end, so the caller closes its chunk as
    // usual.
    K5WContext__MarkFull(ctx);
    return p;
  }

  // Draws the primitive groups of a part group. kind: 0 rigid, 1 single bone, 2 bone palette.
  void PrimitiveGroups(K5WChunk* partGroup, uint32_t state, const K5WMatrix& g, int a, int kind,
                       const K5WMatrix* previousBox, uint32_t flags) {
    const bool modelFlag = ctx->modelFlag != 0;
    for (K5WChunk* group = K5WChunk__SlotBegin(partGroup, 0); group != K5WChunk__SlotEnd(partGroup, 0); ++group) {
      int ag = a;
      const K5WMatrix* box = BoxOf(K5WPrimGroup__GetBounds(group));
      if (kind == 0) {
        // Rigid has already tested the part's box, which arrives as previousBox, so a group
        // sharing that box is not tested against it again.
        if (ag == 2 && box != previousBox && box) {
          const K5WMatrix placed = Then(*box, g);
          ag = K5WCamera__TestBox(camera, &placed);
          previousBox = box;
          if (ag == 0) continue;
        }
        // Without the context's model flag, primitives are neither tested nor clipped one by one;
        // a group that gets this far is drawn whole.
        if (!modelFlag) ag = 1;
      } else if (kind == 1) {
        if (!modelFlag) ag = 1;
      } else {
        // Palette vertices are placed by several bones, so a box moved by g alone would not
        // enclose them, and the clipper's single matrix would not fit them either.
        ag = 1;
      }
      const auto* data = reinterpret_cast<const K5WPrimGroupData*>(group->data.get());
      K5WChunk* material = K5WModel__GetMaterial(root, data->material);
      K5WMaterialPacket* packet = K5WMaterialPacket__Get(stage, material, record);
      const uint8_t* passMap = data->passMap;
      if (options && (flags & 3)) {
        OptionsPath(group, packet, passMap, state, g, ag, kind, flags);
        continue;
      }
      // the clipper's matrix, for the primitives that cross the view's edges (tested ones only)
      K5WMatrix clipMatrix;
      // Filled only when ag is 2, which is also the only case where clip is pointed at it below.
      if (ag == 2) clipMatrix = Then(g, camera->blendedViewProj);
      K5WCommandList* list = packet->chunks;
      if (!packet->sorted) {
        // An unsorted group shares one chunk with key 0 for all its primitives, so the material's
        // common state and the node state are called once.
        uint32_t* p = K5WCommandList__BeginStateChunkUnaligned(list, 0, 0, GePointer(packet->commonList));
        bool stateCalled = false;
        // When primitives are tested, the state call waits for the first one that survives. A
        // group whose primitives are all outside then uploads no matrix.
        if (ag != 2) {
          p = K5WGe__Call(p, GePointer(state));
          stateCalled = true;
        }
        for (K5WChunk* prim = K5WPrimGroup__GetPrimitiveBegin(group); prim != K5WPrimGroup__GetPrimitiveEnd(group);
             ++prim) {
          const K5WMatrix* clip = nullptr;
          if (ag == 2) {
            int r = PrimitiveTest(prim, box, g);
            if (r == 0) continue;
            if (r == 2) clip = &clipMatrix;
            if (!stateCalled) {
              p = K5WGe__Call(p, GePointer(state));
              stateCalled = true;
            }
          }
          p = Passes(p, prim, packet, passMap, clip);
        }
        K5WCommandList__EndStateChunkUnaligned(list, p);
      } else {
        // Sorted materials get one chunk per primitive, each with its own depth key. Chunks may
        // run in any key order, so each one calls the node state again and cannot rely on the
        // matrix of the one before.
        for (K5WChunk* prim = K5WPrimGroup__GetPrimitiveBegin(group); prim != K5WPrimGroup__GetPrimitiveEnd(group);
             ++prim) {
          const K5WMatrix* clip = nullptr;
          if (ag == 2) {
            int r = PrimitiveTest(prim, box, g);
            if (r == 0) continue;
            if (r == 2) clip = &clipMatrix;
          }
          const float depth = SortDepth(prim, g, kind == 2);
          uint32_t* p =
              K5WCommandList__BeginStateChunkUnaligned(list, K5W__OrderKey(depth), 0, GePointer(packet->commonList));
          p = K5WGe__Call(p, GePointer(state));
          p = Passes(p, prim, packet, passMap, clip);
          K5WCommandList__EndStateChunkUnaligned(list, p);
        }
      }
    }
  }

  // A primitive whose box is not its group's is placed and tested; otherwise it counts as crossing.
  int PrimitiveTest(K5WChunk* prim, const K5WMatrix* groupBox, const K5WMatrix& g) {
    const K5WMatrix* box = BoxOf(K5WPrimitive__GetBounds(prim));
    // Answering 2 costs a pass through the clipper but cannot lose a visible primitive.
    if (!box || box == groupBox) return 2;
    const K5WMatrix placed = Then(*box, g);
    return K5WCamera__TestBox(camera, &placed);
  }

  // Depth is taken at the centre of the primitive's box, moved by g. For a bone palette, or
  // without a box, the origin of g stands in.
  float SortDepth(K5WChunk* prim, const K5WMatrix& g, bool fromTranslation) {
    K5WVector centre = Translation(g);
    const K5WMatrix* box = BoxOf(K5WPrimitive__GetBounds(prim));
    if (!fromTranslation && box) {
      K5WVector c = Translation(*box);
      K5WMatrix__TransformVector(&centre, &g, &c);
    }
    return K5WCamera__Depth(camera, &centre);
  }

  // The draw-options path (no caller in the system passes options).
  void OptionsPath(K5WChunk* group, K5WMaterialPacket* packet, const uint8_t* passMap, uint32_t state,
                   const K5WMatrix& g, int a, int kind, uint32_t flags) {
    K5WCommandList* list = packet->chunks;
    if (!packet->sorted) {
      uint32_t* p = K5WCommandList__BeginStateChunk(list, 0, 0, GePointer(packet->commonList));
      K5WCommandList__EndStateChunk(list, K5WGe__Call(p, GePointer(state)));
    }
    const uint32_t mode = flags & 0xC;
    const bool geometry = !(options->mask & 0x1B) || !(flags & 1);
    const K5WMatrix* groupBox = BoxOf(K5WPrimGroup__GetBounds(group));
    K5WChunk* prim = K5WPrimGroup__GetPrimitiveBegin(group);
    K5WChunk* end = K5WPrimGroup__GetPrimitiveEnd(group);
    while (prim != end) {
      uint32_t* p = packet->sorted ? nullptr : K5WCommandList__BeginRawUnaligned(list, 0);
      // Unsorted primitives go out in raw chunks of up to 16: 40 primitives make chunks of 16, 16
      // and 8. Sorted ones open their own chunk, so p stays null and nothing is closed after the
      // batch.
      for (int batch = 0; batch < 16 && prim != end; ++batch, ++prim) {
        bool keep = true;
        if (a == 2 && !(options->mask & 1) && mode != 4) {
          const K5WMatrix* box = BoxOf(K5WPrimitive__GetBounds(prim));
          if (box && (mode == 12 ? kind == 1 : box != groupBox)) {
            const K5WMatrix placed = Then(*box, g);
            keep = K5WCamera__TestBox(camera, &placed) != 0;
          }
        }
        if (!keep) continue;
        if (packet->sorted) {
          uint32_t* q = K5WCommandList__BeginStateChunkUnaligned(list, K5W__OrderKey(SortDepth(prim, g, mode == 4)), 0,
                                                                 GePointer(packet->commonList));
          q = K5WGe__Call(q, GePointer(state));
          if (geometry) q = Passes(q, prim, packet, passMap, nullptr);
          K5WCommandList__EndStateChunkUnaligned(list, q);
        } else if (geometry) {
          p = Passes(p, prim, packet, passMap, nullptr);
        }
      }
      if (p) K5WCommandList__EndRawUnaligned(list, p);
    }
  }

  // Returns 0 when the part is outside the view, otherwise the culling result its groups started
  // from. Only a crossing model with a part box needs the test; a result of 1 from the model holds
  // for its parts.
  int Rigid(K5WChunk* set, int a) {
    const K5WMatrix* box = BoxOf(K5WChunk__GetSlot(set, 0));
    if (a == 2 && box) {
      const K5WMatrix placed = Then(*box, nodeWorld);
      a = K5WCamera__TestBox(camera, &placed);
      if (a == 0) return 0;
    }
    for (K5WChunk* pg = K5WChunk__SlotBegin(set, 1); pg != K5WChunk__SlotEnd(set, 1); ++pg) {
      // A part group without data has no flags and so uploads no morph weights.
      const uint32_t flags = pg->data ? pg->data.get()[0] : 0;
      const uint32_t state = NodeState(nodeWorld, flags);
      PrimitiveGroups(pg, state, nodeWorld, a, 0, box, flags);
    }
    return a;
  }

  // Each part group is either bound to one bone, and drawn almost like a rigid part, or uses a
  // palette of bone matrices. The return value follows the same rule as in Rigid.
  int Skinned(K5WChunk* part, int a) {
    if (a == 2) {
      a = K5WCamera__TestSkinnedBox(camera, boneNodes, part, world, nodes);
      if (a == 0) return 0;
    }
    const auto* partData = reinterpret_cast<const K5WSkinnedPartData*>(part->data.get());
    const K5WMatrix* offsets = partData->matrices;
    for (K5WChunk* pg = K5WChunk__SlotBegin(part, 0); pg != K5WChunk__SlotEnd(part, 0); ++pg) {
      const auto* gd = reinterpret_cast<const K5WSkinnedGroupData*>(pg->data.get());
      const uint16_t* bones = gd->bones;
      if (gd->flags & kSingleBone) {
        // With one bone the whole transform fits in the world matrix, so no bone matrices are
        // written. The bone's offset matrix is not applied on this path.
        const K5WMatrix m = Then(nodes[boneNodes[bones[0]]], *world);
        const uint32_t state = NodeState(m, gd->flags);
        PrimitiveGroups(pg, state, m, a, 1, nullptr, gd->flags);
        continue;
      }
      uint32_t* p = K5WContext__GetListPos(ctx);
      const uint32_t state = GeAddressOf(p);
      for (uint32_t k = 0; k < gd->boneCount; ++k) {
        const uint16_t j = bones[k];
        // Slot k of the palette takes bone j = bones[k]. If bones[2] is 5, slot 2 gets offsets[5]
        // followed by nodes[boneNodes[5]]. World is left out here because it is uploaded
        // separately below; including it would apply it twice.
        const K5WMatrix b = Then(offsets[j], nodes[boneNodes[j]]);
        p = K5WGe__Bone(p, k, &b);
      }
      p = K5WGe__WriteMatrix(p, 2, world);
      if (gd->flags & kMorphUpload) p = Morph(p);
      p = K5WGe__Ret(p);
      K5WContext__SetListPos(ctx, p);
      // Passing 1 turns off box tests for the groups; the skinned box test above is the only one
      // for palette geometry.
      PrimitiveGroups(pg, state, *world, 1, 2, nullptr, gd->flags);
    }
    return a;
  }
};

}  // namespace

void K5WDrawOptions__Init(K5WDrawOptions* options) { *options = K5WDrawOptions{}; }

uint32_t* K5WGe__WriteMatrix(uint32_t* out, uint32_t kind, const K5WMatrix* matrix) {
  return K5WGe__WriteMatrixByKind(out, kind, matrix);
}

int K5WModel__Draw(K5WRenderStage* stage, K5WModel* model, const K5WMatrix* nodes, const K5WMatrix* world,
                   const K5WDrawOptions* options) {
  Draw d{};
  d.stage = stage;
  d.ctx = stage->ctx;
  d.camera = stage->camera;
  d.model = model;
  d.root = &model->root;
  d.world = world;
  d.options = options;
  // Culling and depth need the camera: a stage without one draws no models.
  if (!d.camera) return kNothingDrawn;
  // Starts as crossing so that the parts are tested. When the caller supplies node matrices the
  // model's box is not used, and culling begins at the parts.
  int a = 2;
  if (!nodes) {
    const K5WMatrix* box = BoxOf(K5WModel__GetBounds(d.root));
    if (box) {
      const K5WMatrix placed = Then(*box, *world);
      a = K5WCamera__TestBox(d.camera, &placed);
      if (a == 0) return kNothingDrawn;
    }
    // Without a pose from the caller, the model's own base matrices are used.
    nodes = K5WModel__GetBaseMatrix2(model, 0);
  }
  d.nodes = nodes;
  if (K5WModel__GetNodeListCount(d.root) <= 0) return kNothingDrawn;

  bool drawn = false;
  int i = 0;
  // The index i advances in the loop header, so it stays in step with node even when a hidden or
  // empty node is skipped.
  for (K5WChunk* node = K5WModel__GetNodeBegin(d.root); node != K5WModel__GetNodeEnd(d.root); ++node, ++i) {
    K5WChunk* recordChunk = K5WChunk__GetSlot(node, 0);
    d.record = recordChunk->data ? reinterpret_cast<const K5WNodeDisplay*>(recordChunk->data.get()) : nullptr;
    // A node without a display record counts as visible.
    if (d.record && !d.record->visible) continue;
    if (K5WNode__GetMeshRefCount(node) <= 0) continue;
    d.nodeWorld = Then(nodes[i], *world);
    for (K5WChunk* ref = K5WNode__GetMeshRefBegin(node); ref != K5WNode__GetMeshRefEnd(node); ++ref) {
      const auto* rd = reinterpret_cast<const K5WMeshRefData*>(ref->data.get());
      if (!rd->enabled) continue;
      // Must come before Rigid and Skinned, since the state sub-lists they write read the weights
      // from d.morph.
      d.ComputeMorph(ref);
      d.boneNodes = rd->boneNodes;
      K5WChunk* mesh = K5WModel__GetMesh(d.root, rd->mesh);
      K5WChunk* rigid = K5WMesh__GetRigidPartSet(mesh);
      K5WChunk* skinned = K5WMesh__GetSkinnedPart(mesh);
      // A part counts as drawn once it passes its own box test, even if its groups or primitives
      // are culled later.
      if (rigid->data && d.Rigid(rigid, a)) drawn = true;
      if (skinned->data && d.Skinned(skinned, a)) drawn = true;
    }
  }
  return drawn ? 0 : kNothingDrawn;
}

namespace {

// Writes (or, with out none, only counts) the sub-list of one geometry set; returns the words.
uint32_t GeometryList(K5WChunk* set, uint32_t* out) {
  uint32_t n = 0;
  // The same code counts and writes, so the size from the first run matches what the second run
  // puts out.
  auto put = [&](uint32_t word) {
    if (out) out[n] = word;
    ++n;
  };
  if (K5WGeometrySet__GetStripCount(set) > 0) {
    const auto* first = reinterpret_cast<const K5WStripRecord*>(K5WGeometrySet__GetStrip(set, 0)->data.get());
    // Type and base track what the list has set so far; a strip writes them again only when its
    // own differ.
    uint32_t type = first->vertexType;
    uint32_t base = first->hasVertices ? first->vertices.raw() : 0;
    put(GeWord(GE_VTYPE, type));
    put(GeBaseWord(base));
    for (K5WChunk* s = K5WGeometrySet__GetStripBegin(set); s != K5WGeometrySet__GetStripEnd(set); ++s) {
      const auto* r = reinterpret_cast<const K5WStripRecord*>(s->data.get());
      const uint32_t index = r->indexed ? r->indices.raw() : 0;
      const uint32_t vertex = r->hasVertices ? r->vertices.raw() : 0;
      if (r->vertexType != type) {
        type = r->vertexType;
        put(GeWord(GE_VTYPE, type));
      }
      // An address command takes its upper bits from the BASE before it, so BASE must be right for
      // indices and vertices separately. With the base and vertices in window 0x09000000 and
      // indices at 0x08F00000, the order is BASE, IADDR, BASE, VADDR, PRIM.
      if (index && ((index ^ base) & 0x0F000000u)) {
        // indices in another 16 MB window than the BASE in force get their own
        base = index;
        put(GeBaseWord(base));
      }
      if (index) put(GeWord(GE_IADDR, index));
      if ((vertex ^ base) & 0x0F000000u) {
        base = vertex;
        put(GeBaseWord(base));
      }
      put(GeWord(GE_VADDR, vertex));
      // Primitive type sits above a 16-bit vertex count: type 4 with 10 vertices gives the
      // argument 0x4000A.
      put(GeWord(GE_PRIM, (r->primitive & 7u) << 16 | (r->vertexCount & 0xFFFF)));
    }
  }
  // Written even for a set without strips, so such a set still has a one-word list that can be
  // called and returns at once.
  put(0x0B000000u);
  return n;
}

}  // namespace

uint32_t* K5WModel__BuildGeometryLists(K5WChunk* group, uint32_t* out, uint32_t* end) {
  // Commands are whole words, so an address ending in 1 moves up to one ending in 4.
  uint32_t* p = reinterpret_cast<uint32_t*>((reinterpret_cast<uintptr_t>(out) + 3) & ~uintptr_t{3});
  for (K5WChunk* prim = K5WPrimGroup__GetPrimitiveBegin(group); prim != K5WPrimGroup__GetPrimitiveEnd(group); ++prim) {
    uint32_t* table = reinterpret_cast<K5WPrimitiveData*>(prim->data.get())->lists;
    uint32_t i = 0;
    for (K5WChunk* set = K5WPrimitive__GetGeometrySetBegin(prim); set != K5WPrimitive__GetGeometrySetEnd(prim);
         ++set, ++i) {
      // The dry run measures the list first, so nothing is written past end. On a shortfall the
      // set's entry becomes zero, which Passes takes as no geometry.
      const uint32_t words = GeometryList(set, nullptr);
      if (end - p < static_cast<ptrdiff_t>(words)) {
        table[i] = 0;
        return nullptr;
      }
      table[i] = GeAddressOf(p);
      p += GeometryList(set, p);
    }
  }
  return p;
}

// ---- debug primitives ----

namespace {

// Opens a packet and writes the state the debug shapes share. The caller continues at the returned
// pointer and must close the packet with K5WRenderStage__EndPacketUnaligned.
uint32_t* DebugBegin(K5WRenderStage* stage) {
  K5WRenderStage__SetPacketEntry(stage, K5WRenderStage__GetDefaultPacketEntry(stage));
  uint32_t* p = K5WRenderStage__BeginPacketKeyUnaligned(stage, 0);
  p = K5WRenderStage__EmitCamera(p, stage);
  p = K5WFog__Emit(p, stage);
  p = K5WPacket__EmitBlend(p, K5W_BLEND_REPLACE);
  return K5WGe__EnableAlphaTest(p, 0);
}

}  // namespace

void K5WRenderStage__DrawDebugLine(K5WRenderStage* stage, const K5WVector* start, const K5WVector* end,
                                   const K5WColor* colour) {
  uint32_t* p = DebugBegin(stage);
  // The two end points are copied side by side because the line call takes its vertices as one
  // array.
  const K5WVector line[2] = {*start, *end};
  p = K5WPrim__DrawLinesColor(p, stage, K5WMatrix__GetIdentity(), 2, colour, line, nullptr);
  K5WRenderStage__EndPacketUnaligned(stage, p);
}

void K5WRenderStage__DrawDebugSphere(K5WRenderStage* stage, const K5WMatrix* matrix, const K5WColor*, float radius) {
  uint32_t* p = DebugBegin(stage);
  // The sphere sits at the origin of matrix, which alone decides its place.
  const K5WVector centre = {0, 0, 0, 1};
  p = K5WDebug__DrawSphere(p, stage, matrix, &centre, radius);
  K5WRenderStage__EndPacketUnaligned(stage, p);
}

void K5WRenderStage__DrawDebugBox(K5WRenderStage* stage, const K5WMatrix* matrix, const K5WColor* colour,
                                  const K5WVector* size, const K5WVector* offset) {
  uint32_t* p = DebugBegin(stage);
  p = K5WDebug__DrawBox(p, stage, matrix, offset, size, colour);
  K5WRenderStage__EndPacketUnaligned(stage, p);
}

void K5WRenderStage__DrawDebugShape(K5WRenderStage* stage, const K5WMatrix* matrix, const K5WMatrix* second,
                                    const K5WVector*) {
  static const K5WColor kWhite = {1, 1, 1, 1};
  uint32_t* p = DebugBegin(stage);
  p = K5WDebug__DrawMatrixBox(p, stage, second, matrix, &kWhite);
  K5WRenderStage__EndPacketUnaligned(stage, p);
}
