// The options the running program was started with, what load-and-execute hands on from them, and the
// program's one-line exit at its edge: apart from the program entry, so that a module that uses them
// (the disc, the host files, module loading, the game's start-up) does not bring the window along.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/PlatformKernel.h"
#include "platform/PlatformMain.h"
#include "platform/PlatformPad.h"

namespace {

PlatformOptions gOptions;

}  // namespace

const PlatformOptions& PlatformGetOptions() { return gOptions; }

void PlatformSetOptions(const PlatformOptions& options) { gOptions = options; }

void PlatformExitWithMessage(int code, const char* fmt, ...) {
  const std::string& program = PlatformGetOptions().program;
  std::fprintf(stderr, "%s: ", program.empty() ? "quj" : program.c_str());
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stderr, fmt, ap);
  va_end(ap);
  std::fputc('\n', stderr);
  PlatformExitProcess(code);
}

std::vector<std::string> PlatformSplitArgBlock(const char* block, size_t length) {
  std::vector<std::string> args;
  size_t i = 0;
  while (block && i < length && int(args.size()) < kPlatformMaxArgs) {
    size_t n = strnlen(block + i, length - i);
    args.emplace_back(block + i, n);
    i += n + 1;
  }
  return args;
}

std::vector<std::string> PlatformExecArgv(const std::string& programPath, const std::vector<std::string>& gameArgv) {
  const PlatformOptions& o = PlatformGetOptions();
  std::vector<std::string> v{programPath};
  if (!o.discImage.empty()) v.insert(v.end(), {"--disc", o.discImage});
  if (!o.saveDir.empty()) v.insert(v.end(), {"--save", o.saveDir});
  if (o.headless) {
    v.push_back("--headless");
    ScePspDateTime now;
    sceRtcGetCurrentClockLocalTime(&now);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    v.push_back("--start-time");
    v.push_back(text);
  }
  if (o.frames > 0) {
    long left = o.frames - PlatformPadFramesRead();
    v.push_back("--frames");
    v.push_back(std::to_string(left > 0 ? left : 1));
  }
  if (o.haveSeed) {
    v.push_back("--seed");
    v.push_back(std::to_string(o.seed));
  }
  if (o.log) v.push_back("--log");
  if (o.trace) v.push_back("--trace");
  if (!o.adhocHub.empty()) v.insert(v.end(), {"--adhoc-hub", o.adhocHub});
  if (!gameArgv.empty()) {
    v.push_back("--argv0");
    v.push_back(gameArgv[0]);
  }
  for (const std::string& a : PlatformScreenExecArgs(o.screen, o.headless)) v.push_back(a);
  v.push_back("--");
  for (size_t i = 1; i < gameArgv.size(); i++) v.push_back(gameArgv[i]);
  return v;
}
