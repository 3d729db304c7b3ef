// Reading a tool's input file whole, with a one-line reason when it cannot be: a folder, a path that
// cannot be opened, a read that fails. "-" reads standard input where a tool takes it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tool_files_detail {

template <typename Bytes>
bool ReadWhole(const std::string& path, Bytes* out, std::string* error) {
  const bool standardInput = path == "-";
  const std::string shown = standardInput ? std::string("standard input") : path;
  const int fd = standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot read " + shown + ": " + std::strerror(errno);
    return false;
  }
  auto fail = [&](const std::string& why) {
    if (!standardInput) close(fd);
    *error = "cannot read " + shown + ": " + why;
    return false;
  };
  struct stat st;
  if (fstat(fd, &st) != 0) return fail(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return fail("it is a folder");
  out->clear();
  if (S_ISREG(st.st_mode) && st.st_size > 0) out->reserve(size_t(st.st_size));
  uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(std::strerror(errno));
    if (n == 0) break;
    out->insert(out->end(), chunk, chunk + n);
  }
  if (!standardInput) close(fd);
  return true;
}

}  // namespace tool_files_detail

inline bool ToolReadFile(const std::string& path, std::string* out, std::string* error) {
  return tool_files_detail::ReadWhole(path, out, error);
}

inline bool ToolReadFile(const std::string& path, std::vector<uint8_t>* out, std::string* error) {
  return tool_files_detail::ReadWhole(path, out, error);
}
