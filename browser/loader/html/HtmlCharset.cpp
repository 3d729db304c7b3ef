// The document character set: the choice from the configuration, the HTTP charset, a META element or
// detection; the safe cut of each arriving piece; decoding through the browser's converters.
#include "browser/loader/html/HtmlCharset.h"

#include <cstring>

#include "browser/host/base/ChrConvert.h"
#include "browser/host/os/EMem.h"
#include "browser/loader/html/HtmlParser.h"

namespace {

uint8_t Lower(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; }
bool IsBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool WordAt(const uint8_t* p, uint32_t left, const char* word) {
  for (uint32_t i = 0; word[i]; ++i)
    if (i >= left || Lower(p[i]) != static_cast<uint8_t>(word[i])) return false;
  return true;
}

// The first place at or after `from` where the key stands at the start of the text or right after a
// blank or ";" (the start counts only with `startCounts`). The offset of the unit after the key, or
// -1.
int64_t FindKey(const uint8_t* t, uint32_t n, uint32_t from, const char* key, bool startCounts) {
  for (uint32_t i = from; i < n; ++i) {
    bool placed = i == 0 ? startCounts : (IsBlank(t[i - 1]) || t[i - 1] == ';');
    if (placed && WordAt(t + i, n - i, key)) return i + std::strlen(key);
  }
  return -1;
}

// After a key: optional blanks and "=", then the value (blanks skipped; double-quoted, or bare up to a
// blank or a double quote). The value's range, the offset of "=" in *eq; false without "=".
bool ValueAfter(const uint8_t* t, uint32_t n, uint32_t i, uint32_t* start, uint32_t* end, uint32_t* eq) {
  while (i < n && IsBlank(t[i])) ++i;
  if (i >= n || t[i] != '=') return false;
  *eq = i++;
  while (i < n && IsBlank(t[i])) ++i;
  if (i < n && t[i] == '"') {
    *start = ++i;
    while (i < n && t[i] != '"') ++i;
  } else {
    *start = i;
    while (i < n && !IsBlank(t[i]) && t[i] != '"') ++i;
  }
  *end = i;
  return true;
}

}  // namespace

int meta_charsetOf(const uint8_t* t, uint32_t n) {
  if (!t) return -1;
  uint32_t s, e, eq;
  int64_t k = FindKey(t, n, 0, "http-equiv", true);
  if (k < 0 || !ValueAfter(t, n, static_cast<uint32_t>(k), &s, &e, &eq)) return -1;
  if (!WordAt(t + s, e - s, "content-type")) return -1;
  k = FindKey(t, n, e, "content", true);
  if (k < 0 || !ValueAfter(t, n, static_cast<uint32_t>(k), &s, &e, &eq)) return -1;
  k = FindKey(t, n, eq, "charset", false);
  if (k < 0 || !ValueAfter(t, n, static_cast<uint32_t>(k), &s, &e, &eq)) return -1;
  // The value over its own length: a leading part of a name matches it. An empty value names nothing.
  if (e == s) return -1;
  static constexpr struct {
    const char* name;
    int code;
  } kNames[] = {{"shift_jis", CHR_DOC_SJIS},        {"x-sjis", CHR_DOC_SJIS}, {"euc-jp", CHR_DOC_EUCJP},
                {"iso-2022-jp", CHR_DOC_ISO2022JP}, {"utf-8", CHR_DOC_UTF8},  {"iso-8859-1", CHR_DOC_ASCII},
                {"us-ascii", CHR_DOC_ASCII}};
  for (const auto& row : kNames) {
    uint32_t len = e - s, i = 0;
    while (i < len && row.name[i] && Lower(t[s + i]) == static_cast<uint8_t>(row.name[i])) ++i;
    if (i == len) return row.code;
  }
  return -1;
}

int meta_prescan(const uint8_t* b, uint32_t n) {
  if (!b) return -1;
  for (uint32_t i = 0; i < n; ++i) {
    if (b[i] != '<') continue;
    if (WordAt(b + i, n - i, "<!--")) {
      uint32_t j = i + 4;
      while (j + 2 < n && !(b[j] == '-' && b[j + 1] == '-' && b[j + 2] == '>')) ++j;
      if (j + 2 >= n) return -1;
      i = j + 2;
      continue;
    }
    if (!WordAt(b + i, n - i, "<meta ")) continue;
    uint32_t start = i + 6, end = start;
    while (end < n && b[end] != '>') ++end;
    int code = meta_charsetOf(b + start, end - start);
    if (code >= 0) return code;
    i = end;
  }
  return -1;
}

void html_selectCharset(ps_ParserContext* ctx, const uint8_t* data, uint32_t count, int chrCode) {
  switch (chrCode) {
    case CHR_CODE_SJIS: ctx->docCode = CHR_DOC_SJIS; return;
    case CHR_CODE_EUCJP: ctx->docCode = CHR_DOC_EUCJP; return;
    case CHR_CODE_ISO2022JP: ctx->docCode = CHR_DOC_ISO2022JP; return;
    case CHR_CODE_UTF8: ctx->docCode = CHR_DOC_UTF8; return;
    case CHR_CODE_LATIN1: ctx->docCode = CHR_DOC_ASCII; return;
    case CHR_CODE_AUTO: break;
    default: ctx->docCode = CHR_DOC_SJIS; return;
  }
  if (!data) count = 0;
  // A terminating NUL of the data is left out.
  const void* nul = count ? std::memchr(data, 0, count) : nullptr;
  if (nul && static_cast<const uint8_t*>(nul) == data + count - 1) --count;
  int code = meta_prescan(data, count);
  if (code < 0) {
    code = chr_detect(data, static_cast<int>(count));
    if (code == CHR_DOC_UNDECIDED || code == CHR_DOC_ASCII || code < 0) code = CHR_DOC_SJIS;
  }
  ctx->docCode = code;
}

uint32_t html_parseableLength(const ps_ParserContext*, const uint8_t* b, uint32_t n, int docCode) {
  if (!b || docCode < -1 || docCode > 5) return 0;
  if (docCode == CHR_DOC_SJIS || docCode == CHR_DOC_UNDECIDED) {
    for (uint32_t i = n; i-- > 0;) {
      if (b[i] != '>') continue;
      uint8_t prev = i ? b[i - 1] : 0;
      bool lead = (prev >= 0x81 && prev <= 0x9F) || (prev >= 0xE0 && prev <= 0xEF);
      if (!lead) return i + 1;
    }
    return 0;
  }
  if (docCode == CHR_DOC_ISO2022JP) {
    uint32_t cut = 0;
    bool twoByte = false;
    for (uint32_t i = 0; i < n; ++i) {
      if (b[i] == 0x1B && i + 1 < n) {
        if (b[i + 1] == '$') twoByte = true;
        if (b[i + 1] == '(') twoByte = false;
      } else if (b[i] == '>' && !twoByte) {
        cut = i + 1;
      }
    }
    return cut;
  }
  for (uint32_t i = n; i-- > 0;)
    if (b[i] == '>') return i + 1;
  return 0;
}

uint32_t html_decode(uint16_t* out, const uint8_t* b, uint32_t n, int docCode) {
  if (!out || !b || n > INT32_MAX) return 0;
  const int count = static_cast<int>(n);
  switch (docCode) {
    case CHR_DOC_NONE:
    case CHR_DOC_ASCII:
    case CHR_DOC_UNDECIDED: return static_cast<uint32_t>(chr_latin1ToUcs2(out, b, count));
    case CHR_DOC_ISO2022JP: return static_cast<uint32_t>(chr_iso2022jpToUcs2(out, b, count));
    case CHR_DOC_SJIS: return static_cast<uint32_t>(chr_sjisToUcs2(out, b, count));
    case CHR_DOC_EUCJP: return static_cast<uint32_t>(chr_eucjpToUcs2(out, b, count));
    case CHR_DOC_UTF8: return static_cast<uint32_t>(chr_utf8ToUcs2(out, b, count));
    default: return 0;
  }
}

uint16_t* html_utf8ToString(const uint8_t* bytes, uint32_t count, uint32_t* length) {
  if (length) *length = 0;
  if (!bytes) count = 0;
  if (count > INT32_MAX - 1) return nullptr;
  auto* out = static_cast<uint16_t*>(E_malloc(nullptr, (size_t{count} + 1) * 2));
  if (!out) return nullptr;
  uint32_t n = count ? static_cast<uint32_t>(chr_utf8ToUcs2(out, bytes, static_cast<int>(count))) : 0;
  out[n] = 0;
  if (length) *length = n;
  return out;
}
