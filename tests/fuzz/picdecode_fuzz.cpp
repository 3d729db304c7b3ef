// The picture tool's decoding (picdecode::Decode): the kind read from the first bytes, then the browser's
// decoder, refusing a file whose data ends before its end mark, over arbitrary bytes.
#include <cstdint>
#include <vector>

#include "BrowserPool.h"
#include "tools/picdecode/PicDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 18) || !fuzz::BrowserPool()) return 0;
  picdecode::Picture picture;
  std::string error;
  picdecode::Decode(std::vector<uint8_t>(data, data + size), &picture, &error);
  return 0;
}
