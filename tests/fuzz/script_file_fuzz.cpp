// Event script files: the load check, then the disassembler over every file the check accepts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/script/format/voraScriptFile.h"
#include "tools/scbasm/ScriptAsm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const std::vector<uint8_t> file(data, data + size);
  char why[160];
  const int32_t ok = voraScriptCheck(file.data(), uint32_t(file.size()), why, sizeof why);
  std::string text, error;
  if (DisassembleScript(file, &text, &error) != (ok == 1)) __builtin_trap();
  if (ok) {
    // What the disassembler writes assembles again.
    std::vector<uint8_t> again;
    if (!AssembleScript(text, &again, &error)) __builtin_trap();
  }
  return 0;
}
