// Page bytes through the document builder as the page loader feeds them: the first byte picks the
// piece size, the second the HTTP charset (or none); the rest is the page. The character set is chosen,
// the pieces cut, decoded, tokenized and built into a document tree, which is dumped and dropped; every
// block goes back to the pool.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/fuzz/BrowserFuzzPool.h"
#include "tools/htmldump/HtmlDumpPage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 16) || !fuzz::BrowserPoolReady()) return 0;
  const int before = fuzz::BrowserPoolUsed();
  htmldump::PageOptions options;
  options.pieceSize = data[0] % 65;  // 0: the page at once
  options.chrCode = data[1] % 6;
  htmldump::DumpPage(std::string(reinterpret_cast<const char*>(data) + 2, size - 2), options);
  if (fuzz::BrowserPoolUsed() != before) std::abort();
  return 0;
}
