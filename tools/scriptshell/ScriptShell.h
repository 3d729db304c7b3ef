// The script shell: runs script files one after the other in one context, with a "print" function
// (its arguments as text, separated by spaces, and a line break) and "eval" when the engine has none.
// An uncaught exception ends the run with its text on the error stream.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace scriptshell {

struct Options {
  std::vector<std::string> files;
  int64_t budget = -1;  // instructions per file; -1: none
  size_t poolBytes = 16u << 20;
};

// Reads "[-b instructions] [-m megabytes] [file...]" ("-" or no file: standard input). Empty message on
// success.
std::string ParseArguments(const std::vector<std::string>& args, Options* options);

// 0 when every file ran; 1 after an uncaught exception; 2 when a file cannot be read (a folder, a
// missing file), holds no script (empty or blank) or the engine cannot start.
int Run(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace scriptshell
