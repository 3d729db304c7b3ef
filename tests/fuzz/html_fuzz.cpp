// Page bytes through the HTML parser: the character set chosen from the bytes, the bytes fed in pieces
// cut as the document builder cuts them (the piece sizes from the input's first byte), decoded,
// tokenized and built into a document tree, which is then freed; every block goes back to the pool.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "browser/host/base/ChrConvert.h"
#include "browser/loader/dom/DomTree.h"
#include "browser/loader/html/HtmlCharset.h"
#include "browser/loader/html/HtmlParser.h"
#include "tests/fuzz/BrowserFuzzPool.h"

namespace {

dom_Node* NewElement(dom_Node* doc, const char16_t* name, uint32_t length) {
  dom_StrRec* field = &dom_emptyStr;
  if (!dom_strNew(&field, {length, reinterpret_cast<const uint16_t*>(name)})) return nullptr;
  auto* e = static_cast<dom_Element*>(dom_alloc(sizeof(dom_Element)));
  if (e) {
    dom_initElement(e, nullptr, doc, &field);
    dom_orphanPush(e);
  }
  dom_strRelease(&field);
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16) || !fuzz::BrowserPoolReady()) return 0;
  const int before = fuzz::BrowserPoolUsed();
  const uint32_t piece = 1 + data[0] % 64;
  ++data;
  --size;
  auto* doc = static_cast<dom_Document*>(dom_alloc(sizeof(dom_Document)));
  if (!doc) return 0;
  dom_initDocument(doc, nullptr, nullptr, nullptr);
  dom_Node* root = NewElement(doc, u"HTML", 4);
  dom_Node* body = NewElement(doc, u"BODY", 4);
  ps_ParserContext* ctx = html_newParser();
  dom_Node* out;
  if (root && body && ctx && dom_treeAppend(doc, root, &out) == 0 && dom_treeAppend(root, body, &out) == 0) {
    ctx->document = doc;
    ctx->insertion = body;
    html_selectCharset(ctx, data, static_cast<uint32_t>(size), CHR_CODE_AUTO);
    std::vector<uint8_t> held;
    std::vector<uint16_t> units;
    for (size_t at = 0; at <= size; at += piece) {
      const bool last = at + piece > size;
      held.insert(held.end(), data + at, data + (last ? size : at + piece));
      uint32_t n = last ? static_cast<uint32_t>(held.size())
                        : html_parseableLength(ctx, held.data(), static_cast<uint32_t>(held.size()), ctx->docCode);
      if (!n) continue;
      std::vector<uint8_t> part;
      for (uint32_t i = 0; i < n; ++i)
        if (held[i]) part.push_back(held[i]);
      units.resize(part.size() + 1);
      uint32_t count = html_decode(units.data(), part.data(), static_cast<uint32_t>(part.size()), ctx->docCode);
      if (count > part.size()) std::abort();
      held.erase(held.begin(), held.begin() + n);
      html_appendBlock(ctx, units.data(), count);
      ctx->runState = HTML_RUN_RUNNING;
      html_tokenize(ctx);
    }
  }
  html_freeParser(ctx);
  dom_destroyNode(doc);
  if (fuzz::BrowserPoolUsed() != before) std::abort();
  return 0;
}
