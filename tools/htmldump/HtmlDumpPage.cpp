// The page dump: a history with one page node, the page's bytes handed to the document builder in
// pieces (first data, more data, end of data), inline scripts answered as a script engine that runs
// nothing, and the resulting document written down.
#include "tools/htmldump/HtmlDumpPage.h"

#include <strings.h>

#include <algorithm>

#include "browser/host/base/ChrConvert.h"
#include "browser/host/base/HstHistory.h"
#include "browser/loader/dom/DomDump.h"
#include "browser/loader/html/HtmlDocument.h"

namespace htmldump {

namespace {

constexpr int kSession = 1;

const char* CharsetName(int docCode) {
  switch (docCode) {
    case CHR_DOC_ISO2022JP: return "ISO-2022-JP";
    case CHR_DOC_SJIS: return "Shift_JIS";
    case CHR_DOC_EUCJP: return "EUC-JP";
    case CHR_DOC_UTF8: return "UTF-8";
    default: return "ISO-8859-1";
  }
}

// Runs one build request; a script that was read is taken as run at once, so the parser resumes.
void Build(ps_DomBuild r) {
  for (int guard = 0; guard < 1000000; ++guard) {
    ps_DomBuildResult* result = html_domBuild(&r);
    int outcome = result ? result->outcome : 0;
    ps_freeDomResult(result);
    if (outcome != 1 || r.kind != PS_DOM_HTML || r.phase == PS_DOM_END_DATA) return;
    r.data = nullptr;  // resume with no new data
    r.dataLength = 0;
    r.phase = PS_DOM_MORE_DATA;
  }
}

}  // namespace

int CharsetCode(const std::string& name) {
  static constexpr struct {
    const char* name;
    int code;
  } kNames[] = {{"auto", CHR_CODE_AUTO},    {"shift_jis", CHR_CODE_SJIS},
                {"euc-jp", CHR_CODE_EUCJP}, {"iso-2022-jp", CHR_CODE_ISO2022JP},
                {"utf-8", CHR_CODE_UTF8},   {"iso-8859-1", CHR_CODE_LATIN1}};
  for (const auto& n : kNames)
    if (strcasecmp(n.name, name.c_str()) == 0) return n.code;
  return -1;
}

std::string DumpPage(const std::string& bytes, const PageOptions& options) {
  HST_init();
  HST_Node* node = HST_newNode();
  if (!node) return {};
  const char uri[] = "http://island.example/page.html";
  HST_setCurURI(node, uri, sizeof uri - 1);
  HST_setSessionID(node, kSession);
  if (HST_pushNode(node) != HST_OK) {
    HST_freeNode(node);
    return {};
  }
  ps_DomBuild r{};
  r.sessionID = kSession;
  r.charCode = options.chrCode;
  r.kind = PS_DOM_HTML;
  const size_t piece = options.pieceSize ? options.pieceSize : std::max<size_t>(bytes.size(), 1);
  size_t at = 0;
  do {
    size_t n = std::min(piece, bytes.size() - at);
    r.data = bytes.data() + at;
    r.dataLength = static_cast<int32_t>(n);
    r.phase = at == 0 ? PS_DOM_FIRST_DATA : PS_DOM_MORE_DATA;
    Build(r);
    at += n;
  } while (at < bytes.size());
  r.data = nullptr;
  r.dataLength = 0;
  r.phase = PS_DOM_END_DATA;
  Build(r);

  std::string out;
  auto* doc = static_cast<dom_Node*>(HST_getDocument(node));
  if (doc) {
    out = std::string("charset: ") + CharsetName(HST_getCharset(node)) + "\n";
    const char* title = HST_getTitle(node);
    out += std::string("title: ") + (title ? title : "") + "\n";
    out += dom_dumpTree(doc);
  }
  ps_DomBuild end{};
  end.kind = PS_DOM_END;
  ps_freeDomResult(html_domBuild(&end));
  HST_term();
  return out;
}

}  // namespace htmldump
