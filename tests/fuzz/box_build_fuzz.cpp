// Page bytes through the document builder and the box builders: the first byte picks where the page
// is cut into a first part built while the page still loads and the rest; the rest of the input is the
// page. The boxes are built in the two runs, walked and dropped with the document; every block goes
// back to the pool.
#include <cstdint>
#include <string>

#include "tests/browser/layout/BoxDump.h"
#include "tests/fuzz/BoxPageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::OnBoxPage(data, size, [](lo_test::BoxPage& page, uint8_t first, const std::string& html) {
    const size_t cut = html.empty() ? 0 : first * html.size() / 256;
    lo_test::DumpBoxes(page.BuildInTwo(html, cut));
  });
}
