// Whole-file checks of models, motions and collision maps (see K5WResourceCheck.h).
#include "k5w/K5WResourceCheck.h"

#include <cstring>

#include "k5w/K5WChunkTypes.h"
#include "k5w/K5WCollision.h"
#include "k5w/K5WModel.h"
#include "k5w/K5WMotion.h"
#include "platform/PlatformLog.h"

namespace {

// One bit per 4-byte word of the file: set for every word that relocation changes or every node it
// walks, so that nothing is relocated twice. Files are checked one at a time on the loading thread.
uint32_t gMarks[kK5WMaxResourceSize / 4 / 32];

struct Checker {
  const uint8_t* file;
  uint32_t size;
  bool loaded;      // references are pointers (relocated form)
  uint32_t address; // the file's own address as a 32-bit word

  void Begin(const void* f, uint32_t s, bool isLoaded) {
    file = static_cast<const uint8_t*>(f);
    size = s;
    loaded = isLoaded;
    address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(f));
    std::memset(gMarks, 0, (static_cast<size_t>(s) / 4 / 32 + 1) * 4);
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
  // Marks [at, at + bytes) (word aligned) as walked; false when any word was already marked.
  bool Mark(uint32_t at, uint32_t bytes) {
    for (uint32_t w = at / 4; w < (at + bytes) / 4; ++w) {
      uint32_t bit = 1u << (w & 31);
      if (gMarks[w >> 5] & bit) return false;
      gMarks[w >> 5] |= bit;
    }
    return true;
  }
  bool NameOk(uint32_t at) const { return at < size && std::memchr(file + at, 0, size - at) != nullptr; }
  // A reference as a file offset: in the file form the value plus the position it counts from, in the
  // loaded form the pointer minus the file address (modulo 2^32 either way).
  uint32_t Target(uint32_t value, uint32_t from) const { return loaded ? value - address : value + from; }
};

Checker gCheck;

int Refuse(const char* what, uint32_t at) {
  PlatformLog("ERROR: resource file refused: %s at 0x%x\n", what, at);
  return kK5WBadContent;
}

bool Aligned(uint32_t v, uint32_t a) { return (v & (a - 1)) == 0; }

// ---- models ----

int CheckDataBlock(int type, uint32_t block) {
  Checker& c = gCheck;
  const K5WChunkRefs& r = kK5WChunkRefs[type];
  uint32_t extent = K5WChunkRefsExtent(r);
  if (!Aligned(block, 4) || !c.Fits(block, extent)) return Refuse("chunk data block", block);
  for (int i = 0; i < r.refCount; ++i) {
    uint32_t at = block + r.refs[i];
    if (!c.Mark(at, 4)) return Refuse("reference relocated twice", at);
    uint32_t v = c.U32(at);
    if (v != 0 && c.Target(v, block) >= c.size) return Refuse("data reference", at);
  }
  for (int i = 0; i < r.arrayCount; ++i) {
    uint32_t at = block + r.arrays[i].at;
    if (!c.Mark(at, 4)) return Refuse("reference relocated twice", at);
    uint32_t v = c.U32(at);
    if (v == 0) continue;
    uint32_t count = K5WChunkReadCount(c.file + block, r.arrays[i]);
    uint32_t arr = c.Target(v, block);
    if (!Aligned(arr, 4) || !c.Fits(arr, static_cast<uint64_t>(count) * 4)) return Refuse("reference array", at);
    if (count != 0 && !c.Mark(arr, count * 4)) return Refuse("reference relocated twice", arr);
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
  if (!c.Mark(node, 16)) return Refuse("chunk node reached twice", node);
  uint32_t root = 16;
  uint32_t data = c.U32(node), word = c.U32(node + 4), kids = c.U32(node + 8), name = c.U32(node + 12);
  int type = static_cast<int>((word >> 24) & 0x7F);
  uint32_t count = word & kK5WChunkCountMask;
  if (K5WChunkTypeRejected(type)) return kK5WRejected;
  if (name != 0 && !c.NameOk(c.Target(name, root))) return Refuse("chunk name", node + 12);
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
    if (!Aligned(first, 4) || !c.Fits(first, static_cast<uint64_t>(count) * 16)) return Refuse("chunk children", node + 8);
    for (uint32_t i = 0; i < count; ++i) {
      int r = CheckChunk(first + 16 * i, depth + 1);
      if (r != 0) return r;
    }
  } else if (kids != 0 && c.Target(kids, root) > c.size) {
    return Refuse("chunk children", node + 8);
  }
  return kK5WOk;
}

// A child of a node as a file offset, or 0 when the node has no such child.
uint32_t ChildAt(uint32_t node, uint32_t k) {
  Checker& c = gCheck;
  if ((c.U32(node + 4) & kK5WChunkCountMask) <= k) return 0;
  return c.Target(c.U32(node + 8), 16) + 16 * k;
}

int CheckRootContent() {
  Checker& c = gCheck;
  const uint32_t rootNode = 16;
  if ((c.U32(rootNode + 4) & kK5WChunkCountMask) < 8) return Refuse("model root without its eight slots", rootNode);
  uint32_t rd = c.U32(rootNode);
  if (rd == 0) return Refuse("model root without data", rootNode);
  uint32_t root = c.Target(rd, 16);
  if (!Aligned(root, 16) || !c.Fits(root, sizeof(K5WModelRoot))) return Refuse("model root data", root);
  uint32_t nodes = c.U32(ChildAt(rootNode, 3) + 4) & kK5WChunkCountMask;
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
      if (s == 0 || !c.NameOk(c.Target(s, root))) return Refuse("name", arr + 4 * i);
    }
  }
  // the binding table: a reference at data offset 0 to its word area, then the number of words
  uint32_t bind = ChildAt(rootNode, 7);
  uint32_t bd = c.U32(bind);
  if (bd != 0) {
    int type = static_cast<int>((c.U32(bind + 4) >> 24) & 0x7F);
    const K5WChunkRefs& r = kK5WChunkRefs[type];
    if ((c.U32(bind + 4) & kK5WChunkNoHandler) || r.refCount != 1 || r.refs[0] != 0 || r.arrayCount != 0)
      return Refuse("binding table chunk type", bind);
    uint32_t block = c.Target(bd, 16);
    if (!c.Fits(block, 8)) return Refuse("binding table", block);
    uint32_t words = c.U32(block + 4), area = c.U32(block);
    if (words != 0) {
      if (area == 0) return Refuse("binding table area", block);
      uint32_t at = c.Target(area, block);
      if (!Aligned(at, 4) || !c.Fits(at, uint64_t{words} * 4)) return Refuse("binding table area", block);
    }
  }
  return kK5WOk;
}

// ---- collision maps ----

bool CollisionNone(uint32_t v) { return v == 0 || (!gCheck.loaded && v == 0xFFFFFFFFu); }

int CheckTriangles(uint32_t at, uint32_t count, uint32_t vertices) {
  Checker& c = gCheck;
  if (!Aligned(at, 2) || !c.Fits(at, uint64_t{count} * 8)) return Refuse("collision triangles", at);
  for (uint32_t i = 0; i < count; ++i)
    for (uint32_t k = 0; k < 3; ++k)
      if (!c.Fits(vertices + uint64_t{c.U16(at + 8 * i + 2 * k)} * 16, 16)) return Refuse("triangle index", at + 8 * i);
  return kK5WOk;
}

int CheckBoxNode(uint32_t node, uint32_t vertices, bool hasVertices, int depth) {
  Checker& c = gCheck;
  if (depth > kK5WMaxTreeDepth) return Refuse("box tree too deep", node);
  if (!Aligned(node, 4) || !c.Fits(node, 12)) return Refuse("box node", node);
  if (!c.Mark(node, 12)) return Refuse("box node reached twice", node);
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
  gCheck.Begin(file, size, file->state == 1);
  int r = CheckChunk(16, 0);
  if (r != 0) return r;
  return CheckRootContent();
}

int K5WMotion__CheckFile(const K5WMotion* file, uint32_t size) {
  if (size < sizeof(K5WMotion) || size > kK5WMaxResourceSize) return Refuse("motion size", size);
  if (K5WMotion__CheckMagic(file) != 0) return kK5WBadContent;
  if (!K5WMotion__CheckVersion(file)) return kK5WRejected;
  if (!Aligned(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(file)), 16)) return Refuse("motion address", 0);
  Checker& c = gCheck;
  c.Begin(file, size, file->state == 0);
  auto at = [&](uint32_t v) { return c.Target(v, 0); };
  uint16_t flags = file->flags;
  uint32_t tracks = file->tracks.raw(), vectors = file->vectors.raw(), values = file->values.raw(),
           quants = file->quants.raw();
  if (file->trackCount != 0 && (tracks == 0 || !Aligned(at(tracks), 4) ||
                                !c.Fits(at(tracks), uint64_t{file->trackCount} * 12)))
    return Refuse("track table", 28);
  if (vectors != 0 && !Aligned(at(vectors), 16)) return Refuse("vector table", 32);
  if (values != 0 && !Aligned(at(values), 4)) return Refuse("value table", 36);
  if (quants != 0 && !Aligned(at(quants), 2)) return Refuse("quantised table", 40);
  if (file->trackCount != 0 && !c.Mark(at(tracks), uint32_t{file->trackCount} * 12)) return Refuse("track table", 28);
  // each index of a key row must select an entry inside the file
  auto entryOk = [&](uint32_t table, uint32_t bytes, uint32_t index) {
    return table != 0 && c.Fits(at(table) + uint64_t{index} * bytes, bytes);
  };
  auto channelOk = [&](bool quantised, uint32_t index) {
    return quantised ? entryOk(quants, 8, index) : entryOk(vectors, 16, index);
  };
  bool scale = !(flags & kK5WMotionNoScale);
  bool qt = flags & kK5WMotionQuantTranslation, qr = flags & kK5WMotionQuantRotation, qs = flags & kK5WMotionQuantScale;
  uint32_t need = scale ? 5 : 4;
  for (uint32_t t = 0; t < file->trackCount; ++t) {
    uint32_t e = at(tracks) + 12 * t;
    uint32_t name = c.U32(e), keys = c.U32(e + 8);
    uint32_t stride = c.file[e + 4], count = c.U16(e + 6);
    if (name != 0 && !c.NameOk(at(name))) return Refuse("track name", e);
    if (count == 0) continue;
    if (keys == 0 || stride < need || !Aligned(at(keys), 2)) return Refuse("key rows", e + 8);
    uint32_t rows = at(keys);
    if (!c.Fits(rows, uint64_t{count} * stride * 2)) return Refuse("key rows", e + 8);
    // the header's stride steps the rows of the key time getters
    if (!c.Fits(rows + uint64_t{count - 1} * file->stride * 2, 2)) return Refuse("key rows (header stride)", e + 8);
    for (uint32_t k = 0; k < count; ++k) {
      uint32_t row = rows + k * stride * 2;
      auto f = [&](uint32_t i) { return c.U16(row + 2 * i); };
      if (!entryOk(values, 4, f(0)) || !entryOk(values, 4, f(1))) return Refuse("key time", row);
      if (!entryOk(values, 4, c.U16(rows + k * file->stride * 2))) return Refuse("key time", row);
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
  return kK5WOk;
}

int K5WCollision__CheckFile(const K5WCollision* file, uint32_t size) {
  if (size < sizeof(K5WCollision) || size > kK5WMaxResourceSize) return Refuse("collision size", size);
  if (K5WCollision__CheckMagic(file) != 0) return kK5WBadContent;
  if (!Aligned(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(file)), 16)) return Refuse("collision address", 0);
  Checker& c = gCheck;
  c.Begin(file, size, file->state == 0);
  auto at = [&](uint32_t v) { return c.loaded ? v - c.address : v; };
  uint32_t parts = file->parts.raw();
  if (file->partCount != 0) {
    if (CollisionNone(parts) || !Aligned(at(parts), 4) || !c.Fits(at(parts), uint64_t{file->partCount} * 12))
      return Refuse("part table", 24);
    if (!c.Mark(at(parts), uint32_t{file->partCount} * 12)) return Refuse("part table", 24);
  }
  for (uint32_t p = 0; p < file->partCount; ++p) {
    uint32_t e = at(parts) + 12 * p;
    uint32_t name = c.U32(e), meshes = c.U32(e + 8), meshCount = c.U16(e + 4);
    if (!CollisionNone(name) && !c.NameOk(at(name))) return Refuse("part name", e);
    if (meshCount == 0) continue;
    if (CollisionNone(meshes) || !Aligned(at(meshes), 16) || !c.Fits(at(meshes), uint64_t{meshCount} * 48))
      return Refuse("part meshes", e + 8);
    if (!c.Mark(at(meshes), meshCount * 48)) return Refuse("mesh reached twice", e + 8);
    for (uint32_t m = 0; m < meshCount; ++m) {
      uint32_t mesh = at(meshes) + 48 * m;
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
    if (!c.Mark(at(groups), uint32_t{file->groupCount} * 4)) return Refuse("group names", 28);
    for (uint32_t g = 0; g < file->groupCount; ++g) {
      uint32_t s = c.U32(at(groups) + 4 * g);
      if (!CollisionNone(s) && !c.NameOk(at(s))) return Refuse("group name", at(groups) + 4 * g);
    }
  }
  return kK5WOk;
}
