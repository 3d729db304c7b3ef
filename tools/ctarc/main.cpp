// quj_ctarc: writes a CT archive.
//
//   quj_ctarc --kind CTS|CTD|CTA [--align N] --out FILE.cts ENTRY...
//   ENTRY is NAME=PATH, PATH (named by the file's own name) or @LIST (a file of such lines).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/common/ToolOptions.h"
#include "tools/ctarc/CtWriter.h"

namespace {
const char kUsage[] = "usage: quj_ctarc --kind CTS|CTD|CTA [--align N] --out FILE.cts ENTRY...\n";
}  // namespace

int main(int argc, char** argv) {
  if (ToolAnswerHelp(argc, argv, kUsage)) return 0;
  std::string kind, out, error;
  unsigned long align = kCtDefaultAlign;
  std::vector<ArchiveEntry> entries;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    if ((a == "--kind" || a == "--out" || a == "--align") && i + 1 < argc) {
      const std::string v = argv[++i];
      if (a == "--kind")
        kind = v;
      else if (a == "--out")
        out = v;
      else {
        char* end = nullptr;
        align = strtoul(v.c_str(), &end, 10);
        if (v.empty() || *end != 0 || align > 1u << 20) align = 0;  // refused below
      }
    } else if (!ArchiveReadEntry(a, &entries, &error)) {
      fprintf(stderr, "quj_ctarc: %s\n", error.c_str());
      return 1;
    }
  }
  if (kind.empty() || out.empty()) {
    fputs(kUsage, stderr);
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (!CtBuildArchive(kind, entries, static_cast<uint32_t>(align), &bytes, &error)) {
    fprintf(stderr, "quj_ctarc: %s: %s\n", out.c_str(), error.c_str());
    return 1;
  }
  if (!ArchiveWriteFile(out, bytes)) {
    fprintf(stderr, "quj_ctarc: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
