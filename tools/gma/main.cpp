// quj_gma: writes a texture archive (.gma).
//
//   quj_gma --out FILE.gma ENTRY...
//   ENTRY is NAME=PATH, PATH (named by the file's own name) or @LIST (a file of such lines).
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/ToolOptions.h"
#include "tools/gma/GmaWriter.h"

namespace {
const char kUsage[] = "usage: quj_gma --out FILE.gma ENTRY...\n";
}  // namespace

int main(int argc, char** argv) {
  if (ToolAnswerHelp(argc, argv, kUsage)) return 0;
  std::string out, error;
  std::vector<ArchiveEntry> entries;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (!ArchiveReadEntry(a, &entries, &error)) {
      fprintf(stderr, "quj_gma: %s\n", error.c_str());
      return 1;
    }
  }
  if (out.empty()) {
    fputs(kUsage, stderr);
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (!GmaBuildArchive(entries, &bytes, &error)) {
    fprintf(stderr, "quj_gma: %s: %s\n", out.c_str(), error.c_str());
    return 1;
  }
  if (!ArchiveWriteFile(out, bytes)) {
    fprintf(stderr, "quj_gma: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
