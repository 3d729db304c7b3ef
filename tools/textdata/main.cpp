// quj_textdata: writes the game's text data files from their UTF-8 sources.
//
//   quj_textdata crossword --out N.bin SOURCE     a crossword puzzle file ("data/cwdat/N.bin")
//   quj_textdata trivia --out unchiku.bin SOURCE  the trivia text chunks
//   quj_textdata grass --out uso_data.bin SOURCE  the fortune grass records
//   quj_textdata newspaper --out jan.bin SOURCE   a newspaper month file
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/common/ToolFiles.h"
#include "tools/common/ToolOptions.h"
#include "tools/textdata/TextData.h"

int main(int argc, char** argv) {
  const char* usage = "usage: quj_textdata crossword|trivia|grass|newspaper --out FILE SOURCE\n";
  if (ToolAnswerHelp(argc, argv, usage)) return 0;
  if (argc != 5 || std::string(argv[2]) != "--out") {
    std::fputs(usage, stderr);
    return 2;
  }
  const std::string kind = argv[1], out = argv[3], sourcePath = argv[4];
  std::string source, error;
  if (!ToolReadFile(sourcePath, &source, &error)) {
    std::fprintf(stderr, "quj_textdata: %s\n", error.c_str());
    return 1;
  }
  std::vector<uint8_t> bytes;
  bool ok;
  if (kind == "crossword") {
    ok = CrosswordFromText(source, &bytes, &error);
  } else if (kind == "trivia") {
    ok = TriviaFromText(source, &bytes, &error);
  } else if (kind == "newspaper") {
    ok = NewspaperFromText(source, &bytes, &error);
  } else if (kind == "grass") {
    ok = FortuneGrassFromText(source, &bytes, &error);
  } else {
    std::fputs(usage, stderr);
    return 2;
  }
  if (!ok) {
    std::fprintf(stderr, "quj_textdata: %s: %s\n", sourcePath.c_str(), error.c_str());
    return 1;
  }
  FILE* f = std::fopen(out.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "quj_textdata: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
