// quj_fieldmap: writes a map's field data files from a text grid (tools/fieldmap/FieldMapWriter.h).
//
//   quj_fieldmap TEXT FIELD.bin PUTSTAT.bin ATTR.bin
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/common/ToolFiles.h"
#include "tools/common/ToolOptions.h"
#include "tools/fieldmap/FieldMapWriter.h"

namespace {

// Flushing before the test brings out errors still held in the buffer. A failed open shows up here
// too, since the stream stays in its failed state.
bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  const char* usage = "usage: quj_fieldmap TEXT FIELD.bin PUTSTAT.bin ATTR.bin\n";
  if (ToolAnswerHelp(argc, argv, usage)) return 0;
  if (argc != 5) {
    fputs(usage, stderr);
    return 2;
  }
  std::string text, error;
  if (!ToolReadFile(argv[1], &text, &error)) {
    fprintf(stderr, "quj_fieldmap: %s\n", error.c_str());
    return 1;
  }
  FieldMapFiles files;
  // The whole text is parsed before any output is opened, so a faulty text leaves existing files
  // as they were.
  if (!FieldMapFromText(text, &files, &error)) {
    fprintf(stderr, "quj_fieldmap: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  // Arguments 2, 3 and 4 pair with field, putstat and attr. A failed write stops the loop, but
  // files written before it stay.
  for (int i = 2; i < 5; i++) {
    const std::vector<uint8_t>& bytes = i == 2 ? files.field : i == 3 ? files.putstat : files.attr;
    if (!Write(argv[i], bytes)) {
      fprintf(stderr, "quj_fieldmap: cannot write %s\n", argv[i]);
      return 1;
    }
  }
  return 0;
}
