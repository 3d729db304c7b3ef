// Model files ("K5W_BIN"): the whole-file check and relocation, then everything that reads a loaded
// model in place: the header lookups, the slot accessors, binding and unbinding, texture names, the
// matrices and materials, drawing (with and without the near-plane clipper, the morph curves and the
// node matrices) and unrelocation.
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "common/LitStage.h"
#include "k5w/K5WBind.h"
#include "k5w/K5WContext.h"
#include "k5w/K5WGe.h"
#include "k5w/K5WModel.h"
#include "k5w/K5WModelDraw.h"

namespace {

// A null name becomes an empty string, so the lookups by name always get a pointer to a string.
const char* Named(const char* s) { return s ? s : ""; }

// One engine context for every input, over a work area in console memory.
K5WContext* Context() {
  // Built at the first call and kept for the whole run, so state left in the context by one input
  // is still there for the next. The global Ge and engine set-up comes before the context's own,
  // and the work area is not freed here.
  static K5WContext ctx;
  static bool ready = false;
  if (!ready) {
    constexpr uint32_t kWork = 0x100000;
    K5WGe__ResetState();
    K5WEngine__Init();
    K5WContext__Init(&ctx, PlatformHeapAlloc(kWork, 128), kWork, 2);
    ready = true;
  }
  return &ctx;
}

// Draws one frame. With node matrices there are four draws, two for each clip flag; when nodes is
// empty only the two without matrices are made, as data() would then give no usable array.
void Draw(K5WModel* model, const std::vector<K5WMatrix>& nodes) {
  K5WContext* ctx = Context();
  K5WContext__BeginFrame(ctx);
  K5WRenderStage* stage = K5WCreateLitStage(ctx);
  K5WMatrix world;
  K5WMatrix__Identity(&world);
  world.m[3][2] = 40;
  K5WDrawOptions options;
  K5WDrawOptions__Init(&options);
  options.mask = 1;
  for (uint32_t clip : {0u, 1u}) {
    // The flag outlives the frame: it is left at 1 here, and the next call begins by setting it to
    // 0 again.
    K5WContext__SetModelFlag(ctx, clip);
    K5WModel__Draw(stage, model, nullptr, &world, nullptr);
    if (!nodes.empty()) K5WModel__Draw(stage, model, nodes.data(), &world, &options);
  }
  K5WContext__EndFrame(ctx);
}

// Needs a relocated model, and changes it in place through the layer setter, the texture names and
// the material priorities. Some readers take the model, others its root chunk.
void WalkLoaded(K5WModel* model) {
  K5WChunk* root = &model->root;
  const int nodes = K5WModel__GetNodeCount(model);
  for (int i = 0; i < nodes; i++) K5WModel__GetNodeName(model, i);
  K5WModel__FindNode(model, "base");
  const int textures = K5WModel__GetTextureCount(model);
  for (int i = 0; i < textures; i++) K5WModel__FindTexture(model, K5WModel__GetTextureName(model, i));
  K5WModel__GetRootValue(model);
  for (int i = 0; i < K5WModel__GetMaterialCount(root); i++) {
    K5WModel__FindMaterial(root, Named(K5WModel__GetMaterialName(root, i)));
    K5WChunk* m = K5WModel__GetMaterial(root, i);
    for (K5WChunk* l = K5WMaterial__GetLayerBegin(m); l != K5WMaterial__GetLayerEnd(m); ++l) {
      // Writes back the value just read, so the setter runs without bringing in a new value.
      K5WTextureLayer__SetParam0(l, K5WTextureLayer__GetParam0(l));
      K5WTextureLayer__GetParam1(l);
      K5WTextureLayer__GetParam2(l);
      K5WTextureLayer__HasColorBlock(l);
      K5WTextureLayer__HasSlot2(l);
      K5WTextureLayer__GetEnvMapCount(l);
    }
  }
  for (int i = 0; i < K5WModel__GetMeshCount(root); i++) {
    K5WModel__IndexOfMesh(root, Named(K5WModel__GetMeshName(root, i)));
    K5WChunk* mesh = K5WModel__GetMesh(root, i);
    K5WMesh__HasSkinnedPart(mesh);
    K5WMesh__HasRigidPartSet(mesh);
  }
  for (K5WChunk* n = K5WModel__GetNodeBegin(root); n != K5WModel__GetNodeEnd(root); ++n) {
    K5WChunk__HasChildren(n);
    for (int i = 0; i < K5WNode__GetMeshRefCount(n); i++) K5WNode__FindMeshRef(n, Named(K5WNode__GetMeshRefName(n, i)));
  }
  K5WModel__HasBounds(root);
  K5WModel__HasSlot1(root);
  K5WModel__HasSlot5(root);
  K5WModel__HasSlot6(root);
  K5WModel__HasBindingTable(root);

  static const char* const kNames[] = {"bark", "leaf", "pane"};
  K5WTextureNameRecord table[3] = {};
  for (int i = 0; i < 3; i++) table[i].name = kNames[i];
  K5WModel__ResolveTextureNames(model, table, 3);
  K5WModel__OffsetMaterialPriorities(model, 1.0f);
  K5WModel__RenewFlaggedMaterialIds(model);
  K5WVector centre;
  float radius;
  K5WModel__GetBoundingSphere(model, &centre, &radius);
  std::vector<K5WMatrix> world;
  // One matrix for each node, up to 4096 nodes. With 0 or 4097 nodes world stays empty, and Draw
  // then leaves out its node matrix draws.
  if (nodes > 0 && nodes <= 4096) {
    std::vector<K5WMatrix> local(static_cast<size_t>(nodes));
    world.resize(static_cast<size_t>(nodes));
    // The base matrices must be copied first, because the world matrices are computed from local.
    K5WModel__CopyBaseMatrices(model, local.data());
    K5WModel__ComputeWorldMatrices(model, world.data(), local.data());
  }
  Draw(model, world);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  fuzz::ConsoleInput in(data, size);
  if (!in.ok()) return 0;
  auto* model = in.as<K5WModel>();
  // Any result but 0 means the model was refused, and nothing may read it as loaded.
  if (K5WModel__Relocate(model, uint32_t(size)) != 0) return 0;
  WalkLoaded(model);
  K5WModel__Relocate(model, uint32_t(size));  // the loaded form is checked again, then left alone
  // Comes last, since the walk above works on the loaded form.
  K5WModel__Unrelocate(model);
  return 0;
}
