// The bitmap font reader of the font pages (the .hex font a tool is given): the input read as a font,
// and a font it accepts drawn into the pages.
#include <cstdint>
#include <string>

#include "tools/fontpages/FontPages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  fontpages::HexFont font;
  std::string error;
  if (fontpages::ReadHexFont(std::string(reinterpret_cast<const char*>(data), size), &font, &error))
    fontpages::DrawPages(font);
  return 0;
}
