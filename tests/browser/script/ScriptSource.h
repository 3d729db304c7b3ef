// Script text for the lexer, parser and compiler tests: a reader over the bytes of a string.
#pragma once

#include <string>

#include "browser/script/jsLexer.h"

namespace quj_test {

struct ByteSource {
  std::string bytes;
  size_t at = 0;
  static int Read(void* arg) {
    auto* s = static_cast<ByteSource*>(arg);
    return s->at < s->bytes.size() ? static_cast<uint8_t>(s->bytes[s->at++]) : -1;
  }
};

// A parser over the text (UTF-8 unless another encoding is given); NULL when out of memory.
inline js_Parser* NewParser(js_Context* cx, ByteSource& source, int encoding = JS_ENC_UTF8) {
  js_Reader* r = js_newReader(&ByteSource::Read, &source, encoding);
  if (!r) return nullptr;
  js_Parser* p = js_newParser(cx, r);
  if (!p) js_freeReader(r);
  return p;
}

}  // namespace quj_test
