// k5wmodel DESCRIPTION OUTPUT.k5r: writes a model file from a text description.
//
//   root VALUE                                   word the 3D layer keeps with each object
//   node NAME PARENT|- [t X Y Z] [r X Y Z] [s X Y Z]     hierarchy node (rotation in radians, x then y then z)
//   material NAME [texture T] [priority P] [sort N] [lighting 0-2] [cull 0-2 (2)] [blend N]
//                 [alphatest F REF] [depthtest F] [nofog] [shininess S] [colour R G B A] [emissive]
//   mesh NAME NODE [uv float|s16] [colour] [normal s8|s16|float] [position float|s16]
//   bones NODE...                                the mesh is skinned by these nodes (float weights)
//   use MATERIAL                                 material of the faces that follow
//   v X Y Z [n X Y Z] [uv U V] [c R G B A] [w BONE WEIGHT]...
//   f A B C                                      triangle of the mesh's vertices (from 0)
//   box X0 Y0 Z0 X1 Y1 Z1 [c R G B A] [bone NODE]     a cuboid with outward faces
//   obj FILE [scale S] [c R G B A] [bone NODE]   the triangles of a Wavefront OBJ file
//   morph NAME WEIGHT DX DY DZ                   morph target: every vertex moved by (DX, DY, DZ)
#include <cstdio>

#include "tools/common/ToolOptions.h"
#include "tools/k5wwriter/K5WWriter.h"

int main(int argc, char** argv) {
  if (ToolAnswerHelp(argc, argv, "usage: k5wmodel DESCRIPTION OUTPUT.k5r\n")) return 0;
  if (argc != 3) {
    std::fprintf(stderr, "usage: k5wmodel DESCRIPTION OUTPUT.k5r\n");
    return 2;
  }
  std::string text, error, in = argv[1];
  std::string dir = in.find('/') == std::string::npos ? "." : in.substr(0, in.rfind('/'));
  k5wtool::ModelDesc model;
  std::vector<uint8_t> bytes;
  if (!k5wtool::ReadFile(in, &text, &error) || !k5wtool::ParseModelText(text, dir, &model, &error) ||
      !k5wtool::WriteModel(model, &bytes, &error) || !k5wtool::WriteFile(argv[2], bytes, &error)) {
    std::fprintf(stderr, "k5wmodel: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}
