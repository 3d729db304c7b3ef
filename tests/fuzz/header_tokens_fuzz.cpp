// Header texts as the browser's cookie jar and I/O manager cut them: the token scanner over the input
// with their separator sets, paths without their query, and the bytes through a chunked buffer (written,
// read back in pieces, sought, released and copied).
#include <cstring>
#include <string>

#include "browser/host/base/LstBuf.h"
#include "browser/host/os/EMem.h"
#include "platform/ConsoleHeap.h"

namespace {

bool PoolReady() {
  static const bool ready = [] {
    constexpr size_t kBytes = 1u << 20;
    void* block = PlatformHeapAlloc(kBytes);
    return block && E_init(0, block, kBytes) == 0;
  }();
  return ready;
}

// Walks the text as "name=value; name=value" pairs and as a list of values, as the header readers do.
void Scan(const char* text) {
  struct Sets {
    const char* skip;
    const char* stop;
  };
  static constexpr Sets kSets[] = {{" \t", ";"}, {" \t;", "="}, {" ,", ","}, {"", " "}, {" \r\n", "\r\n"}};
  for (const Sets& s : kSets) {
    const char* p = text;
    for (int guard = 0; guard < 4096; guard++) {
      const char *start = nullptr, *end = nullptr;
      tok_next(p, s.skip, s.stop, &start, &end);
      if (start > end || end < p) __builtin_trap();
      if (!*end) break;
      p = end + 1;  // past the stop character (or the closing quote)
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16) || !PoolReady()) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);  // cut at the first NUL by the readers
  Scan(text.c_str());
  if (char* path = path_dupNoQuery(text.c_str())) {
    if (std::strlen(path) > 2048 || std::strpbrk(path, "?#")) __builtin_trap();
    E_free(nullptr, path);
  }
  const int chunk = 1 + (size > 0 ? data[0] % 64 : 0);
  buf_Stream* s = buf_create(chunk);
  if (!s) return 0;
  if (buf_write(s, data, int(size)) != int(size) || buf_getSize(s) != int(size)) __builtin_trap();
  std::string back;
  char piece[7];
  for (int n; (n = buf_read(s, piece, sizeof piece)) > 0;) back.append(piece, size_t(n));
  if (back != std::string(reinterpret_cast<const char*>(data), size)) __builtin_trap();
  buf_seek(s, int(size / 2));
  buf_releaseRead(s);
  if (buf_tell(s) != int(size / 2)) __builtin_trap();
  while (buf_getc(s) >= 0) {
  }
  buf_seek(s, 0);
  buf_Stream* copy = buf_dup(s);
  buf_free(copy);
  buf_free(s);
  return 0;
}
