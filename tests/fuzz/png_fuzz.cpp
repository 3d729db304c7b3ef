// PNG pictures read by our own codec (stored golden pictures, screenshots compared by the tests).
#include <string>
#include <vector>

#include "platform/PlatformPng.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  std::string error;
  PlatformPngDecode(data, size, &pixels, &width, &height, &error);
  return 0;
}
