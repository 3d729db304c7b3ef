// Pad scripts (--pad-script): the parser, then the pad driven through the script's frames.
#include <string>

#include "platform/PlatformPad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  PlatformPadReset();
  std::string error;
  if (PlatformPadParseScript(std::string(reinterpret_cast<const char*>(data), size), &error)) {
    SceCtrlData pad;
    SceCtrlLatch latch;
    for (int frame = 0; frame < 64; frame++) {
      sceCtrlReadLatch(&latch);
      sceCtrlPeekBufferPositive(&pad, 1);
    }
  }
  PlatformPadReset();
  return 0;
}
