// quj_fontpages: draws the font pages of the sample disc and writes the glyph tables.
//
//   quj_fontpages --font FONT.hex --out-dir DIR [--table FILE]
//
// Writes DIR/font1.gim .. DIR/font7.gim (512 x 512) and DIR/fontA.gim (256 x 64), 4-bit indexed GIM
// pictures whose texels are transparent or opaque white, and with --table the glyph tables the font
// layer is compiled with (committed as gxo/gxofont/GxoFontTables.inc; a test keeps the two equal). Code
// points the font lacks are listed on standard error; their cells stay empty. A font that has none of
// them is refused.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/common/ToolFiles.h"
#include "tools/common/ToolOptions.h"
#include "tools/fontpages/FontPages.h"

namespace {

const char kUsage[] = "usage: quj_fontpages --font FONT.hex --out-dir DIR [--table FILE]";

int Fail(const std::string& message) {
  std::fprintf(stderr, "quj_fontpages: %s\n", message.c_str());
  return 1;
}

bool WriteFile(const std::string& path, const void* data, size_t size) {
  std::ofstream f(path, std::ios::binary);
  f.write(static_cast<const char*>(data), std::streamsize(size));
  return bool(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (ToolAnswerHelp(argc, argv, "usage: quj_fontpages --font FONT.hex --out-dir DIR [--table FILE]\n")) return 0;
  std::string fontPath, outDir, tablePath;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 < argc && a == "--font") {
      fontPath = argv[++i];
    } else if (i + 1 < argc && a == "--out-dir") {
      outDir = argv[++i];
    } else if (i + 1 < argc && a == "--table") {
      tablePath = argv[++i];
    } else {
      return Fail(kUsage);
    }
  }
  if (fontPath.empty() || outDir.empty()) return Fail(kUsage);
  std::string text, error;
  if (!ToolReadFile(fontPath, &text, &error)) return Fail(error);
  fontpages::HexFont font;
  if (!fontpages::ReadHexFont(text, &font, &error)) return Fail(fontPath + ": " + error);
  fontpages::Pages pages = fontpages::DrawPages(font);
  // a font with none of the characters (an empty file, another script's font) would give empty pages
  constexpr size_t kDrawn = fontpages::kFullCount + fontpages::kHalfCount;
  if (pages.missing.size() >= kDrawn)
    return Fail(fontPath + ": the font has none of the " + std::to_string(kDrawn) + " characters the pages draw");
  for (uint32_t cp : pages.missing) std::fprintf(stderr, "quj_fontpages: no glyph for U+%04X\n", cp);

  picwrite::GimOptions options;
  options.layout = picwrite::Layout::kT4;
  for (int i = 0; i <= fontpages::kPageCount; ++i) {
    const picwrite::Picture& p = i < fontpages::kPageCount ? pages.full[size_t(i)] : pages.half;
    std::string name = i < fontpages::kPageCount ? "font" + std::to_string(i + 1) : "fontA";
    std::vector<uint8_t> gim;
    if (!picwrite::WriteGim({p}, options, &gim, &error)) return Fail(name + ": " + error);
    if (!WriteFile(outDir + "/" + name + ".gim", gim.data(), gim.size())) return Fail("cannot write " + name);
  }
  if (!tablePath.empty()) {
    std::string table = fontpages::TableSource();
    if (!WriteFile(tablePath, table.data(), table.size())) return Fail("cannot write " + tablePath);
  }
  return 0;
}
