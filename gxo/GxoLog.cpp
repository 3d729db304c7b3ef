#include <cstdarg>

#include "gxo/GxoDebug.h"
#include "platform/PlatformLog.h"

void GxoPrintf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  PlatformLogV(fmt, ap);
  va_end(ap);
}

void GxoPrintfNotice(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  PlatformLogV(fmt, ap);
  va_end(ap);
}

void GxoPrintfLine(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  PlatformLogV(fmt, ap);
  va_end(ap);
}
