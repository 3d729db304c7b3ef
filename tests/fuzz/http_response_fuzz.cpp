// HTTP response header texts as the transport and the I/O manager read them: the status line, every
// header looked up by name and occurrence (exactly the input's size, so a read past it is reported),
// whether their Content-Length lines agree, a Location's user information taken out and its origin
// compared, the response record the I/O manager makes of them (lengths, expiry, plain text), and their
// Set-Cookie values given to the cookie jar for a request URL and sent back.
#include <cstdint>
#include <cstring>
#include <memory>

#include "BrowserFuzzPool.h"
#include "browser/host/base/UrlInfo.h"
#include "browser/loader/net/CookieJar.h"
#include "browser/loader/net/HttpTransport.h"
#include "browser/loader/net/IoManager.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformHttp.h"

namespace {
uint8_t* gBlock = nullptr;
constexpr int kBlockSize = 4096;
const char* const kNames[] = {"Content-Length", "Content-Type", "Cache-Control", "Pragma",           "Expires",
                              "Last-Modified",  "Location",     "Set-Cookie",    "WWW-Authenticate", "X"};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PlatformClockUseVirtualTime(ScePspDateTime{2024, 5, 1, 12, 0, 0, 0});
  if (!fuzz::BrowserPoolReady()) __builtin_trap();
  gBlock = static_cast<uint8_t*>(PlatformHeapAlloc(kBlockSize, 16));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 14) || !gBlock) return 0;
  std::unique_ptr<char[]> text(new char[size > 0 ? size : 1]);
  if (size) memcpy(text.get(), data, size);
  const int length = static_cast<int>(size);
  const int used = fuzz::BrowserPoolUsed();

  int major = 0, minor = 0, status = 0;
  if (sceHttpParseStatusLine(text.get(), size, &major, &minor, &status) == 0 && (status < 0 || status > 999))
    __builtin_trap();
  for (const char* name : kNames)
    for (int i = 0; i < 3; i++) {
      char* v = http_header_from_text(text.get(), length, name, i);
      if (!v) break;
      E_free(nullptr, v);
    }
  PlatformHttpContentLengthsAgree(text.get(), size);
  // a redirect the I/O manager follows itself: its Location keeps no user information
  if (char* location = http_header_from_text(text.get(), length, "Location", 0)) {
    const char* base = "http://www.example.com:8080/dir/page.html";
    if (char* next = url_resolve(base, location)) {
      iom_dropUserInfo(next);
      const char* authority = strstr(next, "//");
      if (authority && authority == next + strcspn(next, "/?#") &&
          memchr(authority + 2, '@', strcspn(authority + 2, "/?#")))
        __builtin_trap();
      iom_sameOrigin(base, next);
      E_free(nullptr, next);
    }
    E_free(nullptr, location);
  }
  iom_Response r{};
  if (iom_readResponseHeader(text.get(), length, &r) == 0) {
    if (r.headerLength != length || buf_getSize(r.data) != length) __builtin_trap();
    buf_free(r.data);
  }

  if (ck_attachBlock(0, gBlock, kBlockSize) != 0 || ck_init() != 0) __builtin_trap();
  const char* const urls[] = {"http://www.example.com/dir/page.html", "https://user@shop.example.com:8443/"};
  for (int i = 0; i < 8; i++) {
    char* v = http_header_from_text(text.get(), length, "Set-Cookie", i);
    if (!v) break;
    ck_setFromHeader(urls[i % 2], v, 0);
    E_free(nullptr, v);
  }
  for (const char* url : urls) E_free(nullptr, ck_buildHeader(url));
  ck_clearAll();
  ck_term();
  if (fuzz::BrowserPoolUsed() != used) __builtin_trap();  // every block given back
  return 0;
}
