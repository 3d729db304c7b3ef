// The log and trace lines of the host; a log line is printed as safe text (platform/PlatformText.h).
#include "platform/PlatformLog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/PlatformText.h"
#include "platform/p32.h"

// Formats printf-style messages: log lines and fatal errors go to standard error, trace lines to
// standard output. Log and trace each have a switch, off at start, and share one lock so that
// their lines do not mix. A fatal message checks no switch, takes no lock and ends the process.
static std::atomic<bool> gLogOn{false};
static std::atomic<bool> gTraceOn{false};
static std::mutex gLogLock;

void PlatformSetLogEnabled(bool on) { gLogOn = on; }
bool PlatformLogEnabled() { return gLogOn; }
void PlatformSetTraceEnabled(bool on) { gTraceOn = on; }
bool PlatformTraceEnabled() { return gTraceOn; }

void PlatformLogV(const char* fmt, va_list ap) {
  if (!gLogOn) return;
  char small[512];
  va_list again;
  // The first vsnprintf uses up ap, so a second pass needs its own copy.
  va_copy(again, ap);
  const int n = vsnprintf(small, sizeof small, fmt, ap);
  if (n < 0) {
    va_end(again);
    return;
  }
  std::string line;
  // n leaves out the terminator: 511 characters fit, while 512 are formatted again into 513 bytes
  // and cut back to 512.
  if (size_t(n) < sizeof small) {
    line.assign(small, size_t(n));
  } else {
    line.resize(size_t(n) + 1);
    vsnprintf(line.data(), line.size(), fmt, again);
    line.resize(size_t(n));
  }
  va_end(again);
  const std::string shown = PlatformShownText(line);
  std::lock_guard<std::mutex> lock(gLogLock);
  fputs(shown.c_str(), stderr);
}

void PlatformLog(const char* fmt, ...) {
  if (!gLogOn) return;
  va_list ap;
  va_start(ap, fmt);
  PlatformLogV(fmt, ap);
  va_end(ap);
}

void PlatformTrace(const char* fmt, ...) {
  if (!gTraceOn) return;
  std::lock_guard<std::mutex> lock(gLogLock);
  va_list ap;
  va_start(ap, fmt);
  vfprintf(stdout, fmt, ap);
  va_end(ap);
  fflush(stdout);
}

void PlatformFatal(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  fputs("platform: ", stderr);
  vfprintf(stderr, fmt, ap);
  va_end(ap);
  fputc('\n', stderr);
  // abort need not flush streams, so pending output is written first.
  fflush(nullptr);
  abort();
}

void PlatformP32Fault(const void* p) {
  PlatformFatal("32-bit reference to %p, which is outside console memory and the program image", p);
}
