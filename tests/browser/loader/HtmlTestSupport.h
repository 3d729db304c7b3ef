// Helpers of the HTML parser's tests: UTF-8 and UTF-16 texts, a sink that writes the tokenizer's
// events down as short lines, and a document with an HTML element holding BODY to build into.
#pragma once

#include <string>
#include <vector>

#include "browser/loader/html/HtmlParser.h"

namespace html_test {

inline std::u16string Utf16(const std::string& utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    auto c = static_cast<uint8_t>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char16_t>(c);
      i += 1;
    } else if (c < 0xE0) {
      out += static_cast<char16_t>(((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F));
      i += 2;
    } else {
      out += static_cast<char16_t>(((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F));
      i += 3;
    }
  }
  return out;
}

inline std::string Utf8(const uint16_t* units, uint32_t n) {
  std::string out;
  for (uint32_t i = 0; i < n; ++i) {
    uint16_t u = units[i];
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// Events as lines: "<name", ">", "NAME=value", "NAME", "/name" (the current element's name; "/?" for
// an unknown one), "'text'".
inline void RecordToken(ps_ParserContext* ctx, const html_Token* t) {
  auto* log = static_cast<std::vector<std::string>*>(ctx->sinkData);
  std::string line;
  switch (t->kind) {
    case HTML_TOKEN_START: line.append("<").append(Utf8(t->name, t->nameLength)); break;
    case HTML_TOKEN_START_END: line = ">"; break;
    case HTML_TOKEN_ATTR_VALUE:
      line.append(Utf8(t->name, t->nameLength)).append("=").append(Utf8(t->value, t->valueLength));
      break;
    case HTML_TOKEN_ATTR: line = Utf8(t->name, t->nameLength); break;
    case HTML_TOKEN_END: line.append("/").append(ctx->current->id < 0 ? "?" : ctx->current->name); break;
    case HTML_TOKEN_TEXT: line.append("'").append(Utf8(t->value, t->valueLength)).append("'"); break;
  }
  log->push_back(line);
}

}  // namespace html_test
