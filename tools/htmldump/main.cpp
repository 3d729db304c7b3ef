// htmldump: prints the document tree the browser builds from an HTML page.
//
//     htmldump [--charset NAME] [--piece BYTES] FILE
//
// NAME is auto (the default: from the page's META element, else detected), shift_jis, euc-jp,
// iso-2022-jp, utf-8 or iso-8859-1, as an HTTP charset would give it. --piece feeds the page in pieces
// of that many bytes, as the network delivers it. The output is UTF-8.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "browser/host/os/EMem.h"
#include "platform/ConsoleHeap.h"
#include "tools/common/ToolFiles.h"
#include "tools/common/ToolOptions.h"
#include "tools/htmldump/HtmlDumpPage.h"

namespace {

const char kUsage[] = "usage: htmldump [--charset NAME] [--piece BYTES] FILE\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (ToolAnswerHelp(argc, argv, kUsage)) return 0;
  htmldump::PageOptions options;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--charset" && i + 1 < argc) {
      options.chrCode = htmldump::CharsetCode(argv[++i]);
      if (options.chrCode < 0) {
        std::fprintf(stderr, "htmldump: unknown charset %s\n", argv[i]);
        return 2;
      }
    } else if (a == "--piece" && i + 1 < argc) {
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
  std::string bytes, error;
  if (!ToolReadFile(path, &bytes, &error)) {
    std::fprintf(stderr, "htmldump: %s\n", error.c_str());
    return 1;
  }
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
