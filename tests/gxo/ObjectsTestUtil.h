// Helpers of the 3D object, sprite and shadow tests: the sample disc's model folder, objects made from
// its files, the camera, and the comparison of the shown picture with a stored one.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "LayersTestUtil.h"
#include "common/GoldenPicture.h"
#include "game/field/qujCamera.h"
#include "gxo/GxoFile.h"
#include "gxo/gxo3d/Gxo3D.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "platform/PlatformDisplay.h"
#include "tools/ctarc/CtWriter.h"
#include "tools/k5wwriter/K5WWriter.h"

namespace objects_test {

constexpr const char* kModelDir = "disc0:/PSP_GAME/USRDIR/data/model/";
constexpr const char* kEffectPath = "disc0:/PSP_GAME/USRDIR/data/2deffect/effect.gim";
// Where the tests' own files are served from (a CT archive registered under a group).
constexpr const char* kTestDir = "disc0:/PSP_GAME/USRDIR/test/";

// A box of one node and one textured material ("wood"), standing on y 0.
constexpr const char* kTestBox =
    "node box -\n"
    "material wood texture wood lighting 1\n"
    "mesh box box uv float colour normal float\n"
    "use wood\n"
    "box -5 -10 -5 5 0 5\n";

// Files written by the model, motion and collision writers from their text descriptions.
inline std::vector<uint8_t> ModelFile(const std::string& text) {
  k5wtool::ModelDesc d;
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(k5wtool::ParseModelText(text, ".", &d, &error) && k5wtool::WriteModel(d, &out, &error)) << error;
  return out;
}
inline std::vector<uint8_t> MotionFile(const std::string& text) {
  k5wtool::MotionDesc d;
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(k5wtool::ParseMotionText(text, &d, &error) && k5wtool::WriteMotion(d, &out, &error)) << error;
  return out;
}
inline std::vector<uint8_t> CollisionFile(const std::string& text) {
  k5wtool::CollisionDesc d;
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(k5wtool::ParseCollisionText(text, ".", &d, &error) && k5wtool::WriteCollision(d, &out, &error)) << error;
  return out;
}

// A CT archive of the files in console memory (section 6), registered under the group: its entries
// serve kTestDir + name. Returns the archive and its entry data.
struct ServedArchive {
  uint8_t* memory = nullptr;
  uint32_t size = 0;
};
inline ServedArchive Serve(const std::vector<ArchiveEntry>& files, int32_t group) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(CtBuildArchive("CTS", files, 64, &bytes, &error)) << error;
  ServedArchive a;
  a.size = uint32_t(bytes.size());
  a.memory = static_cast<uint8_t*>(GxoMalloc(a.size, GXO_MEM_SECTION, 6));
  EXPECT_NE(a.memory, nullptr);
  if (!a.memory) return a;
  std::memcpy(a.memory, bytes.data(), bytes.size());
  EXPECT_EQ(GxoEntryCTListSize(a.memory, a.size, group), 1);
  return a;
}
inline bool Inside(const ServedArchive& a, const void* p) { return p >= a.memory && p < a.memory + a.size; }

// Motion name fields of 15 bytes, ended by an empty one.
inline std::string MotionNames(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) {
    std::string field = n;
    field.resize(kGxoObjNameField, '\0');
    out += field;
  }
  out += std::string(kGxoObjNameField, '\0');
  return out;
}

// An object of a sample disc model in stage 0 at a place, with the walk and the wave when it is the
// figure.
inline GxoObjID Place(const char* model, int32_t userId, K5WVector at, float turn = 0.0f) {
  GxoObjID id = Gxo3DCreateObject(model, kModelDir, userId, GXO_MEM_SECTION, 0);
  EXPECT_GE(id, 0) << model;
  if (id < 0) return id;
  if (std::string(model) == "figure.k5r") {
    const std::string names = MotionNames({"walk.k5m", "wave.k5m"});
    Gxo3DLoadObjMotions(id, names.data(), kModelDir, GXO_MEM_SECTION, 0);
  }
  Gxo3DSetObjTrs(id, &at);
  const K5WVector rot = {0.0f, turn, 0.0f, 1.0f};
  Gxo3DSetObjRot(id, &rot);
  return id;
}

// The camera at eye looking towards a point: the game's camera task placed there, which hands it to the
// 3D layer every frame, and the 3D layer's camera at once.
inline void LookAt(K5WVector eye, K5WVector target) {
  const K5WVector dir = {target.x - eye.x, target.y - eye.y, target.z - eye.z, 0.0f};
  qujCameraSetType(QUJ_CAMERA_PLACED);
  qujCameraSetPosTarget(&eye, &target);
  Gxo3DSetCameraPos(&eye);
  Gxo3DSetCameraDir(&dir);
}

// The picture the display shows, as 480 x 272 RGBA words.
inline std::vector<uint32_t> Shown() {
  std::vector<uint32_t> shown(size_t(kDisplayWidth) * kDisplayHeight);
  EXPECT_TRUE(PlatformDisplayCopyShown(shown.data()));
  return shown;
}

// Compares the shown picture with tests/gxo/golden/NAME.png (common/GoldenPicture.h).
inline void ExpectShownGolden(const std::string& name) {
  const std::vector<uint32_t> got = Shown();
  quj_test::ExpectGoldenPicture(got.data(), kDisplayWidth,
                                std::string(QUJ_SOURCE_DIR) + "/tests/gxo/golden/" + name + ".png", name);
}

}  // namespace objects_test
