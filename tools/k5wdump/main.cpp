// k5wdump FILE: prints the tree of a model, motion or collision file; of a damaged one, the tree as far
// as it can be read and one line on standard error saying what stopped it (exit 1).
#include <cstdio>

#include "tools/common/ToolOptions.h"
#include "tools/k5wwriter/K5WWriter.h"

int main(int argc, char** argv) {
  if (ToolAnswerHelp(argc, argv, "usage: k5wdump FILE\n")) return 0;
  if (argc != 2) {
    std::fprintf(stderr, "usage: k5wdump FILE\n");
    return 2;
  }
  std::string data, error, text;
  if (!k5wtool::ReadFile(argv[1], &data, &error)) {
    std::fprintf(stderr, "k5wdump: %s\n", error.c_str());
    return 1;
  }
  // the tree as far as it can be read, then one line on what stopped it
  std::string why;
  const bool ok = k5wtool::DumpFile(std::vector<uint8_t>(data.begin(), data.end()), &text, &why);
  std::fputs(text.c_str(), stdout);
  if (!ok) std::fprintf(stderr, "k5wdump: %s: %s\n", argv[1], why.c_str());
  return ok ? 0 : 1;
}
