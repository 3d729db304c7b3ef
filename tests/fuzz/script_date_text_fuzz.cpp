// Date text from page scripts (Date.parse and new Date(text)): the bytes, as Latin-1 units, are parsed
// into a date's fields and its time value is computed; any text gives a number (NaN included).
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "browser/script/jsDate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  uint16_t units[4096];
  for (size_t i = 0; i < size; ++i) units[i] = data[i];
  js_Date d{};
  js_parseDate(&d, units, static_cast<int32_t>(size));
  const double t = js_dateTime(&d);
  if (d.valid && !std::isfinite(t)) std::abort();
  return 0;
}
