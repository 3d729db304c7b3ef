// htmldump: prints the document tree the browser builds from an HTML page, or draws the page as netquj
// shows it.
//
//     htmldump [--charset NAME] [--piece BYTES] FILE
//     htmldump [--png SCREEN.png] [--page-png PAGE.png] [--font HEX] [--load-limit SECONDS] FILE
//
// NAME is auto (the default: from the page's META element, else detected), shift_jis, euc-jp,
// iso-2022-jp, utf-8 or iso-8859-1, as an HTTP charset would give it. --piece feeds the page in pieces
// of that many bytes, as the network delivers it. The output is UTF-8.
//
// --png writes the 480 x 272 screen of the page laid out by the whole browser as netquj configures it,
// with the game's font (the .hex font its font pages are drawn from; --font names another); --page-png
// the whole page height, 480 wide. The page's pictures and style sheets are read from beside it. A page
// still loading after SECONDS (30, the online task's limit, unless --load-limit says otherwise) has no
// picture.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "browser/host/os/EMem.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformPng.h"
#include "tools/common/ToolFiles.h"
#include "tools/common/ToolOptions.h"
#include "tools/htmldump/HtmlDumpPage.h"
#include "tools/htmldump/HtmlPicture.h"
#include "tools/viewpic/ViewPic.h"

namespace {

const std::string kUsage =
    "usage: htmldump [--charset NAME] [--piece BYTES] FILE\n"
    "       htmldump [--png SCREEN.png] [--page-png PAGE.png] [--font HEX] [--load-limit SECONDS] FILE\n"
    "A page still loading after SECONDS (default " +
    std::to_string(htmldump::kDefaultLoadLimit) + ") has no picture.\n";

int Usage() {
  std::fputs(kUsage.c_str(), stderr);
  return 2;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "htmldump: %s\n", why.c_str());
  return 1;
}

// The picture mode: the screen and the whole page as PNG files.
int Pictures(const char* path, const std::string& fontPath, int loadLimit, const std::string& screenPng,
             const std::string& pagePng) {
  std::string font, error;
  if (!ToolReadFile(fontPath, &font, &error)) return Fail(error);
  htmldump::PagePictures pictures;
  if (!htmldump::RenderPage(path, font, !pagePng.empty(), loadLimit, &pictures, &error)) return Fail(error);
  if (!screenPng.empty() && !PlatformPngWrite(screenPng, pictures.screen.data(), htmldump::kScreenWidth,
                                              htmldump::kScreenHeight, htmldump::kScreenWidth, false, &error))
    return Fail(error);
  if (!pagePng.empty() && !PlatformPngWrite(pagePng, pictures.page.data(), htmldump::kScreenWidth, pictures.pageHeight,
                                            htmldump::kScreenWidth, false, &error))
    return Fail(error);
  if (pictures.cut) std::fprintf(stderr, "htmldump: the page picture is cut at %d lines\n", htmldump::kMaxPageHeight);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (ToolAnswerHelp(argc, argv, kUsage.c_str())) return 0;
  htmldump::PageOptions options;
  const char* path = nullptr;
  std::string screenPng, pagePng, font = viewpic::GameFontPath();
  int loadLimit = htmldump::kDefaultLoadLimit;
  bool treeOption = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--png" && i + 1 < argc) {
      screenPng = argv[++i];
    } else if (a == "--page-png" && i + 1 < argc) {
      pagePng = argv[++i];
    } else if (a == "--font" && i + 1 < argc) {
      font = argv[++i];
    } else if (a == "--load-limit" && i + 1 < argc) {
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      if (!end || *end || n < 1 || n > 86400) return Usage();
      loadLimit = int(n);
    } else if (a == "--charset" && i + 1 < argc) {
      treeOption = true;
      options.chrCode = htmldump::CharsetCode(argv[++i]);
      if (options.chrCode < 0) {
        std::fprintf(stderr, "htmldump: unknown charset %s\n", argv[i]);
        return 2;
      }
    } else if (a == "--piece" && i + 1 < argc) {
      treeOption = true;
      char* end = nullptr;
      long n = std::strtol(argv[++i], &end, 10);
      if (!end || *end || n < 1 || n > (1 << 30)) return Usage();
      options.pieceSize = static_cast<uint32_t>(n);
    } else if (!path && !a.empty() && a[0] != '-') {
      path = argv[i];
    } else {
      return Usage();
    }
  }
  if (!path) return Usage();
  const bool pictureMode = !screenPng.empty() || !pagePng.empty();
  if (pictureMode && treeOption) return Usage();
  std::string bytes, error;
  if (!ToolReadFile(path, &bytes, &error)) return Fail(error);
  if (pictureMode) return Pictures(path, font, loadLimit, screenPng, pagePng);
  if (bytes.size() > (8u << 20)) {
    std::fprintf(stderr, "htmldump: %s is larger than 8 MB\n", path);
    return 1;
  }
  // The pool the browser's blocks come from: room for the page many times over.
  const size_t poolBytes = (32u << 20) + bytes.size() * 64;
  void* block = PlatformHeapAlloc(poolBytes);
  if (!block || E_init(0, block, poolBytes) != 0) {
    std::fprintf(stderr, "htmldump: out of memory\n");
    return 1;
  }
  std::string dump = htmldump::DumpPage(bytes, options);
  if (dump.empty()) {
    std::fprintf(stderr, "htmldump: the document could not be built\n");
    return 1;
  }
  std::fwrite(dump.data(), 1, dump.size(), stdout);
  return 0;
}
