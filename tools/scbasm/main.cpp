// quj_scbasm: the event script assembler and disassembler.
//   quj_scbasm asm SOURCE.txt OUT.scb     assemble (the source's format is in ScriptAsm.h)
//   quj_scbasm dis FILE.scb               print a script file as source
//   quj_scbasm item                       print the built-in item script
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/common/ToolFiles.h"
#include "tools/common/ToolOptions.h"
#include "tools/scbasm/ScriptAsm.h"

namespace {

const char kUsage[] = "usage: quj_scbasm asm SOURCE OUT.scb | dis FILE.scb | item\n";

// Gives 2, so a caller can tell a wrong command line from a read, assembly or write that failed,
// which gives 1.
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

// Each mode is matched together with its exact argument count, program name included: "asm" needs
// argc 4. A known mode with too few or too many arguments therefore falls through to the usage
// text.
int main(int argc, char** argv) {
  if (ToolAnswerHelp(argc, argv, kUsage)) return 0;
  if (argc < 2) return Usage();
  const std::string mode = argv[1];
  std::string error, text;
  if (mode == "asm" && argc == 4) {
    if (!ToolReadFile(argv[2], &text, &error)) {
      std::fprintf(stderr, "quj_scbasm: %s\n", error.c_str());
      return 1;
    }
    std::vector<uint8_t> file;
    if (!AssembleScript(text, &file, &error)) {
      std::fprintf(stderr, "quj_scbasm: %s: %s\n", argv[2], error.c_str());
      return 1;
    }
    // Opened after assembly has succeeded, so a source with errors leaves an existing output file
    // untouched. Binary mode keeps bytes equal to a line feed from being translated on Windows.
    std::ofstream out(argv[3], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    // Catches a failed open as well, since writing to an unopened stream leaves it in a failed
    // state.
    if (!out) {
      std::fprintf(stderr, "quj_scbasm: cannot write %s\n", argv[3]);
      return 1;
    }
    return 0;
  }
  if (mode == "dis" && argc == 3) {
    std::vector<uint8_t> bytes;
    if (!ToolReadFile(argv[2], &bytes, &error)) {
      std::fprintf(stderr, "quj_scbasm: %s\n", error.c_str());
      return 1;
    }
    if (!DisassembleScript(bytes, &text, &error)) {
      std::fprintf(stderr, "quj_scbasm: %s: %s\n", argv[2], error.c_str());
      return 1;
    }
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  if (mode == "item" && argc == 2) {
    if (!DisassembleScript(ItemScriptFile(), &text, &error)) {
      std::fprintf(stderr, "quj_scbasm: %s\n", error.c_str());
      return 1;
    }
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  return Usage();
}
