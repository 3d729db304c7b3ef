// scriptshell [-b instructions] [-m megabytes] [file...]: runs script files, or the script on standard
// input (see ScriptShell.h).
#include <iostream>
#include <string>
#include <vector>

#include "tools/common/ToolOptions.h"
#include "tools/scriptshell/ScriptShell.h"

int main(int argc, char** argv) {
  const char* usage =
      "usage: scriptshell [-b instructions] [-m megabytes] [file...]  (\"-\" or none: standard input)\n";
  if (ToolAnswerHelp(argc, argv, usage)) return 0;
  std::vector<std::string> args(argv + 1, argv + argc);
  scriptshell::Options options;
  std::string error = scriptshell::ParseArguments(args, &options);
  if (!error.empty()) {
    std::cerr << "scriptshell: " << error << '\n' << usage;
    return 2;
  }
  return scriptshell::Run(options, std::cout, std::cerr);
}
