// The tree builder: the tokenizer's events become elements and text nodes under the insertion node,
// with the implied-end rules applied around them.
#include "browser/loader/dom/DomTree.h"
#include "browser/loader/html/HtmlParser.h"

namespace {

uint16_t Upper(uint16_t u) { return u >= 'a' && u <= 'z' ? static_cast<uint16_t>(u - 32) : u; }

// Counts a node made for the document.
void CountNode(ps_ParserContext* ctx) { ++ctx->nodeCount; }

bool Append(ps_ParserContext* ctx, dom_Node* node) {
  dom_orphanPush(node);
  dom_Node* out;
  return dom_treeAppend(ctx->insertion, node, &out) == 0;
}

}  // namespace

dom_Node* html_createElement(ps_ParserContext* ctx, const uint16_t* name, uint32_t length) {
  if (!ctx->insertion || !ctx->document) return nullptr;
  uint16_t upper[HTML_NAME_MAX];
  if (length > HTML_NAME_MAX) length = HTML_NAME_MAX;
  for (uint32_t i = 0; i < length; ++i) upper[i] = Upper(name[i]);
  dom_StrRec* field = &dom_emptyStr;
  if (length && !dom_strNew(&field, {length, upper})) return nullptr;
  auto* e = static_cast<dom_Element*>(dom_alloc(sizeof(dom_Element)));
  if (!e) {
    dom_strRelease(&field);
    return nullptr;
  }
  dom_initElement(e, nullptr, ctx->document, &field);
  dom_strRelease(&field);
  if (!Append(ctx, e)) return nullptr;
  ctx->insertion = e;
  CountNode(ctx);
  return e;
}

dom_Node* html_createText(ps_ParserContext* ctx, const uint16_t* units, uint32_t length) {
  if (!ctx->insertion || !ctx->document) return nullptr;
  auto* t = static_cast<dom_CharData*>(dom_alloc(sizeof(dom_CharData)));
  if (!t) return nullptr;
  dom_initCharData(t, nullptr, DOM_TEXT_NODE, ctx->document, nullptr);
  t->ops->setNodeValue(t, {length, units});
  if (!Append(ctx, t)) return nullptr;
  CountNode(ctx);
  return t;
}

void html_handleToken(ps_ParserContext* ctx, const html_Token* token) {
  const html_Element* e = ctx->current;
  switch (e->id) {
    case HTML_HTML:
    case HTML_HEAD:
    case HTML_BODY:
    case HTML_FRAME:
    case HTML_FRAMESET:
    case HTML_NOFRAMES:
      if (token->kind != HTML_TOKEN_TEXT) return;
      break;
    default: break;
  }
  switch (token->kind) {
    case HTML_TOKEN_START:
      html_startRules(ctx);
      html_createElement(ctx, token->name, token->nameLength);
      break;
    case HTML_TOKEN_START_END:
      if (e->endKind == 2 && ctx->insertion) ctx->insertion = ctx->insertion->ops->parentNode(ctx->insertion);
      break;
    case HTML_TOKEN_END:
      if (e->endKind != 2) html_endRules(ctx);
      break;
    case HTML_TOKEN_TEXT: html_createText(ctx, token->value, token->valueLength); break;
    default: break;
  }
}
