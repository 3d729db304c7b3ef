#include "platform/PlatformLog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/p32.h"

static std::atomic<bool> gLogOn{false};
static std::atomic<bool> gTraceOn{false};
static std::mutex gLogLock;

void PlatformSetLogEnabled(bool on) { gLogOn = on; }
bool PlatformLogEnabled() { return gLogOn; }
void PlatformSetTraceEnabled(bool on) { gTraceOn = on; }
bool PlatformTraceEnabled() { return gTraceOn; }

void PlatformLogV(const char* fmt, va_list ap) {
  if (!gLogOn) return;
  std::lock_guard<std::mutex> lock(gLogLock);
  vfprintf(stderr, fmt, ap);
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
  fflush(nullptr);
  abort();
}

void PlatformP32Fault(const void* p) {
  PlatformFatal("32-bit reference to %p, which is outside console memory and the program image", p);
}
