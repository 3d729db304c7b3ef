// Fortune grass texts ("uso_data.bin"): every record of a file of 400 looked up, and lookups past them.
#include <cstring>
#include <initializer_list>

#include "FuzzInput.h"
#include "game/events/bixUranaisou.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  fuzz::ConsoleInput in(data, size);
  if (!in.ok()) return 0;
  static volatile size_t total;  // keeps the reads
  for (int32_t n : {-1, 0, 1, 2, 57, 398, 399, 400, 1 << 30}) {
    BixUranaisouRecord r{};
    if (bixUranaisouParseRecord(in.bytes(), uint32_t(size), n, &r))
      total = total + std::strlen(r.text) + size_t(r.kind);
  }
  return 0;
}
