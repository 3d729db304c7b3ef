// The collision writer: parts of triangle meshes become a "K5W_K5C" file; each mesh gets a box tree
// built by splitting its triangles at the median of the longest axis, with every box quantised to
// bytes against its parent's (already quantised) box and widened so that it still holds its triangles.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "tools/k5wwriter/ByteWriter.h"
#include "tools/k5wwriter/K5WWriter.h"

namespace k5wtool {
namespace {

// Yields false so that a check can report and return in one statement; a null error just drops the
// text.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// Starts inside out, so the first point added sets both corners; with no point added, lo stays
// above hi.
struct Bounds {
  Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  void Add(const Vec3& p) {
    for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
  }
};

// Centre and half extent along each axis.
struct QBox {
  Vec3 c, h;
};

// Builds the box tree of one mesh. Only the index list is reordered, never the mesh; nodes are
// addressed by offset because every Alloc may move the writer's bytes.
struct Builder {
  const CollisionMeshDesc* mesh;
  int leafSize;
  ByteWriter* w;

  Bounds Of(const std::vector<int>& tris, size_t from, size_t to) const {
    Bounds b;
    for (size_t i = from; i < to; ++i)
      for (int v : mesh->triangles[tris[i]]) b.Add(mesh->vertices[v]);
    return b;
  }

  // Quantises b against the parent box and writes the node's bytes; returns the box the queries derive.
  QBox Quantise(const Bounds& b, const QBox& parent, uint32_t node) {
    // Per axis, the centre becomes a signed and the half extent an unsigned count of 1/127 of the
    // parent's half extent. With parent centre 0 and half extent 10, the span 2 to 6 has centre 4,
    // stored as 51 (4.016); the far side needs 2.016, which is 25.6 steps, rounded up to 26 and
    // stored as 27 (2.126). The box read back is 1.89 to 6.14.
    QBox q;
    for (int i = 0; i < 3; ++i) {
      float ph = parent.h[i];
      int8_t co = 0;
      uint8_t ex = 0;
      // A parent without extent leaves both bytes 0 and avoids the division.
      if (ph > 0) {
        float c = (b.lo[i] + b.hi[i]) / 2;
        long cv = std::clamp(std::lround((c - parent.c[i]) / ph * 127.0f), -127L, 127L);
        co = static_cast<int8_t>(cv);
        float qc = parent.c[i] + ph * (static_cast<float>(cv) * (1.0f / 127.0f));
        // Measured from the rounded centre, not the true one, so the rounding error of the centre
        // is covered too.
        float need = std::max(qc - b.lo[i], b.hi[i] - qc);
        long ev = std::clamp(static_cast<long>(std::ceil(need / ph * 127.0f * 1.0001f)) + 1, 0L, 255L);
        ex = static_cast<uint8_t>(ev);
      }
      w->U8(node + 2 + i, static_cast<uint8_t>(co));
      w->U8(node + 5 + i, ex);
      // Worked out from the stored bytes, so the children are quantised against the box a reader
      // arrives at and rounding does not build up down the tree.
      q.c[i] = parent.c[i] + ph * (static_cast<float>(co) * (1.0f / 127.0f));
      q.h[i] = ph * (static_cast<float>(ex) * (1.0f / 127.0f));
    }
    return q;
  }

  // Fills the 12-byte node already allocated at `node` for tris[from, to): count word, six box
  // bytes, then the offset of the triangles or children. The range must not be empty.
  void Build(std::vector<int>& tris, size_t from, size_t to, uint32_t node, const QBox& parent) {
    QBox box = Quantise(Of(tris, from, to), parent, node);
    size_t n = to - from;
    if (n <= static_cast<size_t>(leafSize)) {
      // Eight bytes a triangle: three 16-bit vertex numbers and two bytes left zero.
      uint32_t at = w->Alloc(8 * n, 4);
      for (size_t i = 0; i < n; ++i) {
        const auto& t = mesh->triangles[tris[from + i]];
        for (int k = 0; k < 3; ++k) w->U16(at + 8 * static_cast<uint32_t>(i) + 2 * k, static_cast<uint16_t>(t[k]));
      }
      // The top bit marks a leaf and the rest is the count, so 8 triangles give 0x8008; the leaf
      // size limit of 32767 keeps the count out of that bit.
      w->U16(node, static_cast<uint16_t>(0x8000u | n));
      w->U32(node + 8, at);
      return;
    }
    Bounds centres;
    auto centre = [&](int t) {
      Vec3 c{0, 0, 0};
      for (int v : mesh->triangles[t])
        for (int i = 0; i < 3; ++i) c[i] += mesh->vertices[v][i] / 3;
      return c;
    };
    for (size_t i = from; i < to; ++i) centres.Add(centre(tris[i]));
    int axis = 0;
    // The strict comparison keeps the earlier axis on a tie.
    for (int i = 1; i < 3; ++i)
      if (centres.hi[i] - centres.lo[i] > centres.hi[axis] - centres.lo[axis]) axis = i;
    size_t mid = from + n / 2;
    // Only the partition around mid matters, so no full sort is needed. Splitting by count ends
    // the recursion even when the centres coincide: 9 triangles become 4 and 5.
    std::nth_element(tris.begin() + from, tris.begin() + mid, tris.begin() + to,
                     [&](int a, int b) { return centre(a)[axis] < centre(b)[axis]; });
    // Both children are allocated together before either is built, so one offset finds the pair,
    // the second 12 bytes after the first.
    uint32_t kids = w->Alloc(24, 4);
    w->U16(node, 2);
    w->U32(node + 8, kids);
    Build(tris, from, mid, kids, box);
    Build(tris, mid, to, kids + 12, box);
  }
};

}  // namespace

// Checks the whole description before writing, so a failure leaves *out alone. Offsets count from
// the start of the file, and 0xFFFFFFFF stands for an empty table.
bool WriteCollision(const CollisionDesc& coll, std::vector<uint8_t>* out, std::string* error) {
  if (coll.parts.size() > 65535 || coll.groups.size() > 65535) return Fail(error, "too many parts or groups");
  if (coll.leafSize < 1 || coll.leafSize > 0x7FFF) return Fail(error, "leaf size must be 1 to 32767");
  for (const CollisionPartDesc& p : coll.parts) {
    if (p.meshes.size() > 65535) return Fail(error, "part '" + p.name + "' has too many meshes");
    for (const CollisionMeshDesc& m : p.meshes) {
      if (m.vertices.size() > 65536) return Fail(error, "part '" + p.name + "': a mesh has more than 65536 vertices");
      if (m.group < -1 || m.group >= static_cast<int>(coll.groups.size()))
        return Fail(error, "part '" + p.name + "': a mesh names an unknown group");
      for (const auto& t : m.triangles)
        for (int v : t)
          if (v < 0 || v >= static_cast<int>(m.vertices.size()))
            return Fail(error, "part '" + p.name + "': triangle index out of range");
      // A NaN would also break the ordering nth_element relies on.
      for (const Vec3& v : m.vertices)
        for (float f : v)
          if (!std::isfinite(f)) return Fail(error, "part '" + p.name + "': a vertex is not a finite number");
    }
  }

  ByteWriter w;
  uint32_t h = w.Alloc(32, 16);
  w.Bytes(h, "K5W_K5C", 8);
  w.U8(16, 1);
  w.U8(18, coll.twoSided ? 1 : 0);
  w.U16(20, static_cast<uint16_t>(coll.parts.size()));
  w.U16(22, static_cast<uint16_t>(coll.groups.size()));
  uint32_t parts = w.Alloc(12 * coll.parts.size(), 16);
  w.U32(24, coll.parts.empty() ? 0xFFFFFFFFu : parts);
  for (size_t p = 0; p < coll.parts.size(); ++p) {
    const CollisionPartDesc& part = coll.parts[p];
    uint32_t e = parts + 12 * static_cast<uint32_t>(p);
    w.U32(e, w.String(part.name));
    w.U16(e + 4, static_cast<uint16_t>(part.meshes.size()));
    w.U16(e + 6, part.active ? 1 : 0);
    uint32_t meshes = w.Alloc(48 * part.meshes.size(), 16);
    w.U32(e + 8, part.meshes.empty() ? 0xFFFFFFFFu : meshes);
    for (size_t m = 0; m < part.meshes.size(); ++m) {
      const CollisionMeshDesc& mesh = part.meshes[m];
      uint32_t at = meshes + 48 * static_cast<uint32_t>(m);
      Bounds b;
      for (const Vec3& v : mesh.vertices) b.Add(v);
      QBox box{};
      if (!mesh.vertices.empty())
        for (int i = 0; i < 3; ++i) {
          // The padding gives a flat mesh some thickness, so Quantise has a parent extent to
          // divide by: a floor at y = 5 gets 0.001 + 0.00001 * 10 = 0.0011.
          float pad = 1e-3f + 1e-5f * (std::fabs(b.lo[i]) + std::fabs(b.hi[i]));
          box.c[i] = (b.lo[i] + b.hi[i]) / 2;
          box.h[i] = (b.hi[i] - b.lo[i]) / 2 + pad;
        }
      for (int i = 0; i < 3; ++i) {
        w.F32(at + 4 * i, box.c[i]);
        w.F32(at + 16 + 4 * i, box.h[i]);
      }
      w.U32(at + 32, static_cast<uint32_t>(mesh.group));
      w.U32(at + 36, 0xFFFFFFFFu);
      uint32_t verts = w.Alloc(16 * mesh.vertices.size(), 16);
      for (size_t v = 0; v < mesh.vertices.size(); ++v) {
        for (int i = 0; i < 3; ++i) w.F32(verts + 16 * static_cast<uint32_t>(v) + 4 * i, mesh.vertices[v][i]);
        w.F32(verts + 16 * static_cast<uint32_t>(v) + 12, 1.0f);
      }
      w.U32(at + 44, mesh.vertices.empty() ? 0xFFFFFFFFu : verts);
      if (mesh.triangles.empty()) {
        w.U32(at + 40, 0xFFFFFFFFu);
        continue;
      }
      uint32_t root = w.Alloc(12, 4);
      w.U32(at + 40, root);
      std::vector<int> tris(mesh.triangles.size());
      std::iota(tris.begin(), tris.end(), 0);
      Builder builder{&mesh, coll.leafSize, &w};
      // The root node is itself quantised, against the padded box in the mesh record.
      QBox parent = box;
      builder.Build(tris, 0, tris.size(), root, parent);
    }
  }
  uint32_t names = w.Alloc(4 * coll.groups.size(), 4);
  w.U32(28, coll.groups.empty() ? 0xFFFFFFFFu : names);
  for (size_t g = 0; g < coll.groups.size(); ++g) w.U32(names + 4 * static_cast<uint32_t>(g), w.String(coll.groups[g]));
  // Allocates nothing but pads the file to a multiple of 16 bytes.
  w.Alloc(0, 16);
  *out = std::move(w.data());
  return true;
}

}  // namespace k5wtool
