// Writers of the engine's resource files: models ("K5W_BIN"), motions ("K5W_K5M") and map collision
// ("K5W_K5C"), from descriptions in memory or in our own simple text form, and a disassembler that
// prints a file's tree. Every function reports bad input through an error text and writes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace k5wtool {

using Vec3 = std::array<float, 3>;
using Vec4 = std::array<float, 4>;
using Mat4 = std::array<float, 16>;  // row by row, translation in row 3

// ---- models ----

// Component formats of a vertex, with the graphics engine's vertex type codes.
enum class Fmt : uint8_t { None = 0, S8 = 1, S16 = 2, Float = 3 };

struct VertexFormat {
  Fmt uv = Fmt::None;      // float or 16-bit
  bool colour = false;     // 8888
  Fmt normal = Fmt::None;  // 8-bit, 16-bit or float
  Fmt position = Fmt::Float;
  Fmt weights = Fmt::None;  // skinned meshes: float weights, one per bone of the mesh
};

struct Vertex {
  Vec3 position{};
  Vec3 normal{};
  std::array<float, 2> uv{};
  Vec4 colour{1, 1, 1, 1};
  std::vector<std::pair<int, float>> weights;  // (bone index of the mesh, weight)
};

struct Triangle {
  std::array<int, 3> v{};
  int material = 0;
};

struct MorphTarget {
  std::string name;
  float weight = 0;
  std::vector<Vec3> positions;  // one per vertex of the mesh
};

struct MeshDesc {
  std::string name;
  std::string node;  // the hierarchy node that carries it
  VertexFormat format;
  std::vector<Vertex> vertices;
  std::vector<Triangle> triangles;
  std::vector<std::string> bones;  // skinned: the nodes that bend it, in bone order
  std::vector<MorphTarget> morphs;
};

struct MaterialDesc {
  std::string name;
  float priority = 0;
  uint8_t sortKind = 0;  // non-zero: translucent, sorted
  std::string texture;   // empty: untextured
  uint8_t lighting = 1;  // 0 constant, 1 diffuse, 2 diffuse and specular
  uint8_t cull = 2;      // on, keeping the faces that wind counter-clockwise on the screen
  uint32_t blend = 0;
  uint8_t alphaTest = 0;
  float alphaRef = 0;
  uint8_t depthTest = 0;
  uint8_t fog = 1;
  float shininess = 0;
  bool hasColour = false;
  Vec4 colour{1, 1, 1, 1};
  bool emissive = false;
};

struct NodeDesc {
  std::string name;
  int parent = -1;  // parents come before their children
  Mat4 local{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct ModelDesc {
  std::vector<NodeDesc> nodes;
  std::vector<MaterialDesc> materials;
  std::vector<MeshDesc> meshes;
  uint32_t rootValue = 0;
};

// Stride and component offsets of a vertex format, by the house's one rule (docs/VERTEX-LAYOUT.md,
// platform/ge/GeVertex.h).
struct VertexLayout {
  uint32_t stride = 0;
  uint32_t weights = 0, uv = 0, colour = 0, normal = 0, position = 0;
  uint32_t vertexType = 0;  // the graphics engine's vertex type word (with u16 indices)
};
bool LayoutVertex(const VertexFormat& f, int weightCount, int morphCount, VertexLayout* out, std::string* error);

// Chunk types the writer uses where the format leaves the choice open.
constexpr int kTypeList = 0;           // plain list node and empty slot
constexpr int kTypeBox = 43;           // data: a box matrix
constexpr int kTypeBindingTable = 83;  // +0 word area, +4 word count
constexpr int kTypeSkinnedPart = 51;   // +0 bone matrices and boxes, +4 bone count
constexpr int kTypeSkinnedGroup = 76;  // +0 bone index list, +4 bone count, +5 flags
constexpr int kTypeRigidSet = 69;      // slot 0 box, slot 1 part groups
constexpr int kTypeRigidGroup = 75;    // data: flags
constexpr int kTypeStrip = 80;         // strip record
constexpr int kTypeColourBlock = 40;
constexpr int kTypeChannel = 57;  // data: the channel's default value
constexpr int kTypeMorphTarget = 57;

bool WriteModel(const ModelDesc& model, std::vector<uint8_t>* out, std::string* error);

// ---- motions ----

struct MotionKey {
  float time = 0;
  Vec3 translation{};
  Vec4 rotation{0, 0, 0, 1};  // unit quaternion x, y, z, w
  Vec3 scale{1, 1, 1};
};

struct MotionTrack {
  std::string name;
  std::vector<MotionKey> keys;  // ascending times
};

struct MotionDesc {
  float length = 0;  // 0: the last key time
  uint16_t flags = 0;
  std::vector<MotionTrack> tracks;
};

bool WriteMotion(const MotionDesc& motion, std::vector<uint8_t>* out, std::string* error);

// ---- collision ----

// Triangles as the queries read them: the normal (B - A) x (C - B) points into the solid, away from
// the side a query comes from. The text form and the OBJ reader take outward faces and turn them.
struct CollisionMeshDesc {
  int group = -1;
  std::vector<Vec3> vertices;
  std::vector<std::array<int, 3>> triangles;
};

struct CollisionPartDesc {
  std::string name;
  bool active = true;
  std::vector<CollisionMeshDesc> meshes;
};

struct CollisionDesc {
  bool twoSided = false;
  std::vector<std::string> groups;
  std::vector<CollisionPartDesc> parts;
  int leafSize = 8;  // triangles per leaf box at most
};

bool WriteCollision(const CollisionDesc& coll, std::vector<uint8_t>* out, std::string* error);

// ---- text descriptions (see each tool's README) ----

bool ParseModelText(const std::string& text, const std::string& dir, ModelDesc* out, std::string* error);
bool ParseMotionText(const std::string& text, MotionDesc* out, std::string* error);
bool ParseCollisionText(const std::string& text, const std::string& dir, CollisionDesc* out, std::string* error);
// Wavefront OBJ: positions, normals, texture coordinates and faces (fans of polygons).
bool ReadObj(const std::string& text, std::vector<Vertex>* vertices, std::vector<std::array<int, 3>>* triangles,
             std::string* error);

// ---- disassembler ----

// Prints the tree of a model, motion or collision file in its file form; false on a file it cannot
// read, with the tree as far as it could be read and why it stopped.
bool DumpFile(const std::vector<uint8_t>& file, std::string* text, std::string* why);

// ---- helpers ----
Mat4 Compose(const Vec3& t, const Vec3& eulerXYZ, const Vec3& s);
Vec4 QuatFromEuler(const Vec3& e);
bool ReadFile(const std::string& path, std::string* out, std::string* error);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace k5wtool
