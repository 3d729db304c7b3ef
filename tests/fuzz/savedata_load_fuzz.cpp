// Save folders read back: the input split into a data file, PARAM.BIN and ICON0.PNG of a save in a
// temporary save root, loaded through the savedata dialog's cycle with buffers of fixed sizes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/PlatformSavedata.h"

namespace {

std::string Root() {
  // kept for the whole run (never destroyed), so the exit handler that removes it can still read it
  static const std::string* root = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/quj_savedata_fuzz_XXXXXX";
    char* made = mkdtemp(t.data());
    if (!made) std::abort();
    auto* kept = new std::string(made);
    std::atexit([] { rmdir(Root().c_str()); });
    return kept;
  }();
  return *root;
}

void Put(const std::string& path, const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string folder = Root() + "/ZQPV482130000";
  mkdir(folder.c_str(), 0755);
  // the first two bytes choose where the data file ends and PARAM.BIN begins
  const size_t cut1 = size >= 2 ? (data[0] | data[1] << 8) % (size + 1) : size;
  const size_t cut2 = cut1 + (size - cut1) / 2;
  Put(folder + "/REVO.BIN", data, cut1);
  Put(folder + "/PARAM.BIN", data + cut1, cut2 - cut1);
  Put(folder + "/ICON0.PNG", data + cut2, size - cut2);

  PlatformSavedataReset();
  PlatformSavedataSetRoot(Root());
  static std::vector<uint8_t> buf(4096), icon(1024), icon1(16);
  for (int mode : {kSceSavedataLoad, kSceSavedataListLoad, kSceSavedataSizes}) {
    static const char names[3][20] = {"0000", "0001", ""};
    SceUtilitySavedataParam p{};
    SceUtilitySavedataMsFreeInfo free{};
    SceUtilitySavedataUsedDataInfo used{};
    SceUtilitySavedataNeedInfo need{};
    p.base.size = sizeof p;
    p.mode = mode;
    std::snprintf(p.gameName, sizeof p.gameName, "ZQPV48213");
    std::snprintf(p.saveName, sizeof p.saveName, "0000");
    std::snprintf(p.fileName, sizeof p.fileName, "REVO.BIN");
    std::snprintf(used.gameName, sizeof used.gameName, "ZQPV48213");
    std::snprintf(used.saveName, sizeof used.saveName, "0000");
    p.saveNameList = names;
    p.dataBuf = buf.data();
    p.dataBufSize = uint32_t(buf.size());
    p.icon0 = {icon.data(), uint32_t(icon.size()), 0};
    p.icon1 = {icon1.data(), uint32_t(icon1.size()), 0};
    p.msFree = &free;
    p.msData = &used;
    p.utilityData = &need;
    if (sceUtilitySavedataInitStart(&p) != 0) std::abort();
    for (int i = 0; i < 8 && sceUtilitySavedataGetStatus() != kSceUtilityStatusNone; ++i) {
      sceUtilitySavedataUpdate(2);
      sceUtilitySavedataShutdownStart();
    }
    if (p.base.result == 0 && (p.dataSize > buf.size() || p.icon0.size > icon.size())) std::abort();
    if (p.sfoParam.title[sizeof p.sfoParam.title - 1] != 0) std::abort();
  }
  unlink((folder + "/REVO.BIN").c_str());
  unlink((folder + "/PARAM.BIN").c_str());
  unlink((folder + "/ICON0.PNG").c_str());
  rmdir(folder.c_str());
  return 0;
}
