// Whole-file checks of models, motions and collision maps (see K5WResourceCheck.h).
#include "k5w/K5WResourceCheck.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "k5w/K5WBind.h"
#include "k5w/K5WCamera.h"
#include "k5w/K5WChunkTypes.h"
#include "k5w/K5WCollision.h"
#include "k5w/K5WMaterial.h"
#include "k5w/K5WModel.h"
#include "k5w/K5WModelDraw.h"
#include "k5w/K5WMotion.h"
#include "k5w/K5WMotionEval.h"
#include "platform/PlatformLog.h"
#include "platform/ge/GeVertex.h"

namespace {

// Two marks per byte of the file: "changed" for every byte that relocation rewrites or the engine
// writes while the file is in use, "read" for every byte whose value the check relied on. A byte
// changed twice (two references relocated at one place) or both changed and read (a count or an index
// that relocation would turn into something else) refuses the file. Files are checked one at a time on
// the loading thread.
uint8_t gChanged[kK5WMaxResourceSize / 8];
uint8_t gRead[kK5WMaxResourceSize / 8];

struct Checker {
  const uint8_t* file;
  uint32_t size;
  bool loaded;       // references are pointers (relocated form)
  uint32_t address;  // the file's own address as a 32-bit word

  void Begin(const void* f, uint32_t s, bool isLoaded) {
    file = static_cast<const uint8_t*>(f);
    size = s;
    loaded = isLoaded;
    address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(f));
    std::memset(gChanged, 0, static_cast<size_t>(s) / 8 + 1);
    std::memset(gRead, 0, static_cast<size_t>(s) / 8 + 1);
  }
  bool Fits(uint64_t at, uint64_t bytes) const { return at <= size && bytes <= size - at; }
  uint32_t U32(uint32_t at) const {
    uint32_t v;
    std::memcpy(&v, file + at, 4);
    return v;
  }
  uint16_t U16(uint32_t at) const {
    uint16_t v;
    std::memcpy(&v, file + at, 2);
    return v;
  }
  uint8_t U8(uint32_t at) const { return file[at]; }
  float F32(uint32_t at) const {
    float v;
    std::memcpy(&v, file + at, 4);
    return v;
  }
  // Marks [at, at + bytes) as changed; false when a byte of it was already changed.
  bool Change(uint32_t at, uint32_t bytes) {
    for (uint32_t b = at; b < at + bytes; ++b) {
      const uint8_t bit = uint8_t(1u << (b & 7));
      if (gChanged[b >> 3] & bit) return false;
      gChanged[b >> 3] |= bit;
    }
    return true;
  }
  void Read(uint32_t at, uint64_t bytes) {
    for (uint64_t b = at; b < at + bytes; ++b) gRead[b >> 3] |= uint8_t(1u << (b & 7));
  }
  // A NUL-terminated name inside the file, marked as read.
  bool Name(uint32_t at) {
    if (at >= size) return false;
    const void* nul = std::memchr(file + at, 0, size - at);
    if (!nul) return false;
    Read(at, static_cast<const uint8_t*>(nul) - (file + at) + 1);
    return true;
  }
  // A reference as a file offset: in the file form the value plus the position it counts from, in the
  // loaded form the pointer minus the file address (modulo 2^32 either way).
  uint32_t Target(uint32_t value, uint32_t from) const { return loaded ? value - address : value + from; }
  // The first byte both changed and read, or size when there is none.
  uint32_t FirstConflict() const {
    for (uint32_t i = 0; i <= size / 8; ++i)
      if (uint8_t both = gChanged[i] & gRead[i]) {
        uint32_t at = i * 8;
        while (!(both & 1)) both >>= 1, ++at;
        return at;
      }
    return size;
  }
};

Checker gCheck;

int Refuse(const char* what, uint32_t at) {
  PlatformLog("ERROR: resource file refused: %s at 0x%x\n", what, at);
  return kK5WBadContent;
}

bool Aligned(uint32_t v, uint32_t a) { return (v & (a - 1)) == 0; }

// The last step of every check: nothing the check relied on is changed by relocation or use.
int Conflicts() {
  const uint32_t at = gCheck.FirstConflict();
  return at < gCheck.size ? Refuse("a changed word is also read", at) : kK5WOk;
}

// ---- models: the chunk tree ----

int CheckDataBlock(int type, uint32_t block) {
  Checker& c = gCheck;
  const K5WChunkRefs& r = kK5WChunkRefs[type];
  uint32_t extent = K5WChunkRefsExtent(r);
  if (!Aligned(block, 4) || !c.Fits(block, extent)) return Refuse("chunk data block", block);
  for (int i = 0; i < r.refCount; ++i) {
    uint32_t at = block + r.refs[i];
    if (!c.Change(at, 4)) return Refuse("reference relocated twice", at);
    uint32_t v = c.U32(at);
    if (v != 0 && c.Target(v, block) >= c.size) return Refuse("data reference", at);
  }
  for (int i = 0; i < r.arrayCount; ++i) {
    uint32_t at = block + r.arrays[i].at;
    if (!c.Change(at, 4)) return Refuse("reference relocated twice", at);
    c.Read(block + r.arrays[i].countAt, r.arrays[i].countWidth);
    uint32_t v = c.U32(at);
    if (v == 0) continue;
    uint32_t count = K5WChunkReadCount(c.file + block, r.arrays[i]);
    uint32_t arr = c.Target(v, block);
    if (!Aligned(arr, 4) || !c.Fits(arr, static_cast<uint64_t>(count) * 4)) return Refuse("reference array", at);
    if (!c.Change(arr, count * 4)) return Refuse("reference relocated twice", arr);
    for (uint32_t e = 0; e < count; ++e) {
      uint32_t ev = c.U32(arr + 4 * e);
      if (ev != 0 && c.Target(ev, block) >= c.size) return Refuse("array element", arr + 4 * e);
    }
  }
  return kK5WOk;
}

int CheckChunk(uint32_t node, int depth) {
  Checker& c = gCheck;
  if (depth > kK5WMaxTreeDepth) return Refuse("chunk tree too deep", node);
  if (!Aligned(node, 4) || !c.Fits(node, 16)) return Refuse("chunk node", node);
  // data, children and name are relocated, the node word is read
  if (!c.Change(node, 4) || !c.Change(node + 8, 8)) return Refuse("chunk node reached twice", node);
  c.Read(node + 4, 4);
  const uint32_t root = 16;
  uint32_t data = c.U32(node), word = c.U32(node + 4), kids = c.U32(node + 8), name = c.U32(node + 12);
  int type = static_cast<int>((word >> 24) & 0x7F);
  uint32_t count = word & kK5WChunkCountMask;
  if (K5WChunkTypeRejected(type)) return kK5WRejected;
  if (name != 0 && !c.Name(c.Target(name, root))) return Refuse("chunk name", node + 12);
  if (data != 0) {
    uint32_t block = c.Target(data, root);
    if (block >= c.size) return Refuse("chunk data", node);
    if (!(word & kK5WChunkNoHandler)) {
      if (type >= kK5WChunkTypes) return Refuse("chunk type with data", node);
      int r = CheckDataBlock(type, block);
      if (r != 0) return r;
    }
  }
  if (count != 0) {
    if (kids == 0) return Refuse("chunk children", node + 8);
    uint32_t first = c.Target(kids, root);
    if (!Aligned(first, 4) || !c.Fits(first, static_cast<uint64_t>(count) * 16))
      return Refuse("chunk children", node + 8);
    for (uint32_t i = 0; i < count; ++i) {
      int r = CheckChunk(first + 16 * i, depth + 1);
      if (r != 0) return r;
    }
  } else if (kids != 0 && c.Target(kids, root) > c.size) {
    return Refuse("chunk children", node + 8);
  }
  return kK5WOk;
}

// ---- models: what the engine reads of the tree ----
//
// Binding, drawing, the material packets and the accessors reach chunks by slot and read their data
// blocks in place, trusting the file's grammar. The walk below follows the same paths and refuses a
// file where a slot is missing, a data block is missing or short, a reference that is read is not
// relocated by the chunk's type, or an index reaches past its table. Every byte read is marked read,
// every byte the engine writes while the model is in use is marked changed.

uint32_t Count(uint32_t node) { return gCheck.U32(node + 4) & kK5WChunkCountMask; }

// Child k of a node (its slot k), or 0 when the node has fewer children.
uint32_t Kid(uint32_t node, uint32_t k) {
  if (Count(node) <= k) return 0;
  return gCheck.Target(gCheck.U32(node + 8), 16) + 16 * k;
}

uint32_t DataOf(uint32_t node) {
  uint32_t d = gCheck.U32(node);
  return d == 0 ? 0 : gCheck.Target(d, 16);
}

// The node's data block holding at least `bytes` at an `align` boundary, or 0 when the node has none;
// *bad is set when it has one that does not serve.
uint32_t Block(uint32_t node, uint32_t bytes, uint32_t align, bool* bad) {
  const uint32_t b = DataOf(node);
  if (b == 0) return 0;
  if (!Aligned(b, align) || !gCheck.Fits(b, bytes)) *bad = true;
  return b;
}

// The target of the reference at offset `at` of a node's data block, which the node's type must
// relocate: 0 for none, or ~0u when the type does not relocate it.
uint32_t RefTarget(uint32_t node, uint32_t block, uint32_t at) {
  const uint32_t word = gCheck.U32(node + 4);
  const int type = static_cast<int>((word >> 24) & 0x7F);
  if ((word & kK5WChunkNoHandler) || type >= kK5WChunkTypes) return ~0u;
  const K5WChunkRefs& r = kK5WChunkRefs[type];
  bool relocated = false;
  for (int i = 0; i < r.refCount; ++i) relocated |= r.refs[i] == at;
  if (!relocated) return ~0u;
  const uint32_t v = gCheck.U32(block + at);
  return v == 0 ? 0 : gCheck.Target(v, block);
}

struct ModelWalk {
  Checker& c = gCheck;
  uint32_t nodeCount = 0;
  std::vector<uint32_t> layerCounts;  // per material
  std::vector<bool> materialData;     // per material: it has its data block
  std::vector<int32_t> meshBones;     // per mesh: bones of its skinned part, -1 without one

  int Box(uint32_t node, const char* what) {
    bool bad = false;
    const uint32_t b = Block(node, 64, 16, &bad);
    if (bad) return Refuse(what, node);
    if (b) c.Read(b, 64);
    return kK5WOk;
  }

  // A channel: its data is the default value (a vector, or a float), its first child's data the curve.
  int Channel(uint32_t node, bool vector) {
    bool bad = false;
    const uint32_t d = Block(node, vector ? 16 : 4, vector ? 16 : 4, &bad);
    if (bad || d == 0) return Refuse("curve channel", node);
    c.Read(d, vector ? 16 : 4);
    const uint32_t curveNode = Kid(node, 0);
    if (curveNode == 0) return kK5WOk;
    const uint32_t head = vector ? sizeof(K5WVectorCurve) : sizeof(K5WCurve);
    const uint32_t curve = Block(curveNode, head, vector ? 16 : 4, &bad);
    if (bad) return Refuse("curve", curveNode);
    if (curve == 0) return kK5WOk;
    const uint64_t keys = c.U16(curve + (vector ? 32 : 8));
    const uint64_t segments = keys > 0 ? keys - 1 : 0;
    const uint64_t bytes =
        vector ? head + ((keys + 3) & ~uint64_t{3}) * 4 + segments * 32 : head + keys * 4 + segments * 8;
    if (!c.Fits(curve, bytes)) return Refuse("curve keys", curve);
    c.Read(curve, bytes);
    return kK5WOk;
  }

  int Material(uint32_t node, uint32_t* layers, bool* hasData) {
    bool bad = false;
    const uint32_t d = Block(node, sizeof(K5WMaterialData), 4, &bad);
    const uint32_t list = Kid(node, 0);
    if (bad || list == 0) return Refuse("material", node);
    *hasData = d != 0;
    if (d) {
      // the priority, the id and the renew flag change while the model is in use
      if (!c.Change(d, 4) || !c.Change(d + 8, 2) || !c.Change(d + 12, 1)) return Refuse("material data", d);
      c.Read(d + 4, 4);
      c.Read(d + 10, 2);
    }
    *layers = Count(list);
    for (uint32_t i = 0; i < *layers; ++i)
      if (int r = Layer(Kid(list, i))) return r;
    return kK5WOk;
  }

  int Layer(uint32_t node) {
    bool bad = false;
    constexpr uint32_t kLayerBytes = 56;
    const uint32_t d = Block(node, kLayerBytes, 4, &bad);
    if (bad || d == 0 || Count(node) < 4) return Refuse("texture layer", node);
    const uint32_t name = RefTarget(node, d, kK5WLayerNameAt);
    if (name == ~0u || (name != 0 && !c.Name(name))) return Refuse("texture layer name", d + kK5WLayerNameAt);
    // the texture id, the alpha reference and two bytes are set while the model is in use
    if (!c.Change(d + 16, 4) || !c.Change(d + kK5WLayerTextureIdAt, 4) || !c.Change(d + 44, 2))
      return Refuse("texture layer data", d);
    c.Read(d, 16);
    c.Read(d + 32, 4);
    c.Read(d + 36, 8);
    c.Read(d + 46, kLayerBytes - 46);
    // slot 0 colour block and slot 1 texture transform block: channels at their first two children
    for (uint32_t k = 0; k < 2; ++k) {
      const uint32_t block = Kid(node, k);
      if (DataOf(block) == 0) continue;
      if (k == 1 && Count(block) < 3) return Refuse("texture transform block", block);
      for (uint32_t i = 0; i < 2 && i < Count(block); ++i)
        if (int r = Channel(Kid(block, i), true)) return r;
    }
    const uint32_t envs = Kid(node, 3);
    for (uint32_t i = 0; i < Count(envs); ++i) {
      const uint32_t e = Kid(envs, i);
      const uint32_t ed = Block(e, kK5WEnvModeAt + 1, 1, &bad);
      if (bad) return Refuse("environment record", e);
      if (ed) c.Read(ed, kK5WEnvModeAt + 1);
    }
    return kK5WOk;
  }

  int Mesh(uint32_t node, int32_t* bones) {
    const uint32_t skinned = Kid(node, 0), rigid = Kid(node, 1);
    if (rigid == 0) return Refuse("mesh", node);
    *bones = -1;
    bool bad = false;
    if (const uint32_t d = Block(skinned, sizeof(K5WSkinnedPartData), 4, &bad)) {
      const uint32_t groups = Kid(skinned, 0);
      const uint32_t matrices = RefTarget(skinned, d, 0);
      const uint32_t count = c.U16(d + 4);
      c.Read(d + 4, 2);
      if (groups == 0 || matrices == ~0u) return Refuse("skinned part", skinned);
      // each bone's offset matrix, then each bone's box
      if (count != 0 && (matrices == 0 || !Aligned(matrices, 16) || !c.Fits(matrices, uint64_t{count} * 128)))
        return Refuse("skinned part matrices", d);
      if (count != 0) c.Read(matrices, uint64_t{count} * 128);
      for (uint32_t i = 0; i < Count(groups); ++i)
        if (int r = SkinnedGroup(Kid(groups, i), count)) return r;
      *bones = static_cast<int32_t>(count);
    }
    if (bad) return Refuse("skinned part", skinned);
    if (DataOf(rigid) != 0) {
      const uint32_t groups = Kid(rigid, 1);
      if (groups == 0) return Refuse("rigid part set", rigid);
      if (int r = Box(Kid(rigid, 0), "rigid part box")) return r;
      for (uint32_t i = 0; i < Count(groups); ++i) {
        const uint32_t g = Kid(groups, i);
        if (const uint32_t gd = Block(g, 1, 1, &bad)) c.Read(gd, 1);
        if (bad || Kid(g, 0) == 0) return Refuse("part group", g);
        if (int r = PrimGroups(Kid(g, 0))) return r;
      }
    }
    return kK5WOk;
  }

  int SkinnedGroup(uint32_t node, uint32_t partBones) {
    bool bad = false;
    const uint32_t d = Block(node, 8, 4, &bad);
    if (bad || d == 0 || Kid(node, 0) == 0) return Refuse("skinned part group", node);
    const uint32_t bones = RefTarget(node, d, 0);
    c.Read(d + 4, 2);
    const uint32_t count = c.U8(d + 4), flags = c.U8(d + 5);
    const uint32_t need = (flags & 8) && count == 0 ? 1 : count;  // one bone is read when bound to one
    if (bones == ~0u || (need != 0 && (bones == 0 || !Aligned(bones, 2) || !c.Fits(bones, uint64_t{need} * 2))))
      return Refuse("skinned part group bones", d);
    for (uint32_t k = 0; k < need; ++k) {
      c.Read(bones + 2 * k, 2);
      if (c.U16(bones + 2 * k) >= partBones) return Refuse("bone index", bones + 2 * k);
    }
    return PrimGroups(Kid(node, 0));
  }

  int PrimGroups(uint32_t list) {
    for (uint32_t i = 0; i < Count(list); ++i)
      if (int r = PrimGroup(Kid(list, i))) return r;
    return kK5WOk;
  }

  int PrimGroup(uint32_t node) {
    bool bad = false;
    const uint32_t d = Block(node, sizeof(K5WPrimGroupData), 4, &bad);
    const uint32_t prims = Kid(node, 1);
    if (bad || d == 0 || Kid(node, 2) == 0) return Refuse("primitive group", node);
    c.Read(d + 12, 2);
    const int32_t material = static_cast<int16_t>(c.U16(d + 12));
    // drawing makes the material's packet from its data
    if (material < 0 || static_cast<uint32_t>(material) >= layerCounts.size() ||
        !materialData[static_cast<uint32_t>(material)])
      return Refuse("material index", d + 12);
    const uint32_t passMap = RefTarget(node, d, 8);
    const uint32_t layers = layerCounts[static_cast<uint32_t>(material)];
    if (passMap == ~0u || (passMap != 0 && !c.Fits(passMap, layers))) return Refuse("pass map", d + 8);
    if (passMap != 0) c.Read(passMap, layers);
    if (int r = Box(Kid(node, 2), "primitive group box")) return r;
    for (uint32_t i = 0; i < Count(prims); ++i)
      if (int r = Primitive(Kid(prims, i))) return r;
    return kK5WOk;
  }

  int Primitive(uint32_t node) {
    bool bad = false;
    const uint32_t d = Block(node, 4, 4, &bad);
    const uint32_t sets = Kid(node, 0);
    if (bad || d == 0 || Kid(node, 1) == 0) return Refuse("primitive", node);
    const uint32_t n = Count(sets);
    const uint32_t lists = RefTarget(node, d, 0);
    if (lists == ~0u || (n != 0 && (lists == 0 || !Aligned(lists, 4) || !c.Fits(lists, uint64_t{n} * 4))))
      return Refuse("primitive list table", d);
    // binding writes the address of each geometry set's sub-list there
    if (n != 0 && !c.Change(lists, n * 4)) return Refuse("primitive list table", lists);
    if (int r = Box(Kid(node, 1), "primitive box")) return r;
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t strips = Kid(Kid(sets, i), 0);
      if (strips == 0) return Refuse("geometry set", Kid(sets, i));
      for (uint32_t s = 0; s < Count(strips); ++s)
        if (int r = Strip(Kid(strips, s))) return r;
    }
    return kK5WOk;
  }

  // A strip record: the graphics engine draws from its vertex and index data, and the near-plane
  // clipper reads them, so both must lie inside the file.
  int Strip(uint32_t node) {
    bool bad = false;
    const uint32_t d = Block(node, sizeof(K5WStripRecord), 4, &bad);
    if (bad || d == 0) return Refuse("strip record", node);
    c.Read(d, 8);
    c.Read(d + 12, 4);
    c.Read(d + 20, 4);
    c.Read(d + 37, 1);
    const uint32_t type = c.U32(d), count = c.U32(d + 4);
    const uint32_t indices = RefTarget(node, d, 8), vertices = RefTarget(node, d, 16);
    const bool indexed = c.U32(d + 12) != 0, hasVertices = c.U32(d + 20) != 0;
    GeVertexLayout layout;
    if (indices == ~0u || vertices == ~0u || count > 0xFFFF || !GeVertexLayoutOf(type, &layout))
      return Refuse("strip record", d);
    if (count == 0) return kK5WOk;
    if (!hasVertices || vertices == 0) return Refuse("strip without vertices", d + 16);
    uint64_t used = count;
    const uint32_t indexSize = GeIndexSize(layout.indexFormat);
    if (indexed && indexSize != 0) {
      if (indices == 0 || !Aligned(indices, indexSize) || !c.Fits(indices, uint64_t{count} * indexSize))
        return Refuse("strip indices", d + 8);
      c.Read(indices, uint64_t{count} * indexSize);
      used = 0;
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t v = indexSize == 1 ? c.U8(indices + i) : c.U16(indices + 2 * i);
        used = v + 1u > used ? v + 1u : used;
      }
    }
    if (!Aligned(vertices, layout.alignment) || !c.Fits(vertices, used * layout.vertexBytes))
      return Refuse("strip vertices", d + 16);
    c.Read(vertices, used * layout.vertexBytes);
    return kK5WOk;
  }

  int Node(uint32_t node, uint32_t index) {
    bool bad = false;
    const uint32_t d = Block(node, 2, 2, &bad);
    const uint32_t refs = Kid(node, 1);
    if (bad || d == 0 || refs == 0) return Refuse("hierarchy node", node);
    c.Read(d, 2);
    // parents come before their children
    const int16_t parent = static_cast<int16_t>(c.U16(d));
    if (parent >= 0 && static_cast<uint32_t>(parent) >= index) return Refuse("node parent", d);
    const uint32_t display = Block(Kid(node, 0), sizeof(K5WNodeDisplay), 16, &bad);
    if (bad) return Refuse("node display record", Kid(node, 0));
    if (display) c.Read(display, sizeof(K5WNodeDisplay));
    for (uint32_t i = 0; i < Count(refs); ++i)
      if (int r = MeshRef(Kid(refs, i))) return r;
    return kK5WOk;
  }

  int MeshRef(uint32_t node) {
    bool bad = false;
    const uint32_t d = Block(node, sizeof(K5WMeshRefData), 4, &bad);
    const uint32_t targets = Kid(node, 0);
    if (bad || d == 0 || targets == 0) return Refuse("mesh reference", node);
    c.Read(d + 4, 2);
    c.Read(d + 8, 4);
    const int32_t mesh = static_cast<int16_t>(c.U16(d + 4));
    if (mesh < 0 || static_cast<uint32_t>(mesh) >= meshBones.size()) return Refuse("mesh index", d + 4);
    const uint32_t boneNodes = RefTarget(node, d, 0);
    const int32_t bones = meshBones[static_cast<uint32_t>(mesh)];
    if (boneNodes == ~0u) return Refuse("bone node table", d);
    if (bones > 0) {
      if (boneNodes == 0 || !Aligned(boneNodes, 2) || !c.Fits(boneNodes, uint64_t(bones) * 2))
        return Refuse("bone node table", d);
      for (int32_t k = 0; k < bones; ++k) {
        c.Read(boneNodes + 2 * k, 2);
        if (c.U16(boneNodes + 2 * k) >= nodeCount) return Refuse("bone node", boneNodes + 2 * k);
      }
    }
    for (uint32_t i = 0; i < Count(targets); ++i) {
      const uint32_t t = Kid(targets, i);
      const uint32_t td = Block(t, 4, 4, &bad);
      if (bad || td == 0) return Refuse("morph target", t);
      c.Read(td, 4);
      if (const uint32_t channel = Kid(t, 0))
        if (int r = Channel(channel, false)) return r;
    }
    return kK5WOk;
  }

  int Run() {
    const uint32_t root = 16;
    const uint32_t materials = Kid(root, 0), meshes = Kid(root, 2), nodes = Kid(root, 3);
    nodeCount = Count(nodes);
    layerCounts.resize(Count(materials));
    materialData.resize(Count(materials));
    for (uint32_t i = 0; i < layerCounts.size(); ++i) {
      bool hasData = false;
      if (int r = Material(Kid(materials, i), &layerCounts[i], &hasData)) return r;
      materialData[i] = hasData;
    }
    meshBones.resize(Count(meshes));
    for (uint32_t i = 0; i < meshBones.size(); ++i)
      if (int r = Mesh(Kid(meshes, i), &meshBones[i])) return r;
    for (uint32_t i = 0; i < nodeCount; ++i)
      if (int r = Node(Kid(nodes, i), i)) return r;
    return Box(Kid(root, 4), "model box");
  }
};

int CheckRootContent() {
  Checker& c = gCheck;
  const uint32_t rootNode = 16;
  if (Count(rootNode) < 8) return Refuse("model root without its eight slots", rootNode);
  uint32_t rd = c.U32(rootNode);
  if (rd == 0) return Refuse("model root without data", rootNode);
  // the root's references are followed as relocated: its type's handler must run
  if (c.U32(rootNode + 4) & kK5WChunkNoHandler) return Refuse("model root without its handler", rootNode);
  uint32_t root = c.Target(rd, 16);
  if (!Aligned(root, 16) || !c.Fits(root, sizeof(K5WModelRoot))) return Refuse("model root data", root);
  c.Read(root, 16);
  c.Read(root + 36, 12);
  uint32_t nodes = Count(Kid(rootNode, 3));
  uint16_t textures = c.U16(root + 44), names = c.U16(root + 46);
  struct Table {
    uint32_t at;
    uint64_t bytes;
    uint32_t align;
  } tables[] = {{16, uint64_t{nodes} * 64, 16}, {20, uint64_t{nodes} * 64, 16}, {28, uint64_t{names} * 2, 2}};
  for (const Table& t : tables) {
    uint32_t v = c.U32(root + t.at);
    if (v == 0) {
      if (t.bytes != 0) return Refuse("model table missing", root + t.at);
      continue;
    }
    uint32_t at = c.Target(v, root);
    if (!Aligned(at, t.align) || !c.Fits(at, t.bytes)) return Refuse("model table", root + t.at);
    c.Read(at, t.bytes);
  }
  // node indices must name nodes of the list; names must end inside the file
  uint32_t idx = names ? c.Target(c.U32(root + 28), root) : 0;
  for (uint32_t i = 0; i < names; ++i)
    if (c.U16(idx + 2 * i) >= nodes) return Refuse("node index", idx + 2 * i);
  for (auto [at, count] : {std::pair<uint32_t, uint32_t>{24, textures}, {32, names}}) {
    uint32_t v = c.U32(root + at);
    if (v == 0) {
      if (count != 0) return Refuse("name table missing", root + at);
      continue;
    }
    uint32_t arr = c.Target(v, root);
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t s = c.U32(arr + 4 * i);
      if (s == 0 || !c.Name(c.Target(s, root))) return Refuse("name", arr + 4 * i);
    }
  }
  // the binding table: a reference at data offset 0 to its word area, then the number of words; a
  // model is bound when it is relocated, so the slot must hold one
  uint32_t bind = Kid(rootNode, 7);
  uint32_t bd = c.U32(bind);
  if (bd == 0) return Refuse("binding table missing", bind);
  int type = static_cast<int>((c.U32(bind + 4) >> 24) & 0x7F);
  if (type >= kK5WChunkTypes) return Refuse("binding table chunk type", bind);
  const K5WChunkRefs& r = kK5WChunkRefs[type];
  if ((c.U32(bind + 4) & kK5WChunkNoHandler) || r.refCount != 1 || r.refs[0] != 0 || r.arrayCount != 0)
    return Refuse("binding table chunk type", bind);
  uint32_t block = c.Target(bd, 16);
  if (!Aligned(block, 4) || !c.Fits(block, 8)) return Refuse("binding table", block);
  c.Read(block + 4, 4);
  uint32_t words = c.U32(block + 4), area = c.U32(block);
  if (words != 0) {
    if (area == 0) return Refuse("binding table area", block);
    uint32_t at = c.Target(area, block);
    if (!Aligned(at, 4) || !c.Fits(at, uint64_t{words} * 4)) return Refuse("binding table area", block);
    // binding writes the geometry sub-lists there
    if (!c.Change(at, words * 4)) return Refuse("binding table area", at);
  }
  return ModelWalk().Run();
}

// ---- collision maps ----

bool CollisionNone(uint32_t v) { return v == 0 || (!gCheck.loaded && v == 0xFFFFFFFFu); }

int CheckTriangles(uint32_t at, uint32_t count, uint32_t vertices) {
  Checker& c = gCheck;
  if (!Aligned(at, 2) || !c.Fits(at, uint64_t{count} * 8)) return Refuse("collision triangles", at);
  c.Read(at, uint64_t{count} * 8);
  for (uint32_t i = 0; i < count; ++i)
    for (uint32_t k = 0; k < 3; ++k) {
      const uint64_t v = vertices + uint64_t{c.U16(at + 8 * i + 2 * k)} * 16;
      if (!c.Fits(v, 16)) return Refuse("triangle index", at + 8 * i);
      c.Read(static_cast<uint32_t>(v), 16);
    }
  return kK5WOk;
}

int CheckBoxNode(uint32_t node, uint32_t vertices, bool hasVertices, int depth) {
  Checker& c = gCheck;
  if (depth > kK5WMaxTreeDepth) return Refuse("box tree too deep", node);
  if (!Aligned(node, 4) || !c.Fits(node, 12)) return Refuse("box node", node);
  if (!c.Change(node + 8, 4)) return Refuse("box node reached twice", node);
  c.Read(node, 8);
  uint16_t count = c.U16(node);
  uint32_t v = c.U32(node + 8);
  bool none = CollisionNone(v);
  uint32_t at = none ? 0 : (c.loaded ? v - c.address : v);
  if (count & kK5WCollisionLeaf) {
    uint32_t n = count & 0x7FFF;
    if (n == 0) return kK5WOk;
    if (none || !hasVertices) return Refuse("leaf without triangles or vertices", node);
    return CheckTriangles(at, n, vertices);
  }
  if (count == 0) return kK5WOk;
  if (none || !c.Fits(at, uint64_t{count} * 12)) return Refuse("box children", node);
  for (uint32_t i = 0; i < count; ++i) {
    int r = CheckBoxNode(at + 12 * i, vertices, hasVertices, depth + 1);
    if (r != 0) return r;
  }
  return kK5WOk;
}

}  // namespace

int K5WModel__CheckFile(const K5WModel* file, uint32_t size) {
  if (size < sizeof(K5WModel) || size > kK5WMaxResourceSize) return Refuse("model size", size);
  if (K5WModel__CheckHeader(file) != 0) return kK5WBadContent;
  if (file->version != kK5WModelVersion) return kK5WRejected;
  if (!Aligned(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(file)), 16)) return Refuse("model address", 0);
  gCheck.Begin(file, size, file->state == K5W_MODEL_LOADED);
  gCheck.Read(0, 12);
  gCheck.Change(12, 4);  // the state word
  int r = CheckChunk(16, 0);
  if (r != 0) return r;
  r = CheckRootContent();
  if (r != 0) return r;
  return Conflicts();
}

int K5WMotion__CheckFile(const K5WMotion* file, uint32_t size) {
  if (size < sizeof(K5WMotion) || size > kK5WMaxResourceSize) return Refuse("motion size", size);
  if (K5WMotion__CheckMagic(file) != 0) return kK5WBadContent;
  if (!K5WMotion__CheckVersion(file)) return kK5WRejected;
  if (!Aligned(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(file)), 16)) return Refuse("motion address", 0);
  Checker& c = gCheck;
  c.Begin(file, size, file->state == K5W_MOTION_LOADED);
  // the header: the state word and the four table references change, the rest is read
  c.Read(0, 22);
  c.Change(22, 2);
  c.Read(24, 4);
  c.Change(28, 16);
  c.Read(44, sizeof(K5WMotion) - 44);
  auto at = [&](uint32_t v) { return c.Target(v, 0); };
  uint16_t flags = file->flags;
  uint32_t tracks = file->tracks.raw(), vectors = file->vectors.raw(), values = file->values.raw(),
           quants = file->quants.raw();
  if (file->trackCount != 0 &&
      (tracks == 0 || !Aligned(at(tracks), 4) || !c.Fits(at(tracks), uint64_t{file->trackCount} * 12)))
    return Refuse("track table", 28);
  if (vectors != 0 && !Aligned(at(vectors), 16)) return Refuse("vector table", 32);
  if (values != 0 && !Aligned(at(values), 4)) return Refuse("value table", 36);
  if (quants != 0 && !Aligned(at(quants), 2)) return Refuse("quantised table", 40);
  // each index of a key row must select an entry inside the file
  auto entryOk = [&](uint32_t table, uint32_t bytes, uint32_t index) {
    if (table == 0 || !c.Fits(at(table) + uint64_t{index} * bytes, bytes)) return false;
    c.Read(at(table) + index * bytes, bytes);
    return true;
  };
  auto channelOk = [&](bool quantised, uint32_t index) {
    return quantised ? entryOk(quants, 8, index) : entryOk(vectors, 16, index);
  };
  auto timeOk = [&](uint32_t index) {
    return entryOk(values, 4, index) && std::isfinite(c.F32(at(values) + 4 * index));
  };
  bool scale = !(flags & kK5WMotionNoScale);
  bool qt = flags & kK5WMotionQuantTranslation, qr = flags & kK5WMotionQuantRotation, qs = flags & kK5WMotionQuantScale;
  uint32_t need = scale ? 5 : 4;
  for (uint32_t t = 0; t < file->trackCount; ++t) {
    uint32_t e = at(tracks) + 12 * t;
    // name and key rows are relocated, stride and key count read
    if (!c.Change(e, 4) || !c.Change(e + 8, 4)) return Refuse("track table", e);
    c.Read(e + 4, 4);
    uint32_t name = c.U32(e), keys = c.U32(e + 8);
    uint32_t stride = c.file[e + 4], count = c.U16(e + 6);
    if (name != 0 && !c.Name(at(name))) return Refuse("track name", e);
    if (count == 0) continue;
    if (keys == 0 || stride < need || !Aligned(at(keys), 2)) return Refuse("key rows", e + 8);
    uint32_t rows = at(keys);
    if (!c.Fits(rows, uint64_t{count} * stride * 2)) return Refuse("key rows", e + 8);
    c.Read(rows, uint64_t{count} * stride * 2);
    // the header's stride steps the rows of the key time getters
    if (!c.Fits(rows + uint64_t{count - 1} * file->stride * 2, 2)) return Refuse("key rows (header stride)", e + 8);
    for (uint32_t k = 0; k < count; ++k) {
      uint32_t row = rows + k * stride * 2;
      auto f = [&](uint32_t i) { return c.U16(row + 2 * i); };
      const uint32_t getterRow = rows + k * file->stride * 2;
      c.Read(getterRow, 2);
      // key times are compared by the key search: a time that is not a number would lead it past the
      // last row
      if (!timeOk(f(0)) || !entryOk(values, 4, f(1)) || !timeOk(c.U16(getterRow))) return Refuse("key time", row);
      if (!channelOk(qt, f(2)) || !channelOk(qr, f(3)) || (scale && !channelOk(qs, f(4))))
        return Refuse("key value", row);
      // tangent sets, when the rows carry them
      uint32_t first = scale ? 5 : 4, per = scale ? 3 : 2;
      if (stride >= first + 2 * per) {
        for (uint32_t s = 0; s < 2; ++s) {
          uint32_t b = first + s * per;
          if (!channelOk(qt, f(b)) || !channelOk(qr, f(b + 1)) || (scale && !channelOk(qs, f(b + 2))))
            return Refuse("key tangent", row);
        }
      }
    }
  }
  return Conflicts();
}

int K5WCollision__CheckFile(const K5WCollision* file, uint32_t size) {
  if (size < sizeof(K5WCollision) || size > kK5WMaxResourceSize) return Refuse("collision size", size);
  if (K5WCollision__CheckMagic(file) != 0) return kK5WBadContent;
  if (!Aligned(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(file)), 16)) return Refuse("collision address", 0);
  Checker& c = gCheck;
  c.Begin(file, size, file->state == K5W_COLLISION_LOADED);
  // the header: the state byte, the face flag and the two table references change, the rest is read
  c.Read(0, 16);
  c.Change(16, 1);
  c.Read(17, 1);
  c.Change(18, 1);
  c.Read(19, 5);
  c.Change(24, 8);
  auto at = [&](uint32_t v) { return c.loaded ? v - c.address : v; };
  uint32_t parts = file->parts.raw();
  if (file->partCount != 0) {
    if (CollisionNone(parts) || !Aligned(at(parts), 4) || !c.Fits(at(parts), uint64_t{file->partCount} * 12))
      return Refuse("part table", 24);
  }
  for (uint32_t p = 0; p < file->partCount; ++p) {
    uint32_t e = at(parts) + 12 * p;
    // name and meshes are relocated, the active word is set at run time, the mesh count read
    if (!c.Change(e, 4) || !c.Change(e + 6, 6)) return Refuse("part table", e);
    c.Read(e + 4, 2);
    uint32_t name = c.U32(e), meshes = c.U32(e + 8), meshCount = c.U16(e + 4);
    if (!CollisionNone(name) && !c.Name(at(name))) return Refuse("part name", e);
    if (meshCount == 0) continue;
    if (CollisionNone(meshes) || !Aligned(at(meshes), 16) || !c.Fits(at(meshes), uint64_t{meshCount} * 48))
      return Refuse("part meshes", e + 8);
    for (uint32_t m = 0; m < meshCount; ++m) {
      uint32_t mesh = at(meshes) + 48 * m;
      if (!c.Change(mesh + 36, 12)) return Refuse("mesh reached twice", mesh);
      c.Read(mesh, 36);
      uint32_t extra = c.U32(mesh + 36), root = c.U32(mesh + 40), verts = c.U32(mesh + 44);
      if (!CollisionNone(extra) && at(extra) >= c.size) return Refuse("mesh block", mesh + 36);
      bool hasVerts = !CollisionNone(verts);
      if (hasVerts && (!Aligned(at(verts), 16) || at(verts) >= c.size)) return Refuse("mesh vertices", mesh + 44);
      if (CollisionNone(root)) continue;
      int r = CheckBoxNode(at(root), hasVerts ? at(verts) : 0, hasVerts, 0);
      if (r != 0) return r;
    }
  }
  uint32_t groups = file->groupNames.raw();
  if (file->groupCount != 0) {
    if (CollisionNone(groups) || !Aligned(at(groups), 4) || !c.Fits(at(groups), uint64_t{file->groupCount} * 4))
      return Refuse("group names", 28);
    if (!c.Change(at(groups), uint32_t{file->groupCount} * 4)) return Refuse("group names", 28);
    for (uint32_t g = 0; g < file->groupCount; ++g) {
      uint32_t s = c.U32(at(groups) + 4 * g);
      if (!CollisionNone(s) && !c.Name(at(s))) return Refuse("group name", at(groups) + 4 * g);
    }
  }
  return Conflicts();
}
