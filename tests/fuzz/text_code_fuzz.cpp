// Text code conversion of outside text (typed text, save texts): the input as Shift-JIS and as UTF-8,
// through UCS-2 and back, each output buffer exactly as large as the conversion may fill.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gxo/GxoSjis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::vector<char> text(data, data + size);
  text.push_back(0);  // the conversions read NUL-terminated texts
  const int32_t n = int32_t(size);
  std::vector<uint8_t> ucs2(size_t(2 * n + 2));
  const int32_t units = GxoSjisToUcs2String(ucs2.data(), text.data(), int32_t(ucs2.size()));
  std::vector<char> sjis(size_t(units + 1));
  GxoUcs2ToSjisString(sjis.data(), ucs2.data(), units, int32_t(sjis.size()));
  std::vector<char> utf8(size_t(units / 2 * 3 + 1));
  GxoUcs2ToUtf8(utf8.data(), ucs2.data(), units, int32_t(utf8.size()));
  const int32_t back = GxoUtf8ToUcs2(ucs2.data(), text.data(), int32_t(ucs2.size()));
  GxoUcs2ToUtf8(utf8.data(), ucs2.data(), back > 0 ? back - 1 : 0, int32_t(utf8.size()));
  // tight buffers: every size from nothing to a few bytes
  for (int32_t room = 0; room < 6; ++room) {
    GxoSjisToUcs2String(ucs2.data(), text.data(), room);
    GxoUcs2ToSjisString(sjis.data(), ucs2.data(), units, room < int32_t(sjis.size()) ? room : 0);
    GxoUtf8ToUcs2(ucs2.data(), text.data(), room);
  }
  return 0;
}
