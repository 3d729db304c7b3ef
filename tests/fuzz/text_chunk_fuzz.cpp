// Text chunk files (the trivia texts "unchiku.bin"): every trivia entry of every type looked up, and a
// chunk walk past the last entry.
#include <cstring>
#include <initializer_list>

#include "FuzzInput.h"
#include "game/state/voraJigsawData.h"
#include "game/state/voraTextChunk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  fuzz::ConsoleInput in(data, size);
  if (!in.ok()) return 0;
  const uint32_t n = uint32_t(size);
  static volatile size_t total;  // keeps the reads
  // every seventh entry of each type and the ends of the types' ranges: each lookup walks the chunks
  // from the first, so looking up every entry would cost the square of their number for no new path
  for (int32_t type = -1; type <= 5; type++) {
    for (int32_t i = 0; i < 455; i += 7) total = total + std::strlen(kmvoraGetUnchikuTextSized(in.bytes(), n, type, i));
    for (int32_t i : {-1, 299, 300, 454, 455})
      total = total + std::strlen(kmvoraGetUnchikuTextSized(in.bytes(), n, type, i));
  }
  for (int32_t c = 0; c < 2000; c += 97)
    if (const char* text = kmvoraGetTextChunk(in.bytes(), n, c)) total = total + std::strlen(text);
  return 0;
}
