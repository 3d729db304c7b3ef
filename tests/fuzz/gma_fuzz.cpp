// Texture archives (.gma) as the start-up registers them: the archive served from the CT list, its
// entries checked against it and each registered as a texture through the picture loader; then as the
// field and the loading screen register a map's archive (qujGmaEntryTextures). The textures an input
// added are released again after each.
#include <array>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "game/field/qujGma.h"
#include "game/kmGame.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "gxo/kmMain.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformPad.h"

namespace {

constexpr uint32_t kDataArea = 2048;  // a one-entry CT archive's data area

void StartProgramOnce() {
  static bool started = false;
  if (started) return;
  PlatformClockUseVirtualTime(ScePspDateTime{2006, 5, 1, 12, 0, 0, 0});
  PlatformPadReset();
  kmInstallGame();
  kmAppStartUp();
  started = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  StartProgramOnce();
  // a CT archive holding the input as its one entry, so that the load finds it by name; built in a
  // buffer kept between inputs (cleared whole each time) and copied into console memory of its size
  static std::vector<uint8_t> archive;
  archive.assign(kDataArea + size, 0);
  std::memcpy(archive.data(), "CTS", 4);
  const uint32_t header[2] = {1, 0};
  std::memcpy(archive.data() + 4, header, 4);
  const uint32_t entry[4] = {0, 0, 0, uint32_t(size)};
  std::memcpy(archive.data() + 8, entry, sizeof entry);
  std::memcpy(archive.data() + 8 + 16, "fz.gma", 7);
  if (size) std::memcpy(archive.data() + kDataArea, data, size);
  fuzz::ConsoleInput in(archive.data(), archive.size());
  if (!in.ok() || !GxoEntryCTListSize(in.bytes(), uint32_t(archive.size()), 1)) return 0;
  static std::array<int32_t, kGxoTextureMax> before;  // every entry set below, before each load
  auto releaseAdded = [&] {
    for (int32_t id = 0; id < kGxoTextureMax; id++)
      for (int32_t n = Gxo3DGetTextureRefCount(id); n > before[size_t(id)]; n--) Gxo3DReleaseTexture(id);
  };
  for (int32_t id = 0; id < kGxoTextureMax; id++) before[size_t(id)] = Gxo3DGetTextureRefCount(id);
  kmEntryGmaTextures("disc0:/PSP_GAME/USRDIR/data/start/fz.gma");
  releaseAdded();
  qujGmaEntryTextures(in.bytes() + kDataArea, uint32_t(size), GXO_MEM_SECTION, 6, "fz.gma");
  releaseAdded();
  GxoReleaseCTList(1);
  return 0;
}
