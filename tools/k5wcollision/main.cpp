// k5wcollision DESCRIPTION OUTPUT.k5c: writes a map collision file from a text description.
// Faces are given outward (counter-clockwise seen from outside, where queries come from).
//
//   twosided                                     every triangle counts from both sides
//   leaf N                                       triangles per leaf box at most (default 8)
//   group NAME
//   part NAME [inactive]
//   mesh [group NAME]                            without a group: group -1
//   v X Y Z
//   f A B C
//   box X0 Y0 Z0 X1 Y1 Z1                        a solid cuboid
//   grid X0 Z0 X1 Z1 Y N [WAVE]                  a floor of N x N cells facing +y, optionally wavy
//   obj FILE                                     the triangles of a Wavefront OBJ file
#include <cstdio>

#include "tools/common/ToolOptions.h"
#include "tools/k5wwriter/K5WWriter.h"

int main(int argc, char** argv) {
  if (ToolAnswerHelp(argc, argv, "usage: k5wcollision DESCRIPTION OUTPUT.k5c\n")) return 0;
  if (argc != 3) {
    std::fprintf(stderr, "usage: k5wcollision DESCRIPTION OUTPUT.k5c\n");
    return 2;
  }
  std::string text, error, in = argv[1];
  std::string dir = in.find('/') == std::string::npos ? "." : in.substr(0, in.rfind('/'));
  k5wtool::CollisionDesc coll;
  std::vector<uint8_t> bytes;
  if (!k5wtool::ReadFile(in, &text, &error) || !k5wtool::ParseCollisionText(text, dir, &coll, &error) ||
      !k5wtool::WriteCollision(coll, &bytes, &error) || !k5wtool::WriteFile(argv[2], bytes, &error)) {
    std::fprintf(stderr, "k5wcollision: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}
