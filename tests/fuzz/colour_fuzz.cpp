// Colour texts and resource names: the input (cut at its first NUL) as a colour, with and without a
// leading "#", and as a file name and media type for the MIME table.
#include <cstdlib>
#include <string>

#include "BrowserFuzzPool.h"
#include "browser/host/base/MimeType.h"
#include "browser/host/view/ColValue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 12) || !fuzz::BrowserPoolReady()) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int used = fuzz::BrowserPoolUsed();
  col_parse(text.c_str());
  col_parseName(("#" + text).c_str());
  mime_getTypeByExtension(text.c_str());
  mime_getTypeByName(text.c_str());
  mime_isKnownName(text.c_str());
  mime_hasKnownExtension(text.c_str());
  if (fuzz::BrowserPoolUsed() != used) std::abort();
  return 0;
}
