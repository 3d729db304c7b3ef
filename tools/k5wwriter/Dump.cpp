// The disassembler: prints the tree of a model, motion or collision file in its file form. Every read
// is bounded by the file; a reference outside it ends the print with an error.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>

#include "k5w/K5WChunkTypes.h"
#include "tools/k5wwriter/K5WWriter.h"

namespace k5wtool {
namespace {

// Recognises a file by its magic, then walks its records from the root and appends one indented
// line per record to the caller's string. A single Reader is passed down every walk and carries
// the file, the output and a sticky error state. A failed read yields zero or an empty string
// instead of throwing, so the walkers test ok before they loop or recurse. A line already being
// built when a read fails can still be printed with those zeros. Model offsets mostly count from
// byte 16, motion and collision offsets from the start of the file.
struct Reader {
  const std::vector<uint8_t>& f;
  std::string* out;
  bool ok = true;
  std::string why;

  uint32_t U32(uint64_t at) { return Read<uint32_t>(at); }
  uint16_t U16(uint64_t at) { return Read<uint16_t>(at); }
  uint8_t U8(uint64_t at) { return Read<uint8_t>(at); }
  float F32(uint64_t at) { return Read<float>(at); }
  template <class T>
  T Read(uint64_t at) {
    // Zeroed first, so a failed read returns 0. The memcpy lets a value sit at an unaligned
    // offset.
    T v{};
    if (at + sizeof(T) > f.size()) return Bad(at), v;
    std::memcpy(&v, f.data() + at, sizeof(T));
    return v;
  }
  std::string Str(uint64_t at) {
    if (at >= f.size()) return Bad(at), "";
    // The terminator must be found inside the file before the string is built, since that
    // constructor scans on until it meets a zero.
    const void* end = std::memchr(f.data() + at, 0, f.size() - at);
    if (!end) return Bad(at), "";
    return std::string(reinterpret_cast<const char*>(f.data() + at));
  }
  // Keeps only the first failing offset; later failures are usually consequences of it.
  void Bad(uint64_t at) {
    if (ok) why = "reference outside the file at " + std::to_string(at);
    ok = false;
  }
  void Line(int depth, const char* fmt, ...) __attribute__((format(printf, 3, 4))) {
    // Text beyond 511 characters is cut, which a long list of key times can reach. The indent is
    // not counted.
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    out->append(static_cast<size_t>(depth) * 2, ' ');
    out->append(buf);
    out->push_back('\n');
  }
};

void DumpChunk(Reader& r, uint32_t node, int depth, std::set<uint32_t>& seen) {
  if (!r.ok) return;
  // A node offset may be visited once in the whole tree, so a node shared by two parents stops the
  // print just as a loop does.
  if (depth > 64 || !seen.insert(node).second) {
    r.ok = false;
    r.why = "chunk tree loops or is too deep";
    return;
  }
  uint32_t data = r.U32(node), word = r.U32(node + 4), kids = r.U32(node + 8), name = r.U32(node + 12);
  if (!r.ok) return;
  // The word packs the child count in bits 0-23, the type in bits 24-30 and a flag in bit 31:
  // 0xD0000003 is type 80 with 3 children and "nohandler".
  int type = static_cast<int>((word >> 24) & 0x7F);
  uint32_t count = word & 0xFFFFFF;
  std::string label;
  // Zero means no name. Otherwise the offset counts from byte 16, so 0x40 names the string at
  // 0x50.
  if (name) {
    label = " \"";
    label.append(r.Str(16ull + name));
    label.push_back('"');
  }
  std::string info;
  if (data) {
    uint32_t block = 16 + data;
    char buf[160];
    std::snprintf(buf, sizeof buf, " data@0x%x", block);
    info = buf;
    if (type == 80) {
      std::snprintf(buf, sizeof buf, " strip vtype=0x%x count=%u prim=%u", r.U32(block), r.U32(block + 4),
                    r.U8(block + 37));
      info += buf;
    } else if (type == 42) {
      // Read as signed, so 0xFFFF prints as -1.
      std::snprintf(buf, sizeof buf, " parent=%d", static_cast<int16_t>(r.U16(block)));
      info += buf;
    } else if (type == 89) {
      std::snprintf(buf, sizeof buf, " mesh=%d", static_cast<int16_t>(r.U16(block + 4)));
      info += buf;
    } else if (type == 38 && r.U32(block + 24)) {
      // This offset counts from the start of the data block, not from byte 16.
      info += " texture=\"" + r.Str(block + uint64_t{r.U32(block + 24)}) + "\"";
    } else if (type == 82) {
      std::snprintf(buf, sizeof buf, " textures=%u names=%u", r.U16(block + 44), r.U16(block + 46));
      info += buf;
    }
  }
  if (word & 0x80000000u) info += " nohandler";
  r.Line(depth, "chunk %d%s children=%u%s", type, label.c_str(), count, info.c_str());
  // Seven bits allow types up to 127, so the range is tested before the lookup.
  if (type < kK5WChunkTypes && K5WChunkTypeRejected(type)) r.Line(depth + 1, "(rejected type)");
  // Children are consecutive 16-byte records: with kids 0x20, child 2 is at 16 + 32 + 32 = 80.
  for (uint32_t i = 0; i < count && r.ok; ++i) DumpChunk(r, 16 + kids + 16 * i, depth + 1, seen);
}

void DumpModel(Reader& r) {
  r.Line(0, "K5W_BIN version 0x%08x state %u", r.U32(8), r.U32(12));
  std::set<uint32_t> seen;
  DumpChunk(r, 16, 0, seen);
}

void DumpMotion(Reader& r) {
  uint16_t count = r.U16(20);
  r.Line(0, "K5W_K5M version 0x%08x flags 0x%x stride %u tracks %u state %u length %g", r.U32(8), r.U16(16), r.U16(18),
         count, r.U16(22), static_cast<double>(r.F32(24)));
  uint32_t tracks = r.U32(28), values = r.U32(36);
  for (uint32_t t = 0; t < count && r.ok; ++t) {
    uint64_t e = uint64_t{tracks} + 12 * t;
    uint8_t stride = r.U8(e + 4);
    uint16_t keys = r.U16(e + 6);
    uint32_t rows = r.U32(e + 8);
    std::string times;
    for (uint32_t k = 0; k < keys && r.ok; ++k) {
      char buf[32];
      // Each key row holds 16-bit indices into a shared pool of floats, and its first index is the
      // time. With stride 4, key 2 starts 16 bytes into the rows; an index of 5 there reads the
      // float at values + 20.
      std::snprintf(buf, sizeof buf, " %g",
                    static_cast<double>(r.F32(uint64_t{values} + 4ull * r.U16(uint64_t{rows} + 2ull * k * stride))));
      times += buf;
    }
    r.Line(1, "track \"%s\" stride %u keys %u times%s", r.Str(r.U32(e)).c_str(), stride, keys, times.c_str());
  }
}

// Totals for one mesh's box tree. nodes includes the leaves, and depth is the deepest level
// reached, with the root at 0.
struct TreeStats {
  uint32_t nodes = 0, leaves = 0, triangles = 0;
  int depth = 0;
};

void WalkBoxes(Reader& r, uint32_t node, int depth, TreeStats& s) {
  if (!r.ok) return;
  // Boxes take 12 bytes, so a file of 1200 bytes has room for 100 and the 101st visit stops the
  // walk. This bounds the work without remembering visited offsets.
  if (depth > 64 || ++s.nodes > r.f.size() / 12) {
    r.ok = false;
    r.why = "box tree loops or is too deep";
    return;
  }
  s.depth = std::max(s.depth, depth);
  uint16_t count = r.U16(node);
  uint32_t ref = r.U32(node + 8);
  // Bit 15 marks a leaf and the low 15 bits then count triangles: 0x8005 is a leaf of 5. Without
  // it the value counts child boxes, stored consecutively from ref.
  if (count & 0x8000) {
    ++s.leaves;
    s.triangles += count & 0x7FFF;
    return;
  }
  for (uint32_t i = 0; i < count && r.ok; ++i) WalkBoxes(r, ref + 12 * i, depth + 1, s);
}

void DumpCollision(Reader& r) {
  uint16_t parts = r.U16(20), groups = r.U16(22);
  r.Line(0, "K5W_K5C state %u faces %s parts %u groups %u", r.U8(16), r.U8(18) ? "two-sided" : "one-sided", parts,
         groups);
  uint32_t names = r.U32(28);
  // The names table holds 4-byte offsets, each leading to a string.
  for (uint32_t g = 0; g < groups && r.ok; ++g)
    r.Line(1, "group %u \"%s\"", g, r.Str(r.U32(uint64_t{names} + 4 * g)).c_str());
  uint32_t table = r.U32(24);
  for (uint32_t p = 0; p < parts && r.ok; ++p) {
    uint64_t e = uint64_t{table} + 12 * p;
    uint16_t meshes = r.U16(e + 4);
    r.Line(1, "part \"%s\" meshes %u active %u", r.Str(r.U32(e)).c_str(), meshes, r.U16(e + 6));
    uint32_t first = r.U32(e + 8);
    for (uint32_t m = 0; m < meshes && r.ok; ++m) {
      uint64_t at = uint64_t{first} + 48 * m;
      TreeStats s;
      uint32_t root = r.U32(at + 40);
      // Both 0 and 0xFFFFFFFF mean the mesh has no box tree; its line then shows zero totals.
      if (root != 0xFFFFFFFFu && root != 0) WalkBoxes(r, root, 0, s);
      r.Line(2, "mesh group %d centre (%g %g %g) half (%g %g %g) boxes %u leaves %u triangles %u depth %d",
             static_cast<int32_t>(r.U32(at + 32)), static_cast<double>(r.F32(at)), static_cast<double>(r.F32(at + 4)),
             static_cast<double>(r.F32(at + 8)), static_cast<double>(r.F32(at + 16)),
             static_cast<double>(r.F32(at + 20)), static_cast<double>(r.F32(at + 24)), s.nodes, s.leaves, s.triangles,
             s.depth);
    }
  }
}

}  // namespace

bool DumpFile(const std::vector<uint8_t>& file, std::string* text, std::string* why) {
  text->clear();
  Reader r{file, text, true, {}};
  // Guarantees the 8 magic bytes can be compared. Fields further on, such as the motion value
  // offset at 36, still rely on the Reader's own check.
  if (file.size() < 32) {
    *why = "too short for a model, motion or collision file (" + std::to_string(file.size()) + " bytes)";
    return false;
  }
  // Comparing 8 bytes includes the literal's closing zero, so a longer word starting with the same
  // seven letters does not match.
  if (std::memcmp(file.data(), "K5W_BIN", 8) == 0)
    DumpModel(r);
  else if (std::memcmp(file.data(), "K5W_K5M", 8) == 0)
    DumpMotion(r);
  else if (std::memcmp(file.data(), "K5W_K5C", 8) == 0)
    DumpCollision(r);
  else {
    *why = "not a model, motion or collision file (unknown magic)";
    return false;
  }
  // The text printed before the failure stays in place, and why is left untouched on success.
  if (!r.ok) *why = "cannot read the whole file: " + r.why;
  return r.ok;
}

}  // namespace k5wtool
