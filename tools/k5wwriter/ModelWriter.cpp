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

struct Blob {
  std::vector<uint8_t> bytes;
  uint32_t align = 16;
  int64_t placed = -1;
};

struct Chunk {
  int type = kTypeList;
  std::string name;
  bool named = false;
  bool hasData = false;
  std::vector<uint8_t> data;
  std::vector<std::pair<uint32_t, int>> refs;                  // block offset -> blob
  std::vector<std::pair<uint32_t, std::vector<int>>> arrays;  // block offset -> blobs
  std::vector<Chunk> children;

  void Data(size_t size) {
    hasData = true;
    data.assign(size, 0);
  }
  template <class T>
  void Put(uint32_t at, T v) {
    std::memcpy(data.data() + at, &v, sizeof v);
  }
};

Chunk List(std::vector<Chunk> items = {}) {
  Chunk c;
  c.children = std::move(items);
  return c;
}

Chunk NamedList(std::vector<Chunk> items) {
  std::sort(items.begin(), items.end(), [](const Chunk& a, const Chunk& b) { return a.name < b.name; });
  return List(std::move(items));
}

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

  void Write(const Chunk& root, ByteWriter* w) {
    w_ = w;
    uint32_t at = w->Alloc(16, 16);
    Node(root, at);
  }

 private:
  uint32_t Place(int blob) {
    Blob& b = blobs_[blob];
    if (b.placed < 0) {
      b.placed = w_->Alloc(b.bytes.size(), b.align);
      if (!b.bytes.empty()) w_->Bytes(static_cast<uint32_t>(b.placed), b.bytes.data(), b.bytes.size());
    }
    return static_cast<uint32_t>(b.placed);
  }

  void Node(const Chunk& c, uint32_t at) {
    const uint32_t root = 16;
    uint32_t word = static_cast<uint32_t>(c.children.size()) | static_cast<uint32_t>(c.type) << 24;
    w_->U32(at + 4, word);
    if (c.named) w_->U32(at + 12, w_->String(c.name) - root);
    if (c.hasData) {
      uint32_t block = w_->Alloc(std::max<size_t>(c.data.size(), 4), 16);
      w_->Bytes(block, c.data.data(), c.data.size());
      w_->U32(at, block - root);
      for (auto& [off, blob] : c.refs) w_->U32(block + off, Place(blob) - block);
      for (auto& [off, items] : c.arrays) {
        if (items.empty()) continue;
        uint32_t arr = w_->Alloc(items.size() * 4, 4);
        for (size_t i = 0; i < items.size(); ++i) w_->U32(arr + 4 * i, Place(items[i]) - block);
        w_->U32(block + off, arr - block);
      }
    }
    if (!c.children.empty()) {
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

Mat4 InverseAffine(const Mat4& m) {
  auto at = [&](int r, int c) { return m[r * 4 + c]; };
  float det = at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
              at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
              at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
  Mat4 r{};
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
  for (int j = 0; j < 3; ++j) r[12 + j] = -(at(3, 0) * r[j] + at(3, 1) * r[4 + j] + at(3, 2) * r[8 + j]);
  r[15] = 1;
  return r;
}

Vec3 Transform(const Vec3& p, const Mat4& m) {
  Vec3 r;
  for (int j = 0; j < 3; ++j) r[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
  return r;
}

struct Box {
  Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  void Add(const Vec3& p) {
    for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
  }
  bool Empty() const { return lo[0] > hi[0]; }
  // Box matrix: the unit box (corners at +-1) scaled by the half extents and moved to the centre.
  Mat4 Matrix() const {
    Mat4 m{};
    if (!Empty())
      for (int i = 0; i < 3; ++i) {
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

int16_t ToS16(float v) { return static_cast<int16_t>(std::clamp(std::lround(v * 32768.0f), -32768L, 32767L)); }

void EncodeVertex(const VertexFormat& f, const VertexLayout& l, const Vertex& v, const Vec3& position, int weightCount,
                  uint8_t* out) {
  if (f.weights == Fmt::Float) {
    std::vector<float> w(weightCount, 0.0f);
    for (auto [bone, weight] : v.weights) w[bone] += weight;
    std::memcpy(out + l.weights, w.data(), 4 * weightCount);
  }
  if (f.uv == Fmt::Float) {
    std::memcpy(out + l.uv, v.uv.data(), 8);
  } else if (f.uv == Fmt::S16) {
    for (int i = 0; i < 2; ++i) {
      uint16_t u = static_cast<uint16_t>(std::clamp(std::lround(v.uv[i] * 32768.0f), 0L, 65535L));
      std::memcpy(out + l.uv + 2 * i, &u, 2);
    }
  }
  if (f.colour) {
    for (int i = 0; i < 4; ++i) out[l.colour + i] = static_cast<uint8_t>(std::lround(std::clamp(v.colour[i], 0.0f, 1.0f) * 255));
  }
  for (int i = 0; i < 3; ++i) {
    if (f.normal == Fmt::Float) std::memcpy(out + l.normal + 4 * i, &v.normal[i], 4);
    else if (f.normal == Fmt::S16) {
      int16_t s = ToS16(v.normal[i]);
      std::memcpy(out + l.normal + 2 * i, &s, 2);
    } else if (f.normal == Fmt::S8) {
      out[l.normal + i] = static_cast<uint8_t>(static_cast<int8_t>(std::clamp(std::lround(v.normal[i] * 128), -128L, 127L)));
    }
    if (f.position == Fmt::Float) std::memcpy(out + l.position + 4 * i, &position[i], 4);
    else {
      int16_t s = ToS16(position[i]);
      std::memcpy(out + l.position + 2 * i, &s, 2);
    }
  }
}

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

bool LayoutVertex(const VertexFormat& f, int weightCount, int morphCount, VertexLayout* out, std::string* error) {
  if (f.position != Fmt::Float && f.position != Fmt::S16)
    return Fail(error, "positions must be float or 16-bit");
  if (f.uv == Fmt::S8) return Fail(error, "8-bit texture coordinates are not written");
  if (f.weights != Fmt::None && f.weights != Fmt::Float) return Fail(error, "weights must be float");
  if (f.weights != Fmt::None && (weightCount < 1 || weightCount > 8)) return Fail(error, "a skinned mesh has 1 to 8 bones");
  if (morphCount < 1 || morphCount > 8) return Fail(error, "a mesh has at most 7 morph targets");
  uint32_t weights = f.weights == Fmt::Float ? static_cast<uint32_t>(weightCount) : 0;
  uint32_t type = static_cast<uint32_t>(f.uv) | (f.colour ? 7u : 0u) << 2 | static_cast<uint32_t>(f.normal) << 5 |
                  static_cast<uint32_t>(f.position) << 7 | static_cast<uint32_t>(f.weights) << 9 | 2u << 11;
  if (weights) type |= (weights - 1) << 14;
  type |= static_cast<uint32_t>(morphCount - 1) << 18;
  // the house's one placement rule (docs/VERTEX-LAYOUT.md)
  GeVertexLayout ge;
  if (!GeVertexLayoutOf(type, &ge)) return Fail(error, "a vertex format the graphics engine cannot draw");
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

bool WriteModel(const ModelDesc& model, std::vector<uint8_t>* out, std::string* error) {
  // ---- check the description ----
  std::map<std::string, int> nodeIndex, meshSorted, materialSorted;
  if (model.nodes.empty()) return Fail(error, "a model needs at least one node");
  if (model.nodes.size() > 0x7FFF) return Fail(error, "too many nodes");
  for (size_t i = 0; i < model.nodes.size(); ++i) {
    const NodeDesc& n = model.nodes[i];
    if (n.name.empty()) return Fail(error, "a node without a name");
    if (!nodeIndex.emplace(n.name, static_cast<int>(i)).second) return Fail(error, "node '" + n.name + "' given twice");
    if (n.parent >= static_cast<int>(i)) return Fail(error, "node '" + n.name + "' comes before its parent");
  }
  for (const MaterialDesc& m : model.materials) {
    if (m.name.empty()) return Fail(error, "a material without a name");
    if (!materialSorted.emplace(m.name, 0).second) return Fail(error, "material '" + m.name + "' given twice");
    if (m.texture.size() > 15) return Fail(error, "texture name '" + m.texture + "' is longer than 15 characters");
  }
  for (const MeshDesc& m : model.meshes) {
    if (m.name.empty()) return Fail(error, "a mesh without a name");
    if (!meshSorted.emplace(m.name, 0).second) return Fail(error, "mesh '" + m.name + "' given twice");
    if (!nodeIndex.count(m.node)) return Fail(error, "mesh '" + m.name + "' names an unknown node '" + m.node + "'");
    if (m.vertices.empty() || m.triangles.empty()) return Fail(error, "mesh '" + m.name + "' has no triangles");
    if (m.vertices.size() > 65535) return Fail(error, "mesh '" + m.name + "' has more than 65535 vertices");
    for (const Triangle& t : m.triangles) {
      for (int v : t.v)
        if (v < 0 || v >= static_cast<int>(m.vertices.size()))
          return Fail(error, "mesh '" + m.name + "': triangle index out of range");
      if (t.material < 0 || t.material >= static_cast<int>(model.materials.size()))
        return Fail(error, "mesh '" + m.name + "': triangle with an unknown material");
    }
    for (const std::string& b : m.bones)
      if (!nodeIndex.count(b)) return Fail(error, "mesh '" + m.name + "' names an unknown bone '" + b + "'");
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
  }
  int i = 0;
  for (auto& [name, index] : materialSorted) index = i++;
  i = 0;
  for (auto& [name, index] : meshSorted) index = i++;

  // bind-pose model-space matrices of the nodes
  std::vector<Mat4> locals, worlds;
  for (const NodeDesc& n : model.nodes) {
    locals.push_back(n.local);
    worlds.push_back(n.parent < 0 ? n.local : Mul(n.local, worlds[n.parent]));
  }

  Tree tree;
  Box modelBox;
  uint32_t bindWords = 0;
  std::map<std::string, Chunk> meshChunks;
  std::vector<std::vector<Chunk>> nodeRefs(model.nodes.size());

  for (const MeshDesc& m : model.meshes) {
    int weightCount = static_cast<int>(m.bones.size());
    int morphCount = static_cast<int>(m.morphs.size()) + 1;
    VertexLayout layout;
    std::string why;
    if (!LayoutVertex(m.format, weightCount, morphCount, &layout, &why)) return Fail(error, "mesh '" + m.name + "': " + why);
    bool skinned = weightCount > 0;
    const Mat4& nodeWorld = worlds[nodeIndex[m.node]];

    // vertex data: each vertex as morphCount consecutive copies (base, then each target)
    std::vector<uint8_t> vbytes(m.vertices.size() * layout.stride * morphCount, 0);
    for (size_t v = 0; v < m.vertices.size(); ++v)
      for (int k = 0; k < morphCount; ++k) {
        const Vec3& p = k == 0 ? m.vertices[v].position : m.morphs[k - 1].positions[v];
        EncodeVertex(m.format, layout, m.vertices[v], p, weightCount, vbytes.data() + (v * morphCount + k) * layout.stride);
      }
    int vblob = tree.AddBlob(std::move(vbytes), 16);
    for (const Vertex& v : m.vertices) modelBox.Add(skinned ? v.position : Transform(v.position, nodeWorld));

    // one primitive group per material used, in material order
    std::map<int, std::vector<Triangle>> byMaterial;
    for (const Triangle& t : m.triangles) byMaterial[materialSorted[model.materials[t.material].name]].push_back(t);
    std::vector<Chunk> primGroups;
    Box meshBox;
    for (auto& [matIndex, tris] : byMaterial) {
      Box groupBox;
      std::vector<Chunk> strips;
      const size_t perStrip = 21845;  // vertex count of one draw fits 16 bits
      for (size_t first = 0; first < tris.size(); first += perStrip) {
        size_t n = std::min(perStrip, tris.size() - first);
        std::vector<uint16_t> idx;
        for (size_t t = first; t < first + n; ++t)
          for (int v : tris[t].v) {
            idx.push_back(static_cast<uint16_t>(v));
            groupBox.Add(m.vertices[v].position);
          }
        Chunk strip;
        strip.type = kTypeStrip;
        strip.Data(40);
        strip.Put<uint32_t>(0, layout.vertexType);
        strip.Put<uint32_t>(4, static_cast<uint32_t>(idx.size()));
        strip.refs.push_back({8, tree.AddArray(idx, 16)});
        strip.Put<uint32_t>(12, 1);
        strip.refs.push_back({16, vblob});
        strip.Put<uint32_t>(20, 1);
        strip.data[37] = 3;  // triangles
        strips.push_back(std::move(strip));
      }
      bindWords += 2 + 5 * static_cast<uint32_t>(strips.size()) + 1;
      for (int k = 0; k < 3; ++k) meshBox.Add(k == 0 ? groupBox.lo : groupBox.hi);
      Chunk set;
      set.type = 79;
      set.children.push_back(List(std::move(strips)));
      Chunk prim;
      prim.type = 85;
      prim.Data(4);
      prim.refs.push_back({0, tree.AddBlob(std::vector<uint8_t>(4, 0), 4)});
      prim.children.push_back(List({std::move(set)}));
      prim.children.push_back(BoxChunk(groupBox));
      Chunk group;
      group.type = 77;
      group.Data(16);
      group.refs.push_back({8, tree.AddBlob(std::vector<uint8_t>(1, 0), 4)});  // pass map: layer 0 draws set 0
      group.Put<int16_t>(12, static_cast<int16_t>(matIndex));
      group.children.push_back(List());
      group.children.push_back(List({std::move(prim)}));
      group.children.push_back(BoxChunk(groupBox));
      primGroups.push_back(std::move(group));
    }

    uint8_t flags = m.morphs.empty() ? 0 : 2;
    Chunk mesh;
    mesh.type = 45;
    mesh.name = m.name;
    mesh.named = true;
    mesh.Data(8);
    if (skinned) {
      // per bone: offset matrix (model space to bone space) and a box of its vertices in bone space
      std::vector<Mat4> mats;
      std::vector<Box> boxes(weightCount);
      for (int b = 0; b < weightCount; ++b) mats.push_back(InverseAffine(worlds[nodeIndex[m.bones[b]]]));
      for (const Vertex& v : m.vertices)
        for (auto [bone, w] : v.weights)
          if (w > 0) boxes[bone].Add(Transform(v.position, mats[bone]));
      for (int b = 0; b < weightCount; ++b) mats.push_back(boxes[b].Matrix());
      Chunk part;
      part.type = kTypeSkinnedPart;
      part.Data(8);
      part.refs.push_back({0, tree.AddBlob(MatrixBytes(mats), 16)});
      part.Put<uint16_t>(4, static_cast<uint16_t>(weightCount));
      std::vector<uint16_t> boneList;
      for (int b = 0; b < weightCount; ++b) boneList.push_back(static_cast<uint16_t>(b));
      Chunk group;
      group.type = kTypeSkinnedGroup;
      group.Data(8);
      group.refs.push_back({0, tree.AddArray(boneList, 4)});
      group.data[4] = static_cast<uint8_t>(weightCount);
      group.data[5] = static_cast<uint8_t>(flags | (weightCount == 1 ? 8 : 0));
      group.children.push_back(List(std::move(primGroups)));
      part.children.push_back(List({std::move(group)}));
      mesh.children.push_back(std::move(part));
      mesh.children.push_back(Chunk());
    } else {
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
      mesh.children.push_back(Chunk());
      mesh.children.push_back(std::move(set));
    }
    meshChunks.emplace(m.name, std::move(mesh));

    Chunk ref;
    ref.type = 89;
    ref.name = m.name;
    ref.named = true;
    ref.Data(12);
    if (skinned) {
      std::vector<uint16_t> boneNodes;
      for (const std::string& b : m.bones) boneNodes.push_back(static_cast<uint16_t>(nodeIndex[b]));
      ref.refs.push_back({0, tree.AddArray(boneNodes, 4)});
    }
    ref.Put<int16_t>(4, static_cast<int16_t>(meshSorted[m.name]));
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
    ref.children.push_back(List(std::move(targets)));
    nodeRefs[nodeIndex[m.node]].push_back(std::move(ref));
  }

  // materials
  std::vector<Chunk> materials;
  std::vector<std::string> textures;
  for (const MaterialDesc& m : model.materials) {
    Chunk layer;
    layer.type = 38;
    layer.Data(64);
    layer.Put<float>(12, m.shininess);
    layer.Put<float>(16, m.alphaRef);
    if (!m.texture.empty()) {
      layer.refs.push_back({24, tree.AddString(m.texture)});
      if (std::find(textures.begin(), textures.end(), m.texture) == textures.end()) textures.push_back(m.texture);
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
        Vec4 v = k == 0 ? m.colour : Vec4{m.emissive ? 1.0f : 0.0f, 0, 0, 0};
        std::memcpy(channel.data.data(), v.data(), 16);
        block.children.push_back(std::move(channel));
      }
      layer.children.push_back(std::move(block));
    } else {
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
    mat.Put<uint16_t>(8, static_cast<uint16_t>(materialSorted[m.name]));
    mat.data[10] = m.sortKind;
    mat.children.push_back(List({std::move(layer)}));
    materials.push_back(std::move(mat));
  }

  // hierarchy nodes
  std::vector<Chunk> nodes;
  for (size_t n = 0; n < model.nodes.size(); ++n) {
    Chunk node;
    node.type = 42;
    node.Data(4);
    node.Put<int16_t>(0, static_cast<int16_t>(model.nodes[n].parent < 0 ? -1 : model.nodes[n].parent));
    node.children.push_back(Chunk());
    node.children.push_back(NamedList(std::move(nodeRefs[n])));
    nodes.push_back(std::move(node));
  }

  // root
  Chunk root;
  root.type = 82;
  root.Data(48);
  Vec3 centre{0, 0, 0};
  float radius = 0;
  if (!modelBox.Empty()) {
    for (int k = 0; k < 3; ++k) centre[k] = (modelBox.lo[k] + modelBox.hi[k]) / 2;
    for (const MeshDesc& m : model.meshes)
      for (const Vertex& v : m.vertices) {
        Vec3 p = m.bones.empty() ? Transform(v.position, worlds[nodeIndex[m.node]]) : v.position;
        float d = std::sqrt((p[0] - centre[0]) * (p[0] - centre[0]) + (p[1] - centre[1]) * (p[1] - centre[1]) +
                            (p[2] - centre[2]) * (p[2] - centre[2]));
        radius = std::max(radius, d);
      }
  }
  root.Put<float>(0, centre[0]);
  root.Put<float>(4, centre[1]);
  root.Put<float>(8, centre[2]);
  root.Put<float>(12, radius);
  root.refs.push_back({16, tree.AddBlob(MatrixBytes(locals), 16)});
  root.refs.push_back({20, tree.AddBlob(MatrixBytes(worlds), 16)});
  std::vector<int> texNames, nodeNames;
  for (const std::string& t : textures) texNames.push_back(tree.AddString(t));
  std::vector<uint16_t> nodeIdx;
  for (size_t n = 0; n < model.nodes.size(); ++n) {
    nodeNames.push_back(tree.AddString(model.nodes[n].name));
    nodeIdx.push_back(static_cast<uint16_t>(n));
  }
  root.arrays.push_back({24, texNames});
  root.refs.push_back({28, tree.AddArray(nodeIdx, 4)});
  root.arrays.push_back({32, nodeNames});
  root.Put<uint32_t>(36, model.rootValue);
  root.Put<uint16_t>(44, static_cast<uint16_t>(textures.size()));
  root.Put<uint16_t>(46, static_cast<uint16_t>(nodeNames.size()));

  std::vector<Chunk> meshes;
  for (auto& [name, chunk] : meshChunks) meshes.push_back(std::move(chunk));
  Chunk binding;
  binding.type = kTypeBindingTable;
  binding.Data(8);
  binding.refs.push_back({0, tree.AddBlob(std::vector<uint8_t>(bindWords * 4, 0), 16)});
  binding.Put<uint32_t>(4, bindWords);

  root.children.push_back(NamedList(std::move(materials)));
  root.children.push_back(Chunk());
  root.children.push_back(NamedList(std::move(meshes)));
  root.children.push_back(List(std::move(nodes)));
  root.children.push_back(BoxChunk(modelBox));
  root.children.push_back(Chunk());
  root.children.push_back(Chunk());
  root.children.push_back(std::move(binding));

  ByteWriter w;
  uint32_t header = w.Alloc(16, 16);
  w.Bytes(header, "K5W_BIN", 8);
  w.U32(8, 0x00100001u);
  w.U32(12, 0);
  tree.Write(root, &w);
  w.Alloc(0, 16);
  *out = std::move(w.data());
  out->resize((out->size() + 15) / 16 * 16, 0);
  return true;
}

}  // namespace k5wtool
