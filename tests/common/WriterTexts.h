// Text forms for the model writer shared by the unit tests and the fuzz seeds: a model with rigid,
// skinned and morphing meshes, and a collision map of two floors in two groups.
#pragma once

namespace quj_test {

// A two-node model: a rigid textured box on "base" and a skinned, morphing mesh on "arm".
inline constexpr const char* kTwoNodeModelText = R"(
root 77
node base -
node arm base t 0 10 0
material zeta texture bark
material alpha texture leaf colour 1 0 0 1
material mid
mesh crate base uv float colour normal float
use zeta
box 0 0 0 1 1 1
mesh limb arm normal s8
bones base arm
use alpha
box 0 0 0 1 2 1 bone arm
use mid
v 0 0 0 w base 1
v 1 0 0 w base 1
v 0 1 0 w base 0.5 w arm 0.5
f 24 25 26
morph stretch 0.25 0 1 0
)";

// A 10 x 10 floor at height 0 over a lower floor at -5, in two groups; the upper floor is two
// triangles that share the diagonal from (0, 0) to (10, 10).
inline constexpr const char* kTwoFloorsCollisionText = R"(
group upper
group lower
part top
mesh group upper
v 0 0 0
v 10 0 0
v 10 0 10
v 0 0 10
f 0 2 1
f 0 3 2
part bottom
mesh group lower
grid -20 -20 20 20 -5 4
)";

}  // namespace quj_test
