#include <cstdarg>
#include <cstdio>
#include <string>

#include "gxo/GxoDebug.h"
#include "gxo/GxoSjis.h"
#include "platform/PlatformLog.h"

namespace {

void PutUtf8(std::string* out, uint32_t c) {
  if (c < 0x80) {
    out->push_back(char(c));
  } else if (c < 0x800) {
    out->push_back(char(0xC0 | c >> 6));
    out->push_back(char(0x80 | (c & 0x3F)));
  } else {
    out->push_back(char(0xE0 | c >> 12));
    out->push_back(char(0x80 | (c >> 6 & 0x3F)));
    out->push_back(char(0x80 | (c & 0x3F)));
  }
}

// The game's texts are Shift-JIS; the host's terminal reads UTF-8. Bytes below 0x80 stay as they are
// (a backslash stays a backslash); a character the table lacks, or a lead byte without its trail,
// shows as U+FFFD.
std::string SjisLineToUtf8(const char* text, size_t n) {
  std::string out;
  out.reserve(n + n / 2);
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = p[i];
    if (b < 0x80) {
      out.push_back(char(b));
      continue;
    }
    uint32_t code = b;
    if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
      if (i + 1 < n && p[i + 1] >= 0x40 && p[i + 1] != 0x7F && p[i + 1] <= 0xFC) code = uint32_t(b) << 8 | p[++i];
    }
    const uint32_t c = GxoSjisFindUcs2(code);
    PutUtf8(&out, c ? c : 0xFFFD);
  }
  return out;
}

// Formats a log line of the game and prints it as UTF-8 (nothing is formatted while the log is off).
void LogSjisV(const char* fmt, va_list ap) {
  if (!PlatformLogEnabled()) return;
  char small[512];
  va_list again;
  va_copy(again, ap);
  const int n = std::vsnprintf(small, sizeof small, fmt, ap);
  if (n < 0) {
    va_end(again);
    return;
  }
  std::string line;
  if (size_t(n) < sizeof small) {
    line = SjisLineToUtf8(small, size_t(n));
  } else {
    std::string big(size_t(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), fmt, again);
    line = SjisLineToUtf8(big.data(), size_t(n));
  }
  va_end(again);
  PlatformLog("%s", line.c_str());
}

}  // namespace

void GxoPrintf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  LogSjisV(fmt, ap);
  va_end(ap);
}

void GxoPrintfNotice(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  LogSjisV(fmt, ap);
  va_end(ap);
}

void GxoPrintfLine(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  LogSjisV(fmt, ap);
  va_end(ap);
}
