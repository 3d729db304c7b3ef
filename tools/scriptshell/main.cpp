// scriptshell [-b instructions] [-m megabytes] file...: runs script files (see ScriptShell.h).
#include <iostream>
#include <string>
#include <vector>

#include "tools/scriptshell/ScriptShell.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  scriptshell::Options options;
  std::string error = scriptshell::ParseArguments(args, &options);
  if (!error.empty()) {
    std::cerr << "scriptshell: " << error << "\nusage: scriptshell [-b instructions] [-m megabytes] file...\n";
    return 2;
  }
  return scriptshell::Run(options, std::cout, std::cerr);
}
