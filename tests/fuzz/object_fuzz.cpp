// 3D objects made of a file as the framework serves it from an archive: a model ("K5W_BIN") becomes an
// object with the sample figure's motions, a motion ("K5W_K5M") moves the sample figure, a collision
// map ("K5W_K5C") is the ground of the sample hill. Each object is stepped, blended, made translucent,
// has its materials and layers set and its texture swapped, is drawn (the frame's list run by the
// executor, nothing rasterised) and asked for the ground under a grid of points, with a ground shadow
// over it; then everything is released.
#include <cstring>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "game/kmGame.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo3d/Gxo3D.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/gxo3d/Gxo3DShadow.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "gxo/kmMain.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformGu.h"
#include "tools/ctarc/CtWriter.h"

namespace {

constexpr const char* kFuzzDir = "disc0:/PSP_GAME/USRDIR/fuzz/";
constexpr const char* kModelDir = "disc0:/PSP_GAME/USRDIR/data/model/";

void NoDraw(void*, const GeDraw&, const GeState&) {}

void StartOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  PlatformClockUseVirtualTime(ScePspDateTime{2005, 9, 30, 12, 0, 0, 0});
  kmInstallGame();
  kmAppStartUp();
  kmFrameLoopOnce();  // enters the start mode
  PlatformGuSetDrawHook(NoDraw, nullptr);
  const K5WVector eye = {160, -200, -60, 1}, dir = {0, 180, 240, 0};
  Gxo3DSetCameraPos(&eye);
  Gxo3DSetCameraDir(&dir);
}

// The motion names of a list (15-byte fields, an empty one last).
std::string Names(std::initializer_list<const char*> names) {
  std::string out;
  for (const char* n : names) {
    std::string field = n;
    field.resize(kGxoObjNameField, '\0');
    out += field;
  }
  return out + std::string(kGxoObjNameField, '\0');
}

// A frame as the frame loop runs it for the objects: the object frame, texture binding, the stages,
// the objects and shadows drawn, the engine frame ended and its list run.
void Frame() {
  Gxo3DObjectFrame();
  Gxo3DUpdateView();
  Gxo3DInstallTextureTable();
  Gxo3DUpdateObjects();
  Gxo3DBeginFrame();
  for (int s = 0; s <= 5; s++) Gxo3DCreateStage(&Gxo3DCameraDesc, &Gxo3DSceneLights, float(s));
  Gxo3DDrawShadows(1);
  for (int s = 0; s <= 5; s++) Gxo3DDrawObjects(s);
  Gxo3DEndFrame();
  Gxo3DSubmitFrame(Gxo3DGetContext());
}

void Exercise(GxoObjID id) {
  Gxo3DPlayObjMotion(id, 0, 1);
  Frame();
  Gxo3DPlayObjMotionBlend(id, 1, 0);
  for (int32_t n = 0; n < Gxo3DGetObjNodeCount(id); n += 2) Gxo3DSetNodeAlpha(id, n, 0.5f);
  Gxo3DSetNodeDisp(id, 0, 0);
  Gxo3DSetObjSortNode(id, Gxo3DGetObjNodeCount(id) - 1);
  Gxo3DSetObjTexture(id, 0, 0);
  Frame();
  Gxo3DSetObjMaterial(id, 0, 0, 5.0f);
  Gxo3DSetObjLayer(id, 3, 1, 0.25f);
  Gxo3DRestoreObjTextures(id);
  for (int i = 0; i < 6; i++) Frame();
  K5WVector out;
  for (int i = 0; i < Gxo3DGetObjNodeCount(id) && i < 8; i++) Gxo3DGetNodePos(id, i, &out);
}

void Ground(GxoObjID id) {
  Gxo3DSetShadowGround(id);
  Gxo3DSetShadowTexture(0);
  const int32_t shadow = Gxo3DCreateShadow();
  Gxo3DSetShadowSize(shadow, 40);
  K5WVector out;
  for (float x = -40; x <= 360; x += 50) {
    for (float z = -40; z <= 360; z += 50) {
      const K5WVector at = {x, -300, z, 1};
      Gxo3DGetObjCollisionY(id, &out, &at);
      Gxo3DGetObjSlope(id, &at);
      Gxo3DGetGroundY(id, &at);
    }
  }
  const K5WVector turn = {0.3f, 1.2f, -0.2f, 1}, place = {20, 5, -10, 1};
  Gxo3DSetObjRot(id, &turn);
  Gxo3DSetObjTrs(id, &place);
  const K5WVector at = {160, 0, 160, 1};
  Gxo3DSetShadowPos(shadow, &at);
  Frame();
  Gxo3DGetObjCollisionY(id, &out, &at);
  Gxo3DClearShadows();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8 || size > (1u << 20)) return 0;
  StartOnce();
  // The file, the archive's only entry, ends the archive: a read past it leaves console memory's block.
  std::vector<uint8_t> archive;
  std::string error;
  if (!CtBuildArchive("CTS", {{"fuzz.bin", std::vector<uint8_t>(data, data + size)}}, 64, &archive, &error)) return 0;
  archive.resize(size_t(CtDataAreaOffset(1)) + size);
  fuzz::ConsoleInput in(archive.data(), archive.size());
  if (!in.ok() || GxoEntryCTListSize(in.bytes(), uint32_t(in.size()), 2) != 1) return 0;
  const std::string path = std::string(kFuzzDir) + "fuzz.bin";

  if (std::memcmp(data, "K5W_BIN", 8) == 0) {
    const GxoObjID id = Gxo3DCreateObject("fuzz.bin", kFuzzDir, 1, GXO_MEM_SECTION, 0);
    if (id >= 0) {
      const std::string names = Names({"walk.k5m", "wave.k5m"});
      Gxo3DLoadObjMotions(id, names.data(), kModelDir, GXO_MEM_SECTION, 0);
      Exercise(id);
    }
  } else if (std::memcmp(data, "K5W_K5M", 8) == 0) {
    const GxoObjID id = Gxo3DCreateObject("figure.k5r", kModelDir, 2, GXO_MEM_SECTION, 0);
    if (id >= 0) {
      const std::string names = Names({"fuzz.bin", "walk.k5m"});
      Gxo3DLoadObjMotions(id, names.data(), kFuzzDir, GXO_MEM_SECTION, 0);
      Gxo3DLoadObjMotion(id, "walk.k5m", kModelDir, 1, GXO_MEM_SECTION, 0);
      Exercise(id);
    }
  } else if (std::memcmp(data, "K5W_K5C", 8) == 0) {
    const GxoObjID id = Gxo3DCreateObject("hill.k5r", kModelDir, 3, GXO_MEM_SECTION, 0);
    if (id >= 0 && Gxo3DLoadObjCollision(id, path.c_str(), GXO_MEM_SECTION, 0) == 0) Ground(id);
  }
  Gxo3DReleaseObjects();
  Gxo3DReleaseUnusedTextures();
  GxoReleaseCTList(2);
  return 0;
}
