// Bytes shown safely on a terminal, and the UTF-8 check of outside text.
#include "platform/PlatformText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The length of the well-formed UTF-8 character at p (at most n bytes), 0 when there is none.
size_t Utf8Length(const unsigned char* p, size_t n) {
  // Reads p[0] unchecked, so n must be at least 1.
  const unsigned char b = p[0];
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  // C0 and C1 could only start overlong forms of ASCII, and 80 to BF are continuation bytes, so
  // two-byte leads begin at C2.
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    // A smaller second byte would encode a value below U+0800, which fits in two bytes.
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    if (b == 0xF0) lo = 0x90;
    // F4 90 would already be U+110000, past the last code point.
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // The length test comes first, so a character cut off at the end is refused before p[1] is read.
  if (n < len || p[1] < lo || p[1] > hi) return 0;
  for (size_t k = 2; k < len; k++)
    if ((p[k] & 0xC0) != 0x80) return 0;
  return len;
}

}  // namespace

bool PlatformIsUtf8(const std::string& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      i++;
      continue;
    }
    const size_t len = Utf8Length(p + i, n - i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string PlatformShownText(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    const unsigned char b = p[i];
    if ((b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n') {
      out.push_back(char(b));
      i++;
      continue;
    }
    const size_t len = b >= 0x80 ? Utf8Length(p + i, n - i) : 0;
    if (len > 0) {
      out.append(bytes, i, len);
      i += len;
      continue;
    }
    // Only one byte is escaped before decoding resumes, so the bytes E2 82 41 show as \xE2\x82A
    // and the intact "A" survives.
    static const char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
    i++;
  }
  return out;
}

// With position 0, rfind tests only the start instead of searching the whole text.
size_t PlatformByteOrderMarkLength(const std::string& text) { return text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0; }

bool PlatformReadUserFile(const std::string& path, std::string* text, std::string* why) {
  constexpr size_t kLimit = size_t(16) << 20;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  struct stat st;
  // Opening a folder read-only succeeds, so it has to be told apart here.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    *why = "it is a folder";
    return false;
  }
  text->clear();
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // The reason is taken before close, which may change errno. *text keeps what was read so far.
    if (n < 0) {
      *why = std::strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    // Tested before appending, so an endless stream stops here; exactly 16 MiB still passes.
    if (text->size() + size_t(n) > kLimit) {
      *why = "it is longer than 16 MiB";
      close(fd);
      return false;
    }
    text->append(buf, size_t(n));
  }
  close(fd);
  return true;
}
