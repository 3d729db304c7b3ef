// Pad scripts (--pad-script): the parser, then the pad driven through the script's frames; and the same
// bytes shown as safe text (as a bad line of a script is): valid UTF-8 with no control character.
#include <cstdlib>
#include <string>

#include "platform/PlatformDialog.h"
#include "platform/PlatformPad.h"
#include "platform/PlatformText.h"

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
  // the script's dialog answers that no dialog took: left queued, they would stay allocated from one
  // input to the next, and libFuzzer would scan all memory for a leak after every input
  PlatformDialogReset();
  PlatformPadReset();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string shown = PlatformShownText(bytes);
  if (!PlatformIsUtf8(shown)) std::abort();
  for (char c : shown)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') || c == 0x7F) std::abort();
  return 0;
}
