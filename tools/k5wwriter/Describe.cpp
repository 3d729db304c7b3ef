// Text descriptions of models, motions and collision maps, and the Wavefront OBJ reader.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "tools/common/ToolFiles.h"
#include "tools/k5wwriter/K5WWriter.h"

namespace k5wtool {
namespace {

bool Fail(std::string* error, int line, const std::string& text) {
  if (error) *error = (line > 0 ? "line " + std::to_string(line) + ": " : std::string()) + text;
  return false;
}

// Words of one line, with '#' comments removed.
std::vector<std::string> Words(const std::string& line) {
  // Without a '#', find gives npos and substr keeps the whole line. A '#' inside a word cuts there
  // too, so names cannot hold one.
  std::string s = line.substr(0, line.find('#'));
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  return w;
}

// The whole word must be a number: "1.5x" fails, and so do infinities, NaN and values too large
// for a float. *out is written even on failure.
bool Number(const std::string& s, float* out) {
  char* end = nullptr;
  *out = std::strtof(s.c_str(), &end);
  return !s.empty() && end && *end == 0 && std::isfinite(*out);
}

// Base 0 lets the prefix choose the base: "16", "0x10" and "020" all give 16. As with Number, the
// whole word must be used up and *out changes even on failure.
bool Integer(const std::string& s, long* out) {
  char* end = nullptr;
  *out = std::strtol(s.c_str(), &end, 0);
  return !s.empty() && end && *end == 0;
}

// Reads n numbers from w starting at i.
bool Numbers(const std::vector<std::string>& w, size_t i, size_t n, float* out) {
  // Checked first, so a short line fails without reading past its words. When a later word is bad,
  // the numbers before it are already in out.
  if (i + n > w.size()) return false;
  for (size_t k = 0; k < n; ++k)
    if (!Number(w[i + k], &out[k])) return false;
  return true;
}

// File names in a description are relative to `dir`; a name starting with '/' is used as it is.
std::string Join(const std::string& dir, const std::string& file) {
  if (file.empty() || file[0] == '/' || dir.empty()) return file;
  return dir + "/" + file;
}

// An unknown word leaves *out alone. Fmt::None has no word here; only MeshBones sets it.
bool FormatWord(const std::string& s, Fmt* out) {
  if (s == "s8")
    *out = Fmt::S8;
  else if (s == "s16")
    *out = Fmt::S16;
  else if (s == "float")
    *out = Fmt::Float;
  else
    return false;
  return true;
}

// The twelve outward triangles of a box (counter-clockwise seen from outside), with normals.
void BoxFaces(const Vec3& lo, const Vec3& hi, std::vector<Vertex>* verts, std::vector<std::array<int, 3>>* tris) {
  // Each 0 or 1 picks the lo or hi coordinate of that axis, and the rows stand in the same order
  // as kNormals. The winding is outward only while lo lies below hi on each axis, so callers pass
  // the corners in that order.
  static const int kFaces[6][4][3] = {
      {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}, {{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {0, 0, 0}},
      {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}}};
  static const float kNormals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int f = 0; f < 6; ++f) {
    // Each face has four vertices of its own, since the normals differ between faces meeting at a
    // corner: a box adds 24 vertices and 12 triangles.
    int base = static_cast<int>(verts->size());
    for (int c = 0; c < 4; ++c) {
      Vertex v;
      for (int i = 0; i < 3; ++i) {
        v.position[i] = kFaces[f][c][i] ? hi[i] : lo[i];
        v.normal[i] = kNormals[f][i];
      }
      // Corners 0 to 3 get (0,0), (1,0), (1,1) and (0,1), so a texture covers each face once.
      v.uv = {static_cast<float>(c == 1 || c == 2), static_cast<float>(c >= 2)};
      verts->push_back(v);
    }
    // The quad is split along the diagonal from corner 0 to corner 2, both halves keeping its
    // winding.
    tris->push_back({base, base + 1, base + 2});
    tris->push_back({base, base + 2, base + 3});
  }
}

}  // namespace

// Angles are in radians. The result is row-major with the translation in elements 12 to 14, so a
// point is multiplied from the left.
Mat4 Compose(const Vec3& t, const Vec3& e, const Vec3& s) {
  // scale, then rotations about x, y and z, then the translation (row vectors)
  float cx = std::cos(e[0]), sx = std::sin(e[0]), cy = std::cos(e[1]), sy = std::sin(e[1]), cz = std::cos(e[2]),
        sz = std::sin(e[2]);
  float rx[9] = {1, 0, 0, 0, cx, sx, 0, -sx, cx};
  float ry[9] = {cy, 0, -sy, 0, 1, 0, sy, 0, cy};
  float rz[9] = {cz, sz, 0, -sz, cz, 0, 0, 0, 1};
  // r is written while a and b are still being read, so it must be a different array from both.
  auto mul = [](const float* a, const float* b, float* r) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
  };
  float xy[9], xyz[9];
  // With row vectors the leftmost matrix acts first, hence x, y, z from left to right.
  mul(rx, ry, xy);
  mul(xy, rz, xyz);
  Mat4 m{};
  // Scaling comes first, so it multiplies whole rows: row i is where axis i ends up. A quarter
  // turn about z with a scale of 2 on x gives row 0 = (0, 2, 0), the x axis turned to +y and
  // doubled.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i * 4 + j] = xyz[i * 3 + j] * s[i];
  m[12] = t[0], m[13] = t[1], m[14] = t[2], m[15] = 1;
  return m;
}

// The same rotation order as Compose, x then y then z, as a quaternion stored x, y, z, w. A
// quarter turn about x gives (0.7071, 0, 0, 0.7071).
Vec4 QuatFromEuler(const Vec3& e) {
  float cx = std::cos(e[0] / 2), sx = std::sin(e[0] / 2), cy = std::cos(e[1] / 2), sy = std::sin(e[1] / 2),
        cz = std::cos(e[2] / 2), sz = std::sin(e[2] / 2);
  return {sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz,
          cx * cy * cz + sx * sy * sz};
}

bool ReadFile(const std::string& path, std::string* out, std::string* error) {
  std::string why;
  if (!ToolReadFile(path, out, &why)) return Fail(error, 0, why);
  return true;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  // Opening truncates, so a file already there loses its content even if the write then fails.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return Fail(error, 0, "cannot write " + path);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) return Fail(error, 0, "cannot write " + path);
  return true;
}

// Turns OBJ text into triangles over vertices that each carry position, texture coordinate and
// normal together, where OBJ numbers the three separately. Keywords other than v, vn, vt and f are
// skipped, as are extra numbers after those needed. The results are appended, and may be partly
// filled when it fails.
bool ReadObj(const std::string& text, std::vector<Vertex>* vertices, std::vector<std::array<int, 3>>* triangles,
             std::string* error) {
  std::vector<Vec3> pos, nrm;
  std::vector<std::array<float, 2>> uv;
  // Corner text, such as "3/1/2", to the vertex made for it; a corner spelled the same way again
  // reuses that vertex.
  std::map<std::string, int> made;
  std::istringstream in(text);
  int lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    std::vector<std::string> w = Words(line);
    if (w.empty()) continue;
    float f[3];
    if (w[0] == "v" || w[0] == "vn") {
      if (!Numbers(w, 1, 3, f)) return Fail(error, lineNo, "OBJ: bad vertex");
      (w[0] == "v" ? pos : nrm).push_back({f[0], f[1], f[2]});
    } else if (w[0] == "vt") {
      if (!Numbers(w, 1, 2, f)) return Fail(error, lineNo, "OBJ: bad texture coordinate");
      uv.push_back({f[0], f[1]});
    } else if (w[0] == "f") {
      if (w.size() < 4) return Fail(error, lineNo, "OBJ: a face needs three corners");
      std::vector<int> corners;
      for (size_t i = 1; i < w.size(); ++i) {
        auto it = made.find(w[i]);
        if (it == made.end()) {
          // 0 marks a part not given: "7//3" leaves the middle one at 0, a position and a normal
          // without a texture coordinate.
          long idx[3] = {0, 0, 0};
          std::istringstream c(w[i]);
          std::string part;
          for (int k = 0; k < 3 && std::getline(c, part, '/'); ++k)
            if (!part.empty() && !Integer(part, &idx[k])) return Fail(error, lineNo, "OBJ: bad face corner");
          // OBJ counts from 1, and negative numbers count back from the entries read so far: with
          // 8 positions, 8 and -1 both give 7.
          auto pick = [](long i, size_t n) { return i < 0 ? static_cast<long>(n) + i : i - 1; };
          // -1 stands for an absent texture coordinate or normal. A position is required, and its
          // missing or zero number also comes out as -1, which the range check below refuses.
          long p = pick(idx[0], pos.size()), t = idx[1] ? pick(idx[1], uv.size()) : -1,
               n = idx[2] ? pick(idx[2], nrm.size()) : -1;
          if (p < 0 || p >= static_cast<long>(pos.size()) || t >= static_cast<long>(uv.size()) ||
              n >= static_cast<long>(nrm.size()) || (idx[1] && t < 0) || (idx[2] && n < 0))
            return Fail(error, lineNo, "OBJ: face corner out of range");
          Vertex v;
          v.position = pos[p];
          // Without a texture coordinate or normal the vertex keeps the defaults of Vertex.
          if (t >= 0) v.uv = uv[t];
          if (n >= 0) v.normal = nrm[n];
          it = made.emplace(w[i], static_cast<int>(vertices->size())).first;
          vertices->push_back(v);
        }
        corners.push_back(it->second);
      }
      // Splits a polygon into a fan around its first corner: a b c d gives a b c and a c d. That
      // covers the polygon properly when it is convex.
      for (size_t i = 2; i < corners.size(); ++i) triangles->push_back({corners[0], corners[i - 1], corners[i]});
    }
  }
  return true;
}

namespace {

// A keyword of a description and its handler; `inMesh` keywords need a mesh to add to.
template <typename Parse>
struct Keyword {
  // One table row. The handler gets the whole line, its own keyword in w[0], and returns false
  // only after the error has been reported.
  const char* name;
  bool inMesh;
  bool (*parse)(Parse* p, const std::vector<std::string>& w);
};

// Hands each line of a description to the handler of its first word.
template <typename Parse, size_t N>
bool ParseLines(const std::string& text, Parse* p, const Keyword<Parse> (&keywords)[N]) {
  // Serves both ModelParse and CollisionParse; a parse state needs lineNo, mesh and Fail. It stops
  // at the first line that fails.
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Counted before blank and comment lines are skipped, so messages give the line as an editor
    // numbers it, from 1.
    ++p->lineNo;
    std::vector<std::string> w = Words(line);
    if (w.empty()) continue;
    const Keyword<Parse>* keyword = nullptr;
    for (const Keyword<Parse>& k : keywords)
      if (w[0] == k.name) keyword = &k;
    if (keyword == nullptr) return p->Fail("unknown word '" + w[0] + "'");
    // This check is what lets the inMesh handlers use p->mesh without testing it.
    if (keyword->inMesh && !p->mesh) return p->Fail("'" + w[0] + "' outside a mesh");
    if (!keyword->parse(p, w)) return false;
  }
  return true;
}

// What the lines of a model description build up.
struct ModelParse {
  ModelDesc m;
  // Names to indices into m.nodes and m.materials.
  std::map<std::string, int> nodes, materials;
  // Points into m.meshes, whose elements move when it grows, so ModelMesh sets it anew after each
  // push_back.
  MeshDesc* mesh = nullptr;
  std::vector<Vec3> morphOffsets;  // per morph target of the current mesh
  // The material that faces and shapes take; -1 until a `use` line of the current mesh.
  int material = -1;
  std::string dir;
  int lineNo = 0;
  std::string* error = nullptr;

  bool Fail(const std::string& text) const { return k5wtool::Fail(error, lineNo, text); }
  // The current mesh's morph targets get their positions: each vertex moved by the target's offset.
  void FinishMesh() {
    // Runs when the next mesh starts or the text ends, because only then are all the vertices
    // known; a morph line may therefore stand before the vertices. The result is full positions,
    // not offsets: vertex (1, 2, 3) with offset (0, 0.5, 0) gives (1, 2.5, 3).
    if (!mesh) return;
    for (size_t t = 0; t < mesh->morphs.size(); ++t)
      for (const Vertex& v : mesh->vertices)
        mesh->morphs[t].positions.push_back({v.position[0] + morphOffsets[t][0], v.position[1] + morphOffsets[t][1],
                                             v.position[2] + morphOffsets[t][2]});
    // The list runs parallel to mesh->morphs, so the next mesh has to start with it empty.
    morphOffsets.clear();
  }
};

bool ModelRoot(ModelParse* p, const std::vector<std::string>& w) {
  long v;
  if (w.size() != 2 || !Integer(w[1], &v)) return p->Fail("root takes one number");
  // A negative number wraps, so -1 becomes 0xFFFFFFFF.
  p->m.rootValue = static_cast<uint32_t>(v);
  return true;
}

bool ModelNode(ModelParse* p, const std::vector<std::string>& w) {
  if (w.size() < 3) return p->Fail("node NAME PARENT|- [t x y z] [r x y z] [s x y z]");
  NodeDesc n;
  n.name = w[1];
  if (w[2] != "-") {
    // Only nodes of earlier lines are found, so a parent always comes before its children in
    // m.nodes.
    auto it = p->nodes.find(w[2]);
    if (it == p->nodes.end()) return p->Fail("unknown parent node '" + w[2] + "'");
    n.parent = it->second;
  }
  Vec3 t{0, 0, 0}, r{0, 0, 0}, s{1, 1, 1};
  // Each part is a letter and three numbers, four words in all. Parts left out keep the identity,
  // their order does not matter, and a repeated one replaces the former.
  for (size_t i = 3; i < w.size(); i += 4) {
    Vec3* dst = w[i] == "t" ? &t : w[i] == "r" ? &r : w[i] == "s" ? &s : nullptr;
    if (!dst || !Numbers(w, i + 1, 3, dst->data())) return p->Fail("bad node transform");
  }
  n.local = Compose(t, r, s);
  // The index is the place the push_back below fills, so the two must stay paired. A failed
  // emplace means the name is taken.
  if (!p->nodes.emplace(n.name, static_cast<int>(p->m.nodes.size())).second)
    return p->Fail("node '" + n.name + "' given twice");
  p->m.nodes.push_back(n);
  return true;
}

// One option of a material line at w[*i] (with its values, *i moves past them); false when it is not one.
bool MaterialOption(const std::vector<std::string>& w, size_t* i, MaterialDesc* mat) {
  const std::string& o = w[*i];
  float f[4];
  long v = 0;
  // Takes the word after the option as a whole number from lo to hi into v. Only on success does
  // *i move onto that word; the caller's loop then steps past it, so "cull 1" at words 2 and 3
  // continues at word 4.
  auto intArg = [&](long lo, long hi) {
    return *i + 1 < w.size() && Integer(w[*i + 1], &v) && v >= lo && v <= hi && (++*i, true);
  };
  if (o == "texture" && *i + 1 < w.size())
    mat->texture = w[++*i];
  else if (o == "priority" && *i + 1 < w.size() && Number(w[*i + 1], &f[0]))
    mat->priority = f[0], ++*i;
  else if (o == "shininess" && *i + 1 < w.size() && Number(w[*i + 1], &f[0]))
    mat->shininess = f[0], ++*i;
  else if (o == "sort" && intArg(0, 255))
    mat->sortKind = static_cast<uint8_t>(v);
  else if (o == "lighting" && intArg(0, 2))
    mat->lighting = static_cast<uint8_t>(v);
  else if (o == "cull" && intArg(0, 2))
    mat->cull = static_cast<uint8_t>(v);
  else if (o == "blend" && intArg(0, 0xFFFF))
    mat->blend = static_cast<uint32_t>(v);
  else if (o == "depthtest" && intArg(0, 8))
    mat->depthTest = static_cast<uint8_t>(v);
  else if (o == "alphatest" && intArg(0, 8) && *i + 1 < w.size() && Number(w[*i + 1], &f[0]))
    mat->alphaTest = static_cast<uint8_t>(v), mat->alphaRef = f[0], ++*i;
  else if (o == "nofog")
    mat->fog = 0;
  else if (o == "emissive")
    mat->emissive = true;
  else if (o == "colour" && Numbers(w, *i + 1, 4, f)) {
    // Remembered apart from the value, so that ModelMaterial can tell a colour given from the
    // default.
    mat->hasColour = true;
    mat->colour = {f[0], f[1], f[2], f[3]};
    *i += 4;
  } else
    return false;
  return true;
}

bool ModelMaterial(ModelParse* p, const std::vector<std::string>& w) {
  if (w.size() < 2) return p->Fail("material NAME [options]");
  MaterialDesc mat;
  mat.name = w[1];
  for (size_t i = 2; i < w.size(); ++i)
    if (!MaterialOption(w, &i, &mat)) return p->Fail("bad material option '" + w[i] + "'");
  // Tested after the last option, so `emissive` may stand before `colour`.
  if (mat.emissive && !mat.hasColour) return p->Fail("an emissive material needs a colour");
  if (!p->materials.emplace(mat.name, static_cast<int>(p->m.materials.size())).second)
    return p->Fail("material '" + mat.name + "' given twice");
  p->m.materials.push_back(mat);
  return true;
}

bool ModelMesh(ModelParse* p, const std::vector<std::string>& w) {
  if (w.size() < 3) return p->Fail("mesh NAME NODE [uv float|s16] [colour] [normal s8|s16|float] [position float|s16]");
  // Must come before the push_back: it works on the mesh p->mesh still points to, which the
  // growing vector may move.
  p->FinishMesh();
  p->m.meshes.push_back({});
  MeshDesc* mesh = p->mesh = &p->m.meshes.back();
  mesh->name = w[1];
  // Kept as a name; this parser does not look it up among the nodes.
  mesh->node = w[2];
  // The choice does not carry over: each mesh needs a `use` line before its first face.
  p->material = -1;
  for (size_t i = 3; i < w.size(); ++i) {
    Fmt fmt;
    if (w[i] == "colour")
      mesh->format.colour = true;
    else if ((w[i] == "uv" || w[i] == "normal" || w[i] == "position") && i + 1 < w.size() &&
             FormatWord(w[i + 1], &fmt)) {
      (w[i] == "uv" ? mesh->format.uv : w[i] == "normal" ? mesh->format.normal : mesh->format.position) = fmt;
      ++i;
    } else
      return p->Fail("bad mesh option '" + w[i] + "'");
  }
  return true;
}

bool MeshBones(ModelParse* p, const std::vector<std::string>& w) {
  // Vertex weights are stored as positions in this list, so the line has to come before the
  // vertices and shapes that name bones. With no names it empties the list and turns the weights
  // off.
  p->mesh->bones.assign(w.begin() + 1, w.end());
  p->mesh->format.weights = p->mesh->bones.empty() ? Fmt::None : Fmt::Float;
  return true;
}

bool MeshUse(ModelParse* p, const std::vector<std::string>& w) {
  // A wrong number of words is treated like an unknown name, so both end in the same message.
  auto it = w.size() == 2 ? p->materials.find(w[1]) : p->materials.end();
  if (it == p->materials.end()) return p->Fail("use needs a known material");
  p->material = it->second;
  return true;
}

bool MeshVertex(ModelParse* p, const std::vector<std::string>& w) {
  MeshDesc* mesh = p->mesh;
  Vertex v;
  float weight;
  if (!Numbers(w, 1, 3, v.position.data())) return p->Fail("v x y z [n x y z] [uv u v] [c r g b a] [w BONE WEIGHT]...");
  // Words 0 to 3 are the keyword and the position; each field then moves i past itself and its
  // values, in whatever order they come.
  for (size_t i = 4; i < w.size();) {
    if (w[i] == "n" && Numbers(w, i + 1, 3, v.normal.data()))
      i += 4;
    else if (w[i] == "uv" && Numbers(w, i + 1, 2, v.uv.data()))
      i += 3;
    else if (w[i] == "c" && Numbers(w, i + 1, 4, v.colour.data()))
      i += 5;
    else if (w[i] == "w" && i + 2 < w.size() && Number(w[i + 2], &weight)) {
      // Stores the bone's place in the mesh's list: after `bones A B`, "w B 0.5" adds {1, 0.5}.
      // Repeated w fields add up to a list of weights, taken as given without normalising.
      auto bone = std::find(mesh->bones.begin(), mesh->bones.end(), w[i + 1]);
      if (bone == mesh->bones.end()) return p->Fail("weight for a bone the mesh does not list");
      v.weights.push_back({static_cast<int>(bone - mesh->bones.begin()), weight});
      i += 3;
    } else
      return p->Fail("bad vertex field '" + w[i] + "'");
  }
  mesh->vertices.push_back(v);
  return true;
}

bool MeshFace(ModelParse* p, const std::vector<std::string>& w) {
  if (p->material < 0) return p->Fail("faces before 'use MATERIAL'");
  long a, b, c;
  if (w.size() != 4 || !Integer(w[1], &a) || !Integer(w[2], &b) || !Integer(w[3], &c))
    return p->Fail("f A B C (vertex numbers of the mesh from 0)");
  // The vertex numbers are not compared with the vertices here, so a face may stand before the
  // vertices it uses. The material is fixed at this moment; a later `use` does not change it.
  p->mesh->triangles.push_back({{static_cast<int>(a), static_cast<int>(b), static_cast<int>(c)}, p->material});
  return true;
}

// Adds a made shape to the mesh with the options from w[next] on: c R G B A, scale S, bone NAME.
bool AddShape(ModelParse* p, const std::vector<std::string>& w, size_t next, std::vector<Vertex>& verts,
              const std::vector<std::array<int, 3>>& tris) {
  MeshDesc* mesh = p->mesh;
  // The shape counts its vertices from 0, so its triangles are shifted by what the mesh already
  // holds: after 10 vertices, 0 1 2 becomes 10 11 12.
  const int base = static_cast<int>(mesh->vertices.size());
  Vec4 colour{1, 1, 1, 1};
  int bone = -1;
  float scale = 1;
  // The options are read to the end before the mesh is touched, so a bad one adds nothing.
  for (size_t i = next; i < w.size();) {
    if (w[i] == "c" && Numbers(w, i + 1, 4, colour.data()))
      i += 5;
    else if (w[i] == "scale" && i + 1 < w.size() && Number(w[i + 1], &scale))
      i += 2;
    else if (w[i] == "bone" && i + 1 < w.size()) {
      auto it = std::find(mesh->bones.begin(), mesh->bones.end(), w[i + 1]);
      if (it == mesh->bones.end()) return p->Fail("bone the mesh does not list");
      bone = static_cast<int>(it - mesh->bones.begin());
      i += 2;
    } else
      return p->Fail("bad option '" + w[i] + "'");
  }
  for (Vertex& v : verts) {
    // Scales about the origin, so the distance of the shape from it changes as well.
    for (float& c : v.position) c *= scale;
    v.colour = colour;
    // The whole shape follows a single bone with full weight; without the option its vertices
    // carry no weights.
    if (bone >= 0) v.weights.push_back({bone, 1.0f});
    mesh->vertices.push_back(v);
  }
  for (auto& t : tris) mesh->triangles.push_back({{base + t[0], base + t[1], base + t[2]}, p->material});
  return true;
}

bool MeshBox(ModelParse* p, const std::vector<std::string>& w) {
  if (p->material < 0) return p->Fail("faces before 'use MATERIAL'");
  std::vector<Vertex> verts;
  std::vector<std::array<int, 3>> tris;
  float b[6];
  if (!Numbers(w, 1, 6, b)) return p->Fail("box X0 Y0 Z0 X1 Y1 Z1 [c r g b a] [bone NAME]");
  // Options start at word 7, after the keyword and six coordinates.
  BoxFaces({b[0], b[1], b[2]}, {b[3], b[4], b[5]}, &verts, &tris);
  return AddShape(p, w, 7, verts, tris);
}

bool MeshObj(ModelParse* p, const std::vector<std::string>& w) {
  if (p->material < 0) return p->Fail("faces before 'use MATERIAL'");
  std::vector<Vertex> verts;
  std::vector<std::array<int, 3>> tris;
  if (w.size() < 2) return p->Fail("obj FILE [scale S]");
  std::string objText;
  // Errors go straight to p->error, so a line number in an "OBJ:" message counts lines of the OBJ
  // file, not of the description.
  if (!ReadFile(Join(p->dir, w[1]), &objText, p->error) || !ReadObj(objText, &verts, &tris, p->error)) return false;
  return AddShape(p, w, 2, verts, tris);
}

bool MeshMorph(ModelParse* p, const std::vector<std::string>& w) {
  float f[4];
  if (w.size() != 6 || !Numbers(w, 2, 4, f)) return p->Fail("morph NAME WEIGHT DX DY DZ");
  // The positions stay empty until FinishMesh, which pairs this entry with the offset pushed below
  // by index; the two pushes belong together.
  p->mesh->morphs.push_back({w[1], f[0], {}});
  p->morphOffsets.push_back({f[1], f[2], f[3]});
  return true;
}

// The flag is true for the lines that add to the current mesh. `mesh` itself is false, since it
// opens one.
constexpr Keyword<ModelParse> kModelKeywords[] = {
    {"root", false, ModelRoot}, {"node", false, ModelNode}, {"material", false, ModelMaterial},
    {"mesh", false, ModelMesh}, {"bones", true, MeshBones}, {"use", true, MeshUse},
    {"v", true, MeshVertex},    {"f", true, MeshFace},      {"box", true, MeshBox},
    {"obj", true, MeshObj},     {"morph", true, MeshMorph},
};

}  // namespace

// *out is only written once the whole text has parsed.
bool ParseModelText(const std::string& text, const std::string& dir, ModelDesc* out, std::string* error) {
  ModelParse p;
  p.dir = dir;
  p.error = error;
  if (!ParseLines(text, &p, kModelKeywords)) return false;
  // The last mesh has no following `mesh` line to finish it.
  p.FinishMesh();
  *out = std::move(p.m);
  return true;
}

bool ParseMotionText(const std::string& text, MotionDesc* out, std::string* error) {
  MotionDesc m;
  // Points into m.tracks and is set anew after each push_back, which may move the tracks.
  MotionTrack* track = nullptr;
  std::istringstream in(text);
  int lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    std::vector<std::string> w = Words(line);
    if (w.empty()) continue;
    float f[4];
    if (w[0] == "length") {
      if (w.size() != 2 || !Number(w[1], &m.length) || m.length < 0) return Fail(error, lineNo, "length SECONDS");
    } else if (w[0] == "flags") {
      // Flags add up, across several lines too: "quantrot noscale" gives 1 | 2 = 3.
      for (size_t i = 1; i < w.size(); ++i) {
        if (w[i] == "quantrot")
          m.flags |= 1;
        else if (w[i] == "noscale")
          m.flags |= 2;
        else if (w[i] == "notangents")
          m.flags |= 4;
        else if (w[i] == "quanttrans")
          m.flags |= 8;
        else if (w[i] == "quantscale")
          m.flags |= 16;
        else
          return Fail(error, lineNo, "unknown flag '" + w[i] + "'");
      }
    } else if (w[0] == "track") {
      if (w.size() != 2) return Fail(error, lineNo, "track NODE");
      m.tracks.push_back({w[1], {}});
      track = &m.tracks.back();
    } else if (w[0] == "key") {
      if (!track) return Fail(error, lineNo, "key before track");
      MotionKey key;
      if (w.size() < 2 || !Number(w[1], &key.time))
        return Fail(error, lineNo, "key TIME [t x y z] [r x y z] [q x y z w] [s x y z]");
      // Fields left out keep the defaults of MotionKey. `r` and `q` fill the same rotation, so the
      // later one on the line wins; a quaternion is taken as written, not normalised.
      for (size_t i = 2; i < w.size();) {
        if (w[i] == "t" && Numbers(w, i + 1, 3, key.translation.data()))
          i += 4;
        else if (w[i] == "s" && Numbers(w, i + 1, 3, key.scale.data()))
          i += 4;
        else if (w[i] == "r" && Numbers(w, i + 1, 3, f)) {
          key.rotation = QuatFromEuler({f[0], f[1], f[2]});
          i += 4;
        } else if (w[i] == "q" && Numbers(w, i + 1, 4, key.rotation.data()))
          i += 5;
        else
          return Fail(error, lineNo, "bad key field '" + w[i] + "'");
      }
      // Keys stay in the order of the text; nothing here sorts them by time.
      track->keys.push_back(key);
    } else {
      return Fail(error, lineNo, "unknown word '" + w[0] + "'");
    }
  }
  *out = std::move(m);
  return true;
}

namespace {

// What the lines of a collision description build up.
struct CollisionParse {
  CollisionDesc c;
  // Points into c.parts, and mesh into that part's meshes; both are set anew when an element is
  // added.
  CollisionPartDesc* part = nullptr;
  CollisionMeshDesc* mesh = nullptr;
  std::string dir;
  int lineNo = 0;
  std::string* error = nullptr;

  bool Fail(const std::string& text) const { return k5wtool::Fail(error, lineNo, text); }
  // Outward faces (counter-clockwise seen from outside) are stored turned, as the queries read them.
  void AddOutward(const std::vector<Vec3>& verts, const std::vector<std::array<int, 3>>& tris) {
    int base = static_cast<int>(mesh->vertices.size());
    mesh->vertices.insert(mesh->vertices.end(), verts.begin(), verts.end());
    // Swapping the last two corners reverses the winding: an outward 0 1 2 is stored as 0 2 1,
    // shifted by the vertices already in the mesh.
    for (const auto& t : tris) mesh->triangles.push_back({base + t[0], base + t[2], base + t[1]});
  }
  // Only the positions count for collision; normals, texture coordinates and colours are dropped.
  void AddOutward(const std::vector<Vertex>& verts, const std::vector<std::array<int, 3>>& tris) {
    std::vector<Vec3> pos;
    for (const Vertex& v : verts) pos.push_back(v.position);
    AddOutward(pos, tris);
  }
};

bool CollisionTwoSided(CollisionParse* p, const std::vector<std::string>&) {
  p->c.twoSided = true;
  return true;
}

bool CollisionLeaf(CollisionParse* p, const std::vector<std::string>& w) {
  long n;
  // The same range WriteCollision demands, refused here with the line number.
  if (w.size() != 2 || !Integer(w[1], &n) || n < 1 || n > 0x7FFF) return p->Fail("leaf N (1 to 32767)");
  p->c.leafSize = static_cast<int>(n);
  return true;
}

bool CollisionGroup(CollisionParse* p, const std::vector<std::string>& w) {
  if (w.size() != 2) return p->Fail("group NAME");
  // Meshes refer to a group by its place in this list, so the group line has to come before the
  // meshes that name it.
  p->c.groups.push_back(w[1]);
  return true;
}

bool CollisionPart(CollisionParse* p, const std::vector<std::string>& w) {
  if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && w[2] != "inactive")) return p->Fail("part NAME [inactive]");
  p->c.parts.push_back({w[1], w.size() == 2, {}});
  p->part = &p->c.parts.back();
  // Without this, a `v` or `f` line right after the part line would still add to the mesh of the
  // part before.
  p->mesh = nullptr;
  return true;
}

bool CollisionMesh(CollisionParse* p, const std::vector<std::string>& w) {
  if (!p->part) return p->Fail("mesh before part");
  CollisionMeshDesc m;
  if (w.size() == 3 && w[1] == "group") {
    auto it = std::find(p->c.groups.begin(), p->c.groups.end(), w[2]);
    if (it == p->c.groups.end()) return p->Fail("unknown group '" + w[2] + "'");
    m.group = static_cast<int>(it - p->c.groups.begin());
  } else if (w.size() != 1) {
    return p->Fail("mesh [group NAME]");
  }
  p->part->meshes.push_back(m);
  p->mesh = &p->part->meshes.back();
  return true;
}

bool CollisionVertex(CollisionParse* p, const std::vector<std::string>& w) {
  float f[3];
  if (w.size() != 4 || !Numbers(w, 1, 3, f)) return p->Fail("v X Y Z");
  p->mesh->vertices.push_back({f[0], f[1], f[2]});
  return true;
}

bool CollisionFace(CollisionParse* p, const std::vector<std::string>& w) {
  long a, b, c;
  if (w.size() != 4 || !Integer(w[1], &a) || !Integer(w[2], &b) || !Integer(w[3], &c))
    return p->Fail("f A B C (outward, counter-clockwise seen from outside)");
  // Turned like the faces in AddOutward, by swapping B and C. The numbers are range-checked later,
  // in WriteCollision, so vertices may follow the face.
  p->mesh->triangles.push_back({static_cast<int>(a), static_cast<int>(c), static_cast<int>(b)});
  return true;
}

bool CollisionBox(CollisionParse* p, const std::vector<std::string>& w) {
  float f[6];
  if (w.size() != 7 || !Numbers(w, 1, 6, f)) return p->Fail("box X0 Y0 Z0 X1 Y1 Z1");
  std::vector<Vertex> verts;
  std::vector<std::array<int, 3>> tris;
  BoxFaces({f[0], f[1], f[2]}, {f[3], f[4], f[5]}, &verts, &tris);
  p->AddOutward(verts, tris);
  return true;
}

// A floor facing +y from (X0, Z0) to (X1, Z1) at Y, in N x N cells (the game's world has y growing
// downward: an upward floor is written face by face); an optional wave amplitude moves the inner points.
bool CollisionGrid(CollisionParse* p, const std::vector<std::string>& w) {
  float f[5];
  long n;
  // 255 cells make 256 x 256 = 65536 points, exactly the vertex limit WriteCollision sets for a
  // mesh.
  if ((w.size() != 7 && w.size() != 8) || !Numbers(w, 1, 5, f) || !Integer(w[6], &n) || n < 1 || n > 255)
    return p->Fail("grid X0 Z0 X1 Z1 Y N [WAVE]");
  float wave = 0;
  if (w.size() == 8 && !Number(w[7], &wave)) return p->Fail("bad wave height");
  std::vector<Vec3> pos;
  std::vector<std::array<int, 3>> tris;
  for (long j = 0; j <= n; ++j)
    for (long i = 0; i <= n; ++i) {
      float x = f[0] + (f[2] - f[0]) * static_cast<float>(i) / static_cast<float>(n);
      float z = f[1] + (f[3] - f[1]) * static_cast<float>(j) / static_cast<float>(n);
      // The sine is 0 at i = 0, so the X0 edge stays at Y; elsewhere a point moves up or down by
      // at most the wave height.
      float y = f[4] + wave * std::sin(0.37f * static_cast<float>(i)) * std::cos(0.23f * static_cast<float>(j));
      pos.push_back({x, y, z});
    }
  for (long j = 0; j < n; ++j)
    for (long i = 0; i < n; ++i) {
      // Points are stored in rows of n + 1 along x: b is the next in x, d the next in z, e the one
      // diagonally across. With n = 2, cell i = 1, j = 0 has a = 1, b = 2, d = 4, e = 5. Going a,
      // d, e is counter-clockwise seen from +y when X1 > X0 and Z1 > Z0.
      int a = static_cast<int>(j * (n + 1) + i), b = a + 1, d = a + static_cast<int>(n) + 1, e = d + 1;
      tris.push_back({a, d, e});
      tris.push_back({a, e, b});
    }
  p->AddOutward(pos, tris);
  return true;
}

bool CollisionObj(CollisionParse* p, const std::vector<std::string>& w) {
  if (w.size() != 2) return p->Fail("obj FILE");
  std::string objText;
  std::vector<Vertex> verts;
  std::vector<std::array<int, 3>> tris;
  // As in MeshObj, line numbers in the reader's messages are those of the OBJ file.
  if (!ReadFile(Join(p->dir, w[1]), &objText, p->error) || !ReadObj(objText, &verts, &tris, p->error)) return false;
  p->AddOutward(verts, tris);
  return true;
}

// `mesh` checks for its part itself, as the flag only covers lines that need an open mesh.
constexpr Keyword<CollisionParse> kCollisionKeywords[] = {
    {"twosided", false, CollisionTwoSided},
    {"leaf", false, CollisionLeaf},
    {"group", false, CollisionGroup},
    {"part", false, CollisionPart},
    {"mesh", false, CollisionMesh},
    {"v", true, CollisionVertex},
    {"f", true, CollisionFace},
    {"box", true, CollisionBox},
    {"grid", true, CollisionGrid},
    {"obj", true, CollisionObj},
};

}  // namespace

bool ParseCollisionText(const std::string& text, const std::string& dir, CollisionDesc* out, std::string* error) {
  CollisionParse p;
  p.dir = dir;
  p.error = error;
  // Unlike a model, nothing is left to finish after the last line; *out stays untouched when
  // parsing fails.
  if (!ParseLines(text, &p, kCollisionKeywords)) return false;
  *out = std::move(p.c);
  return true;
}

}  // namespace k5wtool
