// The frame of the fuzz targets that build a test page of their own from an input: the first byte is
// the target's, the rest is the page. The fixed-metric font lives for the whole run; every block the
// page took must be back in the pool once it is closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/browser/layout/BoxPage.h"
#include "tests/browser/layout/TestFont.h"
#include "tests/fuzz/BrowserFuzzPool.h"

namespace fuzz {

// Calls use(page, first byte, html) on an open page; always answers 0.
template <typename Use>
int OnBoxPage(const uint8_t* data, size_t size, Use use) {
  if (size < 1 || size > (1u << 16) || !BrowserPoolReady()) return 0;
  static lo_test::FixedFont* font = new lo_test::FixedFont;
  (void)font;
  const int before = BrowserPoolUsed();
  const std::string html(reinterpret_cast<const char*>(data) + 1, size - 1);
  lo_test::BoxPage page;
  if (page.Open()) use(page, data[0], html);
  page.Close();
  if (BrowserPoolUsed() != before) std::abort();
  return 0;
}

}  // namespace fuzz
