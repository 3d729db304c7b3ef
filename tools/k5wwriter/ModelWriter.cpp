// The model writer: a description of nodes, materials and meshes becomes a "K5W_BIN" chunk tree.
//
// Shape of the tree written (types in K5WWriter.h; a list is a type-0 node whose children are the
// items, an empty slot a type-0 node without data):
//   root 82: 0 materials (named) | 1 empty | 2 meshes (named) | 3 nodes | 4 box | 5, 6 empty | 7 binding table
//   material 37: 0 layers -> layer 38: 0 colour block | 1 empty | 2 empty | 3 environment list (empty)
//   node 42: 0 display record (empty) | 1 mesh references (named) -> 89: 0 morph targets
//   mesh 45: 0 skinned part 51 (0 part groups 76) | 1 rigid part set 69 (0 box, 1 part groups 75)
//   part group: 0 primitive groups 77: 0 empty list | 1 primitives 85 | 2 box
//   primitive 85: 0 geometry sets 79 (0 strips 80) | 1 box
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "platform/ge/GeVertex.h"
#include "tools/k5wwriter/ByteWriter.h"
#include "tools/k5wwriter/K5WWriter.h"

namespace k5wtool {
namespace {

// Turns a checked ModelDesc into one byte buffer in two stages. Building functions first assemble
// a tree of Chunk records in memory, in which pointers are only blob numbers; Tree::Write then
// walks that tree, allocates space and turns the numbers into relative offsets. ModelBuild carries
// the state shared by the phases: name indices, bind-pose matrices, blobs, the model box and the
// binding-table size. WriteModel fixes the order: checks and matrices first, then meshes,
// materials and nodes, and the root last, because it reads the totals and texture names gathered
// before it. A blob used by several chunks is written once.
struct Blob {
  std::vector<uint8_t> bytes;
  uint32_t align = 16;
  int64_t placed = -1;
};

// One tree node before it has an address. A default Chunk is a nameless list node without data or
// children, which is what serves as an empty slot. Child order matters, since the position of a
// child decides its role.
struct Chunk {
  int type = kTypeList;
  std::string name;
  bool named = false;
  bool hasData = false;
  std::vector<uint8_t> data;
  // A referenced field stays zero in data until Tree::Node writes the offset over it, so no value
  // should be Put at the same place.
  std::vector<std::pair<uint32_t, int>> refs;                 // block offset -> blob
  std::vector<std::pair<uint32_t, std::vector<int>>> arrays;  // block offset -> blobs
  std::vector<Chunk> children;

  // Must come before Put or direct writes to data, and sized for the highest field; a second call
  // would clear what was written. Fields never set stay zero.
  void Data(size_t size) {
    hasData = true;
    data = std::vector<uint8_t>(size, 0);
  }
  template <class T>
  void Put(uint32_t at, T v) {
    // Copies the raw value without a bounds check, so at + sizeof(T) has to lie within the size
    // given to Data. Naming T at the call fixes the field's width.
    std::memcpy(data.data() + at, &v, sizeof v);
  }
};

Chunk List(std::vector<Chunk> items = {}) {
  Chunk c;
  c.children = std::move(items);
  return c;
}

// Sorts by the same string comparison as the std::map keys in ModelBuild. That is why the numbers
// in materialSorted and meshSorted equal the positions in the written lists; changing one order
// without the other would break these references.
Chunk NamedList(std::vector<Chunk> items) {
  std::sort(items.begin(), items.end(), [](const Chunk& a, const Chunk& b) { return a.name < b.name; });
  return List(std::move(items));
}

// Owns the blobs and writes the tree. Blobs are known by index, not by pointer, because the vector
// may move its elements as it grows.
class Tree {
 public:
  int AddBlob(std::vector<uint8_t> bytes, uint32_t align = 16) {
    blobs_.push_back({std::move(bytes), align, -1});
    return static_cast<int>(blobs_.size()) - 1;
  }
  int AddString(const std::string& s) {
    std::vector<uint8_t> b(s.begin(), s.end());
    b.push_back(0);
    return AddBlob(std::move(b), 1);
  }
  template <class T>
  int AddArray(const std::vector<T>& v, uint32_t align = 16) {
    std::vector<uint8_t> b(v.size() * sizeof(T));
    if (!b.empty()) std::memcpy(b.data(), v.data(), b.size());
    return AddBlob(std::move(b), align);
  }

  // Meant for one call per Tree: blobs remember the address they were given, and a second writer
  // would get addresses from the first.
  void Write(const Chunk& root, ByteWriter* w) {
    w_ = w;
    uint32_t at = w->Alloc(16, 16);
    Node(root, at);
  }

 private:
  // Allocates a blob at its first reference and returns the same address afterwards. This lets the
  // strips of a mesh share a single copy of the vertex data.
  uint32_t Place(int blob) {
    Blob& b = blobs_[blob];
    if (b.placed < 0) {
      b.placed = w_->Alloc(b.bytes.size(), b.align);
      if (!b.bytes.empty()) w_->Bytes(static_cast<uint32_t>(b.placed), b.bytes.data(), b.bytes.size());
    }
    return static_cast<uint32_t>(b.placed);
  }

  // Fills the 16-byte record at `at`: data offset, child count with type, child offset, name
  // offset. Offsets in the record count from the root record, while those inside a data block
  // count from that block.
  void Node(const Chunk& c, uint32_t at) {
    // The root record's own address. It holds only while Serialise allocates the 16-byte header
    // first and Write allocates the root record straight after it.
    const uint32_t root = 16;
    // The type takes the top byte and the count the lower 24 bits: type 77 with 3 children gives
    // 0x4D000003.
    uint32_t word = static_cast<uint32_t>(c.children.size()) | static_cast<uint32_t>(c.type) << 24;
    w_->U32(at + 4, word);
    if (c.named) w_->U32(at + 12, w_->String(c.name) - root);
    if (c.hasData) {
      // At least 4 bytes are taken, so even an empty record gets a block of its own.
      uint32_t block = w_->Alloc(std::max<size_t>(c.data.size(), 4), 16);
      w_->Bytes(block, c.data.data(), c.data.size());
      w_->U32(at, block - root);
      // A shared blob may already lie before this block. The unsigned subtraction then wraps to a
      // negative 32-bit offset: blob at 320, block at 512 gives 0xFFFFFF40, which is -192.
      for (auto& [off, blob] : c.refs) w_->U32(block + off, Place(blob) - block);
      for (auto& [off, items] : c.arrays) {
        // An empty array takes no space and its field keeps the value zero.
        if (items.empty()) continue;
        uint32_t arr = w_->Alloc(items.size() * 4, 4);
        // The entries count from the data block too, not from the array that holds them.
        for (size_t i = 0; i < items.size(); ++i) w_->U32(arr + 4 * i, Place(items[i]) - block);
        w_->U32(block + off, arr - block);
      }
    }
    if (!c.children.empty()) {
      // The records of all children are reserved in one run before any child is written. Recursing
      // earlier would put a child's data between its siblings, which are found by index from a
      // single offset.
      uint32_t kids = w_->Alloc(c.children.size() * 16, 16);
      w_->U32(at + 8, kids - root);
      for (size_t i = 0; i < c.children.size(); ++i) Node(c.children[i], kids + 16 * static_cast<uint32_t>(i));
    }
  }

  std::vector<Blob> blobs_;
  ByteWriter* w_ = nullptr;
};

// ---- matrices (row vectors, translation in row 3) ----

Mat4 Mul(const Mat4& a, const Mat4& b) {  // a then b
  Mat4 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[i * 4 + k] * b[k * 4 + j];
      r[i * 4 + j] = s;
    }
  return r;
}

// Inverts the upper 3x3 by cofactors over the determinant, then the translation. Column 3 of the
// input is ignored and taken as 0, 0, 0, 1. Scale 2 with translation (4, 0, 0) gives scale 0.5 and
// translation (-2, 0, 0).
Mat4 InverseAffine(const Mat4& m) {
  auto at = [&](int r, int c) { return m[r * 4 + c]; };
  float det = at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
              at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
              at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
  Mat4 r{};
  // A singular matrix gives a zero 3x3 part instead of a division by zero, so every point then
  // maps to the origin.
  float inv = det != 0 ? 1.0f / det : 0.0f;
  r[0] = (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) * inv;
  r[1] = (at(0, 2) * at(2, 1) - at(0, 1) * at(2, 2)) * inv;
  r[2] = (at(0, 1) * at(1, 2) - at(0, 2) * at(1, 1)) * inv;
  r[4] = (at(1, 2) * at(2, 0) - at(1, 0) * at(2, 2)) * inv;
  r[5] = (at(0, 0) * at(2, 2) - at(0, 2) * at(2, 0)) * inv;
  r[6] = (at(0, 2) * at(1, 0) - at(0, 0) * at(1, 2)) * inv;
  r[8] = (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0)) * inv;
  r[9] = (at(0, 1) * at(2, 0) - at(0, 0) * at(2, 1)) * inv;
  r[10] = (at(0, 0) * at(1, 1) - at(0, 1) * at(1, 0)) * inv;
  // The new translation is the old one negated and passed through the inverted 3x3, so the rows
  // above must be ready first.
  for (int j = 0; j < 3; ++j) r[12 + j] = -(at(3, 0) * r[j] + at(3, 1) * r[4 + j] + at(3, 2) * r[8 + j]);
  r[15] = 1;
  return r;
}

// Treats p as a point with w = 1: the translation row is added and there is no division by w.
Vec3 Transform(const Vec3& p, const Mat4& m) {
  Vec3 r;
  for (int j = 0; j < 3; ++j) r[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
  return r;
}

struct Box {
  // Starts inside out, so the first point added sets both corners.
  Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  void Add(const Vec3& p) {
    for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
  }
  // Add updates the three axes together, so looking at one axis is enough.
  bool Empty() const { return lo[0] > hi[0]; }
  // Box matrix: the unit box (corners at +-1) scaled by the half extents and moved to the centre.
  Mat4 Matrix() const {
    Mat4 m{};
    if (!Empty())
      for (int i = 0; i < 3; ++i) {
        // Index i * 5 walks the diagonal. For lo = -1 and hi = 3 the scale is 2 and the centre 1,
        // so the corners -1 and +1 map back to -1 and 3. An empty box keeps zeros here and
        // collapses to the origin.
        m[i * 5] = (hi[i] - lo[i]) / 2;
        m[12 + i] = (hi[i] + lo[i]) / 2;
      }
    m[15] = 1;
    return m;
  }
};

Chunk BoxChunk(const Box& b) {
  Chunk c;
  c.type = kTypeBox;
  c.Data(64);
  Mat4 m = b.Matrix();
  std::memcpy(c.data.data(), m.data(), 64);
  return c;
}

std::vector<uint8_t> MatrixBytes(const std::vector<Mat4>& ms) {
  std::vector<uint8_t> b(ms.size() * 64);
  for (size_t i = 0; i < ms.size(); ++i) std::memcpy(b.data() + 64 * i, ms[i].data(), 64);
  return b;
}

// 0.5 becomes 16384 and -1 becomes -32768; +1 would be 32768, which does not fit, and is clamped
// to 32767.
int16_t ToS16(float v) { return static_cast<int16_t>(std::clamp(std::lround(v * 32768.0f), -32768L, 32767L)); }

// Writes one vertex copy at `out`. The position is passed apart from the vertex because morph
// copies differ from the base only there. Bytes it does not set, such as padding, keep the
// caller's zeros.
void EncodeVertex(const VertexFormat& f, const VertexLayout& l, const Vertex& v, const Vec3& position, int weightCount,
                  uint8_t* out) {
  if (f.weights == Fmt::Float) {
    std::vector<float> w(weightCount, 0.0f);
    // Slot k holds the weight of the mesh's bone k. Repeated bones add up and unlisted ones get 0:
    // with 3 bones, the pairs (2, 0.5) and (0, 0.5) give 0.5, 0, 0.5. The index is not checked
    // here; CheckMesh has done so.
    for (auto [bone, weight] : v.weights) w[bone] += weight;
    std::memcpy(out + l.weights, w.data(), 4 * weightCount);
  }
  if (f.uv == Fmt::Float) {
    std::memcpy(out + l.uv, v.uv.data(), 8);
  } else if (f.uv == Fmt::S16) {
    for (int i = 0; i < 2; ++i) {
      // Texture coordinates are stored unsigned, so they reach almost 2: 1.5 becomes 49152, and
      // negative values clamp to 0.
      uint16_t u = static_cast<uint16_t>(std::clamp(std::lround(v.uv[i] * 32768.0f), 0L, 65535L));
      std::memcpy(out + l.uv + 2 * i, &u, 2);
    }
  }
  if (f.colour) {
    for (int i = 0; i < 4; ++i)
      out[l.colour + i] = static_cast<uint8_t>(std::lround(std::clamp(v.colour[i], 0.0f, 1.0f) * 255));
  }
  for (int i = 0; i < 3; ++i) {
    if (f.normal == Fmt::Float)
      std::memcpy(out + l.normal + 4 * i, &v.normal[i], 4);
    else if (f.normal == Fmt::S16) {
      int16_t s = ToS16(v.normal[i]);
      std::memcpy(out + l.normal + 2 * i, &s, 2);
    } else if (f.normal == Fmt::S8) {
      // Scaled by 128, so +1 clamps to 127. The cast through int8_t keeps the two's-complement
      // byte of negative values.
      out[l.normal + i] =
          static_cast<uint8_t>(static_cast<int8_t>(std::clamp(std::lround(v.normal[i] * 128), -128L, 127L)));
    }
    if (f.position == Fmt::Float)
      std::memcpy(out + l.position + 4 * i, &position[i], 4);
    else {
      int16_t s = ToS16(position[i]);
      std::memcpy(out + l.position + 2 * i, &s, 2);
    }
  }
}

// Returns false in every case so that callers can report and leave in one statement; a null
// `error` drops the text.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

// Packs the format into a vertex type word and takes stride and offsets from GeVertexLayoutOf, so
// that EncodeVertex and the type stored in each strip agree. morphCount includes the base shape,
// hence 1 to 8 for at most 7 targets.
bool LayoutVertex(const VertexFormat& f, int weightCount, int morphCount, VertexLayout* out, std::string* error) {
  if (f.position != Fmt::Float && f.position != Fmt::S16) return Fail(error, "positions must be float or 16-bit");
  if (f.uv == Fmt::S8) return Fail(error, "8-bit texture coordinates are not written");
  if (f.weights != Fmt::None && f.weights != Fmt::Float) return Fail(error, "weights must be float");
  if (f.weights != Fmt::None && (weightCount < 1 || weightCount > 8))
    return Fail(error, "a skinned mesh has 1 to 8 bones");
  if (morphCount < 1 || morphCount > 8) return Fail(error, "a mesh has at most 7 morph targets");
  uint32_t weights = f.weights == Fmt::Float ? static_cast<uint32_t>(weightCount) : 0;
  // The Fmt values go into the word unchanged, so their numbering is part of the format and cannot
  // be reordered freely.
  uint32_t type = static_cast<uint32_t>(f.uv) | (f.colour ? 7u : 0u) << 2 | static_cast<uint32_t>(f.normal) << 5 |
                  static_cast<uint32_t>(f.position) << 7 | static_cast<uint32_t>(f.weights) << 9 | 2u << 11;
  // Counts are stored less one: 3 weights put 2 at bit 14, which adds 0x8000, and a mesh without
  // morph targets adds 0 at bit 18.
  if (weights) type |= (weights - 1) << 14;
  type |= static_cast<uint32_t>(morphCount - 1) << 18;
  // the house's one placement rule (docs/VERTEX-LAYOUT.md)
  GeVertexLayout ge;
  if (!GeVertexLayoutOf(type, &ge)) return Fail(error, "a vertex format the graphics engine cannot draw");
  // Filled locally and copied out at the end, so a failed call leaves *out as it was.
  VertexLayout l;
  l.stride = ge.stride;
  l.weights = ge.weightOffset;
  l.uv = ge.texOffset;
  l.colour = ge.colorOffset;
  l.normal = ge.normalOffset;
  l.position = ge.posOffset;
  l.vertexType = type;
  *out = l;
  return true;
}

namespace {

// What the phases of the writer share: the description, the sorted indices of its materials and
// meshes, the nodes' bind pose, the tree's blobs and the running totals.
struct ModelBuild {
  // Keeps a reference to the description, which must outlive the build. nodeRefs gets one entry
  // per node at once, since AddMesh indexes it directly.
  explicit ModelBuild(const ModelDesc& m) : model(m), nodeRefs(m.nodes.size()) {}
  const ModelDesc& model;
  // nodeIndex gives the position in the description, whereas the other two give the position in
  // name order, filled in at the end of CheckModel.
  std::map<std::string, int> nodeIndex, meshSorted, materialSorted;
  std::vector<Mat4> locals, worlds;  // bind-pose local and model-space matrices of the nodes
  Tree tree;
  Box modelBox;
  uint32_t bindWords = 0;  // words of the binding table
  std::map<std::string, Chunk> meshChunks;
  std::vector<std::vector<Chunk>> nodeRefs;  // per node, the references to its meshes
  std::vector<std::string> textures;         // texture names in the order materials name them
};

// A mesh's references (node, bones, materials, vertices) and the ranges of its values.
bool CheckMesh(const ModelBuild& b, const MeshDesc& m, std::string* error) {
  if (!b.nodeIndex.count(m.node)) return Fail(error, "mesh '" + m.name + "' names an unknown node '" + m.node + "'");
  if (m.vertices.empty() || m.triangles.empty()) return Fail(error, "mesh '" + m.name + "' has no triangles");
  // Indices are written as 16-bit values.
  if (m.vertices.size() > 65535) return Fail(error, "mesh '" + m.name + "' has more than 65535 vertices");
  for (const Triangle& t : m.triangles) {
    for (int v : t.v)
      if (v < 0 || v >= static_cast<int>(m.vertices.size()))
        return Fail(error, "mesh '" + m.name + "': triangle index out of range");
    if (t.material < 0 || t.material >= static_cast<int>(b.model.materials.size()))
      return Fail(error, "mesh '" + m.name + "': triangle with an unknown material");
  }
  for (const std::string& bone : m.bones)
    if (!b.nodeIndex.count(bone)) return Fail(error, "mesh '" + m.name + "' names an unknown bone '" + bone + "'");
  // Both sides must agree, because AddMesh takes a mesh as skinned by its bones while the vertex
  // layout goes by the format.
  if (m.bones.empty() != (m.format.weights == Fmt::None))
    return Fail(error, "mesh '" + m.name + "': bones and weights go together");
  for (const Vertex& v : m.vertices)
    for (auto [bone, w] : v.weights)
      if (bone < 0 || bone >= static_cast<int>(m.bones.size()))
        return Fail(error, "mesh '" + m.name + "': weight for an unknown bone");
  for (const MorphTarget& t : m.morphs)
    if (t.positions.size() != m.vertices.size())
      return Fail(error, "mesh '" + m.name + "': morph target '" + t.name + "' needs one position per vertex");
  if (m.format.position == Fmt::S16)
    for (const Vertex& v : m.vertices)
      for (float p : v.position)
        if (p < -1.0f || p >= 1.0f) return Fail(error, "mesh '" + m.name + "': 16-bit positions lie in [-1, 1)");
  return true;
}

// Phase 1: the description is checked whole, and materials and meshes numbered in name order.
bool CheckModel(ModelBuild& b, std::string* error) {
  const ModelDesc& model = b.model;
  if (model.nodes.empty()) return Fail(error, "a model needs at least one node");
  // Parent numbers are written as signed 16-bit values, with -1 for no parent.
  if (model.nodes.size() > 0x7FFF) return Fail(error, "too many nodes");
  for (size_t i = 0; i < model.nodes.size(); ++i) {
    const NodeDesc& n = model.nodes[i];
    if (n.name.empty()) return Fail(error, "a node without a name");
    if (!b.nodeIndex.emplace(n.name, static_cast<int>(i)).second)
      return Fail(error, "node '" + n.name + "' given twice");
    // Parents first is what allows BindPose to work in a single pass. Any negative parent marks a
    // root node.
    if (n.parent >= static_cast<int>(i)) return Fail(error, "node '" + n.name + "' comes before its parent");
  }
  for (const MaterialDesc& m : model.materials) {
    if (m.name.empty()) return Fail(error, "a material without a name");
    if (!b.materialSorted.emplace(m.name, 0).second) return Fail(error, "material '" + m.name + "' given twice");
    // With the closing zero that AddString appends, a name takes at most 16 bytes.
    if (m.texture.size() > 15) return Fail(error, "texture name '" + m.texture + "' is longer than 15 characters");
  }
  for (const MeshDesc& m : model.meshes) {
    if (m.name.empty()) return Fail(error, "a mesh without a name");
    if (!b.meshSorted.emplace(m.name, 0).second) return Fail(error, "mesh '" + m.name + "' given twice");
    if (!CheckMesh(b, m, error)) return false;
  }
  int i = 0;
  // The map iterates in name order: materials given as "wood", "brick" get brick = 0 and wood = 1,
  // whatever their order in the description.
  for (auto& [name, index] : b.materialSorted) index = i++;
  i = 0;
  for (auto& [name, index] : b.meshSorted) index = i++;
  return true;
}

// Phase 2: the bind-pose matrices of the nodes, local and in model space.
void BindPose(ModelBuild& b) {
  for (const NodeDesc& n : b.model.nodes) {
    b.locals.push_back(n.local);
    // Row vectors apply the local matrix first, then the parent's model-space matrix, which is
    // already in the list because parents come earlier.
    b.worlds.push_back(n.parent < 0 ? n.local : Mul(n.local, b.worlds[n.parent]));
  }
}

// The primitive of one material's triangles: strips of at most 21845 triangles over the mesh's vertex
// data (vblob), with the box of their vertices.
Chunk Primitive(ModelBuild& b, const MeshDesc& m, const VertexLayout& layout, int vblob,
                const std::vector<Triangle>& tris, Box* groupBox) {
  std::vector<Chunk> strips;
  // 21845 triangles are exactly 65535 indices. A group of 21846 triangles therefore becomes two
  // strips, the second with 3 indices.
  const size_t perStrip = 21845;  // vertex count of one draw fits 16 bits
  for (size_t first = 0; first < tris.size(); first += perStrip) {
    size_t n = std::min(perStrip, tris.size() - first);
    std::vector<uint16_t> idx;
    for (size_t t = first; t < first + n; ++t)
      for (int v : tris[t].v) {
        idx.push_back(static_cast<uint16_t>(v));
        // The caller's box is completed in this loop, before BoxChunk reads it below.
        groupBox->Add(m.vertices[v].position);
      }
    Chunk strip;
    strip.type = kTypeStrip;
    strip.Data(40);
    strip.Put<uint32_t>(0, layout.vertexType);
    strip.Put<uint32_t>(4, static_cast<uint32_t>(idx.size()));
    strip.refs.push_back({8, b.tree.AddArray(idx, 16)});
    strip.Put<uint32_t>(12, 1);
    // Each strip refers to the whole vertex blob, so its indices stay those of the mesh and need
    // no rebasing.
    strip.refs.push_back({16, vblob});
    strip.Put<uint32_t>(20, 1);
    strip.data[37] = 3;  // triangles
    strips.push_back(std::move(strip));
  }
  // Counts this primitive's share of the binding table, whose size RootChunk needs: 8 words for
  // one strip, 13 for two.
  b.bindWords += 2 + 5 * static_cast<uint32_t>(strips.size()) + 1;
  Chunk set;
  set.type = 79;
  set.children.push_back(List(std::move(strips)));
  Chunk prim;
  prim.type = 85;
  prim.Data(4);
  prim.refs.push_back({0, b.tree.AddBlob(std::vector<uint8_t>(4, 0), 4)});
  prim.children.push_back(List({std::move(set)}));
  prim.children.push_back(BoxChunk(*groupBox));
  return prim;
}

// The primitive groups of a mesh, one per material it uses in material order, and the mesh's box.
std::vector<Chunk> PrimitiveGroups(ModelBuild& b, const MeshDesc& m, const VertexLayout& layout, int vblob,
                                   Box* meshBox) {
  std::map<int, std::vector<Triangle>> byMaterial;
  // Goes from the description's material index through the name to the sorted number. The map then
  // yields groups in that order, with triangles inside a group in their given order.
  for (const Triangle& t : m.triangles) byMaterial[b.materialSorted[b.model.materials[t.material].name]].push_back(t);
  std::vector<Chunk> groups;
  for (auto& [matIndex, tris] : byMaterial) {
    Box groupBox;
    Chunk prim = Primitive(b, m, layout, vblob, tris, &groupBox);
    for (int k = 0; k < 3; ++k) meshBox->Add(k == 0 ? groupBox.lo : groupBox.hi);
    Chunk group;
    group.type = 77;
    group.Data(16);
    group.refs.push_back({8, b.tree.AddBlob(std::vector<uint8_t>(1, 0), 4)});  // pass map: layer 0 draws set 0
    // The sorted number, which is the material's position in the root's named list.
    group.Put<int16_t>(12, static_cast<int16_t>(matIndex));
    group.children.push_back(List());
    group.children.push_back(List({std::move(prim)}));
    group.children.push_back(BoxChunk(groupBox));
    groups.push_back(std::move(group));
  }
  return groups;
}

// The skinned part of a mesh: per bone its offset matrix (model space to bone space) and a box of its
// vertices in bone space, then the part group of every bone.
Chunk SkinnedPart(ModelBuild& b, const MeshDesc& m, std::vector<Chunk> primGroups, uint8_t flags) {
  const int weightCount = static_cast<int>(m.bones.size());
  std::vector<Mat4> mats;
  std::vector<Box> boxes(weightCount);
  for (int k = 0; k < weightCount; ++k) mats.push_back(InverseAffine(b.worlds[b.nodeIndex[m.bones[k]]]));
  // Skinned vertices are already in model space, so the offset matrix alone takes them to the
  // bone. Zero weights do not widen a box, and a bone without vertices gets the empty box.
  for (const Vertex& v : m.vertices)
    for (auto [bone, w] : v.weights)
      if (w > 0) boxes[bone].Add(Transform(v.position, mats[bone]));
  // The box matrices follow the offset matrices in one blob: 3 bones give 6 matrices, 384 bytes,
  // with the box of bone k at index 3 + k.
  for (int k = 0; k < weightCount; ++k) mats.push_back(boxes[k].Matrix());
  Chunk part;
  part.type = kTypeSkinnedPart;
  part.Data(8);
  part.refs.push_back({0, b.tree.AddBlob(MatrixBytes(mats), 16)});
  part.Put<uint16_t>(4, static_cast<uint16_t>(weightCount));
  std::vector<uint16_t> boneList;
  for (int k = 0; k < weightCount; ++k) boneList.push_back(static_cast<uint16_t>(k));
  Chunk group;
  group.type = kTypeSkinnedGroup;
  group.Data(8);
  group.refs.push_back({0, b.tree.AddArray(boneList, 4)});
  group.data[4] = static_cast<uint8_t>(weightCount);
  group.data[5] = static_cast<uint8_t>(flags | (weightCount == 1 ? 8 : 0));
  group.children.push_back(List(std::move(primGroups)));
  part.children.push_back(List({std::move(group)}));
  return part;
}

// The rigid part set of a mesh: its box and one part group.
Chunk RigidSet(std::vector<Chunk> primGroups, const Box& meshBox, uint8_t flags) {
  Chunk set;
  set.type = kTypeRigidSet;
  set.Data(4);
  set.Put<uint32_t>(0, 1);
  Chunk group;
  group.type = kTypeRigidGroup;
  group.Data(4);
  group.data[0] = flags;
  group.children.push_back(List(std::move(primGroups)));
  set.children.push_back(BoxChunk(meshBox));
  set.children.push_back(List({std::move(group)}));
  return set;
}

// A node's reference to a mesh: its bone nodes, the mesh's number and its morph targets.
Chunk MeshReference(ModelBuild& b, const MeshDesc& m) {
  Chunk ref;
  ref.type = 89;
  ref.name = m.name;
  ref.named = true;
  ref.Data(12);
  if (!m.bones.empty()) {
    std::vector<uint16_t> boneNodes;
    // Positions in the description serve as node numbers, since RootChunk writes the nodes in that
    // order. For a rigid mesh the field stays zero.
    for (const std::string& bone : m.bones) boneNodes.push_back(static_cast<uint16_t>(b.nodeIndex[bone]));
    ref.refs.push_back({0, b.tree.AddArray(boneNodes, 4)});
  }
  ref.Put<int16_t>(4, static_cast<int16_t>(b.meshSorted[m.name]));
  ref.Put<uint32_t>(8, 1);
  std::vector<Chunk> targets;
  for (const MorphTarget& t : m.morphs) {
    Chunk target;
    target.type = kTypeMorphTarget;
    target.name = t.name;
    target.named = !t.name.empty();
    target.Data(4);
    target.Put<float>(0, t.weight);
    targets.push_back(std::move(target));
  }
  // A plain list on purpose: target k belongs to vertex copy k + 1, and sorting by name would
  // break that link.
  ref.children.push_back(List(std::move(targets)));
  return ref;
}

// Phase 3, per mesh: its vertex data, its chunk (skinned part or rigid set over the primitive groups)
// and its node's reference to it.
bool AddMesh(ModelBuild& b, const MeshDesc& m, std::string* error) {
  const int weightCount = static_cast<int>(m.bones.size());
  const int morphCount = static_cast<int>(m.morphs.size()) + 1;
  VertexLayout layout;
  std::string why;
  if (!LayoutVertex(m.format, weightCount, morphCount, &layout, &why))
    return Fail(error, "mesh '" + m.name + "': " + why);
  const bool skinned = weightCount > 0;
  const Mat4& nodeWorld = b.worlds[b.nodeIndex[m.node]];

  // vertex data: each vertex as morphCount consecutive copies (base, then each target)
  std::vector<uint8_t> vbytes(m.vertices.size() * layout.stride * morphCount, 0);
  for (size_t v = 0; v < m.vertices.size(); ++v)
    for (int k = 0; k < morphCount; ++k) {
      const Vec3& p = k == 0 ? m.vertices[v].position : m.morphs[k - 1].positions[v];
      // Copy k of vertex v sits at (v * morphCount + k) * stride. With 2 targets and a stride of
      // 20, target 1 of vertex 1 starts at (1 * 3 + 1) * 20 = 80.
      EncodeVertex(m.format, layout, m.vertices[v], p, weightCount,
                   vbytes.data() + (v * morphCount + k) * layout.stride);
    }
  const int vblob = b.tree.AddBlob(std::move(vbytes), 16);
  // Rigid vertices are relative to their node and need its matrix; skinned ones are in model space
  // already.
  for (const Vertex& v : m.vertices) b.modelBox.Add(skinned ? v.position : Transform(v.position, nodeWorld));

  Box meshBox;
  // Must run before RigidSet, as it fills meshBox.
  std::vector<Chunk> primGroups = PrimitiveGroups(b, m, layout, vblob, &meshBox);
  const uint8_t flags = m.morphs.empty() ? 0 : 2;
  Chunk mesh;
  mesh.type = 45;
  mesh.name = m.name;
  mesh.named = true;
  mesh.Data(8);
  // Slot 0 is for the skinned part and slot 1 for the rigid set. The unused one gets an empty
  // chunk so that the other keeps its position.
  if (skinned) {
    mesh.children.push_back(SkinnedPart(b, m, std::move(primGroups), flags));
    mesh.children.push_back(Chunk());
  } else {
    mesh.children.push_back(Chunk());
    mesh.children.push_back(RigidSet(std::move(primGroups), meshBox, flags));
  }
  b.meshChunks.emplace(m.name, std::move(mesh));
  b.nodeRefs[b.nodeIndex[m.node]].push_back(MeshReference(b, m));
  return true;
}

// Phase 4: a material with its one layer (state, texture name, colour block).
Chunk MaterialChunk(ModelBuild& b, const MaterialDesc& m) {
  Chunk layer;
  layer.type = 38;
  layer.Data(64);
  layer.Put<float>(12, m.shininess);
  layer.Put<float>(16, m.alphaRef);
  if (!m.texture.empty()) {
    layer.refs.push_back({24, b.tree.AddString(m.texture)});
    // Lists each texture once, in order of first use, for the root's name table. The layer still
    // holds its own copy of the name.
    if (std::find(b.textures.begin(), b.textures.end(), m.texture) == b.textures.end()) b.textures.push_back(m.texture);
  }
  layer.Put<int32_t>(28, -1);
  layer.Put<uint32_t>(36, m.blend);
  layer.data[45] = m.alphaTest;
  layer.data[47] = m.depthTest;
  layer.data[48] = m.cull;
  layer.data[49] = m.fog;
  layer.data[50] = m.lighting;
  if (m.hasColour) {
    Chunk block;
    block.type = kTypeColourBlock;
    block.Data(4);
    for (int k = 0; k < 2; ++k) {
      Chunk channel;
      channel.type = kTypeChannel;
      channel.Data(16);
      // The second channel carries the emissive switch as 1 or 0 in its first component.
      Vec4 v = k == 0 ? m.colour : Vec4{m.emissive ? 1.0f : 0.0f, 0, 0, 0};
      std::memcpy(channel.data.data(), v.data(), 16);
      block.children.push_back(std::move(channel));
    }
    layer.children.push_back(std::move(block));
  } else {
    // Keeps slot 0 occupied when there is no colour, so the slots after it do not shift.
    layer.children.push_back(Chunk());
  }
  layer.children.push_back(Chunk());
  layer.children.push_back(Chunk());
  layer.children.push_back(List());
  Chunk mat;
  mat.type = 37;
  mat.name = m.name;
  mat.named = true;
  mat.Data(16);
  mat.Put<float>(0, m.priority);
  mat.Put<uint16_t>(8, static_cast<uint16_t>(b.materialSorted[m.name]));
  mat.data[10] = m.sortKind;
  mat.children.push_back(List({std::move(layer)}));
  return mat;
}

// Phase 5: the hierarchy nodes, each with its parent and its mesh references.
std::vector<Chunk> NodeChunks(ModelBuild& b) {
  std::vector<Chunk> nodes;
  for (size_t n = 0; n < b.model.nodes.size(); ++n) {
    Chunk node;
    node.type = 42;
    node.Data(4);
    node.Put<int16_t>(0, static_cast<int16_t>(b.model.nodes[n].parent < 0 ? -1 : b.model.nodes[n].parent));
    node.children.push_back(Chunk());
    // Moves the references out of the build, so this runs once and only after every mesh has been
    // added.
    node.children.push_back(NamedList(std::move(b.nodeRefs[n])));
    nodes.push_back(std::move(node));
  }
  return nodes;
}

// The bounding sphere of the model's vertices in model space: the box's centre and the farthest
// vertex from it.
void BoundingSphere(const ModelBuild& b, Vec3* centre, float* radius) {
  *centre = {0, 0, 0};
  *radius = 0;
  // Without any mesh the sphere stays at the origin with radius 0.
  if (b.modelBox.Empty()) return;
  for (int k = 0; k < 3; ++k) (*centre)[k] = (b.modelBox.lo[k] + b.modelBox.hi[k]) / 2;
  // A second pass is needed because the centre is known only when the box is complete. Vertices
  // are taken to model space by the same rule as in AddMesh.
  for (const MeshDesc& m : b.model.meshes)
    for (const Vertex& v : m.vertices) {
      Vec3 p = m.bones.empty() ? Transform(v.position, b.worlds[b.nodeIndex.at(m.node)]) : v.position;
      const Vec3& c = *centre;
      float d =
          std::sqrt((p[0] - c[0]) * (p[0] - c[0]) + (p[1] - c[1]) * (p[1] - c[1]) + (p[2] - c[2]) * (p[2] - c[2]));
      *radius = std::max(*radius, d);
    }
}

// Phase 6: the root with its record (sphere, matrices, texture and node names) and its eight slots.
Chunk RootChunk(ModelBuild& b, std::vector<Chunk> materials, std::vector<Chunk> nodes) {
  Chunk root;
  root.type = 82;
  root.Data(48);
  Vec3 centre;
  float radius;
  BoundingSphere(b, &centre, &radius);
  root.Put<float>(0, centre[0]);
  root.Put<float>(4, centre[1]);
  root.Put<float>(8, centre[2]);
  root.Put<float>(12, radius);
  root.refs.push_back({16, b.tree.AddBlob(MatrixBytes(b.locals), 16)});
  root.refs.push_back({20, b.tree.AddBlob(MatrixBytes(b.worlds), 16)});
  std::vector<int> texNames, nodeNames;
  for (const std::string& t : b.textures) texNames.push_back(b.tree.AddString(t));
  std::vector<uint16_t> nodeIdx;
  for (size_t n = 0; n < b.model.nodes.size(); ++n) {
    nodeNames.push_back(b.tree.AddString(b.model.nodes[n].name));
    nodeIdx.push_back(static_cast<uint16_t>(n));
  }
  root.arrays.push_back({24, texNames});
  root.refs.push_back({28, b.tree.AddArray(nodeIdx, 4)});
  root.arrays.push_back({32, nodeNames});
  root.Put<uint32_t>(36, b.model.rootValue);
  root.Put<uint16_t>(44, static_cast<uint16_t>(b.textures.size()));
  root.Put<uint16_t>(46, static_cast<uint16_t>(nodeNames.size()));

  std::vector<Chunk> meshes;
  for (auto& [name, chunk] : b.meshChunks) meshes.push_back(std::move(chunk));
  Chunk binding;
  binding.type = kTypeBindingTable;
  binding.Data(8);
  // Only the space is reserved, zero-filled, with 4 bytes for each word counted by Primitive.
  binding.refs.push_back({0, b.tree.AddBlob(std::vector<uint8_t>(b.bindWords * 4, 0), 16)});
  binding.Put<uint32_t>(4, b.bindWords);

  root.children.push_back(NamedList(std::move(materials)));
  root.children.push_back(Chunk());
  root.children.push_back(NamedList(std::move(meshes)));
  // Not sorted, unlike materials and meshes: parent and bone numbers refer to the description's
  // order.
  root.children.push_back(List(std::move(nodes)));
  root.children.push_back(BoxChunk(b.modelBox));
  root.children.push_back(Chunk());
  root.children.push_back(Chunk());
  root.children.push_back(std::move(binding));
  return root;
}

// Phase 7: the file: the header, then the tree with its blobs placed as the nodes name them.
std::vector<uint8_t> Serialise(ModelBuild& b, const Chunk& root) {
  ByteWriter w;
  uint32_t header = w.Alloc(16, 16);
  // Seven characters and the closing zero make up the 8 bytes.
  w.Bytes(header, "K5W_BIN", 8);
  w.U32(8, 0x00100001u);
  w.U32(12, 0);
  b.tree.Write(root, &w);
  w.Alloc(0, 16);
  std::vector<uint8_t> out = std::move(w.data());
  // Rounds the size up to a multiple of 16 with zeros: 100 becomes 112, and 112 stays.
  out.resize((out.size() + 15) / 16 * 16, 0);
  return out;
}

}  // namespace

// Returns false at the first failed check, with *out untouched, since it is assigned only after
// the whole tree is built.
bool WriteModel(const ModelDesc& model, std::vector<uint8_t>* out, std::string* error) {
  ModelBuild b(model);
  if (!CheckModel(b, error)) return false;
  BindPose(b);
  for (const MeshDesc& m : model.meshes) {
    if (!AddMesh(b, m, error)) return false;
  }
  std::vector<Chunk> materials;
  for (const MaterialDesc& m : model.materials) materials.push_back(MaterialChunk(b, m));
  std::vector<Chunk> nodes = NodeChunks(b);
  const Chunk root = RootChunk(b, std::move(materials), std::move(nodes));
  *out = Serialise(b, root);
  return true;
}

}  // namespace k5wtool
