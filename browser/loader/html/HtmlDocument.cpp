// Document construction over the parser: each piece of a page's bytes is joined to what was left
// over, cut after its last safe ">", stripped of NUL bytes, decoded and tokenized; the outcome tells
// the loader whether a script is to run or a script or style sheet is awaited. History changes drop
// the documents they replace, then go to the loader's history binding.
#include "browser/loader/html/HtmlDocument.h"

#include <cstring>
#include <utility>

#include "browser/host/base/ChrConvert.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/html/HtmlCharset.h"
#include "browser/loader/html/HtmlParser.h"

namespace {

html_ParserList* gParsers = nullptr;

// Every document made and not yet destroyed, so that the end frees those whose history node went away.
// A document dropped while the layout still shows it (its node has a layout box: a page's box, or a
// frame's that the page loaded into) is only retired: its boxes read its nodes until the layout frees
// them, and it goes when the layout lets go of it (html_releaseLayoutBox). The list holds each of its
// documents in the document cache (dom_cacheRetain) from the moment it is cached until it is destroyed
// here: history nodes and layout boxes point at it all that time, so an allocation that fails elsewhere
// must not make the cache destroy it.
struct KeptDocument {
  dom_Node* document;
  bool retired;
};
KeptDocument* gDocuments = nullptr;
uint32_t gDocumentCount = 0;
uint32_t gDocumentCapacity = 0;

bool KeepDocument(dom_Node* doc) {
  if (gDocumentCount == gDocumentCapacity) {
    uint32_t cap = gDocumentCapacity ? gDocumentCapacity * 2 : 8;
    void* p = E_realloc(nullptr, gDocuments, sizeof(KeptDocument) * cap);
    if (!p) return false;
    gDocuments = static_cast<KeptDocument*>(p);
    gDocumentCapacity = cap;
  }
  gDocuments[gDocumentCount++] = KeptDocument{doc, false};
  return true;
}

uint32_t IndexOf(const dom_Node* doc) {
  uint32_t i = 0;
  while (i < gDocumentCount && gDocuments[i].document != doc) ++i;
  return i;
}

// The contexts that built the document lose it: nothing is parsed into it any more.
void ForgetParsers(const dom_Node* doc) {
  if (gParsers)
    for (uint32_t k = 0; k < gParsers->count; ++k)
      if (gParsers->items[k]->document == doc) {
        gParsers->items[k]->document = nullptr;
        gParsers->items[k]->insertion = nullptr;
        gParsers->items[k]->open.top = nullptr;
      }
}

// Destroys a document made here with its implementation; the contexts that built it lose it.
void DestroyDocument(dom_Node* doc) {
  const uint32_t i = IndexOf(doc);
  if (i == gDocumentCount) return;  // not one of ours (or dropped already)
  gDocuments[i] = gDocuments[--gDocumentCount];
  ForgetParsers(doc);
  dom_Implementation* impl = dom_getImplementation(doc);  // read while the document surely lives
  dom_cacheDrop(doc);                                     // unheld, it goes with its implementation
  dom_freeImplementation(impl);
  dom_term();
}

// The node's document (a placeholder node has none) leaves it: destroyed with its implementation, or
// retired while the layout still has boxes made of its nodes.
void DropDocument(HST_Node* n) {
  auto* doc = static_cast<dom_Node*>(HST_getState(n) < 0 ? nullptr : HST_getDocument(n));
  if (!doc) return;
  HST_setDocument(n, nullptr);
  const uint32_t i = IndexOf(doc);
  if (i < gDocumentCount && dom_getLayoutBox(doc)) {
    gDocuments[i].retired = true;
    ForgetParsers(doc);
    return;
  }
  DestroyDocument(doc);
}

ps_DomBuildResult* Result(int outcome) {
  auto* r = static_cast<ps_DomBuildResult*>(E_calloc(nullptr, sizeof(ps_DomBuildResult)));
  if (r) r->outcome = outcome;
  return r;
}

// A new context with its document, bound to the session's history node.
ps_ParserContext* NewDocument(const ps_DomBuild* r, bool copyMode) {
  if (!gParsers && !(gParsers = html_newParserList())) return nullptr;
  ps_ParserContext* ctx = html_newParser();
  if (!ctx) return nullptr;
  if (!html_addParser(gParsers, ctx)) {
    html_freeParser(ctx);
    return nullptr;
  }
  ctx->sessionId = static_cast<uint32_t>(r->sessionID);
  if (copyMode) ctx->resourceMode = r->resourceMode;
  dom_init();
  dom_Implementation* impl = dom_newImplementation();
  dom_Node* doc = impl ? dom_createHTMLDocument(impl) : nullptr;
  if (!doc || !KeepDocument(doc)) {
    if (impl) dom_freeImplementation(impl);
    dom_term();
    return ctx;  // a context without a document parses into nothing
  }
  ctx->document = doc;
  if (HST_Node* node = HST_getNodeBySessionID(r->sessionID)) {
    DropDocument(node);  // a node rebuilt gives up the document it had
    HST_setDocument(node, doc);
  }
  dom_setDocSessionID(doc, static_cast<uint32_t>(r->sessionID));
  html_bindWindow(ctx, nullptr);
  ctx->insertion = dom_getBodyElement(doc);
  ctx->open.top = nullptr;  // a new tree: the open elements are read from it again
  dom_String name = dom_strFromASCII("TeST");
  if (dom_cacheAdd(&name, doc)) dom_cacheRetain(doc);
  dom_freeString(&name);
  return ctx;
}

// Decodes the bytes without their NULs and appends them as a block.
void Feed(ps_ParserContext* ctx, const uint8_t* bytes, uint32_t n) {
  if (!n) return;
  auto* clean = static_cast<uint8_t*>(E_malloc(nullptr, n));
  const E_Held heldClean(clean);
  auto* units = static_cast<uint16_t*>(E_malloc(nullptr, size_t{n} * 2));
  const E_Held heldUnits(units);
  if (clean && units) {
    uint32_t k = 0;
    for (uint32_t i = 0; i < n;) {
      // the run up to the next NUL is copied whole
      const void* nul = std::memchr(bytes + i, 0, n - i);
      const uint32_t end = nul ? static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - bytes) : n;
      std::memcpy(clean + k, bytes + i, end - i);
      k += end - i;
      i = end + 1;
    }
    html_appendBlock(ctx, units, html_decode(units, clean, k, ctx->docCode));
  }
}

void KeepLeftover(ps_ParserContext* ctx, const uint8_t* bytes, uint32_t n) {
  uint8_t* copy = n ? static_cast<uint8_t*>(E_malloc(nullptr, n)) : nullptr;
  if (copy) std::memcpy(copy, bytes, n);
  if (ctx->leftover) E_free(nullptr, ctx->leftover);
  ctx->leftover = copy;
  ctx->leftoverLength = copy ? n : 0;
}

// Cuts the bytes at their safe length: the head is parsed, the rest kept.
void CutAndFeed(ps_ParserContext* ctx, const uint8_t* bytes, uint32_t n) {
  uint32_t safe = html_parseableLength(ctx, bytes, n, ctx->docCode);
  Feed(ctx, bytes, safe);
  KeepLeftover(ctx, bytes + safe, n - safe);
}

void Resume(ps_ParserContext* ctx) {
  ctx->runState = HTML_RUN_RUNNING;
  ctx->scriptState = HTML_SCRIPT_NONE;
  ctx->linkState = HTML_LINK_NONE;
}

// Hands the collected script text over.
ps_DomBuildResult* ScriptText(ps_ParserContext* ctx, ps_DomBuildResult* r) {
  r->outcome = 1;
  uint32_t n = ctx->scriptText.length;
  r->text = static_cast<uint16_t*>(E_malloc(nullptr, (size_t{n} + 1) * 2));
  if (!r->text) {
    r->outcome = 0;
  } else {
    if (n) std::memcpy(r->text, ctx->scriptText.data, size_t{n} * 2);
    r->text[n] = 0;
    r->length = static_cast<int32_t>(n);
  }
  ctx->scriptText.length = 0;
  return r;
}

ps_DomBuildResult* Outcome(ps_ParserContext* ctx) {
  ps_DomBuildResult* r = Result(0);
  if (!r) return nullptr;
  // held while the script's text is copied: back to the pool should that find no memory and the task's
  // out-of-memory path end the task
  E_Held held(r);
  if (ctx->scriptState == HTML_SCRIPT_INLINE && ctx->waitState != HTML_WAIT_SCRIPT) ScriptText(ctx, r);
  if (ctx->scriptState == HTML_SCRIPT_EXTERNAL) r->outcome = 2;
  if (ctx->linkState == HTML_LINK_FETCHING) r->outcome = 3;
  held.release();
  return r;
}

ps_DomBuildResult* HtmlData(const ps_DomBuild* r) {
  const auto* data = reinterpret_cast<const uint8_t*>(r->data);
  const uint32_t n = data && r->dataLength > 0 ? static_cast<uint32_t>(r->dataLength) : 0;
  if (r->phase == PS_DOM_FIRST_DATA) {
    ps_ParserContext* ctx = NewDocument(r, true);
    if (!ctx || !n) return Result(0);
    html_selectCharset(ctx, data, n, r->charCode);
    if (HST_Node* node = HST_getNodeBySessionID(r->sessionID)) HST_setCharset(node, ctx->docCode);
    CutAndFeed(ctx, data, n);
    html_tokenize(ctx);
    return Outcome(ctx);
  }
  ps_ParserContext* ctx = html_findParser(gParsers, static_cast<uint32_t>(r->sessionID));
  if (r->phase == PS_DOM_MORE_DATA) {
    if (!ctx) return Result(0);
    if (n) {
      uint32_t total = ctx->leftoverLength + n;
      auto* joined = static_cast<uint8_t*>(E_malloc(nullptr, total));
      if (!joined) return Result(0);
      const E_Held held(joined);
      if (ctx->leftoverLength) std::memcpy(joined, ctx->leftover, ctx->leftoverLength);
      std::memcpy(joined + ctx->leftoverLength, data, n);
      if (ctx->waitState == HTML_WAIT_SCRIPT) {
        if (html_scriptEndInBytes(joined, total) != 2) {
          KeepLeftover(ctx, joined, total);
          return Result(0);
        }
        html_rewindToTag(ctx);
        ctx->waitState = HTML_WAIT_NORMAL;
      }
      CutAndFeed(ctx, joined, total);
    } else if (ctx->waitState == HTML_WAIT_SCRIPT) {
      return Result(0);  // the script element is still incomplete: nothing to read yet
    }
    Resume(ctx);
    html_insertWrittenText(ctx);
    html_tokenize(ctx);
    return Outcome(ctx);
  }
  if (r->phase == PS_DOM_END_DATA) {
    if (!ctx || !ctx->leftoverLength) return Result(0);
    if (ctx->waitState == HTML_WAIT_SCRIPT) {
      KeepLeftover(ctx, nullptr, 0);  // an incomplete script element is dropped
      return Result(0);
    }
    Feed(ctx, ctx->leftover, ctx->leftoverLength);
    KeepLeftover(ctx, nullptr, 0);
    Resume(ctx);
    html_tokenize(ctx);
    return Result(0);
  }
  return nullptr;
}

ps_DomBuildResult* PlainText(const ps_DomBuild* r) {
  ps_ParserContext* ctx = NewDocument(r, false);
  const auto* data = reinterpret_cast<const uint8_t*>(r->data);
  const uint32_t n = data && r->dataLength > 0 ? static_cast<uint32_t>(r->dataLength) : 0;
  if (ctx) {
    html_selectCharset(ctx, data, n, r->charCode);
    if (HST_Node* node = HST_getNodeBySessionID(r->sessionID)) HST_setCharset(node, ctx->docCode);
    Feed(ctx, data, n);
    html_buildPlainText(ctx);
  }
  return Result(0);
}

ps_DomBuildResult* Image(const ps_DomBuild* r) {
  ps_ParserContext* ctx = NewDocument(r, false);
  if (ctx && ctx->document && ctx->insertion) {
    dom_String img = dom_strFromASCII("IMG");
    dom_Node* e = dom_createElement(ctx->document, &img);
    dom_freeString(&img);
    if (e && dom_appendChild(ctx->insertion, e)) {
      ctx->insertion = e;
      uint32_t length = 0;
      uint16_t* src = html_utf8ToString(reinterpret_cast<const uint8_t*>(r->uri),
                                        r->uri && r->uriLength > 0 ? static_cast<uint32_t>(r->uriLength) : 0, &length);
      static constexpr uint16_t kSrc[] = {'S', 'R', 'C'};
      if (src) {
        html_setAttribute(e, kSrc, 3, src, length);
        E_free(nullptr, src);
      }
      html_bindImage(ctx, e);
    }
  }
  return Result(0);
}

ps_DomBuildResult* Written(const ps_DomBuild* r) {
  ps_ParserContext* ctx = html_findParser(gParsers, static_cast<uint32_t>(r->sessionID));
  if (!ctx) return nullptr;
  const uint32_t bytes = r->data && r->dataLength > 0 ? static_cast<uint32_t>(r->dataLength) & ~1u : 0;
  if (!bytes && !r->flush) return Result(0);
  if (bytes) {
    auto* joined = static_cast<uint16_t*>(E_realloc(nullptr, ctx->writtenText, ctx->writtenLength + bytes));
    if (!joined) return Result(0);
    std::memcpy(reinterpret_cast<uint8_t*>(joined) + ctx->writtenLength, r->data, bytes);
    ctx->writtenText = joined;
    ctx->writtenLength += bytes;
  }
  const uint32_t units = ctx->writtenLength / 2;
  if (!(html_writtenTextComplete(ctx->writtenText, units) > 0 && r->flush == 1)) return Result(0);
  ctx->waitState = HTML_WAIT_NORMAL;
  Resume(ctx);
  ps_ParserContext* tmp = html_newParser();
  ps_DomBuildResult* result = Result(0);
  if (tmp && result) {
    html_copyParserState(tmp, ctx);
    std::swap(tmp->open, ctx->open);  // the same tree: its open elements go along and come back
    html_appendBlock(tmp, ctx->writtenText, units);
    html_tokenize(tmp);
    html_copyParserState(ctx, tmp);
    std::swap(tmp->open, ctx->open);
    if (tmp->scriptState == HTML_SCRIPT_INLINE && tmp->waitState != HTML_WAIT_SCRIPT)
      ScriptText(tmp, result);
    else if (tmp->scriptState == HTML_SCRIPT_EXTERNAL)
      result->outcome = 2;
    else if (tmp->waitState == HTML_WAIT_SCRIPT)
      result->outcome = 0;
    else if (tmp->linkState == HTML_LINK_FETCHING)
      result->outcome = 3;
    E_free(nullptr, ctx->writtenText);
    ctx->writtenText = nullptr;
    ctx->writtenLength = 0;
  }
  html_freeParser(tmp);
  return result;
}

ps_DomBuildResult* ScriptSource(const ps_DomBuild* r) {
  ps_ParserContext* ctx = html_findParser(gParsers, static_cast<uint32_t>(r->sessionID));
  ps_DomBuildResult* result = Result(0);
  if (!ctx || !result) return result;
  const uint32_t n = r->data && r->dataLength > 0 ? static_cast<uint32_t>(r->dataLength) : 0;
  result->text = static_cast<uint16_t*>(E_malloc(nullptr, (size_t{n} + 1) * 2));
  if (!result->text) return result;
  uint32_t count = html_decode(result->text, reinterpret_cast<const uint8_t*>(r->data), n, ctx->docCode);
  result->text[count] = 0;
  result->length = static_cast<int32_t>(count);
  result->outcome = 1;
  return result;
}

ps_DomBuildResult* Style(const ps_DomBuild* r) {
  const uint32_t n = r->data && r->dataLength > 0 ? static_cast<uint32_t>(r->dataLength) : 0;
  auto* text = static_cast<uint16_t*>(E_malloc(nullptr, (size_t{n} + 1) * 2));
  if (text) {
    chr_latin1ToUcs2(text, reinterpret_cast<const uint8_t*>(r->data), static_cast<int>(n));
    text[n] = 0;
    html_applyStyleText(static_cast<uint32_t>(r->sessionID), text, n);
    E_free(nullptr, text);
  }
  return Result(0);
}

// Every node of the subtree in pre-order.
template <typename F>
void ForEachNode(HST_Node* root, F f) {
  HST_Node* n = root;
  while (n) {
    f(n);
    if (HST_Node* c = HST_getChildNode(n)) {
      n = c;
      continue;
    }
    while (n && n != root && !HST_getNextNode(n)) n = HST_getParentNode(n);
    if (!n || n == root) break;
    n = HST_getNextNode(n);
  }
}

void DropDocuments(HST_Node* root) {
  if (root) ForEachNode(root, DropDocument);
}

void FreeParsers() {
  html_freeParserList(gParsers);
  gParsers = nullptr;
}

}  // namespace

html_ParserList* html_parserList() { return gParsers; }

void html_releaseLayoutBox(const void* box) {
  if (!box) return;
  for (uint32_t i = 0; i < gDocumentCount;) {
    dom_Node* doc = gDocuments[i].document;
    if (dom_getLayoutBox(doc) == box) dom_setLayoutBox(doc, nullptr);
    if (gDocuments[i].retired && !dom_getLayoutBox(doc))
      DestroyDocument(doc);  // the last document takes its place
    else
      ++i;
  }
}

ps_DomBuildResult* html_domBuild(const ps_DomBuild* r) {
  if (!r) return nullptr;
  HST_Node* page = HST_getHeadHistoryNode();
  switch (r->kind) {
    case PS_DOM_HTML: return HtmlData(r);
    case PS_DOM_STYLE: return Style(r);
    case PS_DOM_TEXT: return PlainText(r);
    case PS_DOM_IMAGE: return Image(r);
    case PS_DOM_WRITE: return Written(r);
    case PS_DOM_SCRIPT: return ScriptSource(r);
    case PS_DOM_NEW_LOAD:
    case PS_DOM_FRAME_LOAD: {
      HST_Node* frame = r->frameNameLength > 0 ? HST_getNodeByName(r->frameName, r->frameNameLength) : nullptr;
      DropDocuments(frame && frame != page ? frame : page);
      FreeParsers();
      break;
    }
    case PS_DOM_RELOAD:
    case PS_DOM_FORWARD:
    case PS_DOM_BACK:
      DropDocuments(page);
      FreeParsers();
      break;
    case PS_DOM_END:
      // Every document goes: those of the pages in the history, then any whose node went away.
      for (int offset = -HST_getHistoryCount(); offset <= HST_getHistoryCount(); ++offset)
        DropDocuments(HST_getHistoryNode(offset));
      while (gDocumentCount) DestroyDocument(gDocuments[gDocumentCount - 1].document);
      if (gDocuments) E_free(nullptr, gDocuments);
      gDocuments = nullptr;
      gDocumentCapacity = 0;
      FreeParsers();
      break;
    case PS_DOM_DROP_PREVIOUS: DropDocuments(HST_getHistoryNode(-1)); break;
    default: return nullptr;
  }
  // The history side of the change: pages and frames bound, entries stepped.
  return ps_standInDomBuild(r);
}
