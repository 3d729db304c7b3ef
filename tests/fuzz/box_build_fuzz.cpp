// Page bytes through the document builder and the box builders: the first byte picks where the page
// is cut into a first part built while the page still loads and the rest; the rest of the input is the
// page. The boxes are built in the two runs, walked and dropped with the document; every block goes
// back to the pool.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/browser/layout/BoxDump.h"
#include "tests/browser/layout/BoxPage.h"
#include "tests/browser/layout/TestFont.h"
#include "tests/fuzz/BrowserFuzzPool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16) || !fuzz::BrowserPoolReady()) return 0;
  static lo_test::FixedFont* font = new lo_test::FixedFont;  // lives for the whole run
  (void)font;
  const int before = fuzz::BrowserPoolUsed();
  const std::string html(reinterpret_cast<const char*>(data) + 1, size - 1);
  lo_test::BoxPage page;
  if (page.Open()) {
    const size_t cut = html.empty() ? 0 : data[0] * html.size() / 256;
    lo_test::DumpBoxes(page.BuildInTwo(html, cut));
  }
  page.Close();
  if (fuzz::BrowserPoolUsed() != before) std::abort();
  return 0;
}
