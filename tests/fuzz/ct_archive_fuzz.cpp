// CT archives ("CTS", "CTD", "CTA"): the whole-archive check and registration in the CT list, then
// every entry read back by name as the loads read it, and the group released.
#include <cstring>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "gxo/GxoFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static const GxoDiscFile kNoFiles[] = {{nullptr, 0, 0}};
  GxoSetDiscFileTable(kNoFiles, 0);  // names not in the list are not looked for on a disc
  fuzz::ConsoleInput in(data, size);
  if (!in.ok()) return 0;
  if (GxoEntryCTListSize(in.bytes(), uint32_t(size), 1)) {
    // the entries' names, as the check accepted them
    uint32_t count;
    std::memcpy(&count, in.bytes() + 4, 4);
    std::vector<uint8_t> buffer;
    for (uint32_t i = 0; i < count && i < 64; i++) {
      const std::string path =
          std::string("disc0:/PSP_GAME/") + reinterpret_cast<const char*>(in.bytes() + 8 + 44 * i + 16);
      const int32_t bytes = GxoGetFileSize(path.c_str());
      if (bytes < 0) continue;
      buffer.assign(size_t(bytes) + 1, 0);
      GxoReadFile(path.c_str(), buffer.data());
      GxoLoadFile(path.c_str(), 1, 0);
      GxoFindCTList(path.c_str());
    }
  }
  GxoReleaseCTList(1);
  return 0;
}
