// URLs: the input (cut at its first NUL) split, parsed and rebuilt, resolved against a base and as a
// base, compared (as a whole, by site and as a page under a base URL), escaped and unescaped, read as a "file:" path,
// and stripped of user information into the Basic-auth cache, which is then searched with it.
#include <cstdlib>
#include <cstring>
#include <string>

#include "BrowserFuzzPool.h"
#include "browser/host/base/AuthCache.h"
#include "browser/host/base/UrlInfo.h"

namespace {

void Release(const void* p) {
  if (p) E_free(nullptr, const_cast<void*>(p));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 14) || !fuzz::BrowserPoolReady()) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* s = text.c_str();
  const int used = fuzz::BrowserPoolUsed();

  url_Parts parts;
  url_split(&parts, s);
  url_Info* info = url_parse(s);
  Release(url_toString(info));
  url_Info* other = url_parse("http://user:pw@example.jp:8080/a/b/c?q#f");
  url_equals(info, other);
  url_sameOrigin(s, "http://user:pw@example.jp:8080/a");
  url_sameOrigin("https://example.jp/", s);
  url_sameOrigin(s, s);
  url_underBase("http://example.jp:8080/net/", s);
  url_underBase(s, "http://example.jp:8080/net/top.php?uid=1");
  url_underBase(s, s);
  url_getDevice(info);
  if (info) {
    url_setScheme(info, "https");
    url_setQuery(info, s);
    url_setFragment(info, s);
    Release(url_toString(info));
  }
  url_free(info);
  url_free(other);
  for (const char* base : {"http://a/b/c/d;p?q", "file://ms0:/www/index.html", "", "x"}) {
    Release(url_resolve(base, s));
    Release(url_resolve(s, base));
  }
  Release(url_escape(data, static_cast<int>(size)));
  Release(url_unescape(s, static_cast<int>(text.size())));
  Release(url_getFilePath(s));

  if (auth_init() != 0) return 0;
  const char* stripped = url_extractCredentials(s, static_cast<int>(strlen(s)));
  if (stripped != s) Release(stripped);
  auth_find(s);
  auth_dirLength(s);
  auth_term();
  if (fuzz::BrowserPoolUsed() != used) std::abort();  // a block was not given back
  return 0;
}
