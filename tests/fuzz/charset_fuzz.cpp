// The browser's character-set converters, detection and UTF-8 fitting over arbitrary bytes (and the
// same bytes as UCS-2 units for the encoders), each counted and then run into an exactly sized buffer;
// and decoding in pieces (the first byte chooses their size) against decoding the whole.
#include <cstdio>
#include <cstdlib>

#include "browser/host/CharsetExercise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::string fault = charset_test::ExerciseConverters(data, size);
  if (fault.empty() && size > 0) fault = charset_test::ExercisePieces(data + 1, size - 1, 1 + data[0] % 16);
  if (!fault.empty()) {
    std::fprintf(stderr, "charset fault: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
