// picdecode [--info] [--pool MB] [-o OUT.pam] FILE: decodes a GIF, JPEG or PNG picture with the
// browser's decoders and writes every frame as PAM (RGB, or RGB_ALPHA for transparent pictures),
// or with --info one line per frame.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tools/common/ToolFiles.h"
#include "tools/common/ToolOptions.h"
#include "tools/picdecode/PicDecode.h"

namespace {
const char kUsage[] = "usage: picdecode [--info] [--pool MB] [-o OUT.pam] FILE\n";
}  // namespace

int main(int argc, char** argv) {
  if (ToolAnswerHelp(argc, argv, kUsage)) return 0;
  std::string outPath;
  bool info = false;
  long poolMb = 32;
  // Each parser stores its value and returns whether it is acceptable; the last text is the
  // refusal printed for a bad one.
  const std::vector<ToolOption> options = {
      {"-o", true, [&](const std::string& v) { return !(outPath = v).empty(); }, "needs an output file"},
      {"--info", false, [&](const std::string&) { return info = true; }},
      {"--pool", true,
       [&](const std::string& v) {
         char* end = nullptr;
         poolMb = std::strtol(v.c_str(), &end, 10);
         // The whole word must be a number: "32x" stops at the x and is refused. An empty word
         // gives 0 and fails the range.
         return end && *end == 0 && poolMb >= 1 && poolMb <= 56;
       },
       "needs a pool size in MB from 1 to 56"},
  };
  std::vector<std::string> files;
  ToolOptionResult r = ParseToolOptions(options, argc, argv, 1, &files);
  // Exactly one input file is required. With none or several, and no faulty option, only the usage
  // line is printed.
  if (r.kind != ToolOptionResult::kOk || files.size() != 1) {
    if (r.kind == ToolOptionResult::kUnknown) std::fprintf(stderr, "picdecode: unknown option %s\n", r.word.c_str());
    if (r.option && r.option->refusal) std::fprintf(stderr, "picdecode: %s %s\n", r.word.c_str(), r.option->refusal);
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ToolReadFile(files[0], &bytes, &error)) {
    std::fprintf(stderr, "picdecode: %s\n", error.c_str());
    return 1;
  }
  // Megabytes to bytes: 32 becomes 33554432. The pool must be up before Decode runs, and being
  // declared before picture it is torn down after it.
  picdecode::PoolBlock pool(static_cast<size_t>(poolMb) << 20);
  if (!pool.ok()) {
    std::fprintf(stderr, "picdecode: cannot set up a memory pool of %ld MB\n", poolMb);
    return 1;
  }
  picdecode::Picture picture;
  if (!picdecode::Decode(bytes, &picture, &error)) {
    std::fprintf(stderr, "picdecode: %s: %s\n", files[0].c_str(), error.c_str());
    return 1;
  }
  // With --info the lines go to standard output and no PAM is made, even if -o was given.
  if (info) {
    std::printf("%s %d x %d, %zu frame(s), loop %d\n", picture.kind.c_str(), picture.width, picture.height,
                picture.frames.size(), picture.loopCount);
    for (size_t k = 0; k < picture.frames.size(); k++) {
      const picdecode::Frame& f = picture.frames[k];
      std::printf("frame %zu: %d x %d at %d, %d, delay %d, disposal %d, %s\n", k + 1, f.width, f.height, f.x, f.y,
                  f.delay, f.disposal, f.alpha ? "RGB_ALPHA" : "RGB");
    }
    return 0;
  }
  // All frames are put together in memory first, so the output file is not opened, and an existing
  // one not overwritten, unless decoding succeeded.
  std::string pam = picdecode::ToPam(picture);
  // Without -o the PAM goes to standard output, so messages are kept to stderr and a short write
  // ends with code 1.
  if (outPath.empty()) {
    if (std::fwrite(pam.data(), 1, pam.size(), stdout) != pam.size()) return 1;
    return 0;
  }
  std::ofstream out(outPath, std::ios::binary);
  out.write(pam.data(), static_cast<std::streamsize>(pam.size()));
  if (!out) {
    std::fprintf(stderr, "picdecode: %s: cannot write the file\n", outPath.c_str());
    return 1;
  }
  return 0;
}
