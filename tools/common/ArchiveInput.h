// Reading the entries of an archive tool's command line: "NAME=PATH" or "PATH" (named by the file's
// own name), and "@LIST" for a file of such lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/common/ToolFiles.h"

// Gathers named file contents in the order the arguments and list lines give them, and writes a
// byte buffer out through a temporary file; both functions return false on failure, but only
// reading gives a reason.
struct ArchiveEntry {
  std::string name;
  std::vector<uint8_t> bytes;
};

inline bool ArchiveReadEntry(const std::string& arg, std::vector<ArchiveEntry>* entries, std::string* error) {
  if (!arg.empty() && arg[0] == '@') {
    std::string text;
    if (!ToolReadFile(arg.substr(1), &text, error)) return false;
    std::istringstream list(text);
    std::string line;
    // Lines recurse through this function, so a list may name further lists; entries added before
    // a failing line stay in the vector.
    while (std::getline(list, line))
      if (!line.empty() && !ArchiveReadEntry(line, entries, error)) return false;
    return true;
  }
  // Only the first '=' splits: "a=b=c" reads "b=c" as entry "a".
  const size_t eq = arg.find('=');
  const std::string path = eq == std::string::npos ? arg : arg.substr(eq + 1);
  const std::string name =
      eq == std::string::npos ? std::filesystem::path(path).filename().string() : arg.substr(0, eq);
  ArchiveEntry e;
  e.name = name;
  if (!ToolReadFile(path, &e.bytes, error)) return false;
  entries->push_back(std::move(e));
  return true;
}

inline bool ArchiveWriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) return false;
  }
  // The block above has closed the stream, so the rename moves a fully written file; a failed
  // write leaves path untouched.
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}
