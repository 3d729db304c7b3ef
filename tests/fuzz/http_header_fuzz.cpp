// HTTP response header blocks: the input parsed whole (exactly its size, so a read past it is
// reported), copied and freed, and each of its lines parsed by itself without its CR LF.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "BrowserFuzzPool.h"
#include "browser/host/base/HdrInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16) || !fuzz::BrowserPoolReady()) return 0;
  std::unique_ptr<char[]> text(new char[size > 0 ? size : 1]);
  if (size) memcpy(text.get(), data, size);
  const int used = fuzz::BrowserPoolUsed();
  hdr_Info* h = hdr_parse(text.get(), static_cast<int>(size));
  if (h) {
    if (h->body && (h->body < text.get() || h->body > text.get() + size)) std::abort();
    hdr_Info* copy = hdr_copy(h);
    hdr_free(h);
    hdr_free(copy);
  }
  hdr_Info* lines = hdr_parse("", 0);
  if (lines) {
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
      if (i == size || text[i] == '\n') {
        std::unique_ptr<char[]> line(new char[i - start + 1]);
        memcpy(line.get(), text.get() + start, i - start);
        hdr_parseLine(lines, line.get(), static_cast<int>(i - start));
        start = i + 1;
      }
    }
    hdr_free(lines);
  }
  if (fuzz::BrowserPoolUsed() != used) std::abort();
  return 0;
}
