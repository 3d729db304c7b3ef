#include <gtest/gtest.h>

#include <cstring>

#include "common/ConsoleFile.h"
#include "common/WriterTexts.h"
#include "k5w/K5WModel.h"
#include "tools/k5wwriter/K5WWriter.h"

namespace {

using namespace k5wtool;

// The shared two-node model: a rigid textured box on "base" and a skinned, morphing mesh on "arm".
ModelDesc SampleModel() {
  ModelDesc m;
  std::string error;
  EXPECT_TRUE(ParseModelText(quj_test::kTwoNodeModelText, ".", &m, &error)) << error;
  return m;
}

std::vector<uint8_t> Write(const ModelDesc& m) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(WriteModel(m, &out, &error)) << error;
  return out;
}

// File offset of node k of a child array at file offset `arr`.
uint32_t Kid(const std::vector<uint8_t>& b, uint32_t node, int k) { return 16 + GetU32(b, node + 8) + 16 * k; }

TEST(K5WModel, WriterFilesRelocateIdempotentlyAndUnrelocateByteForByte) {
  std::vector<uint8_t> original = Write(SampleModel());
  ConsoleFile f(original);
  auto* model = f.as<K5WModel>();
  ASSERT_EQ(K5WModel__Relocate(model, f.size()), 0);
  EXPECT_EQ(model->state, 1u);
  std::vector<uint8_t> once = f.copy();
  EXPECT_NE(once, original);
  EXPECT_EQ(K5WModel__Relocate(model, f.size()), 0);  // checked again in the loaded form, then nothing
  EXPECT_EQ(f.copy(), once);
  EXPECT_EQ(K5WModel__Unrelocate(model), 0);
  EXPECT_EQ(f.copy(), original);
  EXPECT_EQ(K5WModel__Unrelocate(model), 0);
  EXPECT_EQ(f.copy(), original);
}

TEST(K5WModel, LookupsOfALoadedModel) {
  ConsoleFile f(Write(SampleModel()));
  auto* model = f.as<K5WModel>();
  ASSERT_EQ(K5WModel__Relocate(model, f.size()), 0);
  K5WChunk* root = &model->root;
  // named lists are sorted, so the binary search finds every item
  ASSERT_EQ(K5WModel__GetMaterialCount(root), 3);
  EXPECT_STREQ(K5WModel__GetMaterialName(root, 0), "alpha");
  EXPECT_STREQ(K5WModel__GetMaterialName(root, 2), "zeta");
  EXPECT_EQ(K5WModel__IndexOfMaterial(root, "mid"), 1);
  EXPECT_EQ(K5WModel__IndexOfMaterial(root, "zeta"), 2);
  EXPECT_EQ(K5WModel__IndexOfMaterial(root, "nope"), -1);
  EXPECT_EQ(K5WModel__FindMaterial(root, "nope"), nullptr);
  EXPECT_EQ(K5WModel__FindMaterial(root, "alpha"), K5WModel__GetMaterial(root, 0));
  EXPECT_EQ(K5WModel__HasMaterial(root, "mid"), 1);
  EXPECT_EQ(K5WModel__GetMaterialEnd(root) - K5WModel__GetMaterialBegin(root), 3);
  EXPECT_EQ(K5WModel__GetMeshCount(root), 2);
  EXPECT_EQ(K5WModel__IndexOfMesh(root, "limb"), 1);
  EXPECT_EQ(K5WModel__HasBindingTable(root), 1);
  EXPECT_EQ(K5WModel__HasBounds(root), 1);
  EXPECT_EQ(K5WModel__HasSlot1(root), 0);
  // header lookups
  EXPECT_EQ(K5WModel__GetNodeCount(model), 2);
  EXPECT_EQ(K5WModel__FindNode(model, "arm"), 1);
  EXPECT_EQ(K5WModel__FindNode(model, "leg"), -1);
  EXPECT_STREQ(K5WModel__GetNodeName(model, 0), "base");
  EXPECT_EQ(K5WModel__GetNodeName(model, 5), nullptr);
  EXPECT_EQ(K5WModel__GetTextureCount(model), 2);
  EXPECT_EQ(K5WModel__FindTexture(model, "leaf"), K5WModel__FindTexture(model, "leaf"));
  EXPECT_GE(K5WModel__FindTexture(model, "bark"), 0);
  EXPECT_EQ(K5WModel__FindTexture(model, "stone"), -1);
  EXPECT_EQ(K5WModel__GetRootValue(model), 77u);
  // the arm's base matrix holds its translation in row 3
  const float* m = reinterpret_cast<const float*>(K5WModel__GetBaseMatrix(model, 1));
  EXPECT_FLOAT_EQ(m[13], 10.0f);
  // a material's layer carries its texture name as a pointer
  K5WChunk* layer = K5WMaterial__GetLayer(K5WModel__FindMaterial(root, "zeta"), 0);
  const uint8_t* layerData = layer->data.get();
  p32<const char> name;
  std::memcpy(&name, layerData + 24, 4);
  EXPECT_STREQ(name.get(), "bark");
  EXPECT_EQ(K5WTextureLayer__HasColorBlock(K5WMaterial__GetLayer(K5WModel__FindMaterial(root, "alpha"), 0)), 1);
  EXPECT_EQ(K5WTextureLayer__HasColorBlock(layer), 0);
  // the arm node references the skinned mesh with its morph target
  K5WChunk* arm = K5WModel__GetNode(root, 1);
  ASSERT_EQ(K5WNode__GetMeshRefCount(arm), 1);
  K5WChunk* ref = K5WNode__FindMeshRef(arm, "limb");
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(K5WMeshRef__GetMorphTargetCount(ref), 1);
  K5WChunk* mesh = K5WModel__FindMesh(root, "limb");
  EXPECT_EQ(K5WMesh__HasSkinnedPart(mesh), 1);
  EXPECT_EQ(K5WMesh__HasRigidPartSet(mesh), 0);
  EXPECT_EQ(K5WMesh__HasRigidPartSet(K5WModel__FindMesh(root, "crate")), 1);
}

TEST(K5WModel, IndexOfNameEdgeCases) {
  K5WChunk items[1] = {};
  static const char kOnly[] = "only";
  items[0].name = kOnly;
  K5WChunk list{};
  list.word = 1;
  static K5WChunk sItems[1];
  sItems[0] = items[0];
  list.children = sItems;
  EXPECT_EQ(K5WChunk__IndexOfName(&list, "only"), 0);
  EXPECT_EQ(K5WChunk__IndexOfName(&list, "other"), -1);
  list.word = 0;
  EXPECT_EQ(K5WChunk__IndexOfName(&list, "only"), -1);
  K5WChunk node{};
  static K5WChunk sSlots[1];
  sSlots[0] = list;
  node.children = sSlots;
  node.word = 1;
  EXPECT_EQ(K5WChunk__SlotCount(&node, 0), 0);
  EXPECT_EQ(K5WChunk__SlotBegin(&node, 0), K5WChunk__SlotEnd(&node, 0));
}

TEST(K5WModel, HeaderFaultsChangeNothing) {
  std::vector<uint8_t> good = Write(SampleModel());
  struct Case {
    const char* what;
    uint32_t at;
    uint32_t value;
    int code;
  } cases[] = {
      {"magic", 0, 0x4E49425Fu, 3},           // "_BIN"
      {"root type", 20, (81u << 24) | 8, 3},  // root node word
      {"version", 8, 0x00100002u, 4},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    PutU32(bad, c.at, c.value);
    ConsoleFile f(bad);
    EXPECT_EQ(K5WModel__Relocate(f.as<K5WModel>(), f.size()), c.code) << c.what;
    EXPECT_EQ(f.copy(), bad) << c.what;
  }
}

TEST(K5WModel, RejectedChunkTypeStopsWithCodeFourBeforeAnyChange) {
  std::vector<uint8_t> bad = Write(SampleModel());
  // turn the first hierarchy node (root slot 3, item 0) into a rejected type
  uint32_t nodes = Kid(bad, 16, 3);
  uint32_t first = Kid(bad, nodes, 0);
  uint32_t word = GetU32(bad, first + 4);
  for (uint32_t type : {4u, 22u, 72u, 81u}) {
    std::vector<uint8_t> b = bad;
    PutU32(b, first + 4, (word & 0x80FFFFFFu) | type << 24);
    ConsoleFile f(b);
    EXPECT_EQ(K5WModel__Relocate(f.as<K5WModel>(), f.size()), 4) << type;
    EXPECT_EQ(f.copy(), b) << type;
    EXPECT_EQ(f.as<K5WModel>()->state, 0u);
  }
  EXPECT_EQ(K5WChunk__IsTypeSupported(72), 0);
  EXPECT_EQ(K5WChunk__IsTypeSupported(0), 1);
  EXPECT_EQ(K5WChunk__IsTypeSupported(90), 1);
  EXPECT_EQ(K5WChunk__IsTypeSupported(127), 1);
}

// Hand-made chunk trees in console memory for the node-level passes.
struct Tree {
  K5WChunk nodes[4];
  uint32_t block[4];
};

TEST(K5WModel, ChunkPassesKeepTheirOrderAndZeroReferences) {
  auto* t = static_cast<Tree*>(PlatformHeapAlloc(sizeof(Tree), 16));
  std::memset(t, 0, sizeof(Tree));
  uint32_t base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(t));
  auto off = [&](const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)) - base; };
  // node 0: parent of 1, 2 and 3; node 1 type 13 with data (a reference at +0 of the block);
  // node 2 type 72 (rejected); node 3 a type-0 node whose references are zero
  t->nodes[0].word = 3;
  t->nodes[0].children.setRaw(off(&t->nodes[1]));
  t->nodes[1].word = 13u << 24;
  t->nodes[1].data.setRaw(off(&t->block[0]));
  t->block[0] = 8;  // points 8 bytes further than the block
  t->nodes[2].word = 72u << 24;
  EXPECT_EQ(K5WChunk__Relocate(&t->nodes[0], base), 4);
  // node 1, before the rejected one, is relocated with its data block; node 3 was never reached
  EXPECT_EQ(t->nodes[1].data.get(), reinterpret_cast<uint8_t*>(&t->block[0]));
  EXPECT_EQ(t->block[0], base + off(&t->block[0]) + 8);
  EXPECT_EQ(t->nodes[2].data.raw(), 0u);

  // bit 31: the data reference is relocated but the handler is not run, for any type
  std::memset(t, 0, sizeof(Tree));
  t->nodes[0].word = 0x80000000u | (13u << 24);
  t->nodes[0].data.setRaw(off(&t->block[0]));
  t->block[0] = 8;
  EXPECT_EQ(K5WChunk__Relocate(&t->nodes[0], base), 0);
  EXPECT_EQ(t->block[0], 8u);
  EXPECT_EQ(t->nodes[0].children.raw(), 0u);
  EXPECT_EQ(t->nodes[0].name.raw(), 0u);
  EXPECT_EQ(K5WChunk__Unrelocate(&t->nodes[0], base), 0);
  EXPECT_EQ(t->nodes[0].data.raw(), off(&t->block[0]));
  t->nodes[0].word = 0x80000000u | (120u << 24);
  EXPECT_EQ(K5WChunk__Relocate(&t->nodes[0], base), 0);
  // a type above 89 with data and without bit 31 is bad content
  std::memset(t, 0, sizeof(Tree));
  t->nodes[0].word = 100u << 24;
  t->nodes[0].data.setRaw(off(&t->block[0]));
  EXPECT_EQ(K5WChunk__Relocate(&t->nodes[0], base), 3);
  PlatformHeapFree(t);
}

// File offset of the data block of a node (node references count from the root node).
uint32_t DataAt(const std::vector<uint8_t>& b, uint32_t node) { return 16 + GetU32(b, node); }

// Files whose relocation or use would change what the check read, or whose slots, data blocks or
// indices are not what binding and drawing read, are refused with 3 before anything changes: a
// reference relocated over a name or a count would otherwise turn checked values into others, and a
// missing slot or block would be followed as a null reference.
TEST(K5WModel, FilesTheEngineWouldMisreadAreRefusedUntouched) {
  const std::vector<uint8_t> good = Write(SampleModel());
  const uint32_t root = 16, rootData = DataAt(good, root);
  const uint32_t materials = Kid(good, root, 0), material0 = Kid(good, materials, 0);
  const uint32_t layer0 = Kid(good, Kid(good, material0, 0), 0);
  const uint32_t limb = Kid(good, Kid(good, root, 2), 1), skinned = Kid(good, limb, 0);
  const uint32_t skinnedGroup = Kid(good, Kid(good, skinned, 0), 0), groupData = DataAt(good, skinnedGroup);
  const uint32_t primGroup = Kid(good, Kid(good, skinnedGroup, 0), 0);
  const uint32_t prim = Kid(good, Kid(good, primGroup, 1), 0), primData = DataAt(good, prim);
  const uint32_t nodes = Kid(good, root, 3), arm = Kid(good, nodes, 1);
  const uint32_t meshRef = Kid(good, Kid(good, arm, 1), 0), refData = DataAt(good, meshRef);
  const uint32_t bind = Kid(good, root, 7), bindData = DataAt(good, bind);
  struct Case {
    const char* what;
    uint32_t at;
    uint32_t value;
  } cases[] = {
      // relocation or binding would change what was checked
      {"a name over a relocated reference", material0 + 12, 8},
      {"binding's area over the root data's counts", bindData, rootData + 32 - bindData},
      {"a material's changing data over a node", material0, 8},
      // null references that binding, drawing or the accessors would follow
      {"an empty binding table slot", bind, 0},
      {"a mesh without its slots", limb + 4, GetU32(good, limb + 4) & 0xFF000000u},
      {"a mesh without its slots and children", limb + 8, 0},
      {"a primitive without its list table", primData, 0},
      {"a drawn material without its data", material0, 0},
      // indices and tables read in place
      {"a geometry list table at an odd place", primData, GetU32(good, primData) + 2},
      {"a mesh index past the meshes", refData + 4, 0x00000002u},
      {"a node whose parent follows it", DataAt(good, Kid(good, nodes, 0)), 0x00000001u},
      {"a bone index past the skinned part", GetU32(good, groupData) + groupData, 0x00070007u},
      {"a texture layer whose type leaves its name an offset", layer0 + 4, GetU32(good, layer0 + 4) & 0x80FFFFFFu},
      {"a root whose type leaves its tables offsets", root + 4, GetU32(good, root + 4) | 0x80000000u},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    PutU32(bad, c.at, c.value);
    if (std::strcmp(c.what, "a mesh without its slots and children") == 0)
      PutU32(bad, limb + 4, GetU32(good, limb + 4) & 0xFF000000u);
    ConsoleFile f(bad);
    EXPECT_EQ(K5WModel__Relocate(f.as<K5WModel>(), f.size()), 3) << c.what;
    EXPECT_EQ(f.copy(), bad) << c.what;
  }
}

// Each corruption points something outside the file, runs a count past its end, loops the tree or
// reaches a relocated word twice: the file is refused with 3 and left as it was.
TEST(K5WModel, FilesThatLeaveThemselvesAreRefusedUntouched) {
  std::vector<uint8_t> good = Write(SampleModel());
  uint32_t size = static_cast<uint32_t>(good.size());
  uint32_t rootData = 16 + GetU32(good, 16);
  uint32_t materials = Kid(good, 16, 0);
  uint32_t material0 = Kid(good, materials, 0);
  uint32_t nodes = Kid(good, 16, 3);
  uint32_t bind = Kid(good, 16, 7);
  uint32_t bindData = 16 + GetU32(good, bind);
  struct Case {
    const char* what;
    uint32_t at;
    uint32_t value;
  } cases[] = {
      {"children past the end", 16 + 8, size},
      {"child count past the end", 16 + 4, (82u << 24) | 0xFFFFF},
      {"name past the end", material0 + 12, size + 100},
      {"data past the end", material0, size},
      {"child array loops to the root", nodes + 8, 0},
      {"two nodes share a child array", Kid(good, 16, 1) + 8, GetU32(good, nodes + 8)},
      {"two nodes share a child array (count)", Kid(good, 16, 1) + 4, GetU32(good, nodes + 4)},
      {"texture name count past the end", rootData + 44, 0xFFFF},
      {"node name table outside", rootData + 32, 0x7FFFFFF0u},
      {"base matrices outside", rootData + 16, size},
      {"binding table larger than the file", bindData + 4, size},
      {"type above 89 with data", material0 + 4, (95u << 24) | 1},
      {"negative offset", material0 + 12, 0xFFFFFF00u},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    if (std::strcmp(c.what, "texture name count past the end") == 0) {
      bad[c.at] = 0xFF;
      bad[c.at + 1] = 0xFF;
    } else if (std::strcmp(c.what, "two nodes share a child array") == 0) {
      PutU32(bad, c.at, c.value);
      PutU32(bad, cases[6].at, cases[6].value);
    } else {
      PutU32(bad, c.at, c.value);
    }
    ConsoleFile f(bad);
    EXPECT_EQ(K5WModel__Relocate(f.as<K5WModel>(), f.size()), 3) << c.what;
    EXPECT_EQ(f.copy(), bad) << c.what;
  }
  // a name that runs to the end of the file without its NUL
  std::vector<uint8_t> cut = good;
  cut.resize(GetU32(good, material0 + 12) + 16 + 2);
  ConsoleFile f(cut);
  EXPECT_EQ(K5WModel__Relocate(f.as<K5WModel>(), f.size()), 3);
  // a file that claims to be relocated is checked as pointers into itself
  std::vector<uint8_t> claimed = good;
  PutU32(claimed, 12, 1);
  ConsoleFile g(claimed);
  EXPECT_EQ(K5WModel__Relocate(g.as<K5WModel>(), g.size()), 3);
}

}  // namespace
