// viewpic [--font HEX] -o OUT.png SCENE: renders a widget-tree scene (see ViewPic.h) with the browser's
// page view and writes its 512 x 272 picture as PNG.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/PlatformPng.h"
#include "tools/common/ToolFiles.h"
#include "tools/common/ToolOptions.h"
#include "tools/picdecode/PicDecode.h"
#include "tools/viewpic/ViewPic.h"

namespace {
const char kUsage[] = "usage: viewpic [--font HEX] -o OUT.png SCENE\n";
}  // namespace

// Exits with 2 for a command line it cannot use, 1 when a later step fails, and 0 for a written
// picture or answered help. The PNG is written last, so a scene that fails to render leaves an
// existing OUT.png untouched.
int main(int argc, char** argv) {
  if (ToolAnswerHelp(argc, argv, kUsage)) return 0;
  std::string outPath, fontPath = viewpic::GameFontPath();
  // The handlers store straight into outPath and fontPath, then refuse an empty value; --font ""
  // is thus an error, not a way back to the default font.
  const std::vector<ToolOption> options = {
      {"-o", true, [&](const std::string& v) { return !(outPath = v).empty(); }, "needs an output file"},
      {"--font", true, [&](const std::string& v) { return !(fontPath = v).empty(); }, "needs a .hex font file"},
  };
  std::vector<std::string> files;
  ToolOptionResult r = ParseToolOptions(options, argc, argv, 1, &files);
  // -o has no default, so an outPath still empty here means it was not given.
  if (r.kind != ToolOptionResult::kOk || files.size() != 1 || outPath.empty()) {
    if (r.kind == ToolOptionResult::kUnknown) std::fprintf(stderr, "viewpic: unknown option %s\n", r.word.c_str());
    if (r.option && r.option->refusal) std::fprintf(stderr, "viewpic: %s %s\n", r.word.c_str(), r.option->refusal);
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string scene, error;
  if (!ToolReadFile(files[0], &scene, &error)) {
    std::fprintf(stderr, "viewpic: %s\n", error.c_str());
    return 1;
  }
  // 4u << 20 is 4194304 bytes. Declared before glyphs and pixels, the pool is destroyed after
  // them.
  picdecode::PoolBlock pool(4u << 20);
  if (!pool.ok()) {
    std::fprintf(stderr, "viewpic: cannot set up the browser's memory pool\n");
    return 1;
  }
  viewpic::GlyphSet glyphs;
  if (!viewpic::LoadGameGlyphs(fontPath, &glyphs, &error)) {
    std::fprintf(stderr, "viewpic: %s\n", error.c_str());
    return 1;
  }
  std::vector<uint32_t> pixels;
  if (!viewpic::RenderScene(scene, glyphs, &pixels, &error)) {
    // RenderScene sees only the text, so the scene's file name is added here.
    std::fprintf(stderr, "viewpic: %s: %s\n", files[0].c_str(), error.c_str());
    return 1;
  }
  // pixels holds 512 x 272 = 139264 values, matching the constants passed.
  if (!PlatformPngWrite(outPath, pixels.data(), viewpic::kWidth, viewpic::kHeight, viewpic::kWidth, false, &error)) {
    std::fprintf(stderr, "viewpic: %s: %s\n", outPath.c_str(), error.c_str());
    return 1;
  }
  return 0;
}
