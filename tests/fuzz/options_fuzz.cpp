// Command lines: the options parser over arguments cut from the input at its NULs, the start argument
// block split as the console splits it, and the keyboard map (--keymap) parser over the same bytes.
#include <string>
#include <vector>

#include "platform/PlatformMain.h"
#include "platform/PlatformWindow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::vector<std::string> args = {"quj"};
  std::string arg;
  for (size_t i = 0; i < size && args.size() < 64; i++) {
    if (data[i] == 0) {
      args.push_back(arg);
      arg.clear();
    } else {
      arg.push_back(char(data[i]));
    }
  }
  if (!arg.empty()) args.push_back(arg);
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  PlatformOptions options;
  std::string error;
  PlatformParseOptions(int(argv.size()), argv.data(), "quj", &options, &error);
  PlatformSplitArgBlock(reinterpret_cast<const char*>(data), size);
  PlatformKeymap map = PlatformDefaultKeymap();
  PlatformKeymapParse(std::string(reinterpret_cast<const char*>(data), size), &map, &error);
  return 0;
}
