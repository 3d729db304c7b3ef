// HTTP date texts from response headers and cookie attributes: reading, and writing back what was read.
#include <cstdint>
#include <cstring>
#include <string>

#include "browser/loader/net/HttpDate.h"
#include "platform/PlatformClock.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PlatformClockUseVirtualTime(ScePspDateTime{2024, 5, 1, 12, 0, 0, 0});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);  // a header value ends at its NUL
  const int t = http_parseDate(text.c_str());
  const char* written = http_formatDate(t);
  if (t > 0 && http_parseDate(written) != t) __builtin_trap();  // what is written reads back the same
  if (t <= 0 && written[0] != '\0') __builtin_trap();
  (void)http_compareTime(t, -1);
  return 0;
}
