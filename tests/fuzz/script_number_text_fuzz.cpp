// Number texts of page scripts: the input read as UTF-16 units and as Latin-1 bytes by the
// text-to-number reader in every mode, each number written back at several precisions, and the
// written text read again. The text of a number well inside the double range reads back as a finite
// number.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ScriptFuzzEngine.h"
#include "browser/script/jsEngine.h"
#include "browser/script/jsNumber.h"
#include "browser/script/jsString.h"

namespace {

void Check(js_Value v) {
  if (v == JS_UNDEFINED) return;  // a number cell could not be had
  if (!js_isNumber(v)) std::abort();
  const double d = js_valueToDouble(v);
  for (int precision : {0, 1, 2, 16, 21}) {
    char text[JS_NUMBER_TEXT_MAX];
    const int n = js_formatNumberAscii(d, precision, text);
    if (n < 1 || n >= JS_NUMBER_TEXT_MAX) std::abort();
    std::vector<uint16_t> units(text, text + n);
    js_Value back = js_charsToNumber(nullptr, units.data(), n, 0, 1);
    if (std::fabs(d) < 1e307 && !std::isfinite(js_valueToDouble(back)) && back != JS_UNDEFINED) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096 || !fuzz::ScriptEngineReady()) return 0;
  std::vector<uint16_t> wide(size / 2);
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<uint16_t>(data[2 * i] | data[2 * i + 1] << 8);
  std::vector<uint16_t> narrow(data, data + size);
  for (int prefix = 0; prefix < 2; ++prefix) {
    for (int whole = 0; whole < 2; ++whole) {
      Check(js_charsToNumber(nullptr, wide.data(), static_cast<int>(wide.size()), prefix, whole));
      Check(js_charsToNumber(nullptr, narrow.data(), static_cast<int>(narrow.size()), prefix, whole));
    }
  }
  js_gc();  // nothing is held: every boxed number goes
  return 0;
}
