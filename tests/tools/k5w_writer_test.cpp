// The model, motion and collision writers, their text descriptions and the disassembler.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "common/TempFiles.h"
#include "k5w/K5WCollision.h"
#include "k5w/K5WModel.h"
#include "platform/ConsoleHeap.h"
#include "tools/k5wwriter/K5WWriter.h"

namespace {

using namespace k5wtool;

// Copies four bytes in host order, so the offset need not be aligned. There is no bounds check,
// and the caller must keep at + 4 within the buffer.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// Vertex layouts written by the model writer follow the house rule's table.
TEST(K5WWriter, VertexLayouts) {
  // The last five numbers are expected byte offsets and the stride. Each part starts on a multiple
  // of its own component size: with a 16-bit uv (0 to 3) and an 8-bit normal (4 to 6), the float
  // position moves from 7 up to 8, and the stride is 8 + 12 = 20. With two morph targets the
  // stride is still 24, one normal plus one position, so it measures a single target.
  struct Case {
    const char* what;
    VertexFormat f;
    int weights, morphs;
    uint32_t type, uv, colour, normal, position, stride;
  } cases[] = {
      {"float position", {Fmt::None, false, Fmt::None, Fmt::Float, Fmt::None}, 0, 1, 0x1180, 0, 0, 0, 0, 12},
      {"full float", {Fmt::Float, true, Fmt::Float, Fmt::Float, Fmt::None}, 0, 1, 0x11FF, 0, 8, 12, 24, 36},
      {"16-bit uv, 8-bit normal, float position",
       {Fmt::S16, false, Fmt::S8, Fmt::Float, Fmt::None},
       0,
       1,
       0x11A2,
       0,
       0,
       4,
       8,
       20},
      {"16-bit uv, colour, 16-bit position",
       {Fmt::S16, true, Fmt::None, Fmt::S16, Fmt::None},
       0,
       1,
       0x111E,
       0,
       4,
       0,
       8,
       16},
      {"two morph targets", {Fmt::None, false, Fmt::Float, Fmt::Float, Fmt::None}, 0, 2, 0x411E0, 0, 0, 0, 12, 24},
  };
  for (const Case& c : cases) {
    VertexLayout l;
    std::string error;
    ASSERT_TRUE(LayoutVertex(c.f, c.weights, c.morphs, &l, &error)) << c.what << ": " << error;
    EXPECT_EQ(l.vertexType, c.type) << c.what;
    // A zero in the table stands for an absent part as well as for offset 0, so the offset is
    // compared only when the format has that part. Position is in every row and needs no such
    // check.
    if (c.f.uv != Fmt::None) {
      EXPECT_EQ(l.uv, c.uv) << c.what;
    }
    if (c.f.colour) {
      EXPECT_EQ(l.colour, c.colour) << c.what;
    }
    if (c.f.normal != Fmt::None) {
      EXPECT_EQ(l.normal, c.normal) << c.what;
    }
    EXPECT_EQ(l.position, c.position) << c.what;
    EXPECT_EQ(l.stride, c.stride) << c.what;
  }
  // two float weights come first
  VertexLayout l;
  std::string error;
  ASSERT_TRUE(LayoutVertex({Fmt::None, false, Fmt::Float, Fmt::Float, Fmt::Float}, 2, 1, &l, &error));
  // The type word is built here from its fields: a float weight, position and normal each put 3 in
  // their own two bits. The second weight accounts for 0x4000.
  EXPECT_EQ(l.vertexType, 0x1000u | 0x4000u | (3u << 9) | (3u << 7) | (3u << 5));
  // Two float weights take bytes 0 to 7, the normal 8 to 19 and the position 20 to 31, which gives
  // the stride of 32.
  EXPECT_EQ(l.normal, 8u);
  EXPECT_EQ(l.position, 20u);
  EXPECT_EQ(l.stride, 32u);
}

// The bytes of a written vertex decode, at the layout's offsets, to what was described.
TEST(K5WWriter, VerticesDecodeAtTheirOffsets) {
  // Only the first vertex gets a normal, uv and colour, and the decoding below reads just the
  // first stored vertex. It therefore relies on the strip starting with the first vertex
  // described.
  ModelDesc m;
  std::string error;
  ASSERT_TRUE(
      ParseModelText("node n -\nmaterial m\nmesh a n uv s16 normal s8 colour\nuse m\n"
                     "v 1.5 -2 3 n 0 1 0 uv 0.25 0.5 c 1 0 0.5 1\nv 0 0 0\nv 1 0 0\nf 0 1 2\n",
                     ".", &m, &error))
      << error;
  std::vector<uint8_t> file;
  ASSERT_TRUE(WriteModel(m, &file, &error)) << error;
  VertexLayout l;
  ASSERT_TRUE(LayoutVertex(m.meshes[0].format, 0, 1, &l, &error));
  // find the strip record through the disassembler's view: the first type-80 data block
  std::string text;
  ASSERT_TRUE(DumpFile(file, &text, &error)) << error;
  size_t at = text.find("strip vtype=0x");
  ASSERT_NE(at, std::string::npos);
  // The 12 skips "strip vtype=" and leaves the pointer on "0x", a prefix strtoul accepts in base
  // 16.
  EXPECT_EQ(std::strtoul(text.c_str() + at + 12, nullptr, 16), l.vertexType);
  // Searching backwards from the strip line finds the nearest data block printed before it, which
  // is the one holding this strip. The 7 skips "data@0x" and lands on the hex digits.
  size_t block = std::strtoul(text.c_str() + text.rfind("data@0x", at) + 7, nullptr, 16);
  // The word 16 bytes into the block is an offset from the block's own start, so the block's file
  // position is added to get a position in the file.
  uint32_t vertices = static_cast<uint32_t>(block + U32(file, block + 16));
  const uint8_t* v = file.data() + vertices;
  uint16_t u;
  std::memcpy(&u, v + l.uv, 2);
  EXPECT_EQ(u, 8192);  // 0.25 x 32768
  // The second normal byte is y, described as 1, and the signed 8-bit scale ends at 127.
  EXPECT_EQ(static_cast<int8_t>(v[l.normal + 1]), 127);
  EXPECT_EQ(v[l.colour], 255);
  // Blue was described as 0.5, and 0.5 x 255 = 127.5 is rounded up to 128.
  EXPECT_EQ(v[l.colour + 2], 128);
  float x;
  std::memcpy(&x, v + l.position, 4);
  EXPECT_FLOAT_EQ(x, 1.5f);
  EXPECT_EQ(vertices % 16, 0u);
}

TEST(K5WWriter, BadInputIsRefusedWithAReason) {
  // Each row is meant to break one rule, often by the smallest step: "sixteen_letters_" has 16
  // characters against a limit of 15, and a 16-bit position of 2 lies outside [-1, 1). The reason
  // is matched as a substring, so the rest of the message may change freely.
  struct Case {
    const char* what;
    int kind;  // 0 model, 1 motion, 2 collision
    const char* text;
    const char* reason;
  } cases[] = {
      {"unknown word", 0, "node a -\nwobble\n", "line 2: unknown word"},
      {"unknown parent", 0, "node a b\n", "unknown parent"},
      {"faces before use", 0, "node a -\nmesh m a\nv 0 0 0\nf 0 0 0\n", "faces before"},
      {"triangle index", 0, "node a -\nmaterial x\nmesh m a\nuse x\nv 0 0 0\nf 0 1 2\n", "index out of range"},
      {"long texture name", 0, "node a -\nmaterial x texture sixteen_letters_\n", "longer than 15"},
      {"unknown bone", 0, "node a -\nmaterial x\nmesh m a\nbones nope\nuse x\nv 0 0 0\nf 0 0 0\n", "unknown bone"},
      {"16-bit positions out of range", 0, "node a -\nmaterial x\nmesh m a position s16\nuse x\nv 2 0 0\nf 0 0 0\n",
       "[-1, 1)"},
      {"mesh on no node", 0, "node a -\nmaterial x\nmesh m b\nuse x\nv 0 0 0\nf 0 0 0\n", "unknown node"},
      {"key before track", 1, "key 0\n", "key before track"},
      {"falling times", 1, "track a\nkey 1\nkey 0.5\n", "times must rise"},
      {"not a unit rotation", 1, "track a\nkey 0 q 0 0 0 2\n", "unit quaternion"},
      {"unknown flag", 1, "flags fast\n", "unknown flag"},
      {"face outside a mesh", 2, "part p\nf 0 1 2\n", "outside a mesh"},
      {"unknown group", 2, "part p\nmesh group g\n", "unknown group"},
      {"triangle index", 2, "part p\nmesh\nv 0 0 0\nf 0 1 2\n", "index out of range"},
      {"bad number", 2, "part p\nmesh\nv 0 zero 0\n", "line 3"},
  };
  for (const Case& c : cases) {
    std::string error;
    std::vector<uint8_t> out;
    bool ok;
    if (c.kind == 0) {
      ModelDesc m;
      // The writer runs only if parsing succeeded, so the error comes from whichever stage refused
      // first. A row need not say which stage that is.
      ok = ParseModelText(c.text, ".", &m, &error) && WriteModel(m, &out, &error);
    } else if (c.kind == 1) {
      MotionDesc m;
      ok = ParseMotionText(c.text, &m, &error) && WriteMotion(m, &out, &error);
    } else {
      CollisionDesc d;
      ok = ParseCollisionText(c.text, ".", &d, &error) && WriteCollision(d, &out, &error);
    }
    EXPECT_FALSE(ok) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    // A refusal must leave the output empty, including when the writer itself fails, so that a
    // caller cannot mistake partial bytes for a file.
    EXPECT_TRUE(out.empty()) << c.what;
  }
}

// Every triangle of a written box tree lies inside the box of every node above it, as the queries
// derive those boxes from the quantised bytes.
void CheckNode(const K5WCollisionNode* node, const float* pc, const float* ph, const float* verts, int* triangles) {
  // Node boxes are stored relative to their parent, in steps of 1/127 of the parent's half size.
  // With a parent centred at 10 and a half size of 4, a centre byte of 127 gives 14 and an extent
  // byte of 64 gives about 2.016.
  float c[3], h[3];
  for (int i = 0; i < 3; ++i) {
    c[i] = pc[i] + ph[i] * (node->centre[i] * 0.007874016f);
    h[i] = ph[i] * (node->extent[i] * 0.007874016f);
  }
  // The top bit of count marks a leaf. The low 15 bits then count triangles and children points at
  // triangles; without the bit, count and children describe child nodes.
  if (node->count & 0x8000) {
    const auto* tris = reinterpret_cast<const K5WCollisionTriangle*>(node->children.get());
    for (int t = 0; t < (node->count & 0x7FFF); ++t) {
      ++*triangles;
      // Vertices are four floats apart, hence 4 * v + i. The relative slack absorbs rounding, and
      // the absolute 1e-6 still leaves room when a half size is zero, as in a flat mesh. ASSERT_LE
      // needs a function returning void, which is why the triangle count comes back through a
      // pointer.
      for (uint16_t v : {tris[t].a, tris[t].b, tris[t].c})
        for (int i = 0; i < 3; ++i) ASSERT_LE(std::fabs(verts[4 * v + i] - c[i]), h[i] * 1.00001f + 1e-6f);
    }
    return;
  }
  const auto* kids = reinterpret_cast<const K5WCollisionNode*>(node->children.get());
  // The box just derived becomes the parent box for the children, so rounding at one level carries
  // into the next exactly as stored.
  for (int k = 0; k < node->count; ++k) CheckNode(&kids[k], c, h, verts, triangles);
}

TEST(K5WWriter, BoxTreesHoldTheirTriangles) {
  for (const char* text : {"part a\nmesh\ngrid -500 -300 700 900 3 30 40\n", "leaf 1\npart a\nmesh\nbox 0 0 0 1 1 1\n",
                           "leaf 3\npart a\nmesh\ngrid 0 0 1 1 0 5\nbox 0.2 0 0.2 0.3 0.001 0.3\n"}) {
    CollisionDesc d;
    std::string error;
    std::vector<uint8_t> out;
    ASSERT_TRUE(ParseCollisionText(text, ".", &d, &error) && WriteCollision(d, &out, &error)) << error;
    // The file is copied to a 16-byte aligned heap block and relocated there before its parts,
    // meshes and children are followed through get().
    auto* f = static_cast<K5WCollision*>(PlatformHeapAlloc(out.size(), 16));
    std::memcpy(f, out.data(), out.size());
    ASSERT_EQ(K5WCollision__Relocate(f, static_cast<uint32_t>(out.size())), 0);
    const K5WCollisionMesh& mesh = f->parts.get()[0].meshes.get()[0];
    int triangles = 0;
    // The root's bytes are relative to the mesh's own centre and half size, so those serve as its
    // parent box.
    CheckNode(mesh.root, mesh.centre, mesh.half, mesh.vertices, &triangles);
    // The box checks alone would pass if the tree had lost triangles, so the leaf total must also
    // equal the number described.
    EXPECT_EQ(triangles, static_cast<int>(d.parts[0].meshes[0].triangles.size()));
    PlatformHeapFree(f);
  }
}

TEST(K5WWriter, DisassemblerPrintsTreesAndRefusesBrokenFiles) {
  ModelDesc m;
  std::string error, text;
  ASSERT_TRUE(ParseModelText("node top -\nmaterial wood texture wood\nmesh box top\nuse wood\nbox 0 0 0 1 1 1\n", ".",
                             &m, &error));
  std::vector<uint8_t> model;
  ASSERT_TRUE(WriteModel(m, &model, &error));
  ASSERT_TRUE(DumpFile(model, &text, &error));
  for (const char* want :
       {"K5W_BIN version 0x00100001 state 0", "chunk 82 children=8", "chunk 37 \"wood\"", "texture=\"wood\"",
        "chunk 45 \"box\"", "chunk 42 children=2 data@", "parent=-1", "prim=3", "chunk 83"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  // a child array pointed outside the file
  std::vector<uint8_t> broken = model;
  // Four times the file size is past the end whatever base the offset is added to.
  uint32_t far = static_cast<uint32_t>(model.size()) * 4;
  std::memcpy(broken.data() + 24, &far, 4);
  std::string why;
  EXPECT_FALSE(DumpFile(broken, &text, &why));
  EXPECT_NE(why.find("outside the file"), std::string::npos) << why;
  // a loop back to the root
  broken = model;
  uint32_t zero = 0;
  // Chunk offsets count from byte 16, where the root chunk starts, and each child slot takes 16
  // bytes. Slot 3 has its own child offset 8 bytes in, and a zero there points back to the root,
  // so the walk would never end unless it is refused.
  uint32_t nodes = 16 + U32(model, 24) + 16 * 3;  // root slot 3
  std::memcpy(broken.data() + nodes + 8, &zero, 4);
  EXPECT_FALSE(DumpFile(broken, &text, &why));
  EXPECT_FALSE(DumpFile(std::vector<uint8_t>(40, 'x'), &text, &why));
  EXPECT_NE(why.find("unknown magic"), std::string::npos);

  // Key 0 gives only a translation and key 0.5 only a rotation, yet both end up in one track with
  // a single stride of 11.
  MotionDesc motion;
  ASSERT_TRUE(ParseMotionText("flags quantrot\ntrack hips\nkey 0 t 0 1 0\nkey 0.5 r 0 1 0\n", &motion, &error))
      << error;
  std::vector<uint8_t> k5m;
  ASSERT_TRUE(WriteMotion(motion, &k5m, &error));
  ASSERT_TRUE(DumpFile(k5m, &text, &error));
  EXPECT_NE(text.find("flags 0x1"), std::string::npos) << text;
  EXPECT_NE(text.find("track \"hips\" stride 11 keys 2 times 0 0.5"), std::string::npos) << text;

  CollisionDesc coll;
  ASSERT_TRUE(ParseCollisionText("group g\npart p inactive\nmesh group g\nbox 0 0 0 1 1 1\n", ".", &coll, &error));
  std::vector<uint8_t> k5c;
  ASSERT_TRUE(WriteCollision(coll, &k5c, &error));
  ASSERT_TRUE(DumpFile(k5c, &text, &error));
  EXPECT_NE(text.find("part \"p\" meshes 1 active 0"), std::string::npos) << text;
  // A box has six faces of two triangles each.
  EXPECT_NE(text.find("triangles 12"), std::string::npos) << text;
}

TEST(K5WWriter, ToolsReportBadInputAndWriteNothing) {
  const std::string base = quj_test::TempPath("k5w_writer_case");
  std::string in = base + ".mdl", out = base + ".k5r", err = base + ".err";
  std::ofstream(in) << "node a -\nmesh m a\nv 0 0\n";
  // Removes output left by an earlier run; otherwise the check that no file exists could fail for
  // the wrong reason.
  std::remove(out.c_str());
  std::string tool = std::string(QUJ_BINARY_DIR) + "/tools/k5wmodel/k5wmodel";
  int status = std::system((tool + " " + in + " " + out + " 2>" + err).c_str());
  EXPECT_NE(status, 0);
  std::ifstream e(err);
  // The extra parentheses around the first iterator stop the line from being parsed as a function
  // declaration.
  std::string message((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
  EXPECT_NE(message.find("line 3"), std::string::npos) << message;
  EXPECT_FALSE(std::ifstream(out).good());
  // The temporary stream is closed at the end of the statement, so the tool started next sees the
  // complete file.
  std::ofstream(in) << "node a -\nmaterial x\nmesh m a\nuse x\nbox 0 0 0 1 1 1\n";
  EXPECT_EQ(std::system((tool + " " + in + " " + out).c_str()), 0);
  std::string dump = std::string(QUJ_BINARY_DIR) + "/tools/k5wdump/k5wdump";
  // The err path is reused to take the dump's output, and only the exit status is checked.
  EXPECT_EQ(std::system((dump + " " + out + " >" + err).c_str()), 0);
}

}  // namespace
