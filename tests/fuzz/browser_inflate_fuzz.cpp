// The browser's zlib inflater over a chain of pieces: the input whole, then cut into pieces at
// places taken from its own bytes, then whole with its output sized first for a length taken from its
// bytes; all must give the same result.
#include <cstdint>
#include <cstring>
#include <vector>

#include "BrowserPool.h"
#include "browser/host/image/zinInflate.h"

namespace {
struct Out {
  int rc;
  std::vector<uint8_t> bytes;
};

Out Inflate(const std::vector<uint8_t>& in, size_t pieceLength, int reserve = -1) {
  Out o{0, {}};
  size_t first = in.size() < pieceLength ? in.size() : pieceLength;
  zin_Stream* s = zin_open(in.data(), static_cast<int>(first));
  if (!s) return {-2, {}};
  for (size_t at = first; at < in.size(); at += pieceLength) {
    size_t n = in.size() - at < pieceLength ? in.size() - at : pieceLength;
    if (zin_append(s, in.data() + at, static_cast<int>(n)) != 0) {
      zin_close(s);
      return {-2, {}};
    }
  }
  if (reserve >= 0 && zin_reserve(s, reserve) != 0) {
    zin_close(s);
    return {-2, {}};
  }
  uint8_t* out = nullptr;
  int length = 0;
  o.rc = zin_inflate(s, &out, &length);
  if (length > 0) o.bytes.assign(out, out + length);
  zin_close(s);
  return o;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16) || !fuzz::BrowserPool()) return 0;
  std::vector<uint8_t> copy(data, data + size);
  Out whole = Inflate(copy, copy.size() + 1);
  size_t piece = size > 3 ? 1 + data[size - 1] % 17 : 1;
  Out pieces = Inflate(copy, piece);
  if (whole.rc != -2 && pieces.rc != -2 && (whole.rc != pieces.rc || whole.bytes != pieces.bytes)) __builtin_trap();
  Out sized = Inflate(copy, copy.size() + 1, size > 3 ? data[size - 2] * 311 + data[size - 3] : 0);
  if (whole.rc != -2 && sized.rc != -2 && (whole.rc != sized.rc || whole.bytes != sized.bytes)) __builtin_trap();
  return 0;
}
