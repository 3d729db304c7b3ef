// Text chunk files (the trivia texts "unchiku.bin"): every trivia entry of every type looked up, and a
// chunk walk past the last entry.
#include <cstring>

#include "FuzzInput.h"
#include "game/state/voraJigsawData.h"
#include "game/state/voraTextChunk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  fuzz::ConsoleInput in(data, size);
  if (!in.ok()) return 0;
  const uint32_t n = uint32_t(size);
  static volatile size_t total;  // keeps the reads
  for (int32_t type = -1; type <= 5; type++)
    for (int32_t i = 0; i < 455; i += type == 4 ? 1 : 7)
      total = total + std::strlen(kmvoraGetUnchikuTextSized(in.bytes(), n, type, i));
  for (int32_t c = 0; c < 2000; c += 97)
    if (const char* text = kmvoraGetTextChunk(in.bytes(), n, c)) total = total + std::strlen(text);
  return 0;
}
